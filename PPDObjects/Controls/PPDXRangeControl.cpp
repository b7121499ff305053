/*
 * Implements a numeric range control that holds a 32-bit signed value with its minimum, maximum,
 * step and default. The numbers come from a parse (the constructor with bounds), from settings
 * saved under this control's id, or from the setters. SetValue clamps to the bounds and snaps to
 * the step. Every change of value goes through DropCode, which frees any code buffer the control
 * holds. Save writes the base control data, a marker and the five numbers, and the settings
 * constructor reads them back.
 */
#include "PPDXRangeControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"

using namespace ppdx;

// An empty control: all numbers are zero and it holds no code.
PPDXRangeControl::PPDXRangeControl()
    : PPDXControl(), fValue(0), fMinimum(0), fMaximum(0), fStep(0), fDefault(0), fCode(nullptr), fCodeLength(0) {
  fType = kRangeControl;
}

PPDXRangeControl::PPDXRangeControl(char const* keyword, CFStringRef name, PointerList& flags,
                                   unsigned char* templ, long const& templateLength,
                                   long const& minimum, long const& maximum, long const& step,
                                   long const& defaultValue, bool const& visible)
    : PPDXControl(keyword, name, flags, templ, templateLength, visible),
      fValue(ClampToSInt32(defaultValue)),
      fMinimum(ClampToSInt32(minimum)),
      fMaximum(ClampToSInt32(maximum)),
      fStep(ClampToSInt32(step)),
      fDefault(ClampToSInt32(defaultValue)),
      fCode(nullptr),
      fCodeLength(0) {
  fType = kRangeControl;
}

// Reads the five numbers Save wrote for this id. A missing tag leaves its zero, and each stored
// UInt32 is reinterpreted as signed, so 0xFFFFFFFF becomes -1.
PPDXRangeControl::PPDXRangeControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), fValue(0), fMinimum(0), fMaximum(0), fStep(0), fDefault(0), fCode(nullptr), fCodeLength(0) {
  fType = kRangeControl;
  SInt32 itemId = (SInt32)id;
  UInt32 value = 0;
  if (GetSettings32(settings, kRangeValueTag, itemId, value)) fValue = (SInt32)value;
  if (GetSettings32(settings, kRangeMinimumTag, itemId, value)) fMinimum = (SInt32)value;
  if (GetSettings32(settings, kRangeMaximumTag, itemId, value)) fMaximum = (SInt32)value;
  if (GetSettings32(settings, kRangeStepTag, itemId, value)) fStep = (SInt32)value;
  if (GetSettings32(settings, kRangeDefaultTag, itemId, value)) fDefault = (SInt32)value;
}

PPDXRangeControl::~PPDXRangeControl() { free(fCode); }

// Frees the malloc'd code and zeroes the length, so a length is never kept without its buffer.
void PPDXRangeControl::DropCode() {
  free(fCode);
  fCode = nullptr;
  fCodeLength = 0;
}

SInt32 PPDXRangeControl::GetValue() const { return fValue; }
SInt32 PPDXRangeControl::MinVal() const { return fMinimum; }
SInt32 PPDXRangeControl::MaxVal() const { return fMaximum; }
SInt32 PPDXRangeControl::Increment() const { return fStep; }
SInt32 PPDXRangeControl::DefaultValue() const { return fDefault; }

void PPDXRangeControl::SetValue(long const& v) {
  // Widened to 64 bits so the snap's multiplication below cannot overflow before the final cast.
  SInt64 value = v;
  if (value < fMinimum) value = fMinimum;
  if (value > fMaximum) value = fMaximum;
  // Snap to a multiple of the step (counted from 0). When the multiple
  // falls outside [minimum, maximum], the neighbouring multiple on the other
  // side is taken, or the bound itself when that is outside too. With the
  // minimum above the maximum the maximum stands.
  if (fStep > 0 && fMinimum <= fMaximum && value % fStep != 0) {
    // Division truncates toward zero, so negative values snap upward. With min 1, max 10 and step
    // 4, a value of 3 gives 0, which is below the minimum, so 4 is taken, while 10 gives 8. With
    // min -10 and max -1, a value of -3 gives 0, which is above the maximum, so -4 is taken.
    SInt64 snapped = (SInt64)fStep * (value / fStep);
    if (snapped < fMinimum) {
      snapped += fStep;
      // With min 5, max 7 and step 4, a value of 6 gives 4, then 8, which is past the maximum, so
      // the result is 5.
      if (snapped > fMaximum) snapped = fMinimum;
    } else if (snapped > fMaximum) {
      snapped -= fStep;
      if (snapped < fMinimum) snapped = fMaximum;
    }
    value = snapped;
  }
  fValue = (SInt32)value;
  DropCode();
}

void PPDXRangeControl::ResetToDefaultValue() { SetValue(DefaultValue()); }

long PPDXRangeControl::PostScript(unsigned char* buffer) {
  char text[16];
  // "%d" of any SInt32 is at most 11 characters, which fits in 16 bytes with its NUL. Nothing is
  // written when the control has no keyword.
  snprintf(text, sizeof text, "%d", (int)fValue);
  if (!Keyword()) return 0;
  return InjectedPSOutputData(buffer, text, fCode, fCodeLength);
}

OSStatus PPDXRangeControl::Save(Settings& settings, long const& id) {
  // The first failing add ends the save with its status, and the items added before it stay added.
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  if ((result = settings.Add(kRangeMarkerTag, itemId, &marker, 1)) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeValueTag, itemId, (UInt32)fValue)) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeMinimumTag, itemId, (UInt32)fMinimum)) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeMaximumTag, itemId, (UInt32)fMaximum)) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeStepTag, itemId, (UInt32)fStep)) != noErr) return result;
  return AddSettings32(settings, kRangeDefaultTag, itemId, (UInt32)fDefault);
}

OSStatus PPDXRangeControl::Restore(Settings& settings, long const& id) {
  SInt32 itemId = (SInt32)id;
  SInt32 size = 0;
  // This first call only asks for the size. A missing value returns the error, and a value that is
  // not 4 bytes long is ignored with noErr.
  OSStatus result = settings.Get(kRangeValueTag, itemId, nullptr, size, false);
  if (result != noErr) return result;
  if (size != 4) return noErr;
  UInt32 value = 0;
  // The saved value is stored as read, without clamping or snapping.
  result = settings.Get(kRangeValueTag, itemId, &value, size, true);
  if (result == noErr) {
    fValue = (SInt32)value;
    DropCode();
  }
  return result;
}

CFStringRef PPDXRangeControl::GetCurrentControlValueString() {
  char text[16];
  snprintf(text, sizeof text, "%d", (int)fValue);
  return MakeCFString(text);
}

void PPDXRangeControl::SetCurrentControlWithCFString(CFStringRef text) {
  // CFStringGetIntValue gives 0 for text that does not start with a number. The parsed value skips
  // SetValue's clamping and snapping.
  fValue = text ? (SInt32)CFStringGetIntValue(text) : 0;
  DropCode();
}

// A null control reads as 0, and setting a value on it does nothing.
SInt32 GetRangeValue(PPDXRangeControl* control) { return control ? control->GetValue() : 0; }
void SetRangeValue(PPDXRangeControl* control, long value) {
  if (control) control->SetValue(value);
}
SInt32 GetRangeMinimum(PPDXRangeControl* control) { return control ? control->MinVal() : 0; }
SInt32 GetRangeMaximum(PPDXRangeControl* control) { return control ? control->MaxVal() : 0; }
SInt32 GetRangeIncrement(PPDXRangeControl* control) { return control ? control->Increment() : 0; }
SInt32 GetRangeDefaultVal(PPDXRangeControl* control) { return control ? control->DefaultValue() : 0; }
long RangePostScript(PPDXRangeControl* control, unsigned char* buffer) {
  return control ? control->PostScript(buffer) : 0;
}
