#include "PrismarPDE.h"

#include <new>

#include "CarbonCore/Resources.h"
#include "HIToolbox/HIToolbox.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PropertyListFile.h"
#include "UI_Panel.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

const unsigned long kPrismarPaneWidth = 525;
const unsigned long kPrismarPaneHeight = 200;

// Releases a CF object at the end of a scope.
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

PrismarPDE::PrismarPDE()
    : mSession(nullptr),
      mReference(0),
      mResFile(-1),
      mParent(nullptr),
      mBundle(nullptr),
      mNib(nullptr),
      mPanel(nullptr),
      mTitle(nullptr),
      mData(nullptr),
      mPPD(nullptr),
      mValid(false),
      mLastError(noErr) {
  CFBundleRef bundle = GetBundleRef();
  if (!bundle) return;
  SInt16 saved = CurResFile();
  mResFile = CFBundleOpenBundleResourceMap(bundle);
  UseResFile(saved);  // the entries choose when it is current
  if (mResFile == -1) return;
  mBundle = bundle;
  PDEBundle::InitBundle(bundle);
  mLastError = CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), kPrismarNibName, &mNib);
  if (mLastError != noErr) {
    mNib = nullptr;
    return;
  }
  mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle);
  mValid = true;
}

PrismarPDE::~PrismarPDE() {
  if (mTitle) CFRelease(mTitle);
  mTitle = nullptr;
  if (mResFile != -1 && mBundle) CFBundleCloseBundleResourceMap(mBundle, mResFile);
  mResFile = -1;
  // The panel lets go of the data model (and its running fetch) first; the
  // data model goes before the model it points into, and the panel last.
  DeleteDataAndModel();
  delete mPanel;
  mPanel = nullptr;
  if (mNib) DisposeNibReference(mNib);
  mNib = nullptr;
}

void PrismarPDE::PaneSize(unsigned long& horizontal, unsigned long& vertical) {
  horizontal = kPrismarPaneWidth;
  vertical = kPrismarPaneHeight;
}

void PrismarPDE::SetModel(ZKIPPD* model) {
  if (model) model->Retain();
  if (mPPD) mPPD->Release();
  mPPD = model;
}

void PrismarPDE::DeleteDataAndModel() {
  if (mPanel) mPanel->DetachData();
  delete mData;
  mData = nullptr;
  SetModel(nullptr);
}

bool PrismarPDE::SetupPPD(ZKIJobTicket& ticket, bool& restored) {
  Bundle bundleID(GetBundleID());
  if (!bundleID.GetID()) {
    mLastError = memFullErr;
    return false;
  }
  restored = false;
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(mSession, url, ref);
  CFReleaser urlReleaser(url);
  ZKIPPD* model = ticket.RestorePPD(bundleID.GetID(), url);
  if (model) {
    restored = true;
  } else {
    model = ::SetupPPD(mSession, bundleID.GetID());
  }
  SetModel(model);
  return true;
}

OSStatus PrismarPDE::Initialize(unsigned long* flags, long reference, ControlRef parent, PMPrintSession session) {
  SaveRestoreResFile resFile;
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.Valid()) return 1;
  if (mResFile != -1) UseResFile(mResFile);
  if (flags) *flags = 0;
  mSession = session;
  mReference = static_cast<SInt32>(reference);
  mParent = parent;

  OSStatus result = 1;
  do {
    if (!printerInfo.PPDKeyExists()) break;
    CFStringRef key = CreatePostscriptDataFileKey();
    if (!key) break;
    CFReleaser keyReleaser(key);
    PrintSettingsTicket settings(session);
    ZKIJobTicket ticket(&settings, key);
    Bundle bundleID(GetBundleID());
    CFURLRef url = nullptr;
    FSRef ref;
    if (GetPPDFile(session, url, ref) != noErr || !url) {
      if (url) CFRelease(url);
      break;
    }
    CFReleaser urlReleaser(url);
    CFURLRef contents = CreatePDEContentsURL(bundleID.GetID());
    if (!contents) break;
    CFReleaser contentsReleaser(contents);
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    if (!printers.Valid()) break;
    if (!PPDX::ValidateFileName(url, printers.Get(), nullptr)) {
      ticket.Invalidate(bundleID.GetID());
      break;
    }
    // A second Initialize replaces what the first one built.
    DeleteDataAndModel();
    bool restored = false;
    if (!SetupPPD(ticket, restored) || !mPPD) break;
    mData = new (std::nothrow) PrismarData(session, mPPD, ticket, false, nullptr);
    if (!mData || !mData->Valid()) break;
    if (mPanel) {
      if (mPanel->ResetUI(mData) != noErr) break;
    } else {
      mPanel = new (std::nothrow) UI_Panel(mNib, parent, mData);
      if (!mPanel || !mPanel->Built()) break;
    }
    ticket.Save(bundleID.GetID());
    result = noErr;
  } while (false);

  if (result != noErr) {
    // Nothing may keep pointing into a model that goes: the panel lets go
    // of the data model, the data model goes with the model.
    DeleteDataAndModel();
    if (mPanel && !mPanel->Built()) {
      delete mPanel;
      mPanel = nullptr;
    }
  }
  return result;
}

OSStatus PrismarPDE::Sync(PMPrintSession session, unsigned char reinitialize) {
  JobTicket sessionTicket(session);
  if (!session || !sessionTicket.Valid()) return 1;
  mSession = session;
  CFStringRef key = CreatePostscriptDataFileKey();
  if (!key) {
    DeleteDataAndModel();
    return noErr;
  }
  CFReleaser keyReleaser(key);
  PrintSettingsTicket settings(session);
  ZKIJobTicket ticket(&settings, key);
  if (!settings.Valid() || !ticket.Valid()) {
    DeleteDataAndModel();
    return 1;
  }
  Bundle bundleID(GetBundleID());

  OSStatus status = noErr;
  if (reinitialize) {
    DeleteDataAndModel();
    bool restored = false;
    SetupPPD(ticket, restored);
    if (mPPD) mData = new (std::nothrow) PrismarData(session, mPPD, ticket, false, nullptr);
    if (!mData || !mData->Valid()) {
      status = memFullErr;
    } else if (!mPanel || mPanel->ResetUI(mData) != noErr) {
      status = memFullErr;
    } else if (mParent && IsControlVisible(mParent)) {
      mPanel->Show();
    }
  } else if (mPPD && mData) {
    if (mPanel) mPanel->CommitUserChanges();
    // A fetch still running changes the model: it ends before the model is
    // written out.
    mData->WaitForBackgroundFetch();
    mData->SaveSettingsToJobTicket(&settings, bundleID.GetID());
    status = mData->OutPostscriptData(ticket);
    if (status == noErr) {
      CFURLRef url = nullptr;
      FSRef ref;
      GetPPDFile(session, url, ref);
      CFReleaser urlReleaser(url);
      ticket.SavePPD(mPPD, bundleID.GetID(), url);
    }
  }
  if (status != noErr) {
    DeleteDataAndModel();
  } else if (!ticket.Save(bundleID.GetID())) {
    // The job-ticket file could not be written (the job ticket has dropped
    // the earlier sync's path): the job would go out without the pane's
    // settings. The model stays; a later sync tries again.
    status = 1;
  }
  return status;
}

OSStatus PrismarPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resFile;
  CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (mResFile != -1) UseResFile(mResFile);
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  OSStatus status = noErr;
  bool appended = false;
  if (!titleArray || !valueArray) {
    status = memFullErr;
  } else if (!mData) {
    status = noErr;
  } else if (!titles || !values) {
    status = -9530;
  } else {
    int more = 1;
    while (more == 1) {
      CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
      CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
      if (!title || !value) {
        if (title) CFRelease(title);
        if (value) CFRelease(value);
        status = memFullErr;
        break;
      }
      bool moreFlag = false;
      more = mData->GetSummaryLine(title, value, moreFlag);
      if (more != 0) {
        CFArrayAppendValue(titleArray, title);
        CFArrayAppendValue(valueArray, value);
        appended = true;
      }
      CFRelease(title);
      CFRelease(value);
    }
  }
  if (!appended || status != noErr) {
    if (titleArray) CFRelease(titleArray);
    if (valueArray) CFRelease(valueArray);
    return status;
  }
  *titles = titleArray;
  *values = valueArray;
  return noErr;
}

OSStatus PrismarPDE::Open() {
  if (mPanel) mPanel->Show();
  return noErr;
}

OSStatus PrismarPDE::Close() {
  if (mPanel) mPanel->Hide();
  return noErr;
}
