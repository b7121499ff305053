// Conversion between encoded bytes and UTF-16 for the platform layer.
#include "CoreFoundation/ZKIEncodings.h"

#include <errno.h>
#include <iconv.h>
#include <strings.h>

#include <cstring>
#include <unordered_map>

namespace {

// Encoding numbers (kept here so this file does not depend on CFString.h).
constexpr UInt32 kMacRoman = 0;
constexpr UInt32 kUnicode = 0x0100;
constexpr UInt32 kISOLatin1 = 0x0201;
constexpr UInt32 kISOLatin2 = 0x0202;
constexpr UInt32 kISOLatin5 = 0x0209;
constexpr UInt32 kDOSJapanese = 0x0420;
constexpr UInt32 kWindowsLatin1 = 0x0500;
constexpr UInt32 kASCII = 0x0600;
constexpr UInt32 kShiftJIS = 0x0A01;
constexpr UInt32 kNonLossyASCII = 0x0BFF;
constexpr UInt32 kUTF8 = 0x08000100;
constexpr UInt32 kUTF16BE = 0x10000100;
constexpr UInt32 kUTF16LE = 0x14000100;
// Returned by ZKIEncodingFromIANAName for a null or unknown name.
constexpr UInt32 kInvalid = 0xFFFFFFFFu;

// Upper halves (0x80-0xFF) of the two built-in single-byte tables. 0 marks
// a byte without a character.
const UInt16 kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Windows-1252: 0x80-0x9F differ from Latin 1, five of them unassigned;
// 0xA0-0xFF equal Latin 1.
const UInt16 k1252High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Character -> byte for one of the tables; built once, read-only after.
struct ReverseTable {
  // Maps a character to its byte from 0x80 upward. Table entries of 0 are skipped. If a character
  // appeared twice, emplace would keep the lower byte.
  std::unordered_map<UInt16, UInt8> map;
  // Entry i of the table becomes byte 0x80 + i; entry 5, for example, gives 0x85.
  explicit ReverseTable(const UInt16* high) {
    for (int i = 0; i < 128; ++i)
      if (high[i] != 0) map.emplace(high[i], (UInt8)(0x80 + i));
  }
};

// Both tables are function-local statics, built on first use. Every encoding other than MacRoman
// gets the 1252 table, so only table encodings may be passed here.
const ReverseTable& ReverseFor(UInt32 encoding) {
  static const ReverseTable mac(kMacRomanHigh);
  static const ReverseTable win(k1252High);
  return encoding == kMacRoman ? mac : win;
}

const UInt16* TableFor(UInt32 encoding) {
  if (encoding == kMacRoman) return kMacRomanHigh;
  if (encoding == kWindowsLatin1) return k1252High;
  return nullptr;
}

// The iconv name of an encoding converted through iconv, or null.
const char* IconvName(UInt32 encoding) {
  // Latin 1 is decoded directly in ZKIDecodeBytes, so this name only serves encoding. Shift JIS
  // and DOS Japanese share one converter.
  switch (encoding) {
    case kISOLatin1: return "ISO-8859-1";
    case kISOLatin2: return "ISO-8859-2";
    case kISOLatin5: return "ISO-8859-9";
    case kShiftJIS:
    case kDOSJapanese: return "CP932";
    default: return nullptr;
  }
}

bool IsHighSurrogate(UInt16 c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(UInt16 c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool HostIsLittleEndian() {
  const UInt16 probe = 1;
  UInt8 first;
  // The first byte in memory of the value 1 is 1 only on a little-endian host.
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Length in UTF-16 units of the character starting at chars[i] (2 for a
// valid surrogate pair, else 1).
size_t CharUnits(const UniChar* chars, size_t n, size_t i) {
  // An unpaired surrogate, or a high surrogate in the last position, counts as one unit.
  return (IsHighSurrogate(chars[i]) && i + 1 < n && IsLowSurrogate(chars[i + 1])) ? 2 : 1;
}

// --- iconv ---------------------------------------------------------------

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    // The destructor does not close a descriptor that failed to open.
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != (iconv_t)-1; }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

bool IconvDecode(const char* name, const UInt8* bytes, size_t n, std::u16string& out) {
  Iconv cd("UTF-16LE", name);
  if (!cd.ok()) return false;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t inLeft = n;
  // Each input byte yields at most one UTF-16 unit (two bytes), so n * 4 + 4 leaves spare room.
  std::string buf(n * 4 + 4, '\0');
  char* o = &buf[0];
  size_t outLeft = buf.size();
  // When n is 0, the input pointer is null, which makes iconv only reset its state.
  size_t r = iconv(cd.get(), n ? &in : nullptr, &inLeft, &o, &outLeft);
  bool ok = r != (size_t)-1;
  // Flushes any shift state that is still pending.
  if (ok) ok = iconv(cd.get(), nullptr, nullptr, &o, &outLeft) != (size_t)-1;
  size_t produced = buf.size() - outLeft;
  // Whatever was produced is appended, even when the call fails. A failing call therefore leaves a
  // partial result in out.
  for (size_t i = 0; i + 1 < produced; i += 2)
    out.push_back((char16_t)((UInt8)buf[i] | ((UInt8)buf[i + 1] << 8)));
  // Succeeds only when every input byte was consumed.
  return ok && inLeft == 0;
}

bool IconvEncode(const char* name, const UniChar* chars, size_t n, std::string& out, UInt8 lossByte) {
  Iconv cd(name, "UTF-16LE");
  if (!cd.ok()) return false;
  std::string le;
  // iconv reads the UTF-16LE bytes of chars, two per unit.
  le.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    le.push_back((char)(chars[i] & 0xFF));
    le.push_back((char)(chars[i] >> 8));
  }
  char* in = le.empty() ? nullptr : &le[0];
  size_t inLeft = le.size();
  size_t unitPos = 0;  // index in chars of the next unit iconv has not taken
  char tmp[256];
  while (inLeft > 0) {
    char* o = tmp;
    size_t outLeft = sizeof tmp;
    // Output goes through a 256-byte buffer. E2BIG only means the buffer is full, so the loop
    // drains the buffer and continues.
    size_t r = iconv(cd.get(), &in, &inLeft, &o, &outLeft);
    out.append(tmp, sizeof tmp - outLeft);
    // Each unit is two input bytes, so the units still unread give the index of the unit that
    // stopped iconv.
    unitPos = n - inLeft / 2;
    if (r != (size_t)-1) break;
    if (errno == E2BIG) continue;
    // An unmappable character or an unpaired surrogate.
    if (lossByte == 0) return false;
    // One loss byte replaces the whole character. A valid surrogate pair is skipped as two units,
    // so it yields one byte.
    out.push_back((char)lossByte);
    size_t skip = CharUnits(chars, n, unitPos);
    in += skip * 2;
    inLeft -= skip * 2;
    // Resets the converter's shift state before the conversion resumes after the skipped
    // character.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  char* o = tmp;
  size_t outLeft = sizeof tmp;
  // The final call writes out any closing shift sequence.
  if (iconv(cd.get(), nullptr, nullptr, &o, &outLeft) == (size_t)-1) return false;
  out.append(tmp, sizeof tmp - outLeft);
  return true;
}

// --- UTF-8 -----------------------------------------------------------------

void PushCodePoint(UInt32 cp, std::u16string& out) {
  // For example, U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D, and its low
  // ten bits, 0x200, give DE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back((char16_t)(0xD800 + (cp >> 10)));
    out.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back((char16_t)cp);
  }
}

bool DecodeUTF8(const UInt8* b, size_t n, std::u16string& out) {
  size_t i = 0;
  while (i < n) {
    UInt8 c = b[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t len;
    UInt32 cp, min;
    // The lead byte sets the length and carries the top bits. For example, C3 A9 gives (0x03 << 6)
    // | 0x29, which is U+00E9.
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short at the end of the input fails the whole decode.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // min rejects overlong forms; C0 80, for example, gives 0, which is below 0x80. Values past
    // U+10FFFF and encoded surrogates are also rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    PushCodePoint(cp, out);
    i += len;
  }
  return true;
}

bool EncodeUTF8(const UniChar* s, size_t n, std::string& out, UInt8 lossByte) {
  for (size_t i = 0; i < n; ++i) {
    UInt32 cp = s[i];
    if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) {
      if (lossByte == 0) return false;
      out.push_back((char)lossByte);
      continue;
    }
    if (cp < 0x80) {
      out.push_back((char)cp);
    } else if (cp < 0x800) {
      out.push_back((char)(0xC0 | (cp >> 6)));
      out.push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back((char)(0xE0 | (cp >> 12)));
      out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back((char)(0x80 | (cp & 0x3F)));
    } else {
      out.push_back((char)(0xF0 | (cp >> 18)));
      out.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back((char)(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// --- UTF-16 ----------------------------------------------------------------

bool DecodeUTF16(UInt32 encoding, const UInt8* b, size_t n, std::u16string& out) {
  // An odd byte count fails, so no half unit is ever read.
  if (n % 2 != 0) return false;
  bool little = encoding == kUTF16LE || (encoding == kUnicode && HostIsLittleEndian());
  size_t i = 0;
  // Only kUnicode honours a byte-order mark. The mark sets the byte order and is dropped from out;
  // without a mark, the host's order is used.
  if (encoding == kUnicode && n >= 2) {
    if (b[0] == 0xFF && b[1] == 0xFE) {
      little = true;
      i = 2;
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
      little = false;
      i = 2;
    }
  }
  out.reserve((n - i) / 2);
  for (; i < n; i += 2)
    out.push_back(little ? (char16_t)(b[i] | (b[i + 1] << 8)) : (char16_t)((b[i] << 8) | b[i + 1]));
  return true;
}

// No byte-order mark is written. kUnicode uses host order, which is also what DecodeUTF16 assumes
// when a text has no mark.
void EncodeUTF16(UInt32 encoding, const UniChar* s, size_t n, std::string& out) {
  bool little = encoding == kUTF16LE || (encoding == kUnicode && HostIsLittleEndian());
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    char lo = (char)(s[i] & 0xFF), hi = (char)(s[i] >> 8);
    if (little) {
      out.push_back(lo);
      out.push_back(hi);
    } else {
      out.push_back(hi);
      out.push_back(lo);
    }
  }
}

// --- Non-lossy ASCII -----------------------------------------------------

int HexValue(UInt8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeNonLossy(const UInt8* b, size_t n, std::u16string& out) {
  for (size_t i = 0; i < n;) {
    UInt8 c = b[i];
    // Any byte of 0x80 or more fails, because the form is pure ASCII.
    if (c >= 0x80) return false;
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // A doubled backslash decodes to a backslash.
    if (i + 1 < n && b[i + 1] == '\\') {
      out.push_back(u'\\');
      i += 2;
    } else if (i + 5 < n && b[i + 1] == 'u') {
      UInt32 v = 0;
      for (size_t k = 2; k < 6; ++k) {
        int h = HexValue(b[i + k]);
        if (h < 0) return false;
        v = (v << 4) | (UInt32)h;
      }
      out.push_back((char16_t)v);
      i += 6;
    } else if (i + 3 < n && b[i + 1] >= '0' && b[i + 1] <= '3' && b[i + 2] >= '0' &&
               b[i + 2] <= '7' && b[i + 3] >= '0' && b[i + 3] <= '7') {
      out.push_back((char16_t)(((b[i + 1] - '0') << 6) | ((b[i + 2] - '0') << 3) | (b[i + 3] - '0')));
      i += 4;
    } else {
      // Any other backslash, including one at the very end, fails the decode.
      return false;
    }
  }
  return true;
}

void EncodeNonLossy(const UniChar* s, size_t n, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    UniChar c = s[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x80) {
      out.push_back((char)c);
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    }
  }
}

struct NameEntry {
  const char* name;
  UInt32 encoding;
};

// First entry per encoding is its canonical name.
const NameEntry kNames[] = {
    {"macintosh", kMacRoman},       {"x-mac-roman", kMacRoman},    {"macroman", kMacRoman},
    {"mac", kMacRoman},             {"windows-1252", kWindowsLatin1}, {"cp1252", kWindowsLatin1},
    {"iso-8859-1", kISOLatin1},     {"iso_8859-1", kISOLatin1},    {"iso8859-1", kISOLatin1},
    {"latin1", kISOLatin1},         {"l1", kISOLatin1},            {"iso-8859-2", kISOLatin2},
    {"iso_8859-2", kISOLatin2},     {"latin2", kISOLatin2},        {"iso-8859-9", kISOLatin5},
    {"iso_8859-9", kISOLatin5},     {"latin5", kISOLatin5},        {"shift_jis", kShiftJIS},
    {"shift-jis", kShiftJIS},       {"sjis", kShiftJIS},           {"x-sjis", kShiftJIS},
    {"ms_kanji", kShiftJIS},        {"csshiftjis", kShiftJIS},     {"cp932", kDOSJapanese},
    {"windows-31j", kDOSJapanese},  {"utf-8", kUTF8},              {"utf8", kUTF8},
    {"utf-16", kUnicode},           {"utf-16be", kUTF16BE},        {"utf-16le", kUTF16LE},
    {"us-ascii", kASCII},           {"ascii", kASCII},             {"iso646-us", kASCII},
};

}  // namespace

// out is cleared first. Once a decode fails, out may hold the part that was decoded before the
// failure.
bool ZKIDecodeBytes(UInt32 encoding, const UInt8* bytes, size_t n, std::u16string& out) {
  out.clear();
  // A null buffer is accepted only when it is empty.
  if (n > 0 && bytes == nullptr) return false;
  if (const UInt16* high = TableFor(encoding)) {
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      UInt8 b = bytes[i];
      if (b < 0x80) {
        out.push_back(b);
      } else if (high[b - 0x80] != 0) {
        out.push_back(high[b - 0x80]);
      } else {
        return false;
      }
    }
    return true;
  }
  if (encoding == kISOLatin1) {
    out.reserve(n);
    // Each Latin 1 byte maps to the code point of the same value.
    for (size_t i = 0; i < n; ++i) out.push_back(bytes[i]);
    return true;
  }
  if (const char* name = IconvName(encoding)) return IconvDecode(name, bytes, n, out);
  switch (encoding) {
    case kUTF8: return DecodeUTF8(bytes, n, out);
    case kUnicode:
    case kUTF16BE:
    case kUTF16LE: return DecodeUTF16(encoding, bytes, n, out);
    case kASCII:
      for (size_t i = 0; i < n; ++i) {
        if (bytes[i] >= 0x80) return false;
        out.push_back(bytes[i]);
      }
      return true;
    case kNonLossyASCII: return DecodeNonLossy(bytes, n, out);
    default: return false;
  }
}

bool ZKIEncodeChars(UInt32 encoding, const UniChar* chars, size_t n, std::string& out, UInt8 lossByte) {
  out.clear();
  if (n > 0 && chars == nullptr) return false;
  // ASCII shares the table path but has no reverse table, so every unit of 0x80 or more in ASCII
  // is a loss.
  if (TableFor(encoding) != nullptr || encoding == kASCII) {
    const ReverseTable* rev = encoding == kASCII ? nullptr : &ReverseFor(encoding);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      UniChar c = chars[i];
      if (c < 0x80) {
        out.push_back((char)c);
        continue;
      }
      if (rev) {
        auto it = rev->map.find(c);
        if (it != rev->map.end()) {
          out.push_back((char)it->second);
          continue;
        }
      }
      if (lossByte == 0) return false;
      out.push_back((char)lossByte);
      // Skips the second half of a valid pair, so each lost character gives one lossByte. With
      // lossByte 0, the encode fails instead.
      i += CharUnits(chars, n, i) - 1;
    }
    return true;
  }
  if (const char* name = IconvName(encoding)) return IconvEncode(name, chars, n, out, lossByte);
  switch (encoding) {
    case kUTF8: return EncodeUTF8(chars, n, out, lossByte);
    case kUnicode:
    case kUTF16BE:
    // The UTF-16 forms can represent every unit, so they never fail.
    case kUTF16LE: EncodeUTF16(encoding, chars, n, out); return true;
    case kNonLossyASCII: EncodeNonLossy(chars, n, out); return true;
    default: return false;
  }
}

// An encoding is available exactly when ZKIEncodingMaxBytesPerChar knows it, that is, when it
// returns nonzero.
bool ZKIEncodingIsAvailable(UInt32 encoding) { return ZKIEncodingMaxBytesPerChar(encoding) != 0; }

size_t ZKIEncodingMaxBytesPerChar(UInt32 encoding) {
  switch (encoding) {
    case kMacRoman:
    case kWindowsLatin1:
    case kISOLatin1:
    case kISOLatin2:
    case kISOLatin5:
    case kASCII: return 1;
    case kShiftJIS:
    case kDOSJapanese:
    case kUnicode:
    case kUTF16BE:
    case kUTF16LE: return 2;
    case kUTF8: return 3;
    case kNonLossyASCII: return 6;
    default: return 0;
  }
}

// Returns the first entry for the encoding, its canonical name. Encodings absent from kNames, such
// as non-lossy ASCII, give null.
const char* ZKIEncodingIANAName(UInt32 encoding) {
  for (const NameEntry& e : kNames)
    if (e.encoding == encoding) return e.name;
  return nullptr;
}

UInt32 ZKIEncodingFromIANAName(const char* name) {
  if (name == nullptr) return kInvalid;
  for (const NameEntry& e : kNames)
    if (strcasecmp(e.name, name) == 0) return e.encoding;
  return kInvalid;
}
