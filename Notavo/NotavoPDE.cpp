#include "NotavoPDE.h"

#include <cstring>
#include <new>
#include <string>

#include "CarbonCore/Files.h"
#include "CarbonCore/Resources.h"
#include "JobTicket.h"
#include "NotavoIdentity.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PPDXJobNote.h"
#include "PropertyListFile.h"
#include "UI_Panel.h"
#include "ZKIJobNote.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "ZKIRange.h"

namespace {

const unsigned long kNotavoPaneWidth = 525;
const unsigned long kNotavoPaneHeight = 450;
// Summary values: a note longer than this is cut and marked with an
// ellipsis (201 in the system encoding); a password shows ten bullets.
const size_t kSummaryTextLimit = 31;
const unsigned char kSummaryEllipsis = 201;
const unsigned char kSummaryBullet = 165;

// Releases a CF object at the end of a scope.
class CFReleaser {
 public:
  explicit CFReleaser(CFTypeRef ref = nullptr) : mRef(ref) {}
  ~CFReleaser() {
    if (mRef) CFRelease(mRef);
  }
  void reset(CFTypeRef ref) {
    if (mRef) CFRelease(mRef);
    mRef = ref;
  }

 private:
  CFReleaser(CFReleaser const&) = delete;
  CFReleaser& operator=(CFReleaser const&) = delete;
  CFTypeRef mRef;
};

// Whether the model was read from the file the URL names.
bool IsModelOf(ZKIPPD* model, CFURLRef url) {
  if (!model || !url) return false;
  FSSpec spec;
  if (!model->GetFileSpec(spec)) return false;
  FSRef modelRef, urlRef;
  if (FSpMakeFSRef(&spec, &modelRef) != noErr || !CFURLGetFSRef(url, &urlRef)) return false;
  return FSCompareFSRefs(&modelRef, &urlRef) == noErr;
}

CFStringRef SystemString(std::string const& bytes) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
                                 (CFIndex)bytes.size(), CFStringGetSystemEncoding(), false);
}

}  // namespace

NotavoPDE::NotavoPDE()
    : mReference(0),
      mResFile(-1),
      mSlot(nullptr),
      mParent(nullptr),
      mBundleID(CFStringCreateCopy(kCFAllocatorDefault, GetBundleID())),
      mBundle(nullptr),
      mValid(false),
      mInitialized(false),
      mPanel(nullptr),
      mTitle(nullptr),
      mModel(nullptr),
      mNotes(nullptr),
      mRanges(nullptr),
      mModelShared(false) {
  mBundle = GetBundleRef();
  if (!mBundle) return;
  SInt16 saved = CurResFile();
  mResFile = CFBundleOpenBundleResourceMap(mBundle);
  UseResFile(saved);  // the entries choose when it is current
  mValid = mResFile != -1;
  PDEBundle::InitBundle(mBundle);
  mTitle = PDEBundle::GetLocalizedCFString(kNotavoTitleKey, mBundle);
}

NotavoPDE::~NotavoPDE() {
  if (mSlot) CFRelease(mSlot);
  mSlot = nullptr;
  if (mResFile != -1 && mBundle) CFBundleCloseBundleResourceMap(mBundle, mResFile);
  mResFile = -1;
  // The panel goes first: its fields refer to the notes and ranges.
  delete mPanel;
  mPanel = nullptr;
  delete mNotes;
  mNotes = nullptr;
  delete mRanges;
  mRanges = nullptr;
  DropModel();
  if (mTitle) CFRelease(mTitle);
  mTitle = nullptr;
  if (mBundleID) CFRelease(mBundleID);
  mBundleID = nullptr;
}

void NotavoPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kNotavoPaneWidth;
  height = kNotavoPaneHeight;
}

void NotavoPDE::SetModel(ZKIPPD* model, bool shared) {
  mModel = model;
  mModelShared = shared;
  gZKIPPD = model;
}

void NotavoPDE::DropModel() {
  if (!mModel) return;
  // The process-wide pointer never outlives the model it names.
  if (gZKIPPD == mModel) gZKIPPD = nullptr;
  if (mModelShared) ReleasePPDManager();
  else mModel->Release();
  mModel = nullptr;
  mModelShared = false;
}

void NotavoPDE::DropAll() {
  if (mPanel) mPanel->ResetUI();
  delete mNotes;
  mNotes = nullptr;
  delete mRanges;
  mRanges = nullptr;
  DropModel();
}

bool NotavoPDE::TakeModel(PMPrintSession session, ZKIJobTicket& jobTicket, bool share, bool& fresh,
                          bool& restored) {
  fresh = false;
  restored = false;
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(session, url, ref);
  CFReleaser urlReleaser(url);

  bool listInUse = false;
  if (share) {
    ZKIPPD* shared = GetSharedPPDManager();  // a reference for this pane
    if (shared) {
      listInUse = true;
      if (IsModelOf(shared, url)) {
        SetModel(shared, true);
        return true;
      }
      // Another printer's model: not ours to use.
      shared->Release();
    }
  }

  Bundle bundleID(mBundleID);
  if (!bundleID.GetID()) return false;
  ZKIPPD* model = jobTicket.RestorePPD(bundleID.GetID(), url);
  restored = model != nullptr;
  if (!model) {
    model = ::SetupPPD(session, bundleID.GetID());
    fresh = model != nullptr;
  }
  if (!model) return false;
  // The list holds one printer's model at a time, and its reference is the
  // share of the pane that made it.
  if (share && !listInUse && InstallSharedPPDManager(model)) {
    SetModel(model, true);
    return true;
  }
  model->Retain();
  SetModel(model, false);
  return true;
}

bool NotavoPDE::MakeLists(bool fresh, bool restored) {
  mNotes = new (std::nothrow) ZKIJobNoteList(mModel, fresh);
  if (!mNotes || !mNotes->isValid()) return false;
  // Secrets are never saved with the model; settings saved before that
  // was so may still hold some, and nobody typed them in this dialog.
  if (restored) mNotes->resetProtectedNotes();
  mRanges = new (std::nothrow) ZKIRangeList(*mModel);
  return mRanges != nullptr;
}

OSStatus NotavoPDE::Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                               PMPrintSession session) {
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.Valid()) {
    mInitialized = false;
    return 1;
  }
  SaveRestoreResFile resFile;
  if (mResFile != -1) UseResFile(mResFile);
  if (flags) *flags = 0;
  mReference = (SInt32)reference;
  mParent = parentUserPane;

  OSStatus result = 1;
  do {
    if (!printerInfo.PPDKeyExists()) break;
    CFStringRef key = CreatePostscriptDataFileKey();
    if (!key) break;
    CFReleaser keyReleaser(key);
    PrintSettingsTicket settings(session);
    ZKIJobTicket jobTicket(&settings, key);
    Bundle bundleID(mBundleID);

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
      jobTicket.Invalidate(nullptr);
      break;
    }

    // A model taken before (a second initialize) is given back first.
    if (mPanel) mPanel->ResetUI();
    delete mNotes;
    mNotes = nullptr;
    delete mRanges;
    mRanges = nullptr;
    DropModel();

    bool fresh = false, restored = false;
    if (!TakeModel(session, jobTicket, true, fresh, restored)) break;
    if (!MakeLists(fresh, restored)) break;
    if (mPanel) {
      mPanel->SyncUI(mNotes, mRanges);
    } else {
      mPanel = new (std::nothrow) UI_Panel(parentUserPane, mNotes, mRanges);
      if (!mPanel) break;
    }
    jobTicket.Save(bundleID.GetID());
    result = noErr;
  } while (false);

  mInitialized = result == noErr;
  if (result != noErr) DropAll();
  return result;
}

OSStatus NotavoPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket sessionTicket(session);
  if (!sessionTicket.Valid()) return 1;
  CFStringRef key = CreatePostscriptDataFileKey();
  if (!key) {
    DropAll();
    return noErr;
  }
  CFReleaser keyReleaser(key);
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key);
  if (!jobTicket.Valid()) {
    DropAll();
    return 1;
  }
  Bundle bundleID(mBundleID);

  OSStatus result = noErr;
  if (reinitialize) {
    // What the user typed into protected notes is not in the saved model:
    // it outlives the rebuild, as long as the dialog is open.
    ProtectedNoteTexts typed;
    typed.Take(mNotes);
    // The table lets go of the old fields before the lists and the model go.
    DropAll();
    bool fresh = false, restored = false;
    if (!TakeModel(session, jobTicket, false, fresh, restored)) {
      DropAll();
      return noErr;
    }
    if (!MakeLists(fresh, restored)) {
      bool noMemory = mNotes && mNotes->isValid();
      DropAll();
      return noMemory ? memFullErr : noErr;
    }
    typed.GiveTo(mNotes);
    result = mPanel ? mPanel->SyncUI(mNotes, mRanges) : noErr;
    if (result != noErr) DropAll();
    return result;
  }

  if (!mModel || !mNotes) {
    DropAll();
    return noErr;
  }
  if (mPanel) mPanel->CommitUserChanges();
  result = mNotes->outInjectionData(&jobTicket, session);
  if (result == noErr && mRanges) result = mRanges->outInjectionData(&jobTicket, session);
  if (result != noErr) {
    DropAll();
    return result;
  }
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(session, url, ref);
  CFReleaser urlReleaser(url);
  {
    // The saved model keeps no secret: protected notes are saved without
    // their text, which stays in the model for the open dialog.
    StProtectedNotesHidden hidden(mNotes);
    jobTicket.SavePPD(mModel, bundleID.GetID(), url);
  }
  // A job-ticket file that could not be written reaches no print filter.
  if (!jobTicket.Save(bundleID.GetID())) {
    DropAll();
    return 1;
  }
  return noErr;
}

OSStatus NotavoPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resFile;
  if (mResFile != -1) UseResFile(mResFile);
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
  if (!mNotes || !mNotes->isValid()) {
    CFRelease(titleArray);
    CFRelease(valueArray);
    return -9530;
  }
  for (LinkElement_Dual* e = mNotes->first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    UInt32 titleLength = wrapper->getTitle(nullptr);
    if (!note || titleLength == 0 || !note->GetNotesOnValue()) continue;
    std::string title(titleLength, '\0');
    wrapper->getTitle(&title[0]);
    title.resize(titleLength - 1);
    CFStringRef titleString = SystemString(title);
    if (!titleString) break;
    std::string value;
    if (note->IsPassword() || note->IsMember()) {
      value.assign(10, (char)kSummaryBullet);
    } else if (char const* text = note->GetNotes()) {
      value = text;
      if (value.size() > kSummaryTextLimit) {
        value.resize(kSummaryTextLimit);
        value += (char)kSummaryEllipsis;
      }
    }
    CFStringRef valueString = SystemString(value);
    CFArrayAppendValue(titleArray, titleString);
    CFArrayAppendValue(valueArray, valueString ? valueString : CFSTR(""));
    CFRelease(titleString);
    if (valueString) CFRelease(valueString);
  }
  *titles = titleArray;
  *values = valueArray;
  return noErr;
}
