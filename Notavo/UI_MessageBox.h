// The message area below the job-notes table: a framed placard in which the
// table posts its warnings, drawn as wrapping text.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "ZKIControl.h"

enum MessageBoxType {
  kMessageBoxSingleFrame = 0,
  kMessageBoxEtchedFrame = 1
};

class UI_MessageBox : public ZKIControl {
 public:
  // A cleared text buffer of capacity bytes and, when that could be made, a
  // visible placard over the frame rectangle whose reference is the object.
  UI_MessageBox(WindowRef window, MessageBoxType type, Rect const& frame, SInt16 capacity, SInt16 font,
                SInt16 size);
  ~UI_MessageBox() override;

  bool isValid() const { return mValid; }
  OSStatus error() const { return mError; }
  // Shows the text when it fits the buffer with its NUL; a longer text
  // leaves the previous one.
  void post(char const* text);
  // Removes the text and erases the text area.
  void clear();
  // The frame and, when there is one, the text.
  void draw();
  void Draw() override { draw(); }

  char const* text() const { return mText ? mText : ""; }
  SInt16 capacity() const { return mCapacity; }
  Rect frame() const { return mFrame; }
  Rect textRect() const { return mTextRect; }
  void setStyle(Style style) { mStyle = style; }

 private:
  WindowRef mWindow;
  MessageBoxType mType;
  Rect mFrame;
  Rect mTextRect;  // the frame inset by 7
  SInt16 mCapacity;
  char* mText;
  SInt16 mFont;
  SInt16 mSize;
  Style mStyle;
  RGBColor mColor;
  bool mValid;
  OSStatus mError;
};
