#pragma once
// Runs the Python reader script over a written file and hands back what it found.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

QJsonObject checkWorkbook(const QString& path, const QStringList& options = {});

// The value at a path of keys and array indexes, such as "stream/sheets/0/runs".
QJsonValue at(const QJsonValue& value, const QString& path);

// Record numbers of a substream, consecutive repeats folded into (number, count).
using RecordRuns = std::vector<std::pair<int, int>>;
RecordRuns recordRuns(const QJsonValue& runs);
