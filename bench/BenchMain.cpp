// Runs the benchmarks, keeps each one's time and prints the summaries (ratios) at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "bench/BenchResults.h"
#include "core/Paintable.h"

namespace {

// Real time per iteration by benchmark name; with repetitions, the median of them, or their
// minimum for benchmarks that compute one (those whose noise is other load on the machine,
// which only ever adds time).
std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}
std::map<std::string, double>& CpuTimes() {
  static std::map<std::string, double> times;
  return times;
}
// How the kept figure was found: 0 one run, 1 a median, 2 a minimum.
std::map<std::string, int>& KeptRank() {
  static std::map<std::string, int> m;
  return m;
}
std::vector<std::function<void()>>& Summaries() {
  static std::vector<std::function<void()>> s;
  return s;
}

class KeepingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0) continue;
      std::string name = r.run_name.str();
      // Kept by the name without the repetition count a benchmark may set for itself.
      if (const size_t at = name.find("/repeats:"); at != std::string::npos)
        name.erase(at, name.find('/', at + 1) - at);
      const double perIteration =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
      const double cpuPerIteration = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
      int rank = -1;
      if (r.run_type == Run::RT_Iteration) rank = 0;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") rank = 1;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") rank = 2;
      auto kept = KeptRank().find(name);
      if (rank >= 0 && (kept == KeptRank().end() || rank >= kept->second)) {
        Times()[name] = perIteration;
        CpuTimes()[name] = cpuPerIteration;
        KeptRank()[name] = rank;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

namespace Bench {

double TimeOf(const std::string& name) {
  auto it = Times().find(name);
  return it == Times().end() ? -1 : it->second;
}

double CpuTimeOf(const std::string& name) {
  auto it = CpuTimes().find(name);
  return it == CpuTimes().end() ? -1 : it->second;
}

bool AddSummary(std::function<void()> print) {
  Summaries().push_back(std::move(print));
  return true;
}

void PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                const std::string& target, bool cpu) {
  double ta = cpu ? CpuTimeOf(a) : TimeOf(a), tb = cpu ? CpuTimeOf(b) : TimeOf(b);
  if (ta < 0 || tb <= 0) return;
  std::printf("  %-58s %9.2f%s%s\n", label.c_str(), ta / tb, target.empty() ? "" : "   target ",
              target.c_str());
}

}  // namespace Bench

int main(int argc, char** argv) {
  // --narrow_kernels: the paint kernels four lanes wide (SSE2) where the processor has AVX2 too.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--narrow_kernels") == 0)
      Paintable::allowWideKernels = false;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("paint_kernels", Paintable::KernelPath());
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!Summaries().empty()) std::printf("\nRatios (one run; when repeated, minimums where a benchmark asks for them, else medians)\n");
  for (auto& s : Summaries()) s();
  return 0;
}
