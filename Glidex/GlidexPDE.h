// The image-shift pane object: created by the glue's Prologue, it owns the
// pane's PPD model, its data object and its panel, and runs the pane cycle
// (initialize, sync in both directions, summary, open and close) of the
// range-option panes; of its own it has the orientation pictures shown on
// Open.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "GlidexData.h"
#include "GlidexIdentity.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PrintCore/PrintCore.h"
#include "RangePaneCycle.h"
#include "UI_Panel.h"

// Item of the page-format ticket that holds the page orientation.
#define kGlidexOrientationKey CFSTR("com.apple.print.PageFormat.PMOrientation")

class GlidexPDE : public RangePaneCycle<GlidexData, UI_Panel, &GlidexData::ControlsPresent> {
 public:
  GlidexPDE();
  ~GlidexPDE() override;

  static void PaneSize(unsigned long& width, unsigned long& height);

  // Shows the panel with the pictures of the page format's orientation.
  OSStatus Open() override;

  // Portrait (orientation 1 or 3) in the session's page format; anything
  // else, a missing ticket or a missing value included, is landscape.
  static bool CurrentOrientationPortrait(PMPrintSession session);

  // The orientation at the last Open.
  bool Portrait() const { return fPortrait; }

 private:
  // The pane opens no resource map of its own.
  static PaneSetup Setup() {
    PaneSetup setup(kGlidexIdentity);
    setup.opensResourceMap = false;
    return setup;
  }

  bool fPortrait;
};
