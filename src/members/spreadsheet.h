#pragma once
// Reads the rows of a spreadsheet file: an Excel workbook (.xlsx: its first sheets) or a CSV text
// (UTF-8 with or without BOM, UTF-16 with BOM, or GB18030; comma or tab; quoted fields may hold
// separators, quotes and line breaks). Cells keep what the file holds: text, number, yes/no or an
// error value; what a number means (a date, an amount) is for the reader of the rows to say.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace qv {

struct SheetCell {
    enum Kind : quint8 { Empty, Text, Number, Boolean, Error };
    Kind kind = Empty;
    double number = 0;  // Number; Boolean as 0/1
    QString text;       // Text and Error (a Boolean: TRUE or FALSE)
    bool isEmpty() const { return kind == Empty || (kind == Text && text.trimmed().isEmpty()); }
};

struct SheetRow {
    int number = 0;  // the row's number as the spreadsheet program shows it (1 = the first)
    QVector<SheetCell> cells;
};

struct SheetTable {
    QString name;
    QVector<SheetRow> rows;  // rows holding at least one cell, in order
    bool date1904 = false;   // the workbook counts its date serials from 1904
    bool truncated = false;  // more rows than the reader was asked to keep
};

// The first `sheets` sheets of a workbook (a CSV has one), each cut after maxRows rows (then
// truncated is set). False with the reason in Chinese when the file cannot be read as either.
bool readSpreadsheet(const QString& path, QVector<SheetTable>* out, int maxRows, QString* error, int sheets = 2);
bool readXlsx(const QByteArray& bytes, QVector<SheetTable>* out, int maxRows, QString* error, int sheets = 2);
bool readCsv(const QByteArray& bytes, SheetTable* out, int maxRows, QString* error);

// Text of a CSV file in any of the encodings above; false when it is in none of them.
bool decodeText(const QByteArray& bytes, QString* text);

// An Excel date serial as a date: day 1 is 1900-01-01, and day 60 is the 29 February 1900 that
// Excel counts although it never was (no date); in the 1904 system day 0 is 1904-01-01. The time
// of day (the fraction) is dropped. Nothing below day 1 or past 9999-12-31.
std::optional<QDate> excelSerialDate(double serial, bool date1904 = false);

} // namespace qv
