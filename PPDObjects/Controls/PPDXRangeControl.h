// An integer picked between a minimum and a maximum in steps; its
// PostScript is a template in which "<keyword>" stands for the value.
#pragma once

#include "PPDXControl.h"

// Settings tags of a range control (a float range writes its float bits
// under the same tags).
enum : UInt32 {
  kRangeMarkerTag = ZKI_FOURCC('R', 'n', 'g', 'C'),
  kRangeValueTag = ZKI_FOURCC('R', 'C', 'V', 'l'),
  kRangeMinimumTag = ZKI_FOURCC('R', 'C', 'M', 'n'),
  kRangeMaximumTag = ZKI_FOURCC('R', 'C', 'M', 'x'),
  kRangeStepTag = ZKI_FOURCC('R', 'C', 'I', 'n'),
  kRangeDefaultTag = ZKI_FOURCC('R', 'C', 'D', 'f')
};

class PPDXRangeControl : public PPDXControl {
 public:
  PPDXRangeControl();
  // Adopts the template as the control's PostScript data; the value starts
  // at the default.
  PPDXRangeControl(char const* keyword, CFStringRef name, PointerList& flags, unsigned char* templ,
                   long const& templateLength, long const& minimum, long const& maximum,
                   long const& step, long const& defaultValue, bool const& visible);
  PPDXRangeControl(Settings& settings, long const& id);
  ~PPDXRangeControl() override;

  SInt32 GetValue() const;
  SInt32 MinVal() const;
  SInt32 MaxVal() const;
  SInt32 Increment() const;
  SInt32 DefaultValue() const;
  // Clamps to [minimum, maximum] and snaps to a multiple of a positive step
  // without leaving that interval.
  void SetValue(long const& value);

  OSStatus Save(Settings& settings, long const& id) override;
  void ResetToDefaultValue() override;
  // The feature block with the value in decimal and the template with the
  // value injected.
  long PostScript(unsigned char* buffer) override;
  // The value as stored.
  OSStatus Restore(Settings& settings, long const& id) override;
  CFStringRef GetCurrentControlValueString() override;
  // The text's integer value, not clamped.
  void SetCurrentControlWithCFString(CFStringRef text) override;

 private:
  void DropCode();

  SInt32 fValue;
  SInt32 fMinimum;
  SInt32 fMaximum;
  SInt32 fStep;
  SInt32 fDefault;
  unsigned char* fCode;
  SInt32 fCodeLength;
};

// Flat accessors; a null control gives 0 or does nothing.
SInt32 GetRangeValue(PPDXRangeControl* control);
void SetRangeValue(PPDXRangeControl* control, long value);
SInt32 GetRangeMinimum(PPDXRangeControl* control);
SInt32 GetRangeMaximum(PPDXRangeControl* control);
SInt32 GetRangeIncrement(PPDXRangeControl* control);
SInt32 GetRangeDefaultVal(PPDXRangeControl* control);
long RangePostScript(PPDXRangeControl* control, unsigned char* buffer);
