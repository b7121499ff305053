// The printer-information pane object and its data object. The pane prints
// nothing: it builds the PPD model only to know that the printer is
// accepted and to read two flags, and writes no job-ticket fragments.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "PrintCore/PrintCore.h"

class ZKIPPD;
class ZKIJobTicket;
class ZKITesselPrinterPList;
class CString;
class UI_Panel;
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

class ProjectPDE {
 public:
  ProjectPDE();
  virtual ~ProjectPDE();
  ProjectPDE(const ProjectPDE&) = delete;
  ProjectPDE& operator=(const ProjectPDE&) = delete;

  bool Valid() const { return fValid; }
  CFStringRef GetTitle() const { return fTitle; }
  static void PaneSize(unsigned long& width, unsigned long& height);

  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane, PMPrintSession session);
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  // Moves a dialog window (not a sheet) up, then shows the panel.
  OSStatus Open();
  OSStatus Close();
  bool SetupPPD(bool& existed);

  // State, for the tests and the host.
  ZKIPPD* Model() const { return fPPD; }
  PDEData* Data() const { return fData; }
  UI_Panel* Panel() const { return fPanel; }
  bool Ready() const { return fReady; }
  OSStatus LastError() const { return fLastError; }
  SInt16 ResourceMap() const { return fResourceMap; }

 private:
  void SetModel(ZKIPPD* model);
  void DeletePaneContent();
  bool RebuildPaneContent();
  OSStatus FailInitialize();

  ZKIPPD* fPPD;
  PMPrintSession fSession;
  SInt32 fFlags;
  SInt16 fResourceMap;
  ControlRef fParentUserPane;
  CFBundleRef fBundle;
  IBNibRef fNib;
  bool fValid;
  bool fReady;
  OSStatus fLastError;
  UI_Panel* fPanel;
  CFStringRef fTitle;
  PDEData* fData;
};
