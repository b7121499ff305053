// Strings of the platform layer. Text is kept as UTF-16 code units;
// lengths and indexes count those units.
#pragma once

#include <cstdarg>

#include "CoreFoundation/CFBase.h"

typedef UInt32 CFStringEncoding;

// Encoding values as the platform numbers them.
enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingMacJapanese = 1,
  kCFStringEncodingMacChineseTrad = 2,
  kCFStringEncodingMacKorean = 3,
  kCFStringEncodingMacArabic = 4,
  kCFStringEncodingMacHebrew = 5,
  kCFStringEncodingMacGreek = 6,
  kCFStringEncodingMacCyrillic = 7,
  kCFStringEncodingMacChineseSimp = 25,
  kCFStringEncodingMacCentralEurRoman = 29,
  kCFStringEncodingMacTurkish = 35,
  kCFStringEncodingMacCroatian = 36,
  kCFStringEncodingMacIcelandic = 37,
  kCFStringEncodingMacRomanian = 38,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingWindowsLatin2 = 0x0501,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingISOLatin2 = 0x0202,
  kCFStringEncodingISOLatin5 = 0x0209,
  kCFStringEncodingDOSJapanese = 0x0420,
  kCFStringEncodingShiftJIS = 0x0A01,
  kCFStringEncodingNextStepLatin = 0x0B01,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingNonLossyASCII = 0x0BFF,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100
};
#define kCFStringEncodingInvalidId (0xffffffffU)

// Comparison and search options.
enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
  kCFCompareNonliteral = 16,  // accepted; strings are compared by code unit
  kCFCompareLocalized = 32,   // accepted; no locale-specific ordering
  kCFCompareNumerically = 64  // digit runs compare by their numeric value
};
typedef CFOptionFlags CFStringCompareFlags;

// A constant string from a literal (ASCII or UTF-8 text). Equal literals give
// the same object; it is never freed, so retaining and releasing it is
// harmless and not required.
#define CFSTR(cStr) __ZKICFStringMakeConstantString("" cStr "")

ZKI_EXTERN_C_BEGIN

ZKI_EXPORT CFStringRef __ZKICFStringMakeConstantString(const char* cStr);

ZKI_EXPORT CFTypeID CFStringGetTypeID(void);

// --- Creation ---------------------------------------------------------------
// Each returns null when the input is null or cannot be decoded in the given
// encoding (strict: no byte is dropped or replaced).
ZKI_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                 CFStringEncoding encoding);
// The text is copied; contentsDeallocator is accepted and, unless it is
// kCFAllocatorNull, the buffer is released with free() once copied.
ZKI_EXPORT CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr,
                                                       CFStringEncoding encoding,
                                                       CFAllocatorRef contentsDeallocator);
// kCFStringEncodingUnicode: a leading byte-order mark selects the byte order
// and is dropped; without one the bytes are in host order. With
// isExternalRepresentation a matching BOM is also dropped for UTF16BE/LE and
// a UTF-8 BOM for UTF-8; for other encodings it changes nothing.
ZKI_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                               CFIndex numBytes, CFStringEncoding encoding,
                                               Boolean isExternalRepresentation);
ZKI_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                                    CFIndex numChars);
ZKI_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                                      CFStringEncoding encoding);
// printf-style formats: %d %i %u %x %X %o %c %s %p %f %F %e %E %g %G %% with
// flags (-+ #0), width, precision (also *), and length modifiers (hh h l ll
// q z t j L), and positional arguments (%2$s, %*1$d). %@ prints a CF
// object: a string its text, others their description ("(null)" for null).
// %s takes a C string read as UTF-8 when it is valid UTF-8, else in the
// system encoding; with a precision it reads no more than that many bytes.
// %S takes a NUL-terminated UniChar string, %C one UniChar. %n writes
// nothing. An unknown conversion is copied as it stands. formatOptions is
// ignored.
ZKI_EXPORT CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                CFStringRef format, ...);
ZKI_EXPORT CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc,
                                                            CFDictionaryRef formatOptions,
                                                            CFStringRef format, va_list arguments);
ZKI_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
ZKI_EXPORT CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str,
                                                   CFRange range);
// maxLength is accepted; 0 means no limit and no limit is enforced.
ZKI_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
ZKI_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                                        CFStringRef theString);

// --- Access -------------------------------------------------------------------
ZKI_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
// 0 for an index out of range.
ZKI_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
ZKI_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// Whether a UTF-16 unit is the first (high) or the second (low) half of a
// surrogate pair, the two units of a character beyond 16 bits.
inline Boolean CFStringIsSurrogateHighCharacter(UniChar c) { return c >= 0xD800 && c <= 0xDBFF; }
inline Boolean CFStringIsSurrogateLowCharacter(UniChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The range of the character, as a reader sees it, that holds the unit at
// theIndex: a letter with its combining marks, a surrogate pair, an emoji
// sequence (an extended grapheme cluster). {kCFNotFound, 0} for a null
// string or an index out of range.
ZKI_EXPORT CFRange CFStringGetRangeOfComposedCharactersAtIndex(CFStringRef theString, CFIndex theIndex);
// Whole text plus NUL into buffer. False when the text and its NUL do not
// fit or a character has no mapping in the encoding: never lossy, never
// truncated. On failure the buffer holds the empty text (when bufferSize > 0).
ZKI_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                      CFStringEncoding encoding);
// A pointer to the text when the string is immutable, plain ASCII, and the
// encoding is ASCII, Mac Roman, Windows Latin 1, ISO Latin 1 or UTF-8; else
// null. Valid as long as the string lives.
ZKI_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
// Length byte then text; false when longer than bufferSize - 1 (or 255
// bytes) or not convertible.
ZKI_EXPORT Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer,
                                           CFIndex bufferSize, CFStringEncoding encoding);
// Converts the range. lossByte 0: stops at the first character without a
// mapping; otherwise that byte stands in for it. A null buffer only counts.
// Stops (without splitting a character) when maxBufLen bytes are used.
// Returns the number of UTF-16 units converted; *usedBufLen the bytes.
// isExternalRepresentation puts a BOM before Unicode output.
ZKI_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                                    UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                                    CFIndex maxBufLen, CFIndex* usedBufLen);
// Bytes (without NUL) that length UTF-16 units can need in the encoding;
// kCFNotFound for an unknown encoding.
ZKI_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// --- Encodings ----------------------------------------------------------------
// UTF-8, whatever the locale, unless set otherwise with ZKISetSystemEncoding
// (for tests).
ZKI_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
ZKI_EXPORT void ZKISetSystemEncoding(CFStringEncoding encoding);
ZKI_EXPORT CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString);
ZKI_EXPORT CFStringEncoding CFStringGetSmallestEncoding(CFStringRef theString);
// The Mac script encoding closest to the given one: Mac encodings map to
// themselves, Latin 1 and Windows Latin 1 to Mac Roman, Latin 2 to Central
// European, Latin 5 to Turkish, Shift-JIS to Mac Japanese, every Unicode form
// (UTF-8 included) to kCFStringEncodingUnicode; kCFStringEncodingInvalidId for
// others.
ZKI_EXPORT CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding);
ZKI_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
// Null (not owned by the caller; a constant) when the encoding has no name.
ZKI_EXPORT CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
ZKI_EXPORT CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString);

// --- Comparison and search ------------------------------------------------------
ZKI_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                              CFStringCompareFlags compareOptions);
ZKI_EXPORT CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1,
                                                         CFStringRef theString2,
                                                         CFRange rangeToCompare,
                                                         CFStringCompareFlags compareOptions);
// Range {kCFNotFound, 0} when there is no match.
ZKI_EXPORT CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                                CFStringCompareFlags compareOptions);
ZKI_EXPORT Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind,
                                           CFRange rangeToSearch, CFStringCompareFlags searchOptions,
                                           CFRange* result);
ZKI_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
ZKI_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);

// Built on CFArray (CFStringArray.cpp).
ZKI_EXPORT CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc,
                                                             CFStringRef theString,
                                                             CFStringRef separatorString);
ZKI_EXPORT CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray,
                                                        CFStringRef separatorString);

// --- Numbers ----------------------------------------------------------------------
// Skips leading blanks, reads an optional sign and decimal digits; 0 when
// there is no number. Saturates at the SInt32 limits.
ZKI_EXPORT SInt32 CFStringGetIntValue(CFStringRef str);
// Leading blanks, then a decimal floating-point number ('.' as the point);
// 0.0 when there is none.
ZKI_EXPORT double CFStringGetDoubleValue(CFStringRef str);

// --- External representation (on CFData; CFStringExternal.cpp) ------------------
// Unicode encodings: a byte-order mark followed by UTF-16 in host order; other
// encodings: their bytes. lossByte as for CFStringGetBytes; null when a
// character has no mapping and lossByte is 0.
ZKI_EXPORT CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc,
                                                          CFStringRef theString,
                                                          CFStringEncoding encoding,
                                                          UInt8 lossByte);
ZKI_EXPORT CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                                CFStringEncoding encoding);

// --- Mutable strings ---------------------------------------------------------------
// Each does nothing when given an immutable or null string (the platform
// would stop the program).
ZKI_EXPORT void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
ZKI_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                                      CFStringEncoding encoding);
ZKI_EXPORT void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                                         CFIndex numChars);
ZKI_EXPORT void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                           CFStringEncoding encoding);
ZKI_EXPORT void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);
ZKI_EXPORT void CFStringAppendFormatAndArguments(CFMutableStringRef theString,
                                                 CFDictionaryRef formatOptions, CFStringRef format,
                                                 va_list arguments);
ZKI_EXPORT void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
ZKI_EXPORT void CFStringDelete(CFMutableStringRef theString, CFRange range);
ZKI_EXPORT void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
ZKI_EXPORT void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
// Replaces every match inside rangeToSearch; returns the number replaced.
ZKI_EXPORT CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                                          CFStringRef replacementString, CFRange rangeToSearch,
                                          CFStringCompareFlags compareOptions);
ZKI_EXPORT void CFStringTrimWhitespace(CFMutableStringRef theString);
ZKI_EXPORT void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
// localeIdentifier is accepted and ignored; case mapping is by character.
ZKI_EXPORT void CFStringUppercase(CFMutableStringRef theString, const void* localeIdentifier);
ZKI_EXPORT void CFStringLowercase(CFMutableStringRef theString, const void* localeIdentifier);
// Pads with padString (starting at its character indexIntoPad) or cuts to
// length UTF-16 units.
ZKI_EXPORT void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length,
                            CFIndex indexIntoPad);

ZKI_EXTERN_C_END
