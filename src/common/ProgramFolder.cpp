/*
 * Works out where the program writes. A path set with setPath wins. Next comes the user's data
 * folder, when ../share/qinghe exists beside the executable. Otherwise it is the executable's own
 * folder. installed() and sharedPath() both go through installedShare, which gives empty once a
 * path is set or before a QCoreApplication exists.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString g_path;

const QString kProgram = QStringLiteral("qinghe");

// <executable folder>/../share/qinghe when that folder exists: the layout of an
// installed program, which a build folder never has.
QString installedShare() {
    if (!g_path.isEmpty() || !QCoreApplication::instance())
        return {};
    const QString share = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../share/") + kProgram);
    return QFileInfo(share).isDir() ? share : QString();
}

} // namespace

namespace ProgramFolder {

QString path() {
    // Without an application object the executable folder cannot be known, so the set path is
    // returned, even when it is empty.
    if (!g_path.isEmpty() || !QCoreApplication::instance())
        return g_path;
    if (installed())
        return QDir::cleanPath(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QLatin1Char('/') + kProgram);
    return QCoreApplication::applicationDirPath();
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

bool installed() {
    return !installedShare().isEmpty();
}

QString sharedPath() {
    return installedShare();
}

} // namespace ProgramFolder
