/*
 * Shows finder results in a dock table and rings the same points on the chart. Run asks the FFind
 * callback for results and hands them to Show, which stores them, rewrites the rows and moves the
 * rings. Csv and Copy read the table's cells rather than FResults, so the clipboard holds exactly
 * the text on screen.
 */
#include "ui/finderpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "ui/plotchart.h"

namespace {

// Show fills its cells in this column order, and the names in kCsvHeader follow it too, so all
// three must change together.
const char* const kColumns[] = {"Series", "Kind", "T", "X", "Y"};
const char* const kCsvHeader = "series,kind,t,x,y";

QString Text(Extended value) { return QString::fromStdString(ExtendedText(value)); }

}  // namespace

TFinderPanel::TFinderPanel(TPlotChart& chart, TFind find, QWidget* parent)
    : QDockWidget(QString::fromUtf8(kFinderPanelTitle), parent), FChart(chart), FFind(std::move(find)) {
  setObjectName(QStringLiteral("FinderPanel"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  auto* controls = new QHBoxLayout;
  RangeBox = new QComboBox(body);
  RangeBox->setObjectName(QStringLiteral("RangeBox"));
  // Run takes index 0 as the view, so the order of these two entries matters.
  RangeBox->addItems({QStringLiteral("In the view"), QStringLiteral("Whole range")});
  FindBtn = new QPushButton(QStringLiteral("&Find"), body);
  FindBtn->setObjectName(QStringLiteral("FindBtn"));
  CopyBtn = new QPushButton(QStringLiteral("&Copy"), body);
  CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
  controls->addWidget(RangeBox);
  controls->addWidget(FindBtn);
  controls->addWidget(CopyBtn);
  controls->addStretch();
  layout->addLayout(controls);

  Table = new QTableWidget(0, 5, body);
  Table->setObjectName(QStringLiteral("FinderTable"));
  QStringList headers;
  for (const char* column : kColumns) headers << QString::fromLatin1(column);
  Table->setHorizontalHeaderLabels(headers);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(Table);
  setWidget(body);

  connect(FindBtn, &QPushButton::clicked, this, &TFinderPanel::Run);
  connect(CopyBtn, &QPushButton::clicked, this, &TFinderPanel::Copy);
  // The widget context limits the shortcut to when the table itself has the focus, so copying
  // elsewhere in the window is unaffected.
  auto* copy = new QShortcut(QKeySequence::Copy, Table, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, &TFinderPanel::Copy);

  // The marks: rings at the results, drawn over the curves, never in the legend.
  FMarks = new QCPGraph(FChart.xAxis, FChart.yAxis);
  FMarks->removeFromLegend();
  FMarks->setLineStyle(QCPGraph::lsNone);
  FMarks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 2), Qt::yellow, 10));
  FMarks->setSelectable(QCP::stNone);
  // The rings come and go with the panel; a queued replot merges with others still pending.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    FMarks->setVisible(visible);
    FChart.replot(QCustomPlot::rpQueuedReplot);
  });
}

void TFinderPanel::Run() {
  std::vector<TFinderResult> results;
  // If the callback leaves the vector empty, as after an error, Show clears the old rows and
  // rings.
  FFind(RangeBox->currentIndex() == 0, results);
  Show(std::move(results));
}

void TFinderPanel::Show(std::vector<TFinderResult> results) {
  FResults = std::move(results);
  Table->setRowCount(static_cast<int>(FResults.size()));
  QVector<double> xs, ys;
  for (int row = 0; row < Table->rowCount(); ++row) {
    const TFinderResult& r = FResults[static_cast<std::size_t>(row)];
    const QString cells[] = {QString::fromStdString(SeriesLabel(r.Series)), QString::fromLatin1(FindKindName(r.Kind)),
                             Text(r.T), Text(r.X), Text(r.Y)};
    // The table owns its items and deletes the one each new item replaces.
    for (int column = 0; column < 5; ++column) Table->setItem(row, column, new QTableWidgetItem(cells[column]));
    xs << static_cast<double>(r.X);
    ys << static_cast<double>(r.Y);
  }
  // QCPGraph sorts this data by x itself, so the results may come in any order; the rows keep
  // theirs.
  FMarks->setData(xs, ys);
  FChart.replot(QCustomPlot::rpQueuedReplot);
}

QString TFinderPanel::Csv() const {
  QString csv = QString::fromLatin1(kCsvHeader) + QLatin1Char('\n');
  for (int row = 0; row < Table->rowCount(); ++row) {
    QStringList cells;
    // Show puts an item in each cell, so none is null here; with no rows only the header line is
    // returned.
    for (int column = 0; column < Table->columnCount(); ++column) cells << Table->item(row, column)->text();
    csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return csv;
}

void TFinderPanel::Copy() const { QApplication::clipboard()->setText(Csv()); }
