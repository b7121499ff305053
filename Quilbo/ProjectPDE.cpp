/*
 * Supplies the pane's fixed size and the data, job and summary steps that the pane cycle calls on
 * the mixed-media pane.
 */
#include "ProjectPDE.h"

#include <new>

#include "HIToolbox/Controls.h"
#include "QBMainEntryController.h"
#include "QuilboData.h"
#include "UI_Panel.h"
#include "ZKIJobTicket.h"

namespace {

// The fixed pane width and height handed out by PaneSize.
const unsigned long kQuilboPaneWidth = 525;
const unsigned long kQuilboPaneHeight = 100;

}  // namespace

ProjectPDE::ProjectPDE() : PaneCycleOf(Setup()) {}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kQuilboPaneWidth;
  height = kQuilboPaneHeight;
}

QuilboData* ProjectPDE::MakeData(Step& step) {
  QuilboData* data = new (std::nothrow) QuilboData(Model(), step.session, false);
  // A failed allocation is recorded as memFullErr, and the null pointer is still passed on through
  // Usable.
  if (!data) fLastError = memFullErr;
  return Usable(data);
}

OSStatus ProjectPDE::WriteJob(Step& step) {
  fData->SaveQBPresets(&step.settings, CFSTR(""));
  return fData->OutPostscriptData(step.jobTicket);
}

OSStatus ProjectPDE::AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) {
  // With no data object, the summary stays empty and the step still succeeds.
  if (!fData) return noErr;
  CFIndex paperSourceLines = 0;
  OSStatus status = AppendDataSummaryLines(titles, values, paperSourceLines);
  if (status == noErr && fData->Controller()) fData->Controller()->GetSummaryText(titles, values);
  handOut = paperSourceLines > 0;
  return status;
}
