// One way for every benchmark program to print its target rows and record them for ./dev bench.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

// Collects each benchmark's median real time (seconds) so ratios can be taken after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::set<std::string> failedRuns;  // benchmarks that stopped with an error
    void ReportRuns(const std::vector<Run>& runs) override;
};

// A measured figure against its target. Rows with `atMost` are met when value <= target, otherwise
// when value >= target; a target of 0 means "reported, no target".
struct Row {
    std::string name;
    double value = 0;
    double target = 0;
    bool atMost = true;
    bool failed = false;  // the measurement could not be taken: never met, no value
    bool met() const;
};

// Prints the row and appends it, one JSON object a line, to the file named by
// PONDMERE_BENCH_RESULTS (./dev bench sets it and gathers the rows into bench-results.json).
void report(const Row& row);

// A row whose measurement failed (the reason is printed by the caller).
void failed(const std::string& name, double target, bool atMost = true);

// The ratio of two collected benchmarks (a / b), reported as a row; failed when one stopped with
// an error, left out when one did not run (a filter left it out).
void ratio(const RatioReporter& r, const std::string& name, const std::string& a, const std::string& b,
           double atMost);

// The main() of a Google Benchmark program: runs the registered benchmarks, collecting their
// medians, then reports the rows that rows() takes from them.
int runAndReport(int argc, char** argv, void (*rows)(const RatioReporter&));

}  // namespace bench
