// What the property-list fuzz target does with one input, shared with the
// regression test that replays its seed corpus and every input that once
// failed:
//   ReadPropertyList  the bytes are a property-list document (XML or
//                     binary): read it with every mutability option, walk
//                     what comes back, write it in both formats and read
//                     the result again.
// A document that was read and written back must read back equal: anything
// else is a value silently changed on the way through a file, and aborts.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "zki_test_support.h"
#include "CoreFoundation/CoreFoundation.h"

namespace zki_fuzz {

// Holds a Core Foundation object and releases it.
template <class T>
using PlistHold = zki_test::Owned<T>;

// Reads every value the object holds, as the readers of print settings,
// printer lists and server lists do; answers how many objects it saw.
inline size_t TouchPropertyList(CFTypeRef obj, int depth = 0) {
  if (obj == nullptr || depth > 600) return 0;
  size_t seen = 1;
  CFTypeID type = CFGetTypeID(obj);
  (void)CFHash(obj);
  if (type == CFStringGetTypeID()) {
    CFStringRef s = static_cast<CFStringRef>(obj);
    char buffer[64];
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    (void)CFStringGetIntValue(s);
    (void)CFStringGetDoubleValue(s);
  } else if (type == CFNumberGetTypeID()) {
    CFNumberRef n = static_cast<CFNumberRef>(obj);
    SInt32 i32 = 0;
    SInt64 i64 = 0;
    double d = 0;
    CFNumberGetValue(n, kCFNumberSInt32Type, &i32);
    CFNumberGetValue(n, kCFNumberSInt64Type, &i64);
    CFNumberGetValue(n, kCFNumberFloat64Type, &d);
  } else if (type == CFDataGetTypeID()) {
    CFDataRef d = static_cast<CFDataRef>(obj);
    const UInt8* bytes = CFDataGetBytePtr(d);
    CFIndex length = CFDataGetLength(d);
    unsigned sum = 0;
    for (CFIndex i = 0; bytes && i < length; ++i) sum += bytes[i];
    (void)sum;
  } else if (type == CFDateGetTypeID()) {
    (void)CFDateGetAbsoluteTime(static_cast<CFDateRef>(obj));
  } else if (type == CFBooleanGetTypeID()) {
    (void)CFBooleanGetValue(static_cast<CFBooleanRef>(obj));
  } else if (type == CFArrayGetTypeID()) {
    CFArrayRef a = static_cast<CFArrayRef>(obj);
    for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i)
      seen += TouchPropertyList(CFArrayGetValueAtIndex(a, i), depth + 1);
  } else if (type == CFDictionaryGetTypeID()) {
    CFDictionaryRef d = static_cast<CFDictionaryRef>(obj);
    CFIndex n = CFDictionaryGetCount(d);
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) {
      seen += TouchPropertyList(keys[(size_t)i], depth + 1);
      seen += TouchPropertyList(values[(size_t)i], depth + 1);
      (void)CFDictionaryGetValue(d, keys[(size_t)i]);
    }
  }
  return seen;
}

// Whether a and b hold the same values; numbers are compared by value
// (NaN equal to NaN), dates by their whole seconds (what a written document
// keeps of them), everything else with CFEqual.
inline bool SameValues(CFTypeRef a, CFTypeRef b) {
  if (a == nullptr || b == nullptr) return a == b;
  CFTypeID type = CFGetTypeID(a);
  if (type != CFGetTypeID(b)) return false;
  if (type == CFNumberGetTypeID()) {
    CFNumberRef x = static_cast<CFNumberRef>(a), y = static_cast<CFNumberRef>(b);
    if (CFNumberIsFloatType(x) != CFNumberIsFloatType(y)) return false;
    if (!CFNumberIsFloatType(x)) return CFEqual(a, b);
    double dx = 0, dy = 0;
    CFNumberGetValue(x, kCFNumberFloat64Type, &dx);
    CFNumberGetValue(y, kCFNumberFloat64Type, &dy);
    return (std::isnan(dx) && std::isnan(dy)) || dx == dy;
  }
  if (type == CFDateGetTypeID())
    return std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(a))) ==
           std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(b)));
  if (type == CFArrayGetTypeID()) {
    CFArrayRef x = static_cast<CFArrayRef>(a), y = static_cast<CFArrayRef>(b);
    CFIndex n = CFArrayGetCount(x);
    if (n != CFArrayGetCount(y)) return false;
    for (CFIndex i = 0; i < n; ++i)
      if (!SameValues(CFArrayGetValueAtIndex(x, i), CFArrayGetValueAtIndex(y, i))) return false;
    return true;
  }
  if (type == CFDictionaryGetTypeID()) {
    CFDictionaryRef x = static_cast<CFDictionaryRef>(a), y = static_cast<CFDictionaryRef>(b);
    CFIndex n = CFDictionaryGetCount(x);
    if (n != CFDictionaryGetCount(y)) return false;
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(x, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) {
      const void* other = nullptr;
      if (!CFDictionaryGetValueIfPresent(y, keys[(size_t)i], &other)) return false;
      if (!SameValues(values[(size_t)i], other)) return false;
    }
    return true;
  }
  return CFEqual(a, b);
}

// Fails loudly: the fuzzer keeps the input, the regression test reports it.
[[noreturn]] inline void PropertyListChanged(const char* what) {
  fprintf(stderr, "property list changed on the way through a file: %s\n", what);
  abort();
}

// Writes the property list in the format and reads it back; it must come
// back with the same values (or not be writable at all).
inline void WriteAndReadBack(CFPropertyListRef plist, CFPropertyListFormat format) {
  CFErrorRef error = nullptr;
  PlistHold<CFDataRef> written(CFPropertyListCreateData(nullptr, plist, format, 0, &error));
  if (error) CFRelease(error);
  if (!written.get()) return;
  CFPropertyListFormat readFormat = kCFPropertyListOpenStepFormat;
  error = nullptr;
  PlistHold<CFPropertyListRef> back(
      CFPropertyListCreateWithData(nullptr, written.get(), kCFPropertyListImmutable, &readFormat, &error));
  if (error) CFRelease(error);
  const char* name = format == kCFPropertyListXMLFormat_v1_0 ? "XML" : "binary";
  if (!back.get()) PropertyListChanged(name);
  if (readFormat != format) PropertyListChanged(name);
  if (!SameValues(plist, back.get())) PropertyListChanged(name);
}

inline void ReadPropertyList(const uint8_t* data, size_t size) {
  PlistHold<CFDataRef> bytes(CFDataCreate(nullptr, data, (CFIndex)size));
  if (!bytes.get()) return;
  const CFOptionFlags options[] = {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                   kCFPropertyListMutableContainersAndLeaves};
  for (CFOptionFlags option : options) {
    CFPropertyListFormat format = kCFPropertyListOpenStepFormat;
    CFErrorRef error = nullptr;
    PlistHold<CFPropertyListRef> plist(CFPropertyListCreateWithData(nullptr, bytes.get(), option, &format, &error));
    if (error) {
      (void)CFErrorGetCode(error);
      if (CFStringRef text = CFErrorCopyDescription(error)) CFRelease(text);
      CFRelease(error);
    }
    if (!plist.get()) continue;
    TouchPropertyList(plist.get());
    if (option != kCFPropertyListImmutable) continue;
    // What one reader took, the other takes alike.
    CFStringRef why = nullptr;
    PlistHold<CFPropertyListRef> again(CFPropertyListCreateFromXMLData(nullptr, bytes.get(), option, &why));
    if (why) CFRelease(why);
    if (!SameValues(plist.get(), again.get())) PropertyListChanged("second read");
    PlistHold<CFPropertyListRef> copy(CFPropertyListCreateDeepCopy(nullptr, plist.get(), option));
    if (!SameValues(plist.get(), copy.get())) PropertyListChanged("deep copy");
    (void)CFPropertyListIsValid(plist.get(), kCFPropertyListXMLFormat_v1_0);
    WriteAndReadBack(plist.get(), kCFPropertyListXMLFormat_v1_0);
    WriteAndReadBack(plist.get(), kCFPropertyListBinaryFormat_v1_0);
  }
}

}  // namespace zki_fuzz
