// The curve definition dialog on real widgets: design values, focus and keys,
// the scaling switch, and the three transfers between dialog and definition.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/expression.h"
#include "app/userdialogs.h"
#include "dialogs/expressiondlg.h"
#include "engine/errors.h"
#include "tests/app/testutil.h"  // settings printed by key

namespace {

// Records the analyses' messages; the dialog never asks anything else.
class TRecordingDialogs : public TUserDialogs {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  // This and the file name calls answer as a user who cancels would, and leave their arguments
  // untouched.
  TConfirmAnswer Confirm(const std::string&) override { return TConfirmAnswer::Cancel; }
  bool OpenFileName(const std::string&, std::string&) override { return false; }
  bool SaveFileName(std::string&) override { return false; }
  void ResetExpressionDialog() override {}

  std::vector<std::string> Messages;
};

// sendEvent delivers at once, so the key has been handled when this returns. The press may already
// close a dialog, yet the release still goes to the target, which must therefore outlive the call.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A definition as a chart file or an earlier OK leaves it.
TExpression DefinedExpression(TUserDialogs& dialogs) {
  TExpression definition("Expression1", dialogs);
  definition.Defined = true;
  definition.ExpressionText = "X=cos(t); Y=sin(t)";
  definition.ConstantText = "r=2";
  // This number and the next ones are awkward to display on purpose of the transfer tests: a
  // negative count, a small value, a large one and a fraction without a finite decimal form.
  definition.NbrPoints = -7;
  definition.MinV = 0.00005;
  definition.MaxV = 6.3;
  definition.AutoScale = false;
  definition.LeftScaleMin = 1e15;
  definition.LeftScaleMax = 1.0 / 3;
  definition.AnglesInDegrees = true;
  definition.Title = "Circle";
  return definition;
}

class ExpressionDlgTest : public ::testing::Test {
 protected:
  // Both members are built anew for each test, so every test begins with the design values and no
  // recorded messages.
  TRecordingDialogs Dialogs;
  TExpressionDlg Dlg;
};

TEST_F(ExpressionDlgTest, StartsWithTheDesignValues) {
  EXPECT_EQ(Dlg.windowTitle(), "Dialog");
  struct {
    const char* Name;
    const char* Text;
  } const edits[] = {
      {"ConstEdt", "a=1; k=1.5"}, {"ExpressionEdt", "x^2+1"}, {"MinVEdt", "-10"},
      {"MaxVEdt", "10"},          {"ScaleMinEdt", "-10"},      {"ScaleMaxEdt", "10"},
      {"NbrPointsEdt", "100"},    {"SeriesTitleEdt", ""},
  };
  for (const auto& edit : edits) {
    // The lookup goes by object name, so a renamed widget fails here even if its member pointer is
    // still right.
    auto* widget = Dlg.findChild<QLineEdit*>(edit.Name);
    ASSERT_NE(widget, nullptr) << edit.Name;
    EXPECT_EQ(widget->text(), edit.Text) << edit.Name;
  }
  struct {
    const char* Name;
    const char* Caption;
  } const labels[] = {
      {"Label9", "Named constants"}, {"Label3", "Define Y and X"}, {"Label1", "Min"},
      {"Label2", "Max"},             {"Label8", "or"},             {"Label6", "Min"},
      {"Label7", "Max"},             {"Label4", "Nbr Points"},     {"Label5", "Series title"},
  };
  for (const auto& label : labels) {
    auto* widget = Dlg.findChild<QLabel*>(label.Name);
    ASSERT_NE(widget, nullptr) << label.Name;
    EXPECT_EQ(widget->text(), label.Caption) << label.Name;
  }
  EXPECT_EQ(Dlg.findChild<QGroupBox*>("GroupBox1")->title(), "Range for independent variable");
  EXPECT_EQ(Dlg.findChild<QGroupBox*>("GroupBox2")->title(), "Left Axis Scaling");
  EXPECT_EQ(Dlg.findChild<QCheckBox*>("AutoScaleBox")->text(), "Automatic");
  EXPECT_EQ(Dlg.findChild<QCheckBox*>("AngleconvertBox")->text(), "Angles in degrees");
  EXPECT_EQ(Dlg.findChild<QCheckBox*>("AdaptiveBox")->text(), "Adaptive sampling (gaps, poles and domain edges)");
  EXPECT_EQ(Dlg.findChild<QPushButton*>("OKBtn")->text(), "OK");
  EXPECT_EQ(Dlg.findChild<QPushButton*>("CancelBtn")->text(), "Cancel");
  EXPECT_NE(Dlg.findChild<QFrame*>("Bevel1"), nullptr);

  // The range edits sit in their group; the scaling controls in theirs.
  EXPECT_EQ(Dlg.MinVEdt->parentWidget(), Dlg.GroupBox1);
  EXPECT_EQ(Dlg.ScaleMaxEdt->parentWidget(), Dlg.GroupBox2);

  EXPECT_TRUE(Dlg.AutoScaleBox->isChecked());
  EXPECT_FALSE(Dlg.AngleconvertBox->isChecked());
  EXPECT_TRUE(Dlg.AdaptiveBox->isChecked()) << "a curve defined here is adaptive unless unticked";
  // On its own row, under the point count and above the title.
  Dlg.show();
  // The layout gives the widgets their final positions only once the dialog is shown and its
  // pending events have run; the comparisons below need those positions.
  QApplication::processEvents();
  // Maps to window coordinates, because y() alone is relative to the parent and would not compare
  // between widgets with different parents.
  const auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
  EXPECT_GE(top(Dlg.AdaptiveBox), top(Dlg.NbrPointsEdt) + Dlg.NbrPointsEdt->height());
  EXPECT_LE(top(Dlg.AdaptiveBox) + Dlg.AdaptiveBox->height(), top(Dlg.SeriesTitleEdt));
  Dlg.hide();
  // Automatic scaling is ticked at the start, so the left-axis controls must be disabled before
  // anyone has clicked the box.
  for (QWidget* scaleControl : {static_cast<QWidget*>(Dlg.Label6), static_cast<QWidget*>(Dlg.ScaleMinEdt),
                                static_cast<QWidget*>(Dlg.Label7), static_cast<QWidget*>(Dlg.ScaleMaxEdt)})
    EXPECT_FALSE(scaleControl->isEnabled()) << scaleControl->objectName().toStdString();
  EXPECT_TRUE(Dlg.ConstEdt->isEnabled());
  EXPECT_GE(Dlg.width(), 476);
  EXPECT_GE(Dlg.height(), 390);
  EXPECT_EQ(Dlg.minimumSize(), Dlg.maximumSize()) << "the dialog has a fixed size";
}

TEST_F(ExpressionDlgTest, TabOrderStartsAtOkAndFocusIsThereAtFirstShowing) {
  const std::vector<QWidget*> expected = {
      Dlg.OKBtn,        Dlg.CancelBtn,       Dlg.ExpressionEdt,  Dlg.MinVEdt,
      Dlg.MaxVEdt,      Dlg.NbrPointsEdt,    Dlg.AdaptiveBox,    Dlg.AngleconvertBox, Dlg.SeriesTitleEdt,
      Dlg.ScaleMinEdt,  Dlg.ScaleMaxEdt,     Dlg.AutoScaleBox,   Dlg.ConstEdt};
  std::vector<QWidget*> chain;
  QWidget* widget = Dlg.OKBtn;
  // Qt's focus chain is a ring that also holds widgets Tab does not stop at, such as labels. Those
  // are skipped, and the walk ends when it is back at the OK button.
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain.push_back(widget);
    widget = widget->nextInFocusChain();
  } while (widget != Dlg.OKBtn);
  EXPECT_EQ(chain, expected);

  Dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(Dlg.focusWidget(), Dlg.OKBtn);
  Dlg.hide();
}

// A real modal run, answered by a key press once the dialog is up.
TEST_F(ExpressionDlgTest, EnterAcceptsAndEscapeCancelsAModalRun) {
  EXPECT_TRUE(Dlg.OKBtn->isDefault());
  struct {
    const char* Reason;
    int Key;
    QDialog::DialogCode Result;
  } const cases[] = {
      {"Enter in an edit presses the default button", Qt::Key_Return, QDialog::Accepted},
      {"Escape answers as Cancel", Qt::Key_Escape, QDialog::Rejected},
  };
  for (const auto& c : cases) {
    bool answered = false;
    // exec() blocks until the dialog closes, so the key press has to be queued beforehand; the
    // timer fires inside exec()'s own event loop. Without it the test would wait forever.
    QTimer::singleShot(0, &Dlg, [&] {
      answered = Dlg.isVisible();
      Dlg.ExpressionEdt->setFocus();
      // The key goes to an edit and not to a button, so the dialog itself has to turn it into an
      // answer.
      PressKey(Dlg.ExpressionEdt, c.Key);
    });
    // The same dialog runs again for each case, so an earlier answer must not influence a later
    // run.
    EXPECT_EQ(Dlg.exec(), c.Result) << c.Reason;
    EXPECT_TRUE(answered) << c.Reason;
    EXPECT_FALSE(Dlg.isVisible()) << c.Reason;
  }
  QTimer::singleShot(0, Dlg.CancelBtn, &QPushButton::click);
  EXPECT_EQ(Dlg.exec(), QDialog::Rejected);
  QTimer::singleShot(0, Dlg.OKBtn, &QPushButton::click);
  EXPECT_EQ(Dlg.exec(), QDialog::Accepted);
}

TEST_F(ExpressionDlgTest, AutomaticScalingDisablesTheLeftAxisEditsButKeepsTheirTexts) {
  Dlg.ScaleMinEdt->setText("-3");
  Dlg.ScaleMaxEdt->setText("7");
  // The box starts ticked, so each of these values is a real change. setChecked with the state the
  // box already has would emit no toggle signal and test nothing.
  for (bool automatic : {false, true, false}) {
    Dlg.AutoScaleBox->setChecked(automatic);  // by code: the click handler still runs
    for (QWidget* w : {static_cast<QWidget*>(Dlg.Label6), static_cast<QWidget*>(Dlg.ScaleMinEdt),
                       static_cast<QWidget*>(Dlg.Label7), static_cast<QWidget*>(Dlg.ScaleMaxEdt)})
      EXPECT_EQ(w->isEnabled(), !automatic) << w->objectName().toStdString() << " automatic=" << automatic;
  }
  // The loop left the box unticked, so this click ticks it and the edits are disabled again.
  Dlg.AutoScaleBox->click();  // as the user does it
  EXPECT_FALSE(Dlg.ScaleMinEdt->isEnabled());
  EXPECT_EQ(Dlg.ScaleMinEdt->text(), "-3");
  EXPECT_EQ(Dlg.ScaleMaxEdt->text(), "7");
}

TEST_F(ExpressionDlgTest, WriteToDialogShowsADefinedDefinitionOnly) {
  // Defined is left as the constructor set it, and WriteToDialog must then leave the widgets
  // alone, even though the definition has a text.
  TExpression undefined("expression2", Dialogs);
  undefined.ExpressionText = "never shown";
  Dlg.WriteToDialog(undefined);
  EXPECT_EQ(Dlg.ExpressionEdt->text(), "x^2+1");
  EXPECT_EQ(Dlg.NbrPointsEdt->text(), "100");

  TExpression definition = DefinedExpression(Dialogs);
  Dlg.WriteToDialog(definition);
  EXPECT_EQ(Dlg.ExpressionEdt->text(), "X=cos(t); Y=sin(t)");
  EXPECT_EQ(Dlg.ConstEdt->text(), "r=2");
  EXPECT_EQ(Dlg.NbrPointsEdt->text(), "-7");
  // Small and large values switch to an exponent without padding or plus sign, and other values
  // are cut to 15 significant digits, as the third in ScaleMaxEdt shows.
  EXPECT_EQ(Dlg.MinVEdt->text(), "5E-5");
  EXPECT_EQ(Dlg.MaxVEdt->text(), "6.3");
  EXPECT_FALSE(Dlg.AutoScaleBox->isChecked());
  EXPECT_TRUE(Dlg.ScaleMinEdt->isEnabled());
  EXPECT_TRUE(Dlg.Label7->isEnabled());
  EXPECT_EQ(Dlg.ScaleMinEdt->text(), "1E15");
  EXPECT_EQ(Dlg.ScaleMaxEdt->text(), "0.333333333333333");
  EXPECT_TRUE(Dlg.AngleconvertBox->isChecked());
  EXPECT_EQ(Dlg.SeriesTitleEdt->text(), "Circle");

  // Shown again with automatic scaling, the left-axis edits are disabled.
  definition.AutoScale = true;
  // The previous transfer enabled the left-axis edits, so this one must also disable them and not
  // just tick the box.
  Dlg.WriteToDialog(definition);
  EXPECT_TRUE(Dlg.AutoScaleBox->isChecked());
  EXPECT_FALSE(Dlg.ScaleMinEdt->isEnabled());
  EXPECT_FALSE(Dlg.Label6->isEnabled());
}

TEST_F(ExpressionDlgTest, ReadFromDialogTakesEveryFieldAndAnalysesTheTexts) {
  TExpression definition("Expression1", Dialogs);
  // The analysis renames constants by their position in this list: k comes first and becomes A, a
  // comes second and becomes B, whatever their own letters are. That is why YText below reads
  // A*SIN(...)+B.
  Dlg.ConstEdt->setText("k=1.5; a=2");
  Dlg.ExpressionEdt->setText("  y = k*sin(x) + a ");
  // The blanks around the expression are trimmed on reading, while those around the title further
  // down are kept.
  Dlg.MinVEdt->setText("+10");
  // The minimum may exceed the maximum: 10 and -25 are taken as they are, neither swapped nor
  // refused.
  Dlg.MaxVEdt->setText("-2.5e1");
  Dlg.AutoScaleBox->setChecked(false);
  Dlg.ScaleMinEdt->setText("-1");
  Dlg.ScaleMaxEdt->setText("1E2");
  Dlg.NbrPointsEdt->setText("-5");
  Dlg.AngleconvertBox->setChecked(true);
  Dlg.SeriesTitleEdt->setText("  Wave  ");

  Dlg.ReadFromDialog(definition);
  EXPECT_TRUE(definition.Defined);
  EXPECT_FALSE(definition.Invalid);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(definition.ConstantText, "k=1.5; a=2");
  EXPECT_EQ(definition.ExpressionText, "y = k*sin(x) + a");
  EXPECT_EQ(definition.XText, "T");
  // The independent variable x becomes T, and the factor is pi / 180 to 15 decimals, wrapped
  // around the argument of the sine.
  EXPECT_EQ(definition.YText, "A*SIN(0.017453292519943*(T))+B") << "degrees applied at once";
  EXPECT_EQ(definition.MinV, 10);
  EXPECT_EQ(definition.MaxV, -25);
  EXPECT_FALSE(definition.AutoScale);
  EXPECT_EQ(definition.LeftScaleMin, -1);
  EXPECT_EQ(definition.LeftScaleMax, 100);
  EXPECT_EQ(definition.NbrPoints, -5);
  EXPECT_EQ(definition.Title, "  Wave  ");

  Dlg.AngleconvertBox->setChecked(false);
  // YText is built again from the expression's text; working on the previous YText would leave the
  // old factor in place.
  Dlg.ReadFromDialog(definition);
  EXPECT_FALSE(definition.AnglesInDegrees);
  EXPECT_EQ(definition.YText, "A*SIN(T)+B") << "unchecking degrees removes the conversion";
}

// An analysis error is reported through ShowMessage and marks the definition invalid, but it
// raises nothing. The transfer therefore goes on to the fields after the texts, as the point count
// shows.
TEST_F(ExpressionDlgTest, ReadFromDialogGoesOnAfterAnAnalysisError) {
  TExpression definition("Expression1", Dialogs);
  Dlg.ExpressionEdt->setText("x=t^2");
  Dlg.NbrPointsEdt->setText("42");
  Dlg.ReadFromDialog(definition);
  EXPECT_TRUE(definition.Invalid);
  EXPECT_EQ(Dialogs.Messages.size(), 1u);
  EXPECT_EQ(definition.NbrPoints, 42);
}

// A field that does not convert stops the transfer there: what came before is
// taken, the failing field and those after it keep their old values.
TEST_F(ExpressionDlgTest, ReadFromDialogStopsAtTheFirstFieldThatDoesNotConvert) {
  struct {
    // A pointer to member lets each case spoil one edit of a dialog that is created only inside
    // the loop.
    QLineEdit* TExpressionDlg::*Field;
    const char* Text;
    const char* Message;
    int TakenNumbers;  // of MinV, MaxV, LeftScaleMin, LeftScaleMax, NbrPoints
  } const cases[] = {
      {&TExpressionDlg::MinVEdt, "ten", "'ten' is not a valid floating point value", 0},
      {&TExpressionDlg::MaxVEdt, "", "'' is not a valid floating point value", 1},
      {&TExpressionDlg::ScaleMinEdt, "1,5", "'1,5' is not a valid floating point value", 2},
      {&TExpressionDlg::ScaleMaxEdt, "--1", "'--1' is not a valid floating point value", 3},
      {&TExpressionDlg::NbrPointsEdt, "abc", "'abc' is not a valid integer value", 4},
      {&TExpressionDlg::NbrPointsEdt, "2.5", "'2.5' is not a valid integer value", 4},
  };
  for (const auto& c : cases) {
    // A new dialog and definition for each case, so a number that was not taken is still 0 and
    // cannot be left over from the case before.
    TExpressionDlg dlg;
    TExpression definition("Expression1", Dialogs);
    definition.Title = "old title";
    definition.AnglesInDegrees = false;
    dlg.ConstEdt->setText("k=2");
    dlg.ExpressionEdt->setText("k*x");
    dlg.AngleconvertBox->setChecked(true);
    dlg.AutoScaleBox->setChecked(true);  // the left-axis edits are converted all the same
    // The numbers 1 to 5 follow the order of the transfer, so the number at index i must end up as
    // i + 1 if it was taken.
    dlg.MinVEdt->setText("1");
    dlg.MaxVEdt->setText("2");
    dlg.ScaleMinEdt->setText("3");
    dlg.ScaleMaxEdt->setText("4");
    dlg.NbrPointsEdt->setText("5");
    dlg.SeriesTitleEdt->setText("new title");
    (dlg.*c.Field)->setText(c.Text);

    try {
      dlg.ReadFromDialog(definition);
      // Reached only if the transfer raised nothing, which would otherwise let the case pass
      // without its message being checked.
      ADD_FAILURE() << c.Text << ": no conversion error";
    } catch (const EConvertError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
    // The flags and texts checked here are taken, and the expression analysed, before the first
    // number is converted, so they are new in every case.
    EXPECT_TRUE(definition.Defined) << c.Text;
    EXPECT_TRUE(definition.AnglesInDegrees) << c.Text;
    EXPECT_EQ(definition.ConstantText, "k=2") << c.Text;
    EXPECT_EQ(definition.YText, "A*T") << c.Text;
    const double numbers[] = {definition.MinV, definition.MaxV, definition.LeftScaleMin,
                              definition.LeftScaleMax, static_cast<double>(definition.NbrPoints)};
    // With a bad ScaleMinEdt, for example, two numbers are taken and the five must be 1, 2, 0, 0,
    // 0.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(numbers[i], i < c.TakenNumbers ? i + 1 : 0) << c.Text << ", number " << i;
    // AutoScale starts as false and the box is ticked, so true means the transfer got past MaxV. A
    // bad MaxVEdt leaves it false; a bad ScaleMinEdt comes too late to stop it.
    EXPECT_EQ(definition.AutoScale, c.TakenNumbers >= 2) << c.Text << ": AutoScale comes right after MaxV";
    EXPECT_EQ(definition.Title, "old title") << c.Text;
  }
}

// Each key of the chart file has its own widget, and a definition shown and
// taken back keeps every setting.
TEST_F(ExpressionDlgTest, EveryKeyHasAWidgetAndSurvivesWriteAndRead) {
  std::vector<QWidget*> seen;
  // Goes through the key table itself, so a key added there without a widget in KeyWidget fails
  // here. Flags must map to check boxes, and keys of any other kind must not.
  for (const TCurveKey& key : CurveKeys) {
    QWidget* widget = Dlg.KeyWidget(key);
    ASSERT_NE(widget, nullptr) << key.Name;
    EXPECT_EQ(qobject_cast<QCheckBox*>(widget) != nullptr, key.Kind == TKeyKind::Flag) << key.Name;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), widget), 0) << key.Name << ": a widget of its own";
    seen.push_back(widget);
  }
  TExpression shown = DefinedExpression(Dialogs);
  shown.NbrPoints = 123456;
  shown.LeftScaleMax = 0.25;  // the edits show 15 digits, so a third would come back rounded
  Dlg.WriteToDialog(shown);
  TExpression taken("Expression1", Dialogs);
  Dlg.ReadFromDialog(taken);
  // The casts limit the comparison to the settings in the base class and leave out what
  // TExpression adds to them.
  EXPECT_EQ(static_cast<const TCurveSettings&>(taken), static_cast<const TCurveSettings&>(shown));
}

TEST_F(ExpressionDlgTest, ResetDialogSetsItsFieldsAndKeepsTheOthers) {
  TExpression definition = DefinedExpression(Dialogs);
  Dlg.WriteToDialog(definition);  // automatic off, left-axis edits enabled
  definition.AutoScale = false;
  // Unticked first, so that the tick expected below can only come from the reset.
  Dlg.AdaptiveBox->setChecked(false);

  // The reset writes to both sides: most widgets get their starting values back, and the
  // definition's AutoScale is set to true. Constants and left-axis controls are not touched.
  Dlg.ResetDialog(definition);
  // A single blank, not the design text "x^2+1" and not an empty edit.
  EXPECT_EQ(Dlg.ExpressionEdt->text(), " ");
  EXPECT_EQ(Dlg.NbrPointsEdt->text(), "100");
  EXPECT_EQ(Dlg.MinVEdt->text(), "-10");
  // Written with a sign, unlike the design text "10"; reading it back gives the same number.
  EXPECT_EQ(Dlg.MaxVEdt->text(), "+10");
  EXPECT_TRUE(Dlg.AngleconvertBox->isChecked());
  EXPECT_TRUE(Dlg.AdaptiveBox->isChecked());
  EXPECT_EQ(Dlg.SeriesTitleEdt->text(), "");
  EXPECT_TRUE(definition.AutoScale);

  EXPECT_EQ(Dlg.ConstEdt->text(), "r=2");
  // The two now differ: the definition scales automatically while the box stays unticked. A
  // ReadFromDialog at this point would take the box's state and set AutoScale back to false.
  EXPECT_FALSE(Dlg.AutoScaleBox->isChecked()) << "the box is not the definition's AutoScale";
  EXPECT_TRUE(Dlg.ScaleMinEdt->isEnabled());
  EXPECT_EQ(Dlg.ScaleMinEdt->text(), "1E15");
  EXPECT_EQ(Dlg.ScaleMaxEdt->text(), "0.333333333333333");
  EXPECT_EQ(definition.ExpressionText, "X=cos(t); Y=sin(t)") << "the definition keeps its texts";
}

}  // namespace
