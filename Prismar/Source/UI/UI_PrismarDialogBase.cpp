#include "UI_PrismarDialogBase.h"

#include <initializer_list>
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "PDEBundle.h"
#include "PPDMenuUtils.h"
#include "PrismarItem.h"

UI_PrismarDialogBase::UI_PrismarDialogBase(WindowRef parent)
    : mHandler(nullptr),
      mHandlerProc(nullptr),
      mWindow(nullptr),
      mParent(parent),
      mChanged(false),
      mModal(false) {}

UI_PrismarDialogBase::~UI_PrismarDialogBase() {
  removeEventHandler();
  disposeWindow();
}

void UI_PrismarDialogBase::disposeWindow() {
  if (mModal) endModal();
  if (mWindow && ZKIIsValidWindow(mWindow)) {
    WindowClass windowClass = 0;
    GetWindowClass(mWindow, &windowClass);
    if (IsWindowVisible(mWindow) && (windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass))
      HideSheetWindow(mWindow);
    DisposeWindow(mWindow);
  }
  mWindow = nullptr;
}

OSStatus UI_PrismarDialogBase::installHandler(EventHandlerProcPtr handler, UInt32 count, EventTypeSpec const* events) {
  if (!mWindow) return paramErr;
  removeEventHandler();
  mHandlerProc = NewEventHandlerUPP(handler);
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, count, events, this, &mHandler);
}

void UI_PrismarDialogBase::removeEventHandler() {
  if (mHandler && mWindow && ZKIIsValidWindow(mWindow)) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mHandlerProc = nullptr;
}

ControlRef UI_PrismarDialogBase::getControlByID(OSType signature, SInt32 id) const {
  return FindControlInWindow(mWindow, signature, id);
}

PrismarItem* UI_PrismarDialogBase::ItemOfControl(ControlRef control) {
  return control ? reinterpret_cast<PrismarItem*>(GetControlReference(control)) : nullptr;
}

void UI_PrismarDialogBase::fillPopup(PrismarItem* item, ControlRef control) {
  if (!item || !control) return;
  MenuRef menu = GetControlPopupMenuHandle(control);
  SInt32 count = 0;
  if (menu) {
    resetMenu(menu);
    for (char const* name = item->getFirstItem(); name; name = item->getNextItem()) {
      CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, CFStringGetSystemEncoding());
      if (!text) break;
      AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
      CFRelease(text);
      ++count;
    }
  }
  SetControl32BitMinimum(control, count > 0 ? 1 : 0);
  SetControl32BitMaximum(control, count);
  SetControl32BitValue(control, static_cast<SInt32>(item->getValue()));
}

void UI_PrismarDialogBase::setCheckbox(PrismarItem* item, ControlRef control, int value) {
  if (!control) return;
  // A name longer than the check box ends with an ellipsis.
  if (item && item->getFeatureDisplayName()) SetControlTextFitting(control, item->getFeatureDisplayName());
  SetControl32BitValue(control, value ? 1 : 0);
}

void UI_PrismarDialogBase::fillRadioGroup(PrismarItem* item, ControlRef control) {
  if (!item || !control) return;
  UInt16 count = 0;
  CountSubControls(control, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(control, i, &button) != noErr || !button) continue;
    char const* name = item->getNthItemName(i);
    if (name) {
      SetControlTextFitting(button, name);
      SetControlReference(button, reinterpret_cast<SRefCon>(static_cast<intptr_t>(i)));
      SetControlVisibility(button, true, true);
    } else {
      SetControlReference(button, 0);
      SetControlVisibility(button, false, false);
    }
    SetControl32BitValue(button, static_cast<unsigned long>(i) == item->getValue() ? 1 : 0);
  }
  SetControl32BitValue(control, static_cast<SInt32>(item->getValue()));
}

bool UI_PrismarDialogBase::checkForBooleanValue(char const* keyword, bool on) {
  if (!keyword) return false;
  if (on) return strcasecmp(keyword, "ON") == 0 || strcasecmp(keyword, "True") == 0;
  return strcasecmp(keyword, "OFF") == 0 || strcasecmp(keyword, "False") == 0;
}

bool UI_PrismarDialogBase::setByValueKeyword(PrismarItem* item, char const* keyword) {
  if (!item || !keyword) return false;
  int n = 1;
  for (char const* k = item->getFirstKeyword(nullptr, nullptr); k; k = item->getNextKeyword(nullptr, nullptr), ++n) {
    if (strcasecmp(k, keyword) == 0) {
      item->setValue(static_cast<unsigned long>(n));
      mChanged = true;
      return true;
    }
  }
  return false;
}

bool UI_PrismarDialogBase::setPPDControlOnOff(PrismarItem* item, bool on) {
  return setByValueKeyword(item, on ? "ON" : "OFF") || setByValueKeyword(item, on ? "True" : "False");
}

int UI_PrismarDialogBase::getIndKeyword(PrismarItem* item, char* buffer, int n) {
  if (buffer) buffer[0] = 0;
  char const* keyword = item ? item->getNthKeyword(n) : nullptr;
  if (!keyword) return 0;
  size_t length = strlen(keyword);
  if (length > 255) length = 255;
  if (buffer) {
    memcpy(buffer, keyword, length);
    buffer[length] = 0;
  }
  return static_cast<int>(length);
}

void UI_PrismarDialogBase::setPPDFromCheckBox(ControlRef control, PrismarItem* item) {
  if (!control || !item) return;
  setPPDControlOnOff(item, GetControl32BitValue(control) != 0);
}

void UI_PrismarDialogBase::setPPDFromPopup(PrismarItem* item, long value) {
  if (!item || value < 1) return;
  item->setValue(static_cast<unsigned long>(value));
  mChanged = true;
}

void UI_PrismarDialogBase::setPPDFromRadioGroup(ControlRef control, PrismarItem* item) {
  if (!control || !item) return;
  SInt32 index = GetControl32BitValue(control);
  ControlRef button = nullptr;
  if (index < 1 || GetIndexedSubControl(control, static_cast<UInt16>(index), &button) != noErr || !button) return;
  long option = static_cast<long>(reinterpret_cast<intptr_t>(GetControlReference(button)));
  if (option < 1) return;
  item->setValue(static_cast<unsigned long>(option));
  mChanged = true;
}

void UI_PrismarDialogBase::setPPDFromControl(ControlRef control, PrismarItem* item, long value) {
  if (!control || !item) return;
  ControlKind kind = {0, 0};
  GetControlKind(control, &kind);
  if (kind.kind == kControlKindPopupButton) setPPDFromPopup(item, value);
  else if (kind.kind == kControlKindCheckBox) setPPDFromCheckBox(control, item);
  else if (kind.kind == kControlKindRadioGroup) setPPDFromRadioGroup(control, item);
  updateUIControl(item, control, static_cast<int>(value));
}

void UI_PrismarDialogBase::show() {
  if (!mWindow) return;
  WindowClass windowClass = 0;
  GetWindowClass(mWindow, &windowClass);
  if (mParent && (windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass)) {
    ShowSheetWindow(mWindow, mParent);
  } else {
    ShowWindow(mWindow);
    SelectWindow(mWindow);
  }
}

void UI_PrismarDialogBase::hide() {
  if (!mWindow || !ZKIIsValidWindow(mWindow)) return;
  WindowClass windowClass = 0;
  GetWindowClass(mWindow, &windowClass);
  if (windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass) HideSheetWindow(mWindow);
  else HideWindow(mWindow);
}

void UI_PrismarDialogBase::runModal() {
  if (!mWindow) return;
  mModal = true;
  RunAppModalLoopForWindow(mWindow);
  mModal = false;
}

void UI_PrismarDialogBase::endModal() {
  if (mModal && mWindow && ZKIIsValidWindow(mWindow)) QuitAppModalLoopForWindow(mWindow);
}

void UI_PrismarDialogBase::onCancel() {
  removeEventHandler();
  endModal();
}

void UI_PrismarDialogBase::onOK() {
  removeEventHandler();
  endModal();
}

void UI_PrismarDialogBase::setStandardButtonTitles() {
  struct {
    OSType signature;
    CFStringRef key;
  } const buttons[] = {{ZKI_FOURCC('o', 'k', ' ', ' '), CFSTR("OK")}, {ZKI_FOURCC('c', 'a', 'n', 'c'), CFSTR("Cancel")}};
  for (auto const& b : buttons) {
    ControlRef button = getControlByID(b.signature, 0);
    if (!button) continue;
    CFStringRef title = PDEBundle::GetLocalizedCFStringFromFile(b.key, CFSTR("Dialogs"));
    if (title) {
      ControlUtils::SetControlTitle(button, title);
      CFRelease(title);
    }
  }
}
