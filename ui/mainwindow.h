#pragma once
// Form1: the main window. It owns the core's state, implements the user-dialogs
// interface with Qt's boxes and file dialogs, and runs every command inside one
// wrapper that shows what escapes it in the error box.
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "app/userdialogs.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPrinter;
class TAboutBox;
class TConstantsPanel;
class TEqualScales;
class TFinderPanel;
class TTracer;
class TExpressionDlg;
class TFolderSystem;
class TFuncNotesDlg;
class TMainState;
class TNavNotesDlg;
class TPlotChart;
class TResampler;

// The title of message and error boxes.
inline constexpr const char* kApplicationTitle = "Zephal";
inline constexpr const char* kHomePage = "https://zephal.example.org";
inline constexpr int kFooterHeight = 17;
inline constexpr const char* kOpenDialogTitle = "Select a graphic file";
inline constexpr const char* kOpenDialogFilter = "Graphic Plots (*.grf);;All files (*)";
inline constexpr const char* kSaveDialogTitle = "Specify a graphics output file";
inline constexpr const char* kSaveDialogFilter = "Graphics plot files (*.grf);;All files (*)";
inline constexpr const char* kPrintSetupTitle = "Print Setup";
inline constexpr const char* kExportDialogTitle = "Export picture";
inline constexpr const char* kExportDialogFilter =
    "PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf);;BMP picture (*.bmp)";
inline constexpr const char* kExportSizeCaption = "Si&ze in pixels:";
inline constexpr int kMaxPictureSide = 20000;
// The status bar after a picture was written, with its full path.
inline constexpr const char* kPictureSavedMessage = "Picture saved as %s";
// Open recent keeps this many charts, the last opened first.
inline constexpr int kRecentChartCount = 8;
// What the error box says for failures that carry no message of their own.
inline constexpr const char* kOutOfMemoryMessage = "Out of memory";
inline constexpr const char* kUnknownErrorMessage = "An unknown error ended the command";

class TForm1 : public QMainWindow, public TUserDialogs {
  Q_OBJECT

 public:
  // programFolder holds "default.grf"; empty means the executable's folder.
  explicit TForm1(const QString& programFolder = QString());
  ~TForm1() override;

  void AttachDialogs(TExpressionDlg* expressionDlg, TAboutBox* aboutBox, TNavNotesDlg* navNotesDlg,
                     TFuncNotesDlg* funcNotesDlg);

  // The start-up initialisation: runs once, at the first activation or before
  // the first command, whichever comes first.
  void FormActivate();
  bool Initialized() const { return FInitialized; }

  // Before the first activation: the chart named on the command line (an
  // absolute path) replaces "default.grf".
  void OpenAtStart(const QString& chartFile);
  // The platform's folders and environment for the start-up; tests give their own.
  void UseFolders(const TFolderSystem& folders);
  // Open recent and a dropped file: LoadChart as Open does, after the save prompt.
  void OpenChart(const QString& fileName);
  // The charts of Open recent, the last opened first, from the user's settings.
  QStringList RecentCharts() const;

  TMainState& State() { return *FState; }
  TResampler& Resampler() { return *FResampler; }
  QPrinter& Printer() { return *FPrinter; }

  TPlotChart* Chart1 = nullptr;
  QLabel* StaticText1 = nullptr;
  // The status bar's text under the footer; menus' status tips cover it only while they are open.
  QLabel* StatusText1 = nullptr;
  // The views of the View menu (ui/viewmenu.cpp).
  TTracer* Tracer = nullptr;
  TEqualScales* EqualScales = nullptr;
  TFinderPanel* FinderPanel = nullptr;
  TConstantsPanel* ConstantsPanel = nullptr;

  // The user-dialogs interface over Qt.
  void ShowMessage(const std::string& text) override;
  TConfirmAnswer Confirm(const std::string& text) override;
  bool OpenFileName(const std::string& initialFolder, std::string& fileName) override;
  bool SaveFileName(std::string& fileName) override;
  void ResetExpressionDialog() override;

 public slots:
  void New1Click();
  void Open1Click();
  void Save1Click();
  void Saveas1Click();
  void PrintSetup1Click();
  void Print1Click();
  void ExportPicture1Click();
  void Exit1Click();
  void ExpressionSet11Click();
  void ExpressionSet21Click();
  void DefiningFunctions1Click();
  void Navigatingthechart1Click();
  void About1Click();
  void Savepic1Click();
  void Chart1Click(QPoint pos);
  void Chart1Resize();
  void StaticText1Click();
  void Trace1Click(bool on);
  void EqualScales1Click(bool on);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateChart();
  void CreateFooter();
  void CreateMenu();
  void CreateStatusBar();
  void CreateRecentMenu(QMenu* file);
  void FillRecentMenu();
  // Puts the chart a command chose first in Open recent, once it is the current chart.
  void RememberChosenChart();
  void CreateViewMenu();
  void CreateViews();
  // The views follow what a command changed.
  void AfterCommand();
  QAction* AddCommand(QMenu* menu, const char* name, const char* caption, void (TForm1::*command)());

  // Runs one command: what it raises shows in the error box, the caption
  // follows the state, and a wait cursor it started ends.
  void RunCommand(const std::function<void()>& command);
  void ShowError(const QString& message);
  void ShowPictureSaved(const QString& path);
  void SeriesCommand(int index);
  void BeginWait();
  void EndWait();

  QString FProgramFolder;
  QString FStartupChart;
  const TFolderSystem* FFolders = nullptr;
  std::string FChosenChart;  // what the last file dialog or drop named
  int FCommandDepth = 0;      // commands running, one inside another's modal loop
  QMenu* FRecentMenu = nullptr;
  bool FInitialized = false;
  bool FWaiting = false;
  QWidget* FClient = nullptr;
  std::unique_ptr<TMainState> FState;
  std::unique_ptr<QPrinter> FPrinter;
  TExpressionDlg* FExpressionDlg = nullptr;
  TAboutBox* FAboutBox = nullptr;
  TNavNotesDlg* FNavNotesDlg = nullptr;
  TFuncNotesDlg* FFuncNotesDlg = nullptr;
  QAction* FTraceAction = nullptr;
  QAction* FEqualScalesAction = nullptr;
  QMenu* FViewMenu = nullptr;
  // A constant being dragged or the view resampled: the finder table waits for a Find.
  bool FFindersWait = false;
  bool FAfterCommand = false;
  TResampler* FResampler = nullptr;
};
