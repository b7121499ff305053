/*
 * Holds a message in a fixed heap buffer and draws it, framed, in its window's port. post copies
 * the text in and redraws it, and clear empties the buffer and erases the text area. The buffer is
 * made before the placard control, whose reference is this object.
 */
#include "UI_MessageBox.h"

#include <cstdlib>
#include <cstring>

namespace {

const RGBColor kFrameGrey = {36920, 36920, 36920};
const RGBColor kWhite = {65535, 65535, 65535};

// Draws into the window's port and puts the previous port back.
class PortScope {
 public:
  explicit PortScope(WindowRef window) {
    // Saving the current port first lets the destructor restore it, so drawing here leaves the
    // caller's port as it was.
    GetPort(&mSaved);
    SetPortWindowPort(window);
  }
  ~PortScope() { SetPort(mSaved); }

 private:
  GrafPtr mSaved;
};

}  // namespace

UI_MessageBox::UI_MessageBox(WindowRef window, MessageBoxType type, Rect const& frame, SInt16 capacity,
                             SInt16 font, SInt16 size)
    : mWindow(window),
      mType(type),
      mFrame(frame),
      mTextRect(frame),
      mCapacity(capacity > 0 ? capacity : 0),
      mText(nullptr),
      mFont(font),
      mSize(size),
      mStyle(0),
      mColor{0, 0, 0},
      mValid(false),
      mError(noErr) {
  InsetRect(&mTextRect, 7, 7);
  // A capacity of 0 or less makes no buffer, so the object stays invalid with memFullErr and gets
  // no control.
  if (mCapacity > 0) mText = static_cast<char*>(calloc((size_t)mCapacity, 1));
  if (!mText) {
    mError = memFullErr;
    return;
  }
  Str255 empty = {0};
  mControl = NewControl(window, &mFrame, empty, true, 0, 0, 0, kControlPlacardProc, (SRefCon)this);
  mDisposeControl = mControl != nullptr;
  mValid = true;
}

UI_MessageBox::~UI_MessageBox() {
  // The reference is cleared so the control no longer refers to this object while the base
  // destructor disposes of it.
  if (mControl) SetControlReference(mControl, 0);
  free(mText);
  mText = nullptr;
}

void UI_MessageBox::post(char const* text) {
  if (!mText || !text) return;
  size_t length = strlen(text);
  // The text must fit with its NUL. With a capacity of 512, a 511-character text is shown, while a
  // 512-character one is dropped and the old text stays.
  if (length + 1 > (size_t)mCapacity) return;
  memcpy(mText, text, length + 1);
  if (mWindow) {
    PortScope port(mWindow);
    EraseRect(&mTextRect);
  }
  draw();
}

void UI_MessageBox::clear() {
  if (mText) mText[0] = '\0';
  if (!mWindow) return;
  PortScope port(mWindow);
  EraseRect(&mTextRect);
}

void UI_MessageBox::draw() {
  if (!mWindow) return;
  PortScope port(mWindow);
  RGBColor saved;
  GetForeColor(&saved);
  if (mType == kMessageBoxEtchedFrame) {
    // The etched look comes from a white frame shifted one pixel down and right, under a grey
    // frame shrunk by one pixel at the bottom and right.
    Rect light = mFrame;
    light.top += 1;
    light.left += 1;
    RGBForeColor(&kWhite);
    FrameRect(&light);
    Rect dark = mFrame;
    dark.bottom -= 1;
    dark.right -= 1;
    RGBForeColor(&kFrameGrey);
    FrameRect(&dark);
  } else {
    RGBForeColor(&kFrameGrey);
    FrameRect(&mFrame);
  }
  if (mText && mText[0]) {
    TextFont(mFont);
    TextSize(mSize);
    TextFace(mStyle);
    RGBForeColor(&mColor);
    TETextBox(mText, (SInt32)strlen(mText), &mTextRect, teFlushLeft);
  }
  RGBForeColor(&saved);
}
