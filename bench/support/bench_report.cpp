/*
 * Collects Google Benchmark medians through a ConsoleReporter subclass and turns them into target
 * rows, each printed and optionally appended as one JSON line to a results file. runAndReport runs
 * every benchmark through RatioReporter, which fills seconds and failedRuns; only after that does
 * it call the caller's rows function. That function usually calls ratio, and ratio and failed both
 * end in report.
 */
#include "bench_report.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Keys are function name, "/" and args, so a benchmark with empty args is keyed as
        // "BM_X/"; ratio must be given names in this same form.
        const std::string name = run.run_name.function_name + "/" + run.run_name.args;
        if (run.error_occurred)
            failedRuns.insert(name);
        else if (run.aggregate_name == "median")
            seconds[name] = run.GetAdjustedRealTime() / double(benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    // Still forwards every run so the usual console table prints.
    ConsoleReporter::ReportRuns(runs);
}

bool Row::met() const
{
    // A failed row is never met, and a target of 0 or below is always met; with atMost and target
    // 1.5, a value of 1.62 is missed.
    return !failed && (target <= 0 || (atMost ? value <= target : value >= target));
}

namespace {

std::string jsonString(const std::string& text)
{
    // Quotes and backslashes are escaped, but control characters such as newline are dropped
    // rather than escaped; other bytes, including UTF-8, pass through unchanged.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace

void report(const Row& row)
{
    if (row.failed)
        std::printf("%-66s   FAILED  (target %s %.1f)\n", row.name.c_str(), row.atMost ? "<=" : ">=", row.target);
    else if (row.target > 0)
        std::printf("%-66s %8.2f  (target %s %.1f: %s)\n", row.name.c_str(), row.value, row.atMost ? "<=" : ">=",
                    row.target, row.met() ? "met" : "MISSED");
    else
        std::printf("%-66s %8.2f  (no target)\n", row.name.c_str(), row.value);
    std::fflush(stdout);
    const char* path = std::getenv("PONDMERE_BENCH_RESULTS");
    // With the variable unset or empty, the row is only printed.
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        // A failed row writes a JSON null value, and a target of 0 writes a null target.
        const std::string value = row.failed ? "null" : std::to_string(row.value);
        std::fprintf(f, "{\"name\": %s, \"value\": %s, \"target\": %s, \"met\": %s}\n", jsonString(row.name).c_str(),
                     value.c_str(), row.target > 0 ? (std::to_string(row.target)).c_str() : "null",
                     row.met() ? "true" : "false");
        std::fclose(f);
    }
}

void failed(const std::string& name, double target, bool atMost)
{
    Row row{name, 0, target, atMost};
    row.failed = true;
    report(row);
}

void ratio(const RatioReporter& r, const std::string& name, const std::string& a, const std::string& b,
           double atMost)
{
    const auto x = r.seconds.find(a);
    const auto y = r.seconds.find(b);
    const bool bothRan = x != r.seconds.end() && y != r.seconds.end();
    // A zero or negative denominator counts as failed rather than being divided by.
    if (r.failedRuns.count(a) || r.failedRuns.count(b) || (bothRan && y->second <= 0)) {
        failed(name, atMost);
        return;
    }
    if (!bothRan)
        return;
    // The atMost argument becomes the row's target, and the row's own atMost flag is always true.
    report({name, x->second / y->second, atMost, true});
}

int runAndReport(int argc, char** argv, void (*rows)(const RatioReporter&))
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    rows(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
