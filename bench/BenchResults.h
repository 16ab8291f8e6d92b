#pragma once
// Figures shared between benchmark files and the summary printed after the run.
#include <functional>
#include <string>

namespace Bench {

// Real time per iteration in nanoseconds of a benchmark that ran in this process (its full
// name, e.g. "Splash/Fast/1000000"), or a negative value when it did not run.
double TimeOf(const std::string& name);
// The same in CPU time of the process (for work that must fit a frame on one core).
double CpuTimeOf(const std::string& name);

// Registers a printer run once after all benchmarks, for ratios between them.
bool AddSummary(std::function<void()> print);

// Prints "label: a / b = ratio (target)" when both ran; by CPU time when `cpu` (work on one
// thread, on a machine where other processes take turns on its core).
void PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                const std::string& target = "", bool cpu = false);

}  // namespace Bench
