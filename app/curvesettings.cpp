/*
 * Moves curve settings between typed fields and text, one CurveKeys row at a time. Table texts
 * enter through SetFromTableText, which the missing-value and reset functions share; KeyText goes
 * the other way. VisitField hands over each field in its own type, so that type, not the key's
 * Kind, picks the conversion.
 */
#include "app/curvesettings.h"

#include <cassert>
#include <charconv>
#include <type_traits>

#include "app/numtext.h"
#include "engine/numberformat.h"

namespace {

// The table's own texts ("-10", "1", "x^2"): a point as separator whatever the
// process-wide format says, so a row reads the same in every locale.
void SetFromTableText(TCurveSettings& settings, const TCurveKey& key, const char* text) {
  const std::string_view view(text);
  VisitField(settings, key, [&](auto& field) {
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::string>) {
      field = text;
    } else if constexpr (std::is_same_v<T, bool>) {
      field = view != "0";
    } else {
      // from_chars accepts a leading minus but no plus, so "+10" is cut to "10"; uncut, it would
      // fail and leave the field unchanged.
      const std::string_view digits = view.starts_with('+') ? view.substr(1) : view;
      [[maybe_unused]] const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), field);
      // The end pointer is checked too: "1.5" read into an int field gives 1 without an error but
      // stops at the point.
      assert(result.ec == std::errc() && result.ptr == digits.data() + digits.size() &&
             "a table value of a Number or Integer key converts");
    }
  });
}

}  // namespace

TCurveSettings MissingKeySettings() {
  TCurveSettings settings;
  for (const TCurveKey& key : CurveKeys) SetFromTableText(settings, key, key.Missing);
  return settings;
}

std::string KeyText(const TCurveSettings& settings, const TCurveKey& key) {
  return KeyText(settings, key, FormatSettings().DecimalSeparator);
}

std::string KeyText(const TCurveSettings& settings, const TCurveKey& key, char decimalSeparator) {
  return VisitField(settings, key, [&](const auto& field) -> std::string {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<T, std::string>) return field;
    else if constexpr (std::is_same_v<T, bool>) return field ? "1" : "0";
    else if constexpr (std::is_same_v<T, int>) return std::to_string(field);
    else return FloatToStr(field, decimalSeparator);
  });
}

bool HoldsMissingValue(const TCurveSettings& settings, const TCurveKey& key) {
  TCurveSettings missing;
  SetFromTableText(missing, key, key.Missing);
  return VisitField(settings, key, [&](const auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    // std::get cannot throw here: T comes from the same member pointer. Only this key's field was
    // filled in missing, so only it is compared, and numbers must match exactly.
    return field == missing.*std::get<T TCurveSettings::*>(key.Field);
  });
}

void ResetDefinitionFields(TCurveSettings& settings) {
  for (const TCurveKey& key : CurveKeys)
    if (key.ResetTo == TResetTo::Definition) SetFromTableText(settings, key, key.Reset);
}
