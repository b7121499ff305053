// Helpers shared by the control kinds: settings items of fixed size, byte
// copies, text to CFString and back.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

class CString;
class Settings;
class TextConverter;

namespace ppdx {

// Reads a 4-byte number (byte order fixed) when the item holds exactly 4
// bytes; true when it did.
bool GetSettings32(Settings& settings, UInt32 tag, SInt32 id, UInt32& value);
// Adds a 4-byte number.
OSStatus AddSettings32(Settings& settings, UInt32 tag, SInt32 id, UInt32 value);
// Adds the text (without NUL).
OSStatus AddSettingsText(Settings& settings, UInt32 tag, SInt32 id, char const* text);
// A malloc'd copy of the item when it holds at least 1 byte; its size in
// length. Null (length 0) otherwise.
unsigned char* GetSettingsBytes(Settings& settings, UInt32 tag, SInt32 id, SInt32& length);

// A new CFString (ASCII, falling back to the system encoding, then Mac
// Roman, for other bytes) of the
// text; the empty text for null.
CFStringRef MakeCFString(char const* text);
// The CFString's text in the system encoding (falling back to Mac Roman,
// then UTF-8) as a new CString; null for a null CFString.
CString* MakeCString(CFStringRef string);

// A display text as the PPD writes it (bytes in its *LanguageEncoding, with
// hex runs) as a new CString in the system encoding, decoded once by the
// PPD's converter. Without a converter, text that is already in the system
// encoding stays as it is and other bytes are read as Mac Roman. Null for
// null.
CString* PPDDisplayText(char const* text, TextConverter* converter);

// Saturates a long into 32 bits.
SInt32 ClampToSInt32(long value);

}  // namespace ppdx
