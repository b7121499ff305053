// External representation of CFStrings: their bytes in an encoding, held in
// a CFData; for the Unicode encoding a byte-order mark comes first.
#include <vector>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString,
                                               CFStringEncoding encoding, UInt8 lossByte) {
  if (theString == nullptr) return nullptr;
  const CFIndex length = CFStringGetLength(theString);
  const CFRange all = CFRangeMake(0, length);
  CFIndex size = 0;
  // The first pass uses a null buffer and only counts bytes. A unit count below length means a
  // character had no mapping and lossByte was 0.
  if (CFStringGetBytes(theString, all, encoding, lossByte, true, nullptr, 0, &size) != length) return nullptr;
  std::vector<UInt8> bytes((size_t)size);
  CFIndex used = 0;
  // The second pass fills exactly the counted size, and any mismatch yields null. Because
  // isExternalRepresentation is true, Unicode output starts with a byte-order mark, so "ab" takes
  // 6 bytes.
  if (CFStringGetBytes(theString, all, encoding, lossByte, true, bytes.data(), size, &used) != length ||
      used != size)
    return nullptr;
  return CFDataCreate(alloc, bytes.data(), used);
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                     CFStringEncoding encoding) {
  if (data == nullptr) return nullptr;
  // Passing true lets a leading byte-order mark be dropped, matching what the writer above puts
  // first.
  return CFStringCreateWithBytes(alloc, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}
