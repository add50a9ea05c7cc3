#pragma once

#include <QStringEncoder>
#include <QStringView>

// Text in GBK, the code page readers of these files decode (CP936, "€" being
// 0x80 there); a character GBK lacks goes as its GB18030 sequence instead of
// being replaced. GB18030 alone is not GBK: it writes "€" as A2E3, which a GBK
// reader shows as a private-use character.
class GbkEncoder {
public:
    GbkEncoder();
    // Bytes to reserve for encoding units UTF-16 units.
    qsizetype requiredSpace(qsizetype units) const {
        return qMax(m_gbk.requiredSpace(units), m_gb18030.requiredSpace(units));
    }
    // Writes s at p; returns the end. inGbk, when given, tells whether every
    // character was a GBK one.
    char* append(char* p, QStringView s, bool* inGbk = nullptr);
    // One character (a code point, one or two UTF-16 units): its GBK bytes, or
    // its GB18030 sequence and inGbk false.
    char* appendCharacter(char* p, QStringView ch, bool* inGbk);

private:
    QStringEncoder m_gbk;
    QStringEncoder m_gb18030;
};
