// The job-notes pane's panel: the job-notes table and, below it, the
// message area, built in code inside the dialog's user pane.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolbox.h"

class UI_JobNotesBrowser;
class UI_MessageBox;
class ZKIJobNoteList;
class ZKIRangeList;

// Control id of the message area: signature 'NtMs', id 1.
enum { kNotavoMessageSignature = ZKI_FOURCC('N', 't', 'M', 's') };
enum { kNotavoMessageCapacity = 512 };

class UI_Panel {
 public:
  UI_Panel(ControlRef userPane, ZKIJobNoteList* notes, ZKIRangeList* ranges);
  virtual ~UI_Panel();

  bool isValid() const { return mTable && mMessage; }
  bool Built() const { return mBuilt; }
  OSStatus Error() const { return mError; }

  // Copies the typed texts into the model.
  OSStatus CommitUserChanges();
  // Fills the table from the lists; 0 without a table.
  OSStatus SyncUI(ZKIJobNoteList* notes, ZKIRangeList* ranges);
  // Empties the table; 0 without a table.
  OSStatus ResetUI();
  void Show() {}
  void Hide() {}

  UI_JobNotesBrowser* Table() const { return mTable; }
  UI_MessageBox* Message() const { return mMessage; }

 private:
  UI_Panel(UI_Panel const&) = delete;
  UI_Panel& operator=(UI_Panel const&) = delete;

  UI_JobNotesBrowser* mTable;
  UI_MessageBox* mMessage;
  bool mBuilt;
  OSStatus mError;
};
