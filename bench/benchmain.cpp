/*
 * Runs the benchmarks linked into the binary and prints summary tables from their times, or,
 * started with --probe=, runs one registered probe and exits. Comparisons, measurements, probes
 * and finishers gather in lists that other files fill, often before main starts. During the run a
 * reporter collects each benchmark's time by name, and the comparison rows look their times up by
 * those names. Finishers run after the benchmarks and before the tables, because the measurements
 * they add are printed there. RunProbe starts this same binary again as a child and reads what its
 * probe prints.
 */
#include "bench/benchmain.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

struct TMeasurement {
  std::string Table, Name, Value, Target, Met;
};

// A static inside a function is built on first use, so initialisers in other files can register
// rows whatever order the files are initialised in. The three lists below rely on the same.
std::vector<TComparison>& Comparisons() {
  static std::vector<TComparison> list;
  return list;
}
std::vector<TMeasurement>& Measurements() {
  static std::vector<TMeasurement> list;
  return list;
}
std::map<std::string, std::function<std::string()>>& Probes() {
  static std::map<std::string, std::function<std::string()>> probes;
  return probes;
}
struct TFinisher {
  std::string Prefix;
  std::function<void()> Run;
};
std::vector<TFinisher>& Finishers() {
  static std::vector<TFinisher> list;
  return list;
}

// Keeps the console output and remembers each benchmark's CPU time per
// iteration in nanoseconds: the median when repeated, else the single run.
class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Called with batches of runs as they finish. A failed run leaves a message but no time, so a
  // benchmark with no other result gets no row and shows up under the failed checks.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.error_occurred) {
        Errors[name] = run.error_message;
        continue;
      }
      // Benchmarks that spread over threads are timed by the clock on the wall.
      const bool wall = name.size() > 10 && name.compare(name.size() - 10, 10, "/real_time") == 0;
      // The adjusted time is per iteration in the run's own unit. Dividing by the unit's
      // multiplier gives seconds, so 2.5 in microseconds becomes 2.5e-6 s and then 2500 ns.
      const double ns = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                        benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      // Of the aggregates only the median is kept; mean and deviation are passed over.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") Median[name] = ns;
      } else {
        Single[name].push_back(ns);
      }
    }
  }

  // Median of the repetitions; NaN when the benchmark did not run.
  double Time(const std::string& name) const {
    if (auto it = Median.find(name); it != Median.end()) return it->second;
    auto it = Single.find(name);
    if (it == Single.end() || it->second.empty()) return NAN;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    // An even count averages the two middle values: 1, 2, 3, 4 gives 2.5, while 1, 2, 3 gives 2.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

  std::map<std::string, double> Median;
  std::map<std::string, std::vector<double>> Single;
  std::map<std::string, std::string> Errors;
};

std::string Format(double v, int precision) {
  if (std::isnan(v)) return "-";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", precision, v);
  return buf;
}

// Microseconds start only at 10,000 ns: 2500 shows as "2500 ns", 25,000 as "25.0 us" and 2,500,000
// as "2.50 ms".
std::string FormatTime(double ns) {
  if (std::isnan(ns)) return "-";
  if (ns >= 1e6) return Format(ns / 1e6, 2) + " ms";
  if (ns >= 1e4) return Format(ns / 1e3, 1) + " us";
  if (ns >= 100) return Format(ns, 0) + " ns";
  return Format(ns, 2) + " ns";
}

void PrintTables(const TCollectingReporter& reporter) {
  std::string table;
  for (const TComparison& c : Comparisons()) {
    if (std::isnan(reporter.Time(c.Ours))) continue;  // filtered out of this run
    // A heading is printed whenever the title differs from the previous row's, so rows of one
    // table must be registered one after another or its heading appears twice.
    if (c.Table != table) {
      table = c.Table;
      std::cout << "\n### " << table << "\n\n"
                << "| case | ours | peer | native | ours/peer | ours/native | target | met? |\n"
                << "|---|---|---|---|---|---|---|---|\n";
    }
    // A missing peer or native time is NaN. It carries through the ratios and ends up as "-" in
    // the table.
    auto time = [&](const std::string& name) { return name.empty() ? NAN : reporter.Time(name) / c.Divisor; };
    const double ours = time(c.Ours), peer = time(c.Peer), native = time(c.Native);
    const double toPeer = ours / peer, toNative = ours / native;
    std::string target = "reported", met = "-";
    // A limit takes precedence over a target ratio, and it is compared with the time after the
    // division by Divisor.
    if (c.Limit > 0) {
      target = "< " + FormatTime(c.Limit);
      met = ours < c.Limit ? "yes" : "NO";
    } else if (c.Target > 0) {
      const double ratio = c.Against == "peer" ? toPeer : toNative;
      target = "<= " + Format(c.Target, 2) + " x " + c.Against;
      met = std::isnan(ratio) ? "not run" : (ratio <= c.Target ? "yes" : "NO");
    }
    auto shown = [&](double v) {
      if (std::isnan(v)) return std::string("-");
      return c.Unit == "ns" ? FormatTime(v) : Format(v, 2) + " " + c.Unit;
    };
    std::cout << "| " << c.Case << (c.Note.empty() ? "" : " (" + c.Note + ")") << " | " << shown(ours) << " | " << shown(peer) << " | " << shown(native)
              << " | " << Format(toPeer, 2) << " | " << Format(toNative, 2) << " | " << target << " | " << met
              << " |\n";
  }
  // Cleared so that the first measurement prints its heading even if its table has the title of
  // the last comparison table.
  table.clear();
  for (const TMeasurement& m : Measurements()) {
    if (m.Table != table) {
      table = m.Table;
      std::cout << "\n### " << table << "\n\n| measure | value | target | met? |\n|---|---|---|---|\n";
    }
    std::cout << "| " << m.Name << " | " << m.Value << " | " << m.Target << " | " << m.Met << " |\n";
  }
  if (!reporter.Errors.empty()) {
    std::cout << "\n### Failed checks\n\n";
    for (const auto& [name, message] : reporter.Errors) std::cout << "- " << name << ": " << message << "\n";
  }
  std::cout << std::flush;
}

long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  // The key includes its colon. atol skips the blanks after it and stops at the unit, so "VmHWM:
  // 5124 kB" gives 5124.
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
  return -1;
}

bool HasFlag(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

void AddComparison(const TComparison& comparison) { Comparisons().push_back(comparison); }

void AddMeasurement(const std::string& table, const std::string& name, const std::string& value,
                    const std::string& target, const std::string& met) {
  Measurements().push_back({table, name, value, target, met});
}

// Registering a name again replaces the earlier probe.
void RegisterProbe(const std::string& name, std::function<std::string()> probe) {
  Probes()[name] = std::move(probe);
}

void RegisterFinisher(const std::string& prefix, std::function<void()> finisher) {
  Finishers().push_back({prefix, std::move(finisher)});
}

std::string RunProbe(const std::string& name) {
  char self[4096];
  // readlink writes no terminating zero, so one byte is held back for the one added below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  const std::string command = std::string("'") + self + "' --probe=" + name;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  // An unknown probe makes the child exit with 2, so it ends here as an empty result, and anything
  // a failed child printed is dropped.
  if (pclose(pipe) != 0) return "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

long PeakRssKiB() { return StatusKiB("VmHWM:"); }
long CurrentRssKiB() { return StatusKiB("VmRSS:"); }

bool ResetPeakRss() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  // Writing now lets a refusal by the kernel show in the stream's state; left to the destructor,
  // it would come after the result was taken.
  refs.flush();
  return static_cast<bool>(refs);
}

int main(int argc, char** argv) {
  // Probes are handled before the benchmark library is initialised, so the child's memory figures
  // do not include a benchmark run.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--probe=", 8) != 0) continue;
    auto it = Probes().find(argv[i] + 8);
    if (it == Probes().end()) return 2;
    std::cout << it->second() << std::endl;
    return 0;
  }
  // Medians of interleaved repetitions unless the caller chooses otherwise: the
  // machines are shared, so ratios are taken inside one run.
  std::vector<char*> args(argv, argv + argc);
  // The library takes its arguments as writable char pointers, hence arrays rather than string
  // literals.
  static char repetitions[] = "--benchmark_repetitions=9";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.05";
  // Aggregates-only is added just with the default repetitions. A caller who sets the repetitions
  // also sees the single runs, and Time still finds a median.
  if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
    args.push_back(repetitions);
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only")) args.push_back(aggregates);
  }
  if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave);
  if (!HasFlag(argc, argv, "--benchmark_min_time")) args.push_back(minTime);
  // Counted before the closing null pointer is added, as argc leaves out the null that ends argv.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  // Initialize removes the flags it knows and lowers count, so what remains is unrecognised and
  // ends the program with 1.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  TCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (auto& finish : Finishers()) {
    // Generic because the two maps hold different value types. Benchmarks that only failed are in
    // neither map and do not count as run.
    auto ran = [&](const auto& times) {
      for (const auto& entry : times)
        if (entry.first.compare(0, finish.Prefix.size(), finish.Prefix) == 0) return true;
      return false;
    };
    if (ran(reporter.Median) || ran(reporter.Single)) finish.Run();
  }
  PrintTables(reporter);
  benchmark::Shutdown();
  // Only failed checks change the exit status; a missed target shows as NO in the table and still
  // returns 0.
  return reporter.Errors.empty() ? 0 : 1;
}
