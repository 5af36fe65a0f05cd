// Point counts against the memory the machine has: refused before sampling with
// the count named, sampled in full below the limit. No test allocates more than
// a few megabytes: the machine is one of the test's own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/memory.h"
#include "tests/app/statefixture.h"

namespace {

// A series whose points cost more than the plain ones.
class TWideSeries : public TMemorySeries {
 public:
  std::size_t BytesPerPoint() const override { return 64; }
  std::size_t Reserved = 0;
  void Reserve(std::size_t count) override {
    Reserved = count;
    TMemorySeries::Reserve(count);
  }
};

class HostileMemoryTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    State.AvailableMemory = [this] {
      ++Asked;
      return Available;
    };
    Define(*State.Definition1, TCurve{});
  }
  std::string Plot(TChartSeries& series, int count) {
    State.Definition1->NbrPoints = count;
    try {
      State.PlotSeries(*State.Definition1, series);
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
  std::uint64_t Available = 0;
  int Asked = 0;
};

TEST_F(HostileMemoryTest, CountsAgainstTheMemoryAvailable) {
  const struct {
    std::uint64_t Available;
    int Count;
    bool Refused;
    const char* Why;
  } cases[] = {
      {24ull << 30, 2147483647, true, "32 GB of points on a 24 GB machine"},
      {1600, 100, false, "exactly what is available"},
      {1599, 100, true, "one byte short"},
      {16, 1, false, "one point"},
      {0, 1, true, "nothing available"},
      {0, 0, false, "no point asks for nothing"},
      {0, -2147483647 - 1, false, "a negative count samples nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Available = c.Available;
    TMemorySeries series;
    const std::string message = Plot(series, c.Count);
    if (c.Refused) {
      EXPECT_EQ(message, "Not enough memory to plot " + std::to_string(c.Count) + " points");
      EXPECT_EQ(series.Points.capacity(), 0u) << "refused before anything is reserved";
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(series.Points.size(), static_cast<std::size_t>(std::max(c.Count, 0)));
    }
    // Title lines and legend are in place either way: the refusal is the sampling's.
    EXPECT_TRUE(series.ShowInLegend);
  }
}

TEST_F(HostileMemoryTest, TheSeriesSaysWhatAPointCosts) {
  TWideSeries wide;
  Available = 64 * 1000 - 1;
  EXPECT_EQ(Plot(wide, 1000), "Not enough memory to plot 1000 points");
  EXPECT_EQ(wide.Reserved, 0u);
  Available = 64 * 1000;
  EXPECT_EQ(Plot(wide, 1000), "");
  EXPECT_EQ(wide.Reserved, 1000u);
  EXPECT_EQ(wide.Points.size(), 1000u);
}

TEST_F(HostileMemoryTest, TheRecomputeEndsAtTheRefusedSeries) {
  // Series 1 fits, series 2 does not: the error reaches the caller after series
  // 1 is drawn, as any error of a recompute does.
  Define(*State.Definition2, TCurve{.Definition = "2*x", .NbrPoints = 1000});
  State.Definition1->NbrPoints = 10;
  Available = 16 * 999;
  try {
    State.RecomputeChart();
    FAIL() << "series 2 did not fit";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(std::string(e.what()), "Not enough memory to plot 1000 points");
  }
  EXPECT_EQ(Chart.Series1.Points.size(), 10u);
  EXPECT_TRUE(Chart.Series2.Points.empty());
  EXPECT_EQ(Asked, 2);
}

TEST(SystemMemory, ReadsAFigureOfThisMachine) {
  // What the machine can still give: something, and never more than it has.
  const std::uint64_t installed =
      static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  ASSERT_GT(installed, 0u);
  const std::uint64_t available = SystemAvailableMemory();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, installed);
}

// The limits of this process: its address space.
TEST(SystemMemory, AddressSpaceLimitBoundsIt) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  std::uint64_t size = 0;
  {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) size = std::stoull(line.substr(7)) * 1024;
  }
  ASSERT_GT(size, 0u);
  rlimit limited = saved;
  limited.rlim_cur = size + (256u << 20);
  if (saved.rlim_max != RLIM_INFINITY && limited.rlim_cur > saved.rlim_max) GTEST_SKIP() << "hard limit too low";
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  const std::uint64_t available = SystemAvailableMemory();
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_LE(available, 256u << 20);
  EXPECT_GT(available, 128u << 20);
}

// Control groups, v2 and v1, as a fake tree of their files.
TEST(SystemMemory, ControlGroupLimitMinusUsageAtEveryLevel) {
  TTempDir dir;
  const auto put = [&](const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(file)).parent_path());
    WriteFile(dir.File(file), text);
  };
  const std::string mounts = "30 25 0:26 / " + dir.File("v2") + " rw,nosuid - cgroup2 cgroup2 rw\n" +
                             "31 25 0:27 /outer " + dir.File("v1") +
                             " rw - cgroup cgroup rw,memory\n"
                             "32 25 0:28 / " + dir.File("cpu") + " rw - cgroup cgroup rw,cpu\n";
  put("v2/user/app/memory.max", "max\n");
  put("v2/user/app/memory.current", "5000\n");
  put("v2/user/memory.max", "1000000\n");
  put("v2/user/memory.current", "400000\n");
  put("v1/inner/memory.limit_in_bytes", "800000\n");
  put("v1/inner/memory.usage_in_bytes", "100000\n");
  put("cpu/memory.max", "1\n");  // not a memory controller's
  const struct {
    const char* Cgroup;
    std::uint64_t Left;
    const char* Reason;
  } cases[] = {
      {"0::/user/app\n", 600000, "v2: the parent's limit, the child's is max"},
      {"0::/user/app/\n4:memory:/outer/inner\n", 600000, "the least of v2 and v1"},
      {"4:memory:/outer/inner\n", 700000, "v1 under the mount's root"},
      {"4:cpu,memory:/elsewhere\n", kNoMemoryLimit, "v1 outside the mount's root"},
      {"0::/\n", kNoMemoryLimit, "the root sets no limit"},
      {"", kNoMemoryLimit, "no control group"},
  };
  for (const auto& c : cases) EXPECT_EQ(CgroupMemoryLeft(c.Cgroup, mounts), c.Left) << c.Reason;
  put("v2/user/memory.current", "2000000\n");
  EXPECT_EQ(CgroupMemoryLeft("0::/user/app\n", mounts), 0u) << "usage above the limit leaves nothing";
}

}  // namespace
