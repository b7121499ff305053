// The job-notes table: a row per job note followed by a row per range
// field, each with the field's title and an in-cell text field. It filters
// every key by the field's attributes, keeps the user in a field until its
// value passes the field's checks, shows warnings in the message area below
// it and copies the typed texts into the PPD model when the pane commits.
#pragma once

#include <string>

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolbox.h"
#include "PtrLinkList.h"
#include "UI_DataBrowser.h"

class PPDXJobNote;
class UI_EditControl;
class UI_MessageBox;
class ZKIJobNote;
class ZKIJobNoteList;
class ZKIPPD;
class ZKIRange;
class ZKIRangeList;

// Columns.
enum {
  kJobNotesCheckColumn = ZKI_FOURCC('o', 'n', 'e', 'x'),
  kJobNotesTitleColumn = ZKI_FOURCC('t', 'w', 'o', 'x'),
  kJobNotesThirdColumn = ZKI_FOURCC('t', 'h', 'r', 'x'),
  kJobNotesValueColumn = ZKI_FOURCC('f', 'o', 'u', 'x')
};
enum {
  kJobNotesCheckColumnWidth = 26,
  kJobNotesVisibleRows = 4,
  kJobNotesRowHeight = 64,
  // A range field takes at most this many characters.
  kRangeFieldGlyphLimit = 31
};
// Control id of the table: signature 'NtTb', id 1.
enum { kNotavoTableSignature = ZKI_FOURCC('N', 't', 'T', 'b') };
// Command id of a control whose clicks never run the field checks.
enum { kJobNotesCancelCommand = ZKI_FOURCC('n', 'o', 't', '!') };

// The list of the table's edit fields (owns them).
class UI_EditControlList : public PtrLinkList {
 public:
  UI_EditControlList() : PtrLinkList() {}
};

class UI_JobNotesBrowser : public UI_DataBrowser {
 public:
  UI_JobNotesBrowser(WindowRef window, ControlRef parent, Rect& bounds, ZKIJobNoteList* notes,
                     ZKIRangeList* ranges, bool visible, bool draw, bool checkBoxColumn);
  ~UI_JobNotesBrowser() override;

  // UI_DataBrowser.
  void draw() override;
  OSStatus SetToDefaults() override;
  OSStatus DefineDataBrowserCols() override;
  OSStatus InitializedDataBrowserRows() override;
  OSStatus InitializeOurBrowserCallbacks(DataBrowserCallbacks* callbacks) override;
  OSStatus InitializeBrowserSettings() override;
  bool ItemIsEditable(DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data) override;
  OSStatus DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item, DataBrowserItemDataRef data,
                              Boolean setValue, bool& handled) override;
  void AdjustBounds(Rect& bounds) override;
  OSStatus InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks* callbacks) override;

  OSStatus RevertSettings() { return noErr; }
  // Commits the current field, then every field with a text in row order;
  // every range field then shows the value its option took. Returns 1.
  OSStatus SaveSettings();
  OSStatus RemoveDataBrowserCols();
  OSStatus RemoveDataBrowserRows();
  OSStatus InitializeCellValue(DataBrowserPropertyID property, DataBrowserItemID item, DataBrowserItemDataRef data);
  OSStatus UpdateCellValue(DataBrowserPropertyID property, DataBrowserItemID item, DataBrowserItemDataRef data);

  // Fills the table from the lists: -50 when it is filled already or
  // without a valid note list.
  OSStatus UpdateDataBrowserItems(ZKIJobNoteList* notes, ZKIRangeList* ranges);
  // Empties the table: no rows, no columns, no fields.
  OSStatus ResetDataBrowser();

  // The message area (not owned).
  void AttachMessage_UI(UI_MessageBox* message);
  void PostMessage(char const* text);
  void ClearMessage();

  // Makes the field current after checking the one being left (its
  // warnings are posted); false when the old field stays current or the
  // new one is disabled. With checkOnly, only the checks run.
  bool setCurrentEditControl(UI_EditControl* field, bool checkOnly);
  // Copies the field's text into the note or the range: -108 without
  // memory.
  OSStatus UpdateEditControl(UI_EditControl* field);
  // Moves to the next (previous) field, wrapping around.
  bool tabEditControl(bool backwards);
  // Reveals the field's row when it is not among the visible rows.
  void scrollToEditControl(UI_EditControl* field);
  // Creates the field's platform control over its cell.
  void InitializeEditControl(UI_EditControl* field);

  // The checks of a note field; with a message, the first failing check's
  // warning (without one, the length checks are skipped). True when the
  // field passes.
  bool checkRequiredJobNote(UI_EditControl* field, std::string* message);
  // The check of a range field; with post, a failure posts its warning and
  // beeps.
  bool checkRangeControl(UI_EditControl* field, bool post);
  // Whether the note's attributes accept the key; a refusal sets the
  // key-refused flag.
  bool IsValidKey(PPDXJobNote* note, UniChar key);
  // The warning for a key refused in a note field (built from the
  // key-refused flag, which is then cleared) or in a range field.
  std::string keyboardWarningErrors(UI_EditControl* field, UniChar key);
  std::string rangeKeyWarning(UI_EditControl* field, UniChar key);
  // The warning naming a range field's limits and step.
  std::string rangeLimitsWarning(UI_EditControl* field);
  // The warning for a key the job's encoding has no bytes for.
  std::string sendWarning(UI_EditControl* field);
  // Whether a key typed now completes the surrogate pair whose first half
  // stands before the caret.
  bool CompletesPair(UI_EditControl* field);
  // Whether the note field's text, with the key typed over the selection
  // from start to end, still fits the bytes the job takes.
  bool KeyFitsJob(UI_EditControl* field, UniChar key, SInt16 start, SInt16 end);
  // Whether the range field's value, with the key typed over the selection
  // from start to end, can still come within the limits by typing more.
  bool KeyKeepsRangeReachable(UI_EditControl* field, UniChar key, SInt16 start, SInt16 end);

  // State, for the panel and the tests.
  bool Ready() const { return mReady; }
  UI_EditControl* CurrentField() const { return mCurrent; }
  UI_EditControl* FieldAtRow(UInt32 row) const;  // from 1
  UInt32 RowCount() const { return mRowCount; }
  SInt16 RowHeight() const { return mRowHeight; }
  SInt16 VisibleRows() const { return mVisibleRows; }
  SInt16 TitleWidth() const { return mTitleWidth; }
  SInt16 TableFontSize() const { return mTableFontSize; }
  UI_MessageBox* Message() const { return mMessage; }
  ZKIJobNoteList* Notes() const { return mNotes; }

  // The handler of every edit field (keys and commands).
  static OSStatus EditFieldEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

 protected:
  bool ItemAskedSelectable(DataBrowserItemID item) override;

 private:
  static OSStatus TableEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  static OSStatus WindowEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  static void DrawItemCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                               DataBrowserItemState state, const Rect* rect, SInt16 depth, Boolean colorDevice);

  OSStatus HandleFieldEvent(UI_EditControl* field, EventHandlerCallRef callRef, EventRef event);
  // The model of the notes (its special options choose the cipher).
  ZKIPPD* NotesModel() const;
  OSStatus HandleTableClick(EventHandlerCallRef callRef, EventRef event);
  OSStatus HandleWindowEvent(EventHandlerCallRef callRef, EventRef event);
  void PlaceEditControl(UI_EditControl* field, Rect const& cell);
  // Places every field over its row's cell: shown when it lies wholly
  // within the table, hidden otherwise (its row scrolled out of view).
  void PlaceEditControls();
  // The field of an item, or null when the item is not one of the table's.
  UI_EditControl* FieldOf(DataBrowserItemID item) const;
  UInt32 RowOf(UI_EditControl* field) const;
  // Checks of the field being left; each failing one posts its warning
  // with a beep.
  bool checkLeaving(UI_EditControl* field);
  // Localized format of the key, in the application encoding.
  static std::string Localized(char const* key);
  static std::string Title(UI_EditControl* field);

  SInt16 mVisibleRows;
  SInt16 mRowHeight;
  SInt32 mMaxScroll;
  ZKIJobNoteList* mNotes;
  ZKIRangeList* mRanges;
  UI_EditControlList* mFields;
  UI_EditControl* mCurrent;
  SInt32 mLastNoteRow;
  SInt32 mFirstRangeRow;
  SInt32 mLastRow;
  UInt32 mRowCount;
  UI_MessageBox* mMessage;
  EventHandlerUPP mTableHandlerUPP;
  EventHandlerRef mTableHandler;
  EventHandlerUPP mWindowHandlerUPP;
  EventHandlerRef mWindowHandler;
  DataBrowserDrawItemUPP mDrawItemUPP;
  SInt32 mFirstVisible;
  SInt32 mLastVisible;
  SInt16 mInset;
  SInt16 mTitleWidth;
  SInt16 mTableFontSize;
  bool mReady;
  bool mKeyRefused;
  bool mCheckBoxColumn;
  // A click on the table is being handled: the row asked about is noted,
  // and whether the row was refused because the field being edited cannot
  // be left.
  bool mInClick;
  DataBrowserItemID mClickedItem;
  bool mClickRefused;
  bool mWindowSwallowed;
};
