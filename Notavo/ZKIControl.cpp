/*
 * Wraps one platform control: each accessor acts on the control, and without one it does nothing
 * or answers 0, false or an empty rectangle. A subclass makes the control and sets mDisposeControl
 * when this destructor should dispose of it. The default value is kept here rather than in the
 * control.
 */
#include "ZKIControl.h"

ZKIControl::ZKIControl() : mControl(nullptr), mDisposeControl(false), mDefaultValue(0) {}

ZKIControl::~ZKIControl() {
  // Only a control marked with mDisposeControl is disposed; one that is not marked is left alone.
  if (mControl && mDisposeControl) DisposeControl(mControl);
  mControl = nullptr;
}

void ZKIControl::SetReference(long reference) {
  if (mControl) SetControlReference(mControl, (SRefCon)reference);
}

long ZKIControl::GetReference() { return mControl ? (long)GetControlReference(mControl) : 0; }

// The platform controls keep no data handle.
void ZKIControl::SetControlDataHandle(char**) {}
char** ZKIControl::GetControlDataHandle() { return nullptr; }

void ZKIControl::Draw() {
  if (mControl) Draw1Control(mControl);
}

SInt16 ZKIControl::GetMax() { return mControl ? GetControlMaximum(mControl) : 0; }
void ZKIControl::SetMax(short value) {
  if (mControl) SetControlMaximum(mControl, value);
}
SInt16 ZKIControl::GetMin() { return mControl ? GetControlMinimum(mControl) : 0; }
void ZKIControl::SetMin(short value) {
  if (mControl) SetControlMinimum(mControl, value);
}
SInt16 ZKIControl::GetValue() { return mControl ? GetControlValue(mControl) : 0; }
void ZKIControl::SetValue(short value) {
  if (mControl) SetControlValue(mControl, value);
}
// Answers 0 without a control, even if a default was kept earlier.
SInt16 ZKIControl::GetDefaultValue() { return mControl ? mDefaultValue : 0; }
void ZKIControl::SetDefaultValue(short value) {
  if (!mControl) return;
  // Values outside the range are ignored: with a minimum of 0 and a maximum of 10, a value of 12
  // leaves the previous default in place.
  if (GetMin() <= value && value <= GetMax()) mDefaultValue = value;
}

void ZKIControl::Show(bool redraw) {
  if (mControl) SetControlVisibility(mControl, true, redraw);
}
void ZKIControl::Hide(bool redraw) {
  if (mControl) SetControlVisibility(mControl, false, redraw);
}
bool ZKIControl::IsVisible() { return mControl && IsControlVisible(mControl); }

void ZKIControl::Enable() {
  if (mControl) HiliteControl(mControl, 0);
}
void ZKIControl::Disable() {
  if (mControl) HiliteControl(mControl, kControlInactivePart);
}
bool ZKIControl::IsEnabled() { return mControl && GetControlHilite(mControl) != kControlInactivePart; }

OSStatus ZKIControl::Embed(ControlRef parent) {
  if (!mControl) return errInvalidControl;
  return EmbedControl(mControl, parent);
}

Rect ZKIControl::GetBounds() {
  Rect bounds = {0, 0, 0, 0};
  if (mControl) GetControlBounds(mControl, &bounds);
  return bounds;
}

void ZKIControl::SetBounds(Rect const& bounds) {
  if (mControl) SetControlBounds(mControl, &bounds);
}

ControlPartCode ZKIControl::Track(Point const& point) {
  // A hidden control, or a point outside its bounds, reports no part without starting tracking, so
  // clicks elsewhere never reach the control.
  if (!mControl || !IsVisible()) return kControlNoPart;
  Rect bounds = GetBounds();
  if (!PtInRect(point, &bounds)) return kControlNoPart;
  return TrackControl(mControl, point, nullptr);  // the control's own action
}

void ZKIControl::Move(Point point, bool redraw) {
  if (!mControl) return;
  MoveControl(mControl, point.h, point.v);
  // Redrawing goes through the virtual Draw, so a subclass's own drawing is used, and it happens
  // only when redraw is set.
  if (redraw) Draw();
}
