/*
 * Builds the progress window from the bundle's nib, finds its caption control and keeps both for
 * setCaption; the destructor then removes the event handler, disposes of the window and releases
 * the nib, in that order.
 */
#include "UI_ProgressDialog.h"

#include "ControlUtils.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "PDEBundle.h"

UI_ProgressDialog::UI_ProgressDialog(WindowRef parent, CFStringRef caption)
    : UI_DialogWait(parent), mNib(nullptr), mCaption(nullptr) {
  CFBundleRef bundle = PDEBundle::GetBundle();
  // Any failure here leaves the window unset, so isValid() reports false and setCaption does
  // nothing.
  if (!bundle || CreateNibReferenceWithCFBundle(bundle, CFSTR("BidiUI"), &mNib) != noErr) {
    mNib = nullptr;
    return;
  }
  WindowRef window = nullptr;
  if (CreateWindowFromNib(mNib, kProgressDialogWindow, &window) != noErr || !window) return;
  setWindow(window);
  setStandardButtonTitles();
  installEventHandler(window);
  mCaption = getControlByID(kProgressCaptionSignature, kProgressCaptionID);
  setCaption(caption);
}

UI_ProgressDialog::~UI_ProgressDialog() {
  removeEventHandler();
  if (mWindow) {
    // A visible sheet is hidden from its parent before its window is disposed of.
    if (IsSheetWindow(mWindow) && IsWindowVisible(mWindow)) HideSheetWindow(mWindow);
    DisposeWindow(mWindow);
  }
  mWindow = nullptr;
  if (mNib) DisposeNibReference(mNib);
  mNib = nullptr;
}

void UI_ProgressDialog::setCaption(CFStringRef caption) {
  if (!mCaption) return;
  ControlUtils::SetControlTitle(mCaption, caption ? caption : CFSTR(""));
  if (mWindow && IsWindowVisible(mWindow)) Draw1Control(mCaption);
}
