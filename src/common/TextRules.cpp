#include "common/TextRules.h"

#include "common/GbkEncoder.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace TextRules {

QByteArray toGbk(const QString& text) {
    // Opening the converters costs far more than encoding a short text; they
    // keep no state between calls, so one pair serves every call of a thread.
    thread_local GbkEncoder encoder;
    QByteArray bytes(encoder.requiredSpace(text.size()), Qt::Uninitialized);
    bytes.truncate(encoder.append(bytes.data(), text) - bytes.data());
    return bytes;
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

int gbkLength(const QString& text) {
    const QString trimmed = text.trimmed();
    // ASCII is one byte a character in GBK: most checked texts (numbers) need no encoding.
    bool ascii = true;
    for (QChar c : trimmed)
        ascii = ascii && c.unicode() < 0x80;
    return int(ascii ? trimmed.size() : toGbk(trimmed).size());
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate parseDateText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace TextRules
