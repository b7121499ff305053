/*
 * Turns text in a byte encoding into CFStrings, or into handles in a target encoding, using the
 * Text Encoding Converter and CoreFoundation. A constructor or Init sets the input and output
 * encodings and creates mConverter. Convert then passes the text through ppdStringConvert and
 * convertText, which hex-decode it first when the language version is one of the
 * HexLanguageExceptions. ConvertToCFString hex-decodes every non-null text, then picks a decoder
 * by input encoding and falls back to Mac Roman. ConvertThroughUnicode keeps a second converter,
 * to Unicode, cached for the input encoding it was made for.
 */
#include "TextConverter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFString.h"
#include "ZKIDebug.h"

namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Called only on characters IsHexDigit accepted; 'b' and 'B' both give 11.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// The whitespace allowed between the digits of a hex run.
bool IsRunSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares against the CF UTF-8 constant as a TextEncoding value, as the switch in
// ConvertToCFString does.
bool IsUnicodeInput(TextEncoding encoding) {
  return encoding == kTextEncodingUnicodeDefault || encoding == kTextEncodingUnicodeV1_1 ||
         encoding == kCFStringEncodingUTF8;
}

// Clears the converter's leftover state before disposing it and nulls the caller's pointer, so a
// second call does nothing.
void DisposeConverter(OpaqueTECObjectRef*& converter) {
  if (!converter) return;
  TECClearConverterContextInfo(converter);
  TECDisposeConverter(converter);
  converter = nullptr;
}

// Mac Roman has a character for every byte value, so this serves as the fallback decoder.
CFStringRef MacRomanString(UInt8 const* bytes, long length) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingMacRoman,
                                 false);
}

}  // namespace

// --- HexLanguageExceptions -------------------------------------------------------

std::set<std::string> const& HexLanguageExceptions::Languages() {
  static std::set<std::string> const languages = {
      "Japanese", "ChineseTrad", "ChineseSimp", "Chinese",   "Korean",    "Czech",
      "Russian",  "Bulg",        "Estonian",    "Greek",     "Hungarian", "Latvian",
      "Lithuanian", "Polish",    "Romanian",    "Slovak",    "Slovenian", "Russian"};
  return languages;
}

bool HexLanguageExceptions::IsException(std::string const& language) {
  // An exact, case-sensitive match, so "japanese" is not an exception.
  return Languages().count(language) != 0;
}

// --- TextConverter -------------------------------------------------------------------

TextConverter::TextConverter()
    : mInput(kUnknownEncoding),
      mOutput(kUnknownEncoding),
      mConverter(nullptr),
      mStatus(noErr),
      mValid(false),
      mUnicodeConverter(nullptr),
      mUnicodeInput(kUnknownEncoding),
      mLanguageVersion() {}

// If either side is unknown, the object stays invalid and TECCreateConverter is not tried.
TextConverter::TextConverter(TextEncoding const& input, TextEncoding const& output)
    : TextConverter() {
  mInput = input;
  mOutput = output;
  if (input == kUnknownEncoding || output == kUnknownEncoding) return;
  TECObjectRef converter = nullptr;
  mStatus = TECCreateConverter(&converter, input, output);
  mConverter = converter;
  // mValid needs both a success status and a converter; Convert refuses to work otherwise.
  mValid = mStatus == noErr && converter != nullptr;
}

// An unknown input stops before the language version and output are stored, and an unknown output
// stops before a converter is made. A null languageVersion is stored as empty, which matches no
// exception.
void TextConverter::Init(TextEncoding input, char const* languageVersion, TextEncoding output) {
  mInput = input;
  if (input == kUnknownEncoding) return;
  mLanguageVersion = languageVersion ? languageVersion : "";
  mOutput = output;
  if (output == kUnknownEncoding) return;
  TECObjectRef converter = nullptr;
  mStatus = TECCreateConverter(&converter, input, output);
  mConverter = converter;
  mValid = mStatus == noErr && converter != nullptr;
}

// Either converter may be null; DisposeConverter skips a null one.
TextConverter::~TextConverter() {
  DisposeConverter(mConverter);
  DisposeConverter(mUnicodeConverter);
}

TextEncoding TextConverter::LanguageStringToEncoding(char const* word) {
  if (!word) return kUnknownEncoding;
  static struct {
    char const* word;
    TextEncoding encoding;
  } const table[] = {
      {"ISOLatin1", kTextEncodingISOLatin1},   {"ISOLatin2", kTextEncodingISOLatin2},
      {"ISOLatin5", kTextEncodingISOLatin5},   {"JIS83-RKSJ", kTextEncodingShiftJIS},
      {"MacStandard", kTextEncodingMacRoman},  {"WindowsANSI", kTextEncodingWindowsLatin1},
  };
  // Names match exactly and case-sensitively.
  for (auto const& entry : table)
    if (std::strcmp(word, entry.word) == 0) return entry.encoding;
  // UTF-8 is handled separately: CoreFoundation is asked for its closest Mac encoding for Unicode
  // UTF-8, and any result IsUnicodeInput does not accept is replaced by the Unicode default.
  if (std::strcmp(word, "UTF-8") == 0) {
    TextEncoding encoding = CFStringGetMostCompatibleMacStringEncoding(
        CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant,
                           kUnicodeUTF8Format));
    // Whatever the platform calls it, UTF-8 text goes the Unicode way.
    if (!IsUnicodeInput(encoding)) encoding = kTextEncodingUnicodeDefault;
    ZKIDebugPrintf("text converter: a UTF-8 PPD's strings are read in text encoding 0x%x (%d)\n",
                   static_cast<unsigned>(encoding), static_cast<int>(encoding));
    return encoding;
  }
  return kUnknownEncoding;
}

TextEncoding TextConverter::GetCurrentEncoding() {
  TextEncoding encoding = kUnknownEncoding;
  // Gives the system script's encoding; any lookup failure gives kUnknownEncoding.
  if (UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare, kTextRegionDontCare,
                                      nullptr, &encoding) != noErr)
    return kUnknownEncoding;
  return encoding;
}

// Copies input to output, replacing each well-formed run such as <41 42> with the bytes it spells,
// and returns the bytes written including the closing NUL. Decoding never lengthens the text, so
// output needs strlen(input) + 1 bytes. Null input writes an empty string and returns 1.
long TextConverter::DehexBufferFill(char const* input, char* output) {
  if (!output) return 0;
  if (!input) {
    output[0] = '\0';
    return 1;
  }
  char const* p = input;  // the rest of the text not yet copied
  char* out = output;
  for (;;) {
    // close is the first '>' after p, not after open, so a '>' before the '<' makes the run
    // invalid.
    char const* open = std::strchr(p, '<');
    char const* close = open ? std::strchr(p, '>') : nullptr;
    // close > open + 1 rejects an empty run "<>".
    bool valid = open && close && close > open + 1;
    long digits = 0;
    if (valid) {
      for (char const* c = open + 1; c < close; ++c) {
        if (IsHexDigit(*c)) {
          ++digits;
        } else if (!IsRunSpace(*c)) {
          valid = false;
          break;
        }
      }
      // Blanks may only stand before a digit, and digits come in pairs.
      if (valid && (IsRunSpace(close[-1]) || digits % 2 != 0)) valid = false;
    }
    // The first invalid run ends decoding: the run and all text after it are copied unchanged,
    // with the NUL. Example: "a<4G>b<41>" stays as it is, since G is not a hex digit.
    if (!valid) {
      size_t rest = std::strlen(p) + 1;
      std::memcpy(out, p, rest);
      out += rest;
      break;
    }
    // Text before the run is copied as it is.
    std::memcpy(out, p, static_cast<size_t>(open - p));
    out += open - p;
    int high = -1;
    // Digits pair up across blanks: "<4 1 42>" gives the bytes 0x41 and 0x42.
    for (char const* c = open + 1; c < close; ++c) {
      if (!IsHexDigit(*c)) continue;
      if (high < 0) {
        high = HexValue(*c);
      } else {
        *out++ = static_cast<char>((high << 4) | HexValue(*c));
        high = -1;
      }
    }
    // Scanning continues after the '>' for the next run.
    p = close + 1;
  }
  // Every input ends in the invalid branch, which copies the NUL, so the count includes the
  // terminator.
  return static_cast<long>(out - output);
}

// A cached converter made for a different input encoding is disposed and rebuilt, since Init can
// change mInput.
__CFString const* TextConverter::ConvertThroughUnicode(unsigned char const* bytes, long length) {
  if (mUnicodeConverter && mUnicodeInput != mInput) DisposeConverter(mUnicodeConverter);
  if (!mUnicodeConverter) {
    TECObjectRef converter = nullptr;
    if (TECCreateConverter(&converter, mInput, kTextEncodingUnicodeDefault) != noErr || !converter)
      return nullptr;
    mUnicodeConverter = converter;
    mUnicodeInput = mInput;
  }
  // Allows 4 bytes of Unicode output per input byte, plus one: 10 input bytes get 41 bytes of
  // room.
  ByteCount outSize = 4 * static_cast<ByteCount>(length) + 1;
  UInt8* out = static_cast<UInt8*>(std::malloc(outSize));
  if (!out) return nullptr;
  ByteCount used = 0;
  ByteCount written = 0;
  OSStatus status = TECConvertText(mUnicodeConverter, bytes, static_cast<ByteCount>(length), &used,
                                   out, outSize, &written);
  if (status == noErr) {
    ByteCount flushed = 0;
    // Flushing writes any output still held for the end of the text, after what TECConvertText
    // wrote.
    status = TECFlushText(mUnicodeConverter, out + written, outSize - written, &flushed);
    written += flushed;
  }
  // Nothing of this string may stay behind for the next one.
  TECClearConverterContextInfo(mUnicodeConverter);
  CFStringRef result = nullptr;
  // A string is made only when the conversion succeeded and used every input byte; otherwise the
  // result is null, which ConvertToCFString replaces with Mac Roman.
  if (status == noErr && used == static_cast<ByteCount>(length))
    result = CFStringCreateWithBytes(kCFAllocatorDefault, out, static_cast<CFIndex>(written),
                                     kCFStringEncodingUnicode, false);
  std::free(out);
  return result;
}

__CFString const* TextConverter::ConvertToCFString(char const* text, long /*length*/) {
  // Null text gives an empty string, not null.
  if (!text) return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
  size_t textLength = std::strlen(text);
  char* work = static_cast<char*>(std::malloc(textLength + 1));
  // When memory runs out, the result is a string saying so rather than null.
  if (!work)
    return CFStringCreateWithCString(kCFAllocatorDefault, "Out Of Memory",
                                     kCFStringEncodingMacRoman);
  // The decoded text is never longer than the input, so textLength + 1 bytes are enough.
  DehexBufferFill(text, work);
  work[textLength] = '\0';
  // The length is measured again on the decoded text, so a decoded zero byte ends it.
  long length = static_cast<long>(std::strlen(work));
  UInt8 const* bytes = reinterpret_cast<UInt8 const*>(work);

  CFStringRef result = nullptr;
  switch (mInput) {
    case kTextEncodingISOLatin1:
    case kTextEncodingMacRoman:
    case kTextEncodingWindowsLatin1:
      // These three encodings go straight to CoreFoundation as the encoding value.
      result = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, mInput, false);
      break;
    // Every Unicode input is read as UTF-8 bytes.
    case kTextEncodingUnicodeDefault:
    case kTextEncodingUnicodeV1_1:
    case kCFStringEncodingUTF8:
      result = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingUTF8,
                                       false);
      break;
    case kTextEncodingISOLatin2:
    case kTextEncodingISOLatin5:
    case kTextEncodingShiftJIS:
      // Latin 2, Latin 5 and Shift JIS go through the Text Encoding Converter to Unicode.
      result = ConvertThroughUnicode(bytes, length);
      break;
    default:
      break;
  }
  // Unknown encodings, and bytes that do not decode, read as Mac Roman.
  if (!result) result = MacRomanString(bytes, length);
  std::free(work);
  return result;
}

bool TextConverter::CFStringToCstring(__CFString const* string, char* buffer, long size) {
  if (!buffer || size < 1) return false;
  // The string is written in the system encoding; a null string, or a conversion that fails or
  // does not fit, falls through to the error text.
  if (string && CFStringGetCString(string, buffer, size, CFStringGetSystemEncoding())) return true;
  static char const kError[] = "Translation Error";
  size_t count = sizeof(kError) - 1;
  // The error text is cut to fit: a size of 6 gives "Trans" and its NUL, and a size of 1 gives an
  // empty string.
  if (count > static_cast<size_t>(size - 1)) count = static_cast<size_t>(size - 1);
  std::memcpy(buffer, kError, count);
  buffer[count] = '\0';
  return false;
}

// --- whole-string conversion -------------------------------------------------------

void TextConverter::resetOutputHandle(char** output) {
  // Empties the handle so convertText appends from offset 0; a null handle is left alone.
  if (output) SetHandleSize(output, 0);
}

OSStatus TextConverter::convertText(unsigned char const* bytes, long length, char** output,
                                    long& used) {
  used = 0;
  resetOutputHandle(output);
  ByteCount consumed = 0;
  OSStatus status = noErr;
  do {
    // Each round grows the handle by 4 bytes per unconsumed input byte plus 16, converts into the
    // new space, then shrinks the handle to what was written; 10 unconsumed bytes give 56 bytes of
    // room.
    Size have = GetHandleSize(output);
    Size room = 4 * static_cast<Size>(length - static_cast<long>(consumed)) + 16;
    SetHandleSize(output, have + room);
    // A failed resize returns memFullErr before any conversion in this round.
    if (MemError() != noErr) return memFullErr;
    ByteCount in = 0;
    ByteCount out = 0;
    status = TECConvertText(mConverter, bytes + consumed,
                            static_cast<ByteCount>(length) - consumed, &in,
                            reinterpret_cast<UInt8*>(*output) + have, static_cast<ByteCount>(room),
                            &out);
    consumed += in;
    SetHandleSize(output, have + static_cast<Size>(out));
  } while (status == kTECOutputBufferFullStatus);
  if (status == noErr) {
    Size have = GetHandleSize(output);
    // 64 bytes are allowed for the flushed tail, and the handle is then cut back to what was
    // written.
    SetHandleSize(output, have + 64);
    ByteCount out = 0;
    status = TECFlushText(mConverter, reinterpret_cast<UInt8*>(*output) + have, 64, &out);
    SetHandleSize(output, have + static_cast<Size>(out));
  }
  // The context is cleared whatever the status, so the next string starts fresh.
  TECClearConverterContextInfo(mConverter);
  // used ends as the handle's full size in bytes.
  used = static_cast<long>(GetHandleSize(output));
  return status;
}

OSStatus TextConverter::ppdStringConvert(char const* text, long length, char**& output) {
  // A caller's handle is reused; otherwise a new empty one is made, and the caller owns it either
  // way.
  if (!output) output = NewHandle(0);
  if (!output) return memFullErr;
  long used = 0;
  // Only the exception languages have their hex runs decoded; other languages convert the bytes as
  // given.
  if (!HexLanguageExceptions::IsException(mLanguageVersion))
    return convertText(reinterpret_cast<unsigned char const*>(text), length, output, used);
  // The text is copied with a NUL because DehexBufferFill reads up to a terminator, not a length.
  char* work = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!work) return memFullErr;
  std::memcpy(work, text, static_cast<size_t>(length));
  work[length] = '\0';
  char* decoded = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!decoded) {
    std::free(work);
    return memFullErr;
  }
  // The returned count includes the NUL, hence the minus one: "<4142>" decodes to two bytes,
  // DehexBufferFill returns 3, and 2 bytes are converted.
  long count = DehexBufferFill(work, decoded) - 1;
  OSStatus status =
      convertText(reinterpret_cast<unsigned char const*>(decoded), count, output, used);
  std::free(decoded);
  std::free(work);
  return status;
}

char** TextConverter::Convert(char const* text, long length) {
  if (!mValid || !text) return nullptr;
  // A negative length means the text is NUL-terminated.
  if (length < 0) length = static_cast<long>(std::strlen(text));
  char** output = nullptr;
  mStatus = ppdStringConvert(text, length, output);
  if (mStatus != noErr) {
    // On failure the handle made by ppdStringConvert is disposed and null is returned; mStatus
    // keeps the error.
    DisposeHandle(output);
    return nullptr;
  }
  return output;
}
