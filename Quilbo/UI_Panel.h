// The mixed-media pane's content: three paper-source popups bound to the
// PPD options *PageSize, *InputSlot and *ZKMediaType, and the button that
// opens the mixed-media window, built from the nib window "PDEMain" and
// moved into the print dialog's user pane.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "SubControlPlacement.h"

class PPDItem;
class QuilboData;
class QuilboPPDItemList;

// Controls of the pane (nib window "PDEMain").
enum : OSType {
  kQuilboBoxSignature = ZKI_FOURCC('B', 'o', 'x', ' '),
  kQuilboControlSignature = ZKI_FOURCC('C', 'n', 't', 'l'),
  kQuilboTitleSignature = ZKI_FOURCC('T', 't', 'l', 'e'),
  kQuilboUserSignature = ZKI_FOURCC('U', 's', 'e', 'r')
};
enum : SInt32 {
  kQuilboOuterBoxID = 102,   // "QUILBO"
  kQuilboInnerBoxID = 101,   // "ALL_PAGES"
  kQuilboDefineID = 110,     // "DEFINE": opens the mixed-media window
  kQuilboPageSizeID = 101,   // popup and label
  kQuilboInputSlotID = 102,
  kQuilboMediaTypeID = 103,
  kQuilboFirstExtraID = 104, // 104 to 108: further paper-source items
  kQuilboLastExtraID = 108,
  kQuilboSubPanelID = 101    // {'User', 101}
};
// Commands: the popups' menu command, and the same as pressing "DEFINE".
enum : UInt32 {
  kQuilboPopupCommand = ZKI_FOURCC('Q', 'B', 'C', 'D'),
  kQuilboDefineCommand = ZKI_FOURCC('Q', 'B', 'D', 'E')
};
#define kQuilboNibWindow CFSTR("PDEMain")

class UI_QuilboControls : public SubControlPlacement {
 public:
  explicit UI_QuilboControls(QuilboPPDItemList* items);
  virtual ~UI_QuilboControls();

  // Titles the boxes and the button, binds the three named items to their
  // popups, places further popup items of the list in the free slots and
  // fills the popups' menus from the PPD. Nothing happens without all three
  // items; a missing named popup ends the merge unfinished.
  void MergeEmbedUI(WindowRef window, ControlRef parent, Rect& bounds, bool hasEntries);
  // A click on a popup: keeps the popup and its item for the command that
  // follows. False, with nothing kept, when no item is bound to it.
  bool HandleQuilboControl(ControlRef control);
  // The popup's command: its value goes into the option.
  bool ProcessQuilboCommand(HICommand const& command);

  bool Merged() const { return mMerged; }
  ControlRef CurrentControl() const { return mCurrentControl; }
  PPDItem* CurrentItem() const { return mCurrentItem; }

 private:
  void FillPopup(ControlRef popup, PPDItem* item);
  // The three named items bound to their popups and labels; false at the
  // first popup missing.
  bool MergeNamedPopups(WindowRef window);
  // Further popup items of the list go into the free slots 104 to 108,
  // moved into the parent control.
  void MergeExtraPopups(WindowRef window, ControlRef parent, Rect& bounds);

  QuilboPPDItemList* mItems;  // not owned
  bool mMerged;
  ControlRef mCurrentControl;
  PPDItem* mCurrentItem;
};

class UI_Panel : public SubControlPlacement {
 public:
  UI_Panel(IBNibRef nib, ControlRef parentControl, QuilboData* data);
  virtual ~UI_Panel();

  UI_Panel(UI_Panel const&) = delete;
  UI_Panel& operator=(UI_Panel const&) = delete;

  void BuildUI(IBNibRef nib);
  bool MergeEmbedUI(WindowRef window, ControlRef parentControl, Rect& bounds);
  // Installs the handlers and registers the completion of the mixed-media
  // window with the controller.
  void Show();
  void Hide();
  void CommitUserChanges() {}
  OSStatus SyncUI() { return noErr; }
  OSStatus ValidateUISettings(char*) { return noErr; }
  void ResetUI(QuilboData* data);
  void CloseQBUI();

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
  static OSStatus ProcessControlHit(ControlRef control, UI_Panel* panel);
  static OSStatus ProcessCommandEvent(HICommand const& command, UI_Panel* panel);
  // The end of the mixed-media window: OK keeps the entries as edited, any
  // other result puts back those of the moment "DEFINE" was pressed.
  static void CompletionCallback(void* userData, UInt8 result);

  bool Built() const { return mBuilt; }
  OSStatus LastError() const { return mLastError; }
  UI_QuilboControls* Controls() const { return mControls; }
  QuilboData* Data() const { return mData; }

 private:
  void OpenEntries();

  UI_QuilboControls* mControls;
  QuilboData* mData;  // not owned
  WindowRef mWindow;
  EventHandlerUPP mHandlerUPP;
  EventHandlerRef mHandler;
  ControlRef mParent;
  ControlRef mSubPanel;
  bool mBuilt;
  OSStatus mLastError;
  EventHandlerRef mBoxHandler;
  ControlRef mBox;
  ControlRef mDefine;  // the panel's own "DEFINE" button
};
