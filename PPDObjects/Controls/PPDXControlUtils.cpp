/*
 * Supplies shared helpers for the control kinds: fixed-size and byte items read and written by tag
 * and id in a Settings store, and text moved between C strings and CFStrings. Each conversion
 * tries several encodings in order before it gives up.
 */
#include "PPDXControlUtils.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXElement.h"
#include "Settings.h"
#include "TextConverter.h"

namespace ppdx {

bool GetSettings32(Settings& settings, UInt32 tag, SInt32 id, UInt32& value) {
  SInt32 size = 0;
  void const* bytes = nullptr;
  // Peek reports failure as nonzero. Any item not exactly 4 bytes is rejected.
  if (settings.Peek(tag, id, bytes, size) != 0 || size != 4) return false;
  UInt32 read = 0;
  std::memcpy(&read, bytes, 4);
  // Items written in the other byte order are swapped. For example, the bytes 00 00 00 01 read on
  // a little-endian host give 0x01000000, and the swap turns that back into 1.
  value = settings.OtherByteOrder() ? __builtin_bswap32(read) : read;
  return true;
}

OSStatus AddSettings32(Settings& settings, UInt32 tag, SInt32 id, UInt32 value) {
  return settings.Add(tag, id, &value, 4);
}

OSStatus AddSettingsText(Settings& settings, UInt32 tag, SInt32 id, char const* text) {
  // A null text is saved as an empty item.
  if (!text) text = "";
  return settings.Add(tag, id, text, (SInt32)strlen(text));
}

unsigned char* GetSettingsBytes(Settings& settings, UInt32 tag, SInt32 id, SInt32& length) {
  length = 0;
  SInt32 size = 0;
  void const* bytes = nullptr;
  if (settings.Peek(tag, id, bytes, size) != 0 || size < 1) return nullptr;
  unsigned char* data = (unsigned char*)malloc((size_t)size);
  if (!data) return nullptr;
  std::memcpy(data, bytes, (size_t)size);
  length = size;
  return data;
}

CFStringRef MakeCFString(char const* text) {
  if (!text) text = "";
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
  if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
  if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  return string;
}

CString* MakeCString(CFStringRef string) {
  if (!string) return nullptr;
  CFIndex length = CFStringGetLength(string);
  if (length < 0) length = 0;
  // Allows 4 bytes for each UTF-16 unit plus the NUL: a length of 3 gives 13 bytes.
  size_t size = (size_t)length * 4 + 1;
  char* buffer = (char*)malloc(size);
  if (!buffer) return nullptr;
  buffer[0] = 0;
  // Tries the system encoding, then Mac Roman, then UTF-8. If all three fail, the result is an
  // empty text, not null.
  if (!CFStringGetCString(string, buffer, (CFIndex)size, CFStringGetSystemEncoding()) &&
      !CFStringGetCString(string, buffer, (CFIndex)size, kCFStringEncodingMacRoman) &&
      !CFStringGetCString(string, buffer, (CFIndex)size, kCFStringEncodingUTF8))
    buffer[0] = 0;
  CString* result = new (std::nothrow) CString(buffer);
  free(buffer);
  return result;
}

CString* PPDDisplayText(char const* text, TextConverter* converter) {
  if (!text) return nullptr;
  CFStringRef string = nullptr;
  if (converter) {
    string = converter->ConvertToCFString(text, (long)strlen(text));
  } else {
    string = CFStringCreateWithCString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
    if (!string) string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  }
  // A text that no encoding accepts is copied byte for byte.
  if (!string) return new (std::nothrow) CString(text);
  CString* result = CFStringToCString(string);
  CFRelease(string);
  return result;
}

SInt32 ClampToSInt32(long value) {
  // On a 64-bit long, 5000000000 gives 0x7FFFFFFF.
  if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFL - 1) return (SInt32)(-0x7FFFFFFFL - 1);
  return (SInt32)value;
}

}  // namespace ppdx
