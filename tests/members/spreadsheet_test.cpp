/*
 * Tests the reader that turns CSV bytes and xlsx workbooks into sheets of numbered rows with typed
 * cells. readCsv fills one table and readXlsx one for each worksheet; both take a row limit and,
 * on returning false, leave a message in the error string. Dates in a workbook arrive as plain
 * serial numbers, which excelSerialDate converts with the sheet's date1904 flag. Most workbooks
 * here are built by hand to hold exact XML or damage, and one is written by libxlsxwriter.
 */
#include "members/spreadsheet.h"
#include "support/test_db.h"
#include "workbook_fixture.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace qv;

namespace {
// Keeps only the text of each cell, so a whole row compares in one step; kind and number need
// their own checks.
QStringList texts(const SheetRow& r)
{
    QStringList out;
    for (const SheetCell& c : r.cells) out << c.text;
    return out;
}
} // namespace

TEST(SpreadsheetCsv, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks)
{
    SheetTable t;
    QString error;
    // The second record spans two lines, because its last field holds a quoted line break; the
    // doubled quotes stand for one quote each.
    const QByteArray csv = "卡号,姓名,备注\r\n1001,\"李,四\",\"他说\"\"好\"\"\r\n第二行\"\r\n\r\n1002,王五,\n1003,,\"\"";
    ASSERT_TRUE(readCsv(csv, &t, 100, &error)) << error.toStdString();
    ASSERT_EQ(t.rows.size(), 4);  // the blank line is no row
    EXPECT_EQ(texts(t.rows[1]), QStringList({"1001", "李,四", "他说\"好\"\r\n第二行"}));
    // Rows are numbered by record, as a spreadsheet program shows the file.
    EXPECT_EQ(t.rows[1].number, 2);
    // The blank line is counted though not stored: 1002 is the fourth record but sits at index 2.
    EXPECT_EQ(t.rows[2].number, 4);
    EXPECT_EQ(texts(t.rows[2]), QStringList({"1002", "王五", ""}));
    EXPECT_EQ(texts(t.rows[3]), QStringList({"1003", "", ""}));

    // The header has two tabs and one comma, so the comma stays inside its field. The same table
    // is passed again, so earlier rows must be gone.
    ASSERT_TRUE(readCsv("卡号\t姓名\t备注,其它\n1001\t张三\t甲,乙\n", &t, 100, &error));
    EXPECT_EQ(texts(t.rows[1]), QStringList({"1001", "张三", "甲,乙"}));  // tabs: the first line has more of them

    EXPECT_FALSE(readCsv("卡号,姓名\n1001,\"张三\n", &t, 100, &error));
    EXPECT_EQ(error, "文件第2行的引号没有结束，文件可能不完整。");
    // The length is given because the literal contains zero bytes, at which a plain conversion
    // would stop.
    EXPECT_FALSE(readCsv(QByteArray("PK\0\0abc", 7), &t, 100, &error));
    EXPECT_EQ(error, "文件不是文本格式的CSV文件，也不是Excel工作簿（.xlsx）。");

    // Four records against a limit of three: the header counts towards it, and the call still
    // succeeds but sets the flag.
    ASSERT_TRUE(readCsv("a\n1\n2\n3\n", &t, 3, &error));
    EXPECT_TRUE(t.truncated);
    EXPECT_EQ(t.rows.size(), 3);
}

TEST(SpreadsheetCsv, TextIsReadInEveryEncodingItMayCome)
{
    const QString text = QStringLiteral("卡号,姓名\n1001,张𠀀三\n");  // a character beyond GBK
    QStringEncoder gb("GB18030");
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // Two of the inputs start with a byte order mark; plain UTF-8 and GB18030 have to be told
    // apart by their bytes alone.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf-8", text.toUtf8()},
        {"gb18030", gb.encode(text)},
        {"utf-16 with BOM", "\xFF\xFE" + QByteArray(utf16.encode(text))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetTable t;
        QString error;
        ASSERT_TRUE(readCsv(c.bytes, &t, 10, &error)) << error.toStdString();
        ASSERT_EQ(t.rows.size(), 2);
        EXPECT_EQ(texts(t.rows[1]), QStringList({"1001", "张𠀀三"}));
    }
    QString out;
    // The first two bytes are no byte order mark, and 0xFF is valid in neither UTF-8 nor GB18030,
    // so no reading is left.
    EXPECT_FALSE(decodeText(QByteArray("\xFF\xFF\xFF\x81\x30", 5), &out));
}

TEST(SpreadsheetDates, ExcelSerialsCountTheLeapDayOf1900ThatNeverWas)
{
    // Serial 60 stands for 29 February 1900, a day that did not exist, so it gives no date and 61
    // is 1 March. The 1904 count starts at 0 and runs 1462 behind: 45418 and 43956 are the same
    // day. A fraction is the time of day and is dropped.
    const struct {
        double serial;
        bool date1904;
        QDate expected;  // invalid: no date
    } cases[] = {
        {1, false, QDate(1900, 1, 1)},       {59, false, QDate(1900, 2, 28)}, {60, false, QDate()},
        {61, false, QDate(1900, 3, 1)},      {45418, false, QDate(2024, 5, 6)}, {45418.75, false, QDate(2024, 5, 6)},
        {0, false, QDate()},                 {-3, false, QDate()},            {0, true, QDate(1904, 1, 1)},
        {43956, true, QDate(2024, 5, 6)},    {3e6, false, QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        const auto d = excelSerialDate(c.serial, c.date1904);
        // An empty result becomes an invalid QDate, which equals the QDate() in the table, so one
        // comparison serves both outcomes.
        EXPECT_EQ(d.value_or(QDate()), c.expected);
    }
}

TEST(SpreadsheetXlsx, CellsOfEveryKindAreRead)
{
    // Shared strings with rich runs and phonetic hints, inline strings, cells without a position,
    // skipped columns, yes/no, error values, formulas with their cached values.
    const QByteArray shared = "<si><t>卡号</t></si><si><r><t>张</t></r><r><t xml:space=\"preserve\">三 </t></r><rPh><t>ZS</t></rPh></si>";
    // The first two cells of row 3 have no position and so fall into columns A and B. E3 then
    // leaves C and D as gaps to be filled with empty cells.
    const QByteArray sheet1 =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
        "<row r=\"3\"><c t=\"s\"><v>1</v></c><c><v>13800138000</v></c><c r=\"E3\" t=\"b\"><v>1</v></c>"
        "<c r=\"F3\" t=\"e\"><v>#N/A</v></c><c r=\"G3\" t=\"str\"><f>A3&amp;\"x\"</f><v>张三 x</v></c>"
        "<c r=\"H3\"><f>1+1</f><v>2</v></c><c r=\"I3\" s=\"1\"><f>B3</f></c></row>"
        "<row r=\"4\"></row>";
    // Starts at B2, so the text is expected at index 1, behind a filler for column A.
    const QByteArray sheet2 = "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>第二张</t></is></c></row>";
    QVector<SheetTable> sheets;
    QString error;
    ASSERT_TRUE(readXlsx(test::workbookOf({sheet1, sheet2}, shared, true), &sheets, 100, &error)) << error.toStdString();
    ASSERT_EQ(sheets.size(), 2);
    const SheetTable& t = sheets[0];
    EXPECT_TRUE(t.date1904);
    ASSERT_EQ(t.rows.size(), 2);  // the empty row 4 is left out
    EXPECT_EQ(texts(t.rows[0]), QStringList({"卡号", "姓名"}));
    const SheetRow& r = t.rows[1];
    EXPECT_EQ(r.number, 3);
    // A3 to H3 make eight cells; I3 at the end adds none.
    ASSERT_EQ(r.cells.size(), 8);  // the formula without a cached value is an empty cell
    EXPECT_EQ(r.cells[0].text, "张三 ");
    EXPECT_EQ(r.cells[1].kind, SheetCell::Number);
    EXPECT_EQ(r.cells[1].number, 13800138000.0);
    EXPECT_EQ(r.cells[2].kind, SheetCell::Empty);
    EXPECT_EQ(r.cells[4].kind, SheetCell::Boolean);
    EXPECT_EQ(r.cells[4].number, 1);
    EXPECT_EQ(r.cells[5].kind, SheetCell::Error);
    EXPECT_EQ(r.cells[5].text, "#N/A");
    EXPECT_EQ(r.cells[6].text, "张三 x");
    EXPECT_EQ(r.cells[7].number, 2);
    EXPECT_EQ(sheets[1].rows[0].cells[1].text, "第二张");
}

TEST(SpreadsheetXlsx, WorkbooksWrittenByASpreadsheetProgramAreRead)
{
    // Deflated parts, shared strings, a merged title row, a date and a formula.
    QTemporaryDir dir;
    const QString path = dir.path() + "/book.xlsx";
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "会员");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    worksheet_merge_range(ws, 0, 0, 0, 3, "会员名单", nullptr);
    worksheet_write_string(ws, 1, 0, "卡号", nullptr);
    worksheet_write_string(ws, 1, 1, "姓名", nullptr);
    worksheet_write_string(ws, 2, 0, "1001", nullptr);
    worksheet_write_string(ws, 2, 1, "张三", nullptr);
    lxw_datetime d{2024, 5, 6, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 2, &d, date);
    // The last argument is the stored result. The reader is expected to return this 20, not to
    // work out the formula.
    worksheet_write_formula_num(ws, 2, 3, "=10*2", nullptr, 20);
    // libxlsxwriter writes the file on closing and frees the workbook, so this must come before
    // reading, and ws and date are not usable after it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    QVector<SheetTable> sheets;
    QString error;
    ASSERT_TRUE(readSpreadsheet(path, &sheets, 100, &error)) << error.toStdString();
    ASSERT_EQ(sheets.size(), 1);
    const SheetTable& t = sheets[0];
    EXPECT_EQ(t.name, "会员");
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0].cells.size(), 1);  // the merged cells hold their value in the first one only
    EXPECT_EQ(t.rows[0].cells[0].text, "会员名单");
    EXPECT_EQ(texts(t.rows[1]), QStringList({"卡号", "姓名"}));
    // The date is stored as a number and only its format makes it one, so the kind is Number and
    // the caller converts it.
    EXPECT_EQ(t.rows[2].cells[2].kind, SheetCell::Number);
    EXPECT_EQ(excelSerialDate(t.rows[2].cells[2].number), QDate(2024, 5, 6));
    EXPECT_EQ(t.rows[2].cells[3].number, 20);
}

TEST(SpreadsheetXlsx, DamagedWorkbooksAreRefused)
{
    const QByteArray good = test::workbookOf({"<row r=\"1\"><c t=\"inlineStr\"><is><t>卡号</t></is></c></row>"});
    QByteArray badCrc = good;
    // Overwrites one byte of the sheet text without changing any length. The archive's offsets
    // still hold and only the checksum of that part is wrong; this works because the parts are not
    // compressed.
    badCrc[badCrc.indexOf("卡号")] = 'X';
    // Archive and checksums are right here, but the worksheet element is never closed, so the
    // failure comes from parsing the XML.
    const QByteArray notXml = test::storedZip({{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>"},
                                               {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"s.xml\"/></Relationships>"},
                                               {"xl/s.xml", "<worksheet><sheetData><row><c><v>1</v></row></sheetData>"}});
    // The half file loses the directory at the end of the archive and so is no zip at all. A null
    // message means that only the beginning of the error is compared.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"cut short", good.left(good.size() / 2), "文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。"},
        {"a changed byte", badCrc, "Excel工作簿中的“xl/worksheets/sheet1.xml”已损坏，无法读取。"},
        {"no workbook", test::storedZip({{"word/document.xml", "<w/>"}}), "文件不是有效的Excel工作簿（.xlsx），可能已损坏或不是Excel文件。"},
        {"broken sheet XML", notXml, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVector<SheetTable> sheets;
        QString error;
        EXPECT_FALSE(readXlsx(c.bytes, &sheets, 100, &error));
        if (c.message) EXPECT_EQ(error, QString::fromUtf8(c.message));
        else EXPECT_TRUE(error.startsWith("Excel工作表的内容已损坏，无法读取")) << error.toStdString();
    }
}
