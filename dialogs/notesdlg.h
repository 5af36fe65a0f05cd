#pragma once
// The two help dialogs: a light yellow panel holding an editable memo with the
// notes text. Edits last while the program runs and are never stored.
#include <QDialog>
#include <QStringList>

class QFrame;
class QPlainTextEdit;
class QPushButton;

class TNotesDlg : public QDialog {
  Q_OBJECT

 public:
  QPushButton* OKBtn;
  QFrame* Panel1;
  QPlainTextEdit* Memo1;

 protected:
  // memoTop is the memo's distance from the panel's top edge.
  TNotesDlg(const QString& caption, const QStringList& lines, int memoTop, QWidget* parent);
};

class TFuncNotesDlg : public TNotesDlg {
  Q_OBJECT

 public:
  explicit TFuncNotesDlg(QWidget* parent = nullptr);
};

class TNavNotesDlg : public TNotesDlg {
  Q_OBJECT

 public:
  explicit TNavNotesDlg(QWidget* parent = nullptr);
};
