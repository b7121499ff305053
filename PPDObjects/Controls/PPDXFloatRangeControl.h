// The range control over 32-bit floats. Nothing builds one from a PPD; it
// saves and restores like the integer range.
#pragma once

#include "PPDXControl.h"
#include "PPDXRangeControl.h"

class PPDXFloatRangeControl : public PPDXControl {
 public:
  PPDXFloatRangeControl();
  PPDXFloatRangeControl(char const* keyword, CFStringRef name, PointerList& flags,
                        unsigned char* templ, long const& templateLength, float const& minimum,
                        float const& maximum, float const& step, float const& defaultValue,
                        bool const& visible);
  PPDXFloatRangeControl(Settings& settings, long const& id);
  ~PPDXFloatRangeControl() override;

  float GetValue() const;
  float MinVal() const;
  float MaxVal() const;
  float Increment() const;
  float DefaultValue() const;
  void SetValue(float const& value);

  OSStatus Save(Settings& settings, long const& id) override;
  void ResetToDefaultValue() override;
  // Like the integer range, with the value truncated to an integer.
  long PostScript(unsigned char* buffer) override;
  OSStatus Restore(Settings& settings, long const& id) override;
  // The value with "%f".
  CFStringRef GetCurrentControlValueString() override;
  void SetCurrentControlWithCFString(CFStringRef text) override;

 private:
  void DropCode();

  float fValue;
  float fMinimum;
  float fMaximum;
  float fStep;
  float fDefault;
  unsigned char* fCode;
  SInt32 fCodeLength;
};
