// The two notes dialogs: their texts, the memo's look and its edits.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/notesdlg.h"
#include "engine/parser.h"

namespace {

// Builds each notes dialog in memory and reads its memo back as plain text, which MemoLines cuts
// at line breaks so that tests can compare whole lines. The text tests walk those lines or the raw
// text with a cursor that moves forward, so order counts as well as presence. Another test holds
// the notes against the functions the parser registers. The last two look at the widgets
// themselves, one without showing them and one by running the dialog twice through exec, with its
// steps queued on a timer beforehand.
QStringList MemoLines(const TNotesDlg& dlg) {
  return dlg.Memo1->toPlainText().split(QLatin1Char('\n'));
}

// Each expected line appears as a whole line, after the one before it.
void ExpectLinesInOrder(const QStringList& lines, const QStringList& expected) {
  // First index not yet used up. Stepping past each match makes a repeated expected line, such as
  // the empty ones in the navigation notes, match a different line each time. Other lines may lie
  // between two matches. A missing line leaves the cursor where it was, so the lines after it are
  // still checked from there.
  qsizetype from = 0;
  for (const QString& line : expected) {
    const qsizetype at = lines.indexOf(line, from);
    EXPECT_GE(at, 0) << "missing or out of order: \"" << line.toStdString() << "\"";
    if (at >= 0) from = at + 1;
  }
}

// The minimum of three also turns away the empty string, whose zero dashes would otherwise equal
// its zero size. Callers rely on this, since value() gives an empty string for an index outside
// the list.
bool IsDashes(const QString& line) { return line.size() >= 3 && line.count(QLatin1Char('-')) == line.size(); }

TEST(NotesDlgTest, FunctionNotesHoldTheirLinesInOrder) {
  TFuncNotesDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Function Notes");
  const QStringList lines = MemoLines(dlg);
  ExpectLinesInOrder(lines, {
                                "ZEPHAL NOTES",
                                "DEFINING NAMED CONSTANTS",
                                "REFERENCING FUNCTIONS",
                                "Predefined named constant:   PI",
                                "Accepted operators: + , - , * , / , ^ , MOD, DIV",
                                "  [ MOD and DIV implicitly trunate their operands to integers]",
                                "The following functions are supported (upper or lower case):",
                                "    PH (ph(x) = x - 2*pi*round(x/2/pi))",
                                "    RANDOM (random(X) = Random; the argument X is not used)",
                                "ARG(arg1,arg2) : an ArcTan function defined as follows:",
                                "OTHER NOTES:",
                            });
  // Each heading is underlined by dashes and the text ends with a feedback line
  // after a dashed line.
  for (const char* heading : {"ZEPHAL NOTES", "DEFINING NAMED CONSTANTS", "REFERENCING FUNCTIONS"}) {
    // The assertion has to stop the test here: with -1 for a missing heading, at + 1 would be 0
    // and the first line would be tested instead.
    const qsizetype at = lines.indexOf(heading);
    ASSERT_GE(at, 0);
    EXPECT_TRUE(IsDashes(lines.value(at + 1))) << heading;
  }
  EXPECT_EQ(lines.value(2), "") << "an empty line after the heading";
  // If the ARG line were missing, the index would be -2, value() would return an empty string and
  // IsDashes would fail it.
  EXPECT_TRUE(IsDashes(lines.value(lines.indexOf("ARG(arg1,arg2) : an ArcTan function defined as follows:") - 1)));

  // Phrases quoted inside running text, in their order.
  const QString text = dlg.Memo1->toPlainText();
  // These phrases are parts of lines, so the search runs over the whole text by character
  // position.
  qsizetype from = 0;
  for (const char* phrase :
       {"Zephal plots one or two XY curves defined by equations.", "The Y= may be omitted for this option",
        "X=f1(T); Y=f2(T);", "a=1; k=1.1", "TwoCurves.grf", "Circle.grf", "Rose.grf", "zephal@example.org"}) {
    const qsizetype at = text.indexOf(QString::fromLatin1(phrase), from);
    EXPECT_GE(at, 0) << "missing or out of order: " << phrase;
    if (at >= 0) from = at;
  }
  // A plain substring search, so COS inside a longer name would count too. The next test asks for
  // whole words.
  for (const char* name : {"COS", "ARCSIN", "LOGN", "INTPOWER", "FLOOR", "HEAV", "SIGN", "ZERO", "RND"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(text.contains("Known errors")) << "the engine has no such error to report";
}

// The notes name every function an expression can call, as a whole word.
TEST(NotesDlgTest, FunctionNotesNameEveryRegisteredFunction) {
  TFuncNotesDlg dlg;
  const QString text = dlg.Memo1->toPlainText();
  TExParser parser(nullptr);
  int names = 0;
  for (const TFunctionRegistry* registry : {&parser.FunctionsOneParam(), &parser.FunctionsTwoParam()}) {
    for (const auto& entry : registry->Entries()) {
      const QString name = QString::fromStdString(entry.Name);
      // The word boundaries keep a name from being found inside a longer one: \bCOS\b does not
      // match in ARCCOS. Escaping makes the name match literally, and the match is case-sensitive,
      // so the notes must spell it as the registry does.
      EXPECT_TRUE(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(name) + "\\b"))) << entry.Name;
      ++names;
    }
  }
  // With both registries empty the loops would check nothing and pass.
  EXPECT_GT(names, 0) << "the parser registers its built-ins";
}

TEST(NotesDlgTest, NavigationNotesHoldTheirLinesInOrder) {
  TNavNotesDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Navigation Notes");
  const QStringList lines = MemoLines(dlg);
  EXPECT_EQ(lines.value(0), "NOTES ON NAVIGATING ZEPHAL CHARTS");
  EXPECT_TRUE(IsDashes(lines.value(1)));
  EXPECT_EQ(lines.value(2), "");
  ExpectLinesInOrder(lines, {
                                "You can use the mouse to zoom in or out or to display values on charts.",
                                "",
                                "To Zoom In:  Click and drag from top left to bottom right to define a "
                                "rectangular area to zoom.",
                                "",
                                "To Zoom out to full chart: Click and drag any rectangular area from bottom "
                                "right to top left.",
                                "",
                                "To Display points:  Click on the chart point to be displayed.",
                            });
  // A list search by regular expression must match the whole line, hence the .* at both ends. If
  // nothing matches, -1 cannot be greater than the other index and the assertion ends the test.
  const qsizetype mail = lines.indexOf(QRegularExpression(".*zephal@example\\.org.*"));
  ASSERT_GT(mail, lines.indexOf("To Display points:  Click on the chart point to be displayed."));
  EXPECT_TRUE(IsDashes(lines.value(mail - 1)));
  EXPECT_TRUE(dlg.Memo1->toPlainText().endsWith("\n")) << "every line ends with a line break";
}

TEST(NotesDlgTest, BothShareTheYellowPanelLayout) {
  std::unique_ptr<TNotesDlg> dialogs[] = {std::make_unique<TFuncNotesDlg>(), std::make_unique<TNavNotesDlg>()};
  for (const auto& dlg : dialogs) {
    SCOPED_TRACE(dlg->windowTitle().toStdString());
    EXPECT_EQ(dlg->size(), QSize(631, 556));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(dlg->findChild<QPushButton*>("OKBtn"), dlg->OKBtn);
    EXPECT_EQ(dlg->OKBtn->text(), "OK");
    EXPECT_TRUE(dlg->OKBtn->isDefault());
    EXPECT_EQ(dlg->Memo1->parentWidget(), dlg->Panel1);
    EXPECT_EQ(dlg->Panel1->palette().color(dlg->Panel1->backgroundRole()), QColor(255, 255, 221));
    EXPECT_TRUE(dlg->Panel1->autoFillBackground());
    EXPECT_EQ(dlg->Memo1->palette().color(QPalette::Base), QColor(255, 255, 221));
    EXPECT_EQ(dlg->Memo1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dlg->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dlg->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(dlg->Memo1->isReadOnly());
    // The focus chain is a ring that also holds widgets Tab does not stop at, so these are stepped
    // over until one accepts Tab.
    QWidget* next = dlg->OKBtn->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, dlg->Memo1) << "Tab goes from OK to the memo";
  }
}

// Shown at the top first, scrollable to the end; what the user typed and where
// the memo was left last until the next showing.
TEST(NotesDlgTest, MemoShowsTheTopFirstAndKeepsEditsBetweenShowings) {
  TFuncNotesDlg dlg;
  // Queued before exec, which blocks: the steps run once the dialog's own event loop has started.
  // The checks inside are EXPECTs, because leaving the lambda early would skip the click on OK and
  // exec would not return.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.focusWidget(), dlg.OKBtn);
    QScrollBar* bar = dlg.Memo1->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GT(bar->maximum(), 0) << "the text is longer than the memo";
    // Moving the cursor scrolls the memo and also sets where the text below is inserted.
    dlg.Memo1->moveCursor(QTextCursor::End);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Enter inside the memo starts a new line instead of closing the dialog.
    dlg.Memo1->setFocus();
    dlg.Memo1->insertPlainText("my own note");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.Memo1, &enter);
    EXPECT_TRUE(dlg.isVisible());
    dlg.Memo1->insertPlainText("second line");
    dlg.OKBtn->click();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);

  QTimer::singleShot(0, &dlg, [&] {
    // The same dialog object is shown again. The Return key sent earlier became the line break
    // between the two typed lines.
    EXPECT_TRUE(dlg.Memo1->toPlainText().endsWith("my own note\nsecond line"));
    EXPECT_TRUE(dlg.Memo1->toPlainText().startsWith("ZEPHAL NOTES"));
    // Enter on the focused OK button closes the dialog.
    dlg.OKBtn->setFocus();
    // Nothing else in this lambda ends the event loop, so exec returns through this key press.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.OKBtn, &enter);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

}  // namespace
