/*
 * Drives the demo service as a child process. start launches it with port 0 in control mode and
 * reads the chosen port from its first output line. Every later call sends one control line on its
 * standard input and expects a single "ok" line back. start calls stop first, so one object can be
 * restarted.
 */
#include "demo_service.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {
// Both are in milliseconds: kStartMs bounds starting and waiting for the port line, kAnswerMs each
// control answer.
constexpr int kStartMs = 10000;
constexpr int kAnswerMs = 5000;
}

QString DemoService::programPath()
{
    return QDir(qEnvironmentVariable("PONDMERE_BIN")).filePath(QStringLiteral("pondmere-service"));
}

bool DemoService::start(const QString& dataDir, const QStringList& extraArguments)
{
    stop();
    // Without a given folder the object owns a temporary one, kept until a later start with no
    // folder replaces it or the object goes.
    if (dataDir.isEmpty()) {
        ownData_ = std::make_unique<QTemporaryDir>();
        dataDir_ = ownData_->path();
    } else {
        dataDir_ = dataDir;
    }
    process_ = std::make_unique<QProcess>();
    // Only standard output stays readable here, for the port line and answers; standard error goes
    // straight to the test's own.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that aborts must not leave its service behind: it would hold the test's output open
    // and keep the test runner waiting until its time-out.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    process_->start(programPath(), QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                               dataDir_, QStringLiteral("--control")}
                                       + extraArguments);
    if (!process_->waitForStarted(kStartMs)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(programPath(), process_->errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls in 100 ms steps and leaves early when the service exits, so a crash does not cost the
    // full kStartMs.
    while (!process_->canReadLine() && clock.elapsed() < kStartMs && process_->state() == QProcess::Running)
        process_->waitForReadyRead(100);
    const QString first = QString::fromUtf8(process_->readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on 127.0.0.1:");
    if (!first.startsWith(prefix)) {
        error_ = QStringLiteral("the service did not report its port (got \"%1\")").arg(first);
        stop();
        return false;
    }
    port_ = quint16(first.mid(prefix.size()).toUInt());
    return port_ != 0;
}

bool DemoService::command(const QString& line)
{
    if (!process_ || process_->state() != QProcess::Running)
        return false;
    process_->write((line + u'\n').toUtf8());
    QElapsedTimer clock;
    clock.start();
    while (!process_->canReadLine() && clock.elapsed() < kAnswerMs && process_->state() == QProcess::Running)
        process_->waitForReadyRead(100);
    // On a time-out or exit the line read is empty, so the call fails with an empty answer quoted
    // in error().
    const QString answer = QString::fromUtf8(process_->readLine()).trimmed();
    if (answer != u"ok")
        error_ = QStringLiteral("\"%1\" answered \"%2\"").arg(line, answer);
    return answer == u"ok";
}

bool DemoService::setFault(const QString& key, const QString& mode, int delayMs, int times)
{
    return command(QStringLiteral("fault %1 %2 %3 %4").arg(key, mode).arg(delayMs).arg(times));
}

bool DemoService::setAnswer(const QString& method, const QString& result, int times)
{
    if (!answers_.isValid())
        return false;
    // Each answer gets a new numbered file (answer-1, answer-2, ...), so earlier answer files are
    // left as they were.
    const QString path = answers_.filePath(QStringLiteral("answer-%1").arg(++answerCount_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.toUtf8()) < 0)
        return false;
    file.close();
    return command(QStringLiteral("answer %1 %2 %3").arg(method, path).arg(times));
}

bool DemoService::clearFaults()
{
    return command(QStringLiteral("clear"));
}

void DemoService::stop()
{
    if (!process_)
        return;
    if (process_->state() == QProcess::Running) {
        // quit lets the service end on its own; kill is the fallback after 3 s.
        command(QStringLiteral("quit"));
        process_->closeWriteChannel();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    process_.reset();
    port_ = 0;
}

bool DemoService::writeServerIni(const QString& programDir) const
{
    QFile ini(QDir(programDir).filePath(QStringLiteral("server.ini")));
    // CRLF line ends; the file keeps only a [Server] section with this service's host and port,
    // replacing any earlier server.ini.
    const QByteArray text = "[Server]\r\nservice_host=" + host().toUtf8() + "\r\n";
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(text) == text.size();
}
