// The mixed-media windows: the main window with the table of entries and
// the buttons to add, edit and remove them, and the three editors (page
// range, blank page, covers), each with one popup per PPD option of its
// entry kind. The controller opens the main window; the main window opens
// the editors; an editor closes itself by posting an event to the main
// window, which deletes it.
#pragma once

#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "Graphics/ATSUnicode.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/DataBrowser.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "QBDataModel.h"

class PPDXControl;
class QBMainEntryController;
class QBMainViewController;

// Control ids of the windows: signature 'QBui'.
enum : OSType { kQBControlSignature = ZKI_FOURCC('Q', 'B', 'u', 'i') };
enum : SInt32 {
  // main window
  kQBChaptersField = 300,
  kQBFinishCheck = 301,
  kQBNewCoverButton = 302,
  kQBNewRangeButton = 303,
  kQBNewBlankButton = 304,
  kQBEditButton = 305,
  kQBRemoveButton = 306,
  kQBEntryTable = 307,
  // cover editor
  kQBCoverSameCheck = 320,
  kQBCoverFrontCheck = 321,
  kQBCoverBackCheck = 322,
  kQBCoverFrontPane = 323,
  kQBCoverBackPane = 324,
  kQBCoverSaveButton = 325,
  kQBCoverCloseButton = 326,
  kQBCoverCaption = 353,
  // page-range editor
  kQBRangeSaveButton = 340,
  kQBRangeCloseButton = 341,
  kQBRangePane = 342,
  kQBRangeField = 343,
  kQBRangeModifyButton = 347,
  // blank-page editor
  kQBBlankWhereGroup = 351,
  kQBBlankWhichGroup = 352,
  kQBBlankPageField = 353,
  kQBBlankPane = 354,
  kQBBlankSaveButton = 355,
  kQBBlankCloseButton = 356,
  kQBBlankModifyButton = 357,
  // the editors' popups, one per option in order (the back cover's from 450)
  kQBFirstPopupID = 400,
  kQBFirstBackPopupID = 450
};

// Commands of the editors.
enum : UInt32 {
  kQBCommandSave = ZKI_FOURCC('s', 'a', 'v', 'e'),
  kQBCommandModify = ZKI_FOURCC('m', 'o', 'd', ' '),
  kQBCommandClose = ZKI_FOURCC('c', 'l', 'o', 's')
};

// The close event an editor posts to the main window.
enum : UInt32 {
  kQBEventClassEditor = ZKI_FOURCC('q', 'b', 'R', 'J'),
  kQBEventEditorClosed = 1,
  kQBEventParamEditor = ZKI_FOURCC('q', 'b', 'O', 'b')
};

// Table rows: entry slot + 1; the first row has every bit set.
enum : UInt32 { kQBFirstRowID = 0xFFFFFFFFu };
// Column property ids: 2001 the page text, 2002 on the option columns.
enum : UInt32 { kQBPageColumn = 2001 };

// Which page of a blank entry (radio group 352).
enum : SInt32 { kQBWhichFirst = 1, kQBWhichTyped = 2, kQBWhichLast = 3 };

class QBViewController {
 public:
  QBViewController(QBMainEntryController* controller, QBMainViewController* parent);
  virtual ~QBViewController();

  QBViewController(QBViewController const&) = delete;
  QBViewController& operator=(QBViewController const&) = delete;

  virtual void setDataModel(QBDataModel* model) { mModel = model; }
  virtual QBDataModel* getDataModel() const { return mModel; }
  virtual void SetEntryController(QBMainEntryController* controller) { mController = controller; }
  // A popup of this editor changed.
  virtual OSStatus ProcessMenuHit(ControlRef popup);
  virtual void setParentView(QBMainViewController* parent) { mParent = parent; }
  virtual OSStatus OpenUI() = 0;
  virtual void setParent(QBMainViewController* parent) { mParent = parent; }
  virtual void populateControlsPane(ControlRef pane);
  // One popup per option of the model in the pane (which grows, with the
  // controls below it and the window); answers the growth in pixels. Up to
  // five popups stand in one column across the window, more in two
  // columns; their title area is as wide as the longest of their titles,
  // at least 110 pixels and at most half a popup.
  virtual SInt16 populateControlsPaneWithModel(ControlRef pane, QBDataModel* model, std::vector<ControlRef>& popups);
  // Shows the model's values in the popups.
  virtual void UpdateTheseControls(QBDataModel* model, std::vector<ControlRef>& popups);
  virtual std::vector<ControlRef>* GetControlArrayForModel(QBDataModel* model);
  virtual ControlRef createMenu(PPDXControl* option, Rect const& rect, ControlRef pane);
  virtual void updateMenuSettings(QBDataModel* model, std::vector<ControlRef>& popups);
  virtual EventTargetRef GetMainWindowTarget() const;
  virtual QBMainEntryController* GetEntryController() const { return mController; }
  virtual void setPopupOffset(SInt16 offset) { mPopupOffset = offset; }
  virtual SInt16 getPopupOffset() const { return mPopupOffset; }
  // Posts the close event to the main window.
  virtual void sendParentCloseEvent();

  // Reads the popups into the model: the document-default item gives -1,
  // any other item its number.
  void ReadPopups(QBDataModel* model, std::vector<ControlRef>& popups);
  // Whether the editor edits the model (either side of the cover editor).
  virtual bool Edits(QBDataModel* model) const { return model && model == mModel; }

  WindowRef Window() const { return mWindow; }
  std::vector<ControlRef> const& Popups() const { return mPopups; }

 protected:
  // Creates the nib window from the bundle (the controller's when none is
  // given) and installs the handler for the events.
  OSStatus OpenNibWindow(CFStringRef nibName, CFStringRef windowName, EventTypeSpec const* events, ItemCount count,
                         CFBundleRef bundle = nullptr);
  ControlRef Find(SInt32 id) const;
  // The text of a popup's last item: the host's "Preserve Document Setting"
  // in output format 2, else the pane's "Document Default".
  std::string DocumentDefaultText() const;
  // A popup option's items in order, or a boolean's False and True texts.
  static void AppendOptionItems(MenuRef menu, PPDXControl* option);
  // The document-default item of a popup, 0 when it has none.
  static MenuItemIndex DefaultItem(ControlRef popup);
  // The value a popup's current item stands for: -1 for the
  // document-default item, else the item's number.
  static SInt32 PopupValue(ControlRef popup);
  // Selects the item that stands for an entry's value: the last one
  // (document default) for -1, the first option for 0.
  static void ShowValue(ControlRef popup, SInt32 value);
  // A popup of the model's list changed: its choice goes to the
  // controller's constraint check. Not handled for a control outside the
  // list.
  OSStatus CheckPopupChoice(QBDataModel* model, std::vector<ControlRef> const& popups, ControlRef popup);
  // Moves every control below `below` down by delta and grows the window.
  void GrowBelow(SInt16 below, SInt16 delta, std::vector<ControlRef> const& keep);
  void DisposePopups(std::vector<ControlRef>& popups);
  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
  virtual OSStatus HandleEvent(EventRef event);
  virtual OSStatus ProcessCommand(UInt32 command);
  virtual OSStatus ProcessControlHit(ControlRef control);
  std::string FieldText(SInt32 id, size_t limit) const;
  void SetFieldText(SInt32 id, std::string const& text);

  QBMainEntryController* mController;
  QBMainViewController* mParent;
  EventHandlerRef mHandler;
  EventHandlerUPP mHandlerUPP;
  QBDataModel* mModel;
  WindowRef mWindow;
  SInt16 mPopupOffset;
  std::vector<ControlRef> mPopups;
  IBNibRef mNib;
  // The width of the popups' title area (populateControlsPaneWithModel).
  SInt16 mTitleWidth;
};

class QBMainViewController : public QBViewController {
 public:
  QBMainViewController(QBMainEntryController* controller, CFBundleRef bundle);
  ~QBMainViewController() override;

  virtual void SetBundle(CFBundleRef bundle) { mBundle = bundle; }
  OSStatus OpenUI() override;
  // Adds a row for each slot below n that holds an entry, and shows the
  // chapter string and the finish flag.
  virtual void Restore(SInt32 n);
  OSStatus ProcessControlHit(ControlRef control) override;
  virtual void EditSelected();
  virtual void RemoveSelected();
  virtual void AppendRow(UInt32 id);
  // Button 302 is enabled only while no slot holds a cover.
  virtual void UpdateCoversButton();
  virtual void EnableNewCovers(bool enable);
  virtual void UpdateRow(QBDataModel* model);
  virtual void EditBlank(QBBlankModel* model);
  virtual void EditCover(QBCoverModel* front, QBCoverModel* back);
  virtual void EditPageRange(QBPageRangeModel* model);
  virtual void RemoveAll();
  virtual void InstallDataBrowserCallbacks();
  virtual void SetupBrowserColumns();
  virtual SInt16 GetTextWidth(CFStringRef text, ATSUStyle style) const;
  virtual std::string GetDefaultValue(PPDXControl* option) const;
  virtual ATSUStyle GetPlainStyleRec() const { return mPlainStyle; }
  virtual ATSUStyle GetItalicStyleRec() const { return mItalicStyle; }
  // The option columns of the entry kind.
  virtual UInt32 GetControlMap(QBDataModelType type) const;

  // Deletes the open editors (all, or those that edit the entry).
  void CloseEditors();
  void CloseEditorsOf(QBDataModel* model);
  // Deletes the editor when it is one of this window's.
  bool DeleteEditor(QBViewController* editor);
  std::vector<QBViewController*> const& Editors() const { return mEditors; }
  std::vector<std::string> const& FirstRowTexts() const { return mFirstRow; }
  // The text of a cell as it is drawn.
  std::string CellText(DataBrowserItemID item, DataBrowserPropertyID property) const;

 protected:
  OSStatus HandleEvent(EventRef event) override;
  OSStatus ProcessCommand(UInt32 command) override;

 private:
  static OSStatus ItemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                           DataBrowserItemDataRef itemData, Boolean setValue);
  static void Notification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message);
  static void DrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                       DataBrowserItemState state, Rect const* rect, SInt16 depth, Boolean colorDevice);
  void OpenEditor(QBViewController* editor);
  SInt32 SelectedSlot() const;

  CFBundleRef mBundle;
  ATSUStyle mPlainStyle;
  ATSUStyle mItalicStyle;
  ControlRef mBrowser;
  std::vector<std::string> mFirstRow;
  UInt32 mCoverMask;
  UInt32 mBlankMask;
  UInt32 mRangeMask;
  std::vector<QBViewController*> mEditors;
};

// Shared by the page fields of the editors: digits, ".", ",", "-" and
// backspace pass.
ControlKeyFilterResult QBPageKeyFilter(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                       EventModifiers* modifiers);

// The pages of a page list: its pieces between commas, each a page or, with
// a "-" after its first character, a range (start and end as numbers, 0
// when a part holds none). Blanks around a piece and empty pieces are
// skipped.
std::vector<QBPageData> QBParsePageList(std::string const& text);

// What the page-range and blank-page editors share: one entry (a new one
// is the editor's own until it is saved), the page field with the shared
// key filter, and the commands: 'save' stores the edits as a new entry,
// 'mod ' applies them to the entry being edited, 'clos' closes the editor.
class QBEntryEditor : public QBViewController {
 public:
  bool IsNew() const { return mNew; }

 protected:
  // A null model edits a new entry, which the derived editor makes.
  QBEntryEditor(QBMainEntryController* controller, QBMainViewController* parent, QBDataModel* model);
  ~QBEntryEditor() override;

  // Opens the editor's nib window with its handler and the key filter on
  // the page field.
  OSStatus OpenEditorWindow(CFStringRef nibName, CFStringRef windowName, SInt32 pageField);
  OSStatus ProcessCommand(UInt32 command) override;
  // 'save' or 'mod ': the editor's own save.
  virtual void SaveEdits(UInt32 command) = 0;
  // Whether the save may go on: not for 'mod ' on an entry not yet in the
  // list, and not for an entry that is not complete (the user is told with
  // the localized text of missingKey). 'save' on an entry in the list goes
  // on with a copy of it as the edited entry.
  bool BeginSave(UInt32 command, bool complete, CFStringRef missingKey);

  ControlKeyFilterUPP mKeyFilter;
  bool mNew;
};

class QBPageRangeViewController : public QBEntryEditor {
 public:
  // A null model edits a new entry (owned by the editor until it is saved).
  QBPageRangeViewController(QBMainEntryController* controller, QBMainViewController* parent,
                            QBPageRangeModel* model);
  ~QBPageRangeViewController() override;

  OSStatus OpenUI() override;
  // Refused, with an alert, when the page field gives no page.
  virtual void SaveCurrentRange(UInt32 command);
  // Parses the page field into the entry unless the text was parsed last.
  virtual void SaveRangeInfo();

 protected:
  void SaveEdits(UInt32 command) override { SaveCurrentRange(command); }

 private:
  // Whether saving now would leave the entry with at least one page.
  bool HasPages() const;

  std::string mLastParsed;
};

class QBBlankViewController : public QBEntryEditor {
 public:
  QBBlankViewController(QBMainEntryController* controller, QBMainViewController* parent, QBBlankModel* model);
  ~QBBlankViewController() override;

  OSStatus OpenUI() override;
  OSStatus ProcessControlHit(ControlRef control) override;
  // Refused, with an alert, when the typed page is left empty.
  virtual void SaveCurrentBlank(UInt32 command);

 protected:
  void SaveEdits(UInt32 command) override { SaveCurrentBlank(command); }

 private:
  void UpdatePageField();
};

class QBCoverViewController : public QBViewController {
 public:
  // Null models make new sides (owned by the editor until they are saved).
  QBCoverViewController(QBMainEntryController* controller, QBMainViewController* parent, QBCoverModel* front,
                        QBCoverModel* back);
  ~QBCoverViewController() override;

  OSStatus OpenUI() override;
  virtual void SetFrontDataModel(QBCoverModel* model);
  virtual void SetBackDataModel(QBCoverModel* model);
  OSStatus ProcessControlHit(ControlRef control) override;
  // Checked side, or neither: the back popups take the front ones' values;
  // else the front popups take the back ones'.
  virtual void AlignFrontBackControls();
  virtual void SaveCurrentSettings();
  virtual void MakeOtherCoverControlMatch(ControlRef popup);
  virtual void ActivateCoverControls();
  bool Edits(QBDataModel* model) const override;
  QBCoverModel* Front() const { return mFront; }
  QBCoverModel* Back() const { return mBack; }
  std::vector<ControlRef> const& FrontPopups() const { return mFrontPopups; }
  std::vector<ControlRef> const& BackPopups() const { return mBackPopups; }

 protected:
  OSStatus ProcessCommand(UInt32 command) override;

 private:
  // The three check boxes: a side switched on or off (the other follows
  // while "same for both" is on), or "same for both" switched on. False for
  // any other control.
  bool ProcessCheckBoxHit(ControlRef control, bool same);

  QBCoverModel* mFront;
  QBCoverModel* mBack;
  bool mFrontNew;
  bool mBackNew;
  std::vector<ControlRef> mFrontPopups;
  std::vector<ControlRef> mBackPopups;
};
