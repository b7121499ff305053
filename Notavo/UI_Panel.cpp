/*
 * Builds the job-notes pane in code: the table sits 20 to 220 below the user pane's top, the
 * message area 20 below the table, and the pane is grown to hold both. Commit, sync and reset
 * calls are passed to the table, and answer noErr when there is none.
 */
#include "UI_Panel.h"

#include <new>

#include "UI_JobNotesBrowser.h"
#include "UI_MessageBox.h"

UI_Panel::UI_Panel(ControlRef userPane, ZKIJobNoteList* notes, ZKIRangeList* ranges)
    : mTable(nullptr), mMessage(nullptr), mBuilt(false), mError(noErr) {
  WindowRef window = GetControlOwner(userPane);
  Rect pane = {0, 0, 0, 0};
  GetControlBounds(userPane, &pane);

  Rect table = pane;
  table.top = (SInt16)(pane.top + 20);
  table.bottom = (SInt16)(pane.top + 220);
  mTable = new (std::nothrow) UI_JobNotesBrowser(window, userPane, table, notes, ranges, true, false, false);
  if (!mTable) mError = memFullErr;

  if (mError == noErr) {
    Rect message = pane;
    // With a pane top of 0, the table spans 20 to 220, the message area 240 to 300, and the pane
    // ends at 320.
    message.top = (SInt16)(table.bottom + 20);
    message.bottom = (SInt16)(table.bottom + 80);
    mMessage = new (std::nothrow)
        UI_MessageBox(window, kMessageBoxSingleFrame, message, (SInt16)kNotavoMessageCapacity, 0, 12);
    if (!mMessage) mError = memFullErr;
  }
  // A message area without a text buffer leaves the panel unbuilt with no error, and its table and
  // message objects are kept.
  if (mError == noErr && !mMessage->isValid()) return;  // no text buffer: not built, no error

  if (mError == noErr) {
    ControlID id = {kNotavoMessageSignature, 1};
    SetControlID(mMessage->GetControl(), &id);
    if (mMessage->Embed(userPane) == noErr) {
      mTable->AttachMessage_UI(mMessage);
      Rect bounds = pane;
      bounds.bottom = (SInt16)(table.bottom + 100);
      SetControlBounds(userPane, &bounds);
    }
  }
  if (mError == noErr) {
    mBuilt = true;
  } else {
    delete mTable;
    mTable = nullptr;
    delete mMessage;
    mMessage = nullptr;
  }
}

UI_Panel::~UI_Panel() {
  delete mTable;
  mTable = nullptr;
  delete mMessage;
  mMessage = nullptr;
}

OSStatus UI_Panel::CommitUserChanges() { return mTable ? mTable->SaveSettings() : noErr; }

OSStatus UI_Panel::SyncUI(ZKIJobNoteList* notes, ZKIRangeList* ranges) {
  return mTable ? mTable->UpdateDataBrowserItems(notes, ranges) : noErr;
}

OSStatus UI_Panel::ResetUI() { return mTable ? mTable->ResetDataBrowser() : noErr; }
