/*
 * Implements a range control over floats: a value, bounds, a step and a default, plus a cached
 * code buffer. Its settings are stored per id as 4-byte bit patterns. SetValue clamps to the
 * bounds and snaps to the step, and DropCode runs after each change of value. PostScript sends the
 * value truncated to an integer. Restore reads back only the value.
 */
#include "PPDXFloatRangeControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"

using namespace ppdx;

namespace {

// memcpy copies the bit pattern without breaking aliasing rules, so a float can travel as a 4-byte
// settings number.
UInt32 FloatBits(float value) {
  UInt32 bits;
  memcpy(&bits, &value, 4);
  return bits;
}

float BitsFloat(UInt32 bits) {
  float value;
  memcpy(&value, &bits, 4);
  return value;
}

// The value truncated toward zero, saturated to 32 bits (0 for NaN).
int TruncatedInt(float value) {
  // Examples: NaN gives 0, 3e9 gives 0x7FFFFFFF, and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return 0x7FFFFFFF;
  if (value <= -2147483648.0f) return (int)(-0x7FFFFFFF - 1);
  return (int)value;
}

}  // namespace

PPDXFloatRangeControl::PPDXFloatRangeControl()
    : PPDXControl(), fValue(0), fMinimum(0), fMaximum(0), fStep(0), fDefault(0), fCode(nullptr), fCodeLength(0) {
  fType = kRangeControl;
}

PPDXFloatRangeControl::PPDXFloatRangeControl(char const* keyword, CFStringRef name, PointerList& flags,
                                             unsigned char* templ, long const& templateLength,
                                             float const& minimum, float const& maximum,
                                             float const& step, float const& defaultValue,
                                             bool const& visible)
    : PPDXControl(keyword, name, flags, templ, templateLength, visible),
      fValue(defaultValue),
      fMinimum(minimum),
      fMaximum(maximum),
      fStep(step),
      fDefault(defaultValue),
      fCode(nullptr),
      fCodeLength(0) {
  fType = kRangeControl;
}

PPDXFloatRangeControl::PPDXFloatRangeControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), fValue(0), fMinimum(0), fMaximum(0), fStep(0), fDefault(0), fCode(nullptr), fCodeLength(0) {
  fType = kRangeControl;
  SInt32 itemId = (SInt32)id;
  // A missing item leaves its field at 0.
  UInt32 bits = 0;
  if (GetSettings32(settings, kRangeValueTag, itemId, bits)) fValue = BitsFloat(bits);
  if (GetSettings32(settings, kRangeMinimumTag, itemId, bits)) fMinimum = BitsFloat(bits);
  if (GetSettings32(settings, kRangeMaximumTag, itemId, bits)) fMaximum = BitsFloat(bits);
  if (GetSettings32(settings, kRangeStepTag, itemId, bits)) fStep = BitsFloat(bits);
  if (GetSettings32(settings, kRangeDefaultTag, itemId, bits)) fDefault = BitsFloat(bits);
}

PPDXFloatRangeControl::~PPDXFloatRangeControl() { free(fCode); }

// Frees the cached code and zeroes its length, so the cached code cannot outlive the value it was
// made for.
void PPDXFloatRangeControl::DropCode() {
  free(fCode);
  fCode = nullptr;
  fCodeLength = 0;
}

float PPDXFloatRangeControl::GetValue() const { return fValue; }
float PPDXFloatRangeControl::MinVal() const { return fMinimum; }
float PPDXFloatRangeControl::MaxVal() const { return fMaximum; }
float PPDXFloatRangeControl::Increment() const { return fStep; }
float PPDXFloatRangeControl::DefaultValue() const { return fDefault; }

// First clamps to [minimum, maximum], then snaps down to a step multiple when the remainder is
// within 0.01 of a step. With bounds 0..10 and step 0.5, 3.004 gives q 6.008 and snaps to 3.0,
// while 3.26 gives q 6.52 and stays 3.26.
void PPDXFloatRangeControl::SetValue(float const& v) {
  float value = v;
  if (value < fMinimum) value = fMinimum;
  if (value > fMaximum) value = fMaximum;
  if (fStep > 0 && std::isfinite(value) && fMinimum <= fMaximum) {
    double q = (double)value / fStep;
    double i = std::trunc(q);
    if (q - i <= 0.01) {
      float snapped = (float)(fStep * i);
      // A snapped value never leaves [minimum, maximum].
      if (snapped >= fMinimum && snapped <= fMaximum) value = snapped;
    }
  }
  fValue = value;
  DropCode();
}

void PPDXFloatRangeControl::ResetToDefaultValue() { SetValue(DefaultValue()); }

long PPDXFloatRangeControl::PostScript(unsigned char* buffer) {
  char text[16];
  // The value is truncated toward zero: 7.9 is sent as "7".
  snprintf(text, sizeof text, "%d", TruncatedInt(fValue));
  // Without a keyword nothing is written and the size is 0.
  if (!Keyword()) return 0;
  return InjectedPSOutputData(buffer, text, fCode, fCodeLength);
}

OSStatus PPDXFloatRangeControl::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  if ((result = settings.Add(kRangeMarkerTag, itemId, &marker, 1)) != noErr) return result;
  // After the marker, the five floats are saved as bit patterns. The first failure returns at
  // once.
  if ((result = AddSettings32(settings, kRangeValueTag, itemId, FloatBits(fValue))) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeMinimumTag, itemId, FloatBits(fMinimum))) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeMaximumTag, itemId, FloatBits(fMaximum))) != noErr) return result;
  if ((result = AddSettings32(settings, kRangeStepTag, itemId, FloatBits(fStep))) != noErr) return result;
  return AddSettings32(settings, kRangeDefaultTag, itemId, FloatBits(fDefault));
}

OSStatus PPDXFloatRangeControl::Restore(Settings& settings, long const& id) {
  SInt32 itemId = (SInt32)id;
  SInt32 size = 0;
  OSStatus result = settings.Get(kRangeValueTag, itemId, nullptr, size, false);
  if (result != noErr) return result;
  // An item that is not exactly 4 bytes leaves the value alone and still returns noErr.
  if (size != 4) return noErr;
  UInt32 bits = 0;
  result = settings.Get(kRangeValueTag, itemId, &bits, size, true);
  if (result == noErr) {
    fValue = BitsFloat(bits);
    DropCode();
  }
  return result;
}

CFStringRef PPDXFloatRangeControl::GetCurrentControlValueString() {
  char text[64];
  // "%f" prints six decimals: 2.5 gives "2.500000".
  snprintf(text, sizeof text, "%f", (double)fValue);
  return MakeCFString(text);
}

void PPDXFloatRangeControl::SetCurrentControlWithCFString(CFStringRef text) {
  // The parsed number is stored without SetValue's clamping and snapping. A null string gives 0.
  fValue = text ? (float)CFStringGetDoubleValue(text) : 0.0f;
  DropCode();
}
