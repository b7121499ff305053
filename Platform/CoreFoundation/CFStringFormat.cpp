// printf-style formatting into CFStrings, with %@ for CF objects.
//
// The format is parsed into literal runs and conversion specs first, so that
// positional arguments (%2$d, %*1$d) can be fetched from the va_list in order
// of position whatever order they appear in.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ZKIEncodings.h"

namespace {

// Kind is the va_arg type to read for an argument position. None marks either an unrecognized
// conversion or a position that no spec has claimed yet.
enum class Kind { None, Int, Long, LongLong, Size, Ptrdiff, Intmax, Double, LongDouble, Pointer };

// Length modifier as written; q is stored as ll.
enum class Len { None, hh, h, l, ll, L, z, t, j };

// One parsed piece of the format: either a literal run or a conversion. Its argument slots are
// 0-based positions into the fetched values, and -1 means unused.
struct Spec {
  bool literal = false;
  std::u16string text;  // literal text, or the raw spec for an unknown one
  std::string flags;
  // -1 means not given. When widthArg or precisionArg is set, the value is read from that argument
  // at render time instead.
  int width = -1;
  int widthArg = -1;
  int precision = -1;
  int precisionArg = -1;
  Len len = Len::None;
  char conv = 0;
  int arg = -1;
};

// Holds one fetched argument. Fetch zeroes u first, and an int stored through i is sign-extended.
// So -1 printed with %u reads u as all ones, and the unsigned int cast then yields 4294967295.
union Value {
  long long i;
  unsigned long long u;
  double d;
  long double ld;
  const void* p;
};

// Caps widths and precisions so a hostile format cannot ask for gigabytes.
constexpr int kMaxWidth = 1 << 20;

// Reads the digit run at i and advances past all of it. The value clamps at kMaxWidth while digits
// are still consumed, so "%99999999999d" yields width 1048576 instead of overflowing. Returns
// false, with i unchanged, when no digit is at i.
bool ParseNumber(const std::u16string& f, size_t& i, int& out) {
  if (i >= f.size() || f[i] < '0' || f[i] > '9') return false;
  long v = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    v = v * 10 + (f[i++] - '0');
    if (v > kMaxWidth) v = kMaxWidth;
  }
  out = (int)v;
  return true;
}

// The apostrophe (grouping) flag is recognized here, but Parse drops it, so snprintf never
// receives it.
bool IsFlag(char16_t c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }

// "N$" after a number: the 1-based position, else -1 and i unchanged.
int ParsePosition(const std::u16string& f, size_t& i) {
  // Parses into a copy of i, so a number without '$' (the 5 in %5d) is left for the width parser.
  // n > 0 rejects %0$.
  size_t k = i;
  int n;
  if (ParseNumber(f, k, n) && k < f.size() && f[k] == '$' && n > 0) {
    i = k + 1;
    return n - 1;
  }
  return -1;
}

// The uppercase D, U and O always read a long. The c and C conversions, and the hh and h
// modifiers, read an int because varargs promote those types.
Kind KindFor(char conv, Len len) {
  switch (conv) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
      switch (len) {
        case Len::l: return Kind::Long;
        case Len::ll: return Kind::LongLong;
        case Len::z: return Kind::Size;
        case Len::t: return Kind::Ptrdiff;
        case Len::j: return Kind::Intmax;
        default: return Kind::Int;
      }
    case 'D': case 'U': case 'O': return Kind::Long;
    case 'c': case 'C': return Kind::Int;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      return len == Len::L ? Kind::LongDouble : Kind::Double;
    case 's': case 'S': case '@': case 'p': case 'n': return Kind::Pointer;
    default: return Kind::None;
  }
}

// Fills kinds with one type per argument position. Sequential specs and stars take positions from
// next in order of appearance, so "%*.*f" gives width 0, precision 1 and value 2. The first kind
// recorded for a position wins.
std::vector<Spec> Parse(const std::u16string& f, std::vector<Kind>& kinds) {
  std::vector<Spec> out;
  int next = 0;
  auto use = [&](int index, Kind k) {
    if (index < 0) return;
    if ((size_t)index >= kinds.size()) kinds.resize((size_t)index + 1, Kind::None);
    if (kinds[(size_t)index] == Kind::None) kinds[(size_t)index] = k;
  };
  // Adjacent literal text merges into one Spec, so "%%" and unknown conversions join the run
  // around them.
  auto addLiteral = [&](const std::u16string& t) {
    if (t.empty()) return;
    if (!out.empty() && out.back().literal) {
      out.back().text += t;
    } else {
      Spec s;
      s.literal = true;
      s.text = t;
      out.push_back(s);
    }
  };
  size_t i = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      size_t start = i;
      while (i < f.size() && f[i] != '%') ++i;
      addLiteral(f.substr(start, i - start));
      continue;
    }
    size_t start = i++;
    // "%%" gives one literal percent and consumes no argument.
    if (i < f.size() && f[i] == '%') {
      addLiteral(u"%");
      ++i;
      continue;
    }
    Spec s;
    s.arg = ParsePosition(f, i);
    while (i < f.size() && IsFlag(f[i])) {
      if (f[i] != '\'') s.flags.push_back((char)f[i]);
      ++i;
    }
    if (i < f.size() && f[i] == '*') {
      ++i;
      int pos = ParsePosition(f, i);
      // A star with N$ reads the width from that position. A plain star takes the next sequential
      // position before the value's own position is assigned.
      s.widthArg = pos >= 0 ? pos : next++;
    } else {
      ParseNumber(f, i, s.width);
    }
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (i < f.size() && f[i] == '*') {
        ++i;
        int pos = ParsePosition(f, i);
        s.precisionArg = pos >= 0 ? pos : next++;
      } else if (!ParseNumber(f, i, s.precision)) {
        s.precision = 0;
      }
    }
    if (i < f.size()) {
      switch (f[i]) {
        case 'h':
          ++i;
          if (i < f.size() && f[i] == 'h') ++i, s.len = Len::hh;
          else s.len = Len::h;
          break;
        case 'l':
          ++i;
          if (i < f.size() && f[i] == 'l') ++i, s.len = Len::ll;
          else s.len = Len::l;
          break;
        case 'q': ++i, s.len = Len::ll; break;
        case 'L': ++i, s.len = Len::L; break;
        case 'z': ++i, s.len = Len::z; break;
        case 't': ++i, s.len = Len::t; break;
        case 'j': ++i, s.len = Len::j; break;
        default: break;
      }
    }
    // Only ASCII units can be conversions. A format that ends in the middle of a spec also gets
    // None.
    Kind kind = i < f.size() && f[i] < 0x80 ? KindFor((char)f[i], s.len) : Kind::None;
    if (kind == Kind::None) {
      // Not a conversion we know: keep the text as it stands.
      size_t end = i < f.size() ? i + 1 : i;
      addLiteral(f.substr(start, end - start));
      i = end;
      continue;
    }
    s.conv = (char)f[i++];
    // Star arguments are typed int.
    use(s.widthArg, Kind::Int);
    use(s.precisionArg, Kind::Int);
    if (s.arg < 0) s.arg = next++;
    use(s.arg, kind);
    out.push_back(s);
  }
  return out;
}

// Reads each position once, in order from 0, so each va_arg type matches its slot. A position the
// format skips (only %2$d used) is read as an int so the later positions can be reached.
std::vector<Value> Fetch(const std::vector<Kind>& kinds, va_list args) {
  std::vector<Value> values(kinds.size());
  for (size_t k = 0; k < kinds.size(); ++k) {
    Value& v = values[k];
    v.u = 0;
    switch (kinds[k]) {
      case Kind::None:  // a gap in the positions: assume an int
      case Kind::Int: v.i = va_arg(args, int); break;
      case Kind::Long: v.i = va_arg(args, long); break;
      case Kind::LongLong: v.i = va_arg(args, long long); break;
      case Kind::Size: v.u = va_arg(args, size_t); break;
      case Kind::Ptrdiff: v.i = va_arg(args, ptrdiff_t); break;
      case Kind::Intmax: v.i = va_arg(args, intmax_t); break;
      case Kind::Double: v.d = va_arg(args, double); break;
      case Kind::LongDouble: v.ld = va_arg(args, long double); break;
      case Kind::Pointer: v.p = va_arg(args, const void*); break;
    }
  }
  return values;
}

// Widens each byte of snprintf output to one UTF-16 unit.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Measures with a null buffer first, then formats into a buffer one byte longer for the NUL and
// trims that byte. A count of zero or less gives the empty string.
template <typename T>
std::string CFormat(const std::string& fmt, T value) {
  int n = snprintf(nullptr, 0, fmt.c_str(), value);
  if (n <= 0) return std::string();
  std::string out((size_t)n + 1, '\0');
  snprintf(&out[0], out.size(), fmt.c_str(), value);
  out.resize((size_t)n);
  return out;
}

// C-string argument: UTF-8 when it is valid UTF-8, else the system
// encoding, else byte by byte.
std::u16string DecodeCString(const char* s, size_t n) {
  std::u16string out;
  const UInt8* b = reinterpret_cast<const UInt8*>(s);
  if (ZKIDecodeBytes(kCFStringEncodingUTF8, b, n, out)) return out;
  if (ZKIDecodeBytes(CFStringGetSystemEncoding(), b, n, out)) return out;
  out.assign(b, b + n);
  return out;
}

// Cuts the text to precision UTF-16 units, then pads with spaces to width. With the '-' flag
// padding goes on the right, otherwise on the left; '0' is not applied. So "abc" at width 5 gives
// "  abc", and with '-' gives "abc  ".
std::u16string Pad(std::u16string text, const Spec& s, int width, int precision) {
  if (precision >= 0 && (size_t)precision < text.size()) text.resize((size_t)precision);
  if (width > 0 && (size_t)width > text.size()) {
    std::u16string fill((size_t)width - text.size(), u' ');
    text = s.flags.find('-') != std::string::npos ? text + fill : fill + text;
  }
  return text;
}

// Rebuilds each conversion as a C format with the effective flags, width and precision, and passes
// numbers and pointers to snprintf. Text conversions are padded by Pad in UTF-16 units instead.
std::u16string Render(const std::vector<Spec>& specs, const std::vector<Value>& values) {
  std::u16string out;
  for (const Spec& s : specs) {
    if (s.literal) {
      out += s.text;
      continue;
    }
    int width = s.width, precision = s.precision;
    std::string flags = s.flags;
    // A negative star width means left-justify with its absolute value, and INT32_MIN maps to
    // kMaxWidth because negating it would overflow. A negative star precision counts as none.
    if (s.widthArg >= 0) {
      width = (int)values[(size_t)s.widthArg].i;
      if (width < 0) {
        flags.push_back('-');
        width = width == INT32_MIN ? kMaxWidth : -width;
      }
    }
    if (s.precisionArg >= 0) {
      precision = (int)values[(size_t)s.precisionArg].i;
      if (precision < 0) precision = -1;
    }
    // Star values never pass through ParseNumber's cap, so they are clamped here.
    if (width > kMaxWidth) width = kMaxWidth;
    if (precision > kMaxWidth) precision = kMaxWidth;
    Spec eff = s;
    eff.flags = flags;
    const Value& v = values[(size_t)s.arg];
    std::string fmt = "%" + flags;
    if (width >= 0) fmt += std::to_string(width);
    if (precision >= 0) fmt += "." + std::to_string(precision);
    switch (s.conv) {
      case 'd':
      case 'i':
      case 'D': {
        // The value is narrowed to the modifier's type and widened back, so %hhd of 300 prints 44.
        long long x = v.i;
        if (s.conv != 'D') {
          if (s.len == Len::hh) x = (signed char)x;
          else if (s.len == Len::h) x = (short)x;
          else if (s.len == Len::None) x = (int)x;
        }
        out += Ascii(CFormat(fmt + "lld", x));
        break;
      }
      case 'u': case 'o': case 'x': case 'X': case 'U': case 'O': {
        unsigned long long x = v.u;
        // U and O become u and o and are never narrowed, so they keep the whole fetched value.
        char conv = s.conv == 'U' ? 'u' : (s.conv == 'O' ? 'o' : s.conv);
        if (s.conv != 'U' && s.conv != 'O') {
          if (s.len == Len::hh) x = (unsigned char)x;
          else if (s.len == Len::h) x = (unsigned short)x;
          else if (s.len == Len::None) x = (unsigned int)x;
        }
        out += Ascii(CFormat(fmt + "ll" + conv, x));
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // long double needs L in the rebuilt format; otherwise the double member is printed.
        if (s.len == Len::L) out += Ascii(CFormat(fmt + "L" + s.conv, v.ld));
        else out += Ascii(CFormat(fmt + s.conv, v.d));
        break;
      case 'p': out += Ascii(CFormat(fmt + "p", v.p)); break;
      case 'c': {
        // %c takes the low byte and decodes it like a one-byte C string. A byte above 0x7F that is
        // not valid UTF-8 falls back to the system encoding. Precision does not apply.
        char byte = (char)v.i;
        out += Pad(DecodeCString(&byte, 1), eff, width, -1);
        break;
      }
      // The low 16 bits become one UTF-16 unit.
      case 'C': out += Pad(std::u16string(1, (char16_t)(UInt16)v.i), eff, width, -1); break;
      case 's': {
        // With a precision the text need not be NUL-terminated: read no
        // more than that many bytes.
        const char* str = static_cast<const char*>(v.p);
        // A null pointer prints "(null)", which precision also cuts, so %.2s of null gives "(n".
        // Pad then cuts the decoded text again in UTF-16 units.
        size_t n = str ? (precision >= 0 ? strnlen(str, (size_t)precision) : strlen(str)) : 0;
        out += Pad(str ? DecodeCString(str, n) : u"(null)", eff, width, precision);
        break;
      }
      case 'S': {
        const UniChar* str = static_cast<const UniChar*>(v.p);
        std::u16string text = u"(null)";
        if (str) {
          size_t n = 0;
          while (str[n] != 0 && (precision < 0 || n < (size_t)precision)) ++n;
          text.assign(reinterpret_cast<const char16_t*>(str), n);
        }
        out += Pad(text, eff, width, precision);
        break;
      }
      case '@': {
        CFTypeRef obj = v.p;
        std::u16string text;
        // A CFString contributes its UTF-16 text. Null and other objects are described by
        // ZKICFDescribe, and that UTF-8 text is decoded.
        if (obj != nullptr && CFGetTypeID(obj) == CFStringGetTypeID()) {
          text = ZKICFStringToUTF16(static_cast<CFStringRef>(obj));
        } else {
          std::string d = ZKICFDescribe(obj);
          ZKIDecodeBytes(kCFStringEncodingUTF8, reinterpret_cast<const UInt8*>(d.data()), d.size(), text);
        }
        out += Pad(text, eff, width, precision);
        break;
      }
      case 'n': break;  // never writes through the pointer
      default: break;
    }
  }
  return out;
}

// Runs in three passes over one va_list: parse, fetch every argument exactly once, then render
// from the fetched copies.
std::u16string Format(CFStringRef format, va_list args) {
  std::vector<Kind> kinds;
  std::vector<Spec> specs = Parse(ZKICFStringToUTF16(format), kinds);
  std::vector<Value> values = Fetch(kinds, args);
  return Render(specs, values);
}

}  // namespace

// Works on a va_copy, so the caller's list is not advanced. The allocator and options are unused.
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments) {
  if (format == nullptr) return nullptr;
  va_list copy;
  va_copy(copy, arguments);
  std::u16string text = Format(format, copy);
  va_end(copy);
  return ZKICFStringCreateWithUTF16(text);
}

// Packs the variadic arguments into a va_list and forwards them.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format,
                                     ...) {
  va_list args;
  va_start(args, format);
  CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, args);
  va_end(args);
  return s;
}

void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef, CFStringRef format,
                                      va_list arguments) {
  // Does nothing for a null string or null format. The whole text is formatted first and then
  // appended in one call.
  if (theString == nullptr || format == nullptr) return;
  va_list copy;
  va_copy(copy, arguments);
  std::u16string text = Format(format, copy);
  va_end(copy);
  CFStringAppendCharacters(theString, reinterpret_cast<const UniChar*>(text.data()), (CFIndex)text.size());
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...) {
  // Packs the variadic arguments and forwards them to the va_list form.
  va_list args;
  va_start(args, format);
  CFStringAppendFormatAndArguments(theString, formatOptions, format, args);
  va_end(args);
}
