#pragma once
// A page of the main window's tabbed area. Each subsystem fills its own page; the main window
// asks every page to open its lists at creation and again after restore and compaction.
#include <QWidget>

class MainPage : public QWidget {
    Q_OBJECT
public:
    MainPage(const QString& title, QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    // Opens the page's grids (part of opening the main window's lists).
    virtual void openLists() {}
    // The same, where a page can spread a long reading over idle turns of the event loop (the
    // main window opens its pages' lists while the password is typed); finishLists completes it.
    virtual void openListsSoon() { openLists(); }
    virtual void finishLists() {}
    // Runs when a shaped button brings the page up (the hierarchy page builds its tree here).
    virtual void activate() {}

private:
    QString m_title;
};

// A page whose content comes with a later part of the program: it shows its title.
class TitledPage : public MainPage {
    Q_OBJECT
public:
    TitledPage(const QString& title, QWidget* parent = nullptr);
};
