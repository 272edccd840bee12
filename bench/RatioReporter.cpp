// SPDX-License-Identifier: GPL-3.0-or-later
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Takes a copy so sorting leaves the caller's values alone: {5, 1, 3} gives 3, {4, 1, 3, 2} gives
// (2 + 3) / 2 = 2.5, and no values give 0.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double nanosPerIteration (const benchmark::BenchmarkReporter::Run& run)
{
    // cpu_accumulated_time is seconds over all iterations, so 0.002 s over 4000 iterations is 500
    // ns; a run with no iterations gives 0.
    return run.iterations > 0 ? run.cpu_accumulated_time * 1e9 / (double) run.iterations : 0.0;
}

double ratio (double numerator, double denominator)
{
    // A missing or non-positive figure gives 0 instead of a division by zero or a negative ratio.
    return numerator > 0.0 && denominator > 0.0 ? numerator / denominator : 0.0;
}
} // namespace

void RatioReporter::ReportRuns (const std::vector<Run>& runs)
{
    // The normal console output comes first and is unchanged.
    ConsoleReporter::ReportRuns (runs);

    for (const auto& run : runs)
    {
        // Failed runs are never stored, so they read as 0 later and drop out of the tables.
        if (run.error_occurred)
            continue;

        const auto name = run.run_name.str();

        // Each repetition adds its own figure; of the aggregates, only the median is kept.
        if (run.run_type == Run::RT_Iteration)
            repetitions[name].push_back (nanosPerIteration (run));
        else if (run.aggregate_name == "median")
            medians[name] = nanosPerIteration (run);
    }
}

double RatioReporter::nanosPerBlock (const std::string& name) const
{
    // Only the aggregates reach a reporter when the repetitions themselves are not shown.
    if (const auto found = medians.find (name); found != medians.end())
        return found->second;

    // Without a reported median, the median of the stored repetitions is used; a single repetition
    // gives its own figure.
    if (const auto found = repetitions.find (name); found != repetitions.end())
        return median (found->second);

    return 0.0;
}

void RatioReporter::Finalize()
{
    // The tables are printed after everything the console reporter prints.
    ConsoleReporter::Finalize();
    printEngineTable();
    printInsertTable();
}

void RatioReporter::printEngineTable() const
{
    std::printf ("\nNote hold engine, ns per 512-sample block (median CPU time):\n"
                 "%-8s %12s %12s %12s %14s %16s %18s\n",
                 "traffic", "raw copy", "linear floor", "engine", "reference", "engine/linear", "reference/engine");

    for (const std::string traffic : { "sparse", "dense" })
    {
        const auto raw = nanosPerBlock ("rawCopy/" + traffic);
        const auto linear = nanosPerBlock ("linearFloor/" + traffic);
        const auto engine = nanosPerBlock ("engine/" + traffic);
        const auto reference = nanosPerBlock ("referenceModel/" + traffic);

        // A row appears only when the engine ran: an engine at 900 ns over a linear floor of 300
        // ns prints 3.00.
        if (engine > 0.0)
            std::printf ("%-8s %12.0f %12.0f %12.0f %14.0f %16.2f %18.1f\n", traffic.c_str(), raw, linear, engine,
                         reference, ratio (engine, linear), ratio (reference, engine));
    }
}

void RatioReporter::printInsertTable() const
{
    std::printf ("\nOne 512-sample block through Tarnel, ns (median CPU time):\n"
                 "%-8s %12s %12s %12s %14s\n",
                 "midi", "processor", "VST3 insert", "VST3 layer", "layer share");

    for (const std::string traffic : { "empty", "sparse", "dense" })
    {
        const auto processor = nanosPerBlock ("insertProcessor/" + traffic);
        const auto vst3 = nanosPerBlock ("insertVst3/" + traffic);

        // Processor 4000 ns and VST3 5000 ns print a layer of 1000 ns and a share of 20%; a
        // negative difference shows as 0%, and without VST3 figures the row ends in a dash.
        if (processor > 0.0 && vst3 > 0.0)
            std::printf ("%-8s %12.0f %12.0f %12.0f %13.0f%%\n", traffic.c_str(), processor, vst3, vst3 - processor,
                         100.0 * ratio (vst3 - processor, vst3));
        else if (processor > 0.0)
            std::printf ("%-8s %12.0f %12s\n", traffic.c_str(), processor, "-");
    }
}
