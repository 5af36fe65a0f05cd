/*
 * Shows two fixed help texts, one about functions and one about navigating charts, each in its own
 * dialog. FuncNotesLines and NavNotesLines return the text as a list of lines; TFuncNotesDlg and
 * TNavNotesDlg pass that list, a caption and the memo's top offset to TNotesDlg, which builds the
 * window and joins the lines. The two subclasses themselves add only their object names.
 */
#include "dialogs/notesdlg.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QColor kNotesYellow(255, 255, 221);
// Separates sections in both texts; being a QString, it goes into the lists as a line like the
// others.
const QString kDashes = QStringLiteral("------------------------------------------------------------");
const QString kFeedbackLine = QStringLiteral("Questions, ideas and error reports are welcome at zephal@example.org");

// Each entry is one line, and an empty QString makes a blank one. The function names and limits,
// such as five constants, are plain text here, so a change to what the expressions accept has to
// be repeated by hand.
QStringList FuncNotesLines() {
  return {
      QStringLiteral("ZEPHAL NOTES"),
      QStringLiteral("------------"),
      QString(),
      QStringLiteral("Zephal plots one or two XY curves defined by equations."),
      QStringLiteral("The points of a curve come either from a single equation of the form"),
      QStringLiteral("Y=f(X)  (The Y= may be omitted for this option), where X may be any single"),
      QStringLiteral("letter except Y or the letter of a named constant, or parametrically from"),
      QStringLiteral("two equations of the form X=f1(T); Y=f2(T); where T may be any letter"),
      QStringLiteral("except X, Y or the letter of a named constant."),
      QStringLiteral("The independent variable is stepped a given number of times over a given range."),
      QString(),
      QStringLiteral("DEFINING NAMED CONSTANTS"),
      QStringLiteral("------------------------"),
      QStringLiteral("Up to 5 constants may be defined, each named by a single letter (any letter"),
      QStringLiteral("except X, Y and the letter of the independent variable). Separate several"),
      QStringLiteral("constants by semicolons: for example a=1; k=1.1 defines A and K for use"),
      QStringLiteral("in the equations."),
      QString(),
      QStringLiteral("REFERENCING FUNCTIONS"),
      QStringLiteral("---------------------"),
      QStringLiteral("Predefined named constant:   PI"),
      QStringLiteral("Accepted operators: + , - , * , / , ^ , MOD, DIV"),
      QStringLiteral("  [ MOD and DIV implicitly trunate their operands to integers]"),
      QString(),
      QStringLiteral("The following functions are supported (upper or lower case):"),
      QStringLiteral("    COS, SIN, SINH, COSH, TAN, COTAN, ARCTAN, ARCCOS, ARCSIN"),
      QStringLiteral("    ARG, EXP, LN, LOG10, LOG2, LOGN"),
      QStringLiteral("    SQRT, SQR, POWER, INTPOWER"),
      QStringLiteral("    MIN, MAX, ABS, TRUNC, INT, CEIL, FLOOR"),
      QStringLiteral("    HEAV (heav(x) = 1 when x >= 0, else 0)"),
      QStringLiteral("    SIGN (sign(x) = -1 when x < 0, 0 when x = 0, 1 when x > 0)"),
      QStringLiteral("    ZERO (zero(x) = 0 when x = 0, else 1)"),
      QStringLiteral("    PH (ph(x) = x - 2*pi*round(x/2/pi))"),
      QStringLiteral("    RND (rnd(x) = Random * trunc(x))"),
      QStringLiteral("    RANDOM (random(X) = Random; the argument X is not used)"),
      QStringLiteral("    FACT (fact(x) = trunc(x)! = 1*2*...*trunc(x); 1 when x < 2)"),
      QStringLiteral("    COMBO (combo(n,k) = n!/(k!*(n-k)!), the ways to choose k of n items)"),
      QString(),
      kDashes,
      QStringLiteral("ARG(arg1,arg2) : an ArcTan function defined as follows:"),
      QStringLiteral("    arg1 < 0:  ARG = ArcTan(arg2/arg1) + Pi"),
      QStringLiteral("    arg1 > 0:  ARG = ArcTan(arg2/arg1)"),
      QStringLiteral("    arg1 = 0:  ARG = 0.5*Pi when arg2 > 0, else -0.5*Pi"),
      QString(),
      QStringLiteral("OTHER NOTES:"),
      QStringLiteral("Two series may be drawn on one chart (the sample chart file \"TwoCurves.grf\""),
      QStringLiteral("shows two plots). Each series is defined by one or two equations."),
      QStringLiteral("With one equation the independent variable is X and the text is the"),
      QStringLiteral("expression for Y. Two equations are separated by a semicolon; they are"),
      QStringLiteral("called parametric and must begin with \"X=\" and \"Y=\" (see the samples"),
      QStringLiteral("\"Circle.grf\" and \"Rose.grf\")."),
      QString(),
      kDashes,
      kFeedbackLine,
      QString(),
      QString(),
  };
}

// The zoom hints are whole sentences in one entry each, which the memo's word wrap can break to
// fit; FuncNotesLines splits its longer sentences over several entries instead.
QStringList NavNotesLines() {
  return {
      QStringLiteral("NOTES ON NAVIGATING ZEPHAL CHARTS"),
      QStringLiteral("---------------------------------"),
      QString(),
      QStringLiteral("You can use the mouse to zoom in or out or to display values on charts."),
      QString(),
      QStringLiteral("To Zoom In:  Click and drag from top left to bottom right to define a rectangular area to zoom."),
      QString(),
      QStringLiteral("To Zoom out to full chart: Click and drag any rectangular area from bottom right to top left."),
      QString(),
      QStringLiteral("To Display points:  Click on the chart point to be displayed."),
      QString(),
      kDashes,
      kFeedbackLine,
      QString(),
      QString(),
  };
}

}  // namespace

// memoTop is the only geometry that differs between the two dialogs. With the memo 433 high inside
// a panel of 473, a top of 16 leaves 24 pixels below it and a top of 24 leaves 16; above 40 the
// memo would be cut off at the bottom.
TNotesDlg::TNotesDlg(const QString& caption, const QStringList& lines, int memoTop, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  setFixedSize(631, 556);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(287, 516, 75, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(40, 16, 545, 473);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette yellow = Panel1->palette();
  yellow.setColor(QPalette::Window, kNotesYellow);
  // Window colours the panel and Base the memo's text area, so one palette serves both.
  yellow.setColor(QPalette::Base, kNotesYellow);
  Panel1->setPalette(yellow);
  // A child widget does not fill its background with the Window colour by itself; without this the
  // dialog's background would show through the panel.
  Panel1->setAutoFillBackground(true);

  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(16, memoTop, 513, 433);
  // Without a frame of its own the memo blends into the yellow panel.
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setPalette(yellow);
  // A bar that is always shown keeps the text width, and with it the line breaks, independent of
  // the text's length.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab leaves the memo as in every other field; Enter still starts a new line.
  Memo1->setTabChangesFocus(true);
  // Every line, the last one too, ends with a line break.
  Memo1->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));

  setTabOrder(OKBtn, Memo1);
  // With the focus on OK, Enter closes the box at once; in the memo it would start a new line.
  OKBtn->setFocus();
}

// The base constructor finishes the window, so the body only has to name it.
TFuncNotesDlg::TFuncNotesDlg(QWidget* parent)
    : TNotesDlg(QStringLiteral("Function Notes"), FuncNotesLines(), 16, parent) {
  setObjectName(QStringLiteral("FuncNotesDlg"));
}

// Built like TFuncNotesDlg, but the memo sits 8 pixels lower, at 24.
TNavNotesDlg::TNavNotesDlg(QWidget* parent)
    : TNotesDlg(QStringLiteral("Navigation Notes"), NavNotesLines(), 24, parent) {
  setObjectName(QStringLiteral("NavNotesDlg"));
}
