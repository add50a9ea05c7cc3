#pragma once

#include <QDate>
#include <QString>
#include <string_view>

// What the readers of the different file types share: the text a person sees
// in a spreadsheet program for a cell's value, and the messages they give.
namespace importing {

// The file's name as messages show it.
QString shownName(const QString& path);

// "文件“…”不是<kind>，无法读取。", with the reader's reason on a line of its own.
QString notSpreadsheet(const QString& path, const QString& kind, const QString& why = {});

// A file of more data rows than one import takes.
QString tooManyRows(qint64 rows);

// Whole numbers without a decimal part or exponent (long digit strings such as
// account numbers stay whole); others with up to 15 significant digits.
QString numberText(double v);

// Built-in number formats that show dates (including those of Chinese locales).
bool builtInDate(std::size_t id);

// A format code shows a date when, outside quoted text and [...] parts, it
// holds a year or day part.
bool dateCode(std::string_view code);

// The day a day number in a date format stands for, as yyyy-mm-dd, counted from
// base (the time of day dropped); a number that is no day stays a number.
QString dayText(QDate base, double serial);

} // namespace importing
