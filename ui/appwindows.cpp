/*
 * Builds the main window and then its four dialogs as children of it, hands them over through
 * AttachDialogs, and separately copies a locale's separators into the process-wide FormatSettings.
 */
#include "ui/appwindows.h"

#include <QLocale>

#include "dialogs/aboutbox.h"
#include "dialogs/expressiondlg.h"
#include "dialogs/notesdlg.h"
#include "engine/numberformat.h"
#include "ui/mainwindow.h"

TAppWindows::TAppWindows(const QString& programFolder)
    : Form1(std::make_unique<TForm1>(programFolder)) {
  ExpressionDlg = new TExpressionDlg(Form1.get());
  AboutBox = new TAboutBox(Form1.get());
  NavNotesDlg = new TNavNotesDlg(Form1.get());
  FuncNotesDlg = new TFuncNotesDlg(Form1.get());
  Form1->AttachDialogs(ExpressionDlg, AboutBox, NavNotesDlg, FuncNotesDlg);
}

// Defined here because the unique_ptr needs the complete TForm1 to delete it, and the header only
// declares that class.
TAppWindows::~TAppWindows() = default;

static void ReadSeparator(const QString& text, char& separator) {
  if (text.size() != 1) return;
  const QChar c = text.at(0);
  // A narrow no-break space (U+202F) is past ASCII and becomes a blank; the Arabic decimal
  // separator (U+066B) passes neither test, so the old value stays.
  if (c.unicode() < 128 && c.isPrint()) separator = static_cast<char>(c.unicode());
  else if (c.isSpace()) separator = ' ';
}

void ReadLocaleSeparators(const QLocale& locale) {
  ReadSeparator(locale.decimalPoint(), FormatSettings().DecimalSeparator);
  ReadSeparator(locale.groupSeparator(), FormatSettings().ThousandSeparator);
}
