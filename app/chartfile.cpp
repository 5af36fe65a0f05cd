/*
 * Walks the key table to move a curve definition to and from its INI section, so reading and
 * writing share names and order.
 */
#include "app/chartfile.h"

#include <type_traits>
#include <variant>

#include "app/curvesettings.h"
#include "app/expression.h"
#include "app/inifile.h"

void ReadSeries(const TIniFile& ini, const std::string& section, TExpression& definition) {
  static const TCurveSettings missing = MissingKeySettings();
  TCurveSettings& settings = definition;
  for (std::size_t i = 0; i < std::size(CurveKeys); ++i) {
    const TCurveKey& key = CurveKeys[i];
    VisitField(settings, key, [&](auto& field) {
      using T = std::remove_reference_t<decltype(field)>;
      // The key's member pointer also picks the fallback, from the settings that stand for missing
      // keys.
      const T& fallback = missing.*std::get<T TCurveSettings::*>(key.Field);
      if constexpr (std::is_same_v<T, std::string>) field = ini.ReadString(section, key.Name, fallback);
      else if constexpr (std::is_same_v<T, double>) field = ini.ReadFloat(section, key.Name, fallback);
      else if constexpr (std::is_same_v<T, int>) field = ini.ReadInteger(section, key.Name, fallback);
      else field = ini.ReadBool(section, key.Name, fallback);
    });
    // Later rows are read after both analyses, so the file's values replace whatever these left in
    // those fields.
    if (i == AnalysesAfterRow()) {
      definition.ParseConstants(definition.ConstantText);
      definition.ParseExpression(definition.ExpressionText);
    }
  }
  definition.Defined = !definition.ExpressionText.empty();
}

void WriteSeries(TIniFile& ini, const std::string& section, const TExpression& definition) {
  for (const TCurveKey& key : CurveKeys) {
    // A key already in the section is rewritten even at its missing value, or the old value would
    // return on the next load.
    if (key.Written == TWritten::OnlyWhenSet && HoldsMissingValue(definition, key) &&
        !ini.ValueExists(section, key.Name))
      continue;
    ini.WriteString(section, key.Name, KeyText(definition, key));
  }
}
