#pragma once
// The main window's state and the logic of its commands, without any widget:
// the window, the command-line tool and the tests all drive this class.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/adaptiveplot.h"
#include "app/chart.h"
#include "app/expression.h"
#include "app/folders.h"
#include "app/memory.h"
#include "app/userdialogs.h"
#include "engine/component.h"
#include "engine/parser.h"

inline constexpr const char* kProgramTitle = "Zephal V1.3";
// FileName before anything is loaded or saved, and after New.
inline constexpr const char* kNoFileName = "None";
inline constexpr const char* kNewFileName = "New";
inline constexpr const char* kCaptionSeparator = " - Current chart: ";
inline constexpr const char* kNotYetNamedMessage = "Not yet named, use 'Save as...' to assign a name ";

// A point count whose points the machine cannot hold: refused before sampling,
// since a failed allocation would end the program and the unsaved chart with it.
ZEPHAL_EXCEPTION_CLASS(EOutOfMemory, Exception);
inline constexpr const char* kTooManyPointsMessage = "Not enough memory to plot %s points";

struct TStartFolders;

class TMainState : public TComponent {
 public:
  TMainState(TComponent* owner, TChart& chart, TUserDialogs& dialogs);
  ~TMainState() override;

  // Start-up: parsers and definitions, "None", the program folder made current,
  // "default.grf" from it loaded when present.
  void Initialize(const std::string& programFolder);
  // The same with the folders and the chart of a start chosen outside (see
  // app/folders.h): a chart named on the command line, the user's data folder.
  void Initialize(const TStartFolders& folders);
  // Only the first part of it: parsers, definitions and "None" (the
  // command-line tool neither changes folder nor loads a start-up chart).
  void InitializeParts();

  void RecomputeChart();
  void PlotSeries(TExpression& definition, TChartSeries& series);
  // Only series index (0 or 1) sampled again, as while a constant is dragged;
  // the title lines and the left axis end as RecomputeChart leaves them.
  void RecomputeSeries(int index);
  // The adaptive curves on the chart sampled afresh for view (the window's
  // resampling on every view change); evaluation errors are gaps here.
  void ResampleAdaptive(const TSampleView& view);
  // What the chart shows after a recompute: the series' scale ranges and the
  // left axis, on the plot area of the chart.
  TSampleView ChartView() const;

  // The chart file commands; the file's own format is app/chartfile.h.
  void LoadChart(const std::string& fileName);
  void SaveChart(const std::string& fileName);
  bool QuerySave();

  // File commands.
  void New();
  void Open();
  void Save();
  void SaveAs();
  bool CloseQuery() { return QuerySave(); }

  // OK in a series dialog: Modified, then readFromDialog (may raise), then recompute.
  void SeriesAccepted(TExpression& definition, const std::function<void()>& readFromDialog);

  std::string FileName;
  std::string ChartFolder;
  std::string ProgramTitle = kProgramTitle;
  TExParser* XParser = nullptr;  // owned as components of this state
  TExParser* YParser = nullptr;
  std::unique_ptr<TExpression> Definition1;
  std::unique_ptr<TExpression> Definition2;
  bool Modified = false;
  // Asked before each series is sampled; tests put in a machine of their own.
  std::function<std::uint64_t()> AvailableMemory = SystemAvailableMemory;
  // The window caption: ProgramTitle alone until the first New, load or save.
  std::string Caption = kProgramTitle;
  // Series 1 and 2 when the last recompute plotted them adaptively.
  std::optional<TAdaptivePlot> AdaptivePlots[2];

  TChart& Chart;
  TUserDialogs& Dialogs;

  // Whether FileName is one of the placeholders, not a file.
  bool Unnamed() const;

 private:
  void UpdateCaption();
  void PlotAdaptive(TExpression& definition, TChartSeries& series);
  void FinishAdaptive();
  bool FLeftAutomatic = true;  // as the last plotted series set the left axis
  // A curve without a single defined value: its first error, raised once the
  // other series is drawn too.
  std::exception_ptr FPendingError;
};
