#include "dialogs/expressiondlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "app/expression.h"
#include "app/numtext.h"

namespace {

// The smallest client area the dialog was designed for.
constexpr int kDesignWidth = 476;
constexpr int kDesignHeight = 390;

template <typename W, typename... Args>
W* Named(QWidget* parent, const char* name, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text, int width = 0) {
  auto* edit = Named<QLineEdit>(parent, name, QString::fromLatin1(text));
  if (width > 0) edit->setFixedWidth(width);
  return edit;
}

QString ToText(double value) { return QString::fromStdString(FloatToStr(value)); }
double ToFloat(const QLineEdit* edit) { return StrToFloat(edit->text().toStdString()); }

}  // namespace

TExpressionDlg::TExpressionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExpressionDlg"));
  setWindowTitle(QStringLiteral("Dialog"));
  CreateControls();
  LayOutControls();
  SetTabOrder();
  connect(AutoScaleBox, &QCheckBox::toggled, this, &TExpressionDlg::AutoScaleBoxClick);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing names a first control, so the first in the tab order has the focus.
  OKBtn->setFocus();
}

void TExpressionDlg::CreateControls() {
  Bevel1 = Named<QFrame>(this, "Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  Label9 = Named<QLabel>(Bevel1, "Label9", QStringLiteral("Named constants"));
  ConstEdt = NamedEdit(Bevel1, "ConstEdt", "a=1; k=1.5");
  Label3 = Named<QLabel>(Bevel1, "Label3", QStringLiteral("Define Y and X"));
  ExpressionEdt = NamedEdit(Bevel1, "ExpressionEdt", "x^2+1");

  GroupBox1 = Named<QGroupBox>(Bevel1, "GroupBox1", QStringLiteral("Range for independent variable"));
  Label1 = Named<QLabel>(GroupBox1, "Label1", QStringLiteral("Min"));
  MinVEdt = NamedEdit(GroupBox1, "MinVEdt", "-10", 80);
  Label2 = Named<QLabel>(GroupBox1, "Label2", QStringLiteral("Max"));
  MaxVEdt = NamedEdit(GroupBox1, "MaxVEdt", "10", 80);

  GroupBox2 = Named<QGroupBox>(Bevel1, "GroupBox2", QStringLiteral("Left Axis Scaling"));
  AutoScaleBox = Named<QCheckBox>(GroupBox2, "AutoScaleBox", QStringLiteral("Automatic"));
  AutoScaleBox->setChecked(true);
  Label8 = Named<QLabel>(GroupBox2, "Label8", QStringLiteral("or"));
  QFont smallFont = font();
  smallFont.setPixelSize(13);
  AutoScaleBox->setFont(smallFont);
  Label8->setFont(smallFont);
  Label6 = Named<QLabel>(GroupBox2, "Label6", QStringLiteral("Min"));
  ScaleMinEdt = NamedEdit(GroupBox2, "ScaleMinEdt", "-10", 80);
  Label7 = Named<QLabel>(GroupBox2, "Label7", QStringLiteral("Max"));
  ScaleMaxEdt = NamedEdit(GroupBox2, "ScaleMaxEdt", "10", 80);
  SetScaleEditsEnabled(false);

  Label4 = Named<QLabel>(Bevel1, "Label4", QStringLiteral("Nbr Points"));
  NbrPointsEdt = NamedEdit(Bevel1, "NbrPointsEdt", "100", 70);
  AngleconvertBox = Named<QCheckBox>(Bevel1, "AngleconvertBox", QStringLiteral("Angles in degrees"));
  Label5 = Named<QLabel>(Bevel1, "Label5", QStringLiteral("Series title"));
  SeriesTitleEdt = NamedEdit(Bevel1, "SeriesTitleEdt", "");

  OKBtn = Named<QPushButton>(this, "OKBtn", QStringLiteral("OK"));
  OKBtn->setDefault(true);
  CancelBtn = Named<QPushButton>(this, "CancelBtn", QStringLiteral("Cancel"));
}

void TExpressionDlg::LayOutControls() {
  auto* range = new QHBoxLayout(GroupBox1);
  range->addWidget(Label1);
  range->addWidget(MinVEdt);
  range->addSpacing(40);
  range->addWidget(Label2);
  range->addWidget(MaxVEdt);
  range->addStretch();

  auto* scaling = new QHBoxLayout(GroupBox2);
  scaling->addWidget(AutoScaleBox);
  scaling->addSpacing(16);
  scaling->addWidget(Label8);
  scaling->addSpacing(24);
  scaling->addWidget(Label6);
  scaling->addWidget(ScaleMinEdt);
  scaling->addSpacing(24);
  scaling->addWidget(Label7);
  scaling->addWidget(ScaleMaxEdt);
  scaling->addStretch();

  auto* points = new QHBoxLayout;
  points->addWidget(NbrPointsEdt);
  points->addSpacing(24);
  points->addWidget(AngleconvertBox);
  points->addStretch();

  auto* inputs = new QGridLayout(Bevel1);
  inputs->setContentsMargins(14, 16, 14, 16);
  inputs->setVerticalSpacing(12);
  inputs->addWidget(Label9, 0, 0);
  inputs->addWidget(ConstEdt, 0, 1);
  inputs->addWidget(Label3, 1, 0);
  inputs->addWidget(ExpressionEdt, 1, 1);
  inputs->addWidget(GroupBox1, 2, 0, 1, 2);
  inputs->addWidget(GroupBox2, 3, 0, 1, 2);
  inputs->addWidget(Label4, 4, 0);
  inputs->addLayout(points, 4, 1);
  inputs->addWidget(Label5, 5, 0);
  inputs->addWidget(SeriesTitleEdt, 5, 1);
  inputs->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addSpacing(36);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();

  auto* dialog = new QVBoxLayout(this);
  dialog->setContentsMargins(8, 16, 8, 16);
  dialog->addWidget(Bevel1);
  dialog->addSpacing(12);
  dialog->addLayout(buttons);

  // Fixed size: the design's area, or more where the system font needs it.
  setFixedSize(sizeHint().expandedTo(QSize(kDesignWidth, kDesignHeight)));
}

void TExpressionDlg::SetTabOrder() {
  QWidget* const order[] = {OKBtn,       CancelBtn,   ExpressionEdt, MinVEdt,
                            MaxVEdt,     NbrPointsEdt, AngleconvertBox, SeriesTitleEdt,
                            ScaleMinEdt, ScaleMaxEdt, AutoScaleBox,  ConstEdt};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TExpressionDlg::SetScaleEditsEnabled(bool enabled) {
  QWidget* const scaleControls[] = {Label6, ScaleMinEdt, Label7, ScaleMaxEdt};
  for (QWidget* widget : scaleControls) widget->setEnabled(enabled);
}

void TExpressionDlg::AutoScaleBoxClick() { SetScaleEditsEnabled(!AutoScaleBox->isChecked()); }

void TExpressionDlg::WriteToDialog(const TExpression& definition) {
  if (!definition.Defined) return;
  ExpressionEdt->setText(QString::fromStdString(definition.ExpressionText));
  ConstEdt->setText(QString::fromStdString(definition.ConstantText));
  NbrPointsEdt->setText(QString::number(definition.NbrPoints));
  MinVEdt->setText(ToText(definition.MinV));
  MaxVEdt->setText(ToText(definition.MaxV));
  AutoScaleBox->setChecked(definition.AutoScale);
  ScaleMinEdt->setText(ToText(definition.LeftScaleMin));
  ScaleMaxEdt->setText(ToText(definition.LeftScaleMax));
  SetScaleEditsEnabled(!AutoScaleBox->isChecked());
  AngleconvertBox->setChecked(definition.AnglesInDegrees);
  SeriesTitleEdt->setText(QString::fromStdString(definition.Title));
}

void TExpressionDlg::ReadFromDialog(TExpression& definition) {
  definition.Defined = true;
  // The definition's analysis applies the degree conversion, and it looks up
  // the constant letters, so both are settled before it runs.
  definition.AnglesInDegrees = AngleconvertBox->isChecked();
  definition.ParseConstants(ConstEdt->text().toStdString());
  definition.ParseExpression(ExpressionEdt->text().toStdString());
  definition.MinV = ToFloat(MinVEdt);
  definition.MaxV = ToFloat(MaxVEdt);
  definition.AutoScale = AutoScaleBox->isChecked();
  // Converted even while disabled: a bad text there still stops the transfer.
  definition.LeftScaleMin = ToFloat(ScaleMinEdt);
  definition.LeftScaleMax = ToFloat(ScaleMaxEdt);
  definition.NbrPoints = StrToInt(NbrPointsEdt->text().toStdString());
  definition.Title = SeriesTitleEdt->text().toStdString();
}

void TExpressionDlg::ResetDialog(TExpression& definition) {
  ExpressionEdt->setText(QStringLiteral(" "));
  NbrPointsEdt->setText(QStringLiteral("100"));
  MinVEdt->setText(QStringLiteral("-10"));
  MaxVEdt->setText(QStringLiteral("+10"));
  definition.AutoScale = true;
  AngleconvertBox->setChecked(true);
  SeriesTitleEdt->clear();
}
