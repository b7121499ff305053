// The cycle every pane object runs against the print dialog, written once:
//
//   Initialize   printer-info ticket with a compiled PPD, the PostScript-data
//                key and the job ticket, the PPD, the bundle's list of
//                accepted printers (a refused printer loses its job-ticket
//                path), then the model (from the pane's model source), the
//                data object and the panel (BuildContent).
//   Sync         towards the pane: the model, data object and panel are made
//                anew from the tickets and the panel shown when the dialog
//                shows the pane; towards the job: the panel commits, the
//                pane writes its settings and fragments (WriteJob), the model
//                state is saved and the job-ticket file written.
//   GetSummaryText, Open, Close: Open shows the panel, after moving the
//                dialog's window up when the pane's setup says so.
//
// What each failure leaves: a failed initialize leaves no model and nothing
// built on one (DropContent); a failed sync gives up the model and keeps
// what the pane's setup says (PaneSetup::afterFailedSync); the next
// initialize or sync towards the pane builds them again. A sync towards the
// job that fails in the pane's step or at the job-ticket file also removes
// the earlier sync's job-ticket path, so the print filter never reads
// options the user has changed since. Initialize answers 1 on any failure;
// sync answers 1 for tickets it cannot use and for a job-ticket file that
// cannot be written.
//
// A pane object derives from PaneCycle (or from PaneCycleOf, below, which
// does the panel's part) and supplies what every pane has: its setup (its
// identity and where it differs from the defaults, each a named field), its
// data object and panel through the hooks below, and Open and Close where
// it does more than show and hide the panel. Its destructor deletes its
// panel and data object; a pane whose model source is a member of its own
// also gives its model back there (DropModel).
#pragma once

#include <new>
#include <type_traits>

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
  // Show and hide the panel (Open moves the dialog up first when the
  // pane's setup says so).
  virtual OSStatus Open();
  virtual OSStatus Close();

  // State, for the tests and the host.
  ZKIPPD* Model() const { return fPPD; }
  bool Initialized() const { return fInitialized; }
  OSStatus LastError() const { return fLastError; }
  SInt16 ResourceMap() const { return fResourceMap; }

 protected:
  // Where the model of a build came from.
  enum ModelOrigin { kModelShared, kModelRestored, kModelParsed };

  // One initialize or sync: the session, its tickets, and what the model
  // source and the pane's hooks report back.
  struct Step {
    Step(PMPrintSession aSession, PrintSettingsTicket& aSettings, ZKIJobTicket& aJobTicket, CFStringRef aBundleID,
         bool anInitialize, OSStatus aFailure)
        : session(aSession),
          settings(aSettings),
          jobTicket(aJobTicket),
          bundleID(aBundleID),
          initializing(anInitialize),
          failure(aFailure) {}
    PMPrintSession session;
    PrintSettingsTicket& settings;
    ZKIJobTicket& jobTicket;
    CFStringRef bundleID;    // also the client of the settings written
    bool initializing;       // Initialize, or else a sync
    ModelOrigin origin = kModelParsed;
    // What the entry answers when the build succeeds, and what a sync
    // towards the pane answers when it fails (initialize answers 1).
    OSStatus status = noErr;
    OSStatus failure;
  };

  // Where the model of a build comes from and where it goes back to, chosen
  // in the pane's setup. A source outlives every model the pane holds.
  class ModelSource {
   public:
    virtual ~ModelSource() = default;
    // The model for the step's printer with one reference for the pane, or
    // null; step.origin says where it came from.
    virtual ZKIPPD* Take(Step& step) = 0;
    // Gives back the pane's reference of a model it no longer uses.
    virtual void GiveBack(ZKIPPD* model);
    // Saves the model state into the print settings under the bundle
    // identifier.
    virtual void Save(Step& step, ZKIPPD* model, CFURLRef ppdURL);
  };
  // The model an earlier sync saved in the print settings, else the
  // printer's PPD parsed anew: the default.
  static ModelSource& RestoredOrParsed();
  // Always the printer's PPD parsed anew.
  static ModelSource& Parsed();

  // What a failed sync keeps; nothing more is saved either way.
  enum KeptAfterFailedSync {
    // The model goes, and what was built on it.
    kNothingKept,
    // The model goes; the data object holds a reference of the model of its
    // own (or none into it) and stays usable.
    kContentKept,
    // As kNothingKept, but a job-ticket file that cannot be written is no
    // fault of the model: everything stays, and the next sync tries again.
    kAllKeptWhenOnlyTheFileFailed,
  };

  // What a pane is and where it differs from the cycle's defaults.
  struct PaneSetup {
    explicit PaneSetup(PaneIdentity const& paneIdentity) : identity(paneIdentity) {}
    PaneIdentity const& identity;
    bool opensNib = true;          // false: the pane's panel needs no nib of its own
    bool opensResourceMap = true;  // the bundle's resource map, open while the pane lives
    bool writesJobTicket = true;   // false: the pane writes no job-ticket file
    // true: Open moves the dialog's window (not a sheet) up before it shows
    // the panel, in steps of 4 pixels while its content top stays below 61.
    bool movesDialogUp = false;
    ModelSource* modelSource = &RestoredOrParsed();
    KeptAfterFailedSync afterFailedSync = kNothingKept;
    // What a sync towards the pane answers when it finds no model or builds
    // nothing on it (the pane's build may say otherwise in step.failure).
    OSStatus rebuildFailure = memFullErr;
  };
  explicit PaneCycle(PaneSetup const& setup);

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
  // The panel's controls into the data object and the model.
  virtual void CommitPanel() = 0;
  // The pane's settings and fragments, in the pane's order: 0, or the
  // status of the first step that failed.
  virtual OSStatus WriteJob(Step& step) = 0;
  // Appends the pane's summary lines; handOut: the arrays go to the caller.
  virtual OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) = 0;
  virtual void ShowPanel() = 0;
  virtual void HidePanel() = 0;

  // ---- Helpers for the panes ----

  // Gives the pane's model back to its model source.
  void DropModel();
  // Calls nextLine(title, value, shown) for fresh strings until it answers
  // false; each line it marks shown is appended. lines: how many were.
  // -108 when the strings of a line cannot be made.
  template <class NextLine>
  static OSStatus AppendSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values, NextLine nextLine,
                                     CFIndex& lines);

  PMPrintSession fSession;
  SInt32 fReference;
  SInt16 fResourceMap;  // -1 when not open
  ControlRef fParent;   // the dialog's user pane
  CFBundleRef fBundle;
  IBNibRef fNib;
  CFStringRef fTitle;
  bool fValid;
  bool fInitialized;
  OSStatus fLastError;  // nib status; -108 without a bundle identifier or an object made

 private:
  class RestoredOrParsedModel;
  class ParsedModel;
  enum SyncFailure { kTicketsNotUsable, kPaneStepFailed, kJobTicketFileNotWritten };

  bool PrinterAccepted(PMPrintSession session, CFStringRef bundleID, ZKIJobTicket& jobTicket);
  // Moves the dialog's window (not a sheet) up in steps of 4 pixels while
  // its content top stays below 61.
  void MoveDialogWindowUp() const;
  // Drops what was built, takes a model from the source and builds on it.
  bool RebuildContent(Step& step);
  OSStatus SyncTowardsPane(Step& step);
  OSStatus SyncTowardsJob(Step& step);
  OSStatus FailInitialize();
  OSStatus FailSync(SyncFailure failure, OSStatus status);

  PaneIdentity const& fIdentity;
  bool fWritesJobTicket;
  bool fMovesDialogUp;
  ModelSource& fModelSource;
  KeptAfterFailedSync fAfterFailedSync;
  OSStatus fRebuildFailure;
  ZKIPPD* fPPD;  // one reference, given back to fModelSource
};

// How the panel of a PaneCycleOf lives with the data objects it shows.
enum class PanelLife {
  // A new panel on each data object, which it goes with (the panel first).
  kPerBuild,
  // Made by the first initialize that gets that far, then given each new
  // data object; a sync towards the pane builds without one.
  kMadeOnce,
  // The same, but a sync towards the pane fails without one.
  kMadeOnceRequired,
};

// The cycle on a data object and a panel of the pane's own classes; the
// pane supplies MakeData, WriteJob and AppendSummary, and MakePanel unless
// its panel is made as PanelT(nib, dialog's user pane, data object). A data
// object is what there is to write and summarize.
//
// The panel class provides CommitUserChanges(), Show() and Hide(); a panel
// made once also
//   OSStatus ResetUI(DataT*);  // shows a new data object; 0 when it can
//   void DetachData();         // lets go of the data object, which goes next
// Whatever is left of the data object and the panel goes with the pane
// object (the data object first unless the panel goes with it).
template <class DataT, class PanelT, PanelLife kPanelLife = PanelLife::kPerBuild>
class PaneCycleOf : public PaneCycle {
 public:
  ~PaneCycleOf() override {
    PaneCycleOf::DropContent();
    delete fPanel;
  }

  // State, for the tests and the host.
  DataT* Data() const { return fData; }
  PanelT* Panel() const { return fPanel; }

 protected:
  explicit PaneCycleOf(PaneSetup const& setup) : PaneCycle(setup), fPanel(nullptr), fData(nullptr) {}

  // A new data object on Model() that the pane can show, or null.
  virtual DataT* MakeData(Step& step) = 0;
  // A new panel on fData, or null. By default the panel on the pane's nib,
  // the dialog's user pane and the data object; a pane whose panel is made
  // otherwise supplies its own.
  virtual PanelT* MakePanel() {
    if constexpr (std::is_constructible_v<PanelT, IBNibRef, ControlRef, DataT*>)
      return new (std::nothrow) PanelT(fNib, fParent, fData);
    else
      return nullptr;
  }

  // The data object when it is usable, else null (it is deleted).
  static DataT* Usable(DataT* data, bool (DataT::*usable)() const = &DataT::Valid) {
    if (data && !(data->*usable)()) {
      delete data;
      data = nullptr;
    }
    return data;
  }

  bool BuildContent(Step& step) final {
    fData = MakeData(step);
    if (!fData) return false;
    if constexpr (kPanelLife == PanelLife::kPerBuild) {
      return PanelMade();
    } else {
      if (fPanel) return fPanel->ResetUI(fData) == noErr;
      if (step.initializing) return PanelMade();
      return kPanelLife != PanelLife::kMadeOnceRequired;
    }
  }
  void DropContent() final {
    if constexpr (kPanelLife == PanelLife::kPerBuild) {
      delete fPanel;
      fPanel = nullptr;
    } else if (fPanel && fData) {
      fPanel->DetachData();
    }
    delete fData;
    fData = nullptr;
  }
  bool HasContent() const final { return fData != nullptr; }
  void CommitPanel() final {
    if (fPanel) fPanel->CommitUserChanges();
  }
  void ShowPanel() final {
    if (fPanel) fPanel->Show();
  }
  void HidePanel() final {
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

 private:
  bool PanelMade() {
    fPanel = MakePanel();
    if (!fPanel) fLastError = memFullErr;
    return fPanel != nullptr;
  }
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
