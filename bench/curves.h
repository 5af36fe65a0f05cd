#pragma once
// The two benchmark curves defined as the dialog would leave them.
#include <string>

#include "app/expression.h"

inline void DefineSampledCurve(TExpression& d, const std::string& text, double minV, double maxV, int points,
                               const std::string& title) {
  d.Defined = true;
  d.AnglesInDegrees = false;
  d.ParseConstants("");
  d.ParseExpression(text);
  d.MinV = minV;
  d.MaxV = maxV;
  d.AutoScale = true;
  d.NbrPoints = points;
  d.Title = title;
}
