#pragma once
// The five windows of a run, created in their fixed order and living together:
// the main window first, then the four dialogs it shows modally.
#include <QString>
#include <memory>

class QLocale;
class TAboutBox;
class TExpressionDlg;
class TForm1;
class TFuncNotesDlg;
class TNavNotesDlg;

class TAppWindows {
 public:
  // programFolder as for TForm1: empty means the executable's folder.
  explicit TAppWindows(const QString& programFolder = QString());
  ~TAppWindows();

  std::unique_ptr<TForm1> Form1;  // owns the dialogs as its children
  TExpressionDlg* ExpressionDlg = nullptr;
  TAboutBox* AboutBox = nullptr;
  TNavNotesDlg* NavNotesDlg = nullptr;
  TFuncNotesDlg* FuncNotesDlg = nullptr;
};

// The locale's decimal and thousands separators into the process-wide number
// format; a separator that is no single ASCII character keeps its default,
// except a space-like one, which becomes a blank.
void ReadLocaleSeparators(const QLocale& locale);
