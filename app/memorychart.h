#pragma once
// The plain in-memory chart and scripted user dialogs: what the command-line
// tool and the tests plot into and answer with.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/chart.h"
#include "app/userdialogs.h"

struct TChartPoint {
  double X = 0;
  double Y = 0;
};

class TMemorySeries : public TChartSeries {
 public:
  void Clear() override {
    Points.clear();
    Breaks.clear();
    FScale.reset();
  }
  void Reserve(std::size_t count) override { Points.reserve(Points.size() + count); }
  void AddXY(double x, double y) override { Points.push_back(TChartPoint{x, y}); }
  void SetTitle(const std::string& title) override { Title = title; }
  void SetShowInLegend(bool show) override { ShowInLegend = show; }
  void AddBreak() override { Breaks.push_back(Points.size()); }
  void SetScaleBounds(const TCurveBounds& bounds) override { FScale = bounds; }
  TCurveBounds ScaleBounds() const override;
  void ReplacePieces(const std::vector<TCurvePiece>& pieces) override;

  std::vector<TChartPoint> Points;
  // One entry per break: the index of the point that follows it, in order.
  std::vector<std::size_t> Breaks;
  std::string Title;
  bool ShowInLegend = false;

 private:
  std::optional<TCurveBounds> FScale;
};

class TMemoryChart : public TChart {
 public:
  TChartSeries& Series(int index) override;
  void ClearTitle() override { TitleLines.clear(); }
  void AddTitleLine(const std::string& line) override { TitleLines.push_back(line); }
  void SetLegendVisible(bool visible) override { LegendVisible = visible; }
  void SetLeftAxisAutomatic(bool automatic) override;
  // The window's plot area for a chart of ChartWidth by ChartHeight pixels.
  void PlotArea(int& width, int& height) const override { EstimatedPlotArea(ChartWidth, ChartHeight, width, height); }
  // Fixed bounds, or while automatic the data's y range over both series (0..0
  // without points).
  double LeftAxisMinimum() const override;
  double LeftAxisMaximum() const override;

  TMemorySeries Series1;
  TMemorySeries Series2;
  std::vector<std::string> TitleLines;
  bool LegendVisible = false;
  bool LeftAxisAutomatic = true;
  int ChartWidth = 800;
  int ChartHeight = 800;

 protected:
  void DoSetLeftAxisRange(double minimum, double maximum) override;

 private:
  // The data's range; false without points.
  bool DataRange(double& minimum, double& maximum) const;
  double FFixedMinimum = 0;
  double FFixedMaximum = 0;
};

// Answers from queues and records what was shown. An empty queue answers
// Cancel to the confirmation and cancels the file dialogs.
class TScriptedDialogs : public TUserDialogs {
 public:
  void ShowMessage(const std::string& text) override;
  TConfirmAnswer Confirm(const std::string& text) override;
  bool OpenFileName(const std::string& initialFolder, std::string& fileName) override;
  bool SaveFileName(std::string& fileName) override;
  void ResetExpressionDialog() override { ++ResetCount; }

  std::vector<std::string> Messages;
  std::vector<std::string> Questions;  // texts of the confirmations asked
  std::vector<std::string> OpenFolders;  // initial folders the open dialog got
  std::deque<TConfirmAnswer> ConfirmAnswers;
  std::deque<std::optional<std::string>> OpenAnswers;  // nullopt: cancelled
  std::deque<std::optional<std::string>> SaveAnswers;
  int SaveDialogs = 0;
  int ResetCount = 0;
  // Called with every plain message as it is shown (the command-line tool prints it).
  std::function<void(const std::string&)> OnMessage;
};
