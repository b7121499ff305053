// The booklet pane object: created by the glue's Prologue, it owns the
// pane's PPD model, its data object and its panel, keeps the bundle's
// resource map open while it lives, and runs the pane cycle of the
// range-option panes.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "FoldanaData.h"
#include "FoldanaIdentity.h"
#include "RangePaneCycle.h"
#include "UI_Panel.h"

class FoldanaPDE : public RangePaneCycle<FoldanaData, UI_Panel, &FoldanaData::IsInitialized> {
 public:
  FoldanaPDE();
  ~FoldanaPDE() override;

  static void PaneSize(unsigned long& width, unsigned long& height);
};
