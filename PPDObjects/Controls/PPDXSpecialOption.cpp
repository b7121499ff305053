/*
 * Implements a control that holds one text value as an owned CString and keeps it in a Settings
 * store under the option's id, next to the base control's items. The constructors fill fValue with
 * a copy of the given text, the stored text, or the empty text. The setters assign into that
 * object. Restore swaps in the CString read from the store.
 */
#include "PPDXSpecialOption.h"

#include <new>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"

using namespace ppdx;

PPDXSpecialOption::PPDXSpecialOption() : PPDXControl(), fValue(new (std::nothrow) CString("")) {
  fType = kSpecialOptionControl;
}

PPDXSpecialOption::PPDXSpecialOption(char const* keyword, CFStringRef name, PointerList& flags,
                                     char const* value, unsigned char* code,
                                     long const& codeLength, bool const& visible)
    : PPDXControl(keyword, name, flags, code, codeLength, visible), fValue(new (std::nothrow) CString(value ? value : "")) {
  fType = kSpecialOptionControl;
}

PPDXSpecialOption::PPDXSpecialOption(Settings& settings, long const& id)
    : PPDXControl(settings, id), fValue(nullptr) {
  fType = kSpecialOptionControl;
  // GetSettingsString hands over a new CString, or null when the store lacks the item; the empty
  // text then gives fValue an object for the later dereferences.
  fValue = GetSettingsString(settings, kSpecialOptionValueTag, (SInt32)id);
  if (!fValue) fValue = new (std::nothrow) CString("");
}

PPDXSpecialOption::~PPDXSpecialOption() { delete fValue; }

CString* PPDXSpecialOption::GetValue() const { return fValue; }

// A null argument is kept as the empty text; the assignment goes into the existing object, so the
// pointer GetValue returned earlier stays the same.
void PPDXSpecialOption::SetValue(char const* value) { *fValue = value ? value : ""; }

void PPDXSpecialOption::ResetToDefaultValue() { *fValue = ""; }

OSStatus PPDXSpecialOption::Save(Settings& settings, long const& id) {
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  // The one-byte marker (value 1) is written before the value text, both under the same item id.
  result = settings.Add(kSpecialOptionMarkerTag, itemId, &marker, 1);
  // Without its marker the option is not rebuilt: that failure counts too.
  if (result != noErr) return result;
  char const* value = *fValue;
  return AddSettingsText(settings, kSpecialOptionValueTag, itemId, value ? value : "");
}

// A missing value is not a failure: the current object is set to the empty text and noErr comes
// back; a found value replaces the old object, which is deleted.
OSStatus PPDXSpecialOption::Restore(Settings& settings, long const& id) {
  CString* value = GetSettingsString(settings, kSpecialOptionValueTag, (SInt32)id);
  if (value) {
    delete fValue;
    fValue = value;
  } else {
    *fValue = "";
  }
  return noErr;
}

CFStringRef PPDXSpecialOption::GetCurrentControlValueString() {
  char const* value = *fValue;
  return MakeCFString(value ? value : "");
}

void PPDXSpecialOption::SetCurrentControlWithCFString(CFStringRef text) {
  // MakeCString gives an owned copy or null; null is set as the empty text, and the copy is
  // deleted once assigned.
  CString* value = MakeCString(text);
  SetValue(value ? (char const*)*value : "");
  delete value;
}
