// Key/value collections, with optional key and value callbacks.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

struct CFDictionaryKeyCallBacks {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
};

struct CFDictionaryValueCallBacks {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
};

typedef void (*CFDictionaryApplierFunction)(const void* key, const void* value, void* context);

ZKI_EXTERN_C_BEGIN
// CFRetain / CFRelease / CFCopyDescription / CFEqual / CFHash.
ZKI_EXPORT extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
// As kCFTypeDictionaryKeyCallBacks, but string keys are copied (a mutable
// string key changed later does not change the dictionary).
ZKI_EXPORT extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
ZKI_EXPORT extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

ZKI_EXPORT CFTypeID CFDictionaryGetTypeID(void);

// NULL callbacks: keys and values are raw pointers, neither retained nor
// released, compared by identity.
ZKI_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys,
                                              const void** values, CFIndex numValues,
                                              const CFDictionaryKeyCallBacks* keyCallBacks,
                                              const CFDictionaryValueCallBacks* valueCallBacks);
ZKI_EXPORT CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict);
// capacity 0 means unlimited.
ZKI_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef allocator, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks);
ZKI_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator,
                                                                CFIndex capacity,
                                                                CFDictionaryRef theDict);

ZKI_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
ZKI_EXPORT CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key);
ZKI_EXPORT CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value);
ZKI_EXPORT Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
ZKI_EXPORT Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value);
// NULL when the key is absent.
ZKI_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
ZKI_EXPORT Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                                 const void** value);
// Either array may be NULL; each must hold GetCount entries. Order is the
// order of insertion.
ZKI_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                             const void** values);
ZKI_EXPORT void CFDictionaryApplyFunction(CFDictionaryRef theDict,
                                          CFDictionaryApplierFunction applier, void* context);

// Adds only when the key is absent.
ZKI_EXPORT void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key,
                                     const void* value);
// Adds or replaces.
ZKI_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                                     const void* value);
// Replaces only when the key is present.
ZKI_EXPORT void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key,
                                         const void* value);
ZKI_EXPORT void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
ZKI_EXPORT void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);
ZKI_EXTERN_C_END
