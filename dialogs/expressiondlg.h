#pragma once
// The curve definition dialog: one instance edits series 1 or series 2. The
// transfer methods live here because the curve definition itself has no Qt.
// Each key of CurveKeys has one widget, bound to it where it is created; the
// transfers walk the table.
#include <QDialog>
#include <array>

#include "app/curvesettings.h"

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

  // The widget of a key of CurveKeys: a check box for a Flag, an edit otherwise.
  QWidget* KeyWidget(const TCurveKey& key) const;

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
  QCheckBox* AdaptiveBox;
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

  // A widget bound to a key, showing the key's design value.
  QLineEdit* KeyEdit(QWidget* parent, const char* name, const char* key, int width = 0);
  QCheckBox* KeyBox(QWidget* parent, const char* name, const char* key, const char* caption);
  // One key's value from the field into its widget, from its widget into the field
  // (may raise EConvertError), or its reset text into the widget.
  void ShowField(const TExpression& definition, const TCurveKey& key);
  void TakeField(TExpression& definition, const TCurveKey& key) const;
  QString WidgetText(const TCurveKey& key) const;

  struct TKeyWidget {
    QLineEdit* Edit = nullptr;  // exactly one of the two: Flag keys have a box
    QCheckBox* Box = nullptr;
  };
  std::array<TKeyWidget, std::size(CurveKeys)> FKeyWidgets;  // in table order
};
