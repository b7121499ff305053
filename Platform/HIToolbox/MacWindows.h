// Windows of the headless toolbox. A window has content bounds (global
// coordinates; moves and resizes are recorded and change nothing else), a
// class, a title, a visibility, an event target, a root control (made on
// demand), a default and a cancel button, a keyboard focus and a port.
// Control bounds are window-local. Main thread only, except
// GetWindowEventTarget, which any thread may call.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

enum {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kAltPlainWindowClass = 16,
  kDrawerWindowClass = 20
};

enum {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowCompositingAttribute = 1u << 19,
  kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4)
};

typedef UInt16 WindowRegionCode;
enum { kWindowStructureRgn = 32, kWindowContentRgn = 33, kWindowGlobalPortRgn = 40 };

enum {
  errInvalidWindowRef = -5600,
  errWindowNotFound = -5608,
  errWindowDoesNotHaveProxy = -5602,
  errWindowNotModal = -5620  // a modal call on a window that runs no modal loop
};

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                                    const Rect* contentBounds, WindowRef* outWindow);
// Disposes of the window, its controls (those still embedded in it) and its
// handlers. Called while an event handler of the window (or of one of its
// controls) runs, the disposal waits until that handler returns.
ZKI_EXPORT void DisposeWindow(WindowRef window);
ZKI_EXPORT Boolean ZKIIsValidWindow(WindowRef window);

ZKI_EXPORT void ShowWindow(WindowRef window);
ZKI_EXPORT void HideWindow(WindowRef window);
ZKI_EXPORT Boolean IsWindowVisible(WindowRef window);
ZKI_EXPORT void ShowHide(WindowRef window, Boolean showFlag);
// Brings the window to the front and activates it.
ZKI_EXPORT void SelectWindow(WindowRef window);
ZKI_EXPORT OSStatus ActivateWindow(WindowRef window, Boolean activate);
ZKI_EXPORT Boolean IsWindowActive(WindowRef window);
// The frontmost visible window.
ZKI_EXPORT WindowRef FrontWindow(void);
ZKI_EXPORT WindowRef FrontNonFloatingWindow(void);

ZKI_EXPORT OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
ZKI_EXPORT OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);

// Bounds in global coordinates. kWindowContentRgn and kWindowGlobalPortRgn
// give the content; kWindowStructureRgn adds a 22-pixel title bar above it.
ZKI_EXPORT OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
ZKI_EXPORT OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// The content in the window's own coordinates: (0, 0, height, width).
ZKI_EXPORT Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
ZKI_EXPORT void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
ZKI_EXPORT void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate);
ZKI_EXPORT OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, UInt32 method);

ZKI_EXPORT OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
ZKI_EXPORT OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
ZKI_EXPORT void SetWTitle(WindowRef window, ConstStr255Param title);
ZKI_EXPORT void GetWTitle(WindowRef window, Str255 title);

ZKI_EXPORT void SetWRefCon(WindowRef window, SRefCon data);
ZKI_EXPORT SRefCon GetWRefCon(WindowRef window);

ZKI_EXPORT EventTargetRef GetWindowEventTarget(WindowRef window);
ZKI_EXPORT CGrafPtr GetWindowPort(WindowRef window);

ZKI_EXPORT OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
ZKI_EXPORT OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
ZKI_EXPORT OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
ZKI_EXPORT OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);

// Marks part of the window for redrawing; the pump redraws invalid windows
// (their controls, user panes by their draw procedures) at its next turn.
ZKI_EXPORT OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
ZKI_EXPORT void DrawControls(WindowRef window);

// Sheets: shown over a parent, which they make modal until hidden.
ZKI_EXPORT OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow);
ZKI_EXPORT OSStatus HideSheetWindow(WindowRef sheet);
// paramErr for a window whose class is not a sheet class (outParent null);
// a sheet not shown gives noErr with a null parent.
ZKI_EXPORT OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParentWindow);

// Application-modal loops. RunAppModalLoopForWindow returns when
// QuitAppModalLoopForWindow is called for the window (from a handler or from
// a scripted answer of ZKITestDriver.h); loops nest. Headless: the loop runs
// pending events and applies the scripted answers queued for the window;
// with no answer left it follows the unanswered-modal policy of the driver.
ZKI_EXPORT OSStatus RunAppModalLoopForWindow(WindowRef window);
ZKI_EXPORT OSStatus QuitAppModalLoopForWindow(WindowRef window);
ZKI_EXPORT OSStatus BeginAppModalStateForWindow(WindowRef window);
ZKI_EXPORT OSStatus EndAppModalStateForWindow(WindowRef window);
ZKI_EXPORT Boolean ZKIIsWindowInModalLoop(WindowRef window);
ZKI_EXTERN_C_END
