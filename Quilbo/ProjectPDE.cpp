#include "ProjectPDE.h"

#include <new>

#include "CarbonCore/Resources.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEGlue.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PropertyListFile.h"
#include "QBMainEntryController.h"
#include "QuilboData.h"
#include "QuilboIdentity.h"
#include "UI_Panel.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

const unsigned long kQuilboPaneWidth = 525;
const unsigned long kQuilboPaneHeight = 100;
// The dialog is moved up in steps of this many pixels while its top stays
// below this line.
const SInt16 kOpenStep = 4;
const SInt16 kOpenTopLimit = 60;

class CFReleaser {
 public:
  explicit CFReleaser(CFTypeRef ref = nullptr) : mRef(ref) {}
  ~CFReleaser() {
    if (mRef) CFRelease(mRef);
  }
  CFReleaser(CFReleaser const&) = delete;
  CFReleaser& operator=(CFReleaser const&) = delete;

 private:
  CFTypeRef mRef;
};

}  // namespace

ProjectPDE::ProjectPDE()
    : mSession(nullptr),
      mFlags(0),
      mResourceMap(-1),
      mParent(nullptr),
      mBundle(nullptr),
      mNib(nullptr),
      mInitialized(false),
      mReady(false),
      mLastError(noErr),
      mPanel(nullptr),
      mTitle(nullptr),
      mData(nullptr),
      mPPD(nullptr) {
  CFBundleRef bundle = GetBundleRef();
  if (!bundle) return;
  SInt16 saved = CurResFile();
  mResourceMap = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(saved);  // opening made it current; the entries choose
  if (mResourceMap == -1) return;
  mBundle = bundle;
  PDEBundle::InitBundle(bundle);
  if (CreateNibReferenceWithCFBundle(bundle, kQuilboNibName, &mNib) == noErr && mNib) {
    mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle);
    mInitialized = true;
  }
}

ProjectPDE::~ProjectPDE() {
  if (mTitle) CFRelease(mTitle);
  mTitle = nullptr;
  if (mResourceMap != -1 && mBundle) CFBundleCloseBundleResourceMap(mBundle, mResourceMap);
  mResourceMap = -1;
  // The panel goes before the data object it refers to.
  delete mPanel;
  mPanel = nullptr;
  delete mData;
  mData = nullptr;
  SetModel(nullptr);
  if (mNib) DisposeNibReference(mNib);
  mNib = nullptr;
}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kQuilboPaneWidth;
  height = kQuilboPaneHeight;
}

void ProjectPDE::SetModel(ZKIPPD* model) {
  if (model) model->Retain();
  if (mPPD) mPPD->Release();
  mPPD = model;
}

void ProjectPDE::DeletePane() {
  delete mPanel;
  mPanel = nullptr;
  delete mData;
  mData = nullptr;
}

OSStatus ProjectPDE::FailInitialize() {
  mReady = false;
  // Nothing of an earlier initialize stays: no summary, controls or sync of
  // a printer that is no longer the one chosen.
  DeletePane();
  SetModel(nullptr);
  return 1;
}

bool ProjectPDE::SetupPPD(ZKIJobTicket& jobTicket, bool& restored) {
  Bundle bundleID(GetBundleID());
  if (!bundleID.GetID()) {
    mLastError = memFullErr;
    return false;
  }
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(mSession, url, ref);
  CFReleaser urlReleaser(url);
  ZKIPPD* model = jobTicket.RestorePPD(bundleID.GetID(), url);
  restored = model != nullptr;
  if (!model) model = ::SetupPPD(mSession, bundleID.GetID());
  SetModel(model);
  return true;
}

OSStatus ProjectPDE::Initialize(unsigned long* flags, long reference, ControlRef parentControl,
                                PMPrintSession session) {
  SaveRestoreResFile resFile;
  if (mResourceMap != -1) UseResFile(mResourceMap);
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.Valid()) return FailInitialize();
  if (flags) *flags = 0;
  mSession = session;
  mFlags = static_cast<SInt32>(reference);
  mParent = parentControl;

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
  CFURLRef contents = CreatePDEContentsURL(bundleID.GetID());
  if (!contents) return FailInitialize();
  CFReleaser contentsReleaser(contents);
  PrinterListFile printers(contents, kCFPropertyListImmutable);
  if (!printers.Valid()) return FailInitialize();
  if (!PPDX::ValidateFileName(url, printers.Get(), nullptr)) {
    jobTicket.Invalidate(nullptr);
    return FailInitialize();
  }

  DeletePane();
  bool restored = false;
  if (!SetupPPD(jobTicket, restored) || !mPPD) return FailInitialize();
  mData = new (std::nothrow) QuilboData(mPPD, session, false);
  if (!mData || !mData->Valid()) {
    if (!mData) mLastError = memFullErr;
    return FailInitialize();
  }
  mPanel = new (std::nothrow) UI_Panel(mNib, parentControl, mData);
  if (!mPanel) {
    mLastError = memFullErr;
    return FailInitialize();
  }
  jobTicket.Save(bundleID.GetID());
  mReady = true;
  return noErr;
}

OSStatus ProjectPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket sessionTicket(session);
  if (!sessionTicket.Valid()) return 1;
  mSession = session;
  Bundle bundleID(GetBundleID());

  OSStatus result = noErr;
  CFStringRef key = CreatePostscriptDataFileKey();
  if (!key) {
    // Nothing could be written: not a success.
    SetModel(nullptr);
    return 1;
  }
  CFReleaser keyReleaser(key);
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key);
  // Without print settings nothing can be stored: not a success either.
  if (!jobTicket.Valid() || !settings.Valid()) {
    result = 1;
  } else if (reinitialize) {
    DeletePane();
    SetModel(nullptr);
    bool restored = false;
    if (SetupPPD(jobTicket, restored) && mPPD) mData = new (std::nothrow) QuilboData(mPPD, session, false);
    if (mData && mData->Valid()) mPanel = new (std::nothrow) UI_Panel(mNib, mParent, mData);
    if (!mPanel) {
      // An invalid data object has no controller to answer for the pane.
      DeletePane();
      result = memFullErr;
    } else {
      if (mParent && IsControlVisible(mParent)) mPanel->Show();
    }
  } else {
    if (!mPPD || !mData) return noErr;
    if (mPanel) mPanel->CommitUserChanges();
    mData->SaveQBPresets(&settings, CFSTR(""));
    result = mData->OutPostscriptData(jobTicket);
    if (result == noErr) {
      CFURLRef url = nullptr;
      FSRef ref;
      GetPPDFile(session, url, ref);
      jobTicket.SavePPD(mPPD, bundleID.GetID(), url);
      if (url) CFRelease(url);
    }
  }
  // A job-ticket file that cannot be written leaves the print filter
  // nothing of this sync: a failure like any other.
  if (result == noErr && !jobTicket.Save(bundleID.GetID())) result = 1;
  if (result != noErr) {
    SetModel(nullptr);
    return result;
  }
  return noErr;
}

OSStatus ProjectPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resFile;
  if (mResourceMap != -1) UseResFile(mResourceMap);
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
  CFIndex paperSourceLines = 0;
  if (mData) {
    for (;;) {
      CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
      CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
      bool show = false;
      bool line = title && value && mData->GetSummaryLine(title, value, show);
      if (line && show) {
        CFArrayAppendValue(titleArray, title);
        CFArrayAppendValue(valueArray, value);
        ++paperSourceLines;
      }
      if (title) CFRelease(title);
      if (value) CFRelease(value);
      if (!line) break;
    }
    if (mData->Controller()) mData->Controller()->GetSummaryText(titleArray, valueArray);
  }
  if (paperSourceLines > 0) {
    *titles = titleArray;
    *values = valueArray;
  } else {
    CFRelease(titleArray);
    CFRelease(valueArray);
  }
  return noErr;
}

OSStatus ProjectPDE::Open() {
  WindowRef window = mParent ? GetControlOwner(mParent) : nullptr;
  WindowRef sheetParent = nullptr;
  if (window && GetSheetWindowParent(window, &sheetParent) != noErr) {
    Rect content;
    if (GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
      for (SInt32 top = content.top - 1; top > kOpenTopLimit; top -= kOpenStep)
        MoveWindow(window, content.left, static_cast<SInt16>(top), false);
    }
  }
  if (mPanel) mPanel->Show();
  return noErr;
}

OSStatus ProjectPDE::Close() {
  if (mPanel) mPanel->Hide();
  return noErr;
}
