/*
 * Converts UTF-8 to GbkEncoder's bytes without decoding to a QString, doubling quotes for CSV on
 * request. ASCII is copied directly, eight bytes per step when it can be; other sequences are
 * validated, decoded and looked up in a basic-plane table that the encoder fills once, when the
 * first non-ASCII character needs it.
 */
#include "output/Utf8ToGbk.h"

#include "common/GbkEncoder.h"

#include <QString>
#include <cstring>
#include <memory>

namespace output::detail {

namespace {

// The bytes of every code point of the basic plane (surrogates have none), and
// the encoder for the rest.
class GbkTable {
public:
    GbkTable() {
        for (char32_t cp = 0; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            const QChar ch{char16_t(cp)};
            char buf[16];
            bool inGbk = false;
            const char* end = m_encoder.appendCharacter(buf, QStringView(&ch, 1), &inGbk);
            Entry& e = m_bmp[cp];
            e.size = quint8(end - buf);
            std::memcpy(e.bytes, buf, qMin<size_t>(sizeof e.bytes, e.size));
        }
    }
    char* append(char* p, char32_t cp) {
        if (cp < 0x10000) {
            const Entry& e = m_bmp[cp];
            // Always copies all four stored bytes and then advances by the real size, so p needs
            // room for four bytes even when the character takes fewer; the surplus is overwritten
            // by what follows.
            std::memcpy(p, e.bytes, 4);
            return p + e.size;
        }
        const char16_t pair[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
        bool inGbk = false;
        return m_encoder.appendCharacter(p, QStringView(pair, 2), &inGbk);
    }

private:
    struct Entry {
        char bytes[4]{};
        quint8 size = 0;
    };
    GbkEncoder m_encoder;
    Entry m_bmp[0x10000];
};

GbkTable& table() {
    // Built on the heap on the first call and only once, even with concurrent callers.
    static const std::unique_ptr<GbkTable> t = std::make_unique<GbkTable>();
    return *t;
}

bool continuation(uchar b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

char* appendUtf8AsGbk(char* p, QByteArrayView utf8, bool doubleQuotes) {
    const auto* s = reinterpret_cast<const uchar*>(utf8.data());
    const auto* const end = s + utf8.size();
    GbkTable* t = nullptr;
    while (s < end) {
        // Eight plain ASCII bytes at a time (no byte past 0x7F, no '"' to double).
        if (end - s >= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            constexpr quint64 ones = 0x0101010101010101ull;
            constexpr quint64 highs = 0x8080808080808080ull;
            const quint64 quotes = w ^ (ones * '"');
            // A quote byte XORed with the repeated '"' becomes zero, and (x - ones) & ~x & highs
            // is nonzero exactly when some byte of x is zero: a 0x00 byte borrows to 0xFF, whose
            // high bit survives.
            const bool quoteFree = !doubleQuotes || ((quotes - ones) & ~quotes & highs) == 0;
            if ((w & highs) == 0 && quoteFree) {
                std::memcpy(p, s, 8);
                p += 8;
                s += 8;
                continue;
            }
        }
        const uchar b = *s;
        if (b < 0x80) {
            *p++ = char(b);
            if (b == '"' && doubleQuotes)
                *p++ = '"';
            ++s;
            continue;
        }
        // Well-formed sequences only: no overlong forms, surrogates or values past
        // U+10FFFF.
        char32_t cp;
        qsizetype n;
        // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms and 0xF5 upward only
        // values past U+10FFFF, so they fail here, as stray continuation bytes do.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            cp = b & 0x07;
        } else {
            return nullptr;
        }
        if (end - s < n)
            return nullptr;
        for (qsizetype i = 1; i < n; ++i) {
            if (!continuation(s[i]))
                return nullptr;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        // For example E0 80 80 decodes to 0 and is overlong, ED A0 80 gives the surrogate U+D800,
        // and F4 90 80 80 gives 0x110000; all three fail.
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return nullptr;
        if (!t)
            t = &table();
        p = t->append(p, cp);
        s += n;
    }
    return p;
}

} // namespace output::detail
