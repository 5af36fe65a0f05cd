/*
 * Turns menu items, drops, clicks on the chart and window events into calls on FState, and answers
 * its questions with dialogs. Work that can fail goes through RunCommand, which reports
 * exceptions, ends the wait cursor, updates the title and refreshes the views through
 * AfterCommand. The first activation, or a command that comes before it, runs the start-up once.
 * FChosenChart carries a picked file name until the outermost command ends, when it joins the
 * recent list if FState really has that file. FAfterCommand and FFindersWait keep the refresh from
 * looping or running the finders too often.
 */
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <new>

#include "app/finders.h"
#include "app/folders.h"
#include "app/mainstate.h"
#include "app/numtext.h"
#include "dialogs/aboutbox.h"
#include "dialogs/expressiondlg.h"
#include "dialogs/notesdlg.h"
#include "ui/chartoutput.h"
#include "ui/chartrules.h"
#include "ui/constantspanel.h"
#include "ui/equalscales.h"
#include "ui/finderpanel.h"
#include "ui/plotchart.h"
#include "ui/resampler.h"
#include "ui/tracing.h"

namespace {

constexpr int kDesignWidth = 849;
constexpr int kDesignHeight = 587;

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(const char* text) { return QString::fromUtf8(text); }

// A message as it is: shown as plain text (a name holding markup stays that
// text), every line end a line break, a NUL byte visible as \0.
QString MessageText(const std::string& text) {
  // A \r before \n is dropped because the \n that follows is copied anyway, while a lone \r
  // becomes \n: "a\r\nb\rc" turns into "a\nb\nc".
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0') shown += "\\0";
    else if (text[i] == '\r') shown += (i + 1 < text.size() && text[i + 1] == '\n') ? "" : "\n";
    else shown += text[i];
  }
  return QString::fromStdString(shown);
}

// QMessageBox guesses the format by default and would render text that looks like markup, so the
// format is fixed before the box opens.
void ShowPlainBox(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

constexpr const char* kEqualScalesKey = "View/EqualScales";
constexpr const char* kNothingToTraceText = "Nothing to trace: no curve is drawn.";

// The user's settings: $XDG_CONFIG_HOME/zephal/zephal.conf.
QSettings UserSettings() { return QSettings(QStringLiteral("zephal"), QStringLiteral("zephal")); }

constexpr const char* kRecentKey = "RecentCharts";

// The one local chart file among the dragged things, or empty.
QString DroppedChart(const QMimeData* data) {
  // Only the name is tested, not whether the file exists: "Plot.GRF" passes, "plot.grf.bak" has
  // the suffix "bak" and gives an empty string, as do two files dragged together.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo(path).suffix().compare(QLatin1String("grf"), Qt::CaseInsensitive) == 0 ? path : QString();
}

}  // namespace
// An empty programFolder means the folder of the running program. The system's folders serve
// unless UseFolders replaces them before the start-up.
TForm1::TForm1(const QString& programFolder)
    : FProgramFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder),
      FFolders(&SystemFolders()) {
  setObjectName(QStringLiteral("Form1"));
  resize(kDesignWidth, kDesignHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The order counts: the chart step makes the client area that holds the footer, and the menu and
  // status bar steps make the actions and the label that CreateViews connects to.
  CreateChart();
  CreateFooter();
  CreateMenu();
  CreateStatusBar();
  setAcceptDrops(true);
  // The state draws on the chart and comes back to this window for its messages, questions and
  // file names.
  FState = std::make_unique<TMainState>(nullptr, *Chart1, *this);
  // Adaptive curves follow the view; before the start-up nothing is plotted.
  FResampler = new TResampler(
      *Chart1,
      [this](const TSampleView& view) {
        // Without this test RunCommand would itself trigger the start-up, merely because the view
        // changed.
        if (!FInitialized) return;
        // Following the view must not rerun the finders after each resampling. RunCommand handles
        // the command's exceptions itself, so the flag is cleared afterwards, and it returns only
        // when the command is done, so the reference to view stays valid.
        FFindersWait = true;
        RunCommand([this, &view] { FState->ResampleAdaptive(view); });
        FFindersWait = false;
      },
      this);
  FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Comes after the state and the chart, which the views hold by reference.
  CreateViews();
  setWindowTitle(Q(FState->Caption));
}

// Defined here, where TMainState and QPrinter are complete types, as unique_ptr needs in order to
// delete them.
TForm1::~TForm1() = default;

void TForm1::CreateChart() {
  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(FClient);
  // No layout manages the client area: eventFilter sees its resizes and Chart1Resize places the
  // chart and the footer by hand.
  FClient->installEventFilter(this);
  Chart1 = new TPlotChart(FClient);
  connect(Chart1, &TPlotChart::Clicked, this, &TForm1::Chart1Click);
}

void TForm1::CreateFooter() {
  StaticText1 = new QLabel(Q(kCopyrightNotice) + QStringLiteral("  -  ") + Q(kHomePage), FClient);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setAlignment(Qt::AlignCenter);
  StaticText1->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  StaticText1->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter picks up the mouse release instead.
  StaticText1->installEventFilter(this);
}

// Returns the action, which the menu owns, so that a caller can chain a shortcut to it.
QAction* TForm1::AddCommand(QMenu* menu, const char* name, const char* caption, void (TForm1::*command)()) {
  QAction* action = menu->addAction(Q(caption));
  action->setObjectName(Q(name));
  connect(action, &QAction::triggered, this, command);
  return action;
}

// Every menu and item has an access key, unique within its menu.
void TForm1::CreateMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  AddCommand(file, "New1", "&New", &TForm1::New1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  AddCommand(file, "Open1", "&Open...", &TForm1::Open1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Called at this point so that the submenu stands between Open and Save.
  CreateRecentMenu(file);
  AddCommand(file, "Save1", "&Save", &TForm1::Save1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AddCommand(file, "Saveas1", "Save &as...", &TForm1::Saveas1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator()->setObjectName(QStringLiteral("N1"));
  AddCommand(file, "PrintSetup1", "Print Set&up...", &TForm1::PrintSetup1Click);
  AddCommand(file, "Print1", "&Print", &TForm1::Print1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  AddCommand(file, "ExportPicture1", "&Export picture...", &TForm1::ExportPicture1Click);
  file->addSeparator()->setObjectName(QStringLiteral("N2"));
  AddCommand(file, "Exit1", "E&xit", &TForm1::Exit1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* expressions = menuBar()->addMenu(QStringLiteral("&Data Expressions"));
  expressions->setObjectName(QStringLiteral("ExpressionSets1"));
  AddCommand(expressions, "ExpressionSet11", "Series &1", &TForm1::ExpressionSet11Click);
  AddCommand(expressions, "ExpressionSet21", "Series &2", &TForm1::ExpressionSet21Click);

  // Called here to place View between Data Expressions and Help. CreateViews adds the entries for
  // the two panels later, when the panels exist.
  CreateViewMenu();

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("About1"));
  AddCommand(help, "DefiningFunctions1", "&Defining Functions", &TForm1::DefiningFunctions1Click)
      ->setShortcut(QKeySequence(Qt::Key_F1));
  AddCommand(help, "Navigatingthechart1", "&Navigating the chart", &TForm1::Navigatingthechart1Click);
  AddCommand(help, "About2", "&About", &TForm1::About1Click);

  // A command right on the menu bar, without a submenu.
  QAction* savePic = menuBar()->addAction(QStringLiteral("&Save pic"));
  savePic->setObjectName(QStringLiteral("Savepic1"));
  connect(savePic, &QAction::triggered, this, &TForm1::Savepic1Click);
}

// The series and help commands open these dialogs without testing the pointers, so they must be
// attached before such a command runs and must live as long as the window uses them.
void TForm1::AttachDialogs(TExpressionDlg* expressionDlg, TAboutBox* aboutBox, TNavNotesDlg* navNotesDlg,
                           TFuncNotesDlg* funcNotesDlg) {
  FExpressionDlg = expressionDlg;
  FAboutBox = aboutBox;
  FNavNotesDlg = navNotesDlg;
  FFuncNotesDlg = funcNotesDlg;
}

// --- start-up and the command wrapper

void TForm1::FormActivate() {
  // Activation, the timer set in showEvent and RunCommand can each lead here; only the first call
  // does anything.
  if (FInitialized) return;
  // Set before RunCommand, which calls this method while the flag is false and would otherwise
  // recurse without end.
  FInitialized = true;
  RunCommand([this] {
    BeginWait();
    // Marks the chart from the command line as chosen, so that it enters the recent list like an
    // opened one if it loads.
    FChosenChart = FStartupChart.toStdString();
    FState->Initialize(ChooseStartFolders(FProgramFolder.toStdString(), FStartupChart.toStdString(), *FFolders));
  });
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !FInitialized) FormActivate();
  return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Without a window manager the window may never become active: the first
  // turn of the event loop after showing stands in for the activation.
  if (!FInitialized) QTimer::singleShot(0, this, &TForm1::FormActivate);
}

void TForm1::RunCommand(const std::function<void()>& command) {
  // A command that arrives before the window was ever active runs the start-up first, so that it
  // finds an initialized state.
  if (!FInitialized) FormActivate();
  // Counts nested commands, for instance a resampling that happens while another command's dialog
  // is open.
  ++FCommandDepth;
  try {
    command();
  } catch (const std::bad_alloc&) {
    // The handlers go from special to general: bad_alloc derives from std::exception and would be
    // caught there if that handler came first.
    ShowError(Q(kOutOfMemoryMessage));
  } catch (const Exception& error) {
    ShowError(MessageText(error.Message));  // what() would end at a NUL byte
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowError(Q(kUnknownErrorMessage));
  }
  // A command that runs inside another's dialog (a redraw) leaves its chart alone.
  if (--FCommandDepth == 0) RememberChosenChart();
  // Reached after success and failure alike, so a command may call BeginWait and never end it
  // itself.
  EndWait();
  setWindowTitle(Q(FState->Caption));
  AfterCommand();
}

void TForm1::ShowError(const QString& message) {
  // The box needs the normal cursor. The wait cursor returns afterwards only if it was showing
  // before, as the interrupted work goes on; ShowMessage and Confirm do the same.
  const bool waiting = FWaiting;
  EndWait();
  QMessageBox box(QMessageBox::Critical, Q(kApplicationTitle), message, QMessageBox::Ok, this);
  ShowPlainBox(box);
  if (waiting) BeginWait();
}

void TForm1::BeginWait() {
  // Qt stacks override cursors. The flag allows one at a time, so two calls of BeginWait followed
  // by one EndWait still bring back the normal cursor.
  if (FWaiting) return;
  FWaiting = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::EndWait() {
  if (!FWaiting) return;
  FWaiting = false;
  QApplication::restoreOverrideCursor();
}

// --- the user-dialogs interface

void TForm1::ShowMessage(const std::string& text) {
  const bool waiting = FWaiting;
  EndWait();
  QMessageBox box(QMessageBox::NoIcon, Q(kApplicationTitle), MessageText(text), QMessageBox::Ok, this);
  ShowPlainBox(box);
  if (waiting) BeginWait();
}

// Escape and closing the box count as Cancel, and so does any answer other than Yes or No.
TConfirmAnswer TForm1::Confirm(const std::string& text) {
  const bool waiting = FWaiting;
  EndWait();
  QMessageBox box(QMessageBox::Question, Q(kApplicationTitle), MessageText(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (waiting) BeginWait();
  if (answer == QMessageBox::Yes) return TConfirmAnswer::Yes;
  if (answer == QMessageBox::No) return TConfirmAnswer::No;
  return TConfirmAnswer::Cancel;
}

// Returns false and leaves fileName untouched when the user cancels.
bool TForm1::OpenFileName(const std::string& initialFolder, std::string& fileName) {
  QFileDialog dialog(this, Q(kOpenDialogTitle), Q(initialFolder), Q(kOpenDialogFilter));
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a name typed for a missing file still loads
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  // Only a candidate for the recent list: RememberChosenChart drops it unless the state ends up
  // with this very name.
  FChosenChart = fileName;
  BeginWait();  // the load follows
  return true;
}

bool TForm1::SaveFileName(std::string& fileName) {
  QFileDialog dialog(this, Q(kSaveDialogTitle), QString(), Q(kSaveDialogFilter));
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog does not ask about an existing file but returns its name like any other, so such a
  // question is up to the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets this one: "wave" becomes "wave.grf".
  dialog.setDefaultSuffix(QStringLiteral("grf"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  FChosenChart = fileName;
  return true;
}

void TForm1::ResetExpressionDialog() {
  // Only the fields matter here: the core sets each definition's AutoScale itself.
  if (FExpressionDlg && FState->Definition1) FExpressionDlg->ResetDialog(*FState->Definition1);
}

// --- the file commands and the close request

void TForm1::New1Click() {
  RunCommand([this] { FState->New(); });
}

void TForm1::Open1Click() {
  RunCommand([this] { FState->Open(); });
}

void TForm1::Save1Click() {
  RunCommand([this] { FState->Save(); });
}

void TForm1::Saveas1Click() {
  RunCommand([this] { FState->SaveAs(); });
}

// Closing the window leads to closeEvent, so Exit asks the same question as the window's own close
// button.
void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // Starts as false so that an exception in CloseQuery, which RunCommand reports, leaves the
  // window open.
  bool canClose = false;
  RunCommand([&] { canClose = FState->CloseQuery(); });
  if (canClose) event->accept();
  else event->ignore();
}

// --- the series commands

void TForm1::ExpressionSet11Click() { SeriesCommand(1); }
void TForm1::ExpressionSet21Click() { SeriesCommand(2); }

void TForm1::SeriesCommand(int index) {
  RunCommand([this, index] {
    // Counts the series from 1, unlike the tracer's callback in CreateViews, which counts from 0.
    TExpression& definition = index == 1 ? *FState->Definition1 : *FState->Definition2;
    FExpressionDlg->setWindowTitle(index == 1 ? QStringLiteral("Series 1") : QStringLiteral("Series 2"));
    if (definition.Defined) {
      // Both series share one dialog, so a defined series loads its own fields before the dialog
      // opens; its title, if any, replaces the plain "Series 1" or "Series 2".
      FExpressionDlg->WriteToDialog(definition);
      if (!definition.Title.empty()) FExpressionDlg->setWindowTitle(Q(definition.Title));
    }
    // Without this an undefined second series would show whatever the dialog's last use left in
    // the fields.
    if (index == 2 && !definition.Defined) FExpressionDlg->ResetDialog(definition);
    if (FExpressionDlg->exec() != QDialog::Accepted) return;
    BeginWait();
    // The fields reach the definition only through this callback, which SeriesAccepted is given to
    // call; after Cancel the definition stays as it was.
    FState->SeriesAccepted(definition, [this, &definition] { FExpressionDlg->ReadFromDialog(definition); });
  });
}

// --- help

void TForm1::DefiningFunctions1Click() {
  RunCommand([this] { FFuncNotesDlg->exec(); });
}

void TForm1::Navigatingthechart1Click() {
  RunCommand([this] { FNavNotesDlg->exec(); });
}

void TForm1::About1Click() {
  RunCommand([this] { FAboutBox->exec(); });
}

// --- the chart's commands

void TForm1::Chart1Click(QPoint pos) {
  RunCommand([this, pos] {
    for (int index = 0; index < TPlotChart::kSeriesCount; ++index) {
      // Gives the index of the drawn point that was hit, or -1. The loop does not stop at a hit,
      // so where both curves pass under the mouse two messages follow one another.
      const int hit = Chart1->SeriesHitTest(index, pos);
      if (hit == -1) continue;
      const TPlotSeries& series = Chart1->PlotSeries(index);
      const QPointF point = series.Point(static_cast<std::size_t>(hit));
      ShowMessage(ClickMessage(series.Name().toStdString(), point.x(), point.y()));
    }
  });
}

void TForm1::Chart1Resize() {
  const QSize client = FClient->size();
  StaticText1->setGeometry(0, client.height() - kFooterHeight, client.width(), kFooterHeight);
  // The footer takes its strip from the height first; in a very low window the chart's area stops
  // at zero instead of going negative.
  const QSize area(client.width(), std::max(0, client.height() - kFooterHeight));
  // Beside a dock the chart centres in the room left to it, not on the whole window.
  const int frame = frameGeometry().width() - width();
  // A client area narrower than the window means that a dock takes room. With a window 849 wide
  // and 8 pixels of frame, a client width of 600 centres on 608, and the full width centres on
  // 857.
  const int centreOn = client.width() < width() ? client.width() + frame : frameGeometry().width();
  Chart1->setGeometry(SquareChartGeometry(area, centreOn));
}

void TForm1::Savepic1Click() {
  RunCommand([this] {
    SaveChartPicture(*Chart1, Q(kPictureFileName));
    // The current directory may be the user's data folder: say where the picture went.
    ShowPictureSaved(QDir::current().absoluteFilePath(Q(kPictureFileName)));
  });
}

void TForm1::Print1Click() {
  // Uses the same printer object as the set-up dialog, so the choices made there hold for later
  // prints.
  RunCommand([this] { PrintChart(*Chart1, *FPrinter); });
}

void TForm1::PrintSetup1Click() {
  RunCommand([this] {
    QPrintDialog dialog(FPrinter.get(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.setWindowTitle(Q(kPrintSetupTitle));
    // The dialog only chooses printer, paper and orientation: its button must not say Print.
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(tr("OK"));
    // The result is not needed: an accepted dialog has already put its choices into FPrinter, and
    // nothing is printed here.
    dialog.exec();
  });
}

void TForm1::StaticText1Click() { QDesktopServices::openUrl(QUrl(Q(kHomePage))); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Watches the client area and the footer label. Events are passed on to the base class, so
  // neither widget loses any.
  if (watched == FClient && event->type() == QEvent::Resize) Chart1Resize();
  if (watched == StaticText1 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    StaticText1Click();
  return QMainWindow::eventFilter(watched, event);
}

// The View menu and the views behind it: tracing, equal scales, the finder
// table and the constants panel.

void TForm1::CreateViewMenu() {
  FViewMenu = menuBar()->addMenu(QStringLiteral("&View"));
  FViewMenu->setObjectName(QStringLiteral("View1"));
  FTraceAction = FViewMenu->addAction(QStringLiteral("&Trace"));
  FTraceAction->setObjectName(QStringLiteral("Trace1"));
  FTraceAction->setCheckable(true);
  FTraceAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  // Connected to toggled, which also fires when code changes the check mark. CreateViews relies on
  // that to apply the stored equal scales setting, and code that only corrects the Trace mark has
  // to block the signal.
  connect(FTraceAction, &QAction::toggled, this, &TForm1::Trace1Click);
  FEqualScalesAction = FViewMenu->addAction(QStringLiteral("&Equal scales"));
  FEqualScalesAction->setObjectName(QStringLiteral("EqualScales1"));
  FEqualScalesAction->setCheckable(true);
  connect(FEqualScalesAction, &QAction::toggled, this, &TForm1::EqualScales1Click);
  FViewMenu->addSeparator();
}

void TForm1::CreateViews() {
  Tracer = new TTracer(
      *Chart1,
      [this](int series) {
        // The drawn points' T, from the same sampling that drew them.
        std::vector<double> ts;
        const TExpression* d = series == 0 ? FState->Definition1.get() : FState->Definition2.get();
        // An unplotted series has no drawn points and so gives an empty list.
        if (!d || !Plotted(*d)) return ts;
        try {
          TCurveFunction curve(*d);
          for (const TCurvePiece& piece : SampleAsDrawn(*FState, series, curve))
            for (const TCurvePoint& p : piece) ts.push_back(p.T);
        } catch (const std::exception&) {
          // Drops a partly filled list, which would no longer match the drawn points one to one.
          ts.clear();  // the chart's own recompute reports the error
        }
        return ts;
      },
      [this](const QString& text) { StatusText1->setText(text); });
  connect(Tracer, &TTracer::Stopped, this, [this] {
    // The tracer has stopped already; unblocked, clearing the mark would call Trace1Click and stop
    // it again.
    const QSignalBlocker block(FTraceAction);
    FTraceAction->setChecked(false);
  });

  EqualScales = new TEqualScales(*Chart1);

  FinderPanel = new TFinderPanel(
      *Chart1,
      [this](bool inView, std::vector<TFinderResult>& results) {
        // The finders change nothing the views show: no refresh after them.
        const bool refreshing = FAfterCommand;
        // Makes the AfterCommand at the end of RunCommand return at once. Otherwise it would run
        // the visible finder panel, which calls this function again, and so on without end.
        FAfterCommand = true;
        RunCommand([&] {
          // Left empty, it asks for the whole ranges.
          std::optional<TChartView> view;
          if (inView)
            view = TChartView{Chart1->xAxis->range().lower, Chart1->xAxis->range().upper,
                              Chart1->yAxis->range().lower, Chart1->yAxis->range().upper};
          // If the analysis throws, the assignment never happens and results stays as the panel
          // passed it, that is, empty.
          results = AnalyzeCurves(*FState, view);
        });
        FAfterCommand = refreshing;
      },
      this);
  addDockWidget(Qt::RightDockWidgetArea, FinderPanel);
  FinderPanel->hide();
  // The dock's own checkable action, so the mark in the menu also clears when the user closes the
  // panel by its title bar.
  QAction* finder = FinderPanel->toggleViewAction();
  finder->setObjectName(QStringLiteral("Finders1"));
  finder->setText(QStringLiteral("&Roots, Extrema and Intersections"));
  FViewMenu->addAction(finder);
  // Uses triggered, so this runs when the user picks the item. While the panel stays open,
  // AfterCommand keeps its table up to date.
  connect(finder, &QAction::triggered, this, [this](bool shown) {
    if (shown) FinderPanel->Run();
  });

  ConstantsPanel = new TConstantsPanel(
      *FState,
      [this](const std::function<void()>& change) {
        // A changed constant still refreshes the tracer and this panel through AfterCommand, but
        // does not rerun the finders.
        FFindersWait = true;
        RunCommand(change);
        FFindersWait = false;
      },
      this);
  addDockWidget(Qt::RightDockWidgetArea, ConstantsPanel);
  ConstantsPanel->hide();
  QAction* constants = ConstantsPanel->toggleViewAction();
  constants->setObjectName(QStringLiteral("Constants1"));
  constants->setText(QStringLiteral("&Constants"));
  FViewMenu->addAction(constants);
  // Shown at the width its rows need, so the chart keeps most of the window.
  connect(constants, &QAction::triggered, this, [this](bool shown) {
    if (shown) resizeDocks({ConstantsPanel}, {ConstantsPanel->sizeHint().width()}, Qt::Horizontal);
  });

  // Remembered from the last run; set here so the toggle applies it.
  FEqualScalesAction->setChecked(UserSettings().value(QString::fromLatin1(kEqualScalesKey), false).toBool());
}

void TForm1::Trace1Click(bool on) {
  if (!on) {
    Tracer->Stop();
    return;
  }
  // Start returns false when there is no curve to follow; the mark is then taken back without a
  // signal, and the status bar says why.
  if (Tracer->Start()) return;
  const QSignalBlocker block(FTraceAction);
  FTraceAction->setChecked(false);
  StatusText1->setText(QString::fromUtf8(kNothingToTraceText));
}

void TForm1::EqualScales1Click(bool on) {
  EqualScales->SetEnabled(on);
  // Also runs when CreateViews restores a stored true, which just writes the same value again.
  UserSettings().setValue(QString::fromLatin1(kEqualScalesKey), on);
}

void TForm1::AfterCommand() {
  // Stops a refresh from starting another one, and skips commands that run before CreateViews has
  // made the views.
  if (FAfterCommand || !Tracer) return;
  FAfterCommand = true;
  Tracer->PointsChanged();
  ConstantsPanel->Refresh();
  // Run only while visible: this repeats the whole analysis, and a hidden panel is filled when the
  // user opens it.
  if (!FFindersWait && FinderPanel->isVisible()) FinderPanel->Run();
  FAfterCommand = false;
}

// The files from outside: the chart named on the command line, Open recent,
// a chart file dropped on the window, File > Export picture..., and the status
// bar's note of where a picture went.

void TForm1::OpenAtStart(const QString& chartFile) { FStartupChart = chartFile; }

// Keeps a pointer, so folders must outlive its use. FormActivate reads it for the start folders,
// so a call after the start-up no longer affects them.
void TForm1::UseFolders(const TFolderSystem& folders) { FFolders = &folders; }

void TForm1::OpenChart(const QString& fileName) {
  // The command holds its own copy of the name, since the menu action that supplied it may be
  // deleted when the recent menu is refilled at the command's end.
  RunCommand([this, fileName] {
    BeginWait();
    const std::string chart = fileName.toStdString();
    // The same string goes to LoadChart, so that RememberChosenChart can compare it with the
    // state's file name.
    FChosenChart = chart;
    FState->LoadChart(chart);
  });
}

QStringList TForm1::RecentCharts() const { return UserSettings().value(QLatin1String(kRecentKey)).toStringList(); }

void TForm1::CreateRecentMenu(QMenu* file) {
  FRecentMenu = file->addMenu(QStringLiteral("Open &recent"));
  FRecentMenu->setObjectName(QStringLiteral("OpenRecent1"));
  FRecentMenu->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  FillRecentMenu();
}

void TForm1::FillRecentMenu() {
  // Rebuilds the whole menu, as one opened chart can shift the number of every entry.
  FRecentMenu->clear();
  const QStringList charts = RecentCharts();
  for (int i = 0; i < charts.size(); ++i) {
    // Access keys 1 to 9; an ampersand in a path is no access key.
    QString caption = charts[i];
    // Doubled before the access key is added, or that key's own ampersand would be doubled too. As
    // third entry, "/a/R&D.grf" becomes "&3 /a/R&&D.grf" and shows as "3 /a/R&D.grf".
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (i < 9) caption = QStringLiteral("&%1 ").arg(i + 1) + caption;
    QAction* action = FRecentMenu->addAction(caption);
    action->setObjectName(QStringLiteral("RecentChart%1").arg(i + 1));
    const QString chart = charts[i];
    connect(action, &QAction::triggered, this, [this, chart] { OpenChart(chart); });
  }
  FRecentMenu->setEnabled(!charts.isEmpty());
}

void TForm1::RememberChosenChart() {
  const std::string chosen = std::move(FChosenChart);
  // A moved-from string may hold anything, so it is cleared; each choice is considered once, even
  // if its load failed.
  FChosenChart.clear();
  // The names differ when the load or save did not take effect, and such a file is not remembered.
  if (chosen.empty() || !FState || FState->FileName != chosen) return;
  const QString chart = QFileInfo(QString::fromStdString(chosen)).absoluteFilePath();
  QStringList charts = RecentCharts();
  // Removing before prepending moves a known chart to the front without a duplicate: opening c
  // with a, b, c listed gives c, a, b.
  charts.removeAll(chart);
  charts.prepend(chart);
  while (charts.size() > kRecentChartCount) charts.removeLast();
  QSettings settings = UserSettings();
  settings.setValue(QLatin1String(kRecentKey), charts);
  FillRecentMenu();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here brings no drop, so the user sees at once that the window
  // takes no such file.
  if (!DroppedChart(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString chart = DroppedChart(event->mimeData());
  if (chart.isEmpty()) return;
  event->acceptProposedAction();
  // The save prompt waits until the drag has ended: a box inside the drop
  // would hold the program the file came from.
  QTimer::singleShot(0, this, [this, chart] { OpenChart(chart); });
}

void TForm1::CreateStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  StatusText1 = new QLabel(statusBar());
  StatusText1->setObjectName(QStringLiteral("StatusText1"));
  // The stretch of 1 gives the label the free width of the bar. The tracer writes to the same
  // label, so its text and the note on a saved picture replace each other.
  statusBar()->addWidget(StatusText1, 1);
}

void TForm1::ShowPictureSaved(const QString& path) {
  StatusText1->setText(QString::fromStdString(FormatText(kPictureSavedMessage, path.toStdString())));
}

// File > Export picture...: the chart as the window shows it, at its size.
void TForm1::ExportPicture1Click() {
  RunCommand([this] {
    QFileDialog dialog(this, QString::fromLatin1(kExportDialogTitle), QString(),
                       QString::fromLatin1(kExportDialogFilter));
    dialog.setObjectName(QStringLiteral("ExportDialog1"));
    // Qt's own dialog is needed here, because the row for the size is added to its layout further
    // down.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Offered beside the chart, under its name.
    const std::string& chart = State().FileName;
    const QFileInfo chartFile(QString::fromStdString(chart));
    // Takes off only the last extension: "wave.v2.grf" offers "wave.v2.png".
    const QString base = State().Unnamed() ? QStringLiteral("chart") : chartFile.completeBaseName();
    dialog.setDirectory(State().Unnamed() ? QDir::currentPath() : chartFile.absolutePath());
    dialog.selectFile(base + QStringLiteral(".png"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // The type chosen in the list is the one a name without extension gets.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      const int star = filter.indexOf(QLatin1String("*."));
      // Takes the three characters after the first "*.": in "PNG (*.png)" the star is at 5, so
      // mid(7, 3) gives "png". A filter added later needs a first extension of three letters.
      if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2, 3));
    });
    // The size, the chart's own unless the user asks for another, in a row below the file type.
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    width->setObjectName(QStringLiteral("ExportWidth1"));
    height->setObjectName(QStringLiteral("ExportHeight1"));
    // Must come before setValue: a spin box starts with the range 0 to 99 and would cut a width of
    // 600 down to 99.
    for (QSpinBox* side : {width, height}) side->setRange(1, kMaxPictureSide);
    width->setValue(Chart1->width());
    height->setValue(Chart1->height());
    // If the dialog had another kind of layout, the row would be left out, but the two boxes would
    // still supply the chart's own size.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* row = new QHBoxLayout;
      row->addWidget(width);
      row->addWidget(new QLabel(QStringLiteral("x"), &dialog));
      row->addWidget(height);
      row->addStretch();
      // Rows count from 0, so the row count is the index of the first free row below the dialog's
      // own.
      const int last = grid->rowCount();
      auto* caption = new QLabel(QString::fromLatin1(kExportSizeCaption), &dialog);
      caption->setBuddy(width);
      grid->addWidget(caption, last, 0);
      grid->addLayout(row, last, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // Made absolute so that the status bar shows the full path of the picture.
    const QString fileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // Starts only after the dialog has closed, so the user never picks a file under the wait
    // cursor.
    BeginWait();
    WriteChartFile(*Chart1, fileName, QSize(width->value(), height->value()));
    ShowPictureSaved(fileName);
  });
}
