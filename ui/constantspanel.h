#pragma once
// The constants panel: a slider and a field per named constant of each
// plotted curve. Dragging samples only that curve again, live; releasing
// recomputes the chart. Each change writes the value into the curve's
// constants text (only that equation's number) and marks the chart modified.
#include <QDockWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/extended.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class TExpression;
class TMainState;

inline constexpr const char* kConstantsPanelTitle = "Constants";
inline constexpr const char* kNoConstantsText = "The plotted curves have no named constants.";

// text with the number of the first equation for letter (case-insensitive)
// replaced by number; every other character stays. text unchanged when no
// equation names letter.
std::string ReplaceConstantNumber(const std::string& text, char letter, const std::string& number);

class TConstantsPanel : public QDockWidget {
  Q_OBJECT

 public:
  // run wraps each change as a command of the window, so an error that
  // escapes the recompute shows in its error box.
  using TRun = std::function<void(const std::function<void()>&)>;
  TConstantsPanel(TMainState& state, TRun run, QWidget* parent);

  // Rows for the constants there are now, when they differ from those shown.
  void Refresh();

  static constexpr int kSliderSteps = 1000;

  struct TRow {
    int Series = 0;  // 0 or 1
    char Letter = 0;
    QSlider* Slider = nullptr;
    QLineEdit* ValueEdt = nullptr;
    QLineEdit* MinEdt = nullptr;
    QLineEdit* MaxEdt = nullptr;
    double Min = 0, Max = 0;
  };
  const std::vector<TRow>& Rows() const { return FRows; }

 private:
  void Rebuild();
  std::string Layout() const;
  TExpression& Definition(int series) const;
  // Sets the constant of row to value; live: only its curve sampled again.
  void SetValue(TRow& row, double value, bool live);
  void ShowValue(TRow& row, Extended value);
  void SliderMoved(TRow& row, int position);
  void RangeEdited(TRow& row);
  void ValueEdited(TRow& row);

  TMainState& FState;
  TRun FRun;
  QWidget* FBody = nullptr;
  QGridLayout* FGrid = nullptr;
  std::vector<TRow> FRows;
  std::string FLayout;
};
