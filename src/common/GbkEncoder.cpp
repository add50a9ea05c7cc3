#include "common/GbkEncoder.h"

#include <algorithm>

GbkEncoder::GbkEncoder()
    : m_gbk("GBK", QStringConverter::Flag::Stateless),
      m_gb18030("GB18030", QStringConverter::Flag::Stateless) {}

char* GbkEncoder::append(char* p, QStringView s, bool* inGbk) {
    char* end = m_gbk.appendToBuffer(p, s);
    // GBK writes "?" for what it lacks; "?" is never part of a two-byte GBK
    // character, so equal counts mean every character was encoded.
    if (std::count(p, end, '?') == s.count(QLatin1Char('?'))) {
        if (inGbk)
            *inGbk = true;
        return end;
    }
    if (inGbk)
        *inGbk = false;
    end = p;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype n =
            s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        bool unused;
        end = appendCharacter(end, s.sliced(i, n), &unused);
        i += n;
    }
    return end;
}

char* GbkEncoder::appendCharacter(char* p, QStringView ch, bool* inGbk) {
    char* end = m_gbk.appendToBuffer(p, ch);
    *inGbk = !(end - p == 1 && *p == '?' && ch != QLatin1String("?"));
    return *inGbk ? end : m_gb18030.appendToBuffer(p, ch);
}
