// The mixed-media pane object: created by the glue's Prologue, it owns the
// pane's PPD model, its data object and its panel, keeps the bundle's
// resource map open while it lives, and runs the pane cycle with the
// mixed-media data object, its paper-source popups and presets.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "PaneCycle.h"
#include "QuilboData.h"
#include "QuilboIdentity.h"
#include "UI_Panel.h"

class ProjectPDE : public PaneCycleOf<QuilboData, UI_Panel> {
 public:
  ProjectPDE();

  static void PaneSize(unsigned long& width, unsigned long& height);

 protected:
  // A new data object (and a new panel on it: the earlier panel has gone
  // with its controls). An invalid one has no controller to answer for the
  // pane.
  QuilboData* MakeData(Step& step) override;
  // The presets into the print settings, then the mixed-media fragment.
  OSStatus WriteJob(Step& step) override;
  // The paper-source lines, then the entries' lines; handed out only when
  // a paper-source line was shown.
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override;

 private:
  static PaneSetup Setup() {
    PaneSetup setup(kQuilboIdentity);
    // The data object holds a reference of the model of its own.
    setup.afterFailedSync = kContentKept;
    // Open moves the dialog up first.
    setup.movesDialogUp = true;
    return setup;
  }
};
