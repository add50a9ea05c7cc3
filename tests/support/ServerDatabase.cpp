#include "ServerDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace serverdb {

namespace {

// Runs psql; the output, or a failed test with psql's own words.
QString runPsql(const store::ConnectionSettings& where, const QString& sql) {
    QProcess p;
    p.setProcessEnvironment(store::libpqEnvironment(where));
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("psql failed on \"%s\": %s", qPrintable(sql), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

store::ConnectionSettings fromEnvironment() {
    const QString spec = qEnvironmentVariable("QINGHE_TEST_PG");
    if (spec.isEmpty())
        qFatal("QINGHE_TEST_PG is not set: the tests on a server run through make test, "
               "which starts a throwaway PostgreSQL server and names it there");
    store::ConnectionSettings s;
    s.engine = store::Engine::PostgreSQL;
    s.database = QStringLiteral("postgres");
    for (const QString& part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("dbname"))
            s.database = value;
    }
    return s;
}

Scratch::Scratch() : m_settings(fromEnvironment()) {
    static QAtomicInt counter;
    const QString name = QStringLiteral("scratch_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    runPsql(m_settings, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    runPsql(m_settings, QStringLiteral("CREATE DATABASE %1").arg(name));
    m_settings.database = name;
}

Scratch::~Scratch() {
    store::ConnectionSettings maintenance = m_settings;
    maintenance.database = QStringLiteral("postgres");
    runPsql(maintenance,
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.database));
}

void Scratch::psql(const QString& sql) const {
    runPsql(m_settings, sql);
}

} // namespace serverdb
