/*
 * Diagnostic output to standard error, checked against ZKI_DEBUG on each call, so setting or
 * clearing the variable takes effect at once.
 */
#include "ZKIDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreFoundation/CFString.h"

bool ZKIDebugOn() {
  char const* value = getenv("ZKI_DEBUG");
  // An unset variable, an empty value or exactly "0" means off; any other value, such as "00",
  // means on.
  return value && *value && strcmp(value, "0") != 0;
}

void ZKIDebugPrintf(char const* format, ...) {
  if (!ZKIDebugOn() || !format) return;
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void ZKIDebugShow(CFTypeRef object) {
  if (ZKIDebugOn()) CFShow(object);
}

std::string ZKIDebugText(CFStringRef text) {
  if (!text) return "(none)";
  CFIndex length = CFStringGetLength(text);
  // The maximum UTF-8 size for the length, plus one byte for the NUL that CFStringGetCString
  // writes.
  std::vector<char> buffer(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1);
  if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
    return "(not convertible)";
  return "\"" + std::string(buffer.data()) + "\"";
}
