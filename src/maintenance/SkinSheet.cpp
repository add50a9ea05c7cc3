/*
 * Rewrites a style sheet so that every part of every selector also requires the skin mark
 * attribute. narrowSelectors strips comments first, then walks the text rule by rule between
 * braces and splits each rule's selectors at commas. Each selector goes to narrowSelector, which
 * breaks it at blanks and '>' outside brackets and quotes, and narrowPart inserts the mark after
 * each part's type name. Rule bodies are copied unchanged. Any malformed structure yields an empty
 * result with ok false.
 */
#include "maintenance/SkinSheet.h"

#include <QStringList>

namespace skins {

namespace {

// The attribute selector added to each part, built from SkinMarkProperty: [qhSkinned="true"].
const QString kMark = QStringLiteral("[%1=\"true\"]").arg(QLatin1String(SkinMarkProperty));

QString withoutComments(const QString& text, bool* ok) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment refuses the whole text. ok is only written here, so the caller's
            // starting value of true stands on success.
            if (end < 0) {
                *ok = false;
                return {};
            }
            i = end + 1;
            out += u' ';
            continue;
        }
        out += text[i];
    }
    return out;
}

// One part of a selector (between combinators), e.g. "QScrollBar::handle:vertical",
// with the mark put after its type name, or in front when it has none.
QString narrowPart(const QString& part) {
    qsizetype typeEnd = 0;
    // For "QScrollBar::handle:vertical", typeEnd stops at 10, giving
    // QScrollBar[qhSkinned="true"]::handle:vertical. For ":hover", typeEnd stays 0 and the mark
    // goes in front. A leading '*' or '.' counts as part of the type.
    if (typeEnd < part.size() && (part[typeEnd] == u'*' || part[typeEnd] == u'.'))
        ++typeEnd;
    while (typeEnd < part.size() &&
           (part[typeEnd].isLetterOrNumber() || part[typeEnd] == u'_' || part[typeEnd] == u'-'))
        ++typeEnd;
    return part.left(typeEnd) + kMark + part.mid(typeEnd);
}

// A selector: parts separated by blanks or ">", brackets and quotes kept whole.
QString narrowSelector(const QString& selector) {
    QString out;
    QString part;
    int bracket = 0;
    QChar quote;
    auto flush = [&] {
        if (!part.isEmpty())
            out += narrowPart(part);
        part.clear();
    };
    for (const QChar c : selector) {
        // Inside quotes, every character belongs to the part, blanks and brackets included, until
        // the same quote character closes it.
        if (!quote.isNull()) {
            part += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            part += c;
        } else if (c == u'[') {
            ++bracket;
            part += c;
        } else if (c == u']') {
            --bracket;
            part += c;
        } else if (bracket == 0 && (c.isSpace() || c == u'>')) {
            flush();
            if (c == u'>')
                out += QStringLiteral(" > ");
            else if (!out.endsWith(u' '))
                out += u' ';
        } else {
            part += c;
        }
    }
    flush();
    return out.trimmed();
}

} // namespace

QString narrowSelectors(const QString& sheet, bool* ok) {
    bool good = true;
    const QString text = withoutComments(sheet, &good);
    QString out;
    qsizetype at = 0;
    // Each pass takes one rule, from at up to its closing brace.
    while (good) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0) {
            // Only blanks may follow the last rule.
            good = text.mid(at).trimmed().isEmpty();
            break;
        }
        const qsizetype close = text.indexOf(u'}', open);
        const QString selectors = text.mid(at, open - at).trimmed();
        // Refused: a rule with no closing brace, a rule without selectors, a stray '}' before the
        // '{', or a '{' nested inside the body.
        if (close < 0 || selectors.isEmpty() || selectors.contains(u'}') ||
            text.mid(open + 1, close - open - 1).contains(u'{')) {
            good = false;
            break;
        }
        QStringList narrowed;
        for (const QString& selector : selectors.split(u',')) {
            // An empty selector, as in "A,,B" or after a trailing comma, refuses the whole sheet.
            if (selector.trimmed().isEmpty()) {
                good = false;
                break;
            }
            narrowed << narrowSelector(selector.trimmed());
        }
        out += narrowed.join(QStringLiteral(", ")) + QStringLiteral(" {") +
               text.mid(open + 1, close - open - 1) + QStringLiteral("}\n");
        at = close + 1;
    }
    if (ok)
        *ok = good;
    return good ? out : QString();
}

} // namespace skins
