/*
 * Converts texts between C strings and CFStrings and copies them into fixed buffers without
 * writing past them. Server texts are read as UTF-8 with a Mac Roman retry, and a copy of one that
 * must be cut is trimmed so that no UTF-8 character is split. System-encoding copies go through
 * CFStringGetBytes, and CopyBounded cuts at a plain byte count. Localized link strings come from
 * the bundle's "BidiStrings" table.
 */
#include "MarlinText.h"

#include <cstring>

#include "CarbonCore/TextEncodingConverter.h"
#include "PDEBundle.h"

namespace {

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// starts none.
size_t SequenceLength(unsigned char lead) {
  // Lead byte patterns are 0xxxxxxx for 1 byte, 110xxxxx for 2, 1110xxxx for 3 and 11110xxx for 4;
  // a continuation byte (10xxxxxx) or 0xF8 and above gives 0.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

CFStringRef CreateServerString(char const* text) {
  if (!text) return nullptr;
  CFStringRef result = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  // A byte sequence that is not valid UTF-8 makes the first call fail; Mac Roman maps every byte,
  // so the retry yields a string.
  if (!result) result = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  return result;
}

void CopyServerText(char* out, size_t size, char const* text) {
  if (!out || size == 0) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  // A non-NUL byte at n means strnlen stopped at the size - 1 limit, so the text is being cut.
  if (n > 0 && text[n] != '\0') {
    // Cut inside the text: step back over the continuation bytes of a
    // character that would not fit whole.
    size_t lead = n;
    while (lead > 0 && n - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
    // Example: size 5 and "abc" followed by the 3-byte E2 82 AC. n is 4 and text[4] is 0x82, so
    // lead steps back to 3 (0xE2) and gets length 3. Since 3 + 3 > 4, n becomes 3 and the buffer
    // holds "abc". When text[n] is itself a lead byte, lead stays at n and nothing is trimmed.
    if (lead < n && length > 1 && lead + length > n) n = lead;
  }
  if (n) memcpy(out, text, n);
  out[n] = '\0';
}

bool CopySystemText(char* out, size_t size, CFStringRef text) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  if (!text) return false;
  CFIndex length = CFStringGetLength(text);
  CFIndex used = 0;
  CFIndex converted = CFStringGetBytes(text, CFRangeMake(0, length), CFStringGetSystemEncoding(), 0, false,
                                       reinterpret_cast<UInt8*>(out), static_cast<CFIndex>(size - 1), &used);
  // used never exceeds size - 1, so the NUL fits; with a loss byte of 0 the conversion stops at
  // the first character it cannot encode.
  out[used] = '\0';
  return converted == length;
}

void CopyBounded(char* out, size_t size, char const* text) {
  if (!out || size == 0) return;
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) memcpy(out, text, n);
  out[n] = '\0';
}

CFStringEncoding ApplicationEncoding() { return static_cast<CFStringEncoding>(GetApplicationTextEncoding()); }

CFStringRef CreateApplicationString(char const* text) {
  return text ? CFStringCreateWithCString(kCFAllocatorDefault, text, ApplicationEncoding()) : nullptr;
}

CFStringRef BidiString(CFStringRef key) {
  return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
}
