// A thin object wrapper of a platform control, the base of the pane's own
// controls. Every operation acts on the control and does nothing (or
// answers 0) without one.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolbox.h"

class ZKIControl {
 public:
  ZKIControl();
  virtual ~ZKIControl() = 0;

  virtual void SetReference(long reference);
  virtual long GetReference();
  virtual void SetControlDataHandle(char** handle);
  virtual char** GetControlDataHandle();
  virtual void Draw();
  virtual SInt16 GetMax();
  virtual void SetMax(short value);
  virtual SInt16 GetMin();
  virtual void SetMin(short value);
  virtual SInt16 GetValue();
  virtual void SetValue(short value);
  virtual SInt16 GetDefaultValue();
  // Keeps the value only when it lies within the minimum and the maximum.
  virtual void SetDefaultValue(short value);
  virtual void Show(bool redraw);
  virtual void Hide(bool redraw);
  virtual bool IsVisible();
  // Highlight 0 and 255; enabled while the highlight is not 255.
  virtual void Enable();
  virtual void Disable();
  virtual bool IsEnabled();
  virtual OSStatus Embed(ControlRef parent);
  virtual Rect GetBounds();
  virtual void SetBounds(Rect const& bounds);
  // The platform's tracking when the control is visible and the point lies
  // in its bounds; else 0.
  virtual ControlPartCode Track(Point const& point);
  // Moves the top-left corner to the point, keeping the size.
  virtual void Move(Point point, bool redraw);

  ControlRef GetControl() const { return mControl; }

 protected:
  ControlRef mControl;
  // Set, besides the control, for the destructor to dispose of the control.
  bool mDisposeControl;
  SInt16 mDefaultValue;

 private:
  ZKIControl(ZKIControl const&) = delete;
  ZKIControl& operator=(ZKIControl const&) = delete;
};
