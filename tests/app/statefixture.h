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

// What the dialog's OK takes over, in its order.
inline void Define(TExpression& d, const TCurve& c) {
  d.Defined = true;
  d.AnglesInDegrees = c.Degrees;
  d.ParseConstants(c.Constants);
  d.ParseExpression(c.Definition);
  d.MinV = c.MinV;
  d.MaxV = c.MaxV;
  d.AutoScale = c.AutoScale;
  d.LeftScaleMin = c.LeftScaleMin;
  d.LeftScaleMax = c.LeftScaleMax;
  d.NbrPoints = c.NbrPoints;
  d.Title = c.Title;
  d.Adaptive = c.Adaptive;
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
