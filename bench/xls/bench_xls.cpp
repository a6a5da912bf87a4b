// 65,535 rows x 7 columns of statistics text saved by our writer and by xlwt, in one run.

#include "xls/statistics_export.h"
#include "bench_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>

namespace {

// Row 0 holds the headings and rows 1 to 65,534 the table, so the writer gets one heading row plus
// kRows - 1 table rows.
constexpr int kRows = 65535; // the heading row and 65,534 table rows
constexpr int kColumns = 7;

// Both best times start at the largest double so the first measured time replaces them; main
// reports only when both have dropped below it, which a benchmark that errored on its first pass
// never does.
double bestOurs = std::numeric_limits<double>::max();
double bestXlwt = std::numeric_limits<double>::max();

// The same rule as xlwt_writer.py.
std::u16string cellText(int row, int column)
{
    // Row 0 gives a heading per column, column 0 a label that repeats every 500 rows, and the
    // other cells (row * 7 + column) % 1000; for example, row 2, column 3 gives 17次.
    if (row == 0)
        return QStringLiteral("列%1").arg(column).toStdU16String();
    if (column == 0)
        return QStringLiteral("班级%1").arg(row % 500).toStdU16String();
    return QStringLiteral("%1次").arg((row * 7 + column) % 1000).toStdU16String();
}

QString outputPath(const char* name)
{
    // The process id in the name keeps two runs at once from writing the same temporary file.
    return QDir::temp().filePath(QStringLiteral("bench_xls_%1_%2.xls").arg(name).arg(QCoreApplication::applicationPid()));
}

QStringList xlwtArguments(const QString& out)
{
    return {QStringLiteral(XLWT_WRITER), out, QString::number(kRows), QString::number(kColumns)};
}

// Tells whether python3 can import xlwt: false on a 60-second timeout, a crash or a nonzero exit.
bool xlwtAvailable()
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlwt")});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

void BM_PondmereExport(benchmark::State& state)
{
    std::vector<std::u16string> headings;
    for (int c = 0; c < kColumns; ++c)
        headings.push_back(cellText(0, c));
    // Table row r goes to index r - 1, because row 0 is passed separately as headings.
    biff::TextTable rows(kRows - 1);
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            rows[r - 1].push_back(cellText(r, c));
    const auto path = std::filesystem::path(outputPath("ours").toStdU16String());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!biff::exportStatisticsTable(path, headings, rows)) {
            state.SkipWithError("export failed");
            break;
        }
        // Only the export call is timed, and the smallest time over all iterations is kept.
        bestOurs = std::min(bestOurs, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The size is read from the file that the last iteration wrote, before it is removed.
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_XlwtAnchor(benchmark::State& state)
{
    const QString out = outputPath("xlwt");
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), xlwtArguments(out));
        bool ok = false;
        double seconds = 0;
        // The script gets up to ten minutes, and its standard output is read as seconds; ok stays
        // false on a timeout, a nonzero exit or output that is not a number.
        if (python.waitForFinished(10 * 60 * 1000) && python.exitCode() == 0)
            seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("xlwt run failed");
            break;
        }
        // With UseManualTime, the time reported is the script's own figure rather than the time of
        // the whole process.
        state.SetIterationTime(seconds);
        bestXlwt = std::min(bestXlwt, seconds);
    }
    QFile::remove(out);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // MinTime(2) repeats the export until at least two seconds of iterations have run.
    benchmark::RegisterBenchmark("BM_PondmereExport", BM_PondmereExport)->Unit(benchmark::kMillisecond)->MinTime(2);
    const bool anchor = xlwtAvailable();
    if (anchor)
        benchmark::RegisterBenchmark("BM_XlwtAnchor", BM_XlwtAnchor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    else
        std::printf("python3-xlwt is not installed: the anchor is left out\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is xlwt's best over ours; for example, 500 ms against 50 ms reports 10.
    if (anchor && bestOurs < std::numeric_limits<double>::max() && bestXlwt < std::numeric_limits<double>::max()) {
        std::printf("65535 x 7 cells: ours %.1f ms, xlwt %.1f ms\n", bestOurs * 1000, bestXlwt * 1000);
        bench::report({"xls export: times faster than xlwt (65,535 x 7 cells)", bestXlwt / bestOurs, 10, false});
    }
    return 0;
}
