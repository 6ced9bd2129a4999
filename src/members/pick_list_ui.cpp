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
    Title = new QLabel(title, this);
    QFont f = Title->font();
    f.setBold(true);
    Title->setFont(f);
    col->addWidget(Title);
    if (!searchCaption.isEmpty()) {
        SearchBox = new QLineEdit(this);
        auto* row = new QHBoxLayout;
        row->addWidget(qv::ui::captionFor(SearchBox, searchCaption, this));
        row->addWidget(SearchBox, 1);
        col->addLayout(row);
    }
    Grid = new DataGrid(this);
    Grid->setAccessibleName(title);
    Grid->setTitlesCentred(true);
    Grid->horizontalHeader()->setStretchLastSection(true);
    col->addWidget(Grid, 1);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    col->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &PickList::picked);
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { Q_EMIT picked(); });
    connect(CancelButton, &QPushButton::clicked, this, &PickList::cancelled);
    hide();
}

void PickList::setDataSet(qv::DataSet* ds) { Grid->setDataSet(ds); }

void PickList::showOverParent()
{
    if (QWidget* p = parentWidget()) {
        const QSize s(qMin(p->width() - 20, 620), qMin(p->height() - 20, 380));
        setGeometry((p->width() - s.width()) / 2, (p->height() - s.height()) / 2, s.width(), s.height());
    }
    show();
    raise();
    if (SearchBox) SearchBox->setFocus();
    else Grid->setFocus();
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
