/*
 * Builds the mixed-media pane from a nib window and moves its popups, labels and user pane into
 * the print dialog's parent control, widening that control to fit them. UI_QuilboControls binds
 * PPD items to the popups. Edits then follow a two-step event path: a control click stores the
 * popup and its item, and the popup command that follows writes the popup's value into the item.
 * UI_Panel installs the Carbon handlers on the window and outer box, and routes "DEFINE" to
 * OpenEntries. OpenEntries snapshots the entries before the controller opens its window, and
 * CompletionCallback keeps or restores them when that window ends.
 */
#include "UI_Panel.h"

#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "PDEBundle.h"
#include "PPDItemWrappers.h"
#include "PPDMenuUtils.h"
#include "PPDXPopupControl.h"
#include "QBMainEntryController.h"
#include "QuilboData.h"

namespace {

// Does nothing if the control or the localized string is missing. The string is released after the
// title is set.
void SetLocalizedTitle(WindowRef window, OSType signature, SInt32 id, CFStringRef key) {
  ControlRef control = FindControlInWindow(window, signature, id);
  if (!control) return;
  CFStringRef text = PDEBundle::GetLocalizedCFString(key);
  if (!text) return;
  ControlUtils::SetControlTitle(control, text);
  CFRelease(text);
}

// The same event list is used for the window handler and the outer-box handler.
const EventTypeSpec kPanelEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                      {kEventClassControl, kEventControlClick},
                                      {kEventClassControl, kEventControlHit}};

}  // namespace

// ---------------------------------------------------------------------------
// UI_QuilboControls

UI_QuilboControls::UI_QuilboControls(QuilboPPDItemList* items)
    : mItems(items), mMerged(false), mCurrentControl(nullptr), mCurrentItem(nullptr) {}

UI_QuilboControls::~UI_QuilboControls() {}

void UI_QuilboControls::FillPopup(ControlRef popup, PPDItem* item) {
  // The item is linked to its popup and given the command before the menu checks. A non-popup item
  // can therefore still be found by HandleQuilboControl, even though its menu is left as it is.
  item->setControl(popup);
  SetControlCommandID(popup, kQuilboPopupCommand);
  MenuRef menu = GetControlPopupMenuHandle(popup);
  PPDXControl* control = item->getPPDXControl();
  if (!menu || !control || control->Type() != kPopupControl) return;
  resetMenu(menu);
  SetupMenuFromPPDControl(*static_cast<PPDXPopupControl*>(control), menu);
  UInt16 count = CountMenuItems(menu);
  if (count > 0) {
    // The maximum is the number of menu items, so a four-item menu allows values up to 4. The
    // item's value is applied only when the menu has items.
    SetControl32BitMaximum(popup, count);
    SetControl32BitValue(popup, static_cast<SInt32>(item->getValue()));
  }
}

void UI_QuilboControls::MergeEmbedUI(WindowRef window, ControlRef parent, Rect& bounds, bool) {
  // The hasEntries flag is ignored. All three named items must exist before anything is titled.
  if (!mItems || !mItems->pageSizeItem() || !mItems->inputSlotItem() || !mItems->mediaTypeItem()) return;
  SetLocalizedTitle(window, kQuilboBoxSignature, kQuilboOuterBoxID, CFSTR("QUILBO"));
  SetLocalizedTitle(window, kQuilboBoxSignature, kQuilboInnerBoxID, CFSTR("ALL_PAGES"));
  SetLocalizedTitle(window, kQuilboControlSignature, kQuilboDefineID, CFSTR("DEFINE"));
  // mMerged becomes true only after every named popup was found and the extras were placed;
  // HandleQuilboControl refuses all clicks until then.
  if (!MergeNamedPopups(window)) return;
  MergeExtraPopups(window, parent, bounds);
  mMerged = true;
}

bool UI_QuilboControls::MergeNamedPopups(WindowRef window) {
  // A popup and its label share an id and differ only in signature, so for example 101 is both
  // {'Cntl',101} and {'Ttle',101}.
  struct Slot {
    SInt32 id;
    PPDItem* item;
  } named[] = {{kQuilboPageSizeID, mItems->pageSizeItem()},
               {kQuilboInputSlotID, mItems->inputSlotItem()},
               {kQuilboMediaTypeID, mItems->mediaTypeItem()}};
  for (Slot const& slot : named) {
    ControlRef popup = FindControlInWindow(window, kQuilboControlSignature, slot.id);
    // Popups bound in earlier iterations stay bound when a later one is missing.
    if (!popup) return false;
    if (ControlRef label = FindControlInWindow(window, kQuilboTitleSignature, slot.id)) {
      CFStringRef name = nullptr;
      // A name longer than its label ends with an ellipsis.
      if (slot.item->getFeatureDisplayName(name) && name) SetControlTextFitting(label, name);
      if (name) CFRelease(name);
    }
    FillPopup(popup, slot.item);
  }
  return true;
}

void UI_QuilboControls::MergeExtraPopups(WindowRef window, ControlRef parent, Rect& bounds) {
  // next moves only when an item takes a slot, so at most five extras fit, in ids 104 to 108. For
  // the list PageSize, Duplex (popup), a non-popup item, MediaType and Color (popup), Duplex goes
  // to 104 and Color to 105.
  SInt32 next = kQuilboFirstExtraID;
  Rect source = {0, 0, 0, 0};
  GetWindowPortBounds(window, &source);
  Rect destination = {0, 0, 0, 0};
  // The window's port bounds and the parent's bounds give AdjustSubControl the two frames that
  // each popup is moved between.
  if (parent) GetControlBounds(parent, &destination);
  for (PPDItem* item = mItems->getFirstFeature(); item && next <= kQuilboLastExtraID; item = mItems->getNextFeature()) {
    if (item == mItems->pageSizeItem() || item == mItems->inputSlotItem() || item == mItems->mediaTypeItem()) continue;
    PPDXControl* control = item->getPPDXControl();
    if (!control || control->Type() != kPopupControl) continue;
    ControlRef popup = FindControlInWindow(window, kQuilboControlSignature, next++);
    // A missing slot control ends the placement, even if more items remain.
    if (!popup) break;
    AdjustSubControl(source, destination, popup);
    if (parent) EmbedControl(popup, parent);
    Rect placed;
    GetControlBounds(popup, &placed);
    // bounds grows to cover each placed popup, so the caller can widen the parent to fit.
    UnionRect(&bounds, &placed, &bounds);
    CFStringRef name = nullptr;
    if (item->getFeatureDisplayName(name) && name) {
      CFMutableStringRef title = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, name);
      if (title) {
        CFStringAppend(title, CFSTR(": "));
        SetControlTitleWithCFString(popup, title);
        CFRelease(title);
      }
    }
    if (name) CFRelease(name);
    // A zeroed style record drops any font style the nib gave the popup.
    ControlFontStyleRec plain = {};
    SetControlFontStyle(popup, &plain);
    FillPopup(popup, item);
    SetControlVisibility(popup, true, true);
  }
}

bool UI_QuilboControls::HandleQuilboControl(ControlRef control) {
  // Clearing first means a click on a control with no item leaves no stale pair from an earlier
  // click.
  mCurrentControl = nullptr;
  mCurrentItem = nullptr;
  if (!mMerged || !mItems || !control) return false;
  PPDItem* found = nullptr;
  for (PPDItem* item : {mItems->pageSizeItem(), mItems->inputSlotItem(), mItems->mediaTypeItem()})
    if (item && item->getControl() == control) found = item;
  // The named items are checked first; the full list is searched only when none of them matched.
  for (PPDItem* item = mItems->getFirstFeature(); item && !found; item = mItems->getNextFeature())
    if (item->getControl() == control) found = item;
  if (!found) return false;
  mCurrentControl = control;
  mCurrentItem = found;
  return true;
}

bool UI_QuilboControls::ProcessQuilboCommand(HICommand const&) {
  if (!mCurrentControl || !mCurrentItem) {
    mCurrentControl = nullptr;
    mCurrentItem = nullptr;
    return false;
  }
  // The command carries no value, so the popup's current value is read here. The kept pair is
  // cleared on both paths, so a command with no click before it changes nothing.
  SInt32 value = GetControl32BitValue(mCurrentControl);
  Draw1Control(mCurrentControl);
  mCurrentItem->setValue(value);
  mCurrentControl = nullptr;
  mCurrentItem = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// UI_Panel

UI_Panel::UI_Panel(IBNibRef nib, ControlRef parentControl, QuilboData* data)
    : mControls(nullptr),
      mData(data),
      mWindow(parentControl ? GetControlOwner(parentControl) : nullptr),
      mHandlerUPP(nullptr),
      mHandler(nullptr),
      mParent(parentControl),
      mSubPanel(nullptr),
      mBuilt(false),
      mLastError(noErr),
      mBoxHandler(nullptr),
      mBox(nullptr),
      mDefine(nullptr) {
  BuildUI(nib);
  mHandlerUPP = NewEventHandlerUPP(EventHandler);
  // mBuilt already holds the build's outcome; mLastError then takes the handler installation's
  // status.
  if (mWindow)
    mLastError = InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerUPP, GetEventTypeCount(kPanelEvents),
                                     kPanelEvents, this, &mHandler);
}

UI_Panel::~UI_Panel() {
  // The window and the box may already be gone when the panel is destroyed, so handlers are
  // removed only from targets still valid. The UPP is disposed only after both handlers are
  // removed.
  bool windowAlive = mWindow && ZKIIsValidWindow(mWindow);
  if (mHandler && windowAlive) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mBoxHandler && ZKIIsValidControl(mBox)) RemoveEventHandler(mBoxHandler);
  mBoxHandler = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
  // The controller must not call back into a panel that is gone.
  if (mData && mData->Controller()) mData->Controller()->SetCompletionCallback(nullptr, nullptr);
  // The controls this panel put into the dialog's pane go with it, so that a
  // rebuilt panel's controls are the only ones there.
  if (mSubPanel && ZKIIsValidControl(mSubPanel)) DisposeControl(mSubPanel);
  mSubPanel = nullptr;
  delete mControls;
  mControls = nullptr;
}

void UI_Panel::BuildUI(IBNibRef nib) {
  WindowRef nibWindow = nullptr;
  // The nib window is only a source of controls: they are moved into the parent control and the
  // window is disposed. A successful call that returns no window counts as memFullErr.
  mLastError = CreateWindowFromNib(nib, kQuilboNibWindow, &nibWindow);
  if (mLastError == noErr && nibWindow) {
    // The controls object is made even without data; with a null item list its merge returns at
    // once.
    mControls = new UI_QuilboControls(mData ? mData->ItemList() : nullptr);
    Rect bounds = {0, 0, 0, 0};
    // bounds starts as the parent's frame and grows with every control placed, and the parent is
    // resized to cover the result.
    if (mParent) GetControlBounds(mParent, &bounds);
    if (MergeEmbedUI(nibWindow, mParent, bounds) && mParent) SetControlBounds(mParent, &bounds);
    DisposeWindow(nibWindow);
  } else if (mLastError == noErr) {
    mLastError = memFullErr;
  }
  mBuilt = mLastError == noErr;
}

bool UI_Panel::MergeEmbedUI(WindowRef window, ControlRef parentControl, Rect& bounds) {
  // hasEntries is passed on, but the controls object does not use it.
  bool hasEntries = mData && mData->Controller() && mData->Controller()->GetNumRanges() > 0;
  if (mControls) mControls->MergeEmbedUI(window, parentControl, bounds, hasEntries);
  ControlRef sub = FindControlInWindow(window, kQuilboUserSignature, kQuilboSubPanelID);
  if (sub && parentControl) {
    Rect source = {0, 0, 0, 0};
    GetWindowPortBounds(window, &source);
    Rect destination = {0, 0, 0, 0};
    GetControlBounds(parentControl, &destination);
    mLastError = AdjustSubControl(source, destination, sub);
    if (mLastError == noErr) mLastError = EmbedControl(sub, parentControl);
    // mSubPanel is recorded only when the move and the embed both succeed, so the destructor
    // disposes only a pane that was actually embedded.
    if (mLastError == noErr) mSubPanel = sub;
    Rect placed;
    GetControlBounds(sub, &placed);
    UnionRect(&bounds, &placed, &bounds);
    mBox = FindControlInWindow(window, kQuilboBoxSignature, kQuilboOuterBoxID);
    // mDefine is the identity ProcessControlHit compares against, and mBox is the target of Show's
    // second handler.
    mDefine = FindControlInWindow(window, kQuilboControlSignature, kQuilboDefineID);
  }
  return mLastError == noErr;
}

void UI_Panel::Show() {
  // Hide disposes the UPP, so showing the pane again must make a new one.
  if (!mHandlerUPP) mHandlerUPP = NewEventHandlerUPP(EventHandler);
  // One handler on the window and one on the outer box, however often the
  // pane is shown.
  if (!mHandler && mWindow)
    InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerUPP, GetEventTypeCount(kPanelEvents), kPanelEvents, this,
                        &mHandler);
  if (!mBoxHandler && mBox && ZKIIsValidControl(mBox))
    InstallEventHandler(GetControlEventTarget(mBox), mHandlerUPP, GetEventTypeCount(kPanelEvents), kPanelEvents, this,
                        &mBoxHandler);
  // The controller reports the end of its window to this panel; the registration stays until the
  // destructor clears it, because Hide leaves it in place.
  if (mData && mData->Controller()) mData->Controller()->SetCompletionCallback(CompletionCallback, this);
}

void UI_Panel::Hide() {
  if (mHandler && mWindow && ZKIIsValidWindow(mWindow)) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mBoxHandler && ZKIIsValidControl(mBox)) RemoveEventHandler(mBoxHandler);
  mBoxHandler = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
}

// Binds the pane to other data without rebuilding it from the nib. The merge runs on the dialog's
// own window, where the popups now are, so they are found and refilled from the new items. The
// bounds computed here are discarded.
void UI_Panel::ResetUI(QuilboData* data) {
  mData = data;
  delete mControls;
  mControls = new UI_QuilboControls(data ? data->ItemList() : nullptr);
  // The popups already in the dialog are bound to the new items.
  Rect bounds = {0, 0, 0, 0};
  if (mWindow) mControls->MergeEmbedUI(mWindow, mParent, bounds, false);
}

void UI_Panel::CloseQBUI() {
  if (mData && mData->Controller()) mData->Controller()->CloseUI();
}

void UI_Panel::OpenEntries() {
  QBMainEntryController* controller = mData ? mData->Controller() : nullptr;
  if (!controller) return;
  // A second press while the window is open keeps the snapshot of the
  // moment it opened, so that Cancel still goes back to it.
  if (controller->MainView()) return;
  // The snapshot is taken before the window opens, so it holds the entries as they were before any
  // edit in that window.
  mData->CacheCurrentQBSettings();
  controller->OpenUI();
  // No window, nothing to undo.
  if (!controller->MainView()) mData->EraseCachedQBSettings();
}

void UI_Panel::CompletionCallback(void* userData, UInt8 result) {
  UI_Panel* panel = static_cast<UI_Panel*>(userData);
  if (!panel || !panel->mData) return;
  if (result == kQBResultOK) {
    // SaveQBSettings does nothing, so OK keeps the entries as the window left them. The snapshot
    // is not erased here; the next CacheCurrentQBSettings or the destructor releases it.
    panel->mData->SaveQBSettings();
  } else {
    panel->mData->ResetQBFromCache();
    panel->mData->EraseCachedQBSettings();
  }
  // Both outcomes end by closing the controller's window.
  panel->CloseQBUI();
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  UI_Panel* panel = static_cast<UI_Panel*>(userData);
  if (!panel) return eventNotHandledErr;
  OSStatus result = eventNotHandledErr;
  // A command is processed only if its HICommand parameter can be read; otherwise the event stays
  // unhandled.
  if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) ==
        noErr)
      result = ProcessCommandEvent(command, panel);
  } else if (GetEventClass(event) == kEventClassControl) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    if (GetEventKind(event) == kEventControlClick) {
      // The control still tracks.
      if (panel->mControls) panel->mControls->HandleQuilboControl(control);
      result = eventNotHandledErr;
    } else if (GetEventKind(event) == kEventControlHit) {
      result = ProcessControlHit(control, panel);
    }
  }
  // Every event overwrites mLastError, so it reflects the last event handled, not only build
  // errors.
  panel->mLastError = result;
  return result;
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control, UI_Panel* panel) {
  // The handler sits on the dialog's window, which every pane shares: only
  // this panel's own button counts, not another pane's control of that id.
  if (!panel || !control || control != panel->mDefine) return eventNotHandledErr;
  panel->OpenEntries();
  return noErr;
}

OSStatus UI_Panel::ProcessCommandEvent(HICommand const& command, UI_Panel* panel) {
  if (!panel) return eventNotHandledErr;
  switch (command.commandID) {
    case kQuilboPopupCommand:
      if (panel->mControls) panel->mControls->ProcessQuilboCommand(command);
      // The popup's value has already been written, but the command is still reported unhandled so
      // default processing continues.
      return eventNotHandledErr;
    case kQuilboDefineCommand:
      // The command behaves like pressing "DEFINE", including the guard that keeps an open
      // window's snapshot.
      panel->OpenEntries();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}
