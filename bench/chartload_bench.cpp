// Loading chart files of 50 MB in shapes that stress the reader: 25 million
// "=" lines, 50 million empty lines, ordinary lines, distinct keys, one long
// line. Time per load here, and peak resident size and time of one load in a
// child process that does nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/mainstate.h"
#include "app/memorychart.h"
#include "bench/benchmain.h"

namespace {

constexpr std::size_t kFileSize = 50u << 20;

struct TShape {
  const char* Name;
  std::string (*Line)(std::size_t index);
};

const TShape kShapes[] = {
    {"25 million = lines", [](std::size_t) { return std::string("=\n"); }},
    {"50 million empty lines", [](std::size_t) { return std::string("\n"); }},
    {"ordinary lines", [](std::size_t) { return "Filler=" + std::string(120, 'z') + "\r\n"; }},
    {"distinct keys", [](std::size_t i) { return "k" + std::to_string(i) + "=1\n"; }},
    {"one line", [](std::size_t) { return std::string(1 << 20, 'x'); }},
};

std::string FileOf(const TShape& shape) {
  std::string name = shape.Name;
  for (char& c : name) c = c == ' ' || c == '=' ? '_' : c;
  return "/tmp/zephal-chartload-" + std::to_string(getuid()) + "-" + name + ".grf";
}

// Probe names go through a shell command line: no blanks.
std::string ProbeName(const TShape& shape) { return "load" + std::to_string(&shape - kShapes); }

// The file of a shape: the first section, then lines of the shape up to 50 MB.
const std::string& MakeFile(const TShape& shape) {
  static std::vector<std::string> made;
  const std::string path = FileOf(shape);
  for (const std::string& m : made)
    if (m == path) return m;
  std::ofstream out(path, std::ios::binary);
  std::string chunk = "[Expression1]\r\nExpressionText=x\r\nNbrPoints=10\r\n";
  std::size_t written = 0;
  for (std::size_t i = 0; written < kFileSize; ++i) {
    chunk += shape.Line(i);
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      written += chunk.size();
      chunk.clear();
    }
  }
  out << chunk;
  made.push_back(path);
  return made.back();
}

void LoadOnce(const std::string& path) {
  TMemoryChart chart;
  TScriptedDialogs dialogs;
  TMainState state(nullptr, chart, dialogs);
  state.InitializeParts();
  state.LoadChart(path);
  benchmark::DoNotOptimize(state.Definition1->ExpressionText);
}

// "seconds peakKiB" of one load in this process.
std::string LoadProbe(const TShape& shape) {
  const std::string& path = FileOf(shape);
  const auto start = std::chrono::steady_clock::now();
  LoadOnce(path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char text[64];
  std::snprintf(text, sizeof text, "%.3f %ld", seconds, PeakRssKiB());
  return text;
}

const bool kRegistered = [] {
  for (const TShape& shape : kShapes) {
    benchmark::RegisterBenchmark((std::string("ChartLoad/") + shape.Name).c_str(),
                                 [&shape](benchmark::State& state) {
                                   const std::string& path = MakeFile(shape);
                                   for (auto _ : state) LoadOnce(path);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    RegisterProbe(ProbeName(shape), [&shape] { return LoadProbe(shape); });
  }
  RegisterFinisher("ChartLoad/", [] {
    const std::string table = "Chart file load: 50 MB files, one load in a fresh process";
    for (const TShape& shape : kShapes) {
      MakeFile(shape);
      const std::string out = RunProbe(ProbeName(shape));
      double seconds = 0;
      long kib = 0;
      if (std::sscanf(out.c_str(), "%lf %ld", &seconds, &kib) != 2) {
        AddMeasurement(table, shape.Name, "probe failed: '" + out + "'", "< 2 s, < 300 MB", "NO");
        continue;
      }
      char value[96];
      std::snprintf(value, sizeof value, "%.2f s, peak %.0f MB", seconds, kib / 1024.0);
      const bool met = seconds < 2 && kib < 300 * 1024;
      AddMeasurement(table, shape.Name, value, "< 2 s, < 300 MB", met ? "yes" : "NO");
    }
  });
  return true;
}();

}  // namespace
