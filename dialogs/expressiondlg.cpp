/*
 * Lets the user edit one curve definition and moves its values between the widgets and a
 * TExpression. Each row of CurveKeys gets one widget, recorded in FKeyWidgets at the row's index
 * when KeyEdit or KeyBox creates it; after that, showing, reading and resetting walk the table
 * instead of naming controls. VisitField hands the matching field to a lambda, where the field's
 * type picks the conversion. The constructor has to create the controls before it lays them out,
 * orders them and connects their signals.
 */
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
#include <cassert>
#include <iterator>
#include <type_traits>

#include "app/expression.h"
#include "app/numtext.h"

namespace {

// The smallest client area the dialog was designed for.
constexpr int kDesignWidth = 476;
constexpr int kDesignHeight = 390;

// The parent goes last, after the caller's arguments, as the constructors of the Qt widgets used
// here expect; with no arguments W is built from the parent alone. The parent also owns the
// widget, so nothing here deletes it.
template <typename W, typename... Args>
W* Named(QWidget* parent, const char* name, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A width of 0 leaves the edit to the layout, which can stretch it.
QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text, int width = 0) {
  auto* edit = Named<QLineEdit>(parent, name, QString::fromLatin1(text));
  if (width > 0) edit->setFixedWidth(width);
  return edit;
}

// The row number is the distance from the table's start, so key must refer to an element of
// CurveKeys itself, not to a copy: CurveKeys[2] gives 2.
std::size_t KeyIndex(const TCurveKey& key) { return static_cast<std::size_t>(&key - CurveKeys); }

// Precondition: name is in the table. A misspelt name stops a debug build at the assert.
const TCurveKey& Key(std::string_view name) {
  const TCurveKey* key = FindCurveKey(name);
  assert(key != nullptr && "a widget names a key of CurveKeys");
  return *key;
}

// A row whose Design is null shows its Missing text instead.
const char* DesignValue(const TCurveKey& key) { return key.Design != nullptr ? key.Design : key.Missing; }
// Only the exact text "0" means unchecked; "1", but also "00" or an empty text, means checked.
bool IsChecked(const char* flag) { return std::string_view(flag) != "0"; }

}  // namespace

TExpressionDlg::TExpressionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExpressionDlg"));
  setWindowTitle(QStringLiteral("Dialog"));
  CreateControls();
  LayOutControls();
  SetTabOrder();
  // Connected after CreateControls, so the states KeyBox sets there do not reach the slot.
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
  ConstEdt = KeyEdit(Bevel1, "ConstEdt", "ConstantText");
  Label3 = Named<QLabel>(Bevel1, "Label3", QStringLiteral("Define Y and X"));
  ExpressionEdt = KeyEdit(Bevel1, "ExpressionEdt", "ExpressionText");

  GroupBox1 = Named<QGroupBox>(Bevel1, "GroupBox1", QStringLiteral("Range for independent variable"));
  Label1 = Named<QLabel>(GroupBox1, "Label1", QStringLiteral("Min"));
  MinVEdt = KeyEdit(GroupBox1, "MinVEdt", "MinV", 80);
  Label2 = Named<QLabel>(GroupBox1, "Label2", QStringLiteral("Max"));
  MaxVEdt = KeyEdit(GroupBox1, "MaxVEdt", "MaxV", 80);

  GroupBox2 = Named<QGroupBox>(Bevel1, "GroupBox2", QStringLiteral("Left Axis Scaling"));
  AutoScaleBox = KeyBox(GroupBox2, "AutoScaleBox", "AutoScale", "Automatic");
  Label8 = Named<QLabel>(GroupBox2, "Label8", QStringLiteral("or"));
  QFont smallFont = font();
  smallFont.setPixelSize(13);
  AutoScaleBox->setFont(smallFont);
  Label8->setFont(smallFont);
  Label6 = Named<QLabel>(GroupBox2, "Label6", QStringLiteral("Min"));
  ScaleMinEdt = KeyEdit(GroupBox2, "ScaleMinEdt", "LeftScaleMin", 80);
  Label7 = Named<QLabel>(GroupBox2, "Label7", QStringLiteral("Max"));
  ScaleMaxEdt = KeyEdit(GroupBox2, "ScaleMaxEdt", "LeftScaleMax", 80);
  // The slot is not connected yet, so the starting state is set by hand; disabled matches a
  // checked AutoScaleBox.
  SetScaleEditsEnabled(false);

  Label4 = Named<QLabel>(Bevel1, "Label4", QStringLiteral("Nbr Points"));
  NbrPointsEdt = KeyEdit(Bevel1, "NbrPointsEdt", "NbrPoints", 70);
  AngleconvertBox = KeyBox(Bevel1, "AngleconvertBox", "AnglesInDegrees", "Angles in degrees");
  AdaptiveBox = KeyBox(Bevel1, "AdaptiveBox", "Adaptive", "Adaptive sampling (gaps, poles and domain edges)");
  Label5 = Named<QLabel>(Bevel1, "Label5", QStringLiteral("Series title"));
  SeriesTitleEdt = KeyEdit(Bevel1, "SeriesTitleEdt", "Title");
  // Checks that the table and the controls agree: a row of CurveKeys that got no widget, or both
  // kinds, stops a debug build here.
  for ([[maybe_unused]] const TKeyWidget& bound : FKeyWidgets)
    assert((bound.Edit != nullptr) != (bound.Box != nullptr) && "every key has one widget");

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
  inputs->addWidget(AdaptiveBox, 5, 1);
  inputs->addWidget(Label5, 6, 0);
  inputs->addWidget(SeriesTitleEdt, 6, 1);
  // Extra width goes to the edits; the label column keeps the width its texts need.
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

// Differs from the order on screen: the buttons come first and ConstEdt, the top field, comes
// last. Thirteen widgets are chained by twelve calls, each starting from the widget the previous
// call placed.
void TExpressionDlg::SetTabOrder() {
  QWidget* const order[] = {OKBtn,       CancelBtn,    ExpressionEdt, MinVEdt,         MaxVEdt,
                            NbrPointsEdt, AdaptiveBox, AngleconvertBox, SeriesTitleEdt, ScaleMinEdt,
                            ScaleMaxEdt, AutoScaleBox, ConstEdt};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TExpressionDlg::SetScaleEditsEnabled(bool enabled) {
  QWidget* const scaleControls[] = {Label6, ScaleMinEdt, Label7, ScaleMaxEdt};
  for (QWidget* widget : scaleControls) widget->setEnabled(enabled);
}

// Automatic scaling and the manual limits exclude each other: a checked box disables both edits
// and their labels.
void TExpressionDlg::AutoScaleBoxClick() { SetScaleEditsEnabled(!AutoScaleBox->isChecked()); }

QLineEdit* TExpressionDlg::KeyEdit(QWidget* parent, const char* name, const char* key, int width) {
  const TCurveKey& row = Key(key);
  assert(row.Kind != TKeyKind::Flag && "a flag is shown by a check box");
  QLineEdit* edit = NamedEdit(parent, name, DesignValue(row), width);
  // ShowField, TakeField and ResetDialog reach the edit only through this slot, so an edit made
  // without KeyEdit would take no part in the transfers.
  FKeyWidgets[KeyIndex(row)].Edit = edit;
  return edit;
}

QCheckBox* TExpressionDlg::KeyBox(QWidget* parent, const char* name, const char* key, const char* caption) {
  const TCurveKey& row = Key(key);
  assert(row.Kind == TKeyKind::Flag && "a check box shows a flag");
  auto* box = Named<QCheckBox>(parent, name, QString::fromLatin1(caption));
  box->setChecked(IsChecked(DesignValue(row)));
  FKeyWidgets[KeyIndex(row)].Box = box;
  return box;
}

QWidget* TExpressionDlg::KeyWidget(const TCurveKey& key) const {
  const TKeyWidget& widget = FKeyWidgets[KeyIndex(key)];
  if (widget.Box != nullptr) return widget.Box;
  return widget.Edit;
}

// For rows with an edit only, since a Flag row has a null Edit. ReadFromDialog uses it for the
// constants and the definition, whose raw text goes to a parser rather than straight into a field.
QString TExpressionDlg::WidgetText(const TCurveKey& key) const { return FKeyWidgets[KeyIndex(key)].Edit->text(); }

void TExpressionDlg::ShowField(const TExpression& definition, const TCurveKey& key) {
  const TKeyWidget& widget = FKeyWidgets[KeyIndex(key)];
  // The lambda is compiled separately for each field type, and if constexpr drops the branches
  // that would not compile for it; fromStdString takes no bool, for example. A type other than
  // bool, std::string and int goes through FloatToStr.
  VisitField(static_cast<const TCurveSettings&>(definition), key, [&](const auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) widget.Box->setChecked(field);
    else if constexpr (std::is_same_v<T, std::string>) widget.Edit->setText(QString::fromStdString(field));
    else if constexpr (std::is_same_v<T, int>) widget.Edit->setText(QString::number(field));
    else widget.Edit->setText(QString::fromStdString(FloatToStr(field)));
  });
}

void TExpressionDlg::TakeField(TExpression& definition, const TCurveKey& key) const {
  const TKeyWidget& widget = FKeyWidgets[KeyIndex(key)];
  // The conversion runs before the assignment, so a text that StrToInt or StrToFloat rejects
  // raises with the field still holding its old value.
  VisitField(static_cast<TCurveSettings&>(definition), key, [&](auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) field = widget.Box->isChecked();
    else if constexpr (std::is_same_v<T, std::string>) field = widget.Edit->text().toStdString();
    else if constexpr (std::is_same_v<T, int>) field = StrToInt(widget.Edit->text().toStdString());
    else field = StrToFloat(widget.Edit->text().toStdString());
  });
}

void TExpressionDlg::WriteToDialog(const TExpression& definition) {
  if (!definition.Defined) return;
  for (const TCurveKey& key : CurveKeys) ShowField(definition, key);
  // toggled fires only on a change, so the edits are set here even when the box already had the
  // shown state.
  SetScaleEditsEnabled(!AutoScaleBox->isChecked());
}

void TExpressionDlg::ReadFromDialog(TExpression& definition) {
  // Set before any conversion, so it stays true when a later number raises EConvertError.
  definition.Defined = true;
  // The definition's analysis applies the degree conversion, and it looks up
  // the constant letters, so both are settled before it runs.
  TakeField(definition, Key(kDegreesKey));
  definition.ParseConstants(WidgetText(Key(kConstantsKey)).toStdString());
  definition.ParseExpression(WidgetText(Key(kDefinitionKey)).toStdString());
  // The rest in table order; a number that does not convert stops here, and
  // the left-axis edits are converted even while disabled.
  for (const TCurveKey& key : CurveKeys)
    if (!FeedsAnalyses(key)) TakeField(definition, key);
}

void TExpressionDlg::ResetDialog(TExpression& definition) {
  for (const TCurveKey& key : CurveKeys) {
    if (key.ResetTo != TResetTo::Widget) continue;
    const TKeyWidget& widget = FKeyWidgets[KeyIndex(key)];
    if (widget.Box != nullptr) widget.Box->setChecked(IsChecked(key.Reset));
    else widget.Edit->setText(QString::fromLatin1(key.Reset));
  }
  // The widget texts set above reach the definition only at the next ReadFromDialog; this call
  // changes the definition directly.
  ResetDefinitionFields(definition);
}
