// The View menu and the views behind it: tracing, equal scales, the finder
// table and the constants panel.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "app/finders.h"
#include "app/mainstate.h"
#include "ui/constantspanel.h"
#include "ui/equalscales.h"
#include "ui/finderpanel.h"
#include "ui/mainwindow.h"
#include "ui/plotchart.h"
#include "ui/tracing.h"

namespace {

constexpr const char* kEqualScalesKey = "View/EqualScales";
constexpr const char* kNothingToTraceText = "Nothing to trace: no curve is drawn.";

// The user's settings, where the window keeps the others.
QSettings UserSettings() { return QSettings(QStringLiteral("zephal"), QStringLiteral("zephal")); }

}  // namespace

// Has to run before CreateViews, which adds the panels' actions below the separator and uses
// FTraceAction and FEqualScalesAction. Both connect to toggled, not triggered, so setting the
// check from code runs the handlers too.
void TForm1::CreateViewMenu() {
  FViewMenu = menuBar()->addMenu(QStringLiteral("&View"));
  FViewMenu->setObjectName(QStringLiteral("View1"));
  FTraceAction = FViewMenu->addAction(QStringLiteral("&Trace"));
  FTraceAction->setObjectName(QStringLiteral("Trace1"));
  FTraceAction->setCheckable(true);
  FTraceAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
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
        // A series without a plotted definition has no T values; the tracer then uses X for
        // whatever points it finds.
        if (!d || !Plotted(*d)) return ts;
        try {
          TCurveFunction curve(*d);
          for (const TCurvePiece& piece : SampleAsDrawn(*FState, series, curve))
            for (const TCurvePoint& p : piece) ts.push_back(p.T);
        } catch (const std::exception&) {
          // A partly filled list is dropped, as its T values would not match the drawn points.
          ts.clear();  // the chart's own recompute reports the error
        }
        return ts;
      },
      [this](const QString& text) { StatusText1->setText(text); });
  connect(Tracer, &TTracer::Stopped, this, [this] {
    // Tracing can end without the menu, by Escape or when no points are left, so the check is
    // cleared here. Blocking the signal keeps that from calling Trace1Click and Stop again.
    const QSignalBlocker block(FTraceAction);
    FTraceAction->setChecked(false);
  });

  EqualScales = new TEqualScales(*Chart1);

  FinderPanel = new TFinderPanel(
      *Chart1,
      [this](bool inView, std::vector<TFinderResult>& results) {
        // The finders change nothing the views show: no refresh after them.
        const bool refreshing = FAfterCommand;
        // With the flag set, AfterCommand returns at once; otherwise it would run the visible
        // finder panel again from inside its own run.
        FAfterCommand = true;
        RunCommand([&] {
          std::optional<TChartView> view;
          if (inView)
            view = TChartView{Chart1->xAxis->range().lower, Chart1->xAxis->range().upper,
                              Chart1->yAxis->range().lower, Chart1->yAxis->range().upper};
          results = AnalyzeCurves(*FState, view);
        });
        // Puts back the earlier value, not false: when AfterCommand itself started this run, the
        // flag must stay set until AfterCommand is done.
        FAfterCommand = refreshing;
      },
      this);
  addDockWidget(Qt::RightDockWidgetArea, FinderPanel);
  FinderPanel->hide();
  QAction* finder = FinderPanel->toggleViewAction();
  finder->setObjectName(QStringLiteral("Finders1"));
  finder->setText(QStringLiteral("&Roots, Extrema and Intersections"));
  FViewMenu->addAction(finder);
  // Reacts to triggered, so the finders run when the user picks the menu entry, not when code
  // shows or hides the panel.
  connect(finder, &QAction::triggered, this, [this](bool shown) {
    if (shown) FinderPanel->Run();
  });

  ConstantsPanel = new TConstantsPanel(
      *FState,
      [this](const std::function<void()>& change) {
        // While a constant changes, AfterCommand still updates the tracer and the constants panel
        // but leaves the finders alone.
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

// Start may refuse, when neither series has points. The check is then taken back with signals
// blocked, so this handler is not entered a second time, and the status bar says why.
void TForm1::Trace1Click(bool on) {
  if (!on) {
    Tracer->Stop();
    return;
  }
  if (Tracer->Start()) return;
  const QSignalBlocker block(FTraceAction);
  FTraceAction->setChecked(false);
  StatusText1->setText(QString::fromUtf8(kNothingToTraceText));
}

// Also runs at start-up when CreateViews restores a stored true, so EqualScales must exist by
// then. A stored false changes nothing on the unchecked action and does not get here.
void TForm1::EqualScales1Click(bool on) {
  EqualScales->SetEnabled(on);
  UserSettings().setValue(QString::fromLatin1(kEqualScalesKey), on);
}

// Brings the views up to date with the state. FAfterCommand keeps a command run from in here from
// starting another round.
void TForm1::AfterCommand() {
  if (FAfterCommand || !Tracer) return;
  FAfterCommand = true;
  Tracer->PointsChanged();
  ConstantsPanel->Refresh();
  // A hidden finder panel is skipped to save the work; choosing it in the menu runs it afresh.
  if (!FFindersWait && FinderPanel->isVisible()) FinderPanel->Run();
  FAfterCommand = false;
}
