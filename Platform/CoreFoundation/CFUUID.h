// Universally unique identifiers.
#pragma once

#include "CoreFoundation/CFBase.h"

struct CFUUIDBytes {
  UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT CFTypeID CFUUIDGetTypeID(void);

// A new random (version 4) UUID.
ZKI_EXPORT CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
ZKI_EXPORT CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1,
                                           UInt8 byte2, UInt8 byte3, UInt8 byte4, UInt8 byte5,
                                           UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                           UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                           UInt8 byte14, UInt8 byte15);
// Text of the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX, hex digits in either
// case; NULL when the text is not of that form.
ZKI_EXPORT CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, CFStringRef uuidStr);
// Upper-case 8-4-4-4-12 text.
ZKI_EXPORT CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);
// A process-wide constant (never freed) for the bytes: the same bytes give the
// same object. Do not release it.
ZKI_EXPORT CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1,
                                                    UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                                    UInt8 byte5, UInt8 byte6, UInt8 byte7,
                                                    UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                                    UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                                    UInt8 byte14, UInt8 byte15);
ZKI_EXPORT CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
ZKI_EXPORT CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
ZKI_EXTERN_C_END
