#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_path;
}

namespace ProgramFolder {

QString path() {
    if (g_path.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return g_path;
}

void setPath(const QString& p) {
    g_path = QDir::cleanPath(p);
}

QString databasePath() {
    return path() + QStringLiteral("/data/adjt.mdb");
}
QString backupPath() {
    return path() + QStringLiteral("/data/adjt.bak");
}

} // namespace ProgramFolder
