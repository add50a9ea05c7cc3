#pragma once

#include <QByteArrayView>

// Text as the database holds it (UTF-8) turned into the bytes GbkEncoder writes
// for it, without a QString in between: one lookup per character in a table of
// the basic plane built once from GbkEncoder itself, so the bytes are the same.
namespace output::detail {

// Writes the GbkEncoder bytes of utf8 at p and returns the end; with
// doubleQuotes, every '"' is written twice (a CSV cell). At most
// 2 * utf8.size() bytes are written. Returns nullptr, having written nothing
// that counts, when utf8 is not well-formed UTF-8: the caller then takes the
// QString path, which decides what such bytes become.
char* appendUtf8AsGbk(char* p, QByteArrayView utf8, bool doubleQuotes);

} // namespace output::detail
