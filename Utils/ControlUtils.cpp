/*
 * Measures and resizes Carbon controls to fit their titles, sets titles and font styles, shortens
 * long text with an ellipsis to fit a control, finds controls by ID, and draws pictures and bundle
 * PNG images into a control's box. Measuring goes through PortTextScope and ControlFontScope,
 * which make the control's window port current with the right text settings and put both back when
 * they go, so a measure leaves the caller's drawing state as it found it. The fitting functions
 * share CreateFitting, which drops whole characters from the end until a test accepts the head
 * plus an ellipsis. Text given as C strings is converted with the application text encoding and
 * passed to the CFString forms. Image paths come from the bundle's executable path, with its MacOS
 * folder swapped for Resources.
 */
#include "ControlUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CarbonCore/Resources.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "PDEBundle.h"

namespace {

// Pixel widths added to a measured title when sizing a control. A control whose font size is
// exactly 11 is measured in the small system font.
const SInt16 kPopupExtraWidth = 24;
const SInt16 kPopupMaxWidth = 190;
const SInt16 kPushButtonExtraWidth = 28;
const SInt16 kPushButtonMaxNeed = 200;
const SInt16 kCheckBoxExtraWidth = 20;
const SInt16 kTextExtraWidth = 28;
const SInt16 kSmallFontSize = 11;

// Returns 0 when the kind can't be read, so that control matches no case in the switches below and
// is left alone.
OSType KindOf(ControlRef control) {
  ControlKind kind = {0, 0};
  if (GetControlKind(control, &kind) != noErr) return 0;
  return kind.kind;
}

// Makes the window's port current and keeps its text settings; both are
// put back when it goes.
class PortTextScope {
 public:
  // The saved port is taken before switching, so the destructor can go back to it. The text
  // settings are then read from whatever port is current, which is the caller's own port when the
  // window is null or has no port.
  explicit PortTextScope(WindowRef window) : mSavedPort(nullptr), mPort(nullptr) {
    GetPort(&mSavedPort);
    if (window != nullptr) mPort = GetWindowPort(window);
    if (mPort != nullptr) SetPort(mPort);
    GrafPtr current = nullptr;
    GetPort(&current);
    mFont = GetPortTextFont(current);
    mSize = GetPortTextSize(current);
    mFace = GetPortTextFace(current);
  }
  // Puts the text settings back while the measured port is still current, so they return to the
  // port they came from before the caller's port is restored.
  ~PortTextScope() {
    TextFont(mFont);
    TextSize(mSize);
    TextFace(mFace);
    SetPort(mSavedPort);
  }
  PortTextScope(const PortTextScope&) = delete;
  PortTextScope& operator=(const PortTextScope&) = delete;

 private:
  GrafPtr mSavedPort;
  CGrafPtr mPort;
  SInt16 mFont;
  SInt16 mSize;
  Style mFace;
};

// Titles are measured in the small system font when the control's font
// size is 11, in the system font otherwise (whatever font it names).
bool UsesSmallFont(ControlRef control) {
  // A control whose style can't be read is measured in the normal system font.
  ControlFontStyleRec style = {};
  Size actual = 0;
  if (GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(style), &style,
                     &actual) != noErr)
    return false;
  return (style.flags & kControlUseSizeMask) && style.size == kSmallFontSize;
}

// The title (or, for static text, the text) of the control; the caller
// releases it. Null when it has none.
CFStringRef CopyTitleText(ControlRef control) {
  CFStringRef text = nullptr;
  if (KindOf(control) == kControlKindStaticText) {
    Size actual = 0;
    if (GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                       sizeof(text), &text, &actual) != noErr)
      text = nullptr;
    return text;
  }
  if (CopyControlTitleAsCFString(control, &text) != noErr) text = nullptr;
  return text;
}

// Returns the title's width in pixels on one line, or 0 when the control has no title or the
// measure fails. It measures in the given window's port, or in the control owner's port when
// window is null.
SInt16 TitleWidth(ControlRef control, WindowRef window) {
  CFStringRef text = CopyTitleText(control);
  if (text == nullptr) return 0;
  PortTextScope scope(window != nullptr ? window : GetControlOwner(control));
  Point size = {0, 0};
  SInt16 baseline = 0;
  ThemeFontID font = UsesSmallFont(control) ? kThemeSmallSystemFont : kThemeSystemFont;
  if (GetThemeTextDimensions(text, font, kThemeStateActive, false, &size, &baseline) != noErr)
    size.h = 0;
  CFRelease(text);
  return size.h;
}

Rect BoundsOf(ControlRef control) {
  Rect bounds = {0, 0, 0, 0};
  GetControlBounds(control, &bounds);
  return bounds;
}

// Only one edge moves. Growing right keeps the left edge and sets right = left + width; otherwise
// the right edge stays and left = right - width.
void SetWidth(ControlRef control, Rect bounds, int width, bool growRight) {
  if (growRight) bounds.right = static_cast<SInt16>(bounds.left + width);
  else bounds.left = static_cast<SInt16>(bounds.right - width);
  SetControlBounds(control, &bounds);
}

// The index is the 1-based subcontrol index of the group. The button is redrawn at once.
OSStatus ApplyToRadioButton(ControlRef group, UInt16 index, bool visible) {
  ControlRef button = nullptr;
  OSStatus status = GetIndexedSubControl(group, index, &button);
  if (status != noErr) return status;
  return SetControlVisibility(button, visible, true);
}

}  // namespace

// Passes replaceFlags true, so afterwards only the fields given here (those not negative) are in
// effect.
OSStatus ControlUtils::setControlFontInfo(ControlRef control, SInt16 font, SInt16 size,
                                          SInt16 face, SInt16 just) {
  return SetControlFontFields(control, font, size, face, just, true);
}

// Starts from the control's current style. If that read fails, the record stays zeroed. A negative
// font, size, face or just leaves that field as it was. When replaceFlags is true, earlier flags
// are dropped, so an unset field no longer overrides the default.
OSStatus SetControlFontFields(ControlRef control, SInt16 font, SInt16 size, SInt16 face, SInt16 just,
                              bool replaceFlags) {
  if (control == nullptr) return paramErr;
  ControlFontStyleRec style = {};
  Size actual = 0;
  GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(style), &style,
                 &actual);
  if (replaceFlags) style.flags = 0;
  if (font >= 0) {
    style.flags |= kControlUseFontMask;
    style.font = font;
  }
  if (size >= 0) {
    style.flags |= kControlUseSizeMask;
    style.size = size;
  }
  if (face >= 0) {
    style.flags |= kControlUseFaceMask;
    style.style = face;
  }
  if (just >= 0) {
    style.flags |= kControlUseJustMask;
    style.just = just;
  }
  return SetControlFontStyle(control, &style);
}

// Radio groups and static text take their text through the static text CFString data tag; every
// other kind goes through its control title.
OSStatus ControlUtils::SetControlTitle(ControlRef control, CFStringRef title) {
  if (control == nullptr || title == nullptr) return paramErr;
  OSType kind = KindOf(control);
  if (kind == kControlKindRadioGroup || kind == kControlKindStaticText) {
    return SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                          sizeof(title), &title);
  }
  return SetControlTitleWithCFString(control, title);
}

OSStatus ControlUtils::SetControlTitle(ControlRef control, char const* title) {
  if (control == nullptr || title == nullptr) return paramErr;
  // A string that can't be converted in the application encoding gives paramErr, and the control
  // is left unchanged.
  CFStringRef text = CFStringCreateWithCString(nullptr, title, GetApplicationTextEncoding());
  if (text == nullptr) return paramErr;
  OSStatus status = SetControlTitle(control, text);
  CFRelease(text);
  return status;
}

// The index is 1-based, as for GetIndexedSubControl. The lookup's error is returned when no button
// has that index.
OSStatus ControlUtils::SetRadioButtonText(ControlRef group, UInt16 index, char const* text) {
  ControlRef button = nullptr;
  OSStatus status = GetIndexedSubControl(group, index, &button);
  if (status != noErr) return status;
  return SetControlTitle(button, text);
}

OSStatus ControlUtils::ShowRadioButton(ControlRef group, UInt16 index) {
  return ApplyToRadioButton(group, index, true);
}

OSStatus ControlUtils::HideRadioButton(ControlRef group, UInt16 index) {
  return ApplyToRadioButton(group, index, false);
}

// Picks the sizing rule by control kind; every other kind, and any control whose kind can't be
// read, keeps its bounds.
void ControlUtils::SizeControl(ControlRef control, WindowRef window, bool growRight) {
  switch (KindOf(control)) {
    case kControlKindPopupButton: sizePopup(control, window, growRight); break;
    case kControlKindCheckBox: sizeCheckBox(control, window, growRight); break;
    case kControlKindPushButton: sizePushButton(control, window, growRight); break;
    case kControlKindStaticText: sizeTextControl(control, window, growRight); break;
    default: break;
  }
}

// Always grows right and ignores the window. Nothing changes when the menu is already exactly as
// wide as the control. Otherwise the width is menu width + 24, capped at 190: a 150-pixel menu
// gives 174, and a 180-pixel menu gives 190.
void sizePopup(ControlRef control, WindowRef, bool) {
  MenuRef menu = GetControlPopupMenuHandle(control);
  if (menu == nullptr) return;
  Rect bounds = BoundsOf(control);
  SInt16 menuWidth = GetMenuWidth(menu);
  if (menuWidth == bounds.right - bounds.left) return;
  int width = std::min<int>(menuWidth + kPopupExtraWidth, kPopupMaxWidth);
  SetWidth(control, bounds, width, true);
}

// Only ever widens the button. Example: a 100-pixel title needs 128. A 120-wide button grows right
// to 156, while a 130-wide one is left as it is. Growing left has no cap: a 250-pixel title needs
// 278 and gets 306 from the right edge, while growing right caps the need at 200 and gives 228.
void sizePushButton(ControlRef control, WindowRef window, bool growRight) {
  if (control == nullptr) return;
  Rect bounds = BoundsOf(control);
  int need = TitleWidth(control, window) + kPushButtonExtraWidth;
  if (need <= bounds.right - bounds.left) return;
  // The extra 28 comes on top of the need in both directions.
  if (growRight) SetWidth(control, bounds, std::min<int>(need, kPushButtonMaxNeed) + 28, true);
  else SetWidth(control, bounds, need + 28, false);
}

// Always sets the width to the title width + 20, so the box can shrink as well as grow. The
// growRight flag picks the edge that stays.
void sizeCheckBox(ControlRef control, WindowRef window, bool growRight) {
  if (control == nullptr) return;
  SetWidth(control, BoundsOf(control), TitleWidth(control, window) + kCheckBoxExtraWidth,
           growRight);
}

// Always sets the width to the title width + 28 from the left edge, whatever growRight says. It
// can shrink the control.
void sizeTextControl(ControlRef control, WindowRef window, bool) {
  if (control == nullptr) return;
  SetWidth(control, BoundsOf(control), TitleWidth(control, window) + kTextExtraWidth, true);
}

namespace {

// Makes the control's font the port's text font for a measure (the port's
// settings are put back when it goes).
class ControlFontScope {
 public:
  // The text size and face start as 13 and normal and stay so unless ZKIGetControlTextFont writes
  // them. Only size and face are set; the font is whatever the owner's port already uses.
  explicit ControlFontScope(ControlRef control) : mPort(GetControlOwner(control)) {
    SInt16 size = 13;
    Style face = normal;
    ZKIGetControlTextFont(control, &size, &face);
    TextSize(size);
    TextFace(face);
  }

 private:
  PortTextScope mPort;
};

// The width and height the text takes, on one line, or broken at blanks
// into lines no wider than wrapWidth when it is above 0.
Point TextExtent(CFStringRef text, SInt16 wrapWidth) {
  // When wrapping, the width passed in tells the theme measure where to break lines. A failed
  // measure gives 0 by 0, which every fit test accepts.
  Point size = {0, 0};
  size.h = wrapWidth > 0 ? wrapWidth : static_cast<SInt16>(0);
  SInt16 baseline = 0;
  if (GetThemeTextDimensions(text, kThemeCurrentPortFont, kThemeStateActive, wrapWidth > 0, &size, &baseline) !=
      noErr)
    return Point{0, 0};
  return size;
}

bool IsBlank(UniChar c) { return c == ' ' || c == '\t' || c == '\n'; }

// The start of the character, as a reader sees it, that holds the unit at
// index: a cut there keeps a letter with its marks and a surrogate pair
// whole.
CFIndex CharacterStart(CFStringRef text, CFIndex index) {
  // Falls back to the index itself when no composed range is found.
  CFRange character = CFStringGetRangeOfComposedCharactersAtIndex(text, index);
  return character.location == kCFNotFound ? index : character.location;
}

// The text's head before count units (a character boundary), less the
// blanks at its end, with an ellipsis.
CFStringRef CreateShortened(CFStringRef text, CFIndex count) {
  while (count > 0 && IsBlank(CFStringGetCharacterAtIndex(text, count - 1))) --count;
  // Example: "Tray 1 paper" with count 7 has the head "Tray 1 ", which loses its trailing blank
  // and becomes "Tray 1…". The caller releases the result.
  CFMutableStringRef out = CFStringCreateMutable(nullptr, 0);
  CFStringRef head = CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, count));
  CFStringAppend(out, head);
  CFRelease(head);
  const UniChar ellipsis = 0x2026;
  CFStringAppendCharacters(out, &ellipsis, 1);
  return out;
}

// The longest head of the text, cut between characters, that with an
// ellipsis the test accepts; the ellipsis alone when none does. A copy of
// the text when it passes whole. The caller releases it.
template <typename Fits>
CFStringRef CreateFitting(CFStringRef text, Fits fits) {
  // Each pass drops one more whole character from the end, starting with the last one. A count of
  // 0 leaves the ellipsis alone.
  if (fits(text)) return CFStringCreateCopy(nullptr, text);
  for (CFIndex count = CharacterStart(text, CFStringGetLength(text) - 1); count > 0;
       count = CharacterStart(text, count - 1)) {
    CFStringRef shortened = CreateShortened(text, count);
    if (fits(shortened)) return shortened;
    CFRelease(shortened);
  }
  return CreateShortened(text, 0);
}

// The room the control gives a title on one line, or -1 when it shows its
// text on lines of its own (static text) or has no text room of its own.
SInt16 TitleRoom(ControlRef control) {
  // For push buttons, bevel buttons and group boxes, the room is the width less the text inset on
  // both sides. For check boxes and radio buttons, it is the width less the offset where the title
  // starts. All other kinds, static text included, give -1.
  Rect bounds = BoundsOf(control);
  SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
  switch (KindOf(control)) {
    case kControlKindPushButton:
    case kControlKindBevelButton:
    case kControlKindGroupBox:
      return static_cast<SInt16>(width - 2 * kZKIButtonTextInset);
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      return static_cast<SInt16>(width - kZKICheckBoxTextLeft);
    default:
      return -1;
  }
}

}  // namespace

// Measures on one line in the control's own size and face. Gives 0 for a null control or text.
SInt16 ControlTextWidth(ControlRef control, CFStringRef text) {
  if (control == nullptr || text == nullptr) return 0;
  ControlFontScope font(control);
  return TextExtent(text, 0).h;
}

// Tests each candidate on one line against width. The caller releases the result.
CFStringRef CreateTextFittingWidth(ControlRef control, CFStringRef text, SInt16 width) {
  if (control == nullptr || text == nullptr) return nullptr;
  ControlFontScope font(control);
  return CreateFitting(text, [&](CFStringRef t) { return TextExtent(t, 0).h <= width; });
}

// Unlike CreateTextFittingWidth, this cuts in the middle using the theme truncation on a mutable
// copy. The result is null when the copy fails, and the caller releases it.
CFStringRef CreateTextFittingWidthInMiddle(ControlRef control, CFStringRef text, SInt16 width) {
  if (control == nullptr || text == nullptr) return nullptr;
  ControlFontScope font(control);
  CFMutableStringRef shortened = CFStringCreateMutableCopy(nullptr, 0, text);
  if (shortened) TruncateThemeText(shortened, kThemeCurrentPortFont, kThemeStateActive, width, truncMiddle, nullptr);
  return shortened;
}

OSStatus SetControlTextFitting(ControlRef control, CFStringRef text) {
  if (control == nullptr || text == nullptr) return paramErr;
  CFStringRef fitting = nullptr;
  // Static text is tested with lines wrapped at its box width: a candidate fits when the wrapped
  // text is no wider and no taller than the box. An empty string always counts as fitting.
  if (KindOf(control) == kControlKindStaticText) {
    Rect bounds = BoundsOf(control);
    SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 height = static_cast<SInt16>(bounds.bottom - bounds.top);
    ControlFontScope font(control);
    fitting = CreateFitting(text, [&](CFStringRef t) {
      if (CFStringGetLength(t) == 0) return true;
      Point lines = TextExtent(t, width);
      return lines.h <= width && lines.v <= height;
    });
  } else {
    // A room of -1 means the control has no single-line title room, so the text is set whole.
    SInt16 room = TitleRoom(control);
    fitting = room >= 0 ? CreateTextFittingWidth(control, text, room) : CFStringCreateCopy(nullptr, text);
  }
  if (fitting == nullptr) return paramErr;
  OSStatus status = ControlUtils::SetControlTitle(control, fitting);
  CFRelease(fitting);
  return status;
}

OSStatus SetPopupTitleFitting(ControlRef popup, CFStringRef title, SInt16 titleArea) {
  if (popup == nullptr || title == nullptr) return paramErr;
  SInt16 room = titleArea;
  // With no titleArea given, the title gets the popup width less the gap, the value inset and the
  // widest menu item. Its floor is the title's own width or a third of the popup, whichever is
  // smaller. Example: in a 300-wide popup, an 80-wide title keeps at least 80 even when the
  // subtraction comes out smaller.
  if (titleArea <= 0) {
    Rect bounds = BoundsOf(popup);
    SInt16 width = static_cast<SInt16>(bounds.right - bounds.left);
    SInt16 widest = 0;
    MenuRef menu = GetControlPopupMenuHandle(popup);
    UInt16 count = menu != nullptr ? CountMenuItems(menu) : 0;
    for (UInt16 item = 1; item <= count; ++item) {
      CFStringRef text = nullptr;
      // Items whose text can't be read are skipped and count as zero width.
      if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr || text == nullptr) continue;
      widest = std::max(widest, ControlTextWidth(popup, text));
      CFRelease(text);
    }
    room = static_cast<SInt16>(width - kZKIPopupTitleGap - kZKIPopupValueInset - widest);
    SInt16 least = std::min(ControlTextWidth(popup, title), static_cast<SInt16>(width / 3));
    room = std::max(room, least);
  }
  CFStringRef fitting = CreateTextFittingWidth(popup, title, room);
  if (fitting == nullptr) return paramErr;
  OSStatus status = SetControlTitleWithCFString(popup, fitting);
  CFRelease(fitting);
  return status;
}

OSStatus SetControlTextFitting(ControlRef control, char const* text) {
  if (control == nullptr || text == nullptr) return paramErr;
  CFStringRef string = CFStringCreateWithCString(nullptr, text, GetApplicationTextEncoding());
  if (string == nullptr) return paramErr;
  OSStatus status = SetControlTextFitting(control, string);
  CFRelease(string);
  return status;
}

OSStatus SetPopupTitleFitting(ControlRef popup, char const* title, SInt16 titleArea) {
  if (popup == nullptr || title == nullptr) return paramErr;
  CFStringRef string = CFStringCreateWithCString(nullptr, title, GetApplicationTextEncoding());
  if (string == nullptr) return paramErr;
  OSStatus status = SetPopupTitleFitting(popup, string, titleArea);
  CFRelease(string);
  return status;
}

// Searches depth-first, checking the container itself before its subcontrols (1-based) in order,
// and returns the first match. Subcontrols that can't be read are skipped.
ControlRef FindControlInside(ControlRef container, OSType signature, SInt32 id) {
  if (!container) return nullptr;
  ControlID found = {0, 0};
  if (GetControlID(container, &found) == noErr && found.signature == signature && found.id == id) return container;
  UInt16 count = 0;
  if (CountSubControls(container, &count) != noErr) return nullptr;
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef sub = nullptr;
    if (GetIndexedSubControl(container, i, &sub) != noErr) continue;
    if (ControlRef inner = FindControlInside(sub, signature, id)) return inner;
  }
  return nullptr;
}

// Returns null when the window is null or holds no control with that ID.
ControlRef FindControlInWindow(WindowRef window, OSType signature, SInt32 id) {
  if (!window) return nullptr;
  ControlID controlID = {signature, id};
  ControlRef control = nullptr;
  if (GetControlByID(window, &controlID, &control) != noErr) return nullptr;
  return control;
}

// QuickDraw counts y down from the port's top, while Core Graphics counts up from the bottom.
// Example: port height 400 and box top 10, bottom 30, left 5, right 55 give origin (5, 370) and
// size 50 by 20.
CGRect ConvertQDRectToCGRect(Rect const& rect, SInt16 portHeight) {
  return CGRectMake(rect.left, portHeight - rect.bottom, rect.right - rect.left,
                    rect.bottom - rect.top);
}

// Draws the picture resource scaled to the control's box in the owner's port, then restores the
// caller's port and releases the resource. Returns resNotFound when there is no picture with that
// ID.
OSStatus ControlUtils::DrawResourcePicture(ControlRef control, SInt16 pictureID) {
  if (control == nullptr) return paramErr;
  PicHandle picture = GetPicture(pictureID);
  if (picture == nullptr) return resNotFound;
  Rect bounds = BoundsOf(control);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  WindowRef window = GetControlOwner(control);
  if (window != nullptr) SetPortWindowPort(window);
  DrawPicture(picture, &bounds);
  SetPort(saved);
  ReleaseResource(reinterpret_cast<Handle>(picture));
  return noErr;
}

// Reads the URL as PNG data only. Returns null when the URL is null, the data can't be opened, or
// decoding fails. The caller releases the image.
CGImageRef ControlUtils::LoadAnImageRef(CFURLRef url) {
  if (url == nullptr) return nullptr;
  CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
  if (provider == nullptr) return nullptr;
  CGImageRef image =
      CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  return image;
}

// Looks for the image by name in the bundle's Resources folder. Without a port it draws into the
// control owner's window port. The box is erased first, then the image is drawn into it through a
// Core Graphics context on that port. A missing folder or image gives fnfErr, and a failed context
// gives that call's status.
OSStatus ControlUtils::DrawPNG(CGrafPtr port, ControlRef control, char const* name) {
  if (control == nullptr || name == nullptr) return paramErr;
  char folder[kResourceURLBufferSize];
  if (!GetResourceURL(folder)) return fnfErr;
  std::string path = std::string(folder) + name;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()),
      false);
  CGImageRef image = LoadAnImageRef(url);
  if (url != nullptr) CFRelease(url);
  if (image == nullptr) return fnfErr;

  if (port == nullptr) {
    WindowRef window = GetControlOwner(control);
    if (window != nullptr) port = GetWindowPort(window);
  }
  Rect bounds = BoundsOf(control);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (port != nullptr) SetPort(port);
  EraseRect(&bounds);
  CGContextRef context = nullptr;
  OSStatus status = QDBeginCGContext(port, &context);
  if (status == noErr && context != nullptr) {
    Rect portBounds = {0, 0, 0, 0};
    GetPortBounds(port, &portBounds);
    SInt16 height = static_cast<SInt16>(portBounds.bottom - portBounds.top);
    CGContextDrawImage(context, ConvertQDRectToCGRect(bounds, height), image);
    CGContextFlush(context);
    QDEndCGContext(port, &context);
  }
  SetPort(saved);
  CGImageRelease(image);
  return status;
}

// Leaves buffer empty and returns false when there is no bundle, no executable URL, or the path
// doesn't fit in 4096 bytes. The buffer must hold kResourceURLBufferSize bytes.
bool ControlUtils::GetResourceURL(char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  CFBundleRef bundle = PDEBundle::GetBundle();
  if (bundle == nullptr) return false;
  CFURLRef executable = CFBundleCopyExecutableURL(bundle);
  if (executable == nullptr) return false;
  char path[4096];
  bool converted = CFURLGetFileSystemRepresentation(executable, true,
                                                    reinterpret_cast<UInt8*>(path), sizeof(path));
  CFRelease(executable);
  if (!converted) return false;

  return ResourcesFolderFromExecutable(path, buffer);
}

// Example: ".../X.plugin/Contents/MacOS/X" gives ".../X.plugin/Contents/Resources/". A name like
// "/MacOSX" isn't taken as the folder. When no folder matches, or the result plus its terminator
// exceeds kResourceURLBufferSize, the buffer stays empty and the result is false.
bool ControlUtils::ResourcesFolderFromExecutable(char const* executablePath, char* buffer) {
  if (buffer == nullptr) return false;
  buffer[0] = '\0';
  if (executablePath == nullptr) return false;
  // The last "/MacOS" that is a whole folder name.
  static const char kMacOS[] = "/MacOS";
  const size_t macOSLength = sizeof(kMacOS) - 1;
  std::string text(executablePath);
  size_t cut = std::string::npos;
  for (size_t at = text.find(kMacOS); at != std::string::npos; at = text.find(kMacOS, at + 1)) {
    size_t after = at + macOSLength;
    if (after == text.size() || text[after] == '/') cut = at;
  }
  if (cut == std::string::npos) return false;
  std::string resources = text.substr(0, cut) + "/Resources/";
  if (resources.size() + 1 > kResourceURLBufferSize) return false;
  std::memcpy(buffer, resources.c_str(), resources.size() + 1);
  return true;
}
