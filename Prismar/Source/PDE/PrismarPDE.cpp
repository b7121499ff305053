#include "PrismarPDE.h"

#include <new>

#include "ZKIJobTicket.h"

namespace {

const unsigned long kPrismarPaneWidth = 525;
// Tall enough for everything the panel places: the color-mode box, the
// seven rows of option slots, the server-address strip below them and the
// progress arrows under the strip.
const unsigned long kPrismarPaneHeight = 330;

}  // namespace

PrismarPDE::PrismarPDE() : PaneCycleOf(Setup()) {}

void PrismarPDE::PaneSize(unsigned long& horizontal, unsigned long& vertical) {
  horizontal = kPrismarPaneWidth;
  vertical = kPrismarPaneHeight;
}

PrismarData* PrismarPDE::MakeData(Step& step) {
  return Usable(new (std::nothrow) PrismarData(step.session, Model(), step.jobTicket, false, nullptr));
}

UI_Panel* PrismarPDE::MakePanel() {
  UI_Panel* panel = new (std::nothrow) UI_Panel(fNib, fParent, fData);
  if (panel && !panel->Built()) {
    delete panel;
    panel = nullptr;
  }
  return panel;
}

void PrismarPDE::SettleFetch() {
  // The panel, when it shows this data model, also stops showing the fetch.
  if (fPanel && fPanel->Data() == fData)
    fPanel->SettleFetch();
  else if (fData)
    fData->SettleBackgroundFetch();
}

OSStatus PrismarPDE::WriteJob(Step& step) {
  // A fetch still running changes the model: it is over, or let go, before
  // the model is written out.
  SettleFetch();
  fData->SaveSettingsToJobTicket(&step.settings, step.bundleID);
  return fData->OutPostscriptData(step.jobTicket);
}

OSStatus PrismarPDE::AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) {
  if (!fData) return noErr;
  SettleFetch();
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
