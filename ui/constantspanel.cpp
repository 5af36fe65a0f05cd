/*
 * Shows the constants of the plotted curves as rows and carries edits back into the expressions.
 * Refresh compares a text signature of the constants with the one stored at the last build or
 * edit, and rebuilds the rows only when they differ. Slider and value changes meet in SetValue,
 * which updates the constant, its text and the signature before it hands the recompute to FRun; a
 * range edit only rescales the slider.
 */
#include "ui/constantspanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/expression.h"
#include "app/mainstate.h"
#include "app/numtext.h"

namespace {

// Control characters count as blank too; the cast keeps bytes above 127 from turning negative and
// passing as blanks.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool Plotted(const TExpression& d) { return d.Defined && !d.Invalid && !d.ExpressionText.empty(); }

// The pointer still belongs to the list entry. It is null when the expression has no such
// constant, so callers test it.
TConstObj* FindEntry(TExpression& definition, char letter) {
  for (TConstEntry& entry : definition.ConstList)
    if (entry.Object->Letter == letter) return entry.Object.get();
  return nullptr;
}

}  // namespace

// Takes the text one equation at a time between semicolons. With letter b and number 5, "a=1; B =
// 2 ;c=3" becomes "a=1; B = 5 ;c=3": the case and the blanks around the number survive.
std::string ReplaceConstantNumber(const std::string& text, char letter, const std::string& number) {
  const int wanted = std::toupper(static_cast<unsigned char>(letter));
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t semicolon = text.find(';', start);
    const std::size_t end = semicolon == std::string::npos ? text.size() : semicolon;
    std::size_t i = start;
    while (i < end && Blank(text[i])) ++i;
    if (i < end && std::toupper(static_cast<unsigned char>(text[i])) == wanted) {
      std::size_t j = i + 1;
      while (j < end && Blank(text[j])) ++j;
      // The equals sign must follow the letter, blanks aside, so "ab=1" is no match for a.
      if (j < end && text[j] == '=') {
        std::size_t first = j + 1;
        while (first < end && Blank(text[first])) ++first;
        std::size_t last = end;
        while (last > first && Blank(text[last - 1])) --last;
        return text.substr(0, first) + number + text.substr(last);
      }
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return text;
}

TConstantsPanel::TConstantsPanel(TMainState& state, TRun run, QWidget* parent)
    : QDockWidget(QString::fromUtf8(kConstantsPanelTitle), parent), FState(state), FRun(std::move(run)) {
  setObjectName(QStringLiteral("ConstantsPanel"));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  setWidget(scroll);
  FBody = new QWidget(scroll);
  scroll->setWidget(FBody);
  // Layout() never returns this text, so the first Refresh with both definitions present builds
  // the panel even when there are no constants to show.
  FLayout = "not built";
}

// Dereferences without a test: both definitions must exist, which Refresh checks before it goes
// on.
TExpression& TConstantsPanel::Definition(int series) const {
  return series == 0 ? *FState.Definition1 : *FState.Definition2;
}

std::string TConstantsPanel::Layout() const {
  std::string layout;
  for (int series = 0; series < 2; ++series) {
    const TExpression& d = Definition(series);
    if (!Plotted(d)) continue;
    layout += std::to_string(series) + ":";
    for (const TConstEntry& entry : d.ConstList) {
      // Rebuild skips the same entries; the two conditions must agree, or a change in a shown row
      // could go unnoticed.
      if (entry.Object->ParserVar == 0) continue;
      char value[48];
      // Hexadecimal form is exact, so even a change too small for a short decimal text alters the
      // signature.
      std::snprintf(value, sizeof value, "%La", entry.Object->ConstValue);
      layout += std::string(1, entry.Object->Letter) + "=" + value + ";";
    }
  }
  return layout;
}

void TConstantsPanel::Refresh() {
  if (!FState.Definition1 || !FState.Definition2) return;
  if (Layout() != FLayout) Rebuild();
}

void TConstantsPanel::Rebuild() {
  FLayout = Layout();
  // The rows hold plain pointers to the widgets deleted below, so they go first.
  FRows.clear();
  // A widget takes only one layout: the old one must be gone before the new grid is set on FBody.
  delete FBody->layout();
  // Direct children only, since each deletes its own children; a nested widget in this list would
  // be deleted twice.
  qDeleteAll(FBody->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  FGrid = new QGridLayout(FBody);
  int line = 0;
  for (int series = 0; series < 2; ++series) {
    TExpression& d = Definition(series);
    if (!Plotted(d)) continue;
    for (const TConstEntry& entry : d.ConstList) {
      if (entry.Object->ParserVar == 0) continue;
      TRow row;
      row.Series = series;
      row.Letter = entry.Object->Letter;
      const double value = static_cast<double>(entry.Object->ConstValue);
      // The value starts mid-slider with a reach of at least 1: 5 gives 0 to 10, while 0 gives -1
      // to 1.
      const double reach = std::max(std::fabs(value), 1.0);
      row.Min = value - reach;
      row.Max = value + reach;
      const QString name = QStringLiteral("%1%2").arg(series + 1).arg(QLatin1Char(row.Letter));
      auto* label = new QLabel(QStringLiteral("Series %1: %2").arg(series + 1).arg(QLatin1Char(row.Letter)), FBody);
      row.Slider = new QSlider(Qt::Horizontal, FBody);
      row.Slider->setObjectName(QStringLiteral("Slider") + name);
      row.Slider->setRange(0, kSliderSteps);
      row.Slider->setMinimumWidth(100);
      row.ValueEdt = new QLineEdit(FBody);
      row.ValueEdt->setObjectName(QStringLiteral("ValueEdt") + name);
      row.MinEdt = new QLineEdit(Q(FloatToStr(row.Min)), FBody);
      row.MinEdt->setObjectName(QStringLiteral("MinEdt") + name);
      row.MaxEdt = new QLineEdit(Q(FloatToStr(row.Max)), FBody);
      row.MaxEdt->setObjectName(QStringLiteral("MaxEdt") + name);
      for (QLineEdit* edit : {row.ValueEdt, row.MinEdt, row.MaxEdt}) edit->setMaximumWidth(72);
      FGrid->addWidget(label, line, 0);
      FGrid->addWidget(row.MinEdt, line, 1);
      FGrid->addWidget(row.Slider, line, 2);
      FGrid->addWidget(row.MaxEdt, line, 3);
      FGrid->addWidget(row.ValueEdt, line, 4);
      ++line;
      FRows.push_back(row);
      ShowValue(FRows.back(), entry.Object->ConstValue);
    }
  }
  if (FRows.empty()) FGrid->addWidget(new QLabel(QString::fromUtf8(kNoConstantsText), FBody), 0, 0);
  // The row below the last one takes the spare height, which keeps the others together at the top.
  FGrid->setRowStretch(std::max(line, 1), 1);
  // Connected only once FRows is complete, and by index: push_back may move the rows, so a
  // captured reference could dangle.
  for (std::size_t index = 0; index < FRows.size(); ++index) {
    TRow& row = FRows[index];
    connect(row.Slider, &QSlider::valueChanged, this, [this, index](int position) { SliderMoved(FRows[index], position); });
    // Dragging recomputed one curve only; the release repeats the final position as a whole
    // change.
    connect(row.Slider, &QSlider::sliderReleased, this, [this, index] {
      TRow& r = FRows[index];
      SetValue(r, r.Min + (r.Max - r.Min) * r.Slider->value() / kSliderSteps, false);
    });
    connect(row.ValueEdt, &QLineEdit::editingFinished, this, [this, index] { ValueEdited(FRows[index]); });
    connect(row.MinEdt, &QLineEdit::editingFinished, this, [this, index] { RangeEdited(FRows[index]); });
    connect(row.MaxEdt, &QLineEdit::editingFinished, this, [this, index] { RangeEdited(FRows[index]); });
  }
}

void TConstantsPanel::ShowValue(TRow& row, Extended value) {
  // Without the blocker setValue would come back through SliderMoved and replace the exact value
  // by the nearest slider step.
  const QSignalBlocker blockSlider(row.Slider);
  const QSignalBlocker blockEdit(row.ValueEdt);
  row.ValueEdt->setText(Q(FloatToStr(static_cast<double>(value))));
  const double share = row.Max > row.Min ? (static_cast<double>(value) - row.Min) / (row.Max - row.Min) : 0;
  // In 0 to 10 the value 2.5 gives position 250. A value outside the range rests at the slider's
  // end while the field shows it in full.
  row.Slider->setValue(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSliderSteps)));
}

void TConstantsPanel::SliderMoved(TRow& row, int position) {
  // While the slider is held only its curve follows; a step by key or click is a whole change.
  SetValue(row, row.Min + (row.Max - row.Min) * position / kSliderSteps, row.Slider->isSliderDown());
}

void TConstantsPanel::SetValue(TRow& row, double value, bool live) {
  TExpression& definition = Definition(row.Series);
  TConstObj* constant = FindEntry(definition, row.Letter);
  if (!constant) return;
  // The value the chart file's text reads back, so a saved and loaded chart draws the same.
  const std::string text = FloatToStr(value);
  Extended readBack = 0;
  int errorPos = 0;
  ScanNumber(text, readBack, errorPos);
  // Text that does not scan leaves the constant, the equation and the modified flag untouched.
  if (errorPos != 0) return;
  constant->ConstValue = readBack;
  definition.ConstantText = ReplaceConstantNumber(definition.ConstantText, row.Letter, text);
  FState.Modified = true;
  // Stored before FRun, so that a Refresh after this change finds nothing new and does not delete
  // the slider being dragged.
  FLayout = Layout();
  {
    const QSignalBlocker block(row.ValueEdt);
    row.ValueEdt->setText(Q(text));
  }
  const int series = row.Series;
  FRun([this, series, live] {
    if (live) FState.RecomputeSeries(series);
    else FState.RecomputeChart();
  });
}

void TConstantsPanel::ValueEdited(TRow& row) {
  double value = 0;
  if (!TryStrToFloat(row.ValueEdt->text().toStdString(), value)) {
    if (TConstObj* constant = FindEntry(Definition(row.Series), row.Letter)) ShowValue(row, constant->ConstValue);
    return;
  }
  SetValue(row, value, false);
  // Moves the slider to the value as read back, or puts the old one back in the field if SetValue
  // refused the new one.
  if (TConstObj* constant = FindEntry(Definition(row.Series), row.Letter)) ShowValue(row, constant->ConstValue);
}

void TConstantsPanel::RangeEdited(TRow& row) {
  double minimum = row.Min, maximum = row.Max;
  // Both ends must be numbers in rising order, otherwise both old ends stay and are written back
  // to the fields.
  if (TryStrToFloat(row.MinEdt->text().toStdString(), minimum) &&
      TryStrToFloat(row.MaxEdt->text().toStdString(), maximum) && minimum < maximum) {
    row.Min = minimum;
    row.Max = maximum;
  }
  row.MinEdt->setText(Q(FloatToStr(row.Min)));
  row.MaxEdt->setText(Q(FloatToStr(row.Max)));
  // The constant itself is unchanged; only its slider position moves: 5 sits at 500 in 0 to 10 and
  // at 250 in 0 to 20.
  if (TConstObj* constant = FindEntry(Definition(row.Series), row.Letter)) ShowValue(row, constant->ConstValue);
}
