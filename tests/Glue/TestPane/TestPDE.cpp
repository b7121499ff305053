/*
 * Runs one test pane through its life and reports what the tests check. The constructor opens the
 * bundle's resource map, reads a string resource and the localized title, and decides whether the
 * object is valid. Initialize checks the session's printer info, the job ticket and the bundle's
 * list of accepted printers, then builds the model through SetupModel and reads the saved sync
 * count. Sync either rebuilds the model or writes each control's feature code into the job ticket
 * and raises the count in the print settings. GetSummaryText reports the bundle, its resource
 * text, the live-object counter, the nib and the model state as matching title and value arrays.
 */
#include "TestPDE.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Resources.h"
#include "HIToolbox/HIToolbox.h"
#include "EventHack.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEGlue.h"
#include "PDEUtils.h"
#include "PPDX.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PropertyListFile.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXPopupControl.h"
#include "Controls/PPDXRangeControl.h"

namespace {

// Pane objects of this bundle alive now: a global of the bundle's own.
int gPaneObjects = 0;

// The pane's own setting in the print settings: how many syncs towards the
// job it has written.
CFStringRef CreateSyncsKey() { return kTestPaneIdentity.CreateClientIdentifier(CFSTR(".Syncs")); }

// Appends to both arrays together, so index i of titles always matches index i of values; a null
// value becomes an empty string to keep the lengths equal.
void AddLine(CFMutableArrayRef titles, CFMutableArrayRef values, const char* title, CFStringRef value) {
  CFStringRef t = CFStringCreateWithCString(kCFAllocatorDefault, title, kCFStringEncodingUTF8);
  CFArrayAppendValue(titles, t);
  CFArrayAppendValue(values, value ? value : CFSTR(""));
  CFRelease(t);
}

// Converts the value, with null treated as "", and forwards it; its own reference is released
// after the array has taken one.
void AddLine(CFMutableArrayRef titles, CFMutableArrayRef values, const char* title, const char* value) {
  CFStringRef v = CFStringCreateWithCString(kCFAllocatorDefault, value ? value : "", kCFStringEncodingUTF8);
  AddLine(titles, values, title, v);
  if (v) CFRelease(v);
}

}  // namespace

// The counter rises before any early return, so an object that ends up invalid still counts until
// its destructor runs.
TestPDE::TestPDE()
    : mSession(nullptr),
      mReference(0),
      mParent(nullptr),
      mBundle(nullptr),
      mResFile(-1),
      mValid(false),
      mInitialized(false),
      mOpen(false),
      mRestored(false),
      mTitle(nullptr),
      mResourceText(nullptr),
      mModel(nullptr),
      mSavedSyncs(0) {
  ++gPaneObjects;
  CFBundleRef bundle = kTestPaneIdentity.GetBundleRef();
  // Without a bundle, mResFile stays -1 and mTitle stays null, so mValid ends up false.
  if (bundle == nullptr) return;
  mBundle = bundle;
  PDEBundle::InitBundle(bundle);
  // The map stays open for the object's lifetime, and the destructor closes it.
  mResFile = CFBundleOpenBundleResourceMap(bundle);
  if (mResFile != -1) {
    // Opening made the bundle's resource file current.
    StringHandle text = GetString(128);
    if (text != nullptr) {
      // The Pascal string is copied as MacRoman, and the handle is disposed once copied.
      mResourceText = CFStringCreateWithPascalString(kCFAllocatorDefault, *text, kCFStringEncodingMacRoman);
      DisposeHandle(reinterpret_cast<Handle>(text));
    }
  }
  mTitle = PDEBundle::GetLocalizedCFString(kTestPaneIdentity.titleKey, bundle);
  // The tests make one bundle's pane objects fail to build through the
  // environment.
  const char* refuse = getenv("ZKI_TEST_PANE_INVALID");
  CFStringRef refused = refuse ? CFStringCreateWithCString(kCFAllocatorDefault, refuse, kCFStringEncodingUTF8) : nullptr;
  // Refuses only when the variable equals this bundle's ID exactly, so setting it to the first
  // bundle's ID leaves the second bundle loaded in the same process unaffected.
  bool refusedHere = refused != nullptr && CFEqual(refused, kTestPaneIdentity.GetBundleID());
  if (refused) CFRelease(refused);
  mValid = mTitle != nullptr && mResFile != -1 && !refusedHere;
}

TestPDE::~TestPDE() {
  // mBundle is always set whenever mResFile is not -1, so the close gets the bundle that opened
  // the map.
  if (mResFile != -1) CFBundleCloseBundleResourceMap(mBundle, mResFile);
  delete mModel;
  if (mTitle) CFRelease(mTitle);
  if (mResourceText) CFRelease(mResourceText);
  --gPaneObjects;
}

void TestPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = TEST_PANE_WIDTH;
  height = TEST_PANE_HEIGHT;
}

// Drops any old model first. A model saved in the job ticket for this bundle and PPD URL takes
// priority and sets mRestored. Otherwise the PPD is parsed and kept only if both the PPD and the
// printer name are valid; on false, mModel is null.
bool TestPDE::SetupModel(ZKIJobTicket& jobTicket) {
  delete mModel;
  mModel = nullptr;
  mRestored = false;
  CFURLRef url = nullptr;
  FSRef ref;
  // Returns before url is used or released.
  if (GetPPDFile(mSession, url, ref) != noErr) return false;
  mModel = jobTicket.RestorePPD(kTestPaneIdentity.GetBundleID(), url);
  CFRelease(url);
  if (mModel != nullptr) {
    mRestored = true;
    return true;
  }
  mModel = SetupPPD(mSession, kTestPaneIdentity.GetBundleID());
  if (mModel != nullptr && (!mModel->IsValidPPD() || !mModel->IsValidPrinterName())) {
    delete mModel;
    mModel = nullptr;
  }
  return mModel != nullptr;
}

OSStatus TestPDE::Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                             PMPrintSession session) {
  // The bundle's resource file is current for this call, and the previous one comes back when
  // saved is destroyed.
  SaveRestoreResFile saved;
  UseResFile(mResFile);
  mInitialized = false;
  PrinterInfoTicket info(session);
  // Checked before *flags is written, so a call without a session returns 1 and leaves the
  // caller's flags as they were.
  if (session == nullptr || !info.Valid() || !info.PPDKeyExists()) return 1;
  *flags = 0;
  mSession = session;
  mReference = reference;
  mParent = parentUserPane;

  CFStringRef key = kTestPaneIdentity.CreatePostscriptDataFileKey();
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key);
  CFRelease(key);
  if (!jobTicket.Valid()) return 1;

  CFURLRef url = nullptr;
  FSRef ref;
  if (GetPPDFile(session, url, ref) != noErr) return 1;
  CFURLRef contents = CreatePDEContentsURL(kTestPaneIdentity.GetBundleID());
  if (contents == nullptr) {
    CFRelease(url);
    return 1;
  }
  PrinterListFile printers(contents, kCFPropertyListImmutable);
  CFRelease(contents);
  bool accepted = printers.Valid() && PPDX::ValidateFileName(url, printers.Get(), nullptr);
  CFRelease(url);
  // An unreadable printer list returns 1 without touching the ticket.
  if (!printers.Valid()) return 1;
  if (!accepted) {
    // A readable list that does not accept this PPD clears this bundle's job-ticket data, so stale
    // data is not reused.
    jobTicket.Invalidate(kTestPaneIdentity.GetBundleID());
    return 1;
  }
  if (!SetupModel(jobTicket)) return 1;

  long syncs = 0;
  CFStringRef syncsKey = CreateSyncsKey();
  // If the setting is absent, syncs stays 0.
  settings.GetInt(syncsKey, syncs);
  CFRelease(syncsKey);
  mSavedSyncs = syncs;

  jobTicket.Save(kTestPaneIdentity.GetBundleID());
  PlaceCaptions();
  // mInitialized is set only after every step has succeeded.
  mInitialized = true;
  return noErr;
}

// Popup, boolean and range controls are written in that order, each as a keyword followed by its
// code; the first failed Add stops the loop. mModel must not be null, and Sync checks this before
// calling.
bool TestPDE::OutPostscriptData(ZKIJobTicket& jobTicket) {
  PPDXControls* controls = mModel->GetControls();
  if (controls == nullptr) return false;
  for (PPDXPopupControl* c = controls->FirstPopupControl(); c; c = controls->NextPopupControl())
    if (!jobTicket.Add(kPSInjectionFeatureKeyword, c->Keyword(), strlen(c->Keyword())) ||
        !jobTicket.Add(kPSInjectionFeatureCode, c))
      return false;
  for (PPDXBooleanControl* c = controls->FirstBooleanControl(); c; c = controls->NextBooleanControl())
    if (!jobTicket.Add(kPSInjectionFeatureKeyword, c->Keyword(), strlen(c->Keyword())) ||
        !jobTicket.Add(kPSInjectionFeatureCode, c))
      return false;
  for (PPDXRangeControl* c = controls->FirstRangeControl(); c; c = controls->NextRangeControl())
    if (!jobTicket.Add(kPSInjectionFeatureKeyword, c->Keyword(), strlen(c->Keyword())) ||
        !jobTicket.Add(kPSInjectionFeatureCode, c))
      return false;
  return true;
}

OSStatus TestPDE::Sync(PMPrintSession session, Boolean reinitialize) {
  JobTicket sessionTicket(session);
  if (!sessionTicket.Valid()) return 1;
  mSession = session;
  CFStringRef key = kTestPaneIdentity.CreatePostscriptDataFileKey();
  PrintSettingsTicket settings(session);
  ZKIJobTicket jobTicket(&settings, key);
  CFRelease(key);
  if (!jobTicket.Valid()) return 1;

  OSStatus result = noErr;
  CFStringRef syncsKey = CreateSyncsKey();
  // A failed rebuild is reported as memFullErr, whatever the cause.
  if (reinitialize) {
    if (SetupModel(jobTicket)) {
      long syncs = 0;
      settings.GetInt(syncsKey, syncs);
      mSavedSyncs = syncs;
      jobTicket.Save(kTestPaneIdentity.GetBundleID());
    } else {
      result = memFullErr;
    }
  } else if (mModel != nullptr) {
    if (!OutPostscriptData(jobTicket)) {
      // The ticket's own error is preferred; memFullErr is used only when it reports none.
      result = jobTicket.LastError() ? jobTicket.LastError() : memFullErr;
    } else {
      // Writes one more than the count in memory, which advances only after success. For example,
      // a count of 2 writes 3, and mSavedSyncs then becomes 3.
      result = settings.Set(kTestPaneIdentity.GetBundleID(), syncsKey, mSavedSyncs + 1, false);
    }
    if (result == noErr) {
      ++mSavedSyncs;
      CFURLRef url = nullptr;
      FSRef ref;
      // The status is not checked, so url may stay null, and it is released only if it was set.
      GetPPDFile(session, url, ref);
      jobTicket.SavePPD(mModel, kTestPaneIdentity.GetBundleID(), url);
      if (url) CFRelease(url);
      jobTicket.Save(kTestPaneIdentity.GetBundleID());
    } else {
      // Any failure drops the model, so later Syncs write nothing until one asks to reinitialize.
      delete mModel;
      mModel = nullptr;
    }
  }
  CFRelease(syncsKey);
  return result;
}

OSStatus TestPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  SaveRestoreResFile saved;
  UseResFile(mResFile);
  *titles = nullptr;
  *values = nullptr;
  CFMutableArrayRef t = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFMutableArrayRef v = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (t == nullptr || v == nullptr) {
    if (t) CFRelease(t);
    if (v) CFRelease(v);
    return memFullErr;
  }
  char number[32];
  AddLine(t, v, "Bundle", kTestPaneIdentity.GetBundleID());
  CFBundleRef shared = PDEBundle::GetBundle();
  AddLine(t, v, "Support library bundle", shared ? CFBundleGetIdentifier(shared) : nullptr);
  AddLine(t, v, "Resource", mResourceText);
  snprintf(number, sizeof number, "%d", gPaneObjects);
  AddLine(t, v, "Pane objects", number);
  AddLine(t, v, "Plug-in nib", PDEGlue<TestPDE, kTestPaneIdentity>::PluginNibOpen() ? "open" : "closed");
  AddLine(t, v, "Worker wake-up", EventHack::shared().isInstalled() ? "installed" : "none");
  AddLine(t, v, "Open", mOpen ? "yes" : "no");
  // Shows "none", "restored" (taken from the job ticket) or "parsed" (read from the PPD).
  AddLine(t, v, "Model", mModel == nullptr ? "none" : mRestored ? "restored" : "parsed");
  AddLine(t, v, "Printer", mModel ? mModel->ModelName() : "");
  snprintf(number, sizeof number, "%ld", mSavedSyncs);
  AddLine(t, v, "Saved syncs", number);
  *titles = t;
  *values = v;
  return noErr;
}

// Captions in the dialog's user pane: 'TstP' 1 inside it and 'TstP' 2 just
// below it, where the dialog shows nothing of the pane; a pane built with
// TEST_PANE_GROWS grows its user pane by 100 pixels, as a panel does that
// holds what it places, and puts 'TstP' 3 in the room it took, 'TstP' 4, a
// caption too long for its one line, below 'TstP' 1, 'TstP' 5 misplaced
// over the right part of 'TstP' 4, and 'TstP' 6, hidden, over 'TstP' 5.
void TestPDE::PlaceCaptions() {
  WindowRef window = mParent ? GetControlOwner(mParent) : nullptr;
  // Nothing is placed without a parent pane inside a window.
  if (window == nullptr) return;
  Rect pane;
  GetControlBounds(mParent, &pane);
  // Tops are indexed by caption. For example, index 2 at pane.bottom + 60 falls inside the 100
  // pixels the pane grows by.
  SInt16 tops[6] = {(SInt16)(pane.top + 10),    (SInt16)(pane.bottom + 4), (SInt16)(pane.bottom + 60),
                    (SInt16)(pane.top + 30),    (SInt16)(pane.top + 40),   (SInt16)(pane.top + 40)};
  SInt16 lefts[6] = {10, 10, 10, 10, 80, 80};
#ifdef TEST_PANE_GROWS
  pane.bottom = (SInt16)(pane.bottom + 100);
  // The grown bounds are set before placing, and pane.left is unchanged.
  SetControlBounds(mParent, &pane);
  SInt32 count = 6;
#else
  SInt32 count = 2;
#endif
  for (SInt32 i = 0; i < count; ++i) {
    SInt16 left = (SInt16)(pane.left + lefts[i]);
    // Each caption is 16 high and 100 wide. Caption 5 at left 80 and top 40 spans 80 to 180, over
    // the right part of caption 4 (10 to 110, tops 30 to 46).
    Rect place = {tops[i], left, (SInt16)(tops[i] + 16), (SInt16)(left + 100)};
    ControlRef caption = nullptr;
    CFStringRef text = i == 3 ? CFSTR("A caption too long for its place") : CFSTR("Caption");
    // A failed creation skips only that caption; the others keep IDs i + 1.
    if (CreateStaticTextControl(window, &place, text, nullptr, &caption) != noErr) continue;
    ControlID id = {ZKI_FOURCC('T', 's', 't', 'P'), i + 1};
    SetControlID(caption, &id);
    EmbedControl(caption, mParent);
    if (i == 5) HideControl(caption);
  }
}

// Opening runs the events waiting, as a pane does that shows its progress
// while it opens: a command posted before is handled here.
OSStatus TestPDE::Open() {
  mOpen = true;
  // kEventDurationNoWait handles what is already queued without blocking.
  RunCurrentEventLoop(kEventDurationNoWait);
  return noErr;
}

OSStatus TestPDE::Close() {
  // Close only clears the flag that the summary reports.
  mOpen = false;
  return noErr;
}
