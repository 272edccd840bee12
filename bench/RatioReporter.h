// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/**
    The console output, then the tables that matter once every benchmark has run: the engine
    against its floors, and Tarnel in the VST3 host against the processor in this process.

    Times are thread CPU time per block, the median over repetitions (so a build running on the
    other core skews them less), and every ratio divides two figures of the same run.
*/
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    /** Nanoseconds per block of a benchmark ("engine/dense"), or 0 if it did not run. */
    double nanosPerBlock (const std::string& name) const;

    void printEngineTable() const;
    void printInsertTable() const;

    std::map<std::string, std::vector<double>> repetitions;
    std::map<std::string, double> medians;
};
