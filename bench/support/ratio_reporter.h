// SPDX-License-Identifier: MIT
#pragma once

// The console's report of Google Benchmark, then a table of each program
// benchmark's median beside its floor's, with the ratio. A program benchmark
// is named BM_Program<Figure>, its floor BM_Floor<Figure>, with the same
// arguments.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints the usual Google Benchmark console output while collecting one time per benchmark, then
// ends with a table that sets each program time beside its floor's. ReportRuns files the times in
// medians_ by figure and side as results arrive; Finalize pairs them once the runs are over, so
// the two sides may be reported in either order. RunInterleaved supplies default flags, then runs
// the registered benchmarks through this reporter.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TRatioReporter(std::string title)
        : title_(std::move(title))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // With repetitions, only the median aggregate is kept; a benchmark run just once has
            // no aggregates, so its single iteration run stands in.
            if (!median && (run.run_type != Run::RT_Iteration || run.repetitions > 1))
                continue;
            const std::string& name = run.run_name.function_name;
            for (const char* side : { "BM_Program", "BM_Floor" }) {
                const std::string prefix = side;
                if (name.compare(0, prefix.size(), prefix) == 0) {
                    // The key is the name without its prefix, plus the arguments: BM_ProgramPaint
                    // and BM_FloorPaint with argument 5 both become "Paint 5" and so share a row.
                    std::string figure = name.substr(prefix.size());
                    if (!run.run_name.args.empty())
                        figure += (figure.empty() ? "" : " ") + run.run_name.args;
                    // The time is in the benchmark's own unit, so both sides must be registered
                    // with the same unit for the ratio to hold.
                    medians_[figure][prefix] = run.GetAdjustedRealTime();
                }
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %8s\n", title_.c_str(), "program", "floor", "ratio");
        for (const auto& [figure, times] : medians_) {
            const auto program = times.find("BM_Program");
            const auto floor = times.find("BM_Floor");
            // A figure with only one side, as when a filter leaves out the floor, gets no row.
            if (program == times.end() || floor == times.end())
                continue;
            std::printf("%-28s %14.1f %14.1f %8.3f\n", figure.c_str(), program->second,
                floor->second, program->second / floor->second);
        }
        std::fflush(stdout);
    }

private:
    std::string title_;
    std::map<std::string, std::map<std::string, double>> medians_;
};

// Runs the benchmarks with repetitions interleaved at random and medians only,
// unless the command line says otherwise; then the table of ratios.
inline int RunInterleaved(int argc, char** argv, const char* title)
{
    std::vector<char*> arguments(argv, argv + argc);
    // The argument list holds pointers into these strings, so they must outlive its use.
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    const auto given = [&](const char* flag) {
        return std::any_of(arguments.begin(), arguments.end(),
            [flag](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    // A repetition count on the command line turns off all three defaults, not just this one.
    if (!given("--benchmark_repetitions")) {
        arguments.push_back(repetitions.data());
        if (!given("--benchmark_enable_random_interleaving"))
            arguments.push_back(interleave.data());
        if (!given("--benchmark_report_aggregates_only"))
            arguments.push_back(aggregates.data());
    }
    int count = static_cast<int>(arguments.size());
    // Initialize removes the flags it recognises and lowers count, so whatever remains is reported
    // as unrecognized.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    TRatioReporter reporter(title);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
