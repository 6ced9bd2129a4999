/*
 * Sends real Qt events to the shared widgets and checks what a user would notice: text accepted,
 * colours painted, focus moved, messages shown. The grid cases build a throwaway database, open a
 * DataSet on it and attach a DataGrid. The cursor is then moved from the DataSet or by a click,
 * and the result is read back from the model or from pixels of a grabbed image. Such a grid has to
 * be sized and shown before its cell rectangles and pixels mean anything.
 */
#include "data/dataset.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"
#include "widgets/file_dialogs.h"
#include "widgets/messages.h"
#include "widgets/input_conventions.h"
#include "widgets/shape_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEnterEvent>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

TEST(KeyFilters, DropKeysTheFieldDoesNotTake)
{
    // The same keystrokes go to each kind. From "-1a.2 " Whole keeps the digits 1 and 2, Decimal
    // also the point, SignedDecimal also the leading minus; the letter and the space are dropped
    // by all three.
    struct Case { ui::KeyFilter kind; const char* expected; };
    const Case cases[] = {{ui::KeyFilter::Whole, "12"}, {ui::KeyFilter::Decimal, "1.2"}, {ui::KeyFilter::SignedDecimal, "-1.2"}};
    for (const Case& c : cases) {
        QLineEdit e;
        ui::installKeyFilter(&e, c.kind);
        QTest::keyClicks(&e, "-1a.2 ");
        EXPECT_EQ(e.text(), QString::fromLatin1(c.expected));
        // Editing keys have to get through the filter: Backspace turns "12" into "1" and "-1.2"
        // into "-1.".
        QTest::keyClick(&e, Qt::Key_Backspace);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.expected).chopped(1));
    }
}

TEST(ShapeButton, HoverColours)
{
    ShapeButton b(QStringLiteral("会员管理"));
    EXPECT_EQ(b.faceColour(), QColor(160, 200, 10));
    EXPECT_EQ(b.captionColour(), QColor(255, 0, 0));
    // The enter and leave events are made by hand, so the result does not hang on where the real
    // pointer is. sendEvent returns after delivery, so the colours can be read at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.faceColour(), QColor(255, 0, 0));
    EXPECT_EQ(b.captionColour(), QColor(0, 255, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.faceColour(), QColor(160, 200, 10));
}

namespace {
// Two employees: 甲 the 技师 and the named 店长.
void addTwoEmployees(Database& db, const QString& manager)
{
    db.exec("insert into [员工信息] ([员工姓名],[职务]) values('甲','技师')");
    // The name is bound as a parameter because one caller passes O'Brien, whose apostrophe would
    // end a quoted SQL literal.
    db.exec("insert into [员工信息] ([员工姓名],[职务]) values(:n,'店长')", {{"n", manager}});
}
} // namespace

TEST(DataGrid, PaintsTheCurrentRowGreenAndTheOthersWithOrangeLines)
{
    test::TestDb t;
    addTwoEmployees(t.db(), "乙");
    DataSet ds(t.db(), "ADODS_ygxx", "select * from [员工信息]");
    ds.open();
    DataGrid grid;
    grid.resize(400, 200);
    grid.setDataSet(&ds);
    grid.setTitlesCentred(true);
    grid.setHiddenColumns({"编号"});
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    grid.show();
    // Record numbers count from 0, so 1 is the second employee. The grid's current index has to
    // follow without being told directly.
    ds.setRecNo(1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    const QImage img = grid.viewport()->grab().toImage();
    const QRect selected = grid.visualRect(grid.model()->index(1, 2));
    const QRect other = grid.visualRect(grid.model()->index(0, 2));
    // Sampled two pixels in from the right edge, off the last pixel column, which is where the
    // checks on the other row look for the orange line.
    EXPECT_EQ(img.pixelColor(selected.right() - 2, selected.center().y()), QColor(50, 255, 50));
    // QRect's bottom() and right() are the last pixels inside the rectangle, so both orange lines
    // belong to the cell itself, not to a gap between cells.
    EXPECT_EQ(img.pixelColor(other.center().x(), other.bottom()), QColor(255, 150, 50));
    EXPECT_EQ(img.pixelColor(other.right(), other.center().y()), QColor(255, 150, 50));
    // Clicking a row moves the object's cursor there.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, other.center());
    // The link works both ways: setRecNo moved the grid above, and here the click on row 0 moves
    // the DataSet back to 甲.
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.text("员工姓名"), "甲");
}

TEST(DataGrid, AnEmptyObjectShowsItsColumnTitles)
{
    test::TestDb t;
    DataSet ds(t.db(), "ADODS_ygxx", "select * from [员工信息]");
    ds.open();
    DataGrid grid;
    grid.setDataSet(&ds);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // Titles must come from the query's columns, not from a first record, since there is none
    // here.
    ASSERT_EQ(grid.model()->columnCount(), 6);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "员工姓名");
}

TEST(DataGrid, MeasuresCellTextsNeverNarrowerThanDrawnAndAfreshForANewFont)
{
    DataGrid grid;
    // The mix includes texts where adding up single characters can go wrong: a combining accent,
    // an emoji made of two UTF-16 units, joined Arabic letters and a tab.
    const QStringList texts{"", "1380000123", "2024-12-31 23:59:59", "O'Brien a*b", "王小二", "张王氏（VIP）", "会员卡号：A001",
                            "ÀÉîõü", "e\u0301", "\U0001F600 笑", "مرحبا", "a\tb"};
    for (const QString& text : texts) {
        // The exact advance is fractional. The measured width may exceed it by at most 2 pixels:
        // any less than exact and a text would be cut, much more and columns would grow needlessly
        // wide.
        const qreal exact = QFontMetricsF(grid.font()).horizontalAdvance(text);
        EXPECT_GE(grid.textWidth(text), exact) << text.toStdString();
        EXPECT_LE(grid.textWidth(text), exact + 2) << text.toStdString();
    }
    // This text was already measured in the old font, so a width remembered from then would be too
    // small and fail both checks after setFont.
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    const int before = grid.textWidth("王小二");
    grid.setFont(big);
    EXPECT_GE(grid.textWidth("王小二"), QFontMetricsF(big).horizontalAdvance("王小二"));
    EXPECT_GT(grid.textWidth("王小二"), before);
}

namespace {
// The grid's own view options, as it paints its cells with them.
class OpenGrid : public DataGrid {
public:
    // initViewItemOption is protected in Qt's view classes, hence the subclass. It fills in font,
    // palette and state but not the cell, so the rectangle is set separately.
    QStyleOptionViewItem cellOption(const QModelIndex& index)
    {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        o.rect = visualRect(index);
        return o;
    }
};
} // namespace

TEST(DataGrid, PaintsPlainCellsAsTheStyleDoes)
{
    test::TestDb t;
    addTwoEmployees(t.db(), "一个名字很长很长很长的员工 O'Brien");
    DataSet ds(t.db(), "ADODS_ygxx", "select * from [员工信息]");
    ds.open();
    OpenGrid grid;
    grid.resize(500, 200);
    grid.setDataSet(&ds);
    grid.setColumnWidth(1, 90);  // the long name is cut with "…"
    grid.show();
    // The cursor stays on row 0 while row 1 is compared, which keeps the green of the current row
    // out of the pictures.
    ds.setRecNo(0);
    QStyledItemDelegate plain;
    // A disabled grid is compared as well, because the style then draws with the palette's
    // disabled colours.
    for (const bool enabled : {true, false}) {
        grid.setEnabled(enabled);
        // Column 1 holds the long name that has to be shortened, column 2 a short job title.
        for (int c = 1; c < 3; ++c) {
            const QModelIndex index = grid.model()->index(1, c);
            const QStyleOptionViewItem o = grid.cellOption(index);
            // Both drawn at the origin; the house painter's orange lines (last row and column) aside.
            const auto draw = [&](const QAbstractItemDelegate& d) {
                QImage img(o.rect.size(), QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::white);
                QPainter p(&img);
                QStyleOptionViewItem at(o);
                at.rect.moveTopLeft({0, 0});
                d.paint(&p, at, index);
                return img.copy(0, 0, img.width() - 1, img.height() - 1);
            };
            // QImage's comparison goes by pixel content, so a text shifted by a single pixel or
            // shortened at another character fails.
            EXPECT_EQ(draw(*grid.itemDelegate()), draw(plain)) << "column " << c << (enabled ? "" : " disabled");
        }
    }
}

TEST(EnterMovesOn, FieldsAndCheckBoxesMoveOnAFocusedButtonIsPressed)
{
    QDialog d;
    // The widgets are created in the order the focus should take, since Qt's default tab order
    // follows creation.
    auto* name = new QLineEdit(&d);
    auto* box = new QCheckBox(QStringLiteral("自动升级"), &d);
    auto* ok = new QPushButton(QStringLiteral("确定"), &d);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &d);
    // Push buttons in a QDialog are auto-default, and the dialog would click one on Enter in the
    // line edit. Switching that off leaves Enter to the installed handler alone.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* l = new QVBoxLayout(&d);
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(box), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
        l->addWidget(w);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    ui::installEnterMovesOn(&d);
    d.show();
    // Without an active window QApplication::focusWidget() stays null, and the focus checks below
    // could not hold.
    QApplication::setActiveWindow(&d);
    name->setFocus();
    // The number pad's Enter carries the keypad modifier and moves on all the same.
    QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Return);
    // Enter passes over the check box without ticking it, and arriving on the button does not
    // press it; only the next Enter does.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_EQ(pressed, 0);
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST(DataGrid, FollowsTheColumnsOfANewTextAndEmptiesWithTheObject)
{
    test::TestDb t;
    t.db().exec("insert into [临时提成] ([员工姓名],[提成金额]) values('甲',30)");
    DataSet ds(t.db(), "ADODS_tmptc", "select [员工姓名],[提成金额] as [提成比例(%)] from [临时提成]");
    ds.open();
    DataGrid grid;
    grid.resize(400, 200);
    grid.setDataSet(&ds);
    // The first query has no 编号 column. The name has to be remembered, because the second query
    // brings that column in at position 0 and it must be hidden there.
    grid.setHiddenColumns({"编号"});
    grid.show();
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "提成比例(%)");

    // Only the DataSet is touched from here on; the grid has to pick up the new columns by itself.
    // The employee table is empty, so the one row shown before must vanish too.
    ds.setSql("select [编号],[员工姓名],[职务],[联系电话] from [员工信息]");
    ds.open();
    ASSERT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "职务");
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.isColumnHidden(1));
    // No rows: only the titles, and no row painted as selected.
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
    const QImage img = grid.viewport()->grab().toImage();
    bool green = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) green |= img.pixelColor(x, y) == QColor(50, 255, 50);
    EXPECT_FALSE(green);
}

TEST(Application, AnErrorNoWindowCaughtEndsAsAnErrorBox)
{
    QList<ui::MessageRecord> shown;
    // The sink writes into a local list by reference, so it is taken out again before the checks
    // and before the list goes out of scope.
    ui::setMessageSink([&](const ui::MessageRecord& m) { shown << m; return true; });
    QPushButton button(QStringLiteral("确定"));
    // The exception leaves the click handler during event delivery. Unless the application catches
    // it there, it would come out of mouseClick and no record would reach the sink.
    QObject::connect(&button, &QPushButton::clicked, [] { throw DbError(QStringLiteral("database is locked")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ui::setMessageSink({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "database is locked");
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
}

TEST(FileDialogs, TheFolderListIsInChineseWhateverTheComputersLanguage)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("备份");
    QFile f(dir.filePath("member.zmb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3000 bytes are 3000 / 1024 = 2.93 KB, shown below as "2.9 KB".
    f.write(QByteArray(3000, 'x'));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));  // the time set after the writing is done
    f.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(9, 30)), QFileDevice::FileModificationTime);
    f.close();
    QFileDialog dlg;
    ui::prepareFileDialog(dlg);
    EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    dlg.setDirectory(dir.path());
    auto* files = qobject_cast<QFileSystemModel*>(dlg.proxyModel()->sourceModel());
    ASSERT_TRUE(files);
    const QModelIndex root = files->index(dir.path());
    // QFileSystemModel reads a folder in the background, so this waits up to 100 times 20 ms,
    // about 2 seconds, for both the folder and the file to appear.
    for (int i = 0; i < 100 && files->rowCount(root) < 2; ++i) QTest::qWait(20);
    ASSERT_EQ(files->rowCount(root), 2);
    // Looks an entry up in the file model but reads its text through the dialog's proxy, as the
    // dialog's own list does. Columns are 0 name, 1 size, 2 type, 3 date.
    const auto shown = [&](const QString& name, int column) {
        const QModelIndex source = files->index(dir.filePath(name));
        return dlg.proxyModel()->mapFromSource(source.siblingAtColumn(column)).data().toString();
    };
    EXPECT_EQ(shown("备份", 2), "文件夹");
    EXPECT_EQ(shown("member.zmb", 2), "ZMB 文件");
    EXPECT_EQ(shown("member.zmb", 1), "2.9 KB");
    EXPECT_EQ(shown("member.zmb", 3), "2024-05-06 09:30");
    EXPECT_EQ(shown("member.zmb", 0), "member.zmb");
}
