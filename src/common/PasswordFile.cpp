/*
 * Reads only the first line of a file or of standard input, strips one trailing line break, and
 * decodes the rest as UTF-8.
 */
#include "common/PasswordFile.h"

#include <QFile>
#include <cstdio>

bool readPasswordFile(const QString& path, QString* password, QString* error) {
    QFile file;
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = file.errorString();
        return false;
    }
    QByteArray line = file.readLine();
    // A last line with no line break is kept whole, and a lone "\r" stays part of the password.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    *password = QString::fromUtf8(line);
    return true;
}
