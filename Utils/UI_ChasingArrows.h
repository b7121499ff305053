// Progress arrows with an optional caption to their left.
//
// Bounds of at least 16 pixels height give a 16-pixel high strip: with a
// caption the arrows take the 16 x 16 square at its right end and the
// caption (font size 10) the rest; without one the arrows take the strip.
// Lower bounds make no controls, and every operation then does nothing.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

class UI_ChasingArrows {
 public:
  // caption may be null (an empty caption). With a parent, both controls
  // are embedded in it.
  UI_ChasingArrows(WindowRef window, Rect bounds, bool visible, ControlRef parent,
                   bool withCaption, CFStringRef caption);
  // Hides both controls and disposes of them.
  virtual ~UI_ChasingArrows();

  UI_ChasingArrows(const UI_ChasingArrows&) = delete;
  UI_ChasingArrows& operator=(const UI_ChasingArrows&) = delete;

  // Show or hide the caption and the arrows, redrawing them.
  void show();
  void hide();
  // The caption (empty for null) becomes the static text's text; with
  // redraw it is drawn at once.
  void setCaption(CFStringRef caption, bool redraw);

  ControlRef getArrowsControl() const { return mArrows; }
  ControlRef getCaptionControl() const { return mCaptionControl; }
  WindowRef getWindow() const { return mWindow; }

 private:
  void setVisible(bool visible);

  // Retained here, though the text control keeps its own copy.
  CFStringRef mCaption;
  ControlRef mArrows;
  ControlRef mCaptionControl;
  WindowRef mWindow;
};
