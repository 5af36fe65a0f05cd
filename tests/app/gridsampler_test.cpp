// The fixed-grid sampling against the plain point-by-point loop it replaces:
// the same points to the bit, and at an error the same error with the same
// points before it, wherever in a block the error falls.
#include "app/gridsampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/memorychart.h"
#include "engine/functions.h"
#include "tests/app/pointbypoint.h"

namespace {

// Everything one run leaves behind, so that two samplers can be compared after success and after
// an error alike.
struct TOutcome {
  TMemorySeries Series;
  std::string Error;  // "Class: message", empty without one
  Extended XT = 0, YT = 0;
};

// Takes a plain function or a lambda. Each run gets parsers of its own, so no T or compiled text
// carries over from the run before.
template <typename TSampler>
TOutcome Sample(TSampler sampler, const std::string& xText, const std::string& yText, double minV, double maxV,
                int count) {
  TExParser xp(nullptr), yp(nullptr);
  xp.SetExpression(xText);
  yp.SetExpression(yText);
  // RND and RANDOM advance a shared random state. Without the same seed before each run, the two
  // samplers would draw different numbers and differ for no fault of theirs.
  SetEngineRandomState(12345);
  TOutcome o;
  try {
    // The series is filled in place, so points added before an exception remain in the outcome for
    // comparison.
    sampler(xp, yp, minV, maxV, count, o.Series);
  } catch (const Exception& e) {
    o.Error = std::string(e.ClassName()) + ": " + e.what();
  }
  o.XT = xp.T();
  o.YT = yp.T();
  return o;
}

TEST(GridSampler, SamePointsAndSameErrorAsPointByPoint) {
  // From 0 to 999 with 1000 points the step is 1, so t equals the point's index: 1/(T-4) fails at
  // index 4, after four points. Blocks hold 256 points, which puts t = 600 in the third, 512 to
  // 767.
  struct TCase {
    const char* X;
    const char* Y;
    double MinV, MaxV;
    int Count;
    const char* Why;
  } cases[] = {
      {"T", "T^2+1", -10, 10, 1000, "no error, a partial last block"},
      {"T", "SIN(T)*T^2+3*T-1", 0, 6.3, 257, "one point beyond a block"},
      {"T", "1/(T-4)", 0, 999, 1000, "division by zero at the fifth point"},
      {"T", "1/(T-600)", 0, 999, 1000, "an error inside the third block"},
      {"LN(T-511)", "T", 0, 999, 1000, "x raises from the first point of the third block on"},
      {"1/(T-300)", "LN(T-300)", 0, 999, 1000, "x and y both raise at one point: x's error"},
      {"T", "SQRT(T-299)+1/(T-300)", 0, 999, 1000, "y raises, x fine at that point"},
      {"T", "EXP(T)", 0, 999, 1000, "beyond the 64-bit coordinate at t = 710"},
      {"EXP(T)*0", "T", 11000, 11999, 1000, "an engine overflow from t = 11357 on"},
      {"T", "1.79769313486231575E308*HEAV(T-600)", 0, 999, 1000,
       "from t = 600 on just above the largest double, though it rounds to it"},
      {"T", "RND(T)+RANDOM(1)", 0, 99, 100, "random draws in the order of the points"},
      {"T", "T", 5, 7, 1, "a single point"},
      {"A+T", "2", -1, 1, 300, "texts that read other cells or none"},
  };
  for (const TCase& c : cases) {
    // One reference per case serves both thread counts, so they are also held equal to each other.
    const TOutcome want = Sample(SamplePointByPoint, c.X, c.Y, c.MinV, c.MaxV, c.Count);
    // On the calling thread only, and with workers taking shares of the blocks.
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads: " + c.Why);
      const TOutcome got = Sample(
          [threads](TExParser& xp, TExParser& yp, double minV, double maxV, int count, TChartSeries& series) {
            SampleFixedGrid(xp, yp, minV, maxV, count, series, threads);
          },
          c.X, c.Y, c.MinV, c.MaxV, c.Count);
      EXPECT_EQ(got.Error, want.Error);
      // The sizes must match before going on, since memcmp reads the reference's byte count from
      // both arrays.
      ASSERT_EQ(got.Series.Points.size(), want.Series.Points.size());
      // Comparing bytes also tells -0 from 0, which == would not. An empty series is let through
      // first because its data() may be null.
      EXPECT_TRUE(want.Series.Points.empty() ||
                  std::memcmp(got.Series.Points.data(), want.Series.Points.data(),
                              want.Series.Points.size() * sizeof(TChartPoint)) == 0);
      EXPECT_TRUE(got.XT == want.XT && got.YT == want.YT) << "T is left at the last t";
    }
  }
}

}  // namespace
