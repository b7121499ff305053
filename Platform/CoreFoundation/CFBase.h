// Core of the platform's reference-counted object model.
#pragma once

#include "CarbonCore/MacTypes.h"

// Signed, so kCFNotFound (-1) and negative lengths can be represented and rejected.
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef const void* CFTypeRef;

// location is the first index and length the count; {2,3} covers indices 2, 3 and 4.
struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len) { return CFRange{loc, len}; }

// Backed by CFIndex, so the values are the plain integers -1, 0 and 1.
enum CFComparisonResult : CFIndex {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1
};

// Returned by index searches when nothing matches; never a valid index, since indices start at 0.
enum { kCFNotFound = -1 };

typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFURL* CFURLRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFDate* CFDateRef;
typedef struct __CFBundle* CFBundleRef;
// The same type as CFBundleRef, so a plug-in reference can be passed wherever a bundle is
// expected.
typedef struct __CFBundle* CFPlugInRef;
// Any object that can appear in a property list, so only the untyped CFTypeRef fits.
typedef CFTypeRef CFPropertyListRef;

// Allocators are accepted for signature compatibility; every object is
// allocated from the C++ heap.
ZKI_EXTERN_C_BEGIN
ZKI_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;
ZKI_EXPORT extern const CFAllocatorRef kCFAllocatorSystemDefault;
ZKI_EXPORT extern const CFAllocatorRef kCFAllocatorMalloc;
ZKI_EXPORT extern const CFAllocatorRef kCFAllocatorNull;

ZKI_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
ZKI_EXPORT void CFRelease(CFTypeRef cf);
ZKI_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
ZKI_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
ZKI_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
ZKI_EXPORT CFHashCode CFHash(CFTypeRef cf);
// Writes a description of the object to standard error.
ZKI_EXPORT void CFShow(CFTypeRef cf);
ZKI_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);
ZKI_EXPORT CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
ZKI_EXTERN_C_END
