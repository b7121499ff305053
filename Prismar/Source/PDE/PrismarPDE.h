// The color pane object: created by the glue's Prologue, it owns the pane's
// resource map and nib, its PPD model, its data model and its panel, and
// runs the pane cycle: accepted-printer check, restore or parse of the PPD
// model and building of data and panel on Initialize; rebuilding them, or
// committing them into the print settings and the job ticket, on Sync.
//
// The panel is made once and rebound to each new data model; a sync towards
// the pane fails without one.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "PaneCycle.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "UI_Panel.h"

class PrismarPDE : public PaneCycleOf<PrismarData, UI_Panel, PanelLife::kMadeOnceRequired> {
 public:
  PrismarPDE();

  static void PaneSize(unsigned long& horizontal, unsigned long& vertical);
  using PaneCycle::GetTitle;
  void GetTitle(CFStringRef* title) const {
    if (title) *title = GetTitle();
  }

  // State, for the tests and the host.
  IBNibRef Nib() const { return fNib; }

 protected:
  // The data model on the PPD model (no two-way link yet). It points into
  // the model: it goes with it.
  PrismarData* MakeData(Step& step) override;
  // The panel, when its nib window could be built.
  UI_Panel* MakePanel() override;
  // The color-mode setting, then keywords and feature code, on the model as
  // it stands: a fetch under way does not hold it up (SettleFetch).
  OSStatus WriteJob(Step& step) override;
  // The print mode, then the pane's and the expert options.
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override;

 private:
  // Ends a fetch under way without waiting on a server
  // (PrismarData::SettleBackgroundFetch), through the panel when it shows
  // the data model.
  void SettleFetch();
  static PaneSetup Setup() {
    PaneSetup setup(kPrismarIdentity);
    // A job-ticket file that cannot be written is no fault of the model: it
    // stays, and the next sync tries again.
    setup.afterFailedSync = kAllKeptWhenOnlyTheFileFailed;
    return setup;
  }
};
