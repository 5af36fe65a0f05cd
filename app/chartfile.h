#pragma once
// Chart files: one INI section per curve definition, its keys those of
// CurveKeys. The state's LoadChart and SaveChart open the file and call these
// once per definition; nothing here knows the state.
#include <string>

class TExpression;
class TIniFile;

// Every key in table order, each as the chart-file rules read it; the two
// analyses right after the last key they take in, so their messages come from
// here; then Defined from whether ExpressionText is non-empty.
void ReadSeries(const TIniFile& ini, const std::string& section, TExpression& definition);

// Every key that is due, in table order: Always keys each time, OnlyWhenSet
// keys when set or already in the section.
void WriteSeries(TIniFile& ini, const std::string& section, const TExpression& definition);
