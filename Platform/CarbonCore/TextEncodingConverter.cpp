// Text Encoding Converter over the layer's byte <-> UTF-16 conversions.
//
// A conversion decodes the input to UTF-16 and encodes it again. The whole
// input is tried at once; when that fails or does not fit, the input is
// converted one character at a time so that the call stops exactly before
// the character that cannot be converted or does not fit.
#include "CarbonCore/TextEncodingConverter.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ZKIEncodings.h"

namespace {

constexpr UInt32 kCFUTF16Host = 0x0100;
constexpr UInt32 kCFUTF8 = 0x08000100;
constexpr UInt32 kCFUTF16BE = 0x10000100;
constexpr UInt32 kCFUTF16LE = 0x14000100;
constexpr UInt32 kCFShiftJIS = 0x0A01;
constexpr UInt32 kCFDOSJapanese = 0x0420;

struct Converter {
  UInt32 from;
  UInt32 to;
  std::string pending;  // an incomplete character left over from the last call
};

struct ConverterTable {
  std::mutex lock;
  std::map<uintptr_t, Converter> converters;
  uintptr_t next = 1;
};

ConverterTable& table() {
  static ConverterTable* t = new ConverterTable();
  return *t;
}

std::atomic<UInt32> gApplicationEncoding{kTextEncodingUnknown};

// The CFStringEncoding for a TextEncoding, or false.
bool toCFEncoding(TextEncoding encoding, UInt32& cf) {
  UInt32 base = encoding & 0xFFFF;
  UInt32 format = (encoding >> 26) & 0x3F;
  if (base >= 0x100 && base <= 0x10F) {
    switch (format) {
      case kUnicode16BitFormat: cf = kCFUTF16Host; return true;
      case kUnicodeUTF8Format: cf = kCFUTF8; return true;
      case kUnicodeUTF16BEFormat: cf = kCFUTF16BE; return true;
      case kUnicodeUTF16LEFormat: cf = kCFUTF16LE; return true;
      default: return false;
    }
  }
  if (base == kTextEncodingMacJapanese) base = kCFShiftJIS;
  if (!ZKIEncodingIsAvailable(base)) return false;
  cf = base;
  return true;
}

bool isUTF16(UInt32 cf) { return cf == kCFUTF16Host || cf == kCFUTF16BE || cf == kCFUTF16LE; }

// Length in bytes of the character starting at p (n bytes available):
// > 0 the length (possibly more than n: the character is incomplete).
size_t charLength(UInt32 cf, const UInt8* p, size_t n) {
  UInt8 b = p[0];
  if (cf == kCFUTF8) {
    if (b < 0xC2) return 1;  // ASCII, or a byte that fails to decode alone
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF5) return 4;
    return 1;
  }
  if (cf == kCFShiftJIS || cf == kCFDOSJapanese) {
    return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
  }
  if (isUTF16(cf)) {
    if (n < 2) return 2;
    UInt16 unit;
    if (cf == kCFUTF16BE) {
      unit = (UInt16)((p[0] << 8) | p[1]);
    } else if (cf == kCFUTF16LE) {
      unit = (UInt16)(p[0] | (p[1] << 8));
    } else {
      std::memcpy(&unit, p, 2);
    }
    return (unit >= 0xD800 && unit <= 0xDBFF) ? 4 : 2;
  }
  return 1;
}

// Whether the n bytes at p can be the start of a longer valid character
// (so that waiting for more input makes sense).
bool couldContinue(UInt32 cf, const UInt8* p, size_t n) {
  if (cf == kCFUTF8) {
    for (size_t i = 1; i < n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

OSStatus decodeError(UInt32 cf) {
  return (cf == kCFUTF8 || isUTF16(cf)) ? (OSStatus)kTextMalformedInputErr : (OSStatus)kTextUndefinedElementErr;
}

// Converts in[0, n) as far as possible into out. Returns the status and
// sets consumed/written. Stops before a trailing incomplete character
// (reported through incompleteAt = its offset, or n when none).
OSStatus convert(const Converter& c, const UInt8* in, size_t n, UInt8* out, size_t outSize, size_t& consumed,
                 size_t& written, size_t& incompleteAt) {
  consumed = 0;
  written = 0;
  // Find where the complete characters end.
  size_t end = 0;
  incompleteAt = n;
  while (end < n) {
    size_t len = charLength(c.from, in + end, n - end);
    if (end + len > n) {
      if (couldContinue(c.from, in + end, n - end)) incompleteAt = end;
      else end = n;  // let the decoder reject it
      break;
    }
    end += len;
  }
  size_t complete = incompleteAt < n ? incompleteAt : n;

  std::u16string text;
  std::string bytes;
  if (ZKIDecodeBytes(c.from, in, complete, text) &&
      ZKIEncodeChars(c.to, reinterpret_cast<const UniChar*>(text.data()), text.size(), bytes) &&
      bytes.size() <= outSize) {
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    consumed = complete;
    written = bytes.size();
    return noErr;
  }

  // One character at a time, to stop exactly at the trouble.
  size_t pos = 0;
  while (pos < complete) {
    size_t len = charLength(c.from, in + pos, complete - pos);
    if (pos + len > complete) len = complete - pos;
    if (!ZKIDecodeBytes(c.from, in + pos, len, text)) return decodeError(c.from);
    if (!ZKIEncodeChars(c.to, reinterpret_cast<const UniChar*>(text.data()), text.size(), bytes))
      return kTECUnmappableElementErr;
    if (bytes.size() > outSize - written) return kTECOutputBufferFullStatus;
    if (!bytes.empty()) std::memcpy(out + written, bytes.data(), bytes.size());
    written += bytes.size();
    pos += len;
    consumed = pos;
  }
  return noErr;
}

Converter* lookup(ConverterTable& t, TECObjectRef ref) {
  auto it = t.converters.find((uintptr_t)ref);
  return it == t.converters.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" {

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat) {
  return (encodingBase & 0xFFFF) | ((encodingVariant & 0x3FF) << 16) | ((encodingFormat & 0x3F) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding) { return encoding & 0xFFFF; }

TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding) { return (encoding >> 16) & 0x3FF; }

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding) { return (encoding >> 26) & 0x3F; }

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode, RegionCode, ConstStr255Param,
                                         TextEncoding* oEncoding) {
  if (oEncoding == nullptr) return paramErr;
  if (iTextScriptID == smSystemScript || iTextScriptID == smCurrentScript || iTextScriptID == kTextScriptDontCare) {
    *oEncoding = GetApplicationTextEncoding();
    return noErr;
  }
  if (iTextScriptID >= 0 && iTextScriptID <= smUninterp) {
    *oEncoding = (TextEncoding)iTextScriptID;
    return noErr;
  }
  *oEncoding = kTextEncodingUnknown;
  return kTECNoConversionPathErr;
}

TextEncoding GetApplicationTextEncoding(void) {
  UInt32 e = gApplicationEncoding.load();
  return e == kTextEncodingUnknown ? (TextEncoding)CFStringGetSystemEncoding() : e;
}

void ZKISetApplicationTextEncoding(TextEncoding encoding) { gApplicationEncoding.store(encoding); }

OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter, TextEncoding inputEncoding,
                            TextEncoding outputEncoding) {
  if (newEncodingConverter == nullptr) return paramErr;
  *newEncodingConverter = nullptr;
  Converter c;
  if (!toCFEncoding(inputEncoding, c.from) || !toCFEncoding(outputEncoding, c.to)) return kTECNoConversionPathErr;
  ConverterTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t id = t.next++;
  t.converters.emplace(id, std::move(c));
  *newEncodingConverter = reinterpret_cast<TECObjectRef>(id);
  return noErr;
}

OSStatus TECConvertText(TECObjectRef encodingConverter, ConstTextPtr inputBuffer, ByteCount inputBufferLength,
                        ByteCount* actualInputLength, TextPtr outputBuffer, ByteCount outputBufferLength,
                        ByteCount* actualOutputLength) {
  if (actualInputLength != nullptr) *actualInputLength = 0;
  if (actualOutputLength != nullptr) *actualOutputLength = 0;
  if (actualInputLength == nullptr || actualOutputLength == nullptr) return paramErr;
  if ((inputBuffer == nullptr && inputBufferLength > 0) || (outputBuffer == nullptr && outputBufferLength > 0))
    return paramErr;
  ConverterTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Converter* c = lookup(t, encodingConverter);
  if (c == nullptr) return paramErr;

  std::string input = c->pending;
  size_t held = input.size();
  if (inputBufferLength > 0) input.append(reinterpret_cast<const char*>(inputBuffer), inputBufferLength);
  size_t consumed = 0, written = 0, incompleteAt = 0;
  OSStatus status = convert(*c, reinterpret_cast<const UInt8*>(input.data()), input.size(), outputBuffer,
                            outputBufferLength, consumed, written, incompleteAt);
  if (status == noErr && incompleteAt < input.size()) {
    // Everything before the incomplete tail is done; keep the tail.
    c->pending = input.substr(incompleteAt);
    *actualInputLength = inputBufferLength;
  } else if (consumed >= held) {
    c->pending.clear();
    *actualInputLength = consumed - held;
  } else {
    // Stopped inside the held bytes: they stay held, no new byte is used.
    *actualInputLength = 0;
  }
  *actualOutputLength = written;
  return status;
}

OSStatus TECFlushText(TECObjectRef encodingConverter, TextPtr, ByteCount, ByteCount* actualOutputLength) {
  if (actualOutputLength != nullptr) *actualOutputLength = 0;
  ConverterTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Converter* c = lookup(t, encodingConverter);
  if (c == nullptr || actualOutputLength == nullptr) return paramErr;
  if (!c->pending.empty()) {
    c->pending.clear();
    return kTECIncompleteElementErr;
  }
  return noErr;
}

OSStatus TECClearConverterContextInfo(TECObjectRef encodingConverter) {
  ConverterTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  Converter* c = lookup(t, encodingConverter);
  if (c == nullptr) return paramErr;
  c->pending.clear();
  return noErr;
}

OSStatus TECDisposeConverter(TECObjectRef newEncodingConverter) {
  ConverterTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.converters.erase((uintptr_t)newEncodingConverter) == 1 ? (OSStatus)noErr : (OSStatus)paramErr;
}

}  // extern "C"
