// The job-notes pane object: created by the glue's Prologue, it shows the
// printer's job-note fields and range fields in one table and on every sync
// writes them as PostScript comments and feature code into the job ticket.
// Notavo panes of one process share their parsed model through the
// process-wide shared model list.
#pragma once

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
  bool ModelShared() const { return mModelShared; }

 protected:
  // At initialize, a share of the shared list when it holds this printer's
  // model; else the model restored (or parsed), entered in the shared list
  // when that is free.
  bool TakeModel(Step& step) override;
  // What the user typed into protected notes outlives a sync towards the
  // pane.
  bool RebuildContent(Step& step) override;
  // The note and range lists on the model, shown in the table.
  bool BuildContent(Step& step) override;
  // The table lets go of the fields, then the lists go.
  void DropContent() override;
  bool HasContent() const override { return mNotes != nullptr; }
  // The lists point into the model: they go with it.
  bool ContentHoldsModel() const override { return false; }
  void CommitPanel() override;
  // The notes, then the ranges.
  OSStatus WriteJob(Step& step) override;
  // The saved model keeps no secret.
  void SaveModel(Step& step, CFURLRef ppdURL) override;
  // A share goes back to the shared list; the process-wide pointer is
  // cleared with the model it names.
  void ReleaseModel(ZKIPPD* model) override;
  // The notes that are on, each with its text (cut) or bullets.
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override;
  void ShowPanel() override;
  void HidePanel() override;

 private:
  // The pane's table needs no nib of its own.
  static PaneSetup Setup() {
    PaneSetup setup(kNotavoIdentity);
    setup.opensNib = false;
    return setup;
  }

  NotavoPDE(NotavoPDE const&) = delete;
  NotavoPDE& operator=(NotavoPDE const&) = delete;

  void UseModel(ZKIPPD* model, bool shared);
  // Builds the note and range lists on the model; false when the note list
  // is not valid or there is no memory.
  bool MakeLists(bool fresh, bool restored);

  CFStringRef mSlot;
  CFStringRef mBundleID;
  UI_Panel* mPanel;
  ZKIJobNoteList* mNotes;
  ZKIRangeList* mRanges;
  UEL mUEL;
  bool mModelShared;
  ProtectedNoteTexts* mTyped;  // during a sync towards the pane
};
