// Controls of the headless toolbox. Every call accepts a null (or disposed)
// control and then does nothing, answering errInvalidControl-style errors or
// zero values.
//
// Model:
// - Bounds are window-local. Moving an embedder (SetControlBounds,
//   MoveControl) moves its embedded controls by the same offset; resizing
//   does not touch them.
// - Value, minimum and maximum are 32-bit; setting a value clamps it into
//   [minimum, maximum]; the 16-bit calls read and write the same numbers.
// - Visible: a control is visible (IsControlVisible) only when it and all its
//   embedders are; HIViewIsLatentlyVisible answers its own flag. Enabled and
//   active work the same way (IsControlEnabled, IsControlActive).
// - Embedding: a new control is embedded in its window's root control (made
//   when missing). EmbedControl may move a control with its subtree into a
//   container of another window; disposing of the control's former window
//   then leaves it alone.
// - Kinds: ControlKind {'appl', kind} with the kinds below.
// - Clicks (see CarbonEvents.h and ZKITestDriver.h): the standard click
//   behaviour tracks the control (calling its action procedure), changes the
//   value of check boxes and radio buttons that toggle automatically, sends
//   the control-hit event and then, unless the hit was handled, the
//   command-process event of the control's command id.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/HIToolboxTypes.h"

struct ControlID {
  OSType signature;
  SInt32 id;
};

struct ControlKind {
  OSType signature;
  OSType kind;
};

enum { kControlKindSignatureApple = ZKI_FOURCC('a', 'p', 'p', 'l') };
enum {
  kControlKindPushButton = ZKI_FOURCC('p', 'u', 's', 'h'),
  kControlKindBevelButton = ZKI_FOURCC('b', 'e', 'v', 'l'),
  kControlKindCheckBox = ZKI_FOURCC('c', 'b', 'o', 'x'),
  kControlKindRadioButton = ZKI_FOURCC('r', 'd', 'b', 't'),
  kControlKindRadioGroup = ZKI_FOURCC('r', 'g', 'r', 'p'),
  kControlKindPopupButton = ZKI_FOURCC('p', 'o', 'p', 'b'),
  kControlKindStaticText = ZKI_FOURCC('s', 't', 'x', 't'),
  kControlKindEditText = ZKI_FOURCC('e', 't', 'x', 't'),
  kControlKindEditUnicodeText = ZKI_FOURCC('e', 'u', 't', 'x'),
  kControlKindLittleArrows = ZKI_FOURCC('l', 'a', 'r', 'r'),
  kControlKindUserPane = ZKI_FOURCC('u', 'p', 'a', 'n'),
  kControlKindGroupBox = ZKI_FOURCC('g', 'r', 'p', 'b'),
  kControlKindSeparator = ZKI_FOURCC('s', 'e', 'p', 'a'),
  kControlKindPlacard = ZKI_FOURCC('p', 'l', 'a', 'c'),
  kControlKindChasingArrows = ZKI_FOURCC('c', 'a', 'r', 'r'),
  kControlKindPicture = ZKI_FOURCC('p', 'i', 'c', 't'),
  kControlKindImageWell = ZKI_FOURCC('w', 'e', 'l', 'l'),
  kControlKindDataBrowser = ZKI_FOURCC('d', 'a', 't', 'b'),
  kControlKindRoot = ZKI_FOURCC('r', 'o', 'o', 't')
};

// Part codes.
enum {
  kControlNoPart = 0,
  kControlIndicatorPart = 129,
  kControlDisabledPart = 254,
  kControlInactivePart = 255,
  kControlEntireControl = 0,
  kControlLabelPart = 1,
  kControlMenuPart = 2,
  kControlEditTextPart = 5,
  kControlPicturePart = 6,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 12,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlClockPart = 8
};
typedef ControlPartCode ControlFocusPart;
enum { kControlFocusNoPart = 0, kControlFocusNextPart = -1, kControlFocusPrevPart = -2 };

// Check box and radio button values.
enum { kControlCheckBoxUncheckedValue = 0, kControlCheckBoxCheckedValue = 1,
       kControlCheckBoxMixedValue = 2, kControlRadioButtonUncheckedValue = 0,
       kControlRadioButtonCheckedValue = 1, kControlRadioButtonMixedValue = 2 };

// Errors.
enum {
  errInvalidControl = -30584,  // null, disposed or unknown control (errUnknownControl)
  errUnknownControl = -30584,
  errRootAlreadyExists = -30595,
  errInvalidPartCode = -30596,
  errControlsAlreadyExist = -30597,
  errControlIsNotEmbedder = -30590,
  errDataSizeMismatch = -30591,
  errControlHiddenOrDisabled = -30592,
  errCantEmbedIntoSelf = -30594,
  errNoRootControl = -30600,
  errControlPropertyNotFoundErr = -5603,
  errUnknownTagErr = -30583  // tag not understood by this kind (errDataNotSupported)
};
enum { errDataNotSupported = -30583 };

// Font style records: only the fields whose flag is set apply.
enum {
  kControlUseFontMask = 0x0001,
  kControlUseFaceMask = 0x0002,
  kControlUseSizeMask = 0x0004,
  kControlUseForeColorMask = 0x0008,
  kControlUseBackColorMask = 0x0010,
  kControlUseModeMask = 0x0020,
  kControlUseJustMask = 0x0040,
  kControlUseAllMask = 0x00FF,
  kControlAddFontSizeMask = 0x0100,
  kControlAddToMetaFontMask = 0x0200
};
// Meta fonts for the font field.
enum {
  kControlFontBigSystemFont = -1,
  kControlFontSmallSystemFont = -2,
  kControlFontSmallBoldSystemFont = -3,
  kControlFontViewSystemFont = -4
};
struct ControlFontStyleRec {
  SInt16 flags;
  SInt16 font;
  SInt16 size;
  SInt16 style;
  SInt16 mode;
  SInt16 just;
  RGBColor foreColor;
  RGBColor backColor;
};
typedef ControlFontStyleRec* ControlFontStylePtr;

struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
};

// Content of pictures and bevel buttons.
typedef SInt16 ControlContentType;
enum { kControlContentTextOnly = 0, kControlNoContent = 0, kControlContentPictRes = 3,
       kControlContentPictHandle = 131, kControlContentCGImageRef = 143 };
typedef struct CGImage* ZKICGImageRefForControls;
struct ControlButtonContentInfo {
  ControlContentType contentType;
  union {
    SInt16 resID;
    PicHandle picture;
    ZKICGImageRefForControls imageRef;
    void* reserved;
  } u;
};

// Data tags (GetControlData / SetControlData).
enum {
  kControlFontStyleTag = ZKI_FOURCC('f', 'o', 'n', 't'),
  kControlKeyFilterTag = ZKI_FOURCC('f', 'l', 't', 'r'),
  kControlKindTag = ZKI_FOURCC('k', 'i', 'n', 'd'),
  kControlEditTextTextTag = ZKI_FOURCC('t', 'e', 'x', 't'),      // bytes in the system encoding
  kControlEditTextCFStringTag = ZKI_FOURCC('c', 'f', 's', 't'),  // CFStringRef (get: retained copy)
  kControlEditTextSelectionTag = ZKI_FOURCC('s', 'e', 'l', 'e'),
  kControlEditTextKeyFilterTag = ZKI_FOURCC('f', 'l', 't', 'r'),
  kControlEditTextPasswordTag = ZKI_FOURCC('p', 'a', 's', 's'),  // the clear text of a password field (CFStringRef)
  kControlEditTextLockedTag = ZKI_FOURCC('l', 'o', 'c', 'k'),
  kControlEditTextInlineInputTag = ZKI_FOURCC('i', 'n', 'l', 'n'),
  kControlStaticTextTextTag = ZKI_FOURCC('t', 'e', 'x', 't'),
  kControlStaticTextCFStringTag = ZKI_FOURCC('c', 'f', 's', 't'),
  kControlStaticTextTruncTag = ZKI_FOURCC('t', 'r', 'u', 'n'),
  kControlUserPaneDrawProcTag = ZKI_FOURCC('d', 'r', 'a', 'w'),
  kControlUserPaneHitTestProcTag = ZKI_FOURCC('h', 'i', 't', 't'),
  kControlUserPaneTrackingProcTag = ZKI_FOURCC('t', 'r', 'a', 'k'),
  kControlUserPaneIdleProcTag = ZKI_FOURCC('i', 'd', 'l', 'e'),
  kControlUserPaneKeyDownProcTag = ZKI_FOURCC('k', 'e', 'y', 'd'),
  kControlUserPaneActivateProcTag = ZKI_FOURCC('a', 'c', 't', 'i'),
  kControlUserPaneFocusProcTag = ZKI_FOURCC('f', 'o', 'c', 'i'),
  kControlUserPaneBackgroundProcTag = ZKI_FOURCC('b', 'a', 'c', 'k'),
  kControlPopupButtonMenuHandleTag = ZKI_FOURCC('m', 'h', 'a', 'n'),
  kControlPopupButtonMenuRefTag = ZKI_FOURCC('m', 'h', 'a', 'n'),
  kControlPopupButtonMenuIDTag = ZKI_FOURCC('m', 'n', 'i', 'd'),
  kControlPictureHandleTag = ZKI_FOURCC('p', 'i', 'c', 'h'),
  kControlChasingArrowsAnimatingTag = ZKI_FOURCC('a', 'n', 'i', 'm'),
  kControlLittleArrowsIncrementValueTag = ZKI_FOURCC('i', 'n', 'c', 'r'),
  kControlGroupBoxTitleRectTag = ZKI_FOURCC('t', 'i', 't', 'l'),
  kControlBevelButtonContentTag = ZKI_FOURCC('c', 'o', 'n', 't'),
  kControlImageWellContentTag = ZKI_FOURCC('c', 'o', 'n', 't')
};

// Features of user panes.
enum { kControlSupportsEmbedding = 1 << 1, kControlSupportsFocus = 1 << 2,
       kControlWantsActivate = 1 << 4, kControlHandlesTracking = 1 << 5,
       kControlGetsFocusOnClick = 1 << 8 };

// Procedure pointers ("UPPs" are the pointers themselves).
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
typedef SInt16 ControlKeyFilterResult;
enum { kControlKeyFilterBlockKey = 0, kControlKeyFilterPassKey = 1 };
typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16* keyCode,
                                                          SInt16* charCode,
                                                          EventModifiers* modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
typedef void (*ControlUserPaneDrawProcPtr)(ControlRef control, SInt16 part);
typedef ControlUserPaneDrawProcPtr ControlUserPaneDrawUPP;
typedef ControlPartCode (*ControlUserPaneHitTestProcPtr)(ControlRef control, Point where);
typedef ControlUserPaneHitTestProcPtr ControlUserPaneHitTestUPP;

// Procedure numbers of NewControl.
enum { pushButProc = 0, checkBoxProc = 1, radioButProc = 2, kControlPlacardProc = 224,
       kControlUserPaneProc = 256, kControlStaticTextProc = 288, kControlEditTextProc = 272,
       kControlPopupButtonProc = 400, kControlGroupBoxTextTitleProc = 160,
       kControlSeparatorLineProc = 144, kControlChasingArrowsProc = 112,
       kControlLittleArrowsProc = 96, kControlPictureProc = 304,
       kControlRadioGroupProc = 416 };

ZKI_EXTERN_C_BEGIN

// Procedure pointers.
ZKI_EXPORT ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc);
ZKI_EXPORT void DisposeControlActionUPP(ControlActionUPP upp);
ZKI_EXPORT ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr proc);
ZKI_EXPORT void DisposeControlKeyFilterUPP(ControlKeyFilterUPP upp);
ZKI_EXPORT ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc);
ZKI_EXPORT void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP upp);
ZKI_EXPORT ControlUserPaneHitTestUPP NewControlUserPaneHitTestUPP(ControlUserPaneHitTestProcPtr p);
ZKI_EXPORT void DisposeControlUserPaneHitTestUPP(ControlUserPaneHitTestUPP upp);

// Creating. Every creator embeds the new control in the window's root
// control and answers paramErr for a null window or rectangle.
ZKI_EXPORT OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
ZKI_EXPORT OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
ZKI_EXPORT OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                            ControlRef* outControl);
ZKI_EXPORT OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                          SInt32 initialValue, Boolean autoToggle,
                                          ControlRef* outControl);
ZKI_EXPORT OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds,
                                             CFStringRef title, SInt32 initialValue,
                                             Boolean autoToggle, ControlRef* outControl);
ZKI_EXPORT OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds,
                                            ControlRef* outControl);
// menuID: a menu inserted with InsertMenu, or -12345 for a new empty menu.
// Every popup has a menu of its own (retained by the control). titleWidth
// above 0 gives the title an area of that width; 0 or less, the title's own
// width (see "Text of controls" below).
ZKI_EXPORT OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds,
                                             CFStringRef title, SInt16 menuID,
                                             Boolean variableWidth, SInt16 titleWidth,
                                             SInt16 titleJustification, Style titleStyle,
                                             ControlRef* outControl);
ZKI_EXPORT OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                            const ControlFontStyleRec* style,
                                            ControlRef* outControl);
ZKI_EXPORT OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                          Boolean isPassword, Boolean useInlineInput,
                                          const ControlFontStyleRec* style,
                                          ControlRef* outControl);
ZKI_EXPORT OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds,
                                                 CFStringRef text, Boolean isPassword,
                                                 const ControlFontStyleRec* style,
                                                 ControlRef* outControl);
ZKI_EXPORT OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value,
                                              SInt32 minimum, SInt32 maximum, SInt32 increment,
                                              ControlRef* outControl);
ZKI_EXPORT OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features,
                                          ControlRef* outControl);
ZKI_EXPORT OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                          Boolean primary, ControlRef* outControl);
ZKI_EXPORT OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds,
                                           ControlRef* outControl);
ZKI_EXPORT OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds,
                                         ControlRef* outControl);
ZKI_EXPORT OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds,
                                               ControlRef* outControl);
ZKI_EXPORT OSStatus CreatePictureControl(WindowRef window, const Rect* bounds,
                                         const ControlButtonContentInfo* content,
                                         Boolean dontTrack, ControlRef* outControl);
// The old creator: the kind comes from procID (the constants above), the
// title is a Pascal string; null when the window is null.
ZKI_EXPORT ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title,
                                 Boolean visible, SInt16 value, SInt16 minimum, SInt16 maximum,
                                 SInt16 procID, SRefCon refCon);
// Disposes of the control, its embedded controls and its handlers (deferred
// while one of its handlers runs).
ZKI_EXPORT void DisposeControl(ControlRef control);
ZKI_EXPORT Boolean ZKIIsValidControl(ControlRef control);

// Identity and kind.
ZKI_EXPORT OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
ZKI_EXPORT OSStatus GetControlID(ControlRef control, ControlID* outID);
ZKI_EXPORT OSStatus SetControlID(ControlRef control, const ControlID* id);
ZKI_EXPORT OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
ZKI_EXPORT OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
ZKI_EXPORT OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
ZKI_EXPORT WindowRef GetControlOwner(ControlRef control);
ZKI_EXPORT EventTargetRef GetControlEventTarget(ControlRef control);

// Embedding.
ZKI_EXPORT OSStatus EmbedControl(ControlRef control, ControlRef container);
ZKI_EXPORT OSStatus GetSuperControl(ControlRef control, ControlRef* outParent);
ZKI_EXPORT OSStatus CountSubControls(ControlRef control, UInt16* outCount);
// index counts from 1.
ZKI_EXPORT OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub);

// Geometry.
ZKI_EXPORT Rect* GetControlBounds(ControlRef control, Rect* bounds);
ZKI_EXPORT void SetControlBounds(ControlRef control, const Rect* bounds);
ZKI_EXPORT void MoveControl(ControlRef control, SInt16 h, SInt16 v);
ZKI_EXPORT void SizeControl(ControlRef control, SInt16 w, SInt16 h);
// The control's bounds sized to its title (fixed metrics, in the control's
// font: "Text of controls" below):
// push buttons title + 28 wide, check boxes and radio buttons title + 20,
// static text its text's width; 20 high (static text 16). outBaseline may be
// null.
ZKI_EXPORT OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseline);

// Values.
ZKI_EXPORT SInt16 GetControlValue(ControlRef control);
ZKI_EXPORT void SetControlValue(ControlRef control, SInt16 value);
ZKI_EXPORT SInt16 GetControlMinimum(ControlRef control);
ZKI_EXPORT void SetControlMinimum(ControlRef control, SInt16 minimum);
ZKI_EXPORT SInt16 GetControlMaximum(ControlRef control);
ZKI_EXPORT void SetControlMaximum(ControlRef control, SInt16 maximum);
ZKI_EXPORT SInt32 GetControl32BitValue(ControlRef control);
ZKI_EXPORT void SetControl32BitValue(ControlRef control, SInt32 value);
ZKI_EXPORT SInt32 GetControl32BitMinimum(ControlRef control);
ZKI_EXPORT void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
ZKI_EXPORT SInt32 GetControl32BitMaximum(ControlRef control);
ZKI_EXPORT void SetControl32BitMaximum(ControlRef control, SInt32 maximum);

// State.
ZKI_EXPORT void ShowControl(ControlRef control);
ZKI_EXPORT void HideControl(ControlRef control);
ZKI_EXPORT OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
ZKI_EXPORT Boolean IsControlVisible(ControlRef control);
ZKI_EXPORT Boolean HIViewIsLatentlyVisible(ControlRef control);
ZKI_EXPORT OSStatus EnableControl(ControlRef control);
ZKI_EXPORT OSStatus DisableControl(ControlRef control);
ZKI_EXPORT Boolean IsControlEnabled(ControlRef control);
ZKI_EXPORT OSStatus ActivateControl(ControlRef control);
ZKI_EXPORT OSStatus DeactivateControl(ControlRef control);
ZKI_EXPORT Boolean IsControlActive(ControlRef control);
// Highlight: 0 none, a part code while pressed, 254 disabled, 255 inactive.
ZKI_EXPORT void HiliteControl(ControlRef control, ControlPartCode part);
ZKI_EXPORT UInt16 GetControlHilite(ControlRef control);

// Titles. Static text shows its text data, not its title.
ZKI_EXPORT OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
ZKI_EXPORT OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
ZKI_EXPORT void SetControlTitle(ControlRef control, ConstStr255Param title);
ZKI_EXPORT void GetControlTitle(ControlRef control, Str255 title);

ZKI_EXPORT void SetControlReference(ControlRef control, SRefCon data);
ZKI_EXPORT SRefCon GetControlReference(ControlRef control);

ZKI_EXPORT OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);

// Data by tag. Get with a null buffer still answers the size; a buffer of a
// wrong size for a fixed-size tag gives errDataSizeMismatch.
ZKI_EXPORT OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tagName,
                                   Size size, const void* data);
ZKI_EXPORT OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tagName,
                                   Size bufferSize, void* buffer, Size* actualSize);
ZKI_EXPORT OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, ResType tagName,
                                       Size* maxSize);

// Text of controls. A control draws its text in its font: the system font
// (13) unless its font style record says otherwise. A meta font sets size
// and face (big system 13, small system 11, small bold system 11 bold, view
// system 12); a size (kControlUseSizeMask) or a face (kControlUseFaceMask)
// replaces the font's, but not a meta font's unless kControlAddToMetaFontMask
// is set; with kControlAddFontSizeMask the size is added to the font's. The
// text is measured with the fixed metrics of Graphics/QuickDraw.h, and drawn
// in a room of the control (window coordinates):
// - push and bevel buttons: the title on one line, within
//   kZKIButtonTextInset pixels of each side;
// - check boxes and radio buttons: the title after the box, in the width
//   less kZKICheckBoxTextLeft;
// - group boxes: the title within kZKIButtonTextInset pixels of each side;
// - static text: the text broken at blanks into lines of the control's
//   width (Appearance's wrapping), as many lines as its height holds;
// - popup buttons: the title in its area (the title width given when the
//   popup was made, else the title's own width), kZKIPopupTitleGap pixels,
//   then the chosen item in the rest, less kZKIPopupValueInset (its left
//   margin and the arrows); an item wider than its room is shortened at its
//   end with an ellipsis, as the menu would;
// - edit text scrolls its text; data browsers draw their cells' texts
//   themselves (not measured here); other kinds draw no text.
// A text wider than its room, or (static text) taller, is cut off where the
// room ends, in the middle of a character. A popup's title is cut when it
// is wider than a title area of fixed width, or when it leaves the chosen
// item less room than its first character and an ellipsis (or, shorter,
// the item whole). ZKIListControls marks such a control `cut`.
enum {
  kZKIButtonTextInset = 8,
  kZKICheckBoxTextLeft = 20,
  kZKIPopupTitleGap = 6,
  kZKIPopupValueInset = 28
};
// The size and face the control draws its text in (see above).
ZKI_EXPORT OSStatus ZKIGetControlTextFont(ControlRef control, SInt16* outSize, Style* outFace);

// Action procedures (called while a click is tracked).
ZKI_EXPORT void SetControlAction(ControlRef control, ControlActionUPP action);
ZKI_EXPORT ControlActionUPP GetControlAction(ControlRef control);

// Popup menus.
ZKI_EXPORT MenuRef GetControlPopupMenuHandle(ControlRef control);
ZKI_EXPORT MenuRef GetControlPopupMenuRef(ControlRef control);
ZKI_EXPORT void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);
ZKI_EXPORT void SetControlPopupMenuRef(ControlRef control, MenuRef menu);

// Drawing: records the control (and its embedded controls) in the window's
// port; a user pane calls its draw procedure with the port set to its
// window's; a data browser draws its rows through its callbacks. Nothing is
// drawn for an invisible control.
ZKI_EXPORT void Draw1Control(ControlRef control);
ZKI_EXPORT void DrawOneControl(ControlRef control);
ZKI_EXPORT void UpdateControls(WindowRef window, RgnHandle region);
ZKI_EXPORT OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);

// Keyboard focus (one control per window). Changing it sends the set-focus
// event (kEventControlSetFocusPart) to the control losing the focus (part
// kControlFocusNoPart) and to the one taking it.
ZKI_EXPORT OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
ZKI_EXPORT OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
ZKI_EXPORT OSStatus ClearKeyboardFocus(WindowRef window);
// Next or previous focusable control (edit text, and controls whose
// features say they take the focus) in embedding order.
ZKI_EXPORT OSStatus AdvanceKeyboardFocus(WindowRef window);
ZKI_EXPORT OSStatus ReverseKeyboardFocus(WindowRef window);

// Tracking. The standard click behaviour of a control; the mouse of the
// headless toolbox is the driver's (ZKITestDriver.h). Answers the part where
// the button went up (0 when released outside).
ZKI_EXPORT ControlPartCode TrackControl(ControlRef control, Point startPoint,
                                        ControlActionUPP actionProc);
ZKI_EXPORT ControlPartCode HandleControlClick(ControlRef control, Point startPoint,
                                              EventModifiers modifiers,
                                              ControlActionUPP actionProc);
ZKI_EXPORT ControlPartCode TestControl(ControlRef control, Point testPoint);
ZKI_EXPORT ControlPartCode FindControl(Point testPoint, WindowRef window, ControlRef* outControl);

// The mouse: during a driver click the button is down for the click's hold
// time; each StillDown/WaitMouseUp call while it is held advances the clock
// by one tick (1/60 s). GetMouse answers the click point in the current
// port's window coordinates.
ZKI_EXPORT Boolean Button(void);
ZKI_EXPORT Boolean StillDown(void);
ZKI_EXPORT Boolean WaitMouseUp(void);
ZKI_EXPORT void GetMouse(Point* mouseLoc);

ZKI_EXTERN_C_END

#include "HIToolbox/DataBrowser.h"
