// The window's files from outside: the chart named on the command line, Open
// recent (kept in the user's settings), a chart file dropped on the window,
// File > Export picture..., and the status bar's note of where a picture went.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "app/folders.h"
#include "app/mainstate.h"
#include "app/numtext.h"
#include "ui/chartoutput.h"
#include "ui/mainwindow.h"
#include "ui/plotchart.h"

namespace {

constexpr const char* kRecentKey = "RecentCharts";

// The user's settings: $XDG_CONFIG_HOME/zephal/zephal.conf.
QSettings UserSettings() { return QSettings(QStringLiteral("zephal"), QStringLiteral("zephal")); }

// The one local chart file among the dragged things, or empty.
QString DroppedChart(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo(path).suffix().compare(QLatin1String("grf"), Qt::CaseInsensitive) == 0 ? path : QString();
}

}  // namespace

void TForm1::OpenAtStart(const QString& chartFile) { FStartupChart = chartFile; }

void TForm1::UseFolders(const TFolderSystem& folders) { FFolders = &folders; }

void TForm1::OpenChart(const QString& fileName) {
  RunCommand([this, fileName] {
    BeginWait();
    const std::string chart = fileName.toStdString();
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
  FRecentMenu->clear();
  const QStringList charts = RecentCharts();
  for (int i = 0; i < charts.size(); ++i) {
    // Access keys 1 to 9; an ampersand in a path is no access key.
    QString caption = charts[i];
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
  FChosenChart.clear();
  if (chosen.empty() || !FState || FState->FileName != chosen) return;
  const QString chart = QFileInfo(QString::fromStdString(chosen)).absoluteFilePath();
  QStringList charts = RecentCharts();
  charts.removeAll(chart);
  charts.prepend(chart);
  while (charts.size() > kRecentChartCount) charts.removeLast();
  QSettings settings = UserSettings();
  settings.setValue(QLatin1String(kRecentKey), charts);
  FillRecentMenu();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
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
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Offered beside the chart, under its name.
    const std::string& chart = State().FileName;
    const QFileInfo chartFile(QString::fromStdString(chart));
    const QString base = State().Unnamed() ? QStringLiteral("chart") : chartFile.completeBaseName();
    dialog.setDirectory(State().Unnamed() ? QDir::currentPath() : chartFile.absolutePath());
    dialog.selectFile(base + QStringLiteral(".png"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // The type chosen in the list is the one a name without extension gets.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      const int star = filter.indexOf(QLatin1String("*."));
      if (star >= 0) dialog.setDefaultSuffix(filter.mid(star + 2, 3));
    });
    // The size, the chart's own unless the user asks for another, in a row below the file type.
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    width->setObjectName(QStringLiteral("ExportWidth1"));
    height->setObjectName(QStringLiteral("ExportHeight1"));
    for (QSpinBox* side : {width, height}) side->setRange(1, kMaxPictureSide);
    width->setValue(Chart1->width());
    height->setValue(Chart1->height());
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* row = new QHBoxLayout;
      row->addWidget(width);
      row->addWidget(new QLabel(QStringLiteral("x"), &dialog));
      row->addWidget(height);
      row->addStretch();
      const int last = grid->rowCount();
      auto* caption = new QLabel(QString::fromLatin1(kExportSizeCaption), &dialog);
      caption->setBuddy(width);
      grid->addWidget(caption, last, 0);
      grid->addLayout(row, last, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString fileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    BeginWait();
    WriteChartFile(*Chart1, fileName, QSize(width->value(), height->value()));
    ShowPictureSaved(fileName);
  });
}
