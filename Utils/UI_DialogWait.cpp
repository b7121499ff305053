/*
 * Implements the base of the modal dialogs: the subclass sets mWindow, installEventHandler
 * attaches DialogEventHandler with this object as user data, show displays the window or sheet,
 * and waitForUser runs the app-modal loop. OK and Cancel commands reach the static handler, which
 * routes them to onOK or onCancel; these hide the window, store the result, clear mWaiting and
 * quit the loop, so waitForUser returns and getResult tells the outcome. The handler routine is
 * created once and kept until destruction, while the handler itself can be removed separately.
 */
#include "UI_DialogWait.h"

#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "PDEBundle.h"

UI_DialogWait::UI_DialogWait(WindowRef parent)
    : mWindow(nullptr),
      mResult(0),
      mParent(parent),
      mWaiting(false),
      mHandler(nullptr),
      mHandlerUPP(nullptr) {}

// The handler is removed before its routine is disposed of, since an installed handler still
// refers to that routine.
UI_DialogWait::~UI_DialogWait() {
  removeEventHandler();
  if (mHandlerUPP != nullptr) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
}

bool UI_DialogWait::IsSheetWindow(WindowRef window) {
  WindowClass windowClass = 0;
  // A null window or a failed class query counts as not a sheet.
  if (window == nullptr || GetWindowClass(window, &windowClass) != noErr) return false;
  return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

OSStatus UI_DialogWait::installEventHandler(WindowRef window) {
  if (window == nullptr) return paramErr;
  if (mHandlerUPP == nullptr) mHandlerUPP = NewEventHandlerUPP(&UI_DialogWait::DialogEventHandler);
  // With a handler already installed this returns noErr without attaching anything, so a second
  // call on another window installs nothing there.
  if (mHandler != nullptr) return noErr;
  // Only command-process events are taken; every other event goes on to later handlers.
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  return InstallEventHandler(GetWindowEventTarget(window), mHandlerUPP, GetEventTypeCount(kEvents),
                             kEvents, this, &mHandler);
}

void UI_DialogWait::removeEventHandler() {
  if (mHandler != nullptr) RemoveEventHandler(mHandler);
  mHandler = nullptr;
}

OSStatus UI_DialogWait::DialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  UI_DialogWait* dialog = static_cast<UI_DialogWait*>(userData);
  HICommand command = {};
  // Without a dialog pointer or an HICommand parameter, the event is passed on to other handlers.
  if (dialog == nullptr ||
      GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command),
                        nullptr, &command) != noErr)
    return eventNotHandledErr;
  switch (command.commandID) {
    case kHICommandCancel:
      dialog->onCancel();
      return noErr;
    case kHICommandOK:
      // A subclass answering 0 here keeps the dialog open and the modal loop running, and the
      // command still counts as handled.
      switch (dialog->validateInput()) {
        case -1: dialog->onCancel(); break;
        case 1: dialog->onOK(); break;
        default: break;
      }
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

int UI_DialogWait::validateInput() { return 1; }

void UI_DialogWait::enableOK(bool enable) {
  ControlRef button = getControlByID(kDialogOKSignature, 0);
  if (enable) EnableControl(button);
  else DisableControl(button);
}

void UI_DialogWait::enableCancel(bool enable) {
  ControlRef button = getControlByID(kDialogCancelSignature, 0);
  if (enable) EnableControl(button);
  else DisableControl(button);
}

// Clearing mWaiting here marks the dialog as ended before the modal loop is quit.
void UI_DialogWait::setResult(UInt32 result) {
  mResult = result;
  mWaiting = false;
}

void UI_DialogWait::onCancel() {
  // The window is hidden before the loop quits, so it is already gone when waitForUser returns.
  hide();
  setResult(kDialogResultCancel);
  QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::onOK() {
  hide();
  setResult(kDialogResultOK);
  QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::show() {
  if (mWindow == nullptr) return;
  // A sheet-class window without a parent has nothing to attach to, so it falls through to the
  // plain show.
  if (IsSheetWindow(mWindow) && mParent != nullptr) {
    ShowSheetWindow(mWindow, mParent);
    return;
  }
  SelectWindow(mWindow);
  ShowWindow(mWindow);
}

void UI_DialogWait::hide() {
  if (mWindow == nullptr) return;
  WindowRef parent = nullptr;
  // Only a sheet actually attached to a parent is hidden as a sheet; anything else gets
  // HideWindow.
  if (IsSheetWindow(mWindow) && GetSheetWindowParent(mWindow, &parent) == noErr &&
      parent != nullptr)
    HideSheetWindow(mWindow);
  else
    HideWindow(mWindow);
}

OSStatus UI_DialogWait::waitForUser() {
  if (mWindow == nullptr) return paramErr;
  // mWaiting is set before the loop starts; onOK and onCancel clear it again.
  mWaiting = true;
  return RunAppModalLoopForWindow(mWindow);
}

ControlRef UI_DialogWait::getControlByID(OSType signature, SInt32 id) const {
  return FindControlInWindow(mWindow, signature, id);
}

void UI_DialogWait::setStandardButtonTitles() {
  ControlRef ok = getControlByID(kDialogOKSignature, 0);
  ControlRef cancel = getControlByID(kDialogCancelSignature, 0);
  CFStringRef okTitle = PDEBundle::GetLocalizedCFStringFromFile(CFSTR("OK"), CFSTR("Dialogs"));
  CFStringRef cancelTitle =
      PDEBundle::GetLocalizedCFStringFromFile(CFSTR("Cancel"), CFSTR("Dialogs"));
  // Each localized title is released once it is set; a title that cannot be loaded leaves the
  // nib's own title in place.
  if (ok != nullptr && okTitle != nullptr) SetControlTitleWithCFString(ok, okTitle);
  if (cancel != nullptr && cancelTitle != nullptr) SetControlTitleWithCFString(cancel, cancelTitle);
  if (okTitle != nullptr) CFRelease(okTitle);
  if (cancelTitle != nullptr) CFRelease(cancelTitle);
  if (ok != nullptr) ControlUtils::SizeControl(ok, mWindow, true);
  if (cancel != nullptr) ControlUtils::SizeControl(cancel, mWindow, false);
}

OSStatus UI_DialogWait::setFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 face) {
  return SetControlFontFields(control, font, size, face, -1, false);
}
