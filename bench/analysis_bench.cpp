// The two analyses on texts nobody types by hand: the time per byte should stay
// flat as the text grows (Google Benchmark fits the growth, reported as BigO).
#include <benchmark/benchmark.h>

#include <string>

#include "app/expression.h"
#include "app/memorychart.h"

namespace {

// Every call's argument wrapped in degree mode: the analysis that inserts the most.
void BM_DegreeDefinition(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "sin(x)+cos(x)-";
  text += "x";
  TScriptedDialogs dialogs;
  TExpression d("Expression1", dialogs);
  d.AnglesInDegrees = true;
  for (auto _ : state) {
    d.ParseExpression(text);
    benchmark::DoNotOptimize(d.YText.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DegreeDefinition)
    ->Name("Analysis/degree definition")
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 22)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Far more equations than constants: the extras are read to check their form.
void BM_ManyConstants(benchmark::State& state) {
  std::string text;
  for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
    text += std::string(1, static_cast<char>('A' + i % 23)) + "=" + std::to_string(i) + "; ";
  TScriptedDialogs dialogs;
  TExpression d("Expression1", dialogs);
  for (auto _ : state) {
    d.ParseConstants(text);
    benchmark::DoNotOptimize(d.ConstList.size());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ManyConstants)
    ->Name("Analysis/many constants")
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 22)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
