// The main window: start-up, menu, the file and series commands, the close
// request and the error box, on real widgets answered by script.
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>

#include "tests/ui/window_testkit.h"

namespace {

using ::testing::ElementsAre;

// Drives the main window's commands and judges them by what they leave behind: the caption,
// State(), the chart's series and title lines, and the boxes and dialogs recorded in Modal.Seen.
// Each test begins with Start, given a chart text if a default chart is to be loaded. Answers are
// queued with Modal.Then before the Trigger that opens the dialogs, one answer for each dialog in
// the order they appear. Modal.Seen grows through the whole test, so its indexes also count the
// dialogs that DefineSeries opened.
TEST_F(WindowTest, StartWithoutDefaultChartShowsTheDesignState) {
  Start();
  EXPECT_EQ(Caption(), "Zephal V1.3");
  EXPECT_EQ(State().FileName, "None");
  EXPECT_FALSE(State().Modified);
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 0u);
  EXPECT_EQ(Chart().PlotSeries(1).Count(), 0u);
  EXPECT_EQ(Chart().TitleLines(), QStringList{"TChart"});
  EXPECT_EQ(QDir::currentPath(), QDir(Folder.path()).canonicalPath());
  EXPECT_TRUE(Modal.Seen.empty());
}

TEST_F(WindowTest, StartWithDefaultChartLoadsItOnce) {
  Start(kTwoCurvesChart);
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: default.grf");
  // FileName may hold a whole path, so only its last part is compared.
  EXPECT_EQ(QFileInfo(QString::fromStdString(State().FileName)).fileName(), "default.grf");
  EXPECT_FALSE(State().Modified);
  const std::size_t points1 = Chart().PlotSeries(0).Count();
  EXPECT_GT(points1, 100u);
  EXPECT_GT(Chart().PlotSeries(1).Count(), 100u);
  EXPECT_TRUE(Chart().LegendVisible());

  // A later activation does not initialise again.
  Chart().Series(0).Clear();
  // The series has just been emptied, so a second loading would show as a count above 100 instead
  // of 0. Both ways in are tried, the window event and the direct call.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&Form(), &activate);
  Form().FormActivate();
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 0u);
  EXPECT_TRUE(Modal.Seen.empty());
}

// The captions without their access keys (window_desktop_test checks those).
QString MenuCaption(const QAction* action) { return QString(action->text()).remove(QLatin1Char('&')); }

// Turns each entry of the menu bar into one string of object names and captions, with "-" for a
// separator. A moved, renamed or lost item then shows up as a difference in the string of its own
// menu.
TEST_F(WindowTest, MenuHasItsItemsInOrder) {
  Start();
  std::vector<std::string> items;
  for (QAction* top : Form().menuBar()->actions()) {
    std::string entry = MenuCaption(top).toStdString();
    // An entry with a submenu takes its name from the menu object, one without from the action
    // itself: Savepic1 is a command standing directly in the bar.
    if (top->menu()) {
      entry = top->menu()->objectName().toStdString() + " " + entry + ":";
      for (QAction* item : top->menu()->actions())
        entry += " " + (item->isSeparator() ? std::string("-") : item->objectName().toStdString() + "=" +
                                                                      MenuCaption(item).toStdString());
    } else {
      entry = top->objectName().toStdString() + " " + entry;
    }
    items.push_back(entry);
  }
  EXPECT_THAT(items,
              ElementsAre("File1 File: New1=New Open1=Open... OpenRecent1=Open recent Save1=Save "
                          "Saveas1=Save as... - PrintSetup1=Print Setup... Print1=Print "
                          "ExportPicture1=Export picture... - Exit1=Exit",
                          "ExpressionSets1 Data Expressions: ExpressionSet11=Series 1 ExpressionSet21=Series 2",
                          "View1 View: Trace1=Trace EqualScales1=Equal scales - "
                          "Finders1=Roots, Extrema and Intersections Constants1=Constants",
                          "About1 Help: DefiningFunctions1=Defining Functions "
                          "Navigatingthechart1=Navigating the chart About2=About",
                          "Savepic1 Save pic"));
  // MenuCaption removes the ampersands, so the access key has to be read from the action's own
  // text.
  EXPECT_EQ(Form().findChild<QAction*>("Exit1")->text(), "E&xit");
  struct {
    const char* Name;
    QKeySequence Keys;
  } const shortcuts[] = {{"New1", QKeySequence(QStringLiteral("Ctrl+N"))},
                         {"Open1", QKeySequence(QStringLiteral("Ctrl+O"))},
                         {"Save1", QKeySequence(QStringLiteral("Ctrl+S"))},
                         {"Saveas1", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
                         {"Print1", QKeySequence(QStringLiteral("Ctrl+P"))},
                         {"Exit1", QKeySequence(QStringLiteral("Ctrl+Q"))},
                         {"DefiningFunctions1", QKeySequence(QStringLiteral("F1"))},
                         {"Trace1", QKeySequence(QStringLiteral("Ctrl+T"))}};
  for (const auto& s : shortcuts)
    EXPECT_EQ(Form().findChild<QAction*>(s.Name)->shortcut(), s.Keys) << s.Name;
}

TEST_F(WindowTest, HelpCommandsShowTheirDialogs) {
  Start();
  const std::pair<const char*, const char*> commands[] = {
      {"DefiningFunctions1", "FuncNotesDlg"}, {"Navigatingthechart1", "NavNotesDlg"}, {"About2", "AboutBox"}};
  for (const auto& [command, dialog] : commands) {
    Modal.Then(Reject());
    Trigger(command);
    ASSERT_FALSE(Modal.Seen.empty());
    // An entry in Seen starts with the dialog's name up to the first bar; the rest, which holds
    // the title, is not compared here.
    EXPECT_EQ(Modal.Seen.back().substr(0, Modal.Seen.back().find('|')), dialog) << command;
  }
  EXPECT_FALSE(State().Modified);
}

TEST_F(WindowTest, SeriesOkDefinesAndRecomputesWithoutTouchingTheCaption) {
  Start();
  TSeriesFields parabola;
  parabola.Expression = "x^2";
  parabola.Title = "Parabola";
  DefineSeries("ExpressionSet11", parabola);
  // The series had no title yet when this dialog opened, so it came up under the general name.
  EXPECT_EQ(Modal.Seen.at(0), "ExpressionDlg|Series 1");
  EXPECT_TRUE(State().Modified);
  EXPECT_TRUE(State().Definition1->Defined);
  EXPECT_GT(Chart().PlotSeries(0).Count(), 5u);
  EXPECT_EQ(Chart().PlotSeries(0).Title(), "Parabola");
  EXPECT_EQ(Caption(), "Zephal V1.3");

  // Defined with a title: the dialog opens under that title; Cancel changes nothing.
  Modal.Then(Reject());
  Trigger("ExpressionSet11");
  EXPECT_EQ(Modal.Seen.at(1), "ExpressionDlg|Parabola");

  // Series 2, undefined: its dialog shows the reset fields, and the other series stays.
  Windows->ExpressionDlg->NbrPointsEdt->setText("7");
  Modal.Then([](QWidget* w) {
    auto* d = qobject_cast<TExpressionDlg*>(w);
    EXPECT_EQ(d->NbrPointsEdt->text(), "100");
    EXPECT_EQ(d->MaxVEdt->text(), "+10");
    EXPECT_EQ(d->SeriesTitleEdt->text(), "");
    d->reject();
  });
  Trigger("ExpressionSet21");
  EXPECT_EQ(Modal.Seen.at(2), "ExpressionDlg|Series 2");
  EXPECT_FALSE(State().Definition2->Defined);
  EXPECT_TRUE(State().Definition1->Defined);
  EXPECT_TRUE(Modal.Done());
}

// The bad number is found only after OK has been accepted, so the command opens two windows: the
// series dialog and then the error box.
TEST_F(WindowTest, ConversionErrorInTheDialogShowsTheErrorBoxAndSkipsTheRecompute) {
  Start();
  TSeriesFields bad;
  bad.NbrPoints = "abc";
  Modal.Then(FillSeries(bad));
  // A made-up address that is never dereferenced. It is not null, so the null expected below can
  // only come from the handler having run.
  const QCursor* cursorUnderBox = reinterpret_cast<const QCursor*>(1);
  Modal.Then([&cursorUnderBox](QWidget* w) {
    cursorUnderBox = QApplication::overrideCursor();  // no wait cursor over a box
    Press(QMessageBox::Ok)(w);
  });
  Trigger("ExpressionSet11");
  EXPECT_EQ(cursorUnderBox, nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(Modal.Seen.size(), 2u);
  EXPECT_EQ(Modal.Seen[1], "|Zephal|'abc' is not a valid integer value");
  // The failed conversion does not take the definition back: the series counts as defined and the
  // chart as modified, though no point was computed.
  EXPECT_TRUE(State().Modified);
  EXPECT_TRUE(State().Definition1->Defined);
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 0u);
  EXPECT_EQ(Chart().TitleLines(), QStringList{"TChart"});  // no recompute ran
}

TEST_F(WindowTest, ErrorDuringRecomputeIsShownAndTheWindowGoesOn) {
  Start();
  TSeriesFields failing;
  // The expression can be read but divides by zero at every x, so the error arises while computing
  // points and not while reading the formula.
  failing.Expression = "1/(x-x)";
  // Starts with a value other than the expected Critical, so the check fails if the handler never
  // sees the box.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Modal.Then(FillSeries(failing));
  Modal.Then([&icon](QWidget* w) {
    icon = qobject_cast<QMessageBox*>(w)->icon();
    Press(QMessageBox::Ok)(w);
  });
  Trigger("ExpressionSet11");
  ASSERT_EQ(Modal.Seen.size(), 2u);
  EXPECT_EQ(Modal.Seen[1], BoxEntry(kZeroDivideMessage));
  EXPECT_EQ(icon, QMessageBox::Critical);
  // The recompute got as far as the title lines; the next command works.
  EXPECT_EQ(Chart().TitleLines(), QStringList{"Plot of 1/(x-x)"});
  // Defining the same series again with the default fields replaces the failing formula and shows
  // that the error left nothing blocked.
  DefineSeries("ExpressionSet11", TSeriesFields{});
  EXPECT_GT(Chart().PlotSeries(0).Count(), 5u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, NewClearsTheChartAndNamesIt) {
  Start(kTwoCurvesChart);
  // A chart just loaded is unmodified, so New asks nothing and no answer is queued.
  Trigger("New1");
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: New");
  EXPECT_EQ(State().FileName, "New");
  EXPECT_FALSE(State().Modified);
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 0u);
  EXPECT_EQ(Chart().PlotSeries(1).Count(), 0u);
  EXPECT_TRUE(Chart().TitleLines().isEmpty());
  EXPECT_FALSE(Chart().PlotSeries(0).ShowInLegend());
  EXPECT_EQ(Windows->ExpressionDlg->NbrPointsEdt->text(), "100");

  // Save while "New": only the message, nothing written.
  QMessageBox::Icon icon = QMessageBox::Critical;
  Modal.Then([&icon](QWidget* w) {
    icon = qobject_cast<QMessageBox*>(w)->icon();
    Press(QMessageBox::Ok)(w);
  });
  Trigger("Save1");
  EXPECT_THAT(Modal.Seen, ElementsAre(BoxEntry(kNotYetNamedMessage)));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_FALSE(QFile::exists(Path("New")));
}

TEST_F(WindowTest, OkAfterNewDrawsBothDefinedSeriesAgain) {
  Start(kTwoCurvesChart);
  // New empties the series but keeps their definitions. These counts from the loaded chart are
  // what one OK, given for series 1 alone, must bring back for both series.
  const std::size_t points1 = Chart().PlotSeries(0).Count(), points2 = Chart().PlotSeries(1).Count();
  Trigger("New1");
  Modal.Then([](QWidget* w) {
    auto* d = qobject_cast<TExpressionDlg*>(w);
    EXPECT_EQ(d->ExpressionEdt->text(), "y = x^2/10");  // the definition, not the reset fields
    d->OKBtn->click();
  });
  Trigger("ExpressionSet11");
  EXPECT_EQ(Modal.Seen.at(0), "ExpressionDlg|Parabola");
  EXPECT_EQ(Chart().PlotSeries(0).Count(), points1);
  EXPECT_EQ(Chart().PlotSeries(1).Count(), points2);
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: New");
}

TEST_F(WindowTest, SaveAsThenOpenGoThroughTheFileDialogs) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{});
  // Kept to compare with the count after saving, clearing and opening, which shows that the
  // definition survived the way through the file.
  const std::size_t points = Chart().PlotSeries(0).Count();
  const QString saved = Path("curves.grf");
  QString saveTitle;
  Modal.Then([&saveTitle, this](QWidget* w) {
    saveTitle = w->windowTitle();
    auto* dialog = qobject_cast<QFileDialog*>(w);
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Graphics plot files (*.grf)", "All files (*)"}));
    EXPECT_EQ(dialog->defaultSuffix(), "grf");
    ChooseFile(Path("curves"))(w);  // the extension comes from the dialog
  });
  Trigger("Saveas1");
  EXPECT_EQ(saveTitle, "Specify a graphics output file");
  EXPECT_TRUE(QFile::exists(saved));
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: curves.grf");
  EXPECT_FALSE(State().Modified);

  // Saving has cleared Modified, so neither New nor the Open after it brings up the save prompt.
  Trigger("New1");
  Modal.Then([saved](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Graphic Plots (*.grf)", "All files (*)"}));
    // Canonical paths resolve symbolic links, so a temporary folder reached through a link still
    // compares equal.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QFileInfo(saved).canonicalPath());
    ChooseFile(saved)(w);
  });
  Trigger("Open1");
  // The series dialog, the save dialog and the open dialog; a save prompt would have made it four.
  ASSERT_EQ(Modal.Seen.size(), 3u);
  EXPECT_EQ(Modal.Seen[2], "OpenDialog1|Select a graphic file");
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: curves.grf");
  EXPECT_EQ(Chart().PlotSeries(0).Count(), points);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, CloseRequestAsksAndCancelKeepsTheWindow) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{});
  ASSERT_TRUE(State().Modified);
  // Cancel must leave Modified set as well as the window open, or the second Exit below would
  // close without asking.
  Modal.Then(Press(QMessageBox::Cancel));
  Trigger("Exit1");
  EXPECT_TRUE(Form().isVisible());
  ASSERT_EQ(Modal.Seen.size(), 2u);
  // The first eight characters are an empty name and the caption between bars; the wording of the
  // question is left open.
  EXPECT_EQ(Modal.Seen[1].substr(0, 8), "|Zephal|");

  Modal.Then(Press(QMessageBox::No));  // asked again; No closes without saving
  Trigger("Exit1");
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(Modal.Seen.size(), 3u);
  // "None" is the file name of a chart that was never saved, so a save made in spite of the answer
  // No could leave a file of that name.
  EXPECT_FALSE(QFile::exists(Path("None")));
}

TEST_F(WindowTest, SavePromptDefaultsToYesAndEscapeCancels) {
  Start();
  DefineSeries("ExpressionSet11", TSeriesFields{});
  Modal.Then([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    box->button(QMessageBox::Cancel)->click();
  });
  Trigger("New1");
  EXPECT_EQ(Caption(), "Zephal V1.3");  // cancelled: no New
  // The caption alone would not show whether the chart had been cleared before the question, so
  // the points are counted too.
  EXPECT_GT(Chart().PlotSeries(0).Count(), 5u);
}

}  // namespace
