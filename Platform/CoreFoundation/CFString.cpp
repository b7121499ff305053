// CFString: immutable and mutable UTF-16 strings, constants, conversion to
// and from the known encodings, comparison, search and editing.
#include "CoreFoundation/CFString.h"

#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/ZKIEncodings.h"

// Text is stored as UTF-16 code units, and every length, index and range in this file counts
// units, so a surrogate pair counts as two; isMutable decides which functions may edit the object,
// and isConstant makes it immortal.
struct __CFString : __CFObject {
  std::u16string text;
  bool isMutable = false;
  bool isConstant = false;
  // Immutable strings of pure ASCII keep their bytes here for
  // CFStringGetCStringPtr; built once at creation, so shared constants can be
  // read from any thread.
  bool hasAscii = false;
  // Holds the same text as single bytes; read only when hasAscii is set.
  std::string ascii;

  CFTypeID typeID() const override { return kZKICFTypeString; }
  // Exact unit-by-unit equality with no case folding or normalization, matching hash(), which
  // reads the same units.
  bool equal(const __CFObject* other) const override {
    return text == static_cast<const __CFString*>(other)->text;
  }
  CFHashCode hash() const override {
    // FNV-1a over the code units.
    UInt64 h = 1469598103934665603ULL;
    for (char16_t c : text) {
      h ^= (UInt64)c;
      h *= 1099511628211ULL;
    }
    return (CFHashCode)h;
  }
  std::string describe() const override {
    std::string out;
    // Converts to UTF-8 with '?' as the loss byte, so the result is never refused for text that
    // has no exact UTF-8 form.
    ZKIEncodeChars(kCFStringEncodingUTF8, reinterpret_cast<const UniChar*>(text.data()), text.size(),
                   out, '?');
    return out;
  }
  // Only ConstantString sets isConstant, so only those strings ignore retain and release.
  bool immortal() const override { return isConstant; }

  // Called once an immutable string has its text.
  void seal() {
    // One unit at 0x80 or above leaves hasAscii false, so such strings never expose a C string
    // pointer; NewMutable never calls seal, so mutable strings never do either.
    for (char16_t c : text)
      if (c >= 0x80) return;
    ascii.assign(text.begin(), text.end());
    hasAscii = true;
  }
};

namespace {

// NULL and objects of any other type both give null, so every public function treats a wrong-type
// argument like NULL.
const __CFString* AsString(CFTypeRef cf) {
  return static_cast<const __CFString*>(ZKICFObjectOfType(cf, kZKICFTypeString));
}

// Immutable strings, constants included, give null here, so every editing function silently does
// nothing on them.
__CFString* AsMutable(CFMutableStringRef s) {
  const __CFString* str = AsString(s);
  return (str && str->isMutable) ? const_cast<__CFString*>(str) : nullptr;
}

const UniChar* Units(const std::u16string& s) { return reinterpret_cast<const UniChar*>(s.data()); }

// The object starts with the header's count of 1, owned by the caller.
CFStringRef NewImmutable(std::u16string text) {
  __CFString* s = new __CFString;
  s->text = std::move(text);
  s->seal();
  return s;
}

CFMutableStringRef NewMutable(std::u16string text) {
  __CFString* s = new __CFString;
  s->text = std::move(text);
  s->isMutable = true;
  return s;
}

// Comparing length with the units left after location avoids overflow of location + length: for
// size 5, {3,2} and {5,0} pass while {3,3} fails.
bool ValidRange(const std::u16string& text, CFRange r) {
  return r.location >= 0 && r.length >= 0 && (size_t)r.location <= text.size() &&
         (size_t)r.length <= text.size() - (size_t)r.location;
}

// The system's text is UTF-8, whatever the locale: every character converts.
std::atomic<UInt32> gSystemEncoding{kCFStringEncodingUTF8};

// --- Character classes and case ---------------------------------------------

locale_t UnicodeLocale() {
  // Built once; when the "C.UTF-8" locale cannot be created this is (locale_t)0, and ToLower and
  // ToUpper fall back to their fixed Latin-1 rules.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
  return loc;
}

bool IsSurrogate(UniChar c) { return c >= 0xD800 && c <= 0xDFFF; }

UniChar ToLower(UniChar c) {
  // ASCII is mapped directly without the locale; surrogate halves stay as they are because they
  // map only as pairs, and a mapping above 0xFFFF, which cannot fit one UniChar, keeps the
  // original.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? (UniChar)(c + 32) : c;
  if (IsSurrogate(c)) return c;
  if (locale_t loc = UnicodeLocale()) {
    wint_t r = towlower_l(c, loc);
    return r <= 0xFFFF ? (UniChar)r : c;
  }
  // Fallback without a locale: 0xC0 to 0xDE, apart from 0xD7, move up by 32, so 0xC9 becomes 0xE9.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return (UniChar)(c + 32);
  return c;
}

UniChar ToUpper(UniChar c) {
  // Mirror of ToLower; the fallback moves 0xE0 to 0xFE, apart from 0xF7, down by 32.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? (UniChar)(c - 32) : c;
  if (IsSurrogate(c)) return c;
  if (locale_t loc = UnicodeLocale()) {
    wint_t r = towupper_l(c, loc);
    return r <= 0xFFFF ? (UniChar)r : c;
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return (UniChar)(c - 32);
  return c;
}

bool IsWhitespace(UniChar c) {
  // A fixed list of code units, used by trimming and by the numeric parsers for leading space.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Only ASCII digits count, so numeric comparison and parsing ignore digits of other scripts.
bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }

// --- Comparison -------------------------------------------------------------

int CompareUnits(const char16_t* a, size_t na, const char16_t* b, size_t nb, CFOptionFlags opts) {
  // Returns -1, 0 or 1; folding lowercases one unit at a time, so it never changes lengths.
  const bool fold = (opts & kCFCompareCaseInsensitive) != 0;
  const bool numeric = (opts & kCFCompareNumerically) != 0;
  size_t i = 0, j = 0;
  while (i < na && j < nb) {
    // With numeric comparison "file9" sorts before "file10": the digit runs "9" and "10" differ in
    // length, while a plain comparison would put '9' after '1'.
    if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the two digit runs by value: skip leading zeros, then the
      // longer run is larger, else the first differing digit decides.
      size_t ei = i, ej = j;
      while (ei < na && IsDigit(a[ei])) ++ei;
      while (ej < nb && IsDigit(b[ej])) ++ej;
      // Leading zeros are skipped, but never the last digit of a run, so "000" still counts as
      // "0"; "007" and "7" compare equal and the scan resumes after both runs.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (; si < ei; ++si, ++sj)
        if (a[si] != b[sj]) return a[si] < b[sj] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    UniChar x = a[i], y = b[j];
    if (fold) {
      x = ToLower(x);
      y = ToLower(y);
    }
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one string is a prefix of the other, the shorter sorts first.
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

bool MatchAt(const std::u16string& hay, size_t pos, const std::u16string& needle, bool fold) {
  // The bounds check means a start past the end simply fails; units are compared exactly first,
  // and lowercase is tried only when folding.
  if (pos + needle.size() > hay.size()) return false;
  for (size_t k = 0; k < needle.size(); ++k) {
    UniChar x = hay[pos + k], y = needle[k];
    if (x == y) continue;
    if (!fold || ToLower(x) != ToLower(y)) return false;
  }
  return true;
}

// Finds needle inside hay[range]; position relative to hay, or -1.
long FindIn(const std::u16string& hay, CFRange range, const std::u16string& needle,
            CFOptionFlags opts) {
  // An empty needle is never found, and a range shorter than the needle returns before computing
  // last, which would otherwise wrap around.
  if (needle.empty() || (size_t)range.length < needle.size()) return -1;
  const bool fold = (opts & kCFCompareCaseInsensitive) != 0;
  const bool back = (opts & kCFCompareBackwards) != 0;
  const bool anchored = (opts & kCFCompareAnchored) != 0;
  const size_t first = (size_t)range.location;
  // Range {2,5} with a three-unit needle gives first 2 and last 4.
  const size_t last = first + (size_t)range.length - needle.size();  // last start position
  if (anchored) {
    // Anchored tests one position only: the range start, or with backwards the start that makes
    // the needle end at the range end; HasPrefix and HasSuffix rely on this.
    size_t pos = back ? last : first;
    return MatchAt(hay, pos, needle, fold) ? (long)pos : -1;
  }
  if (back) {
    // Starting at last + 1 and decrementing in the test visits last down to first without wrapping
    // when first is 0.
    for (size_t pos = last + 1; pos-- > first;)
      if (MatchAt(hay, pos, needle, fold)) return (long)pos;
  } else {
    for (size_t pos = first; pos <= last; ++pos)
      if (MatchAt(hay, pos, needle, fold)) return (long)pos;
  }
  return -1;
}

// Every call with the same text returns the same object; lookup and insertion share one lock so
// two threads cannot create two objects for one text, and entries are never removed.
CFStringRef ConstantString(const char* cStr) {
  // Never destroyed: constants stay valid while other static objects are
  // torn down at exit.
  static std::mutex* mutex = new std::mutex;
  static auto* table = new std::unordered_map<std::string, CFStringRef>;
  std::lock_guard<std::mutex> lock(*mutex);
  auto it = table->find(cStr);
  if (it != table->end()) return it->second;
  size_t n = strlen(cStr);
  __CFString* s = new __CFString;
  // When the bytes are not UTF-8, each byte becomes the code point 0 to 255 of the same value.
  if (!ZKIDecodeBytes(kCFStringEncodingUTF8, reinterpret_cast<const UInt8*>(cStr), n, s->text)) {
    // Not UTF-8: keep every byte as the character of the same number.
    s->text.assign(cStr, cStr + n);
    // The cast through UInt8 matters where char is signed: otherwise a byte such as 0xE9 would
    // become 0xFFE9.
    for (char16_t& c : s->text) c = (char16_t)(UInt8)c;
  }
  s->isConstant = true;
  s->seal();
  // The key is copied into a std::string, so the caller's buffer need not outlive the table.
  table->emplace(cStr, s);
  return s;
}

}  // namespace

// --- Helpers for the platform library -----------------------------------------

std::string ZKICFStringToUTF8(CFStringRef s) {
  const __CFString* str = AsString(s);
  // Goes through describe(), so units with no UTF-8 form come out as '?'.
  return str ? str->describe() : std::string();
}

std::u16string ZKICFStringToUTF16(CFStringRef s) {
  const __CFString* str = AsString(s);
  return str ? str->text : std::u16string();
}

CFStringRef ZKICFStringCreateWithUTF8(const std::string& utf8) {
  std::u16string text;
  if (!ZKIDecodeBytes(kCFStringEncodingUTF8, reinterpret_cast<const UInt8*>(utf8.data()), utf8.size(),
                      text))
    return nullptr;
  return NewImmutable(std::move(text));
}

// The units are taken as given, without checking surrogate pairing.
CFStringRef ZKICFStringCreateWithUTF16(const std::u16string& utf16) { return NewImmutable(utf16); }

// --- Creation ---------------------------------------------------------------------

CFStringRef __ZKICFStringMakeConstantString(const char* cStr) {
  return cStr ? ConstantString(cStr) : nullptr;
}

CFTypeID CFStringGetTypeID(void) { return kZKICFTypeString; }

// The allocator is ignored; strlen means the input must be NUL-terminated and only bytes before
// the first NUL are read.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (cStr == nullptr) return nullptr;
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(cStr), (CFIndex)strlen(cStr),
                                 encoding, false);
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) {
  // The text is copied before the buffer is handed to free(), unless contentsDeallocator is
  // kCFAllocatorNull, so the result never points into cStr and the caller must not touch cStr
  // afterwards in the freeing case.
  CFStringRef s = CFStringCreateWithCString(nullptr, cStr, encoding);
  if (cStr != nullptr && contentsDeallocator != kCFAllocatorNull) free(const_cast<char*>(cStr));
  return s;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  // A negative count, or null bytes with a positive count, gives null.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  size_t n = (size_t)numBytes;
  // Only with isExternalRepresentation is a leading byte-order mark of the matching encoding
  // dropped, so EF BB BF 41 in UTF-8 gives "A"; otherwise the mark stays in the text as U+FEFF.
  if (isExternalRepresentation) {
    if (encoding == kCFStringEncodingUTF8 && n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
        bytes[2] == 0xBF) {
      bytes += 3;
      n -= 3;
    } else if (encoding == kCFStringEncodingUTF16BE && n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
      bytes += 2;
      n -= 2;
    } else if (encoding == kCFStringEncodingUTF16LE && n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
      bytes += 2;
      n -= 2;
    }
  }
  std::u16string text;
  // Bytes that do not decode in the encoding give null rather than a partial string.
  if (!ZKIDecodeBytes(encoding, bytes, n, text)) return nullptr;
  return NewImmutable(std::move(text));
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  return NewImmutable(std::u16string(reinterpret_cast<const char16_t*>(chars), (size_t)numChars));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding encoding) {
  if (pStr == nullptr) return nullptr;
  // The first byte is the length, so at most 255 bytes follow.
  return CFStringCreateWithBytes(nullptr, pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  const __CFString* s = AsString(theString);
  if (s == nullptr) return nullptr;
  // Immutable strings are returned retained as the same object; mutable ones are copied so later
  // edits do not show in the copy.
  if (!s->isMutable) return static_cast<CFStringRef>(CFRetain(theString));
  return NewImmutable(s->text);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
  const __CFString* s = AsString(str);
  // The range must lie inside the string; it is not clamped.
  if (s == nullptr || !ValidRange(s->text, range)) return nullptr;
  return NewImmutable(s->text.substr((size_t)range.location, (size_t)range.length));
}

// The capacity hint is ignored; the string grows without limit.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) { return NewMutable(std::u16string()); }

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString) {
  const __CFString* s = AsString(theString);
  // NULL or a non-string source gives an empty mutable string.
  return NewMutable(s ? s->text : std::u16string());
}

// --- Access ---------------------------------------------------------------------------

CFIndex CFStringGetLength(CFStringRef theString) {
  const __CFString* s = AsString(theString);
  // NULL gives 0; the count is in code units.
  return s ? (CFIndex)s->text.size() : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  const __CFString* s = AsString(theString);
  // An index out of range answers 0, the same as a real U+0000.
  if (s == nullptr || idx < 0 || (size_t)idx >= s->text.size()) return 0;
  return s->text[(size_t)idx];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  const __CFString* s = AsString(theString);
  // An invalid range writes nothing; the buffer must hold range.length units.
  if (s == nullptr || buffer == nullptr || !ValidRange(s->text, range)) return;
  memcpy(buffer, s->text.data() + range.location, (size_t)range.length * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  if (buffer == nullptr || bufferSize <= 0) return false;
  // On every failure with a usable buffer, the buffer is left holding an empty string.
  buffer[0] = '\0';
  const __CFString* s = AsString(theString);
  if (s == nullptr) return false;
  std::string bytes;
  if (!ZKIEncodeChars(encoding, Units(s->text), s->text.size(), bytes, 0)) return false;
  // The buffer needs one byte more than the encoded text: "abc" needs 4.
  if (bytes.size() + 1 > (size_t)bufferSize) return false;
  memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  const __CFString* s = AsString(theString);
  // The pointer leads into the string's own storage and lasts as long as the string; only sealed
  // ASCII-only strings have one.
  if (s == nullptr || s->isMutable || !s->hasAscii) return nullptr;
  switch (encoding) {
    case kCFStringEncodingASCII:
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingISOLatin1:
    // ASCII bytes read the same in each of these encodings.
    case kCFStringEncodingUTF8: return s->ascii.c_str();
    default: return nullptr;
  }
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
  if (buffer == nullptr || bufferSize <= 0) return false;
  buffer[0] = 0;
  const __CFString* s = AsString(theString);
  if (s == nullptr) return false;
  std::string bytes;
  if (!ZKIEncodeChars(encoding, Units(s->text), s->text.size(), bytes, 0)) return false;
  // No terminator is written: "abc" needs 4 bytes, one for the length and three for the text, and
  // text over 255 bytes fails.
  if (bytes.size() > 255 || bytes.size() + 1 > (size_t)bufferSize) return false;
  buffer[0] = (unsigned char)bytes.size();
  memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen) {
  // Returns the number of code units converted and reports the bytes written through usedBufLen; a
  // null buffer only measures, with no byte limit.
  if (usedBufLen) *usedBufLen = 0;
  const __CFString* s = AsString(theString);
  if (s == nullptr || !ValidRange(s->text, range) || !ZKIEncodingIsAvailable(encoding)) return 0;
  const size_t limit = buffer ? (size_t)(maxBufLen < 0 ? 0 : maxBufLen) : (size_t)-1;
  size_t used = 0;
  // The byte-order mark is added only for kCFStringEncodingUnicode as external representation,
  // encoded like the text so its byte order matches; if even the mark does not fit, nothing is
  // converted.
  if (isExternalRepresentation && encoding == kCFStringEncodingUnicode) {
    const UniChar bom = 0xFEFF;
    std::string b;
    ZKIEncodeChars(encoding, &bom, 1, b, 0);
    if (b.size() > limit) return 0;
    if (buffer) memcpy(buffer, b.data(), b.size());
    used = b.size();
  }
  const UniChar* chars = Units(s->text) + range.location;
  const size_t n = (size_t)range.length;
  std::string bytes;
  // The whole range at once when it converts and fits...
  if (ZKIEncodeChars(encoding, chars, n, bytes, lossByte) && used + bytes.size() <= limit) {
    if (buffer) memcpy(buffer + used, bytes.data(), bytes.size());
    if (usedBufLen) *usedBufLen = (CFIndex)(used + bytes.size());
    return (CFIndex)n;
  }
  // ...else character by character up to the first that fails or overflows.
  size_t i = 0;
  // A surrogate pair is converted as one two-unit step so it is never split; the loop stops at the
  // first character that fails or does not fit, and the count returned lets the caller resume from
  // there.
  while (i < n) {
    size_t units = (chars[i] >= 0xD800 && chars[i] <= 0xDBFF && i + 1 < n && chars[i + 1] >= 0xDC00 &&
                    chars[i + 1] <= 0xDFFF)
                       ? 2
                       : 1;
    if (!ZKIEncodeChars(encoding, chars + i, units, bytes, lossByte)) break;
    if (used + bytes.size() > limit) break;
    if (buffer) memcpy(buffer + used, bytes.data(), bytes.size());
    used += bytes.size();
    i += units;
  }
  if (usedBufLen) *usedBufLen = (CFIndex)used;
  return (CFIndex)i;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  // An unknown encoding (0 bytes per character) or a negative length answers kCFNotFound, as does
  // a product above LONG_MAX; 10 characters at 3 bytes each give 30.
  size_t per = ZKIEncodingMaxBytesPerChar(encoding);
  if (per == 0 || length < 0) return kCFNotFound;
  if ((size_t)length > (size_t)LONG_MAX / per) return kCFNotFound;
  return (CFIndex)((size_t)length * per);
}

// --- Encodings ------------------------------------------------------------------------

CFStringEncoding CFStringGetSystemEncoding(void) { return gSystemEncoding.load(); }

// Stored atomically so readers on other threads see a whole value; the encoding is not checked.
void ZKISetSystemEncoding(CFStringEncoding encoding) { gSystemEncoding.store(encoding); }

CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString) {
  const __CFString* s = AsString(theString);
  // NULL or pure ASCII answers MacRoman; any unit at 0x80 or above answers Unicode.
  if (s == nullptr) return kCFStringEncodingMacRoman;
  for (char16_t c : s->text)
    if (c >= 0x80) return kCFStringEncodingUnicode;
  return kCFStringEncodingMacRoman;
}

CFStringEncoding CFStringGetSmallestEncoding(CFStringRef theString) {
  const __CFString* s = AsString(theString);
  // Tried in order: ASCII, then the system encoding when it is one byte per character and converts
  // the whole text, then MacRoman, then Unicode.
  if (s == nullptr) return kCFStringEncodingASCII;
  bool ascii = true;
  for (char16_t c : s->text)
    if (c >= 0x80) ascii = false;
  if (ascii) return kCFStringEncodingASCII;
  std::string bytes;
  const CFStringEncoding system = CFStringGetSystemEncoding();
  if (ZKIEncodingMaxBytesPerChar(system) == 1 &&
      ZKIEncodeChars(system, Units(s->text), s->text.size(), bytes, 0))
    return system;
  if (ZKIEncodeChars(kCFStringEncodingMacRoman, Units(s->text), s->text.size(), bytes, 0))
    return kCFStringEncodingMacRoman;
  return kCFStringEncodingUnicode;
}

CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding) {
  if (encoding < 0x100) return encoding;  // a Mac script encoding already
  if ((encoding & 0x0FFF) == 0x0100) return kCFStringEncodingUnicode;  // every Unicode form
  switch (encoding) {
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingASCII:
    case kCFStringEncodingNonLossyASCII:
    case kCFStringEncodingNextStepLatin: return kCFStringEncodingMacRoman;
    case kCFStringEncodingISOLatin2:
    case kCFStringEncodingWindowsLatin2: return kCFStringEncodingMacCentralEurRoman;
    case kCFStringEncodingISOLatin5:
    case 0x0504:  // Windows Latin 5
      return kCFStringEncodingMacTurkish;
    case 0x0205:  // ISO Cyrillic
    case 0x0502:  // Windows Cyrillic
      return kCFStringEncodingMacCyrillic;
    case 0x0206:  // ISO Arabic
    case 0x0506:  // Windows Arabic
      return kCFStringEncodingMacArabic;
    case 0x0207:  // ISO Greek
    case 0x0503:  // Windows Greek
      return kCFStringEncodingMacGreek;
    case 0x0208:  // ISO Hebrew
    case 0x0505:  // Windows Hebrew
      return kCFStringEncodingMacHebrew;
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingDOSJapanese:
    case 0x0920:  // EUC Japanese
    case 0x0820:  // ISO-2022-JP
      return kCFStringEncodingMacJapanese;
    default: return kCFStringEncodingInvalidId;
  }
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return ZKIEncodingIsAvailable(encoding); }

CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding) {
  const char* name = ZKIEncodingIANAName(encoding);
  // The name comes back as a shared immortal constant, so retaining or releasing it changes
  // nothing.
  return name ? ConstantString(name) : nullptr;
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString) {
  const __CFString* s = AsString(theString);
  if (s == nullptr) return kCFStringEncodingInvalidId;
  // The name is matched through its UTF-8 text.
  return ZKIEncodingFromIANAName(s->describe().c_str());
}

// --- Comparison and search ----------------------------------------------------------------

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
  return CFStringCompareWithOptions(theString1, theString2, CFRangeMake(0, CFStringGetLength(theString1)),
                                    compareOptions);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                              CFRange rangeToCompare, CFStringCompareFlags compareOptions) {
  // NULL or non-string arguments compare as empty strings.
  static const std::u16string kEmpty;
  const __CFString* a = AsString(theString1);
  const __CFString* b = AsString(theString2);
  const std::u16string& ta = a ? a->text : kEmpty;
  const std::u16string& tb = b ? b->text : kEmpty;
  // An invalid range falls back to the whole first string instead of failing; the range limits
  // only the first string, and the second is always compared whole.
  if (!ValidRange(ta, rangeToCompare)) rangeToCompare = CFRangeMake(0, (CFIndex)ta.size());
  int r = CompareUnits(ta.data() + rangeToCompare.location, (size_t)rangeToCompare.length, tb.data(),
                       tb.size(), compareOptions);
  return r < 0 ? kCFCompareLessThan : (r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags searchOptions, CFRange* result) {
  const __CFString* s = AsString(theString);
  const __CFString* f = AsString(stringToFind);
  // Fails on NULL, a non-string or an invalid range, leaving *result untouched.
  if (s == nullptr || f == nullptr || !ValidRange(s->text, rangeToSearch)) return false;
  long pos = FindIn(s->text, rangeToSearch, f->text, searchOptions);
  if (pos < 0) return false;
  // The position counts from the start of theString; the length is the needle's, which matches the
  // found text since folding maps unit for unit.
  if (result) *result = CFRangeMake(pos, (CFIndex)f->text.size());
  return true;
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions) {
  // Not found answers {kCFNotFound, 0}.
  CFRange r = CFRangeMake(kCFNotFound, 0);
  if (!CFStringFindWithOptions(theString, stringToFind, CFRangeMake(0, CFStringGetLength(theString)),
                               compareOptions, &r))
    return CFRangeMake(kCFNotFound, 0);
  return r;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
  // An empty prefix or suffix answers false, because FindIn never finds an empty needle.
  return CFStringFindWithOptions(theString, prefix, CFRangeMake(0, CFStringGetLength(theString)),
                                 kCFCompareAnchored, nullptr);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
  return CFStringFindWithOptions(theString, suffix, CFRangeMake(0, CFStringGetLength(theString)),
                                 kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

// --- Numbers ------------------------------------------------------------------------------

SInt32 CFStringGetIntValue(CFStringRef str) {
  // Skips leading whitespace, takes one sign and then digits up to the first non-digit: " 42abc"
  // gives 42 and text with no digits gives 0.
  const __CFString* s = AsString(str);
  if (s == nullptr) return 0;
  const std::u16string& t = s->text;
  size_t i = 0;
  while (i < t.size() && IsWhitespace(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  SInt64 value = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    value = value * 10 + (t[i] - '0');
    if (value > (SInt64)INT32_MAX + 1) value = (SInt64)INT32_MAX + 1;  // saturate, keep reading
  }
  // The cap at INT32_MAX + 1 keeps the sum from overflowing SInt64; negated it is exactly
  // INT32_MIN, so "-99999999999" gives INT32_MIN and a large positive value clamps to INT32_MAX.
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return (SInt32)value;
}

double CFStringGetDoubleValue(CFStringRef str) {
  const __CFString* s = AsString(str);
  if (s == nullptr) return 0.0;
  const std::u16string& t = s->text;
  size_t i = 0;
  while (i < t.size() && IsWhitespace(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Collect digits, one point and an exponent that has digits.
  std::string num;
  bool digits = false;
  for (; i < t.size() && IsDigit(t[i]); ++i, digits = true) num.push_back((char)t[i]);
  if (i < t.size() && t[i] == '.') {
    num.push_back('.');
    for (++i; i < t.size() && IsDigit(t[i]); ++i, digits = true) num.push_back((char)t[i]);
  }
  // A lone sign or point has no digits and gives 0.
  if (!digits) return 0.0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t k = i + 1;
    std::string exp = "e";
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) exp.push_back((char)t[k++]);
    if (k < t.size() && IsDigit(t[k])) {
      for (; k < t.size() && IsDigit(t[k]); ++k) exp.push_back((char)t[k]);
      num += exp;
    }
  }
  double value = 0.0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; use the infinity or zero
    // that strtod would give.
    value = strtod(num.c_str(), nullptr);
  }
  // The sign is applied here because num never holds one.
  return negative ? -value : value;
}

// --- Mutable strings ------------------------------------------------------------------------

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  __CFString* m = AsMutable(theString);
  const __CFString* a = AsString(appendedString);
  // A target that is not mutable, or an argument that is not a string, leaves the text as it was.
  if (m == nullptr || a == nullptr) return;
  m->text += std::u16string(a->text);  // a copy: appending a string to itself works
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr || cStr == nullptr) return;
  std::u16string text;
  // Bytes that do not decode in the encoding append nothing.
  if (ZKIDecodeBytes(encoding, reinterpret_cast<const UInt8*>(cStr), strlen(cStr), text)) m->text += text;
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr || chars == nullptr || numChars <= 0) return;
  m->text.append(reinterpret_cast<const char16_t*>(chars), (size_t)numChars);
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                CFStringEncoding encoding) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr || pStr == nullptr) return;
  std::u16string text;
  if (ZKIDecodeBytes(encoding, pStr + 1, pStr[0], text)) m->text += text;
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) {
  __CFString* m = AsMutable(str);
  const __CFString* a = AsString(insertedStr);
  // An index equal to the length appends; any other index outside the text does nothing.
  if (m == nullptr || a == nullptr || idx < 0 || (size_t)idx > m->text.size()) return;
  m->text.insert((size_t)idx, std::u16string(a->text));
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) {
  __CFString* m = AsMutable(theString);
  // An invalid range leaves the string unchanged.
  if (m == nullptr || !ValidRange(m->text, range)) return;
  m->text.erase((size_t)range.location, (size_t)range.length);
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement) {
  __CFString* m = AsMutable(theString);
  const __CFString* r = AsString(replacement);
  // An invalid range, a non-mutable target or a non-string replacement leaves the text unchanged.
  if (m == nullptr || r == nullptr || !ValidRange(m->text, range)) return;
  m->text.replace((size_t)range.location, (size_t)range.length, std::u16string(r->text));
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) {
  __CFString* m = AsMutable(theString);
  const __CFString* r = AsString(replacement);
  if (m == nullptr || r == nullptr) return;
  m->text = std::u16string(r->text);
}

CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags compareOptions) {
  __CFString* m = AsMutable(theString);
  const __CFString* f = AsString(stringToFind);
  const __CFString* r = AsString(replacementString);
  // An empty needle, a non-string argument or an invalid range replaces nothing and answers 0.
  if (m == nullptr || f == nullptr || r == nullptr || f->text.empty() || !ValidRange(m->text, rangeToSearch))
    return 0;
  // Copies are taken so that the needle or replacement may be theString itself.
  const std::u16string needle = f->text, repl = r->text;
  const bool fold = (compareOptions & kCFCompareCaseInsensitive) != 0;
  std::vector<size_t> hits;
  // Anchored replaces at most one match, found through FindIn; the plain scan below always runs
  // forward and ignores kCFCompareBackwards.
  if (compareOptions & kCFCompareAnchored) {
    long pos = FindIn(m->text, rangeToSearch, needle, compareOptions);
    if (pos >= 0) hits.push_back((size_t)pos);
  } else {
    const size_t end = (size_t)(rangeToSearch.location + rangeToSearch.length);
    for (size_t pos = (size_t)rangeToSearch.location; pos + needle.size() <= end;) {
      if (MatchAt(m->text, pos, needle, fold)) {
        hits.push_back(pos);
        // After a hit the scan jumps past it, so matches never overlap: "aaaa" with "aa" hits at 0
        // and 2.
        pos += needle.size();
      } else {
        ++pos;
      }
    }
  }
  // Replacing from the last hit backwards keeps earlier positions valid while lengths change;
  // "aaaa" with "aa" replaced by "b" becomes "bb".
  for (size_t k = hits.size(); k-- > 0;) m->text.replace(hits[k], needle.size(), repl);
  return (CFIndex)hits.size();
}

void CFStringTrimWhitespace(CFMutableStringRef theString) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr) return;
  // Whitespace is removed from both ends; an all-whitespace string becomes empty.
  size_t b = 0, e = m->text.size();
  while (b < e && IsWhitespace(m->text[b])) ++b;
  while (e > b && IsWhitespace(m->text[e - 1])) --e;
  m->text = m->text.substr(b, e - b);
}

void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString) {
  __CFString* m = AsMutable(theString);
  const __CFString* t = AsString(trimString);
  if (m == nullptr || t == nullptr || t->text.empty()) return;
  const std::u16string& cut = t->text;
  // Whole copies of trimString are removed repeatedly from both ends with exact, case-sensitive
  // matching: "ababXab" trimmed by "ab" becomes "X".
  size_t b = 0, e = m->text.size();
  while (e - b >= cut.size() && m->text.compare(b, cut.size(), cut) == 0) b += cut.size();
  while (e - b >= cut.size() && m->text.compare(e - cut.size(), cut.size(), cut) == 0) e -= cut.size();
  m->text = m->text.substr(b, e - b);
}

void CFStringUppercase(CFMutableStringRef theString, const void*) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr) return;
  // Each unit maps to exactly one unit, so the length never changes; the second argument is
  // ignored.
  for (char16_t& c : m->text) c = ToUpper(c);
}

void CFStringLowercase(CFMutableStringRef theString, const void*) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr) return;
  // One unit for one unit, like CFStringUppercase; the second argument is ignored.
  for (char16_t& c : m->text) c = ToLower(c);
}

void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad) {
  __CFString* m = AsMutable(theString);
  if (m == nullptr || length < 0) return;
  // A length no greater than the current one truncates and needs no pad string.
  if ((size_t)length <= m->text.size()) {
    m->text.resize((size_t)length);
    return;
  }
  const __CFString* p = AsString(padString);
  // An invalid pad string or start index leaves the text unextended.
  if (p == nullptr || p->text.empty() || indexIntoPad < 0 || (size_t)indexIntoPad >= p->text.size()) return;
  size_t k = (size_t)indexIntoPad;
  // The pad cycles from indexIntoPad: "ab" padded with "xyz" to length 6 from index 1 becomes
  // "abyzxy".
  while (m->text.size() < (size_t)length) {
    m->text.push_back(p->text[k]);
    k = (k + 1) % p->text.size();
  }
}
