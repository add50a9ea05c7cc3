#pragma once

#include <QString>

// The password the commands (qinghe_newdb, qinghe_gen) take from a file, so that
// it never shows in a process list: the first line without its line break
// ("\n" or "\r\n"), otherwise exactly as typed, blanks included. "-" reads
// standard input. False, with the system's reason in *error, when the file
// cannot be read.
bool readPasswordFile(const QString& path, QString* password, QString* error);
