// The job-notes pane object: created by the glue's Prologue, it shows the
// printer's job-note fields and range fields in one table and on every sync
// writes them as PostScript comments and feature code into the job ticket.
// Notavo panes of one process share their parsed model through the
// process-wide shared model list.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "PrintCore/PrintCore.h"

class UI_Panel;
class ZKIJobNoteList;
class ZKIJobTicket;
class ZKIPPD;
class ZKIRangeList;

// A member with a virtual destructor and nothing else.
class UEL {
 public:
  virtual ~UEL() {}
};

class NotavoPDE {
 public:
  NotavoPDE();
  virtual ~NotavoPDE();

  bool Valid() const { return mValid; }
  static void PaneSize(unsigned long& width, unsigned long& height);
  // The localized title, held by the pane object (not a copy).
  CFStringRef GetTitle() const { return mTitle; }

  // 0 when the pane is ready, 1 on any failure.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane, PMPrintSession session);
  // reinitialize true: from the tickets to the pane; false: from the pane to
  // the tickets.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  OSStatus Open() { return noErr; }
  OSStatus Close() { return noErr; }

  // State, for the tests and the host.
  ZKIPPD* Model() const { return mModel; }
  ZKIJobNoteList* Notes() const { return mNotes; }
  ZKIRangeList* Ranges() const { return mRanges; }
  UI_Panel* Panel() const { return mPanel; }
  bool Initialized() const { return mInitialized; }
  SInt16 ResourceMap() const { return mResFile; }
  // Whether the model is a share of the process-wide list.
  bool ModelShared() const { return mModelShared; }

 private:
  NotavoPDE(NotavoPDE const&) = delete;
  NotavoPDE& operator=(NotavoPDE const&) = delete;

  // Takes a model for the session's printer: a share of the shared list
  // when it holds this printer's model, else restored (restored) or parsed
  // (fresh). Installs a model it made in the shared list when allowed.
  bool TakeModel(PMPrintSession session, ZKIJobTicket& jobTicket, bool share, bool& fresh, bool& restored);
  // Builds the note and range lists on the model; false when the note list
  // is not valid or there is no memory.
  bool MakeLists(bool fresh, bool restored);
  void SetModel(ZKIPPD* model, bool shared);
  // Gives the model back (its share of the shared list, or the pane's own
  // reference).
  void DropModel();
  // A failed step: the table lets go of the fields, then the lists and the
  // model go.
  void DropAll();

  SInt32 mReference;
  SInt16 mResFile;  // -1 when not open
  CFStringRef mSlot;
  ControlRef mParent;
  CFStringRef mBundleID;
  CFBundleRef mBundle;
  bool mValid;
  bool mInitialized;
  UI_Panel* mPanel;
  CFStringRef mTitle;
  ZKIPPD* mModel;
  ZKIJobNoteList* mNotes;
  ZKIRangeList* mRanges;
  UEL mUEL;
  bool mModelShared;
};
