#pragma once
// The two benchmark curves defined as the dialog would leave them.
#include <string>

#include "app/expression.h"

inline void DefineSampledCurve(TExpression& d, const std::string& text, double minV, double maxV, int points,
                               const std::string& title) {
  static_cast<TCurveSettings&>(d) = {.ExpressionText = text, .MinV = minV, .MaxV = maxV, .AutoScale = true,
                                     .NbrPoints = points, .Title = title};
  d.Defined = true;
  d.ParseConstants(d.ConstantText);
  d.ParseExpression(d.ExpressionText);
}
