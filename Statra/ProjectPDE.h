// The printer-information pane object and its data object. The pane prints
// nothing: it builds the PPD model only to know that the printer is
// accepted and to read two flags, and writes no job-ticket fragments.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PaneCycle.h"
#include "PrintCore/PrintCore.h"
#include "StatraIdentity.h"
#include "UI_Panel.h"

class ZKIPPD;
class ZKIJobTicket;
class ZKITesselPrinterPList;
class CString;
class UI_Statra;
class ProjectPDE;

class PDEData {
 public:
  PDEData(PMPrintSession session, ZKIPPD* model, ProjectPDE* pane);
  ~PDEData();
  PDEData(const PDEData&) = delete;
  PDEData& operator=(const PDEData&) = delete;

  // The address stored for the printer in the user's list (not retained),
  // kept as the data object's address; null without a list or entry.
  CFStringRef GetTesselPrinterAddress(CFStringRef printer);
  // Stores the address for the printer (null: the data object's printer)
  // and saves the user's list; the two-way flag of a listed printer stays,
  // a new one gets it off.
  bool SetTesselPrinterAddress(CFStringRef printer, CString* address);
  // Reads the user's list anew; whether it is valid.
  bool ResetTesselPrinterList();
  OSStatus OutPostscriptData(ZKIJobTicket& jobTicket);
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& show);
  void ReportDummySummaryData(CFMutableStringRef title, CFMutableStringRef value);

  bool Valid() const { return fValid; }
  bool HideToner() const { return fHideToner; }
  bool BinPaperLevel() const { return fBinPaperLevel; }
  CFStringRef PrinterName() const { return fPrinterName; }
  CFStringRef ServerAddress() const { return fServerAddress; }
  UI_Statra* Statra() const { return fStatra; }
  void SetStatra(UI_Statra* statra) { fStatra = statra; }

  // The summary's line counter (process-wide).
  static void ResetSummaryCounter();

 private:
  UI_Statra* fStatra;  // not owned
  bool fHideToner;
  bool fBinPaperLevel;
  CFStringRef fPrinterName;    // retained
  CFStringRef fServerAddress;  // retained copy
  ZKITesselPrinterPList* fPrinterList;
  bool fValid;
};

class ProjectPDE : public PaneCycleOf<PDEData, UI_Panel> {
 public:
  ProjectPDE();

  static void PaneSize(unsigned long& width, unsigned long& height);

 protected:
  // A new data object (and a new panel on it).
  PDEData* MakeData(Step& step) override;
  // Nothing: the pane prints nothing.
  OSStatus WriteJob(Step& step) override;
  // The toner line, then a line per tray.
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override;

 private:
  static PaneSetup Setup() {
    PaneSetup setup(kStatraIdentity);
    // The model only tells whether the printer is accepted and what the two
    // flags are: it is never restored from the print settings.
    setup.modelSource = &Parsed();
    // The pane prints nothing: it writes no job-ticket file.
    setup.writesJobTicket = false;
    // The data object does not refer to the model.
    setup.afterFailedSync = kContentKept;
    // Open moves the dialog up first.
    setup.movesDialogUp = true;
    return setup;
  }
};
