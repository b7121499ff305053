#include "PrismarPDE.h"

#include <new>

#include "ZKIJobTicket.h"

namespace {

const unsigned long kPrismarPaneWidth = 525;
const unsigned long kPrismarPaneHeight = 200;

}  // namespace

PrismarPDE::PrismarPDE() : PaneCycleOf(PaneSetup(kPrismarIdentity)) {}

PrismarPDE::~PrismarPDE() {
  // The data model goes before the model it points into, the panel last.
  DropContent();
}

void PrismarPDE::PaneSize(unsigned long& horizontal, unsigned long& vertical) {
  horizontal = kPrismarPaneWidth;
  vertical = kPrismarPaneHeight;
}

bool PrismarPDE::BuildContent(Step& step) {
  fData = new (std::nothrow) PrismarData(step.session, Model(), step.jobTicket, false, nullptr);
  if (!fData || !fData->Valid()) return false;
  if (fPanel) return fPanel->ResetUI(fData) == noErr;
  // A sync towards the pane rebinds the panel; it makes none.
  if (!step.initializing) return false;
  fPanel = new (std::nothrow) UI_Panel(fNib, fParent, fData);
  if (fPanel && fPanel->Built()) return true;
  delete fPanel;
  fPanel = nullptr;
  return false;
}

void PrismarPDE::DropContent() {
  if (fPanel) fPanel->DetachData();
  delete fData;
  fData = nullptr;
}

OSStatus PrismarPDE::WriteJob(Step& step) {
  // A fetch still running changes the model: it ends before the model is
  // written out.
  fData->WaitForBackgroundFetch();
  fData->SaveSettingsToJobTicket(&step.settings, step.bundleID);
  return fData->OutPostscriptData(step.jobTicket);
}

void PrismarPDE::DropAfterFailedSync(SyncFailure failure) {
  if (failure != kJobTicketFileNotWritten) PaneCycleOf::DropAfterFailedSync(failure);
}

OSStatus PrismarPDE::AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) {
  if (!fData) return noErr;
  CFIndex lines = 0;
  OSStatus status = AppendSummaryLines(
      titles, values,
      [this](CFMutableStringRef title, CFMutableStringRef value, bool& shown) {
        // 1: a line and more to come; another answer but 0: the last line.
        bool more = false;
        int line = fData->GetSummaryLine(title, value, more);
        shown = line != 0;
        return line == 1;
      },
      lines);
  handOut = lines > 0;
  return status;
}
