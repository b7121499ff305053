/*
 * Builds and runs the two-way link strip. The constructor makes a hidden user pane, and initialize
 * lays out the check box, separator, caption, address and configure button inside it; the panel is
 * valid only when every step succeeded. Hits on the check box go through handleBiDi to
 * switchBidiMode, and hits on the button go to the address dialog. Both record change bits in
 * mChanged and post commands to the window. Turning the link on with no address runs the dialog,
 * and a cancel turns it back off.
 */
#include "UI_IPAddressPanel.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "CustomCarbonEvent.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/Controls.h"
#include "MarlinText.h"
#include "PDEBundle.h"
#include "UI_DialogWait.h"
#include "UI_TwoWayCommDialog.h"
#include "UI_ZKIAlert.h"

UI_IPAddressPanel::UI_IPAddressPanel(WindowRef window, ControlRef parent, Rect bounds,
                                     char const* address, CFStringRef printer, bool linkOn,
                                     bool visible, bool withCheckBox)
    : mAddress(nullptr), mPrinterName(nullptr), mLinkOn(linkOn && address && *address),
      mValid(false), mAddressText(nullptr), mCheckBox(nullptr), mCaption(nullptr),
      mSeparator(nullptr), mConfigButton(nullptr), mUserPane(nullptr), mBounds(bounds),
      mWindow(window), mDialog(nullptr), mChanged(0), mWithCheckBox(withCheckBox) {
  // Each side moves in by 2, so bounds 300 wide become 296; the minimum width in initialize
  // applies to this inset size.
  InsetRect(&mBounds, 2, 2);
  if (!window) return;
  ControlRef root = nullptr;
  // Embedding needs a root control in the window, so one is created when the window has none.
  if (GetRootControl(window, &root) != noErr || !root) CreateRootControl(window, &root);
  if (CreateUserPaneControl(window, &mBounds, kControlSupportsEmbedding, &mUserPane) != noErr) {
    mUserPane = nullptr;
    return;
  }
  if (parent) EmbedControl(mUserPane, parent);
  // The pane stays hidden while it is built; show or hide at the end decides.
  HideControl(mUserPane);
  // On failure mValid stays false. Controls made so far stay embedded in the pane and go with it
  // in the destructor.
  if (!initialize()) return;
  // The address is set only after initialize. Its handleBiDi ran while mValid was false, so it
  // neither opened the dialog nor posted a command.
  if (address && *address) setIPAddress(address);
  else mLinkOn = false;
  if (printer) setPrinterName(printer);
  if (visible) show();
  else hide();
  mValid = true;
}

UI_IPAddressPanel::~UI_IPAddressPanel() {
  free(mAddress);
  if (mPrinterName) CFRelease(mPrinterName);
  // The user pane takes the controls embedded in it along.
  if (mUserPane && ZKIIsValidControl(mUserPane)) DisposeControl(mUserPane);
  delete mDialog;
}

bool UI_IPAddressPanel::isVisible() const {
  return mUserPane && IsControlVisible(mUserPane);
}

void UI_IPAddressPanel::show() {
  if (mUserPane) ShowControl(mUserPane);
}

void UI_IPAddressPanel::hide() {
  if (mUserPane) HideControl(mUserPane);
}

bool UI_IPAddressPanel::initialize() {
  if (!PDEBundle::isInitialized()) return false;
  const SInt16 T = mBounds.top, L = mBounds.left, B = mBounds.bottom, R = mBounds.right;
  const int W = R - L, H = B - T;
  if (W < kIPAddressPanelMinWidth || H < kIPAddressPanelMinHeight) return false;

  // 1. The check box, or a static text in its place.
  Rect r = {T, L, static_cast<SInt16>(T + 20), static_cast<SInt16>(L + W / 2)};
  CFStringRef title = BidiString(CFSTR("USE_BIDI"));
  OSStatus status;
  if (mWithCheckBox) {
    status = CreateCheckBoxControl(mWindow, &r, title, mLinkOn ? 1 : 0, true, &mCheckBox);
    if (status == noErr) {
      SetControlCommandID(mCheckBox, kBidiCheckBoxSignature);
      ControlID id = {kBidiCheckBoxSignature, kIPAddressPanelControlID};
      SetControlID(mCheckBox, &id);
      ControlUtils::SizeControl(mCheckBox, mWindow, true);
    }
  } else {
    status = CreateStaticTextControl(mWindow, &r, title, nullptr, &mCheckBox);
    // Without a check box, handleBiDi always sees the link as on.
    mLinkOn = true;
  }
  if (title) CFRelease(title);
  if (status != noErr || !mCheckBox) return false;
  EmbedControl(mCheckBox, mUserPane);

  // 2. The separator, from the check box to the right edge.
  GetControlBounds(mCheckBox, &r);
  // SizeControl may have changed the check box width, so the separator starts 5 pixels right of
  // the box's actual edge.
  Rect s = {T, static_cast<SInt16>(r.right + 5), static_cast<SInt16>(T + 20), R};
  if (CreateSeparatorControl(mWindow, &s, &mSeparator) != noErr) return false;
  EmbedControl(mSeparator, mUserPane);

  // 3. The caption, one line level with the address (a caption too long
  // for it ends with an ellipsis).
  Rect c = {static_cast<SInt16>(T + 25), L, static_cast<SInt16>(T + 45), static_cast<SInt16>(L + W / 3)};
  CFStringRef caption = BidiString(CFSTR("PRINTER_ADDR"));
  status = CreateStaticTextControl(mWindow, &c, CFSTR(""), nullptr, &mCaption);
  // The localized caption belongs to this code, so it is released on failure as well.
  if (status != noErr) {
    if (caption) CFRelease(caption);
    return false;
  }
  ControlUtils::setControlFontInfo(mCaption, -1, -1, -1, -1);
  if (caption) {
    SetControlTextFitting(mCaption, caption);
    CFRelease(caption);
  }
  EmbedControl(mCaption, mUserPane);

  // 4. The address.
  GetControlBounds(mCaption, &c);
  // The address runs from 5 pixels past the caption to 140 pixels from the right edge. For inset
  // bounds from 0 to 300 wide: the caption is 0–100, the address 105–160 and the button 160–300.
  Rect a = {static_cast<SInt16>(T + 25), static_cast<SInt16>(c.right + 5), static_cast<SInt16>(T + 45),
            static_cast<SInt16>(R - 140)};
  if (CreateStaticTextControl(mWindow, &a, CFSTR(""), nullptr, &mAddressText) != noErr) return false;
  EmbedControl(mAddressText, mUserPane);

  // 5. The configure button, level with the address.
  Rect b = {a.top, static_cast<SInt16>(R - 140), static_cast<SInt16>(a.top + 20), R};
  CFStringRef button = BidiString(CFSTR("CONFIG_BTN"));
  status = CreatePushButtonControl(mWindow, &b, button, &mConfigButton);
  if (button) CFRelease(button);
  if (status != noErr) return false;
  SetControlCommandID(mConfigButton, kConfigureButtonSignature);
  ControlID id = {kConfigureButtonSignature, kIPAddressPanelControlID};
  SetControlID(mConfigButton, &id);
  ControlUtils::SizeControl(mConfigButton, mWindow, false);
  EmbedControl(mConfigButton, mUserPane);

  // 6. The starting link state.
  handleBiDi();
  return true;
}

void UI_IPAddressPanel::showAddress() {
  if (!mAddressText) return;
  CFStringRef text = CreateApplicationString(mAddress);
  Rect bounds;
  GetControlBounds(mAddressText, &bounds);
  // Shortened in its middle, so that its end (the domain) stays readable.
  CFStringRef shown =
      text ? CreateTextFittingWidthInMiddle(mAddressText, text, static_cast<SInt16>(bounds.right - bounds.left))
           : nullptr;
  // With no address, or text that could not be made, the title is empty.
  ControlUtils::SetControlTitle(mAddressText, shown ? shown : CFSTR(""));
  if (shown) CFRelease(shown);
  if (text) CFRelease(text);
  Draw1Control(mAddressText);
}

void UI_IPAddressPanel::setIPAddress(char const* text) {
  // Copied before the old one goes: text may be the panel's own address.
  char* copy = text && *text ? strdup(text) : nullptr;
  free(mAddress);
  mAddress = copy;
  showAddress();
  // An open dialog gets the new name only when there is one.
  if (mAddress && mDialog) mDialog->setServerName(mAddress);
}

void UI_IPAddressPanel::setPrinterName(CFStringRef printer) {
  // The new string is retained before the old one is released, so passing the current name again
  // keeps it alive.
  if (printer) CFRetain(printer);
  if (mPrinterName) CFRelease(mPrinterName);
  mPrinterName = printer;
  if (printer && mDialog) mDialog->setPrinterName(printer);
}

bool UI_IPAddressPanel::setCheckBoxState(bool on) {
  if (!mWithCheckBox || !mCheckBox) return false;
  // Setting the value in code produces no hit event, so the link is switched here directly.
  SetControl32BitValue(mCheckBox, on ? 1 : 0);
  return handleBiDi();
}

void UI_IPAddressPanel::enableBidiUI(bool enable) {
  // Only the address and its caption follow the link state; the check box and the button stay
  // enabled.
  for (ControlRef c : {mAddressText, mCaption}) {
    if (!c) continue;
    if (enable) EnableControl(c);
    else DisableControl(c);
  }
}

bool UI_IPAddressPanel::IPAddressHasChanged(char* out) {
  // For example, mChanged 2 (link only switched on) returns false and clears the bits; 3 returns
  // true.
  if (mChanged == 0) return false;
  bool changed = (mChanged & kIPAddressChanged) != 0;
  if (changed && out) CopyBounded(out, kServerNameSize, mAddress);
  mChanged = 0;
  return changed;
}

bool UI_IPAddressPanel::handleBiDi() {
  // Without a check box the link counts as on.
  bool on = !mWithCheckBox || (mCheckBox && GetControl32BitValue(mCheckBox) != 0);
  return switchBidiMode(on);
}

bool UI_IPAddressPanel::switchBidiMode(bool on) {
  mLinkOn = on;
  UInt32 answer = 0;
  // Only a fully built panel with no address asks for one, and the dialog's answer then decides
  // the link.
  if (on && !mAddress && mValid) {
    answer = ShowTwoWayCommuncationsDialog();
    mLinkOn = answer == kDialogResultOK;
    // A refused dialog also unchecks the box, so the box matches the link.
    if (!mLinkOn && mWithCheckBox && mCheckBox) SetControl32BitValue(mCheckBox, 0);
  }
  enableBidiUI(mLinkOn);
  // A confirmed dialog has reported 'IPcm' already.
  if (answer != kDialogResultOK && mValid) postCommand(kBidiCommand);
  if (!mLinkOn) return false;
  // Bits pile up until IPAddressHasChanged or ResetState clears them.
  mChanged |= kBidiSwitchedOn;
  return true;
}

UInt32 UI_IPAddressPanel::ShowTwoWayCommuncationsDialog() {
  if (!mDialog) {
    mDialog = new UI_TwoWayCommDialog(mWindow, mAddress, mPrinterName, false);
  } else {
    // A dialog that could not be built is kept, and asked again.
    mDialog->setServerName(mAddress ? mAddress : "");
  }
  if (!mDialog->isValid()) return kDialogResultCancel;
  char typed[kServerNameSize] = {0};
  UInt32 result = mDialog->waitforResults(typed);
  if (result == kDialogResultOK) {
    // The dialog still exists here, so setIPAddress passes the typed name on to it before it is
    // deleted.
    setIPAddress(typed);
    mChanged |= kIPAddressChanged;
    postCommand(kIPAddressCommand);
  }
  // A dialog that was shown is always deleted; the next call builds a fresh one from the current
  // address and printer.
  delete mDialog;
  mDialog = nullptr;
  return result;
}

void UI_IPAddressPanel::postCommand(UInt32 command) {
  HICommand c = {};
  c.commandID = command;
  CustomCarbonEvent event(c, mWindow, kEventClassCommand, kEventCommandProcess);
  event.send(nullptr, kEventPriorityStandard);
}

void UI_IPAddressPanel::MSWordWorkaround(ControlRef control, UInt32& kind, OSStatus& result) {
  // Only clicks are taken over; other event kinds pass through unchanged.
  if (kind != kEventControlClick) return;
  ControlKind controlKind = {0, 0};
  GetControlKind(control, &controlKind);
  ControlPartCode part;
  if (controlKind.kind == kControlKindCheckBox) part = kControlCheckBoxPart;
  else if (controlKind.kind == kControlKindPushButton) part = kControlButtonPart;
  else return;
  // GetMouse returns coordinates local to the current port, so the port is switched to the
  // control's window and restored at the end.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(GetControlOwner(control));
  Rect bounds;
  GetControlBounds(control, &bounds);
  HiliteControl(control, part);
  Point where;
  // While the button is held, the highlight follows the pointer into and out of the control.
  while (StillDown()) {
    GetMouse(&where);
    HiliteControl(control, PtInRect(where, &bounds) ? part : 0);
  }
  GetMouse(&where);
  // A release inside turns the click into a hit, and a check box is toggled by hand. A release
  // outside marks the click handled without a hit.
  if (PtInRect(where, &bounds)) {
    kind = kEventControlHit;
    if (part == kControlCheckBoxPart)
      SetControl32BitValue(control, GetControl32BitValue(control) ? 0 : 1);
  } else {
    result = noErr;
  }
  HiliteControl(control, 0);
  SetPort(saved);
}

OSStatus UI_IPAddressPanel::HandleIPAddressPanelEvent(EventHandlerCallRef, EventRef event) {
  OSStatus result = eventNotHandledErr;
  // Only control events are taken, and only while the panel is visible.
  if (!event || !isVisible() || GetEventClass(event) != kEventClassControl) return result;
  ControlRef control = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                        nullptr, &control) != noErr ||
      !control)
    return result;
  ControlID id = {0, 0};
  // The control ID limits handling to this panel's check box and configure button.
  if (GetControlID(control, &id) != noErr || id.id != kIPAddressPanelControlID ||
      (id.signature != kBidiCheckBoxSignature && id.signature != kConfigureButtonSignature))
    return result;
  UInt32 kind = GetEventKind(event);
  MSWordWorkaround(control, kind, result);
  // A hit event sent directly and a click turned into a hit above take the same path.
  if (kind == kEventControlHit) {
    if (id.signature == kBidiCheckBoxSignature) handleBiDi();
    else ShowTwoWayCommuncationsDialog();
    result = noErr;
  }
  return result;
}

OSStatus UI_IPAddressPanel::IPAddressPanelEventHandler(EventHandlerCallRef callRef, EventRef event,
                                                       void* panel) {
  // The panel comes in as the handler's user data.
  if (panel) static_cast<UI_IPAddressPanel*>(panel)->HandleIPAddressPanelEvent(callRef, event);
  return eventNotHandledErr;
}

UInt32 UI_IPAddressPanel::TellPrinterListNotSaved(WindowRef window) {
  // The alert takes over both texts.
  CFStringRef line1 = BidiString(CFSTR("LIST_NOT_SAVED"));
  CFStringRef line2 = BidiString(CFSTR("LIST_NOT_SAVED_WHY"));
  // Without the first line no alert is shown, so the second line is released here because it is
  // not passed on.
  if (!line1) {
    if (line2) CFRelease(line2);
    return kAlertNotShown;
  }
  return UI_ZKIAlert::TellUser(line1, line2, kAlertHideCancel | kAlertLine2Small, window, nullptr, nullptr);
}
