#pragma once
// Runs the built command-line companion (pondmere-cli from $PONDMERE_BIN) on a program directory
// and keeps what it wrote.
#include <QString>
#include <QStringList>

struct CliRun {
    int exit = -1;  // -1: did not end in time, or crashed
    QString out;
    QString err;
};

// Appends "--dir programDir" to the arguments; input goes to its standard input, which is then closed.
CliRun runCli(const QString& programDir, QStringList arguments, int timeoutMs = 60000, const QByteArray& input = {});
