// Ordered collections of values, with optional retain/release callbacks.
#pragma once

#include "CoreFoundation/CFBase.h"

// Returns the pointer the array stores, which may differ from value; the array passes a null
// allocator.
typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

// Any callback may be null. Without retain or release, values are stored and removed as they are.
// Without equal, only identical pointers match. Without copyDescription, descriptions show
// addresses.
struct CFArrayCallBacks {
  CFIndex version;
  CFArrayRetainCallBack retain;
  CFArrayReleaseCallBack release;
  CFArrayCopyDescriptionCallBack copyDescription;
  CFArrayEqualCallBack equal;
};

// Called once for each value in the range, in index order.
typedef void (*CFArrayApplierFunction)(const void* value, void* context);
// Only kCFCompareLessThan orders two values; any other result leaves them in their current
// relative order.
typedef CFComparisonResult (*CFComparatorFunction)(const void* val1, const void* val2,
                                                   void* context);

ZKI_EXTERN_C_BEGIN
// CFRetain / CFRelease / CFCopyDescription / CFEqual.
ZKI_EXPORT extern const CFArrayCallBacks kCFTypeArrayCallBacks;

ZKI_EXPORT CFTypeID CFArrayGetTypeID(void);

// NULL callBacks: values are raw pointers, neither retained nor released, and
// compared by identity.
ZKI_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                                    const CFArrayCallBacks* callBacks);
// An immutable copy with the source's callbacks, each value retained again.
ZKI_EXPORT CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef theArray);
// capacity 0 means unlimited.
ZKI_EXPORT CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                  const CFArrayCallBacks* callBacks);
// A negative capacity gives null.
ZKI_EXPORT CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                      CFArrayRef theArray);

// 0 for a null or non-array reference.
ZKI_EXPORT CFIndex CFArrayGetCount(CFArrayRef theArray);
// Returns NULL for an index out of range.
ZKI_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
// Does nothing when values is null or the range leaves the array; otherwise values needs room for
// range.length pointers.
ZKI_EXPORT void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values);
// An invalid range gives 0 here, and kCFNotFound or false from the three searches below.
ZKI_EXPORT CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value);
ZKI_EXPORT Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value);
ZKI_EXPORT CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range,
                                               const void* value);
ZKI_EXPORT CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range,
                                              const void* value);
ZKI_EXPORT void CFArrayApplyFunction(CFArrayRef theArray, CFRange range,
                                     CFArrayApplierFunction applier, void* context);

ZKI_EXPORT void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
ZKI_EXPORT void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx,
                                          const void* value);
// idx may equal the count, which appends.
ZKI_EXPORT void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value);
// An index outside the array does nothing.
ZKI_EXPORT void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
ZKI_EXPORT void CFArrayRemoveAllValues(CFMutableArrayRef theArray);
// An empty range only inserts, and newCount 0 only deletes; a range outside the array changes
// nothing.
ZKI_EXPORT void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range,
                                     const void** newValues, CFIndex newCount);
ZKI_EXPORT void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1,
                                               CFIndex idx2);
// otherArray may be theArray itself.
ZKI_EXPORT void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray,
                                   CFRange otherRange);
// Stable sort of the values in range.
ZKI_EXPORT void CFArraySortValues(CFMutableArrayRef theArray, CFRange range,
                                  CFComparatorFunction comparator, void* context);
ZKI_EXTERN_C_END
