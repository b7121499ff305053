// Immutable and mutable byte buffers.
#pragma once

#include "CoreFoundation/CFBase.h"

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT CFTypeID CFDataGetTypeID(void);

ZKI_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
// The bytes are copied; the deallocator, when not kCFAllocatorNull, frees them
// right away.
ZKI_EXPORT CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes,
                                                 CFIndex length, CFAllocatorRef bytesDeallocator);
ZKI_EXPORT CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef theData);
// capacity is a hint only; a mutable buffer grows as needed.
ZKI_EXPORT CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
ZKI_EXPORT CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                    CFDataRef theData);

ZKI_EXPORT CFIndex CFDataGetLength(CFDataRef theData);
ZKI_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef theData);
ZKI_EXPORT UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
ZKI_EXPORT void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);

// New bytes are zero-filled.
ZKI_EXPORT void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
ZKI_EXPORT void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
ZKI_EXPORT void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
ZKI_EXPORT void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                                   CFIndex newLength);
ZKI_EXPORT void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);
ZKI_EXTERN_C_END
