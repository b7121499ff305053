// Boxed numbers and booleans.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef CFIndex CFNumberType;
enum {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberCharType = 7,      // char
  kCFNumberShortType = 8,     // short
  kCFNumberIntType = 9,       // int
  kCFNumberLongType = 10,     // long: pointer width on 64-bit Linux
  kCFNumberLongLongType = 11, // long long
  kCFNumberFloatType = 12,    // float
  kCFNumberDoubleType = 13,   // double
  kCFNumberCFIndexType = 14,  // CFIndex (long)
  kCFNumberNSIntegerType = 15,// long
  kCFNumberCGFloatType = 16,  // double
  kCFNumberMaxType = 16
};

ZKI_EXTERN_C_BEGIN

ZKI_EXPORT CFTypeID CFNumberGetTypeID(void);
// Null for a null value pointer or an unknown type.
ZKI_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType,
                                      const void* valuePtr);
// The fixed-width type the number is kept as: kCFNumberSInt8Type,
// SInt16Type, SInt32Type or SInt64Type for integers (char, short, int and
// long/long long/CFIndex map to those), Float32Type or Float64Type.
ZKI_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
// Size in bytes of a value of the number's type.
ZKI_EXPORT CFIndex CFNumberGetByteSize(CFNumberRef number);
ZKI_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to theType. Returns false when the conversion
// lost something (out of range, a fraction dropped, float precision lost);
// the converted value is stored all the same (an integer into a narrower
// integer keeps its low bits, as a C cast does; a floating value into an
// integer is truncated towards zero and saturates at the type's limits).
ZKI_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
// Numeric comparison across integer and floating types; context unused.
ZKI_EXPORT CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber,
                                              void* context);

ZKI_EXPORT CFTypeID CFBooleanGetTypeID(void);
ZKI_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);
// Never freed.
ZKI_EXPORT extern const CFBooleanRef kCFBooleanTrue;
ZKI_EXPORT extern const CFBooleanRef kCFBooleanFalse;

ZKI_EXTERN_C_END
