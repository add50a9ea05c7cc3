#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Byte lengths and encodings of entered text, and the yyyy-mm-dd date texts.
namespace TextRules {

// Bytes of the GBK form of text after trimming leading and trailing blanks
// (a Chinese character counts two).
int gbkLength(const QString& text);

// Text without the leading and trailing characters whose codes are 32 or less
// (blanks and control characters). Other white space, such as the ideographic
// space, is part of the text.
QString trimBlanks(const QString& text);

// Text in GBK; a character GBK lacks goes as its GB18030 sequence, so nothing
// is silently replaced. fromGbk reads GB18030, which covers both but for the
// one-byte euro sign of GBK.
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// Ten-character date text "yyyy-mm-dd"; an invalid date gives an empty text.
QString dateText(const QDate& date);
// Reads a "yyyy-mm-dd" text (year, month, day; one-digit month or day accepted);
// anything else gives an invalid date.
QDate parseDateText(const QString& text);

} // namespace TextRules
