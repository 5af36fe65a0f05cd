#include "app/memorychart.h"

#include <algorithm>
#include <cassert>

TChartSeries& TMemoryChart::Series(int index) {
  assert((index == 0 || index == 1) && "the chart has two series");
  return index == 0 ? static_cast<TChartSeries&>(Series1) : Series2;
}

bool TMemoryChart::DataRange(double& minimum, double& maximum) const {
  bool any = false;
  for (const TMemorySeries* series : {&Series1, &Series2}) {
    for (const TChartPoint& p : series->Points) {
      minimum = any ? std::min(minimum, p.Y) : p.Y;
      maximum = any ? std::max(maximum, p.Y) : p.Y;
      any = true;
    }
  }
  return any;
}

void TMemoryChart::SetLeftAxisAutomatic(bool automatic) {
  // Leaving automatic scaling keeps the bounds last in force, as a chart does.
  if (LeftAxisAutomatic && !automatic) {
    FFixedMinimum = LeftAxisMinimum();
    FFixedMaximum = LeftAxisMaximum();
  }
  LeftAxisAutomatic = automatic;
}

double TMemoryChart::LeftAxisMinimum() const {
  if (!LeftAxisAutomatic) return FFixedMinimum;
  double minimum = 0;
  double maximum = 0;
  return DataRange(minimum, maximum) ? minimum : 0;
}

double TMemoryChart::LeftAxisMaximum() const {
  if (!LeftAxisAutomatic) return FFixedMaximum;
  double minimum = 0;
  double maximum = 0;
  return DataRange(minimum, maximum) ? maximum : 0;
}

void TMemoryChart::DoSetLeftAxisRange(double minimum, double maximum) {
  FFixedMinimum = minimum;
  FFixedMaximum = maximum;
}

void TScriptedDialogs::ShowMessage(const std::string& text) {
  Messages.push_back(text);
  if (OnMessage) OnMessage(text);
}

TConfirmAnswer TScriptedDialogs::Confirm(const std::string& text) {
  Questions.push_back(text);
  if (ConfirmAnswers.empty()) return TConfirmAnswer::Cancel;
  const TConfirmAnswer answer = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return answer;
}

bool TScriptedDialogs::OpenFileName(const std::string& initialFolder, std::string& fileName) {
  OpenFolders.push_back(initialFolder);
  if (OpenAnswers.empty()) return false;
  const std::optional<std::string> answer = OpenAnswers.front();
  OpenAnswers.pop_front();
  if (!answer) return false;
  fileName = *answer;
  return true;
}

bool TScriptedDialogs::SaveFileName(std::string& fileName) {
  ++SaveDialogs;
  if (SaveAnswers.empty()) return false;
  const std::optional<std::string> answer = SaveAnswers.front();
  SaveAnswers.pop_front();
  if (!answer) return false;
  fileName = *answer;
  return true;
}
