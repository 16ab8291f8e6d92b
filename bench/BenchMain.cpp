// Runs the benchmarks, keeps each one's time and prints the summaries (ratios) at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/BenchResults.h"

namespace {

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}
std::vector<std::function<void()>>& Summaries() {
  static std::vector<std::function<void()>> s;
  return s;
}

class KeepingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        Times()[r.benchmark_name()] = r.real_accumulated_time * 1e9 / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

namespace Bench {

double TimeOf(const std::string& name) {
  auto it = Times().find(name);
  return it == Times().end() ? -1 : it->second;
}

bool AddSummary(std::function<void()> print) {
  Summaries().push_back(std::move(print));
  return true;
}

void PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                const std::string& target) {
  double ta = TimeOf(a), tb = TimeOf(b);
  if (ta < 0 || tb <= 0) return;
  std::printf("  %-58s %9.2f%s%s\n", label.c_str(), ta / tb, target.empty() ? "" : "   target ",
              target.c_str());
}

}  // namespace Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!Summaries().empty()) std::printf("\nRatios (one run)\n");
  for (auto& s : Summaries()) s();
  return 0;
}
