#include "PaneCycle.h"

#include "CarbonCore/Files.h"
#include "CarbonCore/Resources.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PrintCore/PMPrintingDialogExtensions.h"
#include "PropertyListFile.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"

namespace {

// Open moves the dialog's window up in steps of this many pixels while its
// content top stays below this line.
const SInt32 kMoveUpStep = 4;
const SInt32 kMoveUpLimit = 60;

}  // namespace

PaneCycle::PaneCycle(PaneSetup const& setup)
    : fSession(nullptr),
      fReference(0),
      fResourceMap(-1),
      fParent(nullptr),
      fBundle(nullptr),
      fNib(nullptr),
      fTitle(nullptr),
      fValid(false),
      fInitialized(false),
      fLastError(noErr),
      fIdentity(setup.identity),
      fWritesJobTicket(setup.writesJobTicket),
      fMovesDialogUp(setup.movesDialogUp),
      fModelSource(*setup.modelSource),
      fAfterFailedSync(setup.afterFailedSync),
      fRebuildFailure(setup.rebuildFailure),
      fPPD(nullptr) {
  CFBundleRef bundle = fIdentity.GetBundleRef();
  if (!bundle) return;
  if (setup.opensResourceMap) {
    SInt16 saved = CurResFile();
    fResourceMap = CFBundleOpenBundleResourceMap(bundle);
    UseResFile(saved);  // opening made it current; the entries choose when it is
    if (fResourceMap == -1) return;
  }
  fBundle = bundle;
  PDEBundle::InitBundle(bundle);
  if (setup.opensNib) {
    fLastError = CreateNibReferenceWithCFBundle(bundle, fIdentity.nibName, &fNib);
    if (fLastError != noErr || !fNib) {
      fNib = nullptr;
      return;
    }
  }
  fTitle = PDEBundle::GetLocalizedCFString(fIdentity.titleKey, bundle);
  fValid = true;
}

PaneCycle::~PaneCycle() {
  // The pane has deleted its panel and data object by now.
  if (fResourceMap != -1 && fBundle) CFBundleCloseBundleResourceMap(fBundle, fResourceMap);
  fResourceMap = -1;
  if (fNib) DisposeNibReference(fNib);
  fNib = nullptr;
  DropModel();
  if (fTitle) CFRelease(fTitle);
  fTitle = nullptr;
}

// ---- The model ----

void PaneCycle::ModelSource::GiveBack(ZKIPPD* model) { model->Release(); }

void PaneCycle::ModelSource::Save(Step& step, ZKIPPD* model, CFURLRef ppdURL) {
  step.jobTicket.SavePPD(model, step.bundleID, ppdURL);
}

class PaneCycle::RestoredOrParsedModel : public ModelSource {
 public:
  ZKIPPD* Take(Step& step) override {
    CFURLRef url = nullptr;
    FSRef ref;
    GetPPDFile(step.session, url, ref);
    CFReleaser urlReleaser(url);
    ZKIPPD* model = step.jobTicket.RestorePPD(step.bundleID, url);
    step.origin = model ? kModelRestored : kModelParsed;
    if (!model) model = ::SetupPPD(step.session, step.bundleID);
    if (model) model->Retain();
    return model;
  }
};

class PaneCycle::ParsedModel : public ModelSource {
 public:
  ZKIPPD* Take(Step& step) override {
    step.origin = kModelParsed;
    ZKIPPD* model = ::SetupPPD(step.session, step.bundleID);
    if (model) model->Retain();
    return model;
  }
};

// The sources hold nothing; they are never destroyed, so that a pane object
// the process has not deleted by its exit can still give its model back.
PaneCycle::ModelSource& PaneCycle::RestoredOrParsed() {
  static ModelSource* const source = new RestoredOrParsedModel;
  return *source;
}

PaneCycle::ModelSource& PaneCycle::Parsed() {
  static ModelSource* const source = new ParsedModel;
  return *source;
}

void PaneCycle::DropModel() {
  ZKIPPD* model = fPPD;
  fPPD = nullptr;
  if (model) fModelSource.GiveBack(model);
}

bool PaneCycle::RebuildContent(Step& step) {
  DropContent();
  DropModel();
  if (!step.bundleID) {
    fLastError = memFullErr;
    return false;
  }
  fPPD = fModelSource.Take(step);
  return fPPD && BuildContent(step);
}

// ---- Initialize ----

bool PaneCycle::PrinterAccepted(PMPrintSession session, CFStringRef bundleID, ZKIJobTicket& jobTicket) {
  CFURLRef url = nullptr;
  FSRef ref;
  OSStatus found = GetPPDFile(session, url, ref);
  CFReleaser urlReleaser(url);
  if (found != noErr || !url || !bundleID) return false;
  CFReleaser contents(CreatePDEContentsURL(bundleID));
  if (!contents.get()) return false;
  PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
  if (!printers.Valid()) return false;
  if (PPDX::ValidateFileName(url, printers.Get(), nullptr)) return true;
  // The print filter must not find the job-ticket file an earlier sync
  // wrote for this pane.
  if (fWritesJobTicket) jobTicket.Invalidate(bundleID);
  return false;
}

OSStatus PaneCycle::Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                               PMPrintSession session) {
  SaveRestoreResFile resFile;
  if (fResourceMap != -1) UseResFile(fResourceMap);
  PrinterInfoTicket printerInfo(session);
  if (!session || !printerInfo.Valid()) return FailInitialize();
  if (flags) *flags = 0;
  fSession = session;
  fReference = static_cast<SInt32>(reference);
  fParent = parentUserPane;

  if (!printerInfo.Ticket() || !printerInfo.PPDKeyExists()) return FailInitialize();
  CFReleaser key(fIdentity.CreatePostscriptDataFileKey());
  if (!key.get()) return FailInitialize();
  Bundle bundleID(fIdentity.GetBundleID());
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key.get());
  if (!PrinterAccepted(session, bundleID.GetID(), jobTicket)) return FailInitialize();

  // A second initialize replaces what the first one built.
  Step step(session, settings, jobTicket, bundleID.GetID(), true, fRebuildFailure);
  if (!RebuildContent(step)) return FailInitialize();
  // The new job ticket holds no fragments: nothing is written yet.
  if (!jobTicket.Save(bundleID.GetID())) return FailInitialize();
  fInitialized = true;
  return step.status;
}

OSStatus PaneCycle::FailInitialize() {
  // Nothing of an earlier initialize stays: no controls, summary or sync of
  // a printer that is no longer the one chosen.
  fInitialized = false;
  DropContent();
  DropModel();
  return 1;
}

// ---- Sync ----

OSStatus PaneCycle::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket sessionTicket(session);
  if (!session || !sessionTicket.Valid()) return 1;
  fSession = session;

  CFReleaser key(fIdentity.CreatePostscriptDataFileKey());
  Bundle bundleID(fIdentity.GetBundleID());
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key.get());
  // Without print settings or a job ticket nothing can be read or stored.
  if (!key.get() || !settings.Valid() || !jobTicket.Valid()) return FailSync(kTicketsNotUsable, 1);

  Step step(session, settings, jobTicket, bundleID.GetID(), false, fRebuildFailure);
  return reinitialize ? SyncTowardsPane(step) : SyncTowardsJob(step);
}

OSStatus PaneCycle::SyncTowardsPane(Step& step) {
  if (!RebuildContent(step)) {
    DropContent();
    DropModel();
    return step.failure;
  }
  if (fParent && IsControlVisible(fParent)) ShowPanel();
  if (!step.jobTicket.Save(step.bundleID)) return FailSync(kJobTicketFileNotWritten, 1);
  return step.status;
}

OSStatus PaneCycle::SyncTowardsJob(Step& step) {
  // Without a model (a failed step before) there is nothing to write.
  if (!fPPD || !HasContent()) return noErr;
  CommitPanel();
  OSStatus status = WriteJob(step);
  if (status != noErr) {
    // The earlier sync's file holds options the user has changed since:
    // better no file for the print filter than that one.
    if (fWritesJobTicket) step.jobTicket.Invalidate(step.bundleID);
    return FailSync(kPaneStepFailed, status);
  }
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(step.session, url, ref);
  CFReleaser urlReleaser(url);
  fModelSource.Save(step, fPPD, url);
  // A job-ticket file that cannot be written has taken the earlier sync's
  // path with it: the print filter finds none, and the sync says so.
  if (!step.jobTicket.Save(step.bundleID)) return FailSync(kJobTicketFileNotWritten, 1);
  return noErr;
}

OSStatus PaneCycle::FailSync(SyncFailure failure, OSStatus status) {
  // Nothing more is saved; what the pane keeps stays usable until the next
  // initialize or sync towards the pane.
  if (fAfterFailedSync == kAllKeptWhenOnlyTheFileFailed && failure == kJobTicketFileNotWritten) return status;
  if (fAfterFailedSync != kContentKept) DropContent();
  DropModel();
  return status;
}

// ---- Summary, open and close ----

OSStatus PaneCycle::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile resFile;
  if (fResourceMap != -1) UseResFile(fResourceMap);
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  if (!titles || !values) return HasContent() ? OSStatus(kPDEErrNoPaneObject) : OSStatus(noErr);
  CFReleaser<CFMutableArrayRef> titleArray(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
  CFReleaser<CFMutableArrayRef> valueArray(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
  if (!titleArray.get() || !valueArray.get()) return memFullErr;
  bool handOut = false;
  OSStatus status = AppendSummary(titleArray.get(), valueArray.get(), handOut);
  if (status != noErr || !handOut) return status;
  *titles = titleArray.release();
  *values = valueArray.release();
  return noErr;
}

OSStatus PaneCycle::Open() {
  if (fMovesDialogUp) MoveDialogWindowUp();
  ShowPanel();
  return noErr;
}

OSStatus PaneCycle::Close() {
  HidePanel();
  return noErr;
}

void PaneCycle::MoveDialogWindowUp() const {
  WindowRef window = fParent ? GetControlOwner(fParent) : nullptr;
  WindowRef sheetParent = nullptr;
  if (!window || GetSheetWindowParent(window, &sheetParent) == noErr) return;  // a sheet stays
  Rect content;
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return;
  for (SInt32 top = content.top - 1; top > kMoveUpLimit; top -= kMoveUpStep)
    MoveWindow(window, content.left, static_cast<SInt16>(top), false);
}
