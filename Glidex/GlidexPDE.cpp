/*
 * Sizes the image-shift pane and reads the page orientation from the session's page-format ticket.
 * On Open it passes that orientation to the panel, then has the panel reload its controls from the
 * data and show itself.
 */
#include "GlidexPDE.h"

#include "Carbon/Carbon.h"

namespace {

const unsigned long kGlidexPaneWidth = 525;
const unsigned long kGlidexPaneHeight = 200;

}  // namespace

GlidexPDE::GlidexPDE() : RangePaneCycle(Setup()), fPortrait(true) {}

GlidexPDE::~GlidexPDE() {}

void GlidexPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kGlidexPaneWidth;
  height = kGlidexPaneHeight;
}

bool GlidexPDE::CurrentOrientationPortrait(PMPrintSession session) {
  PMTicketRef pageFormat = nullptr;
  SInt32 orientation = 0;
  if (MyGetTicket(session, kZKIPMPageFormatTicketKey, &pageFormat) == noErr && pageFormat) {
    CFNumberRef number = nullptr;
    if (PMTicketGetCFNumber(pageFormat, kPMTopLevel, kPMTopLevel, kGlidexOrientationKey, &number) == noErr &&
        number && !CFNumberGetValue(number, kCFNumberSInt32Type, &orientation))
      orientation = 0;
  }
  return orientation == 1 || orientation == 3;
}

OSStatus GlidexPDE::Open() {
  // The orientation is read again on each Open, so a page-format change made since the last Open
  // picks the right pictures. It is set on the panel before Show, which draws them.
  fPortrait = CurrentOrientationPortrait(fSession);
  if (fPanel) {
    fPanel->SetIconsSEFOrLEF(fPortrait);
    fPanel->ResetUIFromCurrentData();
    fPanel->Show();
  }
  return noErr;
}
