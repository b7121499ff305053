// Byte <-> UTF-16 conversion for the text encodings the platform layer knows.
// Used by CFString and by the Text Encoding Converter of CarbonCore; both live
// in the platform library, so these functions are exported but are not part of
// the public CoreFoundation interface.
//
// Encodings are CFStringEncoding values (see CFString.h):
//   Mac Roman 0 and Windows-1252 0x0500   built-in tables
//   ISO Latin 1 0x0201, 2 0x0202, 5 0x0209, Shift-JIS 0x0A01 (and the DOS
//   Japanese code page 0x0420)            glibc iconv (Shift-JIS uses CP932, so
//                                         bytes 0x00-0x7F stay ASCII)
//   UTF-8 0x08000100                      strict: malformed or overlong
//                                         sequences and surrogates fail
//   UTF-16 0x0100 (host order; a leading BOM is honoured and dropped when
//   decoding), UTF-16BE 0x10000100, UTF-16LE 0x14000100
//   ASCII 0x0600                          bytes 0x00-0x7F only
//   NonLossyASCII 0x0BFF                  ASCII with \uXXXX escapes
// Every conversion is strict: a byte sequence or character without a mapping
// makes the whole call fail (returns false); nothing is truncated or silently
// replaced. The output is cleared first and, on failure, holds what was
// converted before the bad input.
#pragma once

#include <string>

#include "CarbonCore/MacTypes.h"

// Decodes n bytes in `encoding` into UTF-16 code units, appended to `out`
// after clearing it. False for an unknown encoding or a byte (sequence) that
// has no mapping. For UTF-16 without explicit byte order, a leading BOM
// selects the order and is not copied; without BOM host order is used.
ZKI_EXPORT bool ZKIDecodeBytes(UInt32 encoding, const UInt8* bytes, size_t n, std::u16string& out);

// Encodes n UTF-16 code units into `encoding`, stored in `out` after clearing
// it. A character without a mapping (or an unpaired surrogate) makes the call
// fail when lossByte is 0; otherwise lossByte is written in its place (for
// multi-byte encodings too: one byte per unmappable character). UTF-16 output
// carries no BOM (in host order for 0x0100).
ZKI_EXPORT bool ZKIEncodeChars(UInt32 encoding, const UniChar* chars, size_t n, std::string& out,
                               UInt8 lossByte = 0);

// True when the encoding is one of the above.
ZKI_EXPORT bool ZKIEncodingIsAvailable(UInt32 encoding);

// Largest number of bytes one UTF-16 unit can need in the encoding (1 for the
// single-byte encodings, 2 for Shift-JIS and UTF-16, 3 for UTF-8, 6 for
// non-lossy ASCII); 0 for an unknown encoding.
ZKI_EXPORT size_t ZKIEncodingMaxBytesPerChar(UInt32 encoding);

// Name lookup: the IANA charset name of an encoding ("macintosh",
// "windows-1252", "iso-8859-1", "iso-8859-2", "iso-8859-9", "shift_jis",
// "utf-8", "utf-16", "utf-16be", "utf-16le", "us-ascii", "cp932"), or null
// when there is none. The reverse lookup ignores case and also knows common
// aliases ("latin1", "cp1252", "mac", "sjis", "x-mac-roman", ...); it returns
// 0xFFFFFFFF (kCFStringEncodingInvalidId) for an unknown name.
ZKI_EXPORT const char* ZKIEncodingIANAName(UInt32 encoding);
ZKI_EXPORT UInt32 ZKIEncodingFromIANAName(const char* name);
