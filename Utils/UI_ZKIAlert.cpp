/*
 * Builds an alert window from the AlertUI nib, fills in its text and buttons, and runs it through
 * UI_DialogWait's modal loop. Both constructors store the line texts and call initRefs. initRefs
 * picks one of four nib windows by the number of lines and by whether the alert is a sheet,
 * installs the command handler, and marks the alert initialized only if every step succeeded. Each
 * TellUser builds an alert on the stack and hands it to Run, which shows it and waits only when it
 * is initialized. The destructor removes the handler, disposes of the window and nib, and releases
 * both lines.
 */
#include "UI_ZKIAlert.h"

#include <cstdio>

#include "CarbonCore/TextEncodingConverter.h"
#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "PDEBundle.h"

namespace {
const SInt16 kSmallTextSize = 11;

CFStringRef CreateFromCString(char const* text) {
  // A null text stays null, so a missing second line gives the one-line layout; the strings made
  // here are owned by the alert.
  if (text == nullptr) return nullptr;
  return CFStringCreateWithCString(nullptr, text, GetApplicationTextEncoding());
}
}  // namespace

UI_ZKIAlert::UI_ZKIAlert(CFStringRef line1, CFStringRef line2, unsigned long flags,
                         WindowRef parent, CFStringRef okTitle, CFStringRef cancelTitle)
    : UI_DialogWait(parent), mNib(nullptr), mInitialized(false), mLine2(line2), mLine1(line1) {
  initRefs(flags, okTitle, cancelTitle);
}

UI_ZKIAlert::UI_ZKIAlert(char const* line1, char const* line2, unsigned long flags,
                         WindowRef parent)
    : UI_DialogWait(parent),
      mNib(nullptr),
      mInitialized(false),
      mLine2(CreateFromCString(line2)),
      mLine1(CreateFromCString(line1)) {
  initRefs(flags, nullptr, nullptr);
}

UI_ZKIAlert::~UI_ZKIAlert() {
  // The handler goes before the window, because it is installed on the window's event target.
  removeEventHandler();
  if (mWindow != nullptr) DisposeWindow(mWindow);
  mWindow = nullptr;
  if (mNib != nullptr) DisposeNibReference(mNib);
  if (mLine1 != nullptr) CFRelease(mLine1);
  if (mLine2 != nullptr) CFRelease(mLine2);
}

void UI_ZKIAlert::initRefs(unsigned long flags, CFStringRef okTitle, CFStringRef cancelTitle) {
  // Without a first line or an initialized bundle nothing is built and mInitialized stays false,
  // so Run answers kAlertNotShown.
  if (mLine1 == nullptr || !PDEBundle::isInitialized()) return;
  if (CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("AlertUI"), &mNib) != noErr) {
    mNib = nullptr;
    return;
  }
  bool twoLines = mLine2 != nullptr;
  // A parent that is itself a sheet gets a plain dialog; a document-window parent with a second
  // line gives "Two Line Sheet".
  bool asSheet = mParent != nullptr && !IsSheetWindow(mParent);
  CFStringRef name = asSheet ? (twoLines ? CFSTR("Two Line Sheet") : CFSTR("One Line Sheet"))
                             : (twoLines ? CFSTR("Two Line") : CFSTR("One Line"));
  WindowRef window = nullptr;
  if (CreateWindowFromNib(mNib, name, &window) != noErr || window == nullptr) {
    // The nib stays referenced on this path; the destructor disposes of it.
    fprintf(stderr, "UI_ZKIAlert : Unable to get Window fron NIB.\n");
    return;
  }
  mWindow = window;
  installEventHandler(window);
  // The standard titles are set first, so a custom okTitle or cancelTitle given afterwards
  // overrides them.
  setStandardButtonTitles();
  if (flags & kAlertHideCancel) HideControl(getControlByID(kDialogCancelSignature, 0));
  if (okTitle != nullptr)
    SetControlTitleWithCFString(getControlByID(kDialogOKSignature, 0), okTitle);
  if (cancelTitle != nullptr)
    SetControlTitleWithCFString(getControlByID(kDialogCancelSignature, 0), cancelTitle);

  ControlRef text1 = getControlByID(kAlertTextSignature, 1);
  if (text1 != nullptr) {
    ControlUtils::SetControlTitle(text1, mLine1);
    if (flags & kAlertLine1Small) setFontInfo(text1, 0, kSmallTextSize, 0);
  }
  ControlRef text2 = getControlByID(kAlertTextSignature, 2);
  // In a one-line alert the second text control is left as the nib made it.
  if (text2 != nullptr && mLine2 != nullptr) {
    ControlUtils::SetControlTitle(text2, mLine2);
    if (flags & kAlertLine2Small) setFontInfo(text2, 0, kSmallTextSize, 0);
  }
  mInitialized = true;
}

UInt32 UI_ZKIAlert::Run(UI_ZKIAlert& alert) {
  // An alert that was not built is never shown, so no modal loop runs on a null window.
  if (!alert.isInitialized()) return kAlertNotShown;
  alert.show();
  alert.waitForUser();
  return alert.getResult();
}

UInt32 UI_ZKIAlert::TellUser(CFStringRef text, unsigned long flags, WindowRef parent,
                             CFStringRef okTitle) {
  // The alert lives on the stack for the whole modal loop and is destroyed, releasing its lines,
  // when TellUser returns.
  UI_ZKIAlert alert(text, nullptr, flags, parent, okTitle, nullptr);
  return Run(alert);
}

UInt32 UI_ZKIAlert::TellUser(CFStringRef text1, CFStringRef text2, unsigned long flags,
                             WindowRef parent, CFStringRef okTitle, CFStringRef cancelTitle) {
  UI_ZKIAlert alert(text1, text2, flags, parent, okTitle, cancelTitle);
  return Run(alert);
}

UInt32 UI_ZKIAlert::TellUser(char const* text, unsigned long flags, WindowRef parent) {
  UI_ZKIAlert alert(text, nullptr, flags, parent);
  return Run(alert);
}

UInt32 UI_ZKIAlert::TellUser(char const* text1, char const* text2, unsigned long flags,
                             WindowRef parent) {
  UI_ZKIAlert alert(text1, text2, flags, parent);
  return Run(alert);
}
