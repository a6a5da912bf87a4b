// Start-up: from exec to the first paint of the login window, against a bare Qt Widgets dialog
// started the same way, in paired runs (one of each, alternating) so that both meet the same load.
// The client reports its first paint through its test hook, in a program directory laid out as an
// installation. On a machine with no display both run on one private Xvfb.
#include "bench_report.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPairs = 15;
const std::string kStartupRow = "start-up to login window first paint / bare Qt dialog";

struct Launch {
    double ms = -1;          // exec to first paint
    qint64 peakKiB = 0;      // reported by the client's hook only
};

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
    process.start(program, {});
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

// A client that met a second running copy (another program on a shared machine) refuses to start
// and paints nothing: such a run is tried again.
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
    bench::report({"idle login window peak RSS (MiB)", bench::median(peaks) / 1024, 0});
    return 0;
}
