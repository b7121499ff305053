// Basic types of the platform layer: fixed-width integers, result codes,
// four-character codes, Pascal strings, rectangles and points.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
// On GCC-compatible compilers this keeps exported functions visible even when the library is built
// with hidden symbols by default; on other compilers it adds nothing.
#define ZKI_EXPORT __attribute__((visibility("default")))
#else
#define ZKI_EXPORT
#endif

#ifdef __cplusplus
// C linkage is added only for C++ translation units, so the same headers can be included from C.
#define ZKI_EXTERN_C_BEGIN extern "C" {
#define ZKI_EXTERN_C_END }
#else
#define ZKI_EXTERN_C_BEGIN
#define ZKI_EXTERN_C_END
#endif

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

// Boolean is a single unsigned byte, not bool; the functions here return 0 or 1, so callers test
// for nonzero.
typedef unsigned char Boolean;
typedef float Float32;
typedef double Float64;

// OSStatus is 32 bits and OSErr 16 bits; every code in the enum below fits in both.
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef SInt32 Fixed;
typedef long Size;

typedef char* Ptr;
// A Handle points to a pointer to the block, so *h reaches the bytes, as GetResource copies into
// *h.
typedef Ptr* Handle;
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
// Pascal strings keep the length in byte 0 with the text after it, so Str255 needs 256 bytes for
// up to 255 characters.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str15[16];
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;

typedef UInt16 UniChar;
typedef unsigned long UniCharCount;
typedef unsigned long ByteCount;
typedef unsigned long ByteOffset;
typedef unsigned long ItemCount;
typedef UInt32 OptionBits;

typedef SInt16 ScriptCode;
typedef SInt16 LangCode;
typedef SInt16 RegionCode;
typedef UInt32 TextEncoding;

struct Point {
  SInt16 v;
  SInt16 h;
};
typedef Point* PointPtr;

struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};
typedef Rect* RectPtr;

// Builds a four-character code from a literal such as 'ZKPd'.
#define ZKI_FOURCC(a, b, c, d) \
  ((OSType)(((UInt32)(a) << 24) | ((UInt32)(b) << 16) | ((UInt32)(c) << 8) | (UInt32)(d)))

// Result codes are negative and noErr is 0; Resources.cpp reports several of them through
// ResError.
enum {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  fnfErr = -43,
  eofErr = -39,
  fnOpnErr = -38,
  ioErr = -36,
  dupFNErr = -48,
  permErr = -54,
  nsvErr = -35,
  bdNamErr = -37,
  rfNumErr = -51,
  resNotFound = -192,
  resFNotFound = -193,
  gestaltUndefSelectorErr = -5551,
  gestaltDupSelectorErr = -5552,
  unimpErr = -4,
  userCanceledErr = -128,
  // File Manager
  tmfoErr = -42,
  posErr = -40,
  wrPermErr = -61,
  opWrErr = -49,
  fBsyErr = -47,
  dirNFErr = -120,
  notAFileErr = -1302,
  // Memory Manager
  nilHandleErr = -109,
  memWZErr = -111,
  memLockedErr = -117,
  // Resource Manager
  mapReadErr = -199,
  resAttrErr = -198
};

typedef SInt8 SignedByte;
typedef UInt8* TextPtr;
typedef const UInt8* ConstTextPtr;
typedef StringPtr* StringHandle;
typedef UInt32 UTF32Char;

enum { kNilOptions = 0 };
