/*
 * Implements an on/off control whose current and default states are kept as 0 or 1 and whose two
 * display texts and two code blocks it owns. A control is built from parsed PPD data or rebuilt
 * from a Settings store under per-id tags. Save writes the base items, then a marker, the two
 * values, and only the texts and codes that exist. Restore reads back the current value alone.
 * PostScript emits the true or false code according to the current value. The flat functions at
 * the end accept a null control.
 */
#include "PPDXBooleanControl.h"

#include <cstdlib>
#include <cstring>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"

using namespace ppdx;

PPDXBooleanControl::PPDXBooleanControl()
    : PPDXControl(),
      fValue(0),
      fDefault(0),
      fTrueText(nullptr),
      fFalseText(nullptr),
      fTrueCode(nullptr),
      fTrueLength(0),
      fFalseCode(nullptr),
      fFalseLength(0) {
  // The type tag is set in the body, after the base constructor has run.
  fType = kBooleanControl;
}

// A null code or a length of 0 or less stores length 0, so that state counts as having no code. A
// length above 32 bits saturates to 0x7FFFFFFF.
PPDXBooleanControl::PPDXBooleanControl(char const* keyword, CFStringRef name, PointerList& flags,
                                       bool const& visible, CString* trueText,
                                       unsigned char* trueCode, long trueLength,
                                       CString* falseText, unsigned char* falseCode,
                                       long falseLength, bool const& defaultValue)
    : PPDXControl(keyword, name, flags, nullptr, 0, visible),
      fValue(defaultValue ? 1 : 0),
      fDefault(defaultValue ? 1 : 0),
      fTrueText(trueText),
      fFalseText(falseText),
      fTrueCode(trueCode),
      fTrueLength(trueCode && trueLength > 0 ? ClampToSInt32(trueLength) : 0),
      fFalseCode(falseCode),
      fFalseLength(falseCode && falseLength > 0 ? ClampToSInt32(falseLength) : 0) {
  fType = kBooleanControl;
}

PPDXBooleanControl::PPDXBooleanControl(Settings& settings, long const& id)
    : PPDXControl(settings, id),
      fValue(0),
      fDefault(0),
      fTrueText(nullptr),
      fFalseText(nullptr),
      fTrueCode(nullptr),
      fTrueLength(0),
      fFalseCode(nullptr),
      fFalseLength(0) {
  fType = kBooleanControl;
  // Settings item ids are 32 bits wide, so the long id is narrowed.
  SInt32 itemId = (SInt32)id;
  // In the order Save writes the items.
  UInt32 value = 0;
  // An item that is missing or not exactly 4 bytes leaves the value at 0. Any nonzero value reads
  // as 1.
  if (GetSettings32(settings, kBooleanCurrentTag, itemId, value)) fValue = value ? 1 : 0;
  if (GetSettings32(settings, kBooleanDefaultTag, itemId, value)) fDefault = value ? 1 : 0;
  fTrueText = GetSettingsString(settings, kBooleanTrueTextTag, itemId);
  fFalseText = GetSettingsString(settings, kBooleanFalseTextTag, itemId);
  // GetSettingsBytes sets the length to 0 when the item is absent, which keeps the pointer and the
  // length consistent.
  fTrueCode = GetSettingsBytes(settings, kBooleanTrueCodeTag, itemId, fTrueLength);
  fFalseCode = GetSettingsBytes(settings, kBooleanFalseCodeTag, itemId, fFalseLength);
}

// The texts are released with delete and the codes with free, so any code passed in must come from
// malloc.
PPDXBooleanControl::~PPDXBooleanControl() {
  delete fTrueText;
  delete fFalseText;
  free(fTrueCode);
  free(fFalseCode);
}

bool PPDXBooleanControl::IsTrue() const { return fValue != 0; }

void PPDXBooleanControl::SetValue(bool const& value) { fValue = value ? 1 : 0; }

bool PPDXBooleanControl::DefaultState() const { return fDefault != 0; }

char const* PPDXBooleanControl::TrueDisplayText() const {
  return fTrueText ? (char const*)*fTrueText : nullptr;
}

char const* PPDXBooleanControl::FalseDisplayText() const {
  return fFalseText ? (char const*)*fFalseText : nullptr;
}

namespace {

void DecodeSavedText(CString*& text, TextConverter* converter) {
  // A text that already converts as a C string in the system encoding is kept. The test CFString
  // is released at once.
  if (!text || !(char const*)*text) return;
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, *text, CFStringGetSystemEncoding());
  if (string) {
    CFRelease(string);
    return;
  }
  // Only a text that fails that test is decoded through the converter. When decoding fails, the
  // old text stays; on success the replacement is written back through the reference.
  if (CString* decoded = PPDDisplayText(*text, converter)) {
    delete text;
    text = decoded;
  }
}

}  // namespace

void PPDXBooleanControl::DecodeSavedTexts(TextConverter* converter) {
  DecodeSavedText(fTrueText, converter);
  DecodeSavedText(fFalseText, converter);
}

// Restores the current value only; the texts and codes are untouched.
void PPDXBooleanControl::ResetToDefaultValue() { fValue = fDefault; }

long PPDXBooleanControl::PostScript(unsigned char* buffer) {
  // The word "True" or "False" travels with the code of the matching state.
  if (fValue) return GeneratePSOutputData(buffer, fTrueCode, fTrueLength, "True", true);
  return GeneratePSOutputData(buffer, fFalseCode, fFalseLength, "False", true);
}

OSStatus PPDXBooleanControl::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  // After the base items come a marker byte, the two values, any non-empty texts and any codes.
  // The first error returns at once, so the items after it are not written.
  if ((result = settings.Add(kBooleanMarkerTag, itemId, &marker, 1)) != noErr) return result;
  if ((result = AddSettings32(settings, kBooleanCurrentTag, itemId, fValue)) != noErr) return result;
  if ((result = AddSettings32(settings, kBooleanDefaultTag, itemId, fDefault)) != noErr) return result;
  if (fTrueText && (char const*)*fTrueText &&
      (result = AddSettingsText(settings, kBooleanTrueTextTag, itemId, *fTrueText)) != noErr)
    return result;
  if (fFalseText && (char const*)*fFalseText &&
      (result = AddSettingsText(settings, kBooleanFalseTextTag, itemId, *fFalseText)) != noErr)
    return result;
  if (fTrueCode && fTrueLength > 0 &&
      (result = settings.Add(kBooleanTrueCodeTag, itemId, fTrueCode, fTrueLength)) != noErr)
    return result;
  if (fFalseCode && fFalseLength > 0 &&
      (result = settings.Add(kBooleanFalseCodeTag, itemId, fFalseCode, fFalseLength)) != noErr)
    return result;
  return noErr;
}

OSStatus PPDXBooleanControl::Restore(Settings& settings, long const& id) {
  SInt32 itemId = (SInt32)id;
  SInt32 size = 0;
  // The first Get, with no buffer, only measures the item. A size other than 4 returns noErr and
  // leaves the value unchanged.
  OSStatus result = settings.Get(kBooleanCurrentTag, itemId, nullptr, size, false);
  if (result != noErr) return result;
  if (size != 4) return noErr;
  UInt32 value = 0;
  result = settings.Get(kBooleanCurrentTag, itemId, &value, size, true);
  if (result == noErr) fValue = value ? 1 : 0;
  return result;
}

CFStringRef PPDXBooleanControl::GetCurrentControlValueString() {
  return MakeCFString(fValue ? "True" : "False");
}

void PPDXBooleanControl::SetCurrentControlWithCFString(CFStringRef text) {
  bool value = false;
  // Compares the first four UTF-16 units, folding ASCII capitals by adding 32. "TRUE" and "Truely"
  // give true; "yes", "tru" and null give false.
  if (text && CFStringGetLength(text) >= 4) {
    UniChar chars[4];
    CFStringGetCharacters(text, CFRangeMake(0, 4), chars);
    static char const kTrue[] = "true";
    value = true;
    for (int i = 0; i < 4; ++i) {
      UniChar c = chars[i];
      if (c >= 'A' && c <= 'Z') c = (UniChar)(c + 32);
      if (c != (UniChar)kTrue[i]) value = false;
    }
  }
  fValue = value ? 1 : 0;
}

// Each accessor checks for null before forwarding, so a missing control reads as false, 0 or null.
bool IsTrue(PPDXBooleanControl* control) { return control ? control->IsTrue() : false; }
void SetValue(PPDXBooleanControl* control, bool value) {
  if (control) control->SetValue(value);
}
long BooleanPostScript(PPDXBooleanControl* control, unsigned char* buffer) {
  return control ? control->PostScript(buffer) : 0;
}
char const* TrueDisplayText(PPDXBooleanControl* control) {
  return control ? control->TrueDisplayText() : nullptr;
}
char const* FalseDisplayText(PPDXBooleanControl* control) {
  return control ? control->FalseDisplayText() : nullptr;
}
bool DefaultState(PPDXBooleanControl* control) { return control ? control->DefaultState() : false; }
