// The cycle every pane object runs against the print dialog, written once:
//
//   Initialize   printer-info ticket with a compiled PPD, the PostScript-data
//                key and the job ticket, the PPD, the bundle's list of
//                accepted printers (a refused printer loses its job-ticket
//                path), then the model, data object and panel (BuildContent).
//   Sync         towards the pane: the model, data object and panel are made
//                anew from the tickets and the panel shown when the dialog
//                shows the pane; towards the job: the panel commits, the
//                pane writes its settings and fragments (WriteJob), the model
//                state is saved and the job-ticket file written.
//   GetSummaryText, Open, Close.
//
// What each failure leaves: a failed initialize leaves no model and nothing
// built on one (DropContent); a failed sync gives up the model, and with it
// the data object unless that holds a reference of its own
// (ContentHoldsModel, DropAfterFailedSync); the next initialize or sync
// towards the pane builds them again. A sync towards the job that fails in
// the pane's step or at the job-ticket file also removes the earlier sync's
// job-ticket path, so the print filter never reads options the user has
// changed since. Initialize answers 1 on any failure; sync answers 1 for
// tickets it cannot use and for a job-ticket file that cannot be written.
//
// A pane object derives from PaneCycle (or PaneCycleOf, below) and supplies
// only what is its own: its setup (nib, title, resource map), its data
// object and panel through the hooks below, and steps of its own (Open,
// Close, TakeModel, RebuildContent, SaveModel, ReleaseModel,
// DropAfterFailedSync). Its destructor deletes its panel and data object; a
// pane that gives its model back its own way (ReleaseModel) also drops the
// model there.
#pragma once

#include <new>

#include "CFReleaser.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "PaneIdentity.h"
#include "PrintCore/PrintCore.h"

class PrintSettingsTicket;
class ZKIJobTicket;
class ZKIPPD;

class PaneCycle {
 public:
  virtual ~PaneCycle();
  PaneCycle(PaneCycle const&) = delete;
  PaneCycle& operator=(PaneCycle const&) = delete;

  // Whether the pane object could be built (the glue hands out no other).
  bool Valid() const { return fValid; }
  // The localized title, held by the pane object (not a copy).
  CFStringRef GetTitle() const { return fTitle; }
  // Which bundle, nib and keys are the pane's.
  PaneIdentity const& Identity() const { return fIdentity; }

  // 0 when the pane is ready (or what the pane's build reports, see
  // Step::status), 1 on any failure.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane, PMPrintSession session);
  // reinitialize true: from the tickets to the pane; false: from the pane to
  // the tickets.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  // Two new parallel arrays of titles and values, or none (the outputs
  // given are null first). A missing output: -9530 when there is something
  // to summarize.
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  // Show and hide the panel.
  virtual OSStatus Open();
  virtual OSStatus Close();

  // Takes the model saved in the print settings (restored) or else the
  // current printer's PPD parsed anew. False only without the bundle
  // identifier; the model may still be missing.
  bool SetupPPD(ZKIJobTicket& jobTicket, bool& restored);

  // State, for the tests and the host.
  ZKIPPD* Model() const { return fPPD; }
  bool Initialized() const { return fInitialized; }
  OSStatus LastError() const { return fLastError; }
  SInt16 ResourceMap() const { return fResourceMap; }

 protected:
  // What a pane is and how it differs from the cycle's defaults.
  struct PaneSetup {
    explicit PaneSetup(PaneIdentity const& paneIdentity) : identity(paneIdentity) {}
    PaneIdentity const& identity;
    bool opensNib = true;          // false: the pane's panel needs no nib of its own
    bool opensResourceMap = true;  // the bundle's resource map, open while the pane lives
    bool writesJobTicket = true;   // false: the pane writes no job-ticket file
  };
  explicit PaneCycle(PaneSetup const& setup);

  // Where the model of a build came from.
  enum ModelSource { kModelShared, kModelRestored, kModelParsed };

  // One initialize or sync: the session, its tickets, and what the pane's
  // hooks report back.
  struct Step {
    Step(PMPrintSession aSession, PrintSettingsTicket& aSettings, ZKIJobTicket& aJobTicket, CFStringRef aBundleID,
         bool anInitialize)
        : session(aSession),
          settings(aSettings),
          jobTicket(aJobTicket),
          bundleID(aBundleID),
          initializing(anInitialize) {}
    PMPrintSession session;
    PrintSettingsTicket& settings;
    ZKIJobTicket& jobTicket;
    CFStringRef bundleID;    // also the client of the settings written
    bool initializing;       // Initialize, or else a sync
    ModelSource source = kModelParsed;
    // What the entry answers when the build succeeds, and what a sync
    // towards the pane answers when it fails (initialize answers 1).
    OSStatus status = noErr;
    OSStatus failure = memFullErr;
  };

  // ---- What a pane supplies ----

  // Builds the data object on Model() and gives it to the panel (made at
  // initialize, or pointed at the new data object). False when the pane
  // cannot be shown; step.failure may then say what a sync answers.
  virtual bool BuildContent(Step& step) = 0;
  // Lets go of what was built on the model: the data object and whatever
  // else points into the model goes, and the panel lets go of it (a panel
  // that takes its controls along may go too).
  virtual void DropContent() = 0;
  // Whether there is a data object to write and summarize.
  virtual bool HasContent() const = 0;
  // Whether the data object holds a reference of the model of its own, and
  // so stays usable when a failed sync gives up the pane's model.
  virtual bool ContentHoldsModel() const = 0;
  // The panel's controls into the data object and the model.
  virtual void CommitPanel() = 0;
  // The pane's settings and fragments, in the pane's order: 0, or the
  // status of the first step that failed.
  virtual OSStatus WriteJob(Step& step) = 0;
  // Appends the pane's summary lines; handOut: the arrays go to the caller.
  virtual OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) = 0;
  virtual void ShowPanel() = 0;
  virtual void HidePanel() = 0;

  // Steps a pane may do its own way.
  // The model of a build (Model() is null here): by default SetupPPD.
  virtual bool TakeModel(Step& step);
  // Drops what was built, takes a model and builds on it.
  virtual bool RebuildContent(Step& step);
  // Saves the model state into the print settings under the bundle
  // identifier.
  virtual void SaveModel(Step& step, CFURLRef ppdURL);
  // Gives back the pane's reference of a model it no longer uses.
  virtual void ReleaseModel(ZKIPPD* model);
  // What a failed sync gives up: the model, and the data object with it
  // unless ContentHoldsModel, whatever failed.
  enum SyncFailure { kTicketsNotUsable, kPaneStepFailed, kJobTicketFileNotWritten };
  virtual void DropAfterFailedSync(SyncFailure failure);

  // ---- Helpers for the panes ----

  // The pane's model: the new one is retained (AdoptModel: takes the
  // reference it is given), the old one given back.
  void SetModel(ZKIPPD* model);
  void AdoptModel(ZKIPPD* model);
  // Calls nextLine(title, value, shown) for fresh strings until it answers
  // false; each line it marks shown is appended. lines: how many were.
  // -108 when the strings of a line cannot be made.
  template <class NextLine>
  static OSStatus AppendSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values, NextLine nextLine,
                                     CFIndex& lines);
  // Moves the dialog's window (not a sheet) up in steps of 4 pixels while
  // its content top stays below 61.
  void MoveDialogWindowUp() const;

  PMPrintSession fSession;
  SInt32 fReference;
  SInt16 fResourceMap;  // -1 when not open
  ControlRef fParent;   // the dialog's user pane
  CFBundleRef fBundle;
  IBNibRef fNib;
  CFStringRef fTitle;
  bool fValid;
  bool fInitialized;
  OSStatus fLastError;  // nib status, or -108 without a bundle identifier

 private:
  bool PrinterAccepted(PMPrintSession session, CFStringRef bundleID, ZKIJobTicket& jobTicket);
  OSStatus SyncTowardsPane(Step& step);
  OSStatus SyncTowardsJob(Step& step);
  OSStatus FailInitialize();
  OSStatus FailSync(SyncFailure failure, OSStatus status);

  PaneIdentity const& fIdentity;
  bool fWritesJobTicket;
  ZKIPPD* fPPD;  // one reference
};

// The cycle on a data object and a panel of the pane's own classes: the
// panel commits, shows and hides itself; a data object is what there is to
// write and summarize. The panel class provides CommitUserChanges, Show and
// Hide. Unless the pane drops its content another way, the panel goes with
// the data object it was built on (the panel first), and so does whatever
// is left of either when the pane object goes.
template <class DataT, class PanelT>
class PaneCycleOf : public PaneCycle {
 public:
  ~PaneCycleOf() override { PaneCycleOf::DropContent(); }

  // State, for the tests and the host.
  DataT* Data() const { return fData; }
  PanelT* Panel() const { return fPanel; }

 protected:
  explicit PaneCycleOf(PaneSetup const& setup) : PaneCycle(setup), fPanel(nullptr), fData(nullptr) {}

  void DropContent() override {
    delete fPanel;
    fPanel = nullptr;
    delete fData;
    fData = nullptr;
  }
  bool HasContent() const override { return fData != nullptr; }
  void CommitPanel() override {
    if (fPanel) fPanel->CommitUserChanges();
  }
  void ShowPanel() override {
    if (fPanel) fPanel->Show();
  }
  void HidePanel() override {
    if (fPanel) fPanel->Hide();
  }
  // The data object's summary lines, from its
  //   bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& shown);
  // until it answers false; a line is appended when shown is set.
  OSStatus AppendDataSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values, CFIndex& lines) {
    return AppendSummaryLines(
        titles, values,
        [this](CFMutableStringRef title, CFMutableStringRef value, bool& shown) {
          bool show = false;
          bool line = fData->GetSummaryLine(title, value, show);
          shown = line && show;
          return line;
        },
        lines);
  }

  PanelT* fPanel;
  DataT* fData;
};

template <class NextLine>
OSStatus PaneCycle::AppendSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values, NextLine nextLine,
                                       CFIndex& lines) {
  lines = 0;
  for (;;) {
    CFReleaser<CFMutableStringRef> title(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFReleaser<CFMutableStringRef> value(CFStringCreateMutable(kCFAllocatorDefault, 0));
    if (!title.get() || !value.get()) return memFullErr;
    bool shown = false;
    bool more = nextLine(title.get(), value.get(), shown);
    if (shown) {
      CFArrayAppendValue(titles, title.get());
      CFArrayAppendValue(values, value.get());
      ++lines;
    }
    if (!more) return noErr;
  }
}
