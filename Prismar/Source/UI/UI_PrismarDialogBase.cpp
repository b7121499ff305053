/*
 * Base for the Prismar dialogs: it owns one window and one Carbon event handler on it, shows the
 * window as a sheet or a plain window, and runs an app-modal loop. Items are tied to controls in
 * two ways: ItemOfControl reads an item pointer from a control's refcon, and radio buttons carry
 * their option index in theirs. The fill helpers load popups, check boxes and radio groups from an
 * item, and the setPPDFrom helpers write a control's state back. Every write of an item's value
 * through the setters sets mChanged. The destructor removes the handler before it disposes of the
 * window.
 */
#include "UI_PrismarDialogBase.h"

#include <initializer_list>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CarbonCore/TextEncodingConverter.h"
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

// The handler goes first, since removeEventHandler calls RemoveEventHandler only while the window
// is still valid.
UI_PrismarDialogBase::~UI_PrismarDialogBase() {
  removeEventHandler();
  disposeWindow();
}

// A running modal loop is ended first, and a visible sheet is hidden before disposal. mWindow is
// cleared in every case, so a second call does nothing.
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

// Replaces any earlier handler and passes this as the user data. Returns paramErr when there is no
// window.
OSStatus UI_PrismarDialogBase::installHandler(EventHandlerProcPtr handler, UInt32 count, EventTypeSpec const* events) {
  if (!mWindow) return paramErr;
  removeEventHandler();
  mHandlerProc = NewEventHandlerUPP(handler);
  return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, count, events, this, &mHandler);
}

// When the window is already gone, the handler ref is simply forgotten; the UPP is disposed either
// way.
void UI_PrismarDialogBase::removeEventHandler() {
  if (mHandler && mWindow && ZKIIsValidWindow(mWindow)) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mHandlerProc) DisposeEventHandlerUPP(mHandlerProc);
  mHandlerProc = nullptr;
}

ControlRef UI_PrismarDialogBase::getControlByID(OSType signature, SInt32 id) const {
  return FindControlInWindow(mWindow, signature, id);
}

// Meaningful only for controls whose refcon holds an item pointer, not for radio buttons, whose
// refcon holds an index.
PrismarItem* UI_PrismarDialogBase::ItemOfControl(ControlRef control) {
  return control ? reinterpret_cast<PrismarItem*>(GetControlReference(control)) : nullptr;
}

// The menu gets one entry per option name, up to the first null name or failed conversion.
// Example: three names give the range 1 to 3 and the item's value. With no menu the range is 0 to
// 0.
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

namespace {

// Pixels between two radio buttons of a group.
const SInt16 kRadioButtonGap = 5;

// Lays the buttons out side by side across the group, each titled with its
// name: the same width for each when every name fits it, else each as wide
// as its name needs and the room left shared out when all of them fit the
// group together; when they do not, the same width for each and the longer
// names end with an ellipsis.
void LayOutRadioButtons(ControlRef group, std::vector<ControlRef> const& buttons,
                        std::vector<CFStringRef> const& names) {
  // Example: a group 300 wide with three buttons gives room 290 and share 96. Needs of 60, 140 and
  // 70 total 270, so the buttons are sized by need with spare 6. Their widths become 66, 146 and
  // 76, at lefts 0, 71 and 222.
  Rect area;
  GetControlBounds(group, &area);
  SInt32 count = static_cast<SInt32>(buttons.size());
  if (count == 0) return;
  SInt32 room = (area.right - area.left) - (count - 1) * kRadioButtonGap;
  SInt32 share = room / count;
  std::vector<SInt32> needs;
  SInt32 total = 0, widest = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    needs.push_back(ControlTextWidth(buttons[i], names[i]) + kZKICheckBoxTextLeft);
    total += needs.back();
    widest = std::max(widest, needs.back());
  }
  // Sizing by need applies only when some name outgrows the equal share and yet all of them fit
  // together.
  bool byNeed = widest > share && total <= room;
  SInt32 spare = byNeed ? (room - total) / count : 0;
  SInt32 left = area.left;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Rect bounds;
    GetControlBounds(buttons[i], &bounds);
    bounds.left = static_cast<SInt16>(left);
    bounds.right = static_cast<SInt16>(left + (byNeed ? needs[i] + spare : share));
    SetControlBounds(buttons[i], &bounds);
    SetControlTextFitting(buttons[i], names[i]);
    left = bounds.right + kRadioButtonGap;
  }
}

}  // namespace

// Buttons are matched to option names by their 1-based index. A button with a name is shown and
// keeps its index in its refcon; a button without one is hidden with refcon 0 and is left out of
// the layout. The button whose index equals the item's value is switched on.
void UI_PrismarDialogBase::fillRadioGroup(PrismarItem* item, ControlRef control) {
  if (!item || !control) return;
  UInt16 count = 0;
  CountSubControls(control, &count);
  std::vector<ControlRef> shown;
  std::vector<CFStringRef> names;
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(control, i, &button) != noErr || !button) continue;
    char const* name = item->getNthItemName(i);
    CFStringRef text = name ? CFStringCreateWithCString(nullptr, name, GetApplicationTextEncoding()) : nullptr;
    // A name the encoding cannot read still keeps its button, with an empty title.
    if (name && !text) text = CFStringCreateCopy(nullptr, CFSTR(""));  // a name the encoding does not read
    if (text) {
      shown.push_back(button);
      names.push_back(text);
      SetControlReference(button, reinterpret_cast<SRefCon>(static_cast<intptr_t>(i)));
      SetControlVisibility(button, true, true);
    } else {
      SetControlReference(button, 0);
      SetControlVisibility(button, false, false);
    }
    SetControl32BitValue(button, static_cast<unsigned long>(i) == item->getValue() ? 1 : 0);
  }
  // A name longer than its button ends with an ellipsis.
  LayOutRadioButtons(control, shown, names);
  // Each string created above is released once the layout is done.
  for (CFStringRef name : names) CFRelease(name);
  SetControl32BitValue(control, static_cast<SInt32>(item->getValue()));
}

// Case-insensitive; a null keyword gives false.
bool UI_PrismarDialogBase::checkForBooleanValue(char const* keyword, bool on) {
  if (!keyword) return false;
  if (on) return strcasecmp(keyword, "ON") == 0 || strcasecmp(keyword, "True") == 0;
  return strcasecmp(keyword, "OFF") == 0 || strcasecmp(keyword, "False") == 0;
}

// The 1-based position of the first keyword that matches, ignoring case, becomes the value.
// Example: with keywords "None" and "True", "true" sets 2. Without a match nothing changes and the
// result is false.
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

// ON and OFF are tried first, then True and False.
bool UI_PrismarDialogBase::setPPDControlOnOff(PrismarItem* item, bool on) {
  return setByValueKeyword(item, on ? "ON" : "OFF") || setByValueKeyword(item, on ? "True" : "False");
}

// The buffer needs 256 bytes: the keyword is cut to 255 characters. Returns the length copied, or
// 0 with an empty buffer when there is no nth keyword.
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

// Values below 1 are ignored, because a popup with no entries holds 0.
void UI_PrismarDialogBase::setPPDFromPopup(PrismarItem* item, long value) {
  if (!item || value < 1) return;
  item->setValue(static_cast<unsigned long>(value));
  mChanged = true;
}

// Reads the option index that fillRadioGroup stored in the selected button; a group with no
// selection, or a hidden button (refcon 0), changes nothing.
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

// The value is used only for popups. updateUIControl is then called with it, whatever the
// control's kind.
void UI_PrismarDialogBase::setPPDFromControl(ControlRef control, PrismarItem* item, long value) {
  if (!control || !item) return;
  ControlKind kind = {0, 0};
  GetControlKind(control, &kind);
  if (kind.kind == kControlKindPopupButton) setPPDFromPopup(item, value);
  else if (kind.kind == kControlKindCheckBox) setPPDFromCheckBox(control, item);
  else if (kind.kind == kControlKindRadioGroup) setPPDFromRadioGroup(control, item);
  updateUIControl(item, control, static_cast<int>(value));
}

// A sheet-class window with no parent is shown and selected as an ordinary window.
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

// Blocks until endModal quits the loop. mModal stays true during the loop so that disposeWindow
// can end it.
void UI_PrismarDialogBase::runModal() {
  if (!mWindow) return;
  mModal = true;
  RunAppModalLoopForWindow(mWindow);
  mModal = false;
}

void UI_PrismarDialogBase::endModal() {
  if (mModal && mWindow && ZKIIsValidWindow(mWindow)) QuitAppModalLoopForWindow(mWindow);
}

// onCancel and onOK do the same here: remove the handler, then leave the modal loop.
void UI_PrismarDialogBase::onCancel() {
  removeEventHandler();
  endModal();
}

void UI_PrismarDialogBase::onOK() {
  removeEventHandler();
  endModal();
}

// The OK ('ok  ') and Cancel ('canc') buttons, id 0, get their titles from the Dialogs strings. A
// missing button or string leaves the title as it is.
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
