// Text encodings and the Text Encoding Converter.
//
// A TextEncoding packs base (bits 0-15), variant (bits 16-25) and format
// (bits 26-31). For the encodings this layer supports, the values equal the
// CFStringEncoding values (kTextEncodingMacRoman == kCFStringEncodingMacRoman,
// CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicodeUTF8Format) ==
// kCFStringEncodingUTF8 == 0x08000100, ...).
//
// Converters exist between any two of: Mac Roman (0; Mac Japanese 1 is taken
// as Shift-JIS), ISO Latin 1, 2 and 5 (0x201, 0x202, 0x209), Windows Latin 1
// (0x500), Shift-JIS (0xA01) and DOS Japanese (0x420), ASCII (0x600), and
// Unicode (bases 0x100 to 0x10F, any variant) in 16-bit host order (format 0),
// UTF-8 (format 2), UTF-16BE (format 4) and UTF-16LE (format 5). Anything
// else gives kTECNoConversionPathErr.
//
// TECObjectRef is an opaque handle into a table of converters (never a raw
// pointer); a disposed or unknown handle gives paramErr.
#pragma once

#include "CarbonCore/MacTypes.h"

typedef UInt32 TextEncodingBase;
typedef UInt32 TextEncodingVariant;
typedef UInt32 TextEncodingFormat;
typedef struct OpaqueTECObjectRef* TECObjectRef;

// Bases.
enum {
  kTextEncodingMacRoman = 0,
  kTextEncodingMacJapanese = 1,
  kTextEncodingUnicodeDefault = 0x0100,
  kTextEncodingUnicodeV1_1 = 0x0101,
  kTextEncodingISOLatin1 = 0x0201,
  kTextEncodingISOLatin2 = 0x0202,
  kTextEncodingISOLatin5 = 0x0209,
  kTextEncodingDOSJapanese = 0x0420,
  kTextEncodingWindowsLatin1 = 0x0500,
  kTextEncodingUS_ASCII = 0x0600,
  kTextEncodingShiftJIS = 0x0A01,
  kTextEncodingMultiRun = 0x0FFF,
  kTextEncodingUnknown = 0xFFFF
};

// Variants and formats.
enum {
  kTextEncodingDefaultVariant = 0,
  kTextEncodingDefaultFormat = 0,
  kUnicode16BitFormat = 0,
  kUnicodeUTF7Format = 1,
  kUnicodeUTF8Format = 2,
  kUnicodeUTF32Format = 3,
  kUnicodeUTF16BEFormat = 4,
  kUnicodeUTF16LEFormat = 5
};

// Script, language and region codes used with UpgradeScriptInfoToTextEncoding.
enum {
  smSystemScript = -1,
  smCurrentScript = -2,
  smAllScripts = -3,
  smRoman = 0,
  smJapanese = 1,
  smUninterp = 32,
  kTextScriptDontCare = -128,
  kTextLanguageDontCare = -128,
  kTextRegionDontCare = -128
};

// Results.
enum {
  kTextUnsupportedEncodingErr = -8738,
  kTextMalformedInputErr = -8739,
  kTextUndefinedElementErr = -8740,
  kTECNoConversionPathErr = -8749,
  kTECBufferBelowMinimumSizeErr = -8750,
  kTECPartialCharErr = -8753,
  kTECUnmappableElementErr = -8754,
  kTECIncompleteElementErr = -8755,
  kTECUsedFallbacksStatus = -8783,
  kTECNeedFlushStatus = -8784,
  kTECOutputBufferFullStatus = -8785
};

ZKI_EXTERN_C_BEGIN

ZKI_EXPORT TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                           TextEncodingFormat encodingFormat);
ZKI_EXPORT TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
ZKI_EXPORT TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
ZKI_EXPORT TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

// The encoding of a script: smSystemScript, smCurrentScript and
// kTextScriptDontCare give the application text encoding; a script code from
// 0 to 32 gives the encoding with that base (smRoman: Mac Roman). Language,
// region and font name are accepted and ignored. paramErr for a null result
// pointer, kTECNoConversionPathErr (result kTextEncodingUnknown) for any
// other script code.
ZKI_EXPORT OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode iTextLanguageID,
                                                    RegionCode iRegionID, ConstStr255Param iTextFontname,
                                                    TextEncoding* oEncoding);

// The encoding of the application's texts: Mac Roman unless changed by
// ZKISetApplicationTextEncoding; while never set it follows
// CFStringGetSystemEncoding().
ZKI_EXPORT TextEncoding GetApplicationTextEncoding(void);
// Test and host hook; kTextEncodingUnknown returns to following the system
// encoding.
ZKI_EXPORT void ZKISetApplicationTextEncoding(TextEncoding encoding);

// paramErr for a null result pointer, kTECNoConversionPathErr when either
// encoding is not supported (*newEncodingConverter is then null).
ZKI_EXPORT OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter, TextEncoding inputEncoding,
                                       TextEncoding outputEncoding);
// Converts as much of the input as fits. *actualInputLength is the number of
// input bytes consumed, *actualOutputLength the bytes written. An incomplete
// character at the end of the input is consumed and kept in the converter
// until the next call (or reported by TECFlushText). Results:
//   noErr                        all input converted
//   kTECOutputBufferFullStatus   output full; convert the rest in a next call
//   kTECUnmappableElementErr     a character has no mapping in the output
//                                encoding; conversion stops before it
//   kTextMalformedInputErr       a malformed byte sequence in UTF-8/UTF-16
//   kTextUndefinedElementErr     a byte sequence without meaning in the
//                                input encoding
//   paramErr                     unknown converter, null pointers
// In each case the counts tell how far the conversion got.
ZKI_EXPORT OSStatus TECConvertText(TECObjectRef encodingConverter, ConstTextPtr inputBuffer,
                                   ByteCount inputBufferLength, ByteCount* actualInputLength, TextPtr outputBuffer,
                                   ByteCount outputBufferLength, ByteCount* actualOutputLength);
// Writes out what the converter still holds (output that did not fit).
// kTECIncompleteElementErr when an incomplete character is pending (it is
// dropped), kTECOutputBufferFullStatus when the output is too small (call
// again).
ZKI_EXPORT OSStatus TECFlushText(TECObjectRef encodingConverter, TextPtr outputBuffer, ByteCount outputBufferLength,
                                 ByteCount* actualOutputLength);
// Drops pending input and output.
ZKI_EXPORT OSStatus TECClearConverterContextInfo(TECObjectRef encodingConverter);
ZKI_EXPORT OSStatus TECDisposeConverter(TECObjectRef newEncodingConverter);

ZKI_EXTERN_C_END
