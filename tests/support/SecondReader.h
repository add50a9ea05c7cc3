#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// A second spreadsheet reader for tests: Debian's python3 with openpyxl (a
// python3 found first on PATH may be another interpreter without it). Runs a
// script with arguments and returns what it printed; fails the running test
// (and returns nothing) when the script fails.
namespace secondreader {

QByteArray runPython(const QString& script, const QStringList& args = {});

// The script's output read as JSON.
QJsonDocument runPythonJson(const QString& script, const QStringList& args = {});

} // namespace secondreader
