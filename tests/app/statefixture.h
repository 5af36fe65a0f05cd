#pragma once
// A window state over the in-memory chart and scripted dialogs, started in a
// temporary program folder (and the working directory put back afterwards).
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/mainstate.h"
#include "app/memorychart.h"
#include "tests/app/testutil.h"

struct TCurve {
  std::string Definition = "x^2";
  std::string Constants = "";
  double MinV = -10;
  double MaxV = 10;
  int NbrPoints = 100;
  std::string Title = "";
  bool AutoScale = true;
  double LeftScaleMin = -10;
  double LeftScaleMax = 10;
  bool Degrees = false;
  bool Adaptive = false;
};

// What the dialog's OK takes over: the settings, then the two analyses.
inline void Define(TExpression& d, const TCurve& c) {
  static_cast<TCurveSettings&>(d) = {.ExpressionText = c.Definition, .ConstantText = c.Constants, .MinV = c.MinV,
                                     .MaxV = c.MaxV, .AutoScale = c.AutoScale, .LeftScaleMin = c.LeftScaleMin,
                                     .LeftScaleMax = c.LeftScaleMax, .NbrPoints = c.NbrPoints,
                                     .AnglesInDegrees = c.Degrees, .Title = c.Title, .Adaptive = c.Adaptive};
  d.Defined = true;
  d.ParseConstants(d.ConstantText);
  d.ParseExpression(d.ExpressionText);
}

class StateTest : public ::testing::Test {
 protected:
  StateTest() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) FSavedCwd = cwd;
  }
  ~StateTest() override {
    if (!FSavedCwd.empty()) [[maybe_unused]] int back = chdir(FSavedCwd.c_str());
  }
  void SetUp() override { State.Initialize(Dir.Path); }

  TTempDir Dir;
  TMemoryChart Chart;
  TScriptedDialogs Dialogs;
  TMainState State{nullptr, Chart, Dialogs};

 private:
  std::string FSavedCwd;
};
