#include "app/mainstate.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/folders.h"

TMainState::TMainState(TComponent* owner, TChart& chart, TUserDialogs& dialogs)
    : TComponent(owner), Chart(chart), Dialogs(dialogs) {}

TMainState::~TMainState() = default;

void TMainState::InitializeParts() {
  XParser = new TExParser(this);
  YParser = new TExParser(this);
  Definition1 = std::make_unique<TExpression>("Expression1", Dialogs);
  Definition2 = std::make_unique<TExpression>("expression2", Dialogs);
  FileName = kNoFileName;
  ProgramTitle = kProgramTitle;
}

void TMainState::Initialize(const std::string& programFolder) {
  TStartFolders folders;
  folders.ProgramFolder = programFolder;
  if (!programFolder.empty() && programFolder.back() != '/') folders.ProgramFolder += '/';
  const std::string startup = folders.ProgramFolder + kStartupChartName;
  struct stat info {};
  if (stat(startup.c_str(), &info) == 0 && S_ISREG(info.st_mode)) folders.StartupChart = startup;
  Initialize(folders);
}

void TMainState::Initialize(const TStartFolders& folders) {
  InitializeParts();
  ChartFolder = folders.ProgramFolder;
  if (!ChartFolder.empty() && ChartFolder.back() != '/') ChartFolder += '/';
  // Bare chart names then resolve beside the program; a folder that cannot be
  // entered leaves the current directory as it is.
  if (!ChartFolder.empty()) {
    [[maybe_unused]] const int entered = chdir(ChartFolder.c_str());
  }
  if (folders.StartupChart.empty()) return;
  if (folders.StartupFileName.empty()) return LoadChart(folders.StartupChart);
  // An installed chart read as the user's own: Save writes into the program
  // folder, never where it was installed, also after an error of the recompute.
  const std::string programFolder = ChartFolder;
  auto takeUserName = [&] {
    FileName = folders.StartupFileName;
    ChartFolder = programFolder;
    UpdateCaption();
  };
  try {
    LoadChart(folders.StartupChart);
  } catch (...) {
    takeUserName();
    throw;
  }
  takeUserName();
}

bool TMainState::Unnamed() const { return FileName == kNoFileName || FileName == kNewFileName; }

void TMainState::UpdateCaption() {
  const std::size_t slash = FileName.rfind('/');
  Caption = ProgramTitle + kCaptionSeparator + (slash == std::string::npos ? FileName : FileName.substr(slash + 1));
}

void TMainState::New() {
  if (!QuerySave()) return;
  FileName = kNewFileName;
  Chart.Series(0).Clear();
  Chart.Series(1).Clear();
  Modified = false;
  for (TExpression* definition : {Definition1.get(), Definition2.get()}) {
    definition->AutoScale = true;
    Dialogs.ResetExpressionDialog();
  }
  Chart.ClearTitle();
  Chart.Series(0).SetShowInLegend(false);
  UpdateCaption();
}

void TMainState::Open() {
  if (!QuerySave()) return;
  std::string fileName;
  if (!Dialogs.OpenFileName(ChartFolder, fileName)) return;
  LoadChart(fileName);
}

void TMainState::Save() {
  if (Unnamed()) {
    Dialogs.ShowMessage(kNotYetNamedMessage);
    return;
  }
  SaveChart(FileName);
}

void TMainState::SaveAs() {
  std::string fileName;
  if (!Dialogs.SaveFileName(fileName)) return;
  FileName = fileName;
  SaveChart(fileName);
}

void TMainState::SeriesAccepted(TExpression& /*definition*/, const std::function<void()>& readFromDialog) {
  Modified = true;
  readFromDialog();
  RecomputeChart();
}
