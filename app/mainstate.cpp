#include "app/mainstate.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/chartfile.h"
#include "app/folders.h"
#include "app/inifile.h"
#include "app/numtext.h"

namespace {

constexpr const char* kSavePromptMessage = "Save %s first?";

// Up to and including the last path separator; empty for a bare name.
std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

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
  // entered leaves the current directory as it is. Save pic and the placeholder
  // names "None" and "New" (a save under them) rely on this current directory.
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

void TMainState::LoadChart(const std::string& fileName) {
  if (!QuerySave()) return;
  const TIniFile ini(fileName);  // a missing file reads as all defaults
  // One that exists but cannot be read would read as all defaults too, and a
  // later Save would write them over it: the chart stays as it was.
  if (ini.Exists() && !ini.Loaded()) throw EIniFileUnreadable(FormatText(kUnableToReadMessage, fileName));
  ChartFolder = FolderOf(fileName);
  FileName = fileName;
  Modified = false;
  ReadSeries(ini, Definition1->Name, *Definition1);
  ReadSeries(ini, Definition2->Name, *Definition2);
  UpdateCaption();
  RecomputeChart();
}

void TMainState::SaveChart(const std::string& fileName) {
  FileName = fileName;
  UpdateCaption();
  // Every key goes into the image and the file is replaced once: the same
  // result as writing key by key, and a failed save leaves the old file whole.
  TIniFile ini(fileName, /*autoUpdate=*/false);
  WriteSeries(ini, Definition1->Name, *Definition1);
  WriteSeries(ini, Definition2->Name, *Definition2);
  ini.UpdateFile();
  Modified = false;
}

bool TMainState::QuerySave() {
  if (!Modified) return true;
  switch (Dialogs.Confirm(FormatText(kSavePromptMessage, FileName))) {
    case TConfirmAnswer::Cancel:
      return false;  // Modified stays, so the next close or Open asks again
    case TConfirmAnswer::No:
      Modified = false;
      return true;
    case TConfirmAnswer::Yes:
      break;
  }
  if (Unnamed()) {
    // Never under a made-up name: ask for one; cancelling it cancels the prompt.
    std::string name;
    if (!Dialogs.SaveFileName(name)) return false;
    SaveChart(name);
  } else {
    SaveChart(FileName);
  }
  Modified = false;
  return true;
}

void TMainState::New() {
  if (!QuerySave()) return;
  FileName = kNewFileName;
  Chart.Series(0).Clear();
  Chart.Series(1).Clear();
  AdaptivePlots[0].reset();
  AdaptivePlots[1].reset();
  Modified = false;
  for (TExpression* definition : {Definition1.get(), Definition2.get()}) {
    ResetDefinitionFields(*definition);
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
