// What the benchmark programs share to print the goal lines scripts/bench
// gathers: a console reporter that also keeps each run's CPU time, and the
// line itself.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps each run's CPU time per iteration (ms) by its name.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                ms[r.benchmark_name()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
    // The CPU ms of the named run, -1 when it did not run.
    double Find(const std::string& name) const
    {
        auto it = ms.find(name);
        return it == ms.end() ? -1.0 : it->second;
    }
};

inline void PrintGoal(const char* what, double value, bool atLeast, double target)
{
    const bool met = atLeast ? value >= target : value <= target;
    std::printf("GOAL %s: %.2f (goal %s %.2f): %s\n", what, value, atLeast ? ">=" : "<=", target, met ? "MET" : "MISSED");
}
