#pragma once
#include "widgets/dialog_base.h"

class QLabel;

// 会员照片: the member's picture at its own size, stretched to fill the resizable window.
class TphotoForm : public QvDialog {
    Q_OBJECT
public:
    explicit TphotoForm(QWidget* parent = nullptr);
    // Loads the picture, sizes and places the window over the main window and shows it modally.
    // False when the file does not hold a picture.
    bool showPicture(const QString& path);

    QLabel* photoLabel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPoint m_place;
};

extern TphotoForm* photoForm;
