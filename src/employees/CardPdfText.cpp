#include "employees/CardPdfText.h"

#include "employees/CardExport.h"
#include "employees/CardLayout.h"

#include <QByteArrayView>
#include <QFile>
#include <QFont>
#include <QRawFont>

namespace card {

namespace {

constexpr char16_t FirstRadical = 0x2E80; // CJK Radicals Supplement
constexpr char16_t LastRadical = 0x2FDF;  // end of the Kangxi Radicals

bool isRadical(int c) {
    return c >= FirstRadical && c <= LastRadical;
}

bool isIdeograph(int c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
}

QList<quint32> glyphsOf(const QRawFont& font, const QString& chars) {
    QList<quint32> glyphs(chars.size());
    int count = int(glyphs.size());
    if (!font.glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &count) ||
        count != chars.size())
        return {};
    return glyphs;
}

// The CJK characters a reader should take for glyphs that the font also maps
// from a lower code point: radicals, and older characters Unicode holds equal
// to them, such as U+2329 for 〈 U+3008.
bool isCjk(char16_t c) {
    return c >= 0x3000 && c <= 0x9FFF;
}

void addSharedGlyphs(const QRawFont& font, QHash<char16_t, char16_t>& table) {
    QString chars;
    for (char16_t c = 0x20; c <= 0x9FFF; ++c)
        if (!QChar::isSurrogate(c))
            chars.append(QChar(c));
    const QList<quint32> glyphs = glyphsOf(font, chars);
    if (glyphs.isEmpty())
        return;
    // The lowest code point of each glyph: what Qt writes into the text map.
    QHash<quint32, char16_t> lowest;
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0 && !lowest.contains(glyphs[i]))
            lowest.insert(glyphs[i], chars[i].unicode());
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const char16_t c = chars[i].unicode();
        if (!isCjk(c) || glyphs[i] == 0)
            continue;
        const char16_t written = lowest.value(glyphs[i]);
        // The first CJK character of the glyph is the one meant (the unified
        // ideograph rather than a compatibility one). Besides the radicals only
        // characters that Unicode holds equal to it are taken for it: U+00B7
        // and ・ U+30FB share a glyph too, but a middle dot stays one.
        const QChar w(written);
        const bool equal =
            w.decompositionTag() == QChar::Canonical && w.decomposition() == QString(QChar(c));
        if (written < 0x3000 && (isRadical(written) || equal) && !table.contains(written))
            table.insert(written, c);
    }
}

// ---- the text maps ----

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One token of a CMap: a hex string <…> (its digits at text, length size), a
// bracket, or a word.
struct Token {
    enum Kind { Hex, Open, Close, Word, End };
    Kind kind = End;
    char* text = nullptr;
    qsizetype size = 0;
};

class CMapReader {
public:
    CMapReader(char* begin, char* end) : m_at(begin), m_end(end) {}

    Token next() {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        Token t;
        if (m_at >= m_end)
            return t;
        if (*m_at == '<') {
            char* start = ++m_at;
            while (m_at < m_end && *m_at != '>')
                ++m_at;
            t = {Token::Hex, start, m_at - start};
            if (m_at < m_end)
                ++m_at;
            return t;
        }
        if (*m_at == '[' || *m_at == ']') {
            t.kind = *m_at == '[' ? Token::Open : Token::Close;
            t.text = m_at++;
            t.size = 1;
            return t;
        }
        char* start = m_at;
        while (m_at < m_end && !isSpace(*m_at) && *m_at != '<' && *m_at != '[' && *m_at != ']')
            ++m_at;
        return {Token::Word, start, m_at - start};
    }

private:
    char* m_at;
    char* m_end;
};

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && QByteArrayView(t.text, t.size) == QByteArrayView(word);
}

// The code point a four-digit destination names, or -1.
int codeOf(const Token& t) {
    if (t.kind != Token::Hex || t.size != 4)
        return -1;
    int value = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const int digit = hexValue(t.text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// What to do with the destinations of one map: see whether it holds
// ideographs, or rewrite them.
struct Destinations {
    const QHash<char16_t, char16_t>& table;
    bool mend = false;
    bool cjkMap = false; // the map holds ideographs: a CJK font's
    int changed = 0;

    void visit(const Token& t) {
        const int code = codeOf(t);
        if (!mend) {
            cjkMap = cjkMap || isIdeograph(code);
            return;
        }
        // Radicals in any map; the others only in a CJK font's map, where the
        // glyph is the CJK character's (in a Latin font's map U+2329 may be
        // that font's own angle bracket).
        if (code < 0 || code >= 0x3000 || (!isRadical(code) && !cjkMap))
            return;
        const auto found = table.constFind(char16_t(code));
        if (found == table.constEnd())
            return;
        const QByteArray hex = QByteArray::number(int(*found), 16).toUpper().rightJustified(4, '0');
        memcpy(t.text, hex.constData(), 4);
        ++changed;
    }
};

// Reads the bfrange and bfchar sections of one CMap, [begin, end), handing
// each destination to visit.
void readCMap(char* begin, char* end, Destinations& visit) {
    CMapReader reader(begin, end);
    enum { Outside, Ranges, Chars } section = Outside;
    for (Token t = reader.next(); t.kind != Token::End; t = reader.next()) {
        if (isWord(t, "beginbfrange")) {
            section = Ranges;
        } else if (isWord(t, "beginbfchar")) {
            section = Chars;
        } else if (isWord(t, "endbfrange") || isWord(t, "endbfchar")) {
            section = Outside;
        } else if (section == Chars && t.kind == Token::Hex) {
            // <source> <destination>
            visit.visit(reader.next());
        } else if (section == Ranges && t.kind == Token::Hex) {
            // <low> <high> then [<destination> …] or the first of consecutive code points.
            const Token high = reader.next();
            const Token first = reader.next();
            if (first.kind == Token::Open) {
                for (Token d = reader.next(); d.kind == Token::Hex; d = reader.next())
                    visit.visit(d);
            } else if (codeOf(t) >= 0 && codeOf(t) == codeOf(high)) {
                visit.visit(first);
            }
            // A run of consecutive code points starting at a look-alike would
            // have to be split, which changes the length; Qt writes runs only
            // for ten or more glyphs whose code points follow each other,
            // which text drawn with such glyphs never gives.
        }
    }
}

int mendCMap(char* begin, char* end, const QHash<char16_t, char16_t>& table) {
    Destinations destinations{table};
    readCMap(begin, end, destinations);
    destinations.mend = true;
    readCMap(begin, end, destinations);
    return destinations.changed;
}

} // namespace

const QHash<char16_t, char16_t>& cjkLookAlikes() {
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        for (const QString& family : fontFamilies()) {
            for (const bool bold : {false, true}) {
                QFont font(family);
                font.setPixelSize(40);
                font.setBold(bold);
                addSharedGlyphs(QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese), t);
            }
        }
        return t;
    }();
    return table;
}

int mendPdfTextMaps(const QString& path) {
    const QHash<char16_t, char16_t>& table = cjkLookAlikes();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw OutputError(file.errorString());
    const qint64 size = file.size();
    if (size == 0 || table.isEmpty())
        return 0;
    uchar* mapped = file.map(0, size);
    if (!mapped)
        throw OutputError(file.errorString());
    char* const data = reinterpret_cast<char*>(mapped);
    const QByteArrayView all(data, size);
    int changed = 0;
    qsizetype at = 0;
    while ((at = all.indexOf(QByteArrayView("begincmap"), at)) >= 0) {
        qsizetype end = all.indexOf(QByteArrayView("endcmap"), at);
        if (end < 0)
            end = size;
        changed += mendCMap(data + at, data + end, table);
        at = end;
    }
    const bool unmapped = file.unmap(mapped);
    if (!unmapped || file.error() != QFileDevice::NoError)
        throw OutputError(file.errorString());
    return changed;
}

} // namespace card
