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
// ellipsis (201 in the system encoding); a password shows ten bullets.
const size_t kSummaryTextLimit = 31;
const unsigned char kSummaryEllipsis = 201;
const unsigned char kSummaryBullet = 165;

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
    : PaneCycle(Setup()),
      mSlot(nullptr),
      mBundleID(CFStringCreateCopy(kCFAllocatorDefault, kNotavoIdentity.GetBundleID())),
      mPanel(nullptr),
      mNotes(nullptr),
      mRanges(nullptr),
      mModelShared(false),
      mTyped(nullptr) {}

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
  SetModel(nullptr);
  if (mBundleID) CFRelease(mBundleID);
  mBundleID = nullptr;
}

void NotavoPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kNotavoPaneWidth;
  height = kNotavoPaneHeight;
}

void NotavoPDE::UseModel(ZKIPPD* model, bool shared) {
  // A share comes with the reference the pane gives back through the list.
  if (shared) AdoptModel(model);
  else SetModel(model);
  mModelShared = shared;
  gZKIPPD = model;
}

void NotavoPDE::ReleaseModel(ZKIPPD* model) {
  // The process-wide pointer never outlives the model it names.
  if (gZKIPPD == model) gZKIPPD = nullptr;
  if (mModelShared) ReleasePPDManager();
  else model->Release();
  mModelShared = false;
}

bool NotavoPDE::TakeModel(Step& step) {
  // A sync towards the pane that finds no model answers 0.
  step.failure = noErr;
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
        UseModel(shared, true);
        step.source = kModelShared;
        return true;
      }
      // Another printer's model: not ours to use.
      shared->Release();
    }
  }

  Bundle bundleID(mBundleID);
  if (!bundleID.GetID()) return false;
  ZKIPPD* model = step.jobTicket.RestorePPD(bundleID.GetID(), url);
  step.source = model ? kModelRestored : kModelParsed;
  if (!model) model = ::SetupPPD(step.session, bundleID.GetID());
  if (!model) return false;
  // The list holds one printer's model at a time, and its reference is the
  // share of the pane that made it.
  UseModel(model, share && !listInUse && InstallSharedPPDManager(model));
  return true;
}

bool NotavoPDE::MakeLists(bool fresh, bool restored) {
  mNotes = new (std::nothrow) ZKIJobNoteList(Model(), fresh);
  if (!mNotes || !mNotes->isValid()) return false;
  // Secrets are never saved with the model; settings saved before that
  // was so may still hold some, and nobody typed them in this dialog.
  if (restored) mNotes->resetProtectedNotes();
  mRanges = new (std::nothrow) ZKIRangeList(*Model());
  return mRanges != nullptr;
}

bool NotavoPDE::RebuildContent(Step& step) {
  // What the user typed into protected notes is not in the saved model: it
  // outlives the rebuild, as long as the dialog is open.
  ProtectedNoteTexts typed;
  if (!step.initializing) {
    typed.Take(mNotes);
    mTyped = &typed;
  }
  bool built = PaneCycle::RebuildContent(step);
  mTyped = nullptr;
  return built;
}

bool NotavoPDE::BuildContent(Step& step) {
  if (!MakeLists(step.source == kModelParsed, step.source == kModelRestored)) {
    // A PPD without job notes is refused; a sync towards the pane that
    // finds none answers 0.
    step.failure = mNotes && mNotes->isValid() ? memFullErr : noErr;
    return false;
  }
  if (mTyped) mTyped->GiveTo(mNotes);
  if (mPanel) {
    step.failure = mPanel->SyncUI(mNotes, mRanges);
    return step.failure == noErr;
  }
  if (!step.initializing) return true;
  mPanel = new (std::nothrow) UI_Panel(fParent, mNotes, mRanges);
  return mPanel != nullptr;
}

void NotavoPDE::DropContent() {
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

void NotavoPDE::SaveModel(Step& step, CFURLRef ppdURL) {
  // Protected notes are saved without their text, which stays in the model
  // for the open dialog.
  StProtectedNotesHidden hidden(mNotes);
  PaneCycle::SaveModel(step, ppdURL);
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
      value.assign(10, (char)kSummaryBullet);
    } else if (char const* text = note->GetNotes()) {
      value = text;
      if (value.size() > kSummaryTextLimit) {
        value.resize(kSummaryTextLimit);
        value += (char)kSummaryEllipsis;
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
