// Standard alerts of the headless toolbox. An alert has a window (movable
// alert class) with its message, explanation and up to three buttons;
// RunStandardAlert runs it modally, answers the button pressed and disposes
// of it. Headless, the press comes from the driver's scripted answers
// (ZKITestDriver.h: an answer for the window name "alert" or for a window
// name found in the alert's text); unanswered alerts press the default
// button. Every alert shown is logged for tests.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

typedef SInt16 AlertType;
enum { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
typedef SInt16 DialogItemIndex;
enum {
  kAlertStdAlertOKButton = 1,
  kAlertStdAlertCancelButton = 2,
  kAlertStdAlertOtherButton = 3,
  kAlertStdAlertHelpButton = 4
};
enum { kStdOkItemIndex = 1, kStdCancelItemIndex = 2, ok = 1, cancel = 2 };
enum { kStdCFStringAlertVersionOne = 1 };
enum { kWindowDefaultPosition = 0, kWindowAlertPositionParentWindowScreen = 0x700A };

// A null text is "no such button" except for defaultText, where null gives
// the standard "OK"; (CFStringRef)-1 (kAlertDefaultOKText and friends) gives
// the standard title.
#define kAlertDefaultOKText ((CFStringRef)(intptr_t)-1)
#define kAlertDefaultCancelText ((CFStringRef)(intptr_t)-1)
#define kAlertDefaultOtherText ((CFStringRef)(intptr_t)-1)

struct AlertStdCFStringAlertParamRec {
  UInt32 version;
  Boolean movable;
  Boolean helpButton;
  CFStringRef defaultText;
  CFStringRef cancelText;
  CFStringRef otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
  OptionBits flags;
};
typedef AlertStdCFStringAlertParamRec* AlertStdCFStringAlertParamPtr;

// Pascal-string form for the old StandardAlert.
struct AlertStdAlertParamRec {
  Boolean movable;
  Boolean helpButton;
  void* filterProc;
  ConstStringPtr defaultText;
  ConstStringPtr cancelText;
  ConstStringPtr otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
};

typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRef theEvent,
                                      DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamPtr param,
                                                  UInt32 version);
// param null: an OK button only.
ZKI_EXPORT OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error,
                                        CFStringRef explanation,
                                        const AlertStdCFStringAlertParamRec* param,
                                        DialogRef* outAlert);
ZKI_EXPORT OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filterProc,
                                     DialogItemIndex* outItemHit);
ZKI_EXPORT OSErr StandardAlert(AlertType alertType, ConstStr255Param error,
                               ConstStr255Param explanation, const AlertStdAlertParamRec* param,
                               SInt16* outItemHit);
ZKI_EXPORT WindowRef GetDialogWindow(DialogRef dialog);
ZKI_EXPORT void DisposeDialog(DialogRef dialog);
ZKI_EXTERN_C_END
