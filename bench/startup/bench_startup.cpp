// Start-up: from exec to the first paint of the login window, against a bare Qt Widgets dialog
// started the same way, in paired runs (one of each, alternating) so that both meet the same load.
// The client reports its first paint through its test hook, in a program directory laid out as an
// installation. On a machine with no display both run on one private Xvfb.
// Memory: the client's peak after its inbox loaded 100,000 stored messages (signed in to the demo
// service through its test hooks), against the idle login window's peak.
#include "bench_report.h"
#include "bench_support.h"
#include "message_rows.h"

#include "session/locks.h"
#include "core/messaging/message_store.h"
#include "db/schema.h"
#include "demo_service.h"
#include "net/xml/xml_document.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr int kPairs = 15;
const std::string kStartupRow = "start-up to login window first paint / bare Qt dialog";
const std::string kInboxMemoryRow = "client peak RSS, inbox of 100,000 / idle login window";

struct Launch {
    double ms = -1;          // exec to first paint
    qint64 peakKiB = 0;      // reported by the client's hook only
};

// In a process namespace of its own where it can: the client refuses to start while another copy
// runs, and on a shared machine other clients come and go.
void startAlone(QProcess& process, const QString& program)
{
    if (bench::privateProcessesAvailable())
        process.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"),
                                                  QStringLiteral("--mount-proc"), program});
    else
        process.start(program, {});
}

Launch launchOnce(const QString& program, const QString& workingDir, const QProcessEnvironment& base)
{
    QTemporaryDir scratch;
    const QString reportPath = scratch.filePath(QStringLiteral("paint"));
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("PONDMERE_TEST_FIRST_PAINT"), reportPath);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    startAlone(process, program);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const bench::KeyValues report = bench::readKeyValues(reportPath);
    const qint64 paintNs = report.value(QStringLiteral("paint_ns")).toLongLong();
    if (paintNs <= 0)
        return {};
    return {double(paintNs - std::chrono::nanoseconds(start).count()) / 1e6,
            report.value(QStringLiteral("peak_rss_kib")).toLongLong()};
}

// A client that met a second running copy anyway refuses to start and paints nothing: such a run
// is tried again.
Launch firstPaint(const QString& program, const QString& workingDir, const QProcessEnvironment& base)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Launch launch = launchOnce(program, workingDir, base);
        if (launch.ms > 0)
            return launch;
        QThread::msleep(500);
    }
    return {};
}

// The client's peak memory (KiB) from its start until its inbox has shown the first page of
// count messages stored before it started; 0 when the inbox did not report.
qint64 inboxPeakKiB(const QProcessEnvironment& display, int count)
{
    const QString version = QStringLiteral("1.0.0.0");
    DemoService service;
    bench::InstalledClient client;
    if (!client.ready() || !service.start({}, {QStringLiteral("--sample"), QStringLiteral("--server-version"), version}) ||
        !service.writeServerIni(client.path()) ||
        !service.setAnswer(QStringLiteral("GetAllMessageListXml2"), QStringLiteral("<REGION></REGION>"))) {
        std::printf("bench_startup: the demo service did not start: %s\n", qPrintable(service.error()));
        return 0;
    }
    QFile ini(client.path() + QStringLiteral("main.ini"));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[Login]\r\nversion=" + version.toUtf8() + "\r\nauto_get_msg=0\r\n") < 0) {
        std::printf("bench_startup: main.ini not written\n");
        return 0;
    }
    ini.close();
    // the sample principal's messages, one a minute back from now: all inside the inbox's window
    constexpr int kGarden = 1001;
    constexpr int kPrincipal = 5001;
    if (!CreateDatabase(client.path()) || !UpgradeDatabase(client.path())) {
        std::printf("bench_startup: no database\n");
        return 0;
    }
    {
        CXmlDocument reply(bench::reply(bench::messages(count, 1, kPrincipal, QDateTime::currentDateTime())));
        std::lock_guard lock(session::MessageStoreLock());
        if (messaging::StoreMessageReply(client.path(), kGarden, reply).messagesAdded != count) {
            std::printf("bench_startup: the messages were not stored\n");
            return 0;
        }
    }
    QProcessEnvironment env = display;
    env.insert(QStringLiteral("PONDMERE_TEST_LOGIN"), QStringLiteral("submit"));
    env.insert(QStringLiteral("PONDMERE_TEST_LOGIN_USER"), QStringLiteral("qinghe"));
    env.insert(QStringLiteral("PONDMERE_TEST_LOGIN_PASSWORD"), QStringLiteral("qh123456"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString report = client.path() + QStringLiteral("messages-report");
    env.insert(QStringLiteral("PONDMERE_TEST_MESSAGES"), QStringLiteral("report"));
    env.insert(QStringLiteral("PONDMERE_TEST_MESSAGES_REPORT"), report);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(client.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    startAlone(process, client.program());
    const qint64 peak = bench::sampledPeakKiB(process, 5 * 60 * 1000);
    process.waitForFinished(-1);
    QFile shown(report);
    const QByteArray expected = "pages=第1页/总" + QByteArray::number((count - 1) / 25 + 1) + "页";
    if (!shown.open(QIODevice::ReadOnly) || !shown.readAll().contains(expected)) {
        std::printf("bench_startup: the inbox did not show %d messages\n", count);
        return 0;
    }
    return peak;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::Display display;
    if (!display.ready()) {
        std::printf("bench_startup: no display and no Xvfb: skipped\n");
        return 0;
    }
    bench::InstalledClient client;
    if (!client.ready()) {
        std::printf("bench_startup: the client is not built: skipped\n");
        return 0;
    }
    const QProcessEnvironment env = display.environment(client.environment());
    const QString bare = QStringLiteral(BENCH_BARE_DIALOG);
    // the first start creates the database and warms the file cache: not counted
    firstPaint(client.program(), client.path(), env);
    firstPaint(bare, client.path(), env);
    std::vector<double> ours, anchor, ratios;
    std::vector<double> peaks;
    for (int i = 0; i < kPairs; ++i) {
        Launch a, b;
        if (i % 2) {
            a = firstPaint(client.program(), client.path(), env);
            b = firstPaint(bare, client.path(), env);
        } else {
            b = firstPaint(bare, client.path(), env);
            a = firstPaint(client.program(), client.path(), env);
        }
        if (a.ms <= 0 || b.ms <= 0) {
            std::printf("bench_startup: a run reported no first paint\n");
            bench::failed(kStartupRow, 1.5);
            return 1;
        }
        ours.push_back(a.ms);
        anchor.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        peaks.push_back(double(a.peakKiB));
    }
    std::printf("start-up to first paint, median of %d pairs: client %.1f ms, bare Qt dialog %.1f ms\n", kPairs,
                bench::median(ours), bench::median(anchor));
    bench::report({kStartupRow, bench::median(ratios), 1.5});
    bench::report({"start-up: login window first paint (ms)", bench::median(ours), 0});
    const double idlePeak = bench::median(peaks);
    bench::report({"idle login window peak RSS (MiB)", idlePeak / 1024, 0});

    qputenv("PONDMERE_BIN", bench::builtProgramsDir().toUtf8());
    const qint64 inbox = inboxPeakKiB(env, 100000);
    if (inbox > 0 && idlePeak > 0) {
        std::printf("peak RSS: inbox of 100,000 messages %.1f MiB, idle login window %.1f MiB\n", double(inbox) / 1024,
                    idlePeak / 1024);
        bench::report({kInboxMemoryRow, double(inbox) / idlePeak, 2});
    } else {
        bench::failed(kInboxMemoryRow, 2);
    }
    return 0;
}
