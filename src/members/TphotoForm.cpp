#include "members/TphotoForm.h"

#include "app/TmainForm.h"

#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

TphotoForm* photoForm = nullptr;

TphotoForm::TphotoForm(QWidget* parent) : QvDialog(QStringLiteral("会员照片"), parent)
{
    setObjectName(QStringLiteral("photoForm"));
    // This window can be resized, unlike the other dialogs.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    photoLabel = new QLabel(this);
    photoLabel->setScaledContents(true);
    photoLabel->setAccessibleName(QStringLiteral("会员照片"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(photoLabel);
}

bool TphotoForm::showPicture(const QString& path)
{
    const QPixmap pic(path);
    if (pic.isNull()) return false;
    photoLabel->setPixmap(pic);
    photoLabel->setMinimumSize(1, 1);
    resize(pic.size());
    // Centred over the main window, or at 0 where the picture is the larger.
    const QSize host = mainForm ? mainForm->size() : QSize();
    m_place = QPoint(qMax(0, (host.width() - pic.width()) / 2), qMax(0, (host.height() - pic.height()) / 2));
    showModal();
    return true;
}

void TphotoForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);  // not centred on the screen: placed by showPicture
    move(m_place);
}
