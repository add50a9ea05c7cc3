#include "app/FirstStart.h"

#include "common/ProgramFolder.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void createDatabaseOnFirstStart() {
    if (!ProgramFolder::installed())
        return;
    const QString path = ProgramFolder::databasePath();
    if (QFileInfo::exists(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw store::DbError(QStringLiteral("无法创建文件夹：%1").arg(folder));
    // The folder holds personnel files: for its owner only.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Built under a temporary name and renamed when whole, so that a start that
    // is cut short leaves no half-made database behind.
    const QString building =
        QStringLiteral("%1.%2.tmp").arg(path).arg(QCoreApplication::applicationPid());
    const auto discard = [&] {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    };
    try {
        store::Database::create(building);
    } catch (...) {
        discard();
        throw;
    }
    if (!QFile::rename(building, path)) {
        discard();
        throw store::DbError(QStringLiteral("无法创建文件：%1").arg(path));
    }
}
