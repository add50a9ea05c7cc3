/*
 * Runs /usr/bin/python3 -c with the script and its arguments and waits up to two minutes. A
 * timeout, a crash or a non-zero exit fails the current test with python's stderr and yields an
 * empty array, which runPythonJson reads as a null document.
 */
#include "SecondReader.h"

#include <QProcess>
#include <QTest>

namespace secondreader {

QByteArray runPython(const QString& script, const QStringList& args) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + args);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("python3 failed: ") +
                                QString::fromUtf8(python.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return python.readAllStandardOutput();
}

QJsonDocument runPythonJson(const QString& script, const QStringList& args) {
    return QJsonDocument::fromJson(runPython(script, args));
}

} // namespace secondreader
