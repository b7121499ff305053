// Helpers for Carbon controls: fonts, titles, radio buttons, fitting a
// control to its localized title, and pictures and PNG images of the
// plug-in's bundle drawn into controls.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "Graphics/CoreGraphics.h"
#include "HIToolbox/HIToolboxTypes.h"

// Size of the buffer GetResourceURL fills.
enum { kResourceURLBufferSize = 1024 };

class ControlUtils {
 public:
  // Reads the control's font style record and replaces its flags by those
  // of the values that are not negative: font (0x1), size (0x4), face (0x2),
  // justification (0x40); all -1 clears every flag. -50 for a null control,
  // else the result of setting the record.
  static OSStatus setControlFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 face,
                                     SInt16 just);
  // A radio group or static text takes the text as its static-text data;
  // other controls as their title.
  static OSStatus SetControlTitle(ControlRef control, CFStringRef title);
  // The same from a C string in the application text encoding.
  static OSStatus SetControlTitle(ControlRef control, char const* title);
  // The index-th (from 1) button of a radio group.
  static OSStatus SetRadioButtonText(ControlRef group, UInt16 index, char const* text);
  static OSStatus ShowRadioButton(ControlRef group, UInt16 index);
  static OSStatus HideRadioButton(ControlRef group, UInt16 index);
  // Fits a popup, check box, push button or static text to its title (see
  // the sizing functions below); other kinds are left as they are.
  static void SizeControl(ControlRef control, WindowRef window, bool growRight);
  // Draws the picture resource in the control's bounds; resNotFound when
  // there is none.
  static OSStatus DrawResourcePicture(ControlRef control, SInt16 pictureID);
  // Draws the PNG file of that name from the bundle's Resources folder,
  // scaled into the control's bounds in the port, after erasing them.
  // fnfErr when the file is missing or is no PNG image.
  static OSStatus DrawPNG(CGrafPtr port, ControlRef control, char const* name);
  // The PNG image of a file URL (the caller releases it), or null.
  static CGImageRef LoadAnImageRef(CFURLRef url);
  // The POSIX path of the plug-in bundle's Resources folder with a trailing
  // "/", in a buffer of kResourceURLBufferSize bytes: the bundle
  // executable's path cut before its "/MacOS" folder, followed by
  // "/Resources/". False, with the empty text in the buffer, without a
  // bundle or executable, when the path holds no "/MacOS" folder, or when
  // the result does not fit.
  static bool GetResourceURL(char* buffer);
  // GetResourceURL's cut of an executable's path: the path before its last
  // "/MacOS" folder, followed by "/Resources/". False, with the empty text
  // in the buffer (kResourceURLBufferSize bytes), when there is no such
  // folder or the result does not fit.
  static bool ResourcesFolderFromExecutable(char const* executablePath, char* buffer);
};

// Sizing by the title's width in the small system font when the control's
// font size is 11, else in the system font:
// popup: when the menu's width differs from the control's, width = menu
//   width + 24, at most 190 (the right edge moves);
// push button: need = title + 28, applied only when it exceeds the width:
//   growing right, right = left + min(need, 200) + 28; growing left,
//   left = right - need - 28;
// check box: width = title + 20, growing right or left;
// static text: width = text + 28 (the right edge moves).
void sizePopup(ControlRef control, WindowRef window, bool growRight);
void sizePushButton(ControlRef control, WindowRef window, bool growRight);
void sizeCheckBox(ControlRef control, WindowRef window, bool growRight);
void sizeTextControl(ControlRef control, WindowRef window, bool growRight);

// Fitting texts to controls: measured as the toolbox draws them, in the
// control's own font, in the room each kind of control gives its text
// (HIToolbox/Controls.h, "Text of controls"); a text too long is shortened
// at its end with an ellipsis (…) between characters as a reader sees them
// (never between a letter and its combining mark, nor within a surrogate
// pair or an emoji sequence), so that no text is cut off in the middle of
// a character.
//
// The width of the text in the control's font (0 for a null text or
// control).
SInt16 ControlTextWidth(ControlRef control, CFStringRef text);
// The text shortened so that it is no wider than width pixels in the
// control's font: a new string the caller releases (a copy of the text
// when it fits); null for a null text or control.
CFStringRef CreateTextFittingWidth(ControlRef control, CFStringRef text, SInt16 width);
// The same shortened in its middle, its head and its end kept with an
// ellipsis between them: for a text whose end matters, such as a server
// address (its domain).
CFStringRef CreateTextFittingWidthInMiddle(ControlRef control, CFStringRef text, SInt16 width);
// Gives the control the text, shortened to fit where the control shows it:
// a static text (its text) on the lines its height holds, a push button,
// bevel button, check box, radio button or group box (its title) on its
// one line; other kinds take the text whole (ControlUtils::SetControlTitle).
// -50 for a null control or text, else the result of setting it.
OSStatus SetControlTextFitting(ControlRef control, CFStringRef text);
// The same from a C string in the application text encoding.
OSStatus SetControlTextFitting(ControlRef control, char const* text);
// Gives a popup the title, shortened first: so that the widest item of its
// menu shows whole after it. When even no title would let the item show
// whole, the title keeps a third of the popup's width (all of it when it is
// shorter) and the item is shortened where it is drawn. A popup made with a
// title area of fixed width (titleArea pixels) has its title shortened to
// that area. -50 for a null popup or title, else the result of setting it.
OSStatus SetPopupTitleFitting(ControlRef popup, CFStringRef title, SInt16 titleArea = 0);
// The same from a C string in the application text encoding.
OSStatus SetPopupTitleFitting(ControlRef popup, char const* title, SInt16 titleArea = 0);

// Reads the control's font style record, sets each of the values that is
// not negative with its flag (font 0x1, size 0x4, face 0x2, justification
// 0x40) and stores the record. With replaceFlags the flags of the values
// left out are cleared; without, the record's other settings stay. -50 for
// a null control, else the result of storing the record.
OSStatus SetControlFontFields(ControlRef control, SInt16 font, SInt16 size, SInt16 face, SInt16 just,
                              bool replaceFlags);

// The control with the id inside the container, the container itself
// included, searched depth first through the embedded controls; null for a
// null container or when no control there has the id.
ControlRef FindControlInside(ControlRef container, OSType signature, SInt32 id);
// The control with the id anywhere in the window (GetControlByID); null for
// a null window or when no control there has the id.
ControlRef FindControlInWindow(WindowRef window, OSType signature, SInt32 id);

// A QuickDraw rectangle of a port whose content is portHeight high, as a
// Core Graphics rectangle of the port's context (origin bottom-left).
CGRect ConvertQDRectToCGRect(Rect const& rect, SInt16 portHeight);
