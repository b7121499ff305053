/*
 * Gathers, for the pane's current printer, a retained printer name, the server address stored in
 * the user's printer list, and two flags read from the PPD model. ProjectPDE builds one PDEData
 * per step through MakeData, writes nothing into the job, and fills its summary through
 * AppendDataSummaryLines, which calls GetSummaryLine once per line. The line counter is one static
 * value shared by every data object, so AppendSummary resets it both before and after a summary.
 * GetTesselPrinterAddress returns null until ResetTesselPrinterList has created the list.
 */
#include "ProjectPDE.h"

#include <new>

#include "CString.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDXControls.h"
#include "PrinterUtils.h"
#include "PropertyListFile.h"
#include "UI_Panel.h"
#include "UI_Statra.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

// The height holds the address strip, the status line and ten rows of
// trays (the nib's window and user pane have the same size).
const unsigned long kStatraPaneWidth = 525;
const unsigned long kStatraPaneHeight = 314;

// The summary's line counter, shared by every data object of the process.
int gSummaryLine = 0;

}  // namespace

// ---------------------------------------------------------------------------
// PDEData

PDEData::PDEData(PMPrintSession session, ZKIPPD* model, ProjectPDE*)
    : fStatra(nullptr),
      fHideToner(false),
      fBinPaperLevel(false),
      fPrinterName(nullptr),
      fServerAddress(nullptr),
      fPrinterList(nullptr),
      fValid(false) {
  // Without a session or a current printer, the object stays invalid with every pointer null, and
  // the destructor is fine with that.
  CFStringRef printer = session ? GetCurrentPrinterName(session) : nullptr;
  if (!printer) return;
  fPrinterName = static_cast<CFStringRef>(CFRetain(printer));
  // The list must exist before the address lookup. Its validity is ignored here, and an invalid
  // list only makes the lookup find nothing.
  ResetTesselPrinterList();
  // The returned string is dropped; the call is made for its side effect of setting
  // fServerAddress.
  GetTesselPrinterAddress(fPrinterName);
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (controls) {
    bool exact = true;
    // Each flag is true when the option is present in the PPD; the option's value is not read.
    fHideToner = controls->FindSpecialOption("*ZKConsumableHideToner", exact) != nullptr;
    fBinPaperLevel = controls->FindSpecialOption("*ZKConsumableBinPaperLevel", exact) != nullptr;
  }
  fValid = true;
}

PDEData::~PDEData() {
  delete fPrinterList;
  if (fPrinterName) CFRelease(fPrinterName);
  if (fServerAddress) CFRelease(fServerAddress);
}

CFStringRef PDEData::GetTesselPrinterAddress(CFStringRef printer) {
  if (!fPrinterList || !printer) return nullptr;
  CFStringRef found = fPrinterList->Find(printer);
  // The earlier copy is released before it is replaced. The returned string belongs to this object
  // and is valid only until the next call or destruction.
  if (fServerAddress) CFRelease(fServerAddress);
  fServerAddress = found ? CFStringCreateCopy(kCFAllocatorDefault, found) : nullptr;
  return fServerAddress;
}

bool PDEData::SetTesselPrinterAddress(CFStringRef printer, CString* address) {
  if (!printer) printer = fPrinterName;
  if (!printer || !address || !fPrinterList) return false;
  // The address text is converted in the application text encoding; if the conversion fails,
  // nothing is stored.
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char const*>(*address),
                                               static_cast<CFStringEncoding>(GetApplicationTextEncoding()));
  if (!text) return false;
  // A new printer gets the two-way flag off; a listed one keeps the flag
  // the color pane stored for it.
  bool ok = fPrinterList->Add(printer, text, fPrinterList->getIPEnabled(printer));
  CFRelease(text);
  // The list is saved only after a successful Add, so a failure at either step returns false.
  if (ok) ok = fPrinterList->Save();
  return ok;
}

bool PDEData::ResetTesselPrinterList() {
  delete fPrinterList;
  // The old list is deleted first. A failed allocation leaves the pointer null, and every lookup
  // then returns null.
  fPrinterList = new (std::nothrow) ZKITesselPrinterPList();
  return fPrinterList && fPrinterList->Valid();
}

OSStatus PDEData::OutPostscriptData(ZKIJobTicket&) { return noErr; }

void PDEData::ResetSummaryCounter() { gSummaryLine = 0; }

bool PDEData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& show) {
  show = true;
  // With a TrayCount of 3, counter values 0 to 3 pass, which gives the toner line and three tray
  // lines. The check fails at 4, and that ends the summary.
  if (fStatra && fStatra->PrepareSummary(title, value, gSummaryLine) && fStatra->TrayCount() >= gSummaryLine) {
    ++gSummaryLine;
    return true;
  }
  if (gSummaryLine == 0 && title && value) {
    // No toner line: "N/A" is prepared but the line is not shown.
    CFStringRef na = PDEBundle::GetLocalizedCFString(CFSTR("N/A"));
    if (na) {
      CFStringReplaceAll(title, na);
      CFStringReplaceAll(value, na);
      CFRelease(na);
    }
  }
  // The counter returns to 0 after the last line, so the next summary starts at the toner line
  // even without a reset.
  gSummaryLine = 0;
  return false;
}

void PDEData::ReportDummySummaryData(CFMutableStringRef title, CFMutableStringRef value) {
  if (title) CFStringReplaceAll(title, CFSTR("Place your C String TITLE here"));
  if (value) CFStringReplaceAll(value, CFSTR("Place your C String data here"));
}

// ---------------------------------------------------------------------------
// ProjectPDE

ProjectPDE::ProjectPDE() : PaneCycleOf(Setup()) {}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kStatraPaneWidth;
  height = kStatraPaneHeight;
}

// The data object is built from the step's session and the pane's model. A failed allocation
// passes null to Usable.
PDEData* ProjectPDE::MakeData(Step& step) { return Usable(new (std::nothrow) PDEData(step.session, Model(), this)); }

OSStatus ProjectPDE::WriteJob(Step& step) { return fData->OutPostscriptData(step.jobTicket); }

OSStatus ProjectPDE::AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) {
  // With no data object, no lines are added and handOut is left as the caller set it.
  if (!fData) return noErr;
  // Every summary starts with the toner line, whatever an earlier summary
  // left behind.
  PDEData::ResetSummaryCounter();
  CFIndex lines = 0;
  OSStatus status = AppendDataSummaryLines(titles, values, lines);
  PDEData::ResetSummaryCounter();
  // handOut is true only when at least one line was appended.
  handOut = lines > 0;
  return status;
}
