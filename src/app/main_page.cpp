/*
 * Gives the tabbed pages their title and accessible name, and builds a page that shows only that
 * title.
 */
#include "app/main_page.h"

#include <QLabel>
#include <QVBoxLayout>

MainPage::MainPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAccessibleName(title);
}

TitledPage::TitledPage(const QString& title, QWidget* parent) : MainPage(title, parent)
{
    auto* l = new QVBoxLayout(this);
    auto* caption = new QLabel(title, this);
    QFont f = caption->font();
    // With the 10-point application font this gives a 16-point caption.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    caption->setFont(f);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: rgb(20,90,160);"));
    l->addWidget(caption);
}
