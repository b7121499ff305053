/*
 * Builds and manages a chasing-arrows control and an optional static-text caption in one window.
 * The constructor retains the caption, lays out and creates both controls, embeds them in the
 * parent and sets their visibility. setCaption swaps the retained string and refits the text, and
 * the destructor hides and disposes of both controls and releases the caption. Every call skips a
 * null control, so an object whose control creation failed still works.
 */
#include "UI_ChasingArrows.h"

#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/Controls.h"

namespace {
const SInt16 kArrowsSize = 16;
const SInt16 kCaptionFontSize = 10;
}  // namespace

UI_ChasingArrows::UI_ChasingArrows(WindowRef window, Rect bounds, bool visible,
                                   ControlRef parent, bool withCaption, CFStringRef caption)
    : mCaption(caption != nullptr ? static_cast<CFStringRef>(CFRetain(caption)) : nullptr),
      mArrows(nullptr),
      mCaptionControl(nullptr),
      mWindow(window) {
  // A strip under 16 pixels high returns before any control exists, leaving both controls null.
  if (bounds.bottom - bounds.top < kArrowsSize) return;
  Rect arrowsRect = bounds;
  arrowsRect.bottom = bounds.top + kArrowsSize;
  if (withCaption) {
    // Example: bounds (top 10, left 20, bottom 40, right 200) with a caption give arrows at (10,
    // 184, 26, 200) and the caption at (10, 20, 26, 184).
    arrowsRect.left = bounds.right - kArrowsSize;
    Rect captionRect = {bounds.top, bounds.left, static_cast<SInt16>(bounds.top + kArrowsSize),
                        static_cast<SInt16>(bounds.right - kArrowsSize)};
    ControlFontStyleRec style = {};
    style.flags = kControlUseSizeMask;
    style.size = kCaptionFontSize;
    // A failed caption control also returns before the arrows are made, so the object then has no
    // controls at all.
    if (CreateStaticTextControl(window, &captionRect, CFSTR(""), &style, &mCaptionControl) != noErr) {
      mCaptionControl = nullptr;
      return;
    }
    SetControlTextFitting(mCaptionControl, caption != nullptr ? caption : CFSTR(""));
  }
  // A failure here leaves only the caption control.
  if (CreateChasingArrowsControl(window, &arrowsRect, &mArrows) != noErr) mArrows = nullptr;
  if (parent != nullptr) {
    if (mCaptionControl != nullptr) EmbedControl(mCaptionControl, parent);
    if (mArrows != nullptr) EmbedControl(mArrows, parent);
  }
  setVisible(visible);
}

UI_ChasingArrows::~UI_ChasingArrows() {
  hide();
  if (mArrows != nullptr) DisposeControl(mArrows);
  if (mCaptionControl != nullptr) DisposeControl(mCaptionControl);
  if (mCaption != nullptr) CFRelease(mCaption);
}

void UI_ChasingArrows::setVisible(bool visible) {
  if (mCaptionControl != nullptr) SetControlVisibility(mCaptionControl, visible, true);
  if (mArrows != nullptr) SetControlVisibility(mArrows, visible, true);
}

void UI_ChasingArrows::show() { setVisible(true); }

void UI_ChasingArrows::hide() { setVisible(false); }

void UI_ChasingArrows::setCaption(CFStringRef caption, bool redraw) {
  // Retaining the new caption before releasing the old one keeps it alive when the same string is
  // passed again.
  if (caption != nullptr) CFRetain(caption);
  if (mCaption != nullptr) CFRelease(mCaption);
  mCaption = caption;
  if (mCaptionControl == nullptr) return;
  // A caption longer than its place ends with an ellipsis.
  SetControlTextFitting(mCaptionControl, caption != nullptr ? caption : CFSTR(""));
  if (redraw) Draw1Control(mCaptionControl);
}
