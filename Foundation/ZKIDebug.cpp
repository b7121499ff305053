#include "ZKIDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ZKIDebugOn() {
  char const* value = getenv("ZKI_DEBUG");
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
