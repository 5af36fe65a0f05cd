// The window as a desktop program: a chart named at start, Open recent, a
// dropped chart file, access keys, and an installed program whose folder is
// not writable.
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <map>

#include "app/folders.h"
#include "tests/ui/window_testkit.h"
#include "ui/chartoutput.h"

namespace {

// Runs the main window against chart files written into a temporary folder and checks what a
// desktop user would notice: caption, plotted points, recent charts, prompts and saved files. The
// window is driven through its menu actions, through synthetic drag and key events, or by naming a
// chart before it is first shown. Answers to modal boxes are queued with Modal.Then before the
// step that opens the box, and Modal.Seen is then compared with the boxes expected. The last test
// swaps in a folder system that reports the program folder as not writable.
constexpr const char* kLineChart =
    "[Expression1]\nExpressionText=y=2*x\nMinV=0\nMaxV=1\nNbrPoints=7\nAnglesInDegrees=0\nTitle=Line\n"
    "[expression2]\nExpressionText=\n";

class DesktopWindowTest : public WindowTest {
 protected:
  // The windows as the program entry makes them, with a chart named on the command line.
  void StartWith(const QString& chart) {
    Windows = std::make_unique<TAppWindows>(Folder.path());
    // Comes before show and FormActivate, so the window already knows the named chart when it is
    // first activated.
    Form().OpenAtStart(chart);
    Form().resize(900, 700);
    Form().show();
    Form().FormActivate();
    Settle();
  }

  // Plays a file manager's drag in two events, enter and then drop. A refusal gives the caller no
  // result; it shows in the chart staying as it was.
  void Drop(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint where = Form().rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &enter);
    // Qt delivers no drop to a widget that refused the enter event, so none is sent here either.
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &drop);
    Settle();
  }

  // Returns the raw captions, with the & of the access keys and any doubled && still in them.
  QStringList RecentMenu() {
    QStringList captions;
    for (QAction* action : Form().findChild<QMenu*>(QStringLiteral("OpenRecent1"))->actions())
      captions << action->text();
    return captions;
  }
};

TEST_F(DesktopWindowTest, ChartNamedAtStartOpensInsteadOfDefault) {
  // A default chart is present as well, so the test shows that the named one wins over it.
  WriteTextFile(Path("default.grf"), kTwoCurvesChart);
  ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("charts")));
  WriteTextFile(Path("charts/line.grf"), kLineChart);
  StartWith(Path("charts/line.grf"));
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: line.grf");
  EXPECT_EQ(State().FileName, Path("charts/line.grf").toStdString());
  EXPECT_EQ(State().ChartFolder, Path("charts/").toStdString());
  // Seven is the NbrPoints of kLineChart, and its empty second expression leaves series 2 without
  // points.
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 7u);
  EXPECT_EQ(Chart().PlotSeries(1).Count(), 0u);
  EXPECT_FALSE(State().Modified);
  // The chart lies in the charts subfolder, so this tells the two folders apart. canonicalPath
  // resolves symbolic links, which a temporary folder's path may contain.
  EXPECT_EQ(QDir::currentPath(), QDir(Folder.path()).canonicalPath()) << "the program folder is current still";
  EXPECT_EQ(Form().RecentCharts(), QStringList{Path("charts/line.grf")});
  EXPECT_TRUE(Modal.Seen.empty());
}

TEST_F(DesktopWindowTest, MissingChartNamedAtStartIsANewChartThatSaveCreates) {
  StartWith(Path("fresh.grf"));
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: fresh.grf");
  EXPECT_EQ(State().FileName, Path("fresh.grf").toStdString());
  // Opening takes on the name but writes nothing; the file appears with Save1 below, which needs
  // no dialog because the name is known.
  EXPECT_FALSE(QFile::exists(Path("fresh.grf")));
  EXPECT_EQ(State().Definition1->ExpressionText, "x^2") << "every value at its default";
  Trigger("Save1");
  EXPECT_TRUE(Modal.Seen.empty());
  EXPECT_TRUE(QFile::exists(Path("fresh.grf")));
}

TEST_F(DesktopWindowTest, UnreadableChartNamedAtStartIsReportedAndNothingIsLoaded) {
  WriteTextFile(Path("default.grf"), kTwoCurvesChart);
  ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder.grf")));  // unreadable as a file, even for root
  // The box opens while StartWith runs, so its answer must be queued first.
  Modal.Then(Press(QMessageBox::Ok));
  StartWith(Path("folder.grf"));
  EXPECT_THAT(Modal.Seen, ::testing::ElementsAre(BoxEntry("Unable to read " + Path("folder.grf").toStdString())));
  EXPECT_EQ(Caption(), "Zephal V1.3");
  EXPECT_EQ(State().FileName, "None");
  // A readable default.grf is there too, yet no points are plotted: a failed open does not fall
  // back to it.
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 0u);
  EXPECT_TRUE(Form().RecentCharts().isEmpty());
}

TEST_F(DesktopWindowTest, DroppedChartOpensAfterTheSavePrompt) {
  Start(kTwoCurvesChart);
  WriteTextFile(Path("line.grf"), kLineChart);
  // Same contents as line.grf, so the name alone can be the reason for refusing it.
  WriteTextFile(Path("notes.txt"), kLineChart);
  Drop(Path("notes.txt"));  // not a chart file: refused at the door
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: default.grf");

  // Redefining a series leaves the chart modified, which is what brings up the save prompt on the
  // next drop. The dialog it opens is then cleared from Modal.Seen, so the prompt is the one entry
  // left to count.
  DefineSeries("ExpressionSet11", TSeriesFields{});
  Modal.Seen.clear();
  Modal.Then(Press(QMessageBox::No));
  Drop(Path("line.grf"));
  ASSERT_EQ(Modal.Seen.size(), 1u);
  EXPECT_THAT(Modal.Seen[0], ::testing::HasSubstr("Save"));
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: line.grf");
  EXPECT_EQ(Chart().PlotSeries(0).Count(), 7u);
  EXPECT_EQ(Form().RecentCharts().value(0), Path("line.grf"));

  // Cancel in the prompt keeps the chart.
  DefineSeries("ExpressionSet11", TSeriesFields{});
  Modal.Seen.clear();
  Modal.Then(Press(QMessageBox::Cancel));
  Drop(Path("default.grf"));
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: line.grf");
}

TEST_F(DesktopWindowTest, OpenRecentListsTheLastChartsFirstAndOpensThem) {
  Start();
  EXPECT_FALSE(Form().findChild<QMenu*>(QStringLiteral("OpenRecent1"))->isEnabled()) << "nothing yet";
  // The & in the last name checks that the menu doubles it; a single one would be taken as an
  // access key.
  const QStringList names = {"a.grf", "b.grf", "c&d.grf"};
  for (const QString& name : names) {
    WriteTextFile(Path(name.toLatin1().constData()), kLineChart);
    Modal.Then(ChooseFile(Path(name.toLatin1().constData())));
    Trigger("Open1");
  }
  Modal.Then(Reject());  // a cancelled Open remembers nothing
  Trigger("Open1");
  EXPECT_EQ(RecentMenu(), QStringList({"&1 " + Path("c&&d.grf"), "&2 " + Path("b.grf"), "&3 " + Path("a.grf")}));

  // Item 3 is a.grf. Opening it moves it to the front, and c&d.grf and b.grf keep their order
  // behind it.
  Form().findChild<QAction*>(QStringLiteral("RecentChart3"))->trigger();
  Settle();
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: a.grf");
  EXPECT_EQ(Form().RecentCharts(), QStringList({Path("a.grf"), Path("c&d.grf"), Path("b.grf")}));

  // Saved under a new name counts too; the list keeps the last eight.
  for (int i = 0; i < kRecentChartCount + 2; ++i) {
    // With a count of eight, i runs from 0 to 9 and saves s0 to s9. The eight latest remain, s9
    // first and s2 last, and the three charts opened earlier drop out. The names expected below
    // depend on that count.
    Modal.Then(ChooseFile(Path(QStringLiteral("s%1.grf").arg(i).toLatin1().constData())));
    Trigger("Saveas1");
  }
  const QStringList charts = Form().RecentCharts();
  ASSERT_EQ(charts.size(), kRecentChartCount);
  EXPECT_EQ(charts.first(), Path("s9.grf"));
  EXPECT_EQ(charts.last(), Path("s2.grf"));
  EXPECT_TRUE(Modal.Done());
}

TEST_F(DesktopWindowTest, EveryMenuHasAccessKeysThatDoNotClash) {
  WriteTextFile(Path("a.grf"), kLineChart);
  StartWith(Path("a.grf"));  // Open recent has an item too
  std::vector<QWidget*> menus{Form().menuBar()};
  for (QMenu* menu : Form().findChildren<QMenu*>()) menus.push_back(menu);
  for (QWidget* menu : menus) {
    // A new map for each menu, because the same letter may serve in different menus.
    std::map<QChar, QString> keys;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      // A doubled && shows a plain ampersand and marks no key, so it is taken out before the
      // search for the marker.
      const QString text = QString(action->text()).remove(QLatin1String("&&"));
      const int amp = text.indexOf(QLatin1Char('&'));
      ASSERT_GE(amp, 0) << "no access key: " << action->text().toStdString();
      EXPECT_EQ(text.indexOf(QLatin1Char('&'), amp + 1), -1) << action->text().toStdString();
      // Lower case, because access keys ignore case. A recent item such as "&1 " and its path
      // gives the key 1.
      const QChar key = text.at(amp + 1).toLower();
      EXPECT_EQ(keys.count(key), 0u) << action->text().toStdString() << " clashes with " << keys[key].toStdString();
      keys[key] = action->text();
    }
  }

  // Alt+F opens the File menu.
  Form().activateWindow();
  // The shortcut needs an active window, hence the call just before.
  QTest::keyClick(&Form(), Qt::Key_F, Qt::AltModifier);
  QApplication::processEvents();
  QMenu* file = Form().findChild<QMenu*>(QStringLiteral("File1"));
  EXPECT_TRUE(file->isVisible());
  file->close();
}

// An installed program: its folder is not writable, the user's data folder takes its place.
class TReadOnlyProgram : public TFolderSystem {
 public:
  TReadOnlyProgram(QString program, QString dataHome, QString dataDirs)
      : FProgram(std::move(program)), FDataHome(std::move(dataHome)), FDataDirs(std::move(dataDirs)) {}
  // Answers the two data folder variables from the test's own paths; other names go on to the base
  // class.
  std::string Variable(const std::string& name) const override {
    if (name == "XDG_DATA_HOME") return FDataHome.toStdString();
    if (name == "XDG_DATA_DIRS") return FDataDirs.toStdString();
    return TFolderSystem::Variable(name);
  }
  bool Writable(const std::string& folder) const override {
    // Comparing as QDir rather than as text ignores differences such as a trailing slash. The
    // temporary folder is in fact writable, so this answer, not its permissions, makes the program
    // folder read-only; other folders still get the real check.
    return QDir(QString::fromStdString(folder)) != QDir(FProgram) && TFolderSystem::Writable(folder);
  }

 private:
  QString FProgram, FDataHome, FDataDirs;
};

TEST_F(DesktopWindowTest, InstalledProgramKeepsItsFilesInTheUsersDataFolder) {
  QDir root(Folder.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("share/zephal")));
  WriteTextFile(Path("share/zephal/default.grf"), kTwoCurvesChart);
  const TReadOnlyProgram system(Folder.path(), Path("data"), Path("share"));
  Windows = std::make_unique<TAppWindows>(Folder.path());
  // Set before the window is shown and activated, so the search for the default chart already uses
  // these folders.
  Form().UseFolders(system);
  Form().show();
  Form().FormActivate();
  Settle();

  const QString user = Path("data/zephal");
  EXPECT_EQ(QDir::currentPath(), QDir(user).canonicalPath());
  // The one default.grf this test writes lies under share, yet the state names the path in the
  // user's folder, which is where Save1 then puts the file.
  EXPECT_EQ(State().FileName, (user + "/default.grf").toStdString());
  EXPECT_EQ(Caption(), "Zephal V1.3 - Current chart: default.grf");
  EXPECT_GT(Chart().PlotSeries(1).Count(), 100u);

  Trigger("Save1");
  EXPECT_TRUE(QFile::exists(user + "/default.grf"));
  Trigger("Savepic1");
  const QString picture = QDir(user).absoluteFilePath(QString::fromLatin1(kPictureFileName));
  EXPECT_TRUE(QFile::exists(picture));
  // Folder is the program folder here, so a picture in it would mean the read-only answer was
  // ignored.
  EXPECT_FALSE(QFile::exists(Path(kPictureFileName)));
  EXPECT_EQ(Form().StatusText1->text(), "Picture saved as " + picture);
  EXPECT_TRUE(Modal.Seen.empty());
}

}  // namespace
