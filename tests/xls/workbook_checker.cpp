/*
 * Runs python3 on the checker script with the workbook path and extra options, and parses its
 * standard output as a JSON object. The other helpers walk that JSON by path and unpack run lists
 * into pairs.
 */
#include "workbook_checker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

QJsonObject checkWorkbook(const QString& path, const QStringList& options)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(XLS_CHECKER), path} + options);
    // A run longer than 300000 ms or a nonzero exit gives an empty object, so lookups in it find
    // nothing.
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        qWarning("checker failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

RecordRuns recordRuns(const QJsonValue& runs)
{
    RecordRuns out;
    for (const auto& run : runs.toArray())
        out.emplace_back(run[0].toInt(), run[1].toInt());
    return out;
}

QJsonValue at(const QJsonValue& value, const QString& path)
{
    QJsonValue v = value;
    for (const auto& key : path.split('/')) {
        bool isIndex = false;
        const int index = key.toInt(&isIndex);
        v = isIndex && v.isArray() ? v.toArray().at(index) : v.toObject().value(key);
    }
    return v;
}
