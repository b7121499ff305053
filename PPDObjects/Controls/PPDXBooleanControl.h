// An on/off job option ("Boolean" UI type): a code and a display text for
// each state, a current and a default value.
#pragma once

#include "PPDXControl.h"

class TextConverter;

// Settings tags of a boolean control.
enum : UInt32 {
  kBooleanMarkerTag = ZKI_FOURCC('B', 'l', 'n', 'C'),
  kBooleanCurrentTag = ZKI_FOURCC('B', 'C', 'c', 'V'),
  kBooleanDefaultTag = ZKI_FOURCC('B', 'C', 'd', 'V'),
  kBooleanTrueTextTag = ZKI_FOURCC('B', 'C', 't', 'T'),
  kBooleanFalseTextTag = ZKI_FOURCC('B', 'C', 'f', 'T'),
  kBooleanTrueCodeTag = ZKI_FOURCC('B', 't', 'P', 'T'),
  kBooleanFalseCodeTag = ZKI_FOURCC('B', 'f', 'P', 'T')
};

class PPDXBooleanControl : public PPDXControl {
 public:
  PPDXBooleanControl();
  // Takes the texts (deleted with the control) and the codes (malloc'd,
  // freed with the control). Current and default value start at the given
  // default.
  PPDXBooleanControl(char const* keyword, CFStringRef name, PointerList& flags, bool const& visible,
                     CString* trueText, unsigned char* trueCode, long trueLength, CString* falseText,
                     unsigned char* falseCode, long falseLength, bool const& defaultValue);
  PPDXBooleanControl(Settings& settings, long const& id);
  ~PPDXBooleanControl() override;

  bool IsTrue() const;
  void SetValue(bool const& value);
  bool DefaultState() const;
  // The display texts, in the system encoding.
  char const* TrueDisplayText() const;
  char const* FalseDisplayText() const;
  // A rebuilt control's texts that are not text in the system encoding were
  // saved by an earlier version as the PPD wrote them: decoded now with the
  // PPD's converter (PPDDisplayText).
  void DecodeSavedTexts(TextConverter* converter);

  OSStatus Save(Settings& settings, long const& id) override;
  void ResetToDefaultValue() override;
  // The feature block with "True" and the true code, or "False" and the
  // false code.
  long PostScript(unsigned char* buffer) override;
  // Restores the current value only.
  OSStatus Restore(Settings& settings, long const& id) override;
  // "True" or "False".
  CFStringRef GetCurrentControlValueString() override;
  // True when the text starts with "True" in any letter case.
  void SetCurrentControlWithCFString(CFStringRef text) override;

 private:
  UInt32 fValue;
  UInt32 fDefault;
  CString* fTrueText;
  CString* fFalseText;
  unsigned char* fTrueCode;
  SInt32 fTrueLength;
  unsigned char* fFalseCode;
  SInt32 fFalseLength;
};

// Flat accessors; a null control gives null, 0 or false.
bool IsTrue(PPDXBooleanControl* control);
void SetValue(PPDXBooleanControl* control, bool value);
long BooleanPostScript(PPDXBooleanControl* control, unsigned char* buffer);
char const* TrueDisplayText(PPDXBooleanControl* control);
char const* FalseDisplayText(PPDXBooleanControl* control);
bool DefaultState(PPDXBooleanControl* control);
