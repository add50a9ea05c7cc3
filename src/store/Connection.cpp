/*
 * Reads and writes the connection settings file, checks settings, and turns them into a message
 * text, a libpq connection string and an environment for libpq's programs. The file is plain
 * key=value lines, with comment and section lines skipped. readConnectionFile and
 * writeConnectionFile take any path, and the load and save wrappers pass connectionFilePath(). The
 * kTextFields table drives both the reading of the text keys and the control-character check
 * through member pointers.
 */
#include "store/Connection.h"

#include "common/ProgramFolder.h"
#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <sys/stat.h>

namespace store {

namespace {

// The file's engine value is lowercased before it is compared with these, so "SQLite" reads the
// same as "sqlite".
const QString kSqlite = QStringLiteral("sqlite");
const QString kPostgres = QStringLiteral("postgresql");

// The file's fields by key, with the caption the messages name them by.
struct Field {
    const char* key;
    const char* caption;
    // A pointer to the member this key fills, used as s.*field.text.
    QString ConnectionSettings::*text;
};
const Field kTextFields[] = {
    {"file", "数据库文件", &ConnectionSettings::file},
    {"host", "服务器地址", &ConnectionSettings::host},
    {"database", "数据库名", &ConnectionSettings::database},
    {"user", "用户名", &ConnectionSettings::user},
    {"service", "服务名", &ConnectionSettings::service},
    {"passfile", "密码文件", &ConnectionSettings::passFile},
};

// A newline in a written value would end its line and make the rest read back as another key.
bool hasControlCharacter(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A port named by a service file wins when the settings give no host of their own.
bool portGiven(const ConnectionSettings& s) {
    // Host empty and service "hr": false, and the port is left to the service. Both empty: true.
    return !s.host.isEmpty() || s.service.isEmpty();
}

} // namespace

QString connectionFilePath() {
    if (ProgramFolder::installed())
        return QDir::cleanPath(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/qinghe/connection.ini"));
    return ProgramFolder::path() + QStringLiteral("/data/connection.ini");
}

ConnectionSettings loadConnectionSettings() {
    return readConnectionFile(connectionFilePath());
}

ConnectionSettings readConnectionFile(const QString& path) {
    ConnectionSettings s;
    // Set before anything is read, so a missing file yields the program's SQLite file.
    s.file = ProgramFolder::databasePath();
    if (!QFileInfo::exists(path))
        return s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(
            QStringLiteral("无法读取连接设置文件：%1（%2）").arg(shown(path), f.errorString()));
    const auto wrong = [&](const QString& why) {
        return DbError(QStringLiteral("连接设置文件 %1 有误：%2").arg(shown(path), why));
    };
    // Each line is trimmed below, which also drops the carriage return of a CRLF file.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QString engine = kSqlite;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Section lines are skipped, so every key lands in the one settings object whatever
        // section it stands in.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
            continue;
        // Split at the first '=', so a value may itself contain '='.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw wrong(QStringLiteral("无法理解的一行“%1”").arg(line));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("engine")) {
            engine = value.toLower();
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            // Only the number form is checked here; the range is checked by connectionProblem(). A
            // key given twice keeps its last value.
            s.port = value.toInt(&ok);
            if (!ok)
                throw wrong(QStringLiteral("端口“%1”不是数字").arg(value));
        } else if (key == QLatin1String("password")) {
            // A password in this file would be readable by anyone who can read the file.
            throw wrong(QStringLiteral("不能在连接设置中保存密码，请使用密码文件或服务文件"));
        } else {
            // A key that matches no field is ignored.
            for (const Field& field : kTextFields)
                if (key == QLatin1String(field.key))
                    s.*field.text = value;
        }
    }
    // Checked after all lines, so the engine key may stand anywhere; the last engine line wins.
    if (engine == kPostgres)
        s.engine = Engine::PostgreSQL;
    else if (engine != kSqlite)
        throw wrong(QStringLiteral("未知的数据库类型“%1”").arg(engine));
    // An empty file= line also gives the default. A relative path such as "data/x.db" is resolved
    // against the program folder, not the working folder.
    if (s.file.isEmpty())
        s.file = ProgramFolder::databasePath();
    else if (QFileInfo(s.file).isRelative())
        s.file = QDir(ProgramFolder::path()).absoluteFilePath(s.file);
    return s;
}

void saveConnectionSettings(const ConnectionSettings& settings) {
    writeConnectionFile(connectionFilePath(), settings);
}

void writeConnectionFile(const QString& path, const ConnectionSettings& s) {
    // Checked before anything on disk changes.
    const QString problem = connectionProblem(s);
    if (!problem.isEmpty())
        throw DbError(problem);
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建文件夹：%1").arg(shown(folder)));

    QString text = QStringLiteral("# 青禾人事档案管理的连接设置。这里从不保存密码：\n"
                                  "# 服务器的密码放在 libpq 的密码文件（passfile）或服务文件中。\n"
                                  "[connection]\n");
    const auto line = [&](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\n');
    };
    // Every key is written, even empty ones, which read back as empty. port is always written.
    line("engine", s.isServer() ? kPostgres : kSqlite);
    // The default file is left unnamed, so that a moved program folder still finds it.
    line("file",
         QFileInfo(s.file) == QFileInfo(ProgramFolder::databasePath()) ? QString() : s.file);
    line("host", s.host);
    line("port", QString::number(s.port));
    line("database", s.database);
    line("user", s.user);
    line("service", s.service);
    line("passfile", s.passFile);

    // QSaveFile writes to a temporary file and replaces the old one only on commit().
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(
            QStringLiteral("无法写入连接设置文件：%1（%2）").arg(shown(path), f.errorString()));
    // Owner only from the first byte on, whatever the old file's mode was.
    if (::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0 || f.write(text.toUtf8()) < 0 || !f.commit())
        throw DbError(
            QStringLiteral("无法写入连接设置文件：%1（%2）").arg(shown(path), f.errorString()));
}

// Control characters are refused in every field, whatever the engine.
QString connectionProblem(const ConnectionSettings& s) {
    for (const Field& field : kTextFields)
        if (hasControlCharacter(s.*field.text))
            return QStringLiteral("%1中不能有换行等控制字符").arg(QString::fromUtf8(field.caption));
    if (!s.isServer())
        return {};
    // A service may supply host and database, so either one may be left empty when it is named.
    if (s.host.isEmpty() && s.service.isEmpty())
        return QStringLiteral("请填写服务器地址（主机名或套接字文件夹），或服务名");
    if (s.database.isEmpty() && s.service.isEmpty())
        return QStringLiteral("请填写数据库名");
    // The range is checked even when a service gives the port.
    if (s.port < 1 || s.port > 65535)
        return QStringLiteral("端口应在 1 到 65535 之间");
    return {};
}

QString describeConnection(const ConnectionSettings& s) {
    if (!s.isServer())
        return QStringLiteral("本机文件 %1").arg(shown(s.file));
    QString where;
    // Host "db1", port 5432, database "hr", service "main" give "服务器 db1:5432/hr（服务 main）"; with a
    // service alone, "服务器 服务 main".
    if (!s.host.isEmpty())
        where = QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
    if (!s.service.isEmpty())
        where += (where.isEmpty() ? QStringLiteral("服务 %1") : QStringLiteral("（服务 %1）"))
                     .arg(s.service);
    return QStringLiteral("服务器 %1").arg(where);
}

QString libpqQuoted(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString libpqConnectionString(const ConnectionSettings& s) {
    QStringList parts;
    const auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + libpqQuoted(value);
    };
    add("service", s.service);
    add("host", s.host);
    if (portGiven(s))
        add("port", QString::number(s.port));
    add("dbname", s.database);
    add("user", s.user);
    add("passfile", s.passFile);
    return parts.join(QLatin1Char(' '));
}

QProcessEnvironment libpqEnvironment(const ConnectionSettings& s, const QProcessEnvironment& base) {
    QProcessEnvironment env = base;
    // For a file the environment comes back unchanged.
    if (!s.isServer())
        return env;
    const auto set = [&](const char* name, const QString& value) {
        // An empty field leaves any variable of that name in base as it is.
        if (!value.isEmpty())
            env.insert(QLatin1String(name), value);
    };
    set("PGSERVICE", s.service);
    set("PGHOST", s.host);
    set("PGPORT", portGiven(s) ? QString::number(s.port) : QString());
    set("PGDATABASE", s.database);
    set("PGUSER", s.user);
    set("PGPASSFILE", s.passFile);
    return env;
}

} // namespace store
