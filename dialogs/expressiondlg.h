#pragma once
// The curve definition dialog: one instance edits series 1 or series 2. The
// transfer methods live here because the curve definition itself has no Qt.
#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TExpression;

class TExpressionDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TExpressionDlg(QWidget* parent = nullptr);

  // Copies a defined definition into the fields; an undefined one changes nothing.
  void WriteToDialog(const TExpression& definition);
  // Takes the fields into the definition in a fixed order; a number that does
  // not convert raises EConvertError there, leaving the later fields untouched.
  void ReadFromDialog(TExpression& definition);
  // Puts the reset fields to their fixed texts and the definition's AutoScale to true.
  void ResetDialog(TExpression& definition);

  // Every control is public and carries its name as objectName.
  QFrame* Bevel1;
  QLabel* Label9;
  QLineEdit* ConstEdt;
  QLabel* Label3;
  QLineEdit* ExpressionEdt;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLineEdit* MinVEdt;
  QLabel* Label2;
  QLineEdit* MaxVEdt;
  QGroupBox* GroupBox2;
  QCheckBox* AutoScaleBox;
  QLabel* Label8;
  QLabel* Label6;
  QLineEdit* ScaleMinEdt;
  QLabel* Label7;
  QLineEdit* ScaleMaxEdt;
  QLabel* Label4;
  QLineEdit* NbrPointsEdt;
  QCheckBox* AngleconvertBox;
  QLabel* Label5;
  QLineEdit* SeriesTitleEdt;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 public slots:
  // Runs on every change of AutoScaleBox's checked state, by the user or by code.
  void AutoScaleBoxClick();

 private:
  void CreateControls();
  void LayOutControls();
  void SetTabOrder();
  void SetScaleEditsEnabled(bool enabled);
};
