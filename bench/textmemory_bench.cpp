// Memory of compiling long texts, as zephal-cli eval compiles a line: the
// growth of the peak resident size of a fresh process over the text itself,
// per byte of text, for sums, products and nested brackets of 1 MB and 10 MB.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/benchmain.h"
#include "engine/errors.h"
#include "engine/parser.h"

namespace {

struct TText {
  const char* Name;
  const char* Term;  // repeated, then "x" ends the text
  std::size_t Bytes;
  bool Nested = false;  // Term opens a bracket: as many ')' close the text
};

const TText kTexts[] = {
    {"sum x+x+..., 1 MB", "x+", 1u << 20},
    {"sum x+x+..., 10 MB", "x+", 10u << 20},
    {"product sin(x)*..., 1 MB", "sin(x)*", 1u << 20},
    {"product sin(x)*..., 10 MB", "sin(x)*", 10u << 20},
    // The deepest chain of pending checks: one per character.
    {"nested brackets ((...(x)...)), 1 MB", "(", 1u << 19, true},
    {"nested brackets ((...(x)...)), 10 MB", "(", 10u << 19, true},
};

std::string Make(const TText& t) {
  std::string text;
  text.reserve(2 * t.Bytes + 8);
  std::size_t terms = 0;
  for (; text.size() + std::char_traits<char>::length(t.Term) < t.Bytes; ++terms) text += t.Term;
  text += "x";
  if (t.Nested) text.append(terms, ')');
  return text;
}

void Compile(const std::string& text) {
  TExParser parser(nullptr);
  try {
    parser.SetExpression(text);
  } catch (const Exception&) {
    // Long texts may be refused (nesting, length): the memory is what counts.
  }
}

std::string ProbeName(const TText& t) { return "text" + std::to_string(&t - kTexts); }

const bool kRegistered = [] {
  for (const TText& t : kTexts) {
    benchmark::RegisterBenchmark((std::string("TextMemory/") + t.Name).c_str(),
                                 [&t](benchmark::State& state) {
                                   const std::string text = Make(t);
                                   for (auto _ : state) Compile(text);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    RegisterProbe(ProbeName(t), [&t] {
      const std::string text = Make(t);
      const long before = PeakRssKiB();
      Compile(text);
      char out[64];
      std::snprintf(out, sizeof out, "%ld %zu", PeakRssKiB() - before, text.size());
      return std::string(out);
    });
  }
  RegisterFinisher("TextMemory/", [] {
    const std::string table = "Compile memory: peak resident growth per byte of text, fresh process";
    for (const TText& t : kTexts) {
      const std::string out = RunProbe(ProbeName(t));
      long kib = 0;
      std::size_t bytes = 0;
      if (std::sscanf(out.c_str(), "%ld %zu", &kib, &bytes) != 2 || bytes == 0) {
        AddMeasurement(table, t.Name, "probe failed: '" + out + "'", "-", "NO");
        continue;
      }
      const double perByte = kib * 1024.0 / static_cast<double>(bytes);
      char value[64];
      std::snprintf(value, sizeof value, "%.0f bytes (%.0f MB)", perByte, kib / 1024.0);
      // Reported, not judged: the recognizers' index (two integers per
      // character and four bytes per operator), their memo of checked pieces
      // (twelve bytes a slot, one slot per character) and their stack of
      // pending checks (sixteen bytes each) set the figure.
      AddMeasurement(table, t.Name, value, "-", "-");
    }
  });
  return true;
}();

}  // namespace
