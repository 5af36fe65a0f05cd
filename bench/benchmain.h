#pragma once
// What every benchmark binary shares: the comparisons it reports as ratios
// after the run, extra measured figures (memory, image differences, accuracy),
// and child-process probes that measure peak memory away from the benchmarks.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// One row of a summary table: ours against a peer (another library) and/or
// native code, by benchmark name. target is the largest allowed ratio of ours
// to the reference named by against ("peer" or "native"); 0 reports only.
// divisor turns the time of one iteration into the unit shown (operations per
// iteration, points per iteration).
struct TComparison {
  std::string Table;
  std::string Case;
  std::string Ours;
  std::string Peer;
  std::string Native;
  std::string Against;
  double Target = 0;
  double Divisor = 1;
  std::string Unit = "ns";
  double Limit = 0;  // when set: ours must take under this many nanoseconds
  std::string Note;  // shown in the case column
};
void AddComparison(const TComparison& comparison);

// A figure that is no time ratio; met is "yes", "no" or "-".
void AddMeasurement(const std::string& table, const std::string& name, const std::string& value,
                    const std::string& target, const std::string& met);

// `binary --probe=name` runs the probe instead of the benchmarks and prints what
// it returns; RunProbe starts that child and returns its output (empty on failure).
void RegisterProbe(const std::string& name, std::function<std::string()> probe);
std::string RunProbe(const std::string& name);

// Figures of this process for probes.
long PeakRssKiB();     // VmHWM
long CurrentRssKiB();  // VmRSS
// Resets the peak to the current size (Linux clear_refs); false when refused.
bool ResetPeakRss();

// Called by main after the benchmarks ran and before the tables are printed,
// so a binary can run its probes and add their measurements; skipped when no
// benchmark whose name starts with prefix ran (filtered out).
void RegisterFinisher(const std::string& prefix, std::function<void()> finisher);
