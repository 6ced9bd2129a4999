/*
 * Builds a framed panel inside its parent window, with a title, an optional search row, a grid and
 * two buttons, and reports the outcome by signals. The constructor wires the clicks and the grid's
 * double-click to those signals and leaves the panel hidden. A caller gives it a data set, shows
 * it, and hides it again itself after either signal.
 */
#include "members/pick_list_ui.h"

#include "widgets/data_grid.h"
#include "widgets/dialog_base.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PickList::PickList(const QString& title, const QString& searchCaption, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setAutoFillBackground(true);
    auto* col = new QVBoxLayout(this);
    titleLabel = new QLabel(title, this);
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    col->addWidget(titleLabel);
    if (!searchCaption.isEmpty()) {
        searchEdit = new QLineEdit(this);
        auto* row = new QHBoxLayout;
        row->addWidget(qv::ui::captionFor(searchEdit, searchCaption, this));
        row->addWidget(searchEdit, 1);
        col->addLayout(row);
    }
    grid = new DataGrid(this);
    grid->setAccessibleName(title);
    grid->setTitlesCentred(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    col->addWidget(grid, 1);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    // In a dialog, Enter can click an autoDefault button; switched off so that Enter in the search
    // box does not press either one.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    col->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &PickList::picked);
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] { Q_EMIT picked(); });
    connect(cancelButton, &QPushButton::clicked, this, &PickList::cancelled);
    hide();
}

void PickList::setDataSet(qv::DataSet* ds) { grid->setDataSet(ds); }

void PickList::showOverParent()
{
    if (QWidget* p = parentWidget()) {
        // At most 620 by 380, with 10 pixels free on each side of a smaller parent: a width of 500
        // gives 480 at x = 10.
        const QSize s(qMin(p->width() - 20, 620), qMin(p->height() - 20, 380));
        setGeometry((p->width() - s.width()) / 2, (p->height() - s.height()) / 2, s.width(), s.height());
    }
    show();
    // The panel is a child widget, so siblings created later would otherwise be painted over it.
    raise();
    if (searchEdit) searchEdit->setFocus();
    else grid->setFocus();
}

void PickList::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the list, not the window under it.
    if (e->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return;
    }
    QFrame::keyPressEvent(e);
}
