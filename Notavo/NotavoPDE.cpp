#include "NotavoPDE.h"

#include <new>
#include <string>

#include "CarbonCore/Files.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "PPDXJobNote.h"
#include "UI_Panel.h"
#include "ZKIJobNote.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "ZKIRange.h"

namespace {

const unsigned long kNotavoPaneWidth = 525;
const unsigned long kNotavoPaneHeight = 450;
// Summary values: a note longer than this is cut and marked with an
// ellipsis; a password shows ten bullets (both in the system encoding, UTF-8).
const size_t kSummaryTextLimit = 31;
const char kSummaryEllipsis[] = "\xE2\x80\xA6";
const char kSummaryBullet[] = "\xE2\x80\xA2";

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
    : PaneCycle(Setup(*this)),
      mSlot(nullptr),
      mPanel(nullptr),
      mNotes(nullptr),
      mRanges(nullptr),
      mModelSource(*this) {}

NotavoPDE::~NotavoPDE() {
  if (mSlot) CFRelease(mSlot);
  mSlot = nullptr;
  // The panel goes first: its fields refer to the notes and ranges.
  delete mPanel;
  mPanel = nullptr;
  delete mNotes;
  mNotes = nullptr;
  delete mRanges;
  mRanges = nullptr;
  // The model goes back through its source, a member of this pane.
  DropModel();
}

void NotavoPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kNotavoPaneWidth;
  height = kNotavoPaneHeight;
}

// ---- The model ----

ZKIPPD* NotavoPDE::SharedModel::Use(ZKIPPD* model, bool shared) {
  mShared = shared;
  gZKIPPD = model;
  return model;
}

ZKIPPD* NotavoPDE::SharedModel::Take(Step& step) {
  CFURLRef url = nullptr;
  FSRef ref;
  GetPPDFile(step.session, url, ref);
  CFReleaser urlReleaser(url);

  bool share = step.initializing;
  bool listInUse = false;
  if (share) {
    ZKIPPD* shared = GetSharedPPDManager();  // a reference for this pane
    if (shared) {
      listInUse = true;
      if (IsModelOf(shared, url)) {
        step.origin = kModelShared;
        return Use(shared, true);
      }
      // Another printer's model: not ours to use.
      shared->Release();
    }
  }

  ZKIPPD* model = step.jobTicket.RestorePPD(step.bundleID, url);
  step.origin = model ? kModelRestored : kModelParsed;
  if (!model) model = ::SetupPPD(step.session, step.bundleID);
  if (!model) return nullptr;
  // The list holds one printer's model at a time, and its reference is the
  // share of the pane that made it.
  bool entered = share && !listInUse && InstallSharedPPDManager(model);
  if (!entered) model->Retain();
  return Use(model, entered);
}

void NotavoPDE::SharedModel::GiveBack(ZKIPPD* model) {
  // The process-wide pointer never outlives the model it names.
  if (gZKIPPD == model) gZKIPPD = nullptr;
  if (mShared) ReleasePPDManager();
  else model->Release();
  mShared = false;
}

void NotavoPDE::SharedModel::Save(Step& step, ZKIPPD* model, CFURLRef ppdURL) {
  // Protected notes are saved without their text, which stays in the model
  // for the open dialog.
  StProtectedNotesHidden hidden(mPane.mNotes);
  ModelSource::Save(step, model, ppdURL);
}

// ---- The lists and the table ----

bool NotavoPDE::MakeLists(bool fresh, bool restored) {
  mNotes = new (std::nothrow) ZKIJobNoteList(Model(), fresh);
  if (!mNotes || !mNotes->isValid()) return false;
  // Secrets are never saved with the model; settings saved before that
  // was so may still hold some, and nobody typed them in this dialog.
  if (restored) mNotes->resetProtectedNotes();
  mRanges = new (std::nothrow) ZKIRangeList(*Model());
  return mRanges != nullptr;
}

bool NotavoPDE::BuildContent(Step& step) {
  std::unique_ptr<ProtectedNoteTexts> typed(std::move(mTyped));
  if (!MakeLists(step.origin == kModelParsed, step.origin == kModelRestored)) {
    // A PPD without job notes is refused (a sync towards the pane that finds
    // none answers 0).
    if (mNotes && mNotes->isValid()) step.failure = memFullErr;
    return false;
  }
  if (typed && !step.initializing) typed->GiveTo(mNotes);
  if (mPanel) {
    step.failure = mPanel->SyncUI(mNotes, mRanges);
    return step.failure == noErr;
  }
  if (!step.initializing) return true;
  mPanel = new (std::nothrow) UI_Panel(fParent, mNotes, mRanges);
  return mPanel != nullptr;
}

void NotavoPDE::DropContent() {
  // What the user typed into protected notes is not in the saved model: the
  // next sync towards the pane gives it to the notes it builds.
  mTyped.reset(new (std::nothrow) ProtectedNoteTexts);
  if (mTyped) mTyped->Take(mNotes);
  if (mPanel) mPanel->ResetUI();
  delete mNotes;
  mNotes = nullptr;
  delete mRanges;
  mRanges = nullptr;
}

void NotavoPDE::CommitPanel() {
  if (mPanel) mPanel->CommitUserChanges();
}

OSStatus NotavoPDE::WriteJob(Step& step) {
  OSStatus result = mNotes->outInjectionData(&step.jobTicket, step.session);
  if (result == noErr && mRanges) result = mRanges->outInjectionData(&step.jobTicket, step.session);
  return result;
}

void NotavoPDE::ShowPanel() {
  if (mPanel) mPanel->Show();
}

void NotavoPDE::HidePanel() {
  if (mPanel) mPanel->Hide();
}

OSStatus NotavoPDE::AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) {
  if (!mNotes || !mNotes->isValid()) return -9530;
  for (LinkElement_Dual* e = mNotes->first(); e; e = e->getNext()) {
    ZKIJobNote* wrapper = static_cast<ZKIJobNote*>(e);
    PPDXJobNote* note = wrapper->note();
    UInt32 titleLength = wrapper->getTitle(nullptr);
    if (!note || titleLength == 0 || !note->GetNotesOnValue()) continue;
    std::string title(titleLength, '\0');
    wrapper->getTitle(&title[0]);
    title.resize(titleLength - 1);
    CFReleaser titleString(SystemString(title));
    if (!titleString.get()) break;
    std::string value;
    if (note->IsPassword() || note->IsMember()) {
      for (int i = 0; i < 10; ++i) value += kSummaryBullet;
    } else if (char const* text = note->GetNotes()) {
      value = text;
      if (value.size() > kSummaryTextLimit) {
        value.resize(kSummaryTextLimit);
        value += kSummaryEllipsis;
      }
    }
    CFReleaser valueString(SystemString(value));
    CFArrayAppendValue(titles, titleString.get());
    CFArrayAppendValue(values, valueString.get() ? valueString.get() : CFSTR(""));
  }
  // The arrays are handed out even when no note is on.
  handOut = true;
  return noErr;
}
