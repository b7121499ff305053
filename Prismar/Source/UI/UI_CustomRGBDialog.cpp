/*
 * Runs a modal dialog that edits the gamma and white-point expert items, found by keyword in the
 * expert dialog's list. The constructor builds the window from the nib and titles it. Initialize
 * then hides the four controls, binds each item it found to its popup through the control
 * reference, and installs the event handler. show records the items' current values, displays
 * them, runs the modal loop and hides the window. A click remembers the control and its item, and
 * any other command writes that control's value into the item. Cancel writes the recorded values
 * back.
 */
#include "UI_CustomRGBDialog.h"

#include <initializer_list>

#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "PDEBundle.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "UI_ExpertColor.h"

namespace {

// An item missing from the expert list leaves its title and popup hidden.
char const kGammaKeyword[] = "*ZKRGBOtherGamma";
char const kWhitePointKeyword[] = "*ZKRGBOtherWtPt";

EventTypeSpec const kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                       {kEventClassControl, kEventControlClick}};

}  // namespace

UI_CustomRGBDialog::UI_CustomRGBDialog(IBNibRef nib, UI_ExpertColor* expert, WindowRef parent)
    : UI_PrismarDialogBase(parent),
      mNib(nib),
      mExpert(expert),
      mGamma(nullptr),
      mWhitePoint(nullptr),
      mInitialized(false),
      mSavedGamma(0),
      mSavedWhitePoint(0),
      mResult(0),
      mLastControl(nullptr),
      mLastItem(nullptr) {
  // Without a nib or an expert dialog, or when the window cannot be built, mInitialized stays
  // false. show then does nothing, and the expert dialog does not open this one.
  if (!mNib || !mExpert) return;
  if (CreateWindowFromNib(mNib, CFSTR("RGBCustomSetup"), &mWindow) != noErr || !mWindow) {
    mWindow = nullptr;
    return;
  }
  setStandardButtonTitles();
  CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("RGBCustomSetup"));
  if (title) {
    SetWindowTitleWithCFString(mWindow, title);
    CFRelease(title);
  }
  Initialize();
}

UI_CustomRGBDialog::~UI_CustomRGBDialog() {}

void UI_CustomRGBDialog::Initialize() {
  // Hidden until an item of the list takes them.
  for (SInt32 id : {kCustomRGBGammaValueID, kCustomRGBGammaTitleID, kCustomRGBWhitePointValueID,
                    kCustomRGBWhitePointTitleID})
    if (ControlRef c = getControlByID(kCustomRGBSignature, id)) SetControlVisibility(c, false, false);
  PrismarItemList* list = mExpert->getExpertColorItemsList();
  mGamma = list ? list->findByKeyword(kGammaKeyword) : nullptr;
  mWhitePoint = list ? list->findByKeyword(kWhitePointKeyword) : nullptr;
  struct {
    PrismarItem* item;
    SInt32 title;
    SInt32 value;
  } const rows[] = {{mGamma, kCustomRGBGammaTitleID, kCustomRGBGammaValueID},
                    {mWhitePoint, kCustomRGBWhitePointTitleID, kCustomRGBWhitePointValueID}};
  for (auto const& row : rows) {
    if (!row.item) continue;
    if (ControlRef title = getControlByID(kCustomRGBSignature, row.title)) {
      if (row.item->getFeatureDisplayName()) SetControlTextFitting(title, row.item->getFeatureDisplayName());
      SetControlVisibility(title, true, false);
    }
    if (ControlRef value = getControlByID(kCustomRGBSignature, row.value)) {
      // The control reference carries the item, so ItemOfControl in the event handler finds the
      // item to change.
      SetControlReference(value, reinterpret_cast<SRefCon>(row.item));
      fillPopup(row.item, value);
      SetControlVisibility(value, true, false);
    }
  }
  installHandler(EventHandler, GetEventTypeCount(kWindowEvents), kWindowEvents);
  mInitialized = true;
}

void UI_CustomRGBDialog::showValues() {
  if (ControlRef c = getControlByID(kCustomRGBSignature, kCustomRGBGammaValueID)) SetControl32BitValue(c, mSavedGamma);
  if (ControlRef c = getControlByID(kCustomRGBSignature, kCustomRGBWhitePointValueID))
    SetControl32BitValue(c, mSavedWhitePoint);
}

void UI_CustomRGBDialog::show() {
  if (!mInitialized || !mWindow) return;
  // These are the values Cancel writes back. They are held in 16 bits.
  mSavedGamma = static_cast<UInt16>(mGamma ? mGamma->getValue() : 0);
  mSavedWhitePoint = static_cast<UInt16>(mWhitePoint ? mWhitePoint->getValue() : 0);
  showValues();
  mResult = 0;
  // The handler is installed again when it was removed, as onCancel removes it.
  if (!mHandler) installHandler(EventHandler, GetEventTypeCount(kWindowEvents), kWindowEvents);
  UI_PrismarDialogBase::show();
  runModal();
  hide();
}

void UI_CustomRGBDialog::onOK() {
  UI_PrismarDialogBase::onOK();
  mResult = 1;
}

void UI_CustomRGBDialog::onCancel() {
  removeEventHandler();
  // The items get back the values from the moment the dialog opened, and the popups show them
  // again.
  if (mGamma) mGamma->setValue(mSavedGamma);
  if (mWhitePoint) mWhitePoint->setValue(mSavedWhitePoint);
  showValues();
  mResult = 0;
  endModal();
}

void UI_CustomRGBDialog::revertUserSettings() { showValues(); }

void UI_CustomRGBDialog::restoreDefaults() {
  // Only the saved values change. The items themselves get their defaults from the list's
  // setToDefaults, which the expert dialog runs before calling this.
  mSavedGamma = static_cast<UInt16>(mGamma ? mGamma->getDefaultValue() : 0);
  mSavedWhitePoint = static_cast<UInt16>(mWhitePoint ? mWhitePoint->getDefaultValue() : 0);
  showValues();
}

OSStatus UI_CustomRGBDialog::EventHandler(EventHandlerCallRef, EventRef event, void* self) {
  UI_CustomRGBDialog* dialog = static_cast<UI_CustomRGBDialog*>(self);
  if (!dialog) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlClick) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    dialog->mLastControl = control;
    dialog->mLastItem = ItemOfControl(control);
    // The click is passed on as not handled, so the toolbox still tracks the control.
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  HICommand command = {0, 0, {nullptr, 0}};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return eventNotHandledErr;
  if (command.commandID == ZKI_FOURCC('o', 'k', ' ', ' ')) {
    dialog->onOK();
    return noErr;
  }
  if (command.commandID == ZKI_FOURCC('n', 'o', 't', '!')) {
    dialog->onCancel();
    return noErr;
  }
  // Any other command applies the last clicked control's value to its item. Without a remembered
  // click the command is passed on.
  if (!dialog->mLastControl || !dialog->mLastItem) return eventNotHandledErr;
  dialog->setPPDFromControl(dialog->mLastControl, dialog->mLastItem, GetControl32BitValue(dialog->mLastControl));
  return noErr;
}
