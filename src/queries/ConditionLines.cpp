/*
 * Sizes the combination query's list lines in GBK bytes and builds each condition in two forms: a
 * clause text for display and a store::Condition for the query. All byte counts go through
 * bytesOf, which measures the GBK encoding of the text.
 */
#include "queries/ConditionLines.h"

#include "common/TextRules.h"

namespace queries {

namespace {

int bytesOf(const QString& text) {
    return int(TextRules::toGbk(text).size());
}

} // namespace

QString cutToBytes(const QString& text, int bytes) {
    // Text that already fits is returned untouched, without walking it character by character.
    if (bytesOf(text) <= bytes)
        return text;
    QString result;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int size = bytesOf(ch);
        // The walk stops at the first character that would overflow, so a two-byte character is
        // never split. Cutting "部门" to 3 bytes keeps "部".
        if (used + size > bytes)
            break;
        result += ch;
        used += size;
        i += n;
    }
    return result;
}

QString fitToBytes(const QString& text, int bytes) {
    const QString cut = cutToBytes(text, bytes);
    // The cut never exceeds bytes, so the padding count is never negative. "部门" fitted to 3 bytes
    // becomes "部" followed by one blank.
    return cut + QString(bytes - bytesOf(cut), QLatin1Char(' '));
}

std::optional<ConditionOperator> operatorOf(const QString& word) {
    if (word == QStringLiteral("等于"))
        return ConditionOperator::Equals;
    if (word == QStringLiteral("包含"))
        return ConditionOperator::Contains;
    return std::nullopt;
}

bool acceptableValue(const QString& value) {
    return !value.trimmed().isEmpty() && TextRules::gbkLength(value) <= 24;
}

QString ConditionEntry::line() const {
    // Because both columns have a fixed byte width, the values line up in a fixed-width font
    // whatever the captions are.
    return fitToBytes(caption, 20) + fitToBytes(operatorWord, 20) + value;
}

QString ConditionEntry::clause() const {
    const QString v = value.trimmed();
    const QString f = field.trimmed();
    return op == ConditionOperator::Equals
               ? f + QStringLiteral(" = '") + v + QLatin1Char('\'')
               : f + QStringLiteral(" like'%") + v + QStringLiteral("%'");
}

store::Condition ConditionEntry::condition() const {
    // Field and value are trimmed here just as clause() trims them, so the shown text and the
    // query that runs agree.
    return {field.trimmed(),
            op == ConditionOperator::Equals ? store::Condition::Equal
                                            : store::Condition::LikeContains,
            value.trimmed(),
            {}};
}

QString whereText(const QStringList& clauses) {
    if (clauses.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND "));
}

} // namespace queries
