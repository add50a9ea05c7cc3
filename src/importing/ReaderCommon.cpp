/*
 * Helpers the spreadsheet readers share. Some build the messages that name the user's file. Others
 * turn a cell's raw number into the text a spreadsheet shows: a plain number, or a date when the
 * format id or the format code shows dates.
 */
#include "importing/ReaderCommon.h"

#include "importing/SheetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace importing {

QString shownName(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).fileName());
}

QString notSpreadsheet(const QString& path, const QString& kind, const QString& why) {
    QString text = QStringLiteral("文件“%1”不是%2，无法读取。").arg(shownName(path), kind);
    if (!why.isEmpty())
        text += QStringLiteral("\n（") + why + QStringLiteral("）");
    return text;
}

QString tooManyRows(qint64 rows) {
    // The Chinese locale groups the digits of both counts, so 1200000 reads as 1,200,000.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    return QStringLiteral("表格有%1行数据，一次最多导入%2行。请把它分成几个文件，分批导入。")
        .arg(locale.toString(rows), locale.toString(qint64(MaxImportRows)));
}

QString numberText(double v) {
    if (!std::isfinite(v))
        return {};
    if (v == std::floor(v) && std::fabs(v) < 9e15) // whole numbers a double holds exactly
        return QString::number(qint64(v));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
    return QString::number(v, 'g', 15);
}

bool builtInDate(std::size_t id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

bool dateCode(std::string_view code) {
    bool quoted = false;
    bool bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Quotes switch literal text on and off, letters inside [...] tags are ignored, and a
        // backslash or underscore skips the next character, so \d is no day. For example,
        // "yyyy-mm-dd" is a date, while "0.00" and "[Red]0" are not.
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '[')
            bracket = true;
        else if (c == ']')
            bracket = false;
        else if (bracket)
            continue;
        else if (c == '\\' || c == '_')
            ++i;
        else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D')
            return true;
    }
    return false;
}

QString dayText(QDate base, double serial) {
    // Negative, non-finite or very large values stay numbers. Flooring drops the time of day, so
    // 1.75 gives base plus one day.
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return numberText(serial);
    const QDate d = base.addDays(qint64(std::floor(serial)));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : numberText(serial);
}

} // namespace importing
