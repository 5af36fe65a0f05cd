/*
 * Loads an expression, range and point count into a curve, then parses it so that it can be
 * sampled.
 */
#pragma once
// The two benchmark curves defined as the dialog would leave them.
#include <string>

#include "app/expression.h"

inline void DefineSampledCurve(TExpression& d, const std::string& text, double minV, double maxV, int points,
                               const std::string& title) {
  TCurveSettings settings;
  settings.ExpressionText = text;
  settings.MinV = minV;
  settings.MaxV = maxV;
  settings.AutoScale = true;
  settings.NbrPoints = points;
  settings.Title = title;
  // Replaces the whole settings part, so fields not set above return to their defaults.
  static_cast<TCurveSettings&>(d) = settings;
  d.Defined = true;
  d.ParseConstants(d.ConstantText);
  d.ParseExpression(d.ExpressionText);
}
