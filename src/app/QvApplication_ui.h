#pragma once
// The application object. Every event is delivered through notify(), so an error that a window
// did not catch ends as an error box (the provider's text) instead of crossing Qt's event loop,
// which would end the program.
#include <QApplication>

class QvApplication : public QApplication {
public:
    QvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
