/*
 * Runs pondmere-cli from $PONDMERE_BIN once, synchronously, and collects its output; exit keeps
 * its default unless the program ended normally within timeoutMs.
 */
#include "cli_runner.h"

#include <QProcess>

CliRun runCli(const QString& programDir, QStringList arguments, int timeoutMs, const QByteArray& input)
{
    arguments << QStringLiteral("--dir") << programDir;
    QProcess process;
    process.start(qEnvironmentVariable("PONDMERE_BIN") + QStringLiteral("/pondmere-cli"), arguments);
    process.write(input);
    // Closing standard input marks the end of the input, so a program that reads to the end does
    // not sit until the time-out.
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    CliRun run;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exit = process.exitCode();
    return run;
}
