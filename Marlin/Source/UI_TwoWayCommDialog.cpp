/*
 * Runs a modal prompt in which the user enters the server address for the two-way link, beside the
 * printer's name. The constructor stores the printer name and the starting address, then
 * InitializeUI loads the window from the plug-in's nib, finds the two fields and sets the labels;
 * mValid records whether that worked. waitforResults fills the fields in show and blocks in
 * waitForUser until onOK or onCancel sets the result. onOK copies the field into mServerName, so
 * mServerName holds the address both going in and coming out. validateInput checks the field with
 * validateAddress and alerts the user on refusal, and ShowTwoWayCommDialog bundles the whole
 * sequence.
 */
#include "UI_TwoWayCommDialog.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "CarbonCore/Misc.h"
#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "MarlinText.h"
#include "PDEBundle.h"
#include "UI_ZKIAlert.h"

namespace {

// Second line in the small font, Cancel shown.
const unsigned long kAlertFlags = 514;

// Pairs a control's signature with the key of its localized text and an optional font size, for
// the label table InitializeUI walks.
struct StaticText {
  OSType signature;
  CFStringRef key;
  SInt16 size;  // -1: as the nib has it
};

}  // namespace

UI_TwoWayCommDialog::UI_TwoWayCommDialog(WindowRef parent, char const* address, CFStringRef printer,
                                         bool allowEmpty)
    : UI_DialogWait(parent), mNib(nullptr), mAddressField(nullptr), mPrinterField(nullptr),
      mServerName{0}, mPrinterName(nullptr), mValid(false), mAllowEmpty(allowEmpty) {
  setResult(0);
  setPrinterName(printer);
  setServerName(address);
  // mValid stays false when any step of InitializeUI fails; ShowTwoWayCommDialog then returns
  // without showing anything, and the destructor still disposes whatever nib or window was
  // created.
  mValid = InitializeUI();
}

UI_TwoWayCommDialog::~UI_TwoWayCommDialog() {
  // The event handler is removed before the window it was installed on is disposed.
  removeEventHandler();
  if (mNib) DisposeNibReference(mNib);
  if (mWindow) DisposeWindow(mWindow);
  mWindow = nullptr;
  if (mPrinterName) CFRelease(mPrinterName);
}

void UI_TwoWayCommDialog::setServerName(char const* address) {
  // An address of kServerNameSize characters or more, like a null one, leaves the name empty
  // rather than truncated: a 300-character text gives "".
  mServerName[0] = '\0';
  if (address && strlen(address) < sizeof mServerName) strcpy(mServerName, address);
}

void UI_TwoWayCommDialog::setPrinterName(CFStringRef printer) {
  // The new name is retained before the old one is released, so passing the object already held
  // keeps it alive.
  CFStringRef name = printer ? static_cast<CFStringRef>(CFRetain(printer)) : CFSTR("");
  if (mPrinterName) CFRelease(mPrinterName);
  mPrinterName = name;
}

bool UI_TwoWayCommDialog::InitializeUI() {
  // Each failing step returns false at once; a nib or window already created is left for the
  // destructor.
  if (!PDEBundle::isInitialized()) return false;
  if (CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("BidiUI"), &mNib) != noErr)
    return false;
  WindowRef window = nullptr;
  if (CreateWindowFromNib(mNib, CFSTR("Two Way Communcations"), &window) != noErr || !window)
    return false;
  setWindow(window);
  setStandardButtonTitles();
  mAddressField = getControlByID(kTwoWayAddressField, 0);
  mPrinterField = getControlByID(kTwoWayPrinterField, 0);
  if (!mAddressField || !mPrinterField) return false;
  CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("TWO_WAY_TITLE"));
  if (title) {
    SetWindowTitleWithCFString(mWindow, title);
    CFRelease(title);
  }
  installEventHandler(mWindow);
  const StaticText texts[] = {
      {ZKI_FOURCC('p', 'n', 'c', 'p'), CFSTR("PRINTER_NAME"), -1},
      {ZKI_FOURCC('p', 'a', 'c', 'p'), CFSTR("PRINTER_ADDR"), -1},
      {ZKI_FOURCC('p', 'd', 'c', 'p'), CFSTR("IP_OR_DNS_NAME"), 11},
      {ZKI_FOURCC('p', 't', 'i', 't'), CFSTR("ENTER_TWO_WAY"), -1},
      {ZKI_FOURCC('p', 'r', 'e', 's'), CFSTR("NO_IP_ADDRESS"), 11},
  };
  // Labels missing from the nib are skipped; only a size above zero changes the font size, and the
  // -1 entries keep the nib's font.
  for (const StaticText& t : texts) {
    ControlRef control = getControlByID(t.signature, 0);
    if (!control) continue;
    CFStringRef text = BidiString(t.key);
    if (text) {
      ControlUtils::SetControlTitle(control, text);
      CFRelease(text);
    }
    if (t.size > 0) setFontInfo(control, -1, t.size, -1);
  }
  return true;
}

// out must hold kServerNameSize bytes; it is emptied first so every return leaves a terminated
// string.
bool UI_TwoWayCommDialog::readAddressField(char* out) const {
  out[0] = '\0';
  if (!mAddressField) return false;
  CFStringRef text = nullptr;
  // A field whose text cannot be fetched reads as empty and counts as fitting, so validateInput
  // treats it like an empty entry.
  if (GetControlData(mAddressField, kControlEntireControl, kControlEditTextCFStringTag,
                     sizeof text, &text, nullptr) != noErr || !text)
    return true;  // an empty field
  // The conversion fails when the text needs more than kServerNameSize - 1 bytes in the
  // application encoding or cannot be represented in it; the partial output is then cleared.
  bool ok = CFStringGetCString(text, out, kServerNameSize, ApplicationEncoding());
  CFRelease(text);
  if (!ok) out[0] = '\0';
  return ok;
}

void UI_TwoWayCommDialog::show() {
  // A printer name too long for its line ends with an ellipsis.
  if (mPrinterField) SetControlTextFitting(mPrinterField, mPrinterName);
  if (mAddressField) {
    CFStringRef address = CreateApplicationString(mServerName);
    CFStringRef shown = address ? address : CFSTR("");
    SetControlData(mAddressField, kControlEntireControl, kControlEditTextCFStringTag, sizeof shown, &shown);
    if (address) CFRelease(address);
    ActivateControl(mAddressField);
    SetKeyboardFocus(mWindow, mAddressField, kControlFocusNextPart);
  }
  UI_DialogWait::show();
}

void UI_TwoWayCommDialog::onOK() {
  setResult(kDialogResultOK);
  char typed[kServerNameSize];
  // When the field cannot be read, mServerName keeps its previous value; typed has the same size
  // as mServerName.
  if (readAddressField(typed)) strcpy(mServerName, typed);
  hide();
  UI_DialogWait::onOK();
}

void UI_TwoWayCommDialog::onCancel() {
  setResult(kDialogResultCancel);
  hide();
  UI_DialogWait::onCancel();
}

bool UI_TwoWayCommDialog::validateAddress(char const* text) {
  if (!text || strlen(text) > kMaxAddressLength) return false;
  bool digitsAndDots = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (!isalpha(*p) && !isdigit(*p) && *p != '-' && *p != '.') return false;
    if (!isdigit(*p) && *p != '.') digitsAndDots = false;
  }
  // The labels between the dots.
  int labels = 0;
  // Each pass measures one label up to the next dot; a trailing dot, two dots in a row or an empty
  // text give a zero-length label, so "host." and "a..b" are refused.
  for (char const* label = text; label; ++labels) {
    char const* end = strchr(label, '.');
    size_t length = end ? static_cast<size_t>(end - label) : strlen(label);
    if (length == 0 || length > kMaxLabelLength || label[0] == '-' || label[length - 1] == '-') return false;
    // An IPv4 address: each of its numbers from 0 to 255, written without a
    // leading zero (the lookup would read "010" as the octal 8).
    if (digitsAndDots && (length > 3 || atoi(label) > 255 || (length > 1 && label[0] == '0'))) return false;
    label = end ? end + 1 : nullptr;
  }
  // A digits-and-dots text needs exactly four labels ("1.2.3" fails); a name with any letter or
  // '-' may have any number.
  return !digitsAndDots || labels == 4;
}

int UI_TwoWayCommDialog::validateInput() {
  char typed[kServerNameSize];
  // A text too long for the buffer is refused as an invalid address.
  bool fits = readAddressField(typed);
  if (fits && typed[0] != '\0' && validateAddress(typed)) return 1;
  CFStringRef line1 = nullptr;
  if (fits && typed[0] == '\0') {
    // An empty field passes silently when the caller allowed it; otherwise a beep and the
    // not-configured message.
    if (mAllowEmpty) return 1;
    SysBeep(1);
    line1 = BidiString(CFSTR("IP_NOT_CONFIG"));
  } else {
    line1 = BidiString(CFSTR("INVALID_IP_ADDRESS"));
  }
  // The alert takes over both texts.
  UInt32 answer = UI_ZKIAlert::TellUser(line1, BidiString(CFSTR("PRESS_OKAY")), kAlertFlags,
                                        mWindow, nullptr, nullptr);
  // Cancel in the alert becomes -1; any other answer returns 0, so the dialog stays open for
  // another try.
  return answer == kDialogResultCancel ? -1 : 0;
}

UInt32 UI_TwoWayCommDialog::waitforResults(char* out) {
  setResult(0);
  show();
  waitForUser();
  // out is written only on OK and must hold kServerNameSize bytes.
  if (getResult() == kDialogResultOK && out) strcpy(out, mServerName);
  return getResult();
}

bool UI_TwoWayCommDialog::ShowTwoWayCommDialog(char const* address, CFStringRef printer, char* out,
                                               WindowRef parent, bool allowEmpty) {
  if (!out) return false;
  // The dialog lives on the stack and is destroyed, with its window and nib, when this returns.
  UI_TwoWayCommDialog dialog(parent, address, printer, allowEmpty);
  if (!dialog.isValid()) return false;
  return dialog.waitforResults(out) == kDialogResultOK;
}
