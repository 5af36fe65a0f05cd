#pragma once
// The settings of one curve as the user sets them and a chart file stores them:
// one value type and one table of keys. The chart-file reader and writer, the
// definition dialog, the window state's New, the fuzz target's comparison and
// the tests all walk the table, so a new key is one row here and one widget in
// the dialog.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

struct TCurveSettings {
  std::string ExpressionText;
  std::string ConstantText;
  double MinV = 0;
  double MaxV = 0;
  bool AutoScale = false;
  double LeftScaleMin = 0;
  double LeftScaleMax = 0;
  int NbrPoints = 0;
  bool AnglesInDegrees = false;
  std::string Title;
  bool Adaptive = false;

  bool operator==(const TCurveSettings&) const = default;
};

// How a key's value is written: Text as held, Number in the general format,
// Integer in decimal, Flag as "1" or "0".
enum class TKeyKind { Text, Number, Integer, Flag };

// Always: every save writes the key. OnlyWhenSet: a save writes it when the
// value differs from what the missing key reads as, or when the file already
// holds it; so files of older versions stay as they were until the key is used.
enum class TWritten { Always, OnlyWhenSet };

// What the dialog's ResetDialog does with a key: leave its widget, put Reset
// into its widget, or put Reset into the definition's field (the widget stays).
enum class TResetTo { Keep, Widget, Definition };

// The field of TCurveSettings a key holds; the alternative follows the kind.
using TCurveField = std::variant<std::string TCurveSettings::*, double TCurveSettings::*,
                                 int TCurveSettings::*, bool TCurveSettings::*>;

struct TCurveKey {
  const char* Name;
  TCurveField Field;
  TKeyKind Kind;
  // What a missing or unconvertible key reads as, and the texts below: encoded
  // as a save writes them, with a point as the decimal separator.
  const char* Missing;
  TWritten Written = TWritten::Always;
  const char* Design = nullptr;  // the dialog's value at its first showing; nullptr: Missing
  TResetTo ResetTo = TResetTo::Keep;
  const char* Reset = nullptr;  // what ResetDialog puts in
};

// Keys of one curve's section, in the order a new file writes them.
inline constexpr TCurveKey CurveKeys[] = {
    // name            field                            encoding          missing  written / dialog
    {"ExpressionText", &TCurveSettings::ExpressionText, TKeyKind::Text,    "x^2", TWritten::Always, "x^2+1",
     TResetTo::Widget, " "},
    {"ConstantText",   &TCurveSettings::ConstantText,   TKeyKind::Text,    "",    TWritten::Always, "a=1; k=1.5"},
    {"MinV",           &TCurveSettings::MinV,           TKeyKind::Number,  "-10", TWritten::Always, nullptr,
     TResetTo::Widget, "-10"},
    {"MaxV",           &TCurveSettings::MaxV,           TKeyKind::Number,  "10",  TWritten::Always, nullptr,
     TResetTo::Widget, "+10"},
    {"AutoScale",      &TCurveSettings::AutoScale,      TKeyKind::Flag,    "1",   TWritten::Always, nullptr,
     TResetTo::Definition, "1"},
    {"LeftScaleMin",   &TCurveSettings::LeftScaleMin,   TKeyKind::Number,  "-10"},
    {"LeftScaleMax",   &TCurveSettings::LeftScaleMax,   TKeyKind::Number,  "10"},
    {"NbrPoints",      &TCurveSettings::NbrPoints,      TKeyKind::Integer, "100", TWritten::Always, nullptr,
     TResetTo::Widget, "100"},
    {"AnglesInDegrees", &TCurveSettings::AnglesInDegrees, TKeyKind::Flag,  "1",   TWritten::Always, "0",
     TResetTo::Widget, "1"},
    {"Title",          &TCurveSettings::Title,          TKeyKind::Text,    "",    TWritten::Always, nullptr,
     TResetTo::Widget, ""},
    // Off for every file without the key; on for a curve defined in the dialog.
    {"Adaptive",       &TCurveSettings::Adaptive,       TKeyKind::Flag,    "0",   TWritten::OnlyWhenSet, "1",
     TResetTo::Widget, "1"},
};

// The keys the two analyses take in. The dialog settles them before the others
// (the degree switch first, then the constants, then the definition text), and
// the reader runs the analyses right after the last of them in the table.
inline constexpr std::string_view kDegreesKey = "AnglesInDegrees";
inline constexpr std::string_view kConstantsKey = "ConstantText";
inline constexpr std::string_view kDefinitionKey = "ExpressionText";
constexpr bool FeedsAnalyses(const TCurveKey& key) {
  return key.Name == kDegreesKey || key.Name == kConstantsKey || key.Name == kDefinitionKey;
}

// The row of a key, matched exactly as the table spells it; nullptr when none.
constexpr const TCurveKey* FindCurveKey(std::string_view name) {
  for (const TCurveKey& key : CurveKeys)
    if (key.Name == name) return &key;
  return nullptr;
}

// Index of the row after which the reader runs the analyses.
constexpr std::size_t AnalysesAfterRow() {
  std::size_t last = 0;
  for (std::size_t i = 0; i < std::size(CurveKeys); ++i)
    if (FeedsAnalyses(CurveKeys[i])) last = i;
  return last;
}

namespace curve_keys_detail {
constexpr bool FieldMatchesKind(const TCurveKey& key) {
  switch (key.Kind) {
    case TKeyKind::Text: return std::holds_alternative<std::string TCurveSettings::*>(key.Field);
    case TKeyKind::Number: return std::holds_alternative<double TCurveSettings::*>(key.Field);
    case TKeyKind::Integer: return std::holds_alternative<int TCurveSettings::*>(key.Field);
    case TKeyKind::Flag: return std::holds_alternative<bool TCurveSettings::*>(key.Field);
  }
  return false;
}
// By name, not by FindCurveKey: the sanitizers' checks make a pointer compared
// in a constant expression no constant.
constexpr bool HasKey(std::string_view name) {
  for (const TCurveKey& key : CurveKeys)
    if (key.Name == name) return true;
  return false;
}
constexpr bool TableIsSound() {
  for (std::size_t i = 0; i < std::size(CurveKeys); ++i) {
    const TCurveKey& key = CurveKeys[i];
    if (!FieldMatchesKind(key) || key.Missing == nullptr) return false;
    if ((key.ResetTo == TResetTo::Keep) != (key.Reset == nullptr)) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (std::string_view(CurveKeys[j].Name) == key.Name || CurveKeys[j].Field == key.Field) return false;
  }
  return HasKey(kDegreesKey) && HasKey(kConstantsKey) && HasKey(kDefinitionKey);
}
}  // namespace curve_keys_detail
static_assert(curve_keys_detail::TableIsSound(),
              "each key: a field of its kind, a missing value, a reset value exactly when reset; no name or "
              "field twice; the analyses' three keys present");

// What a missing key reads as, for every key.
TCurveSettings MissingKeySettings();

// A key's value encoded as a save writes it; Number in the process-wide decimal
// separator unless one is given.
std::string KeyText(const TCurveSettings& settings, const TCurveKey& key);
std::string KeyText(const TCurveSettings& settings, const TCurveKey& key, char decimalSeparator);

// Whether the field holds what the missing key reads as.
bool HoldsMissingValue(const TCurveSettings& settings, const TCurveKey& key);

// Calls visit with the key's field of settings, as a reference of its own type.
template <typename Settings, typename Visitor>
  requires std::is_same_v<std::remove_const_t<Settings>, TCurveSettings>
decltype(auto) VisitField(Settings& settings, const TCurveKey& key, Visitor&& visit) {
  return std::visit([&](auto member) -> decltype(auto) { return visit(settings.*member); }, key.Field);
}

// Every field whose key's ResetTo is Definition set to its Reset value.
void ResetDefinitionFields(TCurveSettings& settings);
