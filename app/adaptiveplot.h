#pragma once
// An adaptive curve as it was last plotted: what resampling it for another
// view needs, kept apart from its definition, so a definition being edited
// never reaches the chart before its recompute.
#include <optional>
#include <string>

#include "app/adaptive.h"
#include "engine/extended.h"

struct TAdaptivePlot {
  std::string XText;
  std::string YText;
  Extended Constants[5] = {0, 0, 0, 0, 0};  // A to E as the plotting set them
  double MinV = 0;
  double MaxV = 0;
  int NbrPoints = 0;
  bool Explicit = false;  // X is T itself, so the grid can follow the visible x-range
  std::optional<TSampleView> SampledFor;
};

// The first grid of a curve for a view: for an explicit curve laid over
// [MinV, MaxV] within the visible x-range and one step beyond it on each side,
// NbrPoints values or one per pixel of the plot's width, whichever is more
// (none when the two do not meet); for a parametric curve its NbrPoints values
// over the whole range.
TSampleRange GridForView(const TAdaptivePlot& plot, const TSampleView& view);
