#pragma once

#include <QHash>
#include <QString>

// The text a reader takes from the card's PDF files. Qt's PDF writer maps each
// glyph of an embedded font back to text as the lowest code point that the font
// draws with that glyph. The CJK fonts draw many radicals (U+2E80 … U+2FDF) and
// the ideographs of the same shape with one glyph, so 生 would be read back from
// the file as the radical ⽣ (U+2F63) and 工 as ⼯ (U+2F2F), and a search of the
// PDF for a name holding them would find nothing.
namespace card {

// The characters that one of the card's fonts draws with the glyph of a CJK
// character of a higher code point, each with that character: the radicals
// with their ideographs, and older characters that Unicode holds equal to one
// (U+2329 with 〈 U+3008).
const QHash<char16_t, char16_t>& cjkLookAlikes();

// Rewrites, in place, the text maps (ToUnicode CMaps) of the PDF file at path so
// that every glyph mapped to such a character reads as the CJK character:
// radicals in every map, the other look-alikes in the maps of fonts that draw
// ideographs. Each edit keeps its length, so the file's cross-reference table
// stays valid. Returns the number of mappings changed; throws OutputError when
// the file cannot be read or written.
int mendPdfTextMaps(const QString& path);

} // namespace card
