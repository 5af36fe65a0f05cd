/*
 * Stores plotted points in plain vectors, derives the left axis from them, and plays back queued
 * answers in place of a user. While the axis is automatic, its bounds are worked out again at each
 * call from both series; once fixed, they come from two stored numbers. The dialog methods record
 * the request before they look for an answer.
 */
#include "app/memorychart.h"

#include <algorithm>
#include <cassert>

TChartSeries& TMemoryChart::Series(int index) {
  assert((index == 0 || index == 1) && "the chart has two series");
  return index == 0 ? static_cast<TChartSeries&>(Series1) : Series2;
}

TCurveBounds TMemorySeries::ScaleBounds() const {
  // Bounds given through SetScaleBounds win over the points until Clear drops them.
  if (FScale) return *FScale;
  TCurveBounds bounds;
  for (const TChartPoint& p : Points) bounds.Add(p.X, p.Y);
  return bounds;
}

void TMemorySeries::ReplacePieces(const std::vector<TCurvePiece>& pieces) {
  // Clear() would also drop the bounds given through SetScaleBounds, so only the points and the
  // breaks that index them are emptied.
  Points.clear();
  Breaks.clear();
  AddPieces(*this, pieces);
}

bool TMemoryChart::DataRange(double& minimum, double& maximum) const {
  TCurveBounds all;
  for (const TMemorySeries* series : {&Series1, &Series2}) all.Add(series->ScaleBounds());
  minimum = all.YMin;
  maximum = all.YMax;
  return !all.Empty;
}

void TMemoryChart::SetLeftAxisAutomatic(bool automatic) {
  // Leaving automatic scaling keeps the bounds last in force, as a chart does.
  if (LeftAxisAutomatic && !automatic) {
    // Both bounds must be read while LeftAxisAutomatic is still true, or the getters would return
    // the old fixed numbers. Data from -2 to 5 leaves the axis fixed at -2..5.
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
  // A queued cancel is used up like any other answer and leaves fileName as it was.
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
