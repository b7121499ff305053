// Base of the nib-based modal dialogs, shown as an application-modal
// dialog or as a sheet on a parent window.
//
// The dialog's command handler answers the OK button ('ok  ') and the
// Cancel button ('not!'): Cancel ends the dialog at once; OK asks
// validateInput(), whose answer 1 ends the dialog with OK, -1 with Cancel,
// and anything else keeps it open. waitForUser() runs the modal loop until
// the dialog ends; getResult() then tells how.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIToolboxTypes.h"

enum {
  kDialogResultOK = ZKI_FOURCC('o', 'k', ' ', ' '),
  kDialogResultCancel = ZKI_FOURCC('n', 'o', 't', '!'),
  kDialogOKSignature = ZKI_FOURCC('o', 'k', ' ', ' '),
  kDialogCancelSignature = ZKI_FOURCC('c', 'a', 'n', 'c')
};

class UI_DialogWait {
 public:
  explicit UI_DialogWait(WindowRef parent);
  // Removes the handler and disposes of its routine. The window belongs to
  // the subclass.
  virtual ~UI_DialogWait();

  UI_DialogWait(const UI_DialogWait&) = delete;
  UI_DialogWait& operator=(const UI_DialogWait&) = delete;

  // 1 (valid) in the base; see above for the other answers.
  virtual int validateInput();
  // Enable (true) or disable (false) the OK or the Cancel button.
  virtual void enableOK(bool enable);
  virtual void enableCancel(bool enable);
  // Hide, set the result ('not!' / 'ok  '), stop waiting and leave the
  // modal loop.
  virtual void onCancel();
  virtual void onOK();
  // A sheet window with a parent is shown as a sheet of it; any other
  // window is selected and shown.
  virtual void show();
  virtual void hide();

  // Installs the command handler on the window's event target, once.
  OSStatus installEventHandler(WindowRef window);
  // Removes the handler (before the window goes).
  void removeEventHandler();
  // Runs the modal loop on the dialog window.
  OSStatus waitForUser();
  // 'ok  ', 'not!', or 0 while the dialog has not ended.
  UInt32 getResult() const { return mResult; }
  bool isWaiting() const { return mWaiting; }
  WindowRef getWindow() const { return mWindow; }
  void setWindow(WindowRef window) { mWindow = window; }
  WindowRef getParent() const { return mParent; }

  // The window's control, or null.
  ControlRef getControlByID(OSType signature, SInt32 id) const;
  // OK and Cancel get the titles "OK" and "Cancel" of the strings table
  // "Dialogs"; OK then grows to the right and Cancel to the left to fit.
  void setStandardButtonTitles();
  // Sets each value that is not negative in the control's font style
  // record (font 0x1, size 0x4, face 0x2), keeping the other settings. -50
  // for a null control.
  OSStatus setFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 face);

  // Whether the window's class is a sheet class (11 or 15).
  static bool IsSheetWindow(WindowRef window);

 protected:
  static OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  void setResult(UInt32 result);

  WindowRef mWindow;
  UInt32 mResult;
  WindowRef mParent;
  bool mWaiting;
  EventHandlerRef mHandler;
  EventHandlerUPP mHandlerUPP;
};
