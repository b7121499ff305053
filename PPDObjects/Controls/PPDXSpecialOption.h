// A fixed value text that the PPD hands to the panes (*%ZKISpecialOption).
// Its PostScript is the raw code it holds (none from the PPD).
#pragma once

#include "PPDXControl.h"

// Settings tags of a special option.
enum : UInt32 {
  kSpecialOptionMarkerTag = ZKI_FOURCC('s', 'o', 'C', 'N'),
  kSpecialOptionValueTag = ZKI_FOURCC('s', 'o', 'V', 'l')
};

class PPDXSpecialOption : public PPDXControl {
 public:
  PPDXSpecialOption();
  // Copies the value; adopts the code as the PostScript data.
  PPDXSpecialOption(char const* keyword, CFStringRef name, PointerList& flags, char const* value,
                    unsigned char* code, long const& codeLength, bool const& visible);
  PPDXSpecialOption(Settings& settings, long const& id);
  ~PPDXSpecialOption() override;

  // The value; never null (the empty text when there is none).
  CString* GetValue() const;
  void SetValue(char const* value);

  OSStatus Save(Settings& settings, long const& id) override;
  // The value becomes the empty text.
  void ResetToDefaultValue() override;
  // The value from the store; the empty text when it has none.
  OSStatus Restore(Settings& settings, long const& id) override;
  CFStringRef GetCurrentControlValueString() override;
  // The value becomes the text.
  void SetCurrentControlWithCFString(CFStringRef text) override;

 private:
  CString* fValue;
};
