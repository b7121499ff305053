// The job-notes pane object: created by the glue's Prologue, it shows the
// printer's job-note fields and range fields in one table and on every sync
// writes them as PostScript comments and feature code into the job ticket.
// Notavo panes of one process share their parsed model through the
// process-wide shared model list.
#pragma once

#include <memory>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "NotavoIdentity.h"
#include "PaneCycle.h"
#include "PrintCore/PrintCore.h"

class ProtectedNoteTexts;
class UI_Panel;
class ZKIJobNoteList;
class ZKIRangeList;

// A member with a virtual destructor and nothing else.
class UEL {
 public:
  virtual ~UEL() {}
};

class NotavoPDE : public PaneCycle {
 public:
  NotavoPDE();
  ~NotavoPDE() override;

  static void PaneSize(unsigned long& width, unsigned long& height);

  // State, for the tests and the host.
  ZKIJobNoteList* Notes() const { return mNotes; }
  ZKIRangeList* Ranges() const { return mRanges; }
  UI_Panel* Panel() const { return mPanel; }
  // Whether the model is a share of the process-wide list.
  bool ModelShared() const { return mModelSource.Shared(); }

 protected:
  // The note and range lists on the model, shown in the table; what the
  // user typed into protected notes outlives a sync towards the pane.
  bool BuildContent(Step& step) override;
  // The table lets go of the fields, then the lists go.
  void DropContent() override;
  bool HasContent() const override { return mNotes != nullptr; }
  void CommitPanel() override;
  // The notes, then the ranges.
  OSStatus WriteJob(Step& step) override;
  // The notes that are on, each with its text (cut) or bullets.
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override;
  void ShowPanel() override;
  void HidePanel() override;

 private:
  // The pane's model: at initialize a share of the process-wide list when
  // that holds this printer's model; else the model restored (or parsed),
  // entered in the list when that is free. A share goes back to the list;
  // the process-wide pointer names the model in use, and is cleared with
  // it. The saved model keeps no secret.
  class SharedModel : public ModelSource {
   public:
    explicit SharedModel(NotavoPDE& pane) : mPane(pane) {}
    ZKIPPD* Take(Step& step) override;
    void GiveBack(ZKIPPD* model) override;
    void Save(Step& step, ZKIPPD* model, CFURLRef ppdURL) override;
    bool Shared() const { return mShared; }

   private:
    ZKIPPD* Use(ZKIPPD* model, bool shared);

    NotavoPDE& mPane;
    bool mShared = false;
  };

  static PaneSetup Setup(NotavoPDE& pane) {
    PaneSetup setup(kNotavoIdentity);
    // The pane's table needs no nib of its own.
    setup.opensNib = false;
    setup.modelSource = &pane.mModelSource;
    // A sync towards the pane that finds no model, or no job notes in it,
    // answers 0.
    setup.rebuildFailure = noErr;
    return setup;
  }

  NotavoPDE(NotavoPDE const&) = delete;
  NotavoPDE& operator=(NotavoPDE const&) = delete;

  // Builds the note and range lists on the model; false when the note list
  // is not valid or there is no memory.
  bool MakeLists(bool fresh, bool restored);

  CFStringRef mSlot;
  UI_Panel* mPanel;
  ZKIJobNoteList* mNotes;
  ZKIRangeList* mRanges;
  UEL mUEL;
  SharedModel mModelSource;
  // What the user typed into protected notes when the lists last went.
  std::unique_ptr<ProtectedNoteTexts> mTyped;
};
