#include "ProjectPDE.h"

#include <new>

#include "CString.h"
#include "CarbonCore/Resources.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEGlue.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PPDXControls.h"
#include "PrinterUtils.h"
#include "PropertyListFile.h"
#include "StatraIdentity.h"
#include "UI_Panel.h"
#include "UI_Statra.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

const unsigned long kStatraPaneWidth = 525;
const unsigned long kStatraPaneHeight = 200;

// The summary's line counter, shared by every data object of the process.
int gSummaryLine = 0;

class CFReleaser {
 public:
  explicit CFReleaser(CFTypeRef ref) : mRef(ref) {}
  ~CFReleaser() {
    if (mRef) CFRelease(mRef);
  }
  CFReleaser(const CFReleaser&) = delete;
  CFReleaser& operator=(const CFReleaser&) = delete;

 private:
  CFTypeRef mRef;
};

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
  CFStringRef printer = session ? GetCurrentPrinterName(session) : nullptr;
  if (!printer) return;
  fPrinterName = static_cast<CFStringRef>(CFRetain(printer));
  ResetTesselPrinterList();
  GetTesselPrinterAddress(fPrinterName);
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (controls) {
    bool exact = true;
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
  if (fServerAddress) CFRelease(fServerAddress);
  fServerAddress = found ? CFStringCreateCopy(kCFAllocatorDefault, found) : nullptr;
  return fServerAddress;
}

bool PDEData::SetTesselPrinterAddress(CFStringRef printer, CString* address) {
  if (!printer) printer = fPrinterName;
  if (!printer || !address || !fPrinterList) return false;
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char const*>(*address),
                                               static_cast<CFStringEncoding>(GetApplicationTextEncoding()));
  if (!text) return false;
  // A new printer gets the two-way flag off; a listed one keeps the flag
  // the color pane stored for it.
  bool ok = fPrinterList->Add(printer, text, fPrinterList->getIPEnabled(printer));
  CFRelease(text);
  if (ok) ok = fPrinterList->Save();
  return ok;
}

bool PDEData::ResetTesselPrinterList() {
  delete fPrinterList;
  fPrinterList = new (std::nothrow) ZKITesselPrinterPList();
  return fPrinterList && fPrinterList->Valid();
}

OSStatus PDEData::OutPostscriptData(ZKIJobTicket&) { return noErr; }

void PDEData::ResetSummaryCounter() { gSummaryLine = 0; }

bool PDEData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& show) {
  show = true;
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
  gSummaryLine = 0;
  return false;
}

void PDEData::ReportDummySummaryData(CFMutableStringRef title, CFMutableStringRef value) {
  if (title) CFStringReplaceAll(title, CFSTR("Place your C String TITLE here"));
  if (value) CFStringReplaceAll(value, CFSTR("Place your C String data here"));
}

// ---------------------------------------------------------------------------
// ProjectPDE

ProjectPDE::ProjectPDE()
    : fPPD(nullptr),
      fSession(nullptr),
      fFlags(0),
      fResourceMap(-1),
      fParentUserPane(nullptr),
      fBundle(nullptr),
      fNib(nullptr),
      fValid(false),
      fReady(false),
      fLastError(noErr),
      fPanel(nullptr),
      fTitle(nullptr),
      fData(nullptr) {
  CFBundleRef bundle = GetBundleRef();
  if (!bundle) return;
  SInt16 saved = CurResFile();
  fResourceMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(saved);  // the entries make it current for their calls
  if (fResourceMap == -1) return;
  fBundle = bundle;
  PDEBundle::InitBundle(bundle);
  CFStringRef nibName = CreateNIBFileName();
  fLastError = nibName ? CreateNibReferenceWithCFBundle(bundle, nibName, &fNib) : memFullErr;
  if (nibName) CFRelease(nibName);
  if (fLastError != noErr || !fNib) return;
  fTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle);
  fValid = true;
}

ProjectPDE::~ProjectPDE() {
  if (fTitle) CFRelease(fTitle);
  fTitle = nullptr;
  if (fResourceMap != -1 && fBundle) CFBundleCloseBundleResourceMap(fBundle, fResourceMap);
  fResourceMap = -1;
  // The panel goes before the data object it was built on and the nib it
  // came from.
  DeletePaneContent();
  if (fNib) DisposeNibReference(fNib);
  fNib = nullptr;
  SetModel(nullptr);
}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kStatraPaneWidth;
  height = kStatraPaneHeight;
}

void ProjectPDE::SetModel(ZKIPPD* model) {
  if (model) model->Retain();
  if (fPPD) fPPD->Release();
  fPPD = model;
}

void ProjectPDE::DeletePaneContent() {
  delete fPanel;
  fPanel = nullptr;
  delete fData;
  fData = nullptr;
}

bool ProjectPDE::SetupPPD(bool& existed) {
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(fSession, url, ref);
  if (url) CFRelease(url);
  if (fPPD) {
    existed = true;
    return true;
  }
  Bundle bundleID(GetBundleID());
  if (!bundleID.GetID()) {
    fLastError = memFullErr;
    return false;
  }
  ZKIPPD* model = ::SetupPPD(fSession, bundleID.GetID());
  existed = false;
  if (!model) return false;
  SetModel(model);
  return true;
}

// Builds the model, the data object and the panel on the current session.
bool ProjectPDE::RebuildPaneContent() {
  DeletePaneContent();
  bool existed = false;
  if (!SetupPPD(existed)) return false;
  PDEData* data = new (std::nothrow) PDEData(fSession, fPPD, this);
  if (!data || !data->Valid()) {
    delete data;
    return false;
  }
  fData = data;
  fPanel = new (std::nothrow) UI_Panel(fNib, fParentUserPane, fData);
  return fPanel != nullptr;
}

OSStatus ProjectPDE::FailInitialize() {
  fReady = false;
  SetModel(nullptr);
  return 1;
}

OSStatus ProjectPDE::Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                                PMPrintSession session) {
  (void)reference;
  SaveRestoreResFile resFile;
  if (fResourceMap != -1) UseResFile(fResourceMap);
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.Valid()) {
    fReady = false;
    return 1;
  }
  if (flags) *flags = 0;
  fSession = session;
  fFlags = 0;
  fParentUserPane = parentUserPane;
  if (!printerInfo.Ticket() || !printerInfo.PPDKeyExists()) return FailInitialize();

  CFStringRef key = CreatePostscriptDataFileKey();
  if (!key) return FailInitialize();
  CFReleaser keyReleaser(key);
  Bundle bundleID(GetBundleID());
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key);

  CFURLRef url = nullptr;
  FSRef ref;
  if (GetPPDFile(session, url, ref) != noErr || !url) {
    if (url) CFRelease(url);
    return FailInitialize();
  }
  CFReleaser urlReleaser(url);
  CFURLRef contents = bundleID.GetID() ? CreatePDEContentsURL(bundleID.GetID()) : nullptr;
  if (!contents) return FailInitialize();
  CFReleaser contentsReleaser(contents);
  PrinterListFile printers(contents, kCFPropertyListImmutable);
  if (!printers.Valid()) return FailInitialize();
  // A refused printer leaves the stored job-ticket path as it is.
  if (!PPDX::ValidateFileName(url, printers.Get(), nullptr)) return FailInitialize();

  // A second initialize replaces what the first one built.
  if (!RebuildPaneContent()) {
    DeletePaneContent();
    return FailInitialize();
  }
  jobTicket.Save(bundleID.GetID());
  fReady = true;
  return noErr;
}

OSStatus ProjectPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket sessionTicket(session);
  if (!sessionTicket.Valid()) return 1;
  fSession = session;
  Bundle bundleID(GetBundleID());
  OSStatus result = noErr;
  CFStringRef key = CreatePostscriptDataFileKey();
  if (key) {
    CFReleaser keyReleaser(key);
    PrintSettingsTicket settings(session);
    ZKIJobTicket jobTicket(&settings, key);
    if (!jobTicket.Valid()) {
      result = 1;
    } else if (reinitialize) {
      SetModel(nullptr);
      if (!RebuildPaneContent()) {
        DeletePaneContent();
        result = memFullErr;
      } else if (fParentUserPane && IsControlVisible(fParentUserPane)) {
        fPanel->Show();
      }
    } else if (!fPPD) {
      return noErr;
    } else {
      if (fPanel) fPanel->CommitUserChanges();
      result = fData ? fData->OutPostscriptData(jobTicket) : noErr;
      if (result == noErr) {
        CFURLRef url = nullptr;
        FSRef ref;
        GetPPDFile(session, url, ref);
        jobTicket.SavePPD(fPPD, bundleID.GetID(), url);
        if (url) CFRelease(url);
      }
    }
    if (result == noErr) {
      jobTicket.Save(bundleID.GetID());
      return noErr;
    }
  }
  SetModel(nullptr);
  return result;
}

OSStatus ProjectPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resFile;
  if (fResourceMap != -1) UseResFile(fResourceMap);
  if (!titles || !values) return paramErr;
  *titles = nullptr;
  *values = nullptr;
  CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!titleArray || !valueArray) {
    if (titleArray) CFRelease(titleArray);
    if (valueArray) CFRelease(valueArray);
    return memFullErr;
  }
  if (fData) {
    // Every summary starts with the toner line, whatever an earlier
    // summary left behind.
    PDEData::ResetSummaryCounter();
    for (;;) {
      CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
      CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
      bool show = false;
      bool line = title && value && fData->GetSummaryLine(title, value, show);
      if (line && show) {
        CFArrayAppendValue(titleArray, title);
        CFArrayAppendValue(valueArray, value);
      }
      if (title) CFRelease(title);
      if (value) CFRelease(value);
      if (!line) break;
    }
    PDEData::ResetSummaryCounter();
  }
  if (CFArrayGetCount(titleArray) > 0) {
    *titles = titleArray;
    *values = valueArray;
  } else {
    CFRelease(titleArray);
    CFRelease(valueArray);
  }
  return noErr;
}

OSStatus ProjectPDE::Open() {
  WindowRef window = fParentUserPane ? GetControlOwner(fParentUserPane) : nullptr;
  WindowRef sheetParent = nullptr;
  if (window && GetSheetWindowParent(window, &sheetParent) != noErr) {
    Rect content;
    if (GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
      for (int top = content.top - 1; top > 60; top -= 4)
        MoveWindow(window, content.left, static_cast<SInt16>(top), false);
    }
  }
  if (fPanel) fPanel->Show();
  return noErr;
}

OSStatus ProjectPDE::Close() {
  if (fPanel) fPanel->Hide();
  return noErr;
}
