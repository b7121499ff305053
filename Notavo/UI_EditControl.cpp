/*
 * Wraps one platform edit-text control that edits a job note or a range value in the notes table.
 * Initialize creates the control over a rectangle and leaves it inactive, and Activate switches
 * between editing (focus, clear text) and resting. When a password field is deactivated, its text
 * is copied into mPlain and mPlainString before the control is given the bullet mask. Reactivating
 * puts mPlainString back, so while a password field is inactive, getText, getTextLen and copyText
 * read the kept copy instead of the control. Key and command events reach the owning table through
 * the handler that InstallEditControlEventHandler installs.
 */
#include "UI_EditControl.h"

#include <cstring>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "UI_JobNotesBrowser.h"
#include "ZKIJobNote.h"
#include "ZKIRange.h"

namespace {

// The mask of an inactive password field: ten bullets.
const UniChar kMaskBullet = 0x2022;

// Bytes of the CF string in the system encoding (unconvertible characters
// become '?'), cut to fit size bytes with the NUL; returns the length.
UInt32 SystemBytes(CFStringRef string, char* buffer, size_t size) {
  // A null buffer or zero size gives 0 without writing anything; a null string gives an empty
  // text.
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (!string) return 0;
  CFIndex length = CFStringGetLength(string);
  CFIndex used = 0;
  // Conversion stops at size - 1 bytes so the NUL always fits: "hello" into a 4-byte buffer yields
  // "hel" and returns 3.
  CFStringGetBytes(string, CFRangeMake(0, length), CFStringGetSystemEncoding(), '?', false,
                   reinterpret_cast<UInt8*>(buffer), (CFIndex)size - 1, &used);
  buffer[used] = '\0';
  return (UInt32)used;
}

CFStringRef StringOfSystemBytes(char const* text) {
  // A null text becomes the empty string. The result can still be null when the bytes are not
  // valid in the system encoding, and callers check for that.
  return CFStringCreateWithCString(kCFAllocatorDefault, text ? text : "", CFStringGetSystemEncoding());
}

}  // namespace

UI_EditControl::UI_EditControl(WindowRef window, ControlRef parent, LinkElement_Dual* element)
    : mCreated(false),
      mHandlerUPP(nullptr),
      mHandler(nullptr),
      mControl(nullptr),
      mParent(parent),
      mWindow(window),
      mBounds{0, 0, 0, 0},
      mHeight(0),
      mElement(element),
      mPassword(false),
      mActive(false),
      mEnabled(true),
      mFont(0),
      mSize(13),
      mStyle(0),
      mMask(nullptr),
      mPlainString(nullptr),
      mTable(nullptr) {
  // The kept password starts empty, so an inactive field that never held text shows no mask.
  memset(mPlain, 0, sizeof mPlain);
  UniChar bullets[kEditMaskLength];
  for (UniChar& bullet : bullets) bullet = kMaskBullet;
  // The mask string is made once here and released in the destructor.
  mMask = CFStringCreateWithCharacters(kCFAllocatorDefault, bullets, kEditMaskLength);
}

UI_EditControl::~UI_EditControl() {
  // The event handler is removed first, so no key event reaches the field while its control is
  // being disposed.
  if (mHandler) RemoveEventHandler(mHandler);
  mHandler = nullptr;
  if (mHandlerUPP) DisposeEventHandlerUPP(mHandlerUPP);
  mHandlerUPP = nullptr;
  if (mControl) DisposeControl(mControl);
  mControl = nullptr;
  if (mPlainString) CFRelease(mPlainString);
  mPlainString = nullptr;
  if (mMask) CFRelease(mMask);
  mMask = nullptr;
  // The kept password bytes are wiped before the object goes.
  memset(mPlain, 0, sizeof mPlain);
}

void UI_EditControl::showMask() {
  // While the mask shows, the real text exists only in mPlain and mPlainString.
  if (mMask) SetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof mMask, &mMask);
}

// Null when the edited element is not a ZKIJobNote, for example on a range row or on a field made
// with no element.
ZKIJobNote* UI_EditControl::note() const { return dynamic_cast<ZKIJobNote*>(mElement); }

ZKIRange* UI_EditControl::range() const { return dynamic_cast<ZKIRange*>(mElement); }

bool UI_EditControl::Initialize(Rect const* bounds, CFStringRef text, bool visible, bool enabled, bool password) {
  // An already created field gives true; a missing window or bounds gives false. In both cases
  // nothing is touched.
  if (mCreated || !mWindow || !bounds) return mCreated;
  // The caller's string is retained across creation and released right after.
  CFStringRef initial = text ? (CFStringRef)CFRetain(text) : nullptr;
  mPassword = password;
  mBounds = *bounds;
  ControlFontStyleRec style = {};
  style.flags = kControlUseSizeMask;
  style.size = 13;
  mSize = 13;
  // The password flag also goes to the platform control, which then hides typed characters itself;
  // 13 is the starting size that mSize mirrors.
  OSStatus status = CreateEditTextControl(mWindow, &mBounds, initial, password, true, &style, &mControl);
  if (initial) CFRelease(initial);
  // On failure mCreated stays false, so Initialize may be tried again.
  if (status != noErr || !mControl) {
    mControl = nullptr;
    return false;
  }
  if (mParent) EmbedControl(mControl, mParent);
  // The field is made visible but not drawn; the table decides placement and final visibility.
  SetControlVisibility(mControl, visible, false);
  Enable(enabled);
  mHeight = calculateHeight();
  if (mPassword) keepPassword();
  mCreated = true;
  // A new field waits inactive until the table makes it current.
  mActive = true;
  // mActive is forced true first because Activate returns at once when the requested state already
  // holds, and the deactivation must run so that a password gets masked.
  Activate(false);
  return true;
}

void UI_EditControl::keepPassword() {
  CFStringRef text = nullptr;
  // The fetched string replaces the previous kept one, which is released; mPlain gets its bytes
  // cut to 255 plus the NUL.
  GetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
  SystemBytes(text, mPlain, sizeof mPlain);
  if (mPlainString) CFRelease(mPlainString);
  mPlainString = text;  // the copy the control handed out
}

void UI_EditControl::Activate(bool active) {
  // Before the control exists only the flag is recorded.
  if (!mControl) {
    mActive = active;
    return;
  }
  // A repeated call with the same state does nothing; this also keeps keepPassword from reading
  // the mask back as the password.
  if (active == mActive) return;
  if (mPassword) {
    if (!active) {
      // The text is kept before the mask replaces it; an empty password leaves the field empty
      // rather than showing bullets.
      keepPassword();
      if (mPlain[0]) showMask();
    } else if (mPlainString) {
      // The kept clear text goes back into the control before it becomes editable.
      SetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof mPlainString, &mPlainString);
    }
  }
  mActive = active;
  if (active) {
    ActivateControl(mControl);
    if (mWindow) SetKeyboardFocus(mWindow, mControl, kControlEditTextPart);
  } else {
    ControlRef focus = nullptr;
    // Focus is cleared only when this field holds it, so another control's focus is left alone.
    if (mWindow && GetKeyboardFocus(mWindow, &focus) == noErr && focus == mControl) ClearKeyboardFocus(mWindow);
    DeactivateControl(mControl);
  }
}

void UI_EditControl::Enable(bool enabled) {
  mEnabled = enabled;
  if (!mControl) return;
  if (enabled) EnableControl(mControl);
  else DisableControl(mControl);
}

UInt32 UI_EditControl::getTextLen() const {
  // An inactive password field shows the mask, so its length is that of the kept bytes.
  if (mPassword && !mActive) return (UInt32)strlen(mPlain);
  Size size = 0;
  // Otherwise the result is the size of the control's text data, or 0 without a control or on
  // error.
  if (!mControl || GetControlDataSize(mControl, 0, kControlEditTextTextTag, &size) != noErr) return 0;
  return (UInt32)size;
}

UInt32 UI_EditControl::getGlyphCount() const {
  CFStringRef text = copyText();
  if (!text) return 0;
  // A character beyond 16 bits (a surrogate pair) is one; its first half
  // alone, while the second is being typed, is one too.
  CFIndex length = CFStringGetLength(text);
  UInt32 count = 0;
  UniChar before = 0;
  // Example: "a" followed by a surrogate pair is three units and counts 2.
  for (CFIndex i = 0; i < length; ++i) {
    UniChar unit = CFStringGetCharacterAtIndex(text, i);
    bool second = CFStringIsSurrogateLowCharacter(unit) && CFStringIsSurrogateHighCharacter(before);
    if (!second) ++count;
    before = unit;
  }
  CFRelease(text);
  return count;
}

UInt32 UI_EditControl::getText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (mPassword && !mActive) {
    // The kept bytes are copied, cut to size - 1.
    strncpy(buffer, mPlain, size - 1);
    buffer[size - 1] = '\0';
    return (UInt32)strlen(buffer);
  }
  CFStringRef text = copyText();
  UInt32 length = SystemBytes(text, buffer, size);
  if (text) CFRelease(text);
  return length;
}

CFStringRef UI_EditControl::copyText() const {
  if (mPassword && !mActive) {
    // The kept string is retained so the caller can release it just as it would a fresh string.
    if (mPlainString) return (CFStringRef)CFRetain(mPlainString);
    return StringOfSystemBytes(mPlain);
  }
  if (!mControl) return nullptr;
  CFStringRef text = nullptr;
  // The control hands back a new string that the caller releases; a failure gives null.
  if (GetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr) return nullptr;
  return text;
}

void UI_EditControl::setText(char const* text) {
  CFStringRef string = StringOfSystemBytes(text);
  setText(string);
  if (string) CFRelease(string);
}

void UI_EditControl::setText(CFStringRef text) {
  if (!mControl) return;
  CFStringRef empty = CFSTR("");
  // A null text clears the field.
  if (!text) text = empty;
  SetControlData(mControl, 0, kControlEditTextCFStringTag, sizeof text, &text);
  // An inactive password field must not show the new text: it is kept and masked at once, just as
  // Activate(false) does.
  if (mPassword && !mActive) {
    keepPassword();
    if (mPlain[0]) showMask();
  }
}

void UI_EditControl::getEditSelection(SInt16& start, SInt16& end) const {
  // Both ends are 0 when there is no control or the query fails.
  start = end = 0;
  ControlEditTextSelectionRec selection = {0, 0};
  if (mControl &&
      GetControlData(mControl, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr) == noErr) {
    start = selection.selStart;
    end = selection.selEnd;
  }
}

void UI_EditControl::setFontInfo(SInt16 font, SInt16 size, SInt16 style) {
  if (font >= 0) mFont = font;
  if (size >= 0) mSize = size;
  if (style >= 0) mStyle = style;
  if (!mControl) return;
  ControlFontStyleRec rec = {};
  // All three parts are applied together from the stored values, so a partial update keeps the
  // others; the height is measured again afterwards.
  rec.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
  rec.font = mFont;
  rec.size = mSize;
  rec.style = mStyle;
  SetControlFontStyle(mControl, &rec);
  mHeight = calculateHeight();
}

void UI_EditControl::getFontInfo(SInt16& font, SInt16& size, SInt16& style) const {
  font = mFont;
  size = mSize;
  style = mStyle;
}

SInt16 UI_EditControl::calculateHeight() const {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The measurement runs in the window's port; that port's font, size and face are put back
  // afterwards, and then the previous port.
  if (mWindow) SetPortWindowPort(mWindow);
  SInt16 oldFont = GetPortTextFont(GetQDGlobalsThePort());
  SInt16 oldSize = GetPortTextSize(GetQDGlobalsThePort());
  Style oldFace = GetPortTextFace(GetQDGlobalsThePort());
  TextFont(mFont);
  TextSize(mSize);
  TextFace(mStyle);
  FontInfo info = {0, 0, 0, 0};
  GetFontInfo(&info);
  TextFont(oldFont);
  TextSize(oldSize);
  TextFace(oldFace);
  SetPort(saved);
  SInt16 height = (SInt16)(info.ascent + info.descent + info.leading);
  // Example: ascent 12, descent 3 and leading 0 give 15, which rounds up to 16.
  if (height & 1) ++height;
  return height;
}

OSStatus UI_EditControl::InstallEditControlEventHandler(UI_JobNotesBrowser* table) {
  // The handler is installed once; a second call returns noErr without changing mTable.
  if (mHandler) return noErr;
  if (!mControl) return errInvalidControl;
  // mTable is set before installation because EditFieldEventHandler reaches the table through it.
  mTable = table;
  static const EventTypeSpec kEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                          {kEventClassCommand, kEventCommandProcess}};
  mHandlerUPP = NewEventHandlerUPP(UI_JobNotesBrowser::EditFieldEventHandler);
  // The field itself is the handler's user data.
  return InstallEventHandler(GetControlEventTarget(mControl), mHandlerUPP, 2, kEvents, this, &mHandler);
}

void UI_EditControl::setBounds(Rect const& bounds) {
  mBounds = bounds;
  // Without a control the rectangle is only stored.
  if (mControl) SetControlBounds(mControl, &mBounds);
}

void UI_EditControl::show(bool visible) {
  // The visibility changes without drawing now.
  if (mControl) SetControlVisibility(mControl, visible, false);
}
