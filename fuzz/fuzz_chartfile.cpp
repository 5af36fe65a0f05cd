// Any bytes opened as a chart file: LoadChart reads both sections through the
// analyses and recomputes into the in-memory chart; the chart is then saved to
// a new file and over the file itself, and each must read back as it was.
// Point counts are capped here only, so one run stays fast: the memory check
// is told of a small machine, and a series refuses points beyond a few thousand.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/curvesettings.h"
#include "app/inifile.h"
#include "app/memorychart.h"
#include "app/mainstate.h"
#include "app/numtext.h"
#include "engine/numberformat.h"

namespace {

constexpr std::size_t kPointCap = 2000;
constexpr std::uint64_t kFuzzMemory = 64u << 20;

ZEPHAL_EXCEPTION_CLASS(EPointCap, Exception);

class TCappedSeries : public TMemorySeries {
 public:
  void Reserve(std::size_t count) override { TMemorySeries::Reserve(count < kPointCap ? count : kPointCap); }
  void AddXY(double x, double y) override {
    if (Points.size() >= kPointCap) throw EPointCap("point cap of the fuzz target");
    TMemorySeries::AddXY(x, y);
  }
};

class TCappedChart : public TMemoryChart {
 public:
  TChartSeries& Series(int index) override { return index == 0 ? First : Second; }
  TCappedSeries First, Second;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A folder of the run's own, in memory when the machine offers it: every save
// syncs its file, which on a disk would be most of a run's time. Removed at exit.
char gFolder[64];

const std::string& Folder() {
  static const std::string folder = [] {
    std::snprintf(gFolder, sizeof gFolder, "%s/zephal-fuzz-XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(gFolder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(gFolder, ignored);
    });
    return std::string(gFolder);
  }();
  return folder;
}

struct TLoaded {
  TCappedChart Chart;
  TScriptedDialogs Dialogs;
  TMainState State{nullptr, Chart, Dialogs};
  explicit TLoaded(const std::string& fileName) {
    State.InitializeParts();
    State.AvailableMemory = [] { return kFuzzMemory; };
    try {
      State.LoadChart(fileName);
    } catch (const Exception&) {
      // A recompute error ends the load after the definitions were read.
    }
  }
};

bool Quoted(const std::string& text) {
  return text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0];
}

// Every key comes back as the text it was saved as (numbers as their 15-digit
// texts), except a quoted text, which loses its quotes.
void CheckSame(const TExpression& a, const TExpression& b) {
  for (const TCurveKey& key : CurveKeys) {
    const std::string saved = KeyText(a, key);
    if (key.Kind == TKeyKind::Text && Quoted(saved)) continue;
    Check(saved == KeyText(b, key));
  }
  if (!Quoted(a.ExpressionText)) Check(a.Defined == b.Defined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = Folder() + "/input.grf";
  const std::string saved = Folder() + "/saved.grf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  FormatSettings().DecimalSeparator = size > 0 && (data[0] & 1) ? ',' : '.';
  TLoaded first(input);
  std::remove(saved.c_str());
  first.State.SaveChart(saved);  // a writable folder: a failure here is a finding
  Check(!first.State.Modified);
  TLoaded second(saved);
  CheckSame(*first.State.Definition1, *second.State.Definition1);
  CheckSame(*first.State.Definition2, *second.State.Definition2);
  // Saved over the very file it came from, whatever else that file holds: it
  // reads back the same.
  first.State.SaveChart(input);
  TLoaded third(input);
  CheckSame(*first.State.Definition1, *third.State.Definition1);
  CheckSame(*first.State.Definition2, *third.State.Definition2);
  return 0;
}
