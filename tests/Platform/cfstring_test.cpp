// CFString and the object runtime under it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

namespace {

// Owns one reference for the length of a test.
struct Ref {
  // The single reference this holder releases on destruction. It may be null, as when a create
  // call failed, and then nothing is released.
  CFTypeRef cf;
  // Takes over a reference the caller already owns, such as the result of a Create or Copy call,
  // without retaining it again, so each Ref balances exactly one earlier +1.
  explicit Ref(CFTypeRef c) : cf(c) {}
  ~Ref() {
    if (cf) CFRelease(cf);
  }
  // Copying is deleted so that no two holders release the same reference.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // An unchecked cast: the caller must know the held object is a string.
  CFStringRef str() const { return static_cast<CFStringRef>(cf); }
  // Casts away const so editing calls can be made. Edits only take effect when the object really
  // is a mutable string; MutableEditing shows that immutable strings are left alone.
  CFMutableStringRef mut() const { return const_cast<CFMutableStringRef>(static_cast<CFStringRef>(cf)); }
};

// Converts a string to std::string for comparison with expected UTF-8 text.
std::string UTF8(CFStringRef s) { return ZKICFStringToUTF8(s); }

// Returns a string the caller owns (+1), or null when the bytes do not decode as UTF-8, as
// CreationFromBytesAndCStrings checks.
CFStringRef Make(const char* utf8) { return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8); }

// A created string starts with a count of 1. CFRetain returns its argument, so it can be used
// inline.
TEST(CFRuntime, RetainReleaseAndConstants) {
  CFStringRef s = Make("abc");
  EXPECT_EQ(CFGetRetainCount(s), 1);
  EXPECT_EQ(CFRetain(s), s);
  EXPECT_EQ(CFGetRetainCount(s), 2);
  CFRelease(s);
  EXPECT_EQ(CFGetRetainCount(s), 1);
  // This second release balances the create. After it the string is not touched again.
  CFRelease(s);

  CFRelease(nullptr);  // documented: does nothing
  // Retaining null yields null rather than failing.
  EXPECT_EQ(CFRetain(nullptr), nullptr);

  // Equal literals are one immortal object.
  CFStringRef c = CFSTR("constant");
  // Equal literal text gives back the same pointer, so constants can be compared by address.
  EXPECT_EQ(c, CFSTR("constant"));
  // Releasing a constant has no effect. Its reported count stays at LONG_MAX however many releases
  // are made.
  for (int i = 0; i < 5; ++i) CFRelease(c);
  EXPECT_EQ(CFGetRetainCount(c), LONG_MAX);
  EXPECT_EQ(UTF8(c), "constant");
  // The length here is 4, one fewer than the literal's byte count, because the last character
  // takes two UTF-8 bytes.
  EXPECT_EQ(CFStringGetLength(CFSTR("Caf\xC3\xA9")), 4);
}

// Eight threads each make 20000 retain/release pairs on one string. Any lost update would leave
// the final count other than 1. Each thread also asks for the same literal at about the same time,
// and all of them must get one pointer.
TEST(CFRuntime, CountsAndInterningAreThreadSafe) {
  CFStringRef s = Make("shared");
  std::vector<std::thread> threads;
  std::vector<CFStringRef> seen(8);
  for (int t = 0; t < 8; ++t) {
    // The string is captured by value and the result vector by reference. Each thread writes only
    // its own slot, so the vector itself is not shared between writes.
    threads.emplace_back([s, t, &seen] {
      for (int i = 0; i < 20000; ++i) {
        CFRetain(s);
        CFRelease(s);
      }
      seen[t] = CFSTR("interned from threads");
    });
  }
  // All threads are joined before the counts and the seen pointers are read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(CFGetRetainCount(s), 1);
  for (CFStringRef c : seen) EXPECT_EQ(c, seen[0]);
  CFRelease(s);
}

TEST(CFRuntime, EqualityHashTypeIdsAndDescriptions) {
  Ref a(Make("same"));
  // A mutable copy of a constant still compares equal by content. Its hash must match too, because
  // equal objects must hash alike.
  Ref m(CFStringCreateMutableCopy(nullptr, 0, CFSTR("same")));
  EXPECT_TRUE(CFEqual(a.cf, m.cf));
  EXPECT_EQ(CFHash(a.cf), CFHash(m.cf));
  EXPECT_FALSE(CFEqual(a.cf, CFSTR("other")));
  // Comparing with null gives false rather than failing.
  EXPECT_FALSE(CFEqual(a.cf, nullptr));
  EXPECT_FALSE(CFEqual(a.cf, kCFBooleanTrue));  // different types never equal
  EXPECT_EQ(CFGetTypeID(a.cf), CFStringGetTypeID());
  EXPECT_NE(CFStringGetTypeID(), CFNumberGetTypeID());

  // The description is a new string owned by the holder. The registered name of the string type is
  // "CFString".
  Ref typeName(CFCopyTypeIDDescription(CFStringGetTypeID()));
  EXPECT_EQ(UTF8(typeName.str()), "CFString");
  // Newly registered types get ids at or above kZKICFTypeFirstFree, each one distinct, and their
  // names can be looked up by id.
  CFTypeID t1 = ZKICFRegisterType("ZKITestTypeOne");
  CFTypeID t2 = ZKICFRegisterType("ZKITestTypeTwo");
  EXPECT_GE(t1, (CFTypeID)kZKICFTypeFirstFree);
  EXPECT_NE(t1, t2);
  EXPECT_STREQ(ZKICFTypeName(t2), "ZKITestTypeTwo");

  // A CFNumber made from an int describes itself as its plain decimal text.
  int v = 42;
  Ref n(CFNumberCreate(nullptr, kCFNumberIntType, &v));
  Ref d(CFCopyDescription(n.cf));
  EXPECT_EQ(UTF8(d.str()), "42");

  // CFShow writes to stderr, one line per call, and prints null as "(null)". gtest's capture
  // collects both lines for a single comparison.
  testing::internal::CaptureStderr();
  CFShow(CFSTR("shown text"));
  CFShow(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown text\n(null)\n");
}

TEST(CFString, CreationFromBytesAndCStrings) {
  // The trailing byte is read as MacRoman and comes out as the two-byte UTF-8 sequence in the
  // expected text.
  Ref roman(CFStringCreateWithCString(nullptr, "Caf\x8E", kCFStringEncodingMacRoman));
  EXPECT_EQ(UTF8(roman.str()), "Caf\xC3\xA9");
  // Bytes that do not decode give no string rather than a damaged one.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "bad \xFF", kCFStringEncodingUTF8), nullptr);
  // The test expects 0x81 to have no Windows Latin 1 mapping, so creation fails as a whole.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x81", kCFStringEncodingWindowsLatin1), nullptr);
  // A null C string gives null.
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);

  // Little-endian UTF-16 with its FF FE mark. The mark is used to pick the byte order and does not
  // become a character.
  const UInt8 le[] = {0xFF, 0xFE, 'h', 0, 'i', 0};
  Ref fromLE(CFStringCreateWithBytes(nullptr, le, sizeof le, kCFStringEncodingUnicode, true));
  EXPECT_EQ(UTF8(fromLE.str()), "hi");
  // The big-endian mark is honoured even though the external-representation flag is false here.
  const UInt8 be[] = {0xFE, 0xFF, 0, 'h', 0, 'i'};
  Ref fromBE(CFStringCreateWithBytes(nullptr, be, sizeof be, kCFStringEncodingUnicode, false));
  EXPECT_EQ(UTF8(fromBE.str()), "hi");
  // A leading UTF-8 mark is dropped, so only the two letters count toward the length.
  const UInt8 utf8bom[] = {0xEF, 0xBB, 0xBF, 'o', 'k'};
  Ref fromUTF8(CFStringCreateWithBytes(nullptr, utf8bom, sizeof utf8bom, kCFStringEncodingUTF8, true));
  EXPECT_EQ(CFStringGetLength(fromUTF8.str()), 2);

  // The first byte is the length, 3, so the trailing 'X' is never read. The middle byte is decoded
  // as MacRoman.
  const unsigned char pascal[] = {3, 'a', 0x8E, 'z', 'X'};
  Ref fromPascal(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman));
  EXPECT_EQ(UTF8(fromPascal.str()), "a\xC3\xA9z");

  // Lengths count UTF-16 units.
  Ref emoji(Make("\xF0\x9F\x98\x80!"));
  // The four-byte UTF-8 sequence becomes a surrogate pair, two units, and '!' adds one more: 3.
  EXPECT_EQ(CFStringGetLength(emoji.str()), 3);
  // Indexing returns raw UTF-16 units, so index 0 is the high surrogate alone.
  EXPECT_EQ(CFStringGetCharacterAtIndex(emoji.str(), 0), 0xD83D);
  // An index past the end returns 0 rather than failing.
  EXPECT_EQ(CFStringGetCharacterAtIndex(emoji.str(), 9), 0);

  char* owned = strdup("owned");
  // The string reads its text from the caller's strdup buffer.
  Ref noCopy(CFStringCreateWithCStringNoCopy(nullptr, owned, kCFStringEncodingASCII, nullptr));
  EXPECT_EQ(UTF8(noCopy.str()), "owned");
}

TEST(CFString, GetCStringNeverTruncatesOrLosesCharacters) {
  Ref s(Make("Caf\xC3\xA9"));  // 4 characters
  char buf[16];
  // MacRoman takes one byte per character: 4 bytes plus the NUL needs exactly 5.
  ASSERT_TRUE(CFStringGetCString(s.str(), buf, 5, kCFStringEncodingMacRoman));
  EXPECT_STREQ(buf, "Caf\x8E");
  // One byte short: fails, leaves the empty text.
  EXPECT_FALSE(CFStringGetCString(s.str(), buf, 4, kCFStringEncodingMacRoman));
  // After a failure the buffer holds an empty string, not a partial one.
  EXPECT_STREQ(buf, "");
  // UTF-8 needs 5 bytes + NUL.
  EXPECT_FALSE(CFStringGetCString(s.str(), buf, 5, kCFStringEncodingUTF8));
  // In UTF-8 the last character takes two bytes, so 5 bytes plus the NUL fit in 6.
  EXPECT_TRUE(CFStringGetCString(s.str(), buf, 6, kCFStringEncodingUTF8));
  // A character without a mapping fails instead of being replaced.
  Ref euro(Make("5 \xE2\x82\xAC"));
  // ISO Latin 1 has no byte for the euro sign, so the call fails. The test expects Windows Latin 1
  // to map it to byte 0x80.
  EXPECT_FALSE(CFStringGetCString(euro.str(), buf, sizeof buf, kCFStringEncodingISOLatin1));
  EXPECT_TRUE(CFStringGetCString(euro.str(), buf, sizeof buf, kCFStringEncodingWindowsLatin1));
  EXPECT_STREQ(buf, "5 \x80");

  // Three characters that need six bytes (the foundation's conversion case).
  Ref kana(Make("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"));
  // A size of 4 would pass a check based on character count (3 + NUL), so this failure shows the
  // real converted byte count is what is checked. 7 is exactly 6 bytes plus the NUL.
  EXPECT_FALSE(CFStringGetCString(kana.str(), buf, 4, kCFStringEncodingShiftJIS));
  ASSERT_TRUE(CFStringGetCString(kana.str(), buf, 7, kCFStringEncodingShiftJIS));
  EXPECT_EQ(strlen(buf), 6u);

  unsigned char p[8];
  // Byte 0 holds the length, 4, and the characters follow, so the last one sits at p[4].
  ASSERT_TRUE(CFStringGetPascalString(s.str(), p, sizeof p, kCFStringEncodingMacRoman));
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[4], 0x8E);
  // A buffer of 4 cannot hold the length byte plus 4 characters.
  EXPECT_FALSE(CFStringGetPascalString(s.str(), p, 4, kCFStringEncodingMacRoman));
  std::string longText(300, 'x');
  Ref tooLong(Make(longText.c_str()));
  unsigned char big[512];
  // 300 characters cannot be stated in a one-byte length, so the call fails even though the
  // 512-byte buffer has room.
  EXPECT_FALSE(CFStringGetPascalString(tooLong.str(), big, sizeof big, kCFStringEncodingMacRoman));

  // A direct pointer is given only where the stored text can be handed out as is. For the
  // non-ASCII string it is null, and callers must then fall back to CFStringGetCString.
  EXPECT_STREQ(CFStringGetCStringPtr(CFSTR("ascii"), kCFStringEncodingMacRoman), "ascii");
  EXPECT_EQ(CFStringGetCStringPtr(s.str(), kCFStringEncodingMacRoman), nullptr);
}

TEST(CFString, GetBytesStopsAtWhatFitsOrMaps) {
  Ref s(Make("ab\xE2\x82\xAC" "cd"));  // a b EURO c d
  UInt8 buf[16];
  CFIndex used = 0;
  // With a loss byte of 0, conversion stops at the first character with no mapping (the euro at
  // index 2). The call returns characters converted (2) and reports bytes used (2).
  CFIndex n = CFStringGetBytes(s.str(), CFRangeMake(0, 5), kCFStringEncodingISOLatin1, 0, false, buf, sizeof buf, &used);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(used, 2);
  // With '?' as the loss byte, the euro is replaced and all 5 characters convert.
  n = CFStringGetBytes(s.str(), CFRangeMake(0, 5), kCFStringEncodingISOLatin1, '?', false, buf, sizeof buf, &used);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string((char*)buf, (size_t)used), "ab?cd");
  // UTF-8 with room for 4 bytes: a, b, and the 3-byte euro does not fit.
  n = CFStringGetBytes(s.str(), CFRangeMake(0, 5), kCFStringEncodingUTF8, 0, false, buf, 4, &used);
  // Conversion stops before a character whose bytes would not fit; it is not cut partway.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(used, 2);
  // Counting only.
  n = CFStringGetBytes(s.str(), CFRangeMake(0, 5), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(used, 7);

  // The worst case per UTF-16 unit is 1 byte for single-byte encodings, 3 for UTF-8 and 2 for
  // UTF-16. An unknown encoding gives kCFNotFound.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUnicode), 20);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, 0x7777), kCFNotFound);
}

// Pairs each expected text with the produced one. All formatting runs while the vector is built,
// and the checks run afterward.
struct FormatCase {
  std::string expected;
  std::string actual;
};

TEST(CFString, FormatConversions) {
  // A variadic lambda that passes its va_list on to CFStringCreateWithFormatAndArguments, converts
  // the result to UTF-8 and releases the string before returning.
  auto fmt = [](CFStringRef f, ...) {
    va_list ap;
    va_start(ap, f);
    CFStringRef s = CFStringCreateWithFormatAndArguments(nullptr, nullptr, f, ap);
    va_end(ap);
    std::string out = UTF8(s);
    CFRelease(s);
    return out;
  };
  int n42 = 42;
  const char unterminated[3] = {'x', 'y', 'z'};  // read only up to the precision
  // A NUL-terminated UTF-16 array for %S.
  const UniChar wide[] = {'w', 0xE9, 0};
  Ref num(CFNumberCreate(nullptr, kCFNumberIntType, &n42));
  // Notable cases: %2$s takes arguments by position. %*d takes the width from the argument list.
  // %hhu prints 511 cut to 8 bits, giving 255. %@ prints a CFNumber's description and null as
  // "(null)". An unknown conversion such as %y is copied through unchanged. %3.1S takes one unit
  // and then left-pads it to a width of 3.
  const std::vector<FormatCase> cases = {
      {"42 -7", fmt(CFSTR("%d %i"), 42, -7)},
      {"-9223372036854775807 18446744073709551615", fmt(CFSTR("%ld %lu"), -9223372036854775807L, ULONG_MAX)},
      {"4294967295 ff FF 0000002a", fmt(CFSTR("%u %x %X %08x"), 4294967295u, 255, 255, 42)},
      {"3.14|  3.14|2.5e+06|0.1", fmt(CFSTR("%.2f|%6.2f|%g|%g"), 3.14159, 3.14159, 2.5e6, 0.1)},
      {"[ab      ][     ab][abc]", fmt(CFSTR("[%-8s][%7s][%.3s]"), "ab", "ab", "abcdef")},
      {"x=%, c=Z", fmt(CFSTR("x=%%, c=%c"), 'Z')},
      {"text:Caf\xC3\xA9 num:42 null:(null)", fmt(CFSTR("text:%@ num:%@ null:%@"), CFSTR("Caf\xC3\xA9"), num.cf, nullptr)},
      {"/tmp/Tovak.tempABC", fmt(CFSTR("%s%@"), "/tmp/Tovak.temp", CFSTR("ABC"))},
      {"b a", fmt(CFSTR("%2$s %1$s"), "a", "b")},
      {"   7|7   ", fmt(CFSTR("%*d|%-*d"), 4, 7, 4, 7)},
      {"-5 65535 255", fmt(CFSTR("%hd %hu %hhu"), -5, 65535, 511)},
      {"long long 123456789012", fmt(CFSTR("long long %lld"), 123456789012LL)},
      {"Mac:Caf\xC2\x8E", fmt(CFSTR("Mac:%s"), "Caf\x8E")},  // not UTF-8 (the system encoding): byte by byte
      {"unknown %y stays", fmt(CFSTR("unknown %y stays"))},
      {"<xy>", fmt(CFSTR("<%.2s>"), unterminated)},
      {"w\xC3\xA9|  w", fmt(CFSTR("%S|%3.1S"), wide, wide)},
      {"\xC3\xA9t\xC3\xA9 1", fmt(CFSTR("\xC3\xA9t\xC3\xA9 %d"), 1)},
  };
  // Comparing in a loop reports each mismatch separately.
  for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected);

  // The variadic form: a width of 5 and a precision of 2 turn 2.0 into " 2.00".
  Ref made(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%5.2f"), 2.0));
  EXPECT_EQ(UTF8(made.str()), " 2.00");
  // A null format gives null.
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr), nullptr);
}

TEST(CFString, IntAndDoubleValues) {
  // Leading whitespace is skipped and a sign is accepted. Parsing stops at the first non-digit, so
  // "3.9" gives 3 and "12 34" gives 12. No digits, or a space after the sign, gives 0. Values out
  // of range clamp to INT32_MAX or INT32_MIN.
  const std::vector<std::pair<const char*, SInt32>> ints = {
      {"42", 42},      {"  42", 42},     {"\t-17abc", -17},          {"+5", 5},
      {"abc", 0},      {"", 0},          {"12 34", 12},              {"- 5", 0},
      {"007", 7},      {"3.9", 3},       {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
  };
  for (const auto& c : ints) {
    Ref s(Make(c.first));
    EXPECT_EQ(CFStringGetIntValue(s.str()), c.second) << c.first;
  }
  // Trailing text is ignored. An exponent marker with no digits ("1e") leaves 1.0, and a sign and
  // point with no digits give 0.
  const std::vector<std::pair<const char*, double>> doubles = {
      {" 3.25", 3.25}, {"-1e3", -1000.0}, {"1e", 1.0}, {".5", 0.5}, {"x", 0.0}, {"+2.5mm", 2.5}, {"-.", 0.0},
  };
  for (const auto& c : doubles) {
    Ref s(Make(c.first));
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(s.str()), c.second) << c.first;
  }
  // A null string reads as 0.
  EXPECT_EQ(CFStringGetIntValue(nullptr), 0);
}

TEST(CFString, CompareAndFind) {
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
  EXPECT_NE(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), 0), kCFCompareEqualTo);
  // Case-insensitive matching here covers more than ASCII: the two words differ in the case of
  // their non-ASCII first letter as well as the rest.
  EXPECT_EQ(CFStringCompare(CFSTR("\xC3\x84pfel"), CFSTR("\xC3\xA4PFEL"), kCFCompareCaseInsensitive),
            kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(CFSTR("abcd"), CFSTR("abc"), 0), kCFCompareGreaterThan);
  // A literal compare orders "1" before "2", so file10 sorts first. Numeric compare reads digit
  // runs as numbers, where 10 > 2, and ignores leading zeros, so v007 equals v7.
  EXPECT_EQ(CFStringCompare(CFSTR("file10"), CFSTR("file2"), 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(CFSTR("file10"), CFSTR("file2"), kCFCompareNumerically), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(CFSTR("v007"), CFSTR("v7"), kCFCompareNumerically), kCFCompareEqualTo);
  // Only the range (2,3) of the first string, "ABC", is compared with the whole of the second.
  EXPECT_EQ(CFStringCompareWithOptions(CFSTR("xxABCxx"), CFSTR("abc"), CFRangeMake(2, 3),
                                       kCFCompareCaseInsensitive | kCFCompareNonliteral),
            kCFCompareEqualTo);

  CFStringRef hay = CFSTR("one two ONE two");
  // The forward search returns the first match, "two" at 4, with the needle's length.
  CFRange r = CFStringFind(hay, CFSTR("two"), 0);
  EXPECT_EQ(r.location, 4);
  EXPECT_EQ(r.length, 3);
  // A backward search finds the last "two", at 12. Case-insensitive backward search finds "ONE" at
  // 8.
  EXPECT_EQ(CFStringFind(hay, CFSTR("two"), kCFCompareBackwards).location, 12);
  EXPECT_EQ(CFStringFind(hay, CFSTR("one"), kCFCompareBackwards | kCFCompareCaseInsensitive).location, 8);
  // An anchored search matches only at the start of the range, where "one" stands, not "two".
  EXPECT_EQ(CFStringFind(hay, CFSTR("two"), kCFCompareAnchored).location, kCFNotFound);
  EXPECT_EQ(CFStringFind(hay, CFSTR("three"), 0).location, kCFNotFound);
  // An empty needle is never found.
  EXPECT_EQ(CFStringFind(hay, CFSTR(""), 0).location, kCFNotFound);
  // "ONE" spans indexes 8 to 10. Range (0,10) ends at 9, so a match must lie wholly inside the
  // range; (0,11) includes it.
  EXPECT_FALSE(CFStringFindWithOptions(hay, CFSTR("ONE"), CFRangeMake(0, 10), 0, &r));
  EXPECT_TRUE(CFStringFindWithOptions(hay, CFSTR("ONE"), CFRangeMake(0, 11), 0, &r));
  EXPECT_TRUE(CFStringHasPrefix(hay, CFSTR("one ")));
  EXPECT_TRUE(CFStringHasSuffix(hay, CFSTR(" two")));
  // A suffix longer than the string is never a suffix.
  EXPECT_FALSE(CFStringHasSuffix(CFSTR("o"), CFSTR("two")));
}

TEST(CFString, MutableEditing) {
  Ref m(CFStringCreateMutable(nullptr, 0));
  CFStringAppend(m.mut(), CFSTR("Hello"));
  // The C string is decoded as MacRoman before it is appended.
  CFStringAppendCString(m.mut(), ", W\x8Erld", kCFStringEncodingMacRoman);
  CFStringAppendFormat(m.mut(), nullptr, CFSTR(" #%d"), 1);
  EXPECT_EQ(UTF8(m.str()), "Hello, W\xC3\xA9rld #1");
  // The source is the string being changed, yet its 15 characters are appended whole, giving 30.
  CFStringAppend(m.mut(), m.str());  // appending itself doubles it
  EXPECT_EQ(CFStringGetLength(m.str()), 30);

  // Trace: "a-b-c", then ">a-b-c", then deleting (1,2) removes "a-" to give ">b-c", then replacing
  // (0,1) with "<<" gives "<<b-c".
  CFStringReplaceAll(m.mut(), CFSTR("a-b-c"));
  CFStringInsert(m.mut(), 0, CFSTR(">"));
  CFStringDelete(m.mut(), CFRangeMake(1, 2));
  CFStringReplace(m.mut(), CFRangeMake(0, 1), CFSTR("<<"));
  EXPECT_EQ(UTF8(m.str()), "<<b-c");
  // The range ends at 12, past the length of 5, so nothing is deleted, not even the part in range.
  CFStringDelete(m.mut(), CFRangeMake(3, 9));  // out of range: unchanged
  EXPECT_EQ(UTF8(m.str()), "<<b-c");

  CFStringReplaceAll(m.mut(), CFSTR("a.b.A.c"));
  // The return value counts replacements: "a" and "A" both match when case is ignored.
  EXPECT_EQ(CFStringFindAndReplace(m.mut(), CFSTR("a"), CFSTR("xyz"), CFRangeMake(0, 7), kCFCompareCaseInsensitive), 2);
  EXPECT_EQ(UTF8(m.str()), "xyz.b.xyz.c");

  CFStringReplaceAll(m.mut(), CFSTR(" \t padded \n"));
  // Spaces, tabs and newlines are trimmed from both ends.
  CFStringTrimWhitespace(m.mut());
  EXPECT_EQ(UTF8(m.str()), "padded");
  CFStringReplaceAll(m.mut(), CFSTR("Stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9"));
  // With a null locale, the two-byte character after "STRA" stays as it is when uppercased, so the
  // length does not change. The accented letters change case.
  CFStringUppercase(m.mut(), nullptr);
  EXPECT_EQ(UTF8(m.str()), "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89");
  CFStringLowercase(m.mut(), nullptr);
  EXPECT_EQ(UTF8(m.str()), "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
  CFStringReplaceAll(m.mut(), CFSTR("ab"));
  // Padding to 5 takes pad characters cyclically, starting at pad index 1: y, x, y gives "abyxy".
  CFStringPad(m.mut(), CFSTR("xy"), 5, 1);
  EXPECT_EQ(UTF8(m.str()), "abyxy");
  // A shorter length cuts the string, and then no pad string is needed.
  CFStringPad(m.mut(), nullptr, 1, 0);
  EXPECT_EQ(UTF8(m.str()), "a");

  // Editing calls leave immutable strings alone.
  Ref fixed(Make("fixed"));
  // Appending to an immutable string, or to a constant, is ignored and does not fail.
  CFStringAppend(const_cast<CFMutableStringRef>(fixed.str()), CFSTR("!"));
  CFStringAppend(const_cast<CFMutableStringRef>(CFSTR("const")), CFSTR("!"));
  EXPECT_EQ(UTF8(fixed.str()), "fixed");
  EXPECT_EQ(UTF8(CFSTR("const")), "const");

  // A copy of a mutable string does not follow later edits.
  Ref copy(CFStringCreateCopy(nullptr, m.str()));
  CFStringAppend(m.mut(), CFSTR("z"));
  EXPECT_EQ(UTF8(copy.str()), "a");
  // Range (3,3) selects "str".
  Ref sub(CFStringCreateWithSubstring(nullptr, CFSTR("substring"), CFRangeMake(3, 3)));
  EXPECT_EQ(UTF8(sub.str()), "str");
  // A range past the end gives null rather than being clamped.
  EXPECT_EQ(CFStringCreateWithSubstring(nullptr, CFSTR("abc"), CFRangeMake(2, 5)), nullptr);
}

TEST(CFString, Encodings) {
  struct Case {
    CFStringEncoding in, mac;
  };
  // Each input encoding is mapped to its closest Mac encoding. UTF-8 maps to Unicode, and an
  // unknown id maps to kCFStringEncodingInvalidId.
  const std::vector<Case> cases = {
      {kCFStringEncodingMacRoman, kCFStringEncodingMacRoman},
      {kCFStringEncodingMacJapanese, kCFStringEncodingMacJapanese},
      {kCFStringEncodingISOLatin1, kCFStringEncodingMacRoman},
      {kCFStringEncodingWindowsLatin1, kCFStringEncodingMacRoman},
      {kCFStringEncodingISOLatin2, kCFStringEncodingMacCentralEurRoman},
      {kCFStringEncodingISOLatin5, kCFStringEncodingMacTurkish},
      {kCFStringEncodingShiftJIS, kCFStringEncodingMacJapanese},
      {kCFStringEncodingUTF8, kCFStringEncodingUnicode},
      {kCFStringEncodingUnicode, kCFStringEncodingUnicode},
      {0x7777, kCFStringEncodingInvalidId},
  };
  for (const Case& c : cases) EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(c.in), c.mac) << std::hex << c.in;

  // The system encoding starts as UTF-8. ZKISetSystemEncoding changes it, so it is set back right
  // away; %s formatting elsewhere relies on UTF-8.
  EXPECT_EQ(CFStringGetSystemEncoding(), (CFStringEncoding)kCFStringEncodingUTF8);
  ZKISetSystemEncoding(kCFStringEncodingWindowsLatin1);
  EXPECT_EQ(CFStringGetSystemEncoding(), (CFStringEncoding)kCFStringEncodingWindowsLatin1);
  ZKISetSystemEncoding(kCFStringEncodingUTF8);

  EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingShiftJIS));
  EXPECT_FALSE(CFStringIsEncodingAvailable(0x7777));
  // IANA names come back lower case, and lookup accepts other case ("Windows-1252").
  EXPECT_EQ(UTF8(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingISOLatin1)), "iso-8859-1");
  EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(CFSTR("Windows-1252")),
            (CFStringEncoding)kCFStringEncodingWindowsLatin1);
  // The smallest encoding is ASCII when all characters are ASCII, MacRoman when it holds every
  // character, and Unicode otherwise.
  EXPECT_EQ(CFStringGetSmallestEncoding(CFSTR("abc")), (CFStringEncoding)kCFStringEncodingASCII);
  EXPECT_EQ(CFStringGetSmallestEncoding(CFSTR("\xC3\xA9")), (CFStringEncoding)kCFStringEncodingMacRoman);
  EXPECT_EQ(CFStringGetSmallestEncoding(CFSTR("\xE3\x81\x82")), (CFStringEncoding)kCFStringEncodingUnicode);
  EXPECT_EQ(CFStringGetFastestEncoding(CFSTR("\xE3\x81\x82")), (CFStringEncoding)kCFStringEncodingUnicode);
}

TEST(CFString, ExternalRepresentationRoundTrip) {
  Ref s(Make("Caf\xC3\xA9 \xF0\x9F\x98\x80"));  // 7 UTF-16 units
  // Unicode output is a 2-byte mark plus 2 bytes per UTF-16 unit: 2 + 2 * 7 = 16.
  Ref data(CFStringCreateExternalRepresentation(nullptr, s.str(), kCFStringEncodingUnicode, '?'));
  ASSERT_NE(data.cf, nullptr);
  CFDataRef d = static_cast<CFDataRef>(data.cf);
  ASSERT_EQ(CFDataGetLength(d), 2 + 2 * 7);
  const UInt8* b = CFDataGetBytePtr(d);
  EXPECT_EQ(b[0], 0xFF);  // host-order (little-endian) mark
  EXPECT_EQ(b[1], 0xFE);
  // 'C' followed by 0 confirms little-endian unit order.
  EXPECT_EQ(b[2], 'C');
  EXPECT_EQ(b[3], 0);
  // Reading the data back gives a string equal to the source.
  Ref back(CFStringCreateFromExternalRepresentation(nullptr, d, kCFStringEncodingUnicode));
  EXPECT_TRUE(CFEqual(back.cf, s.cf));

  // A big-endian representation with its mark reads back too.
  const UInt8 be[] = {0xFE, 0xFF, 0x00, 'O', 0x00, 'K'};
  Ref beData(CFDataCreate(nullptr, be, sizeof be));
  Ref fromBE(CFStringCreateFromExternalRepresentation(nullptr, static_cast<CFDataRef>(beData.cf),
                                                       kCFStringEncodingUnicode));
  EXPECT_EQ(UTF8(fromBE.str()), "OK");

  // Byte encodings: plain bytes, lossy only with a loss byte.
  Ref roman(CFStringCreateExternalRepresentation(nullptr, s.str(), kCFStringEncodingMacRoman, '?'));
  ASSERT_NE(roman.cf, nullptr);
  EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(static_cast<CFDataRef>(roman.cf)),
                        (size_t)CFDataGetLength(static_cast<CFDataRef>(roman.cf))),
            "Caf\x8E ?");
  // With no loss byte, a character that cannot be mapped makes the call return null.
  EXPECT_EQ(CFStringCreateExternalRepresentation(nullptr, s.str(), kCFStringEncodingMacRoman, 0), nullptr);
  // Even an empty string gets its 2-byte mark.
  Ref empty(CFStringCreateExternalRepresentation(nullptr, CFSTR(""), kCFStringEncodingUnicode, 0));
  ASSERT_NE(empty.cf, nullptr);
  EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(empty.cf)), 2);
}

TEST(CFString, SeparateAndCombine) {
  // Adjacent separators yield an empty element, so "a,b,,c" gives 4 elements.
  Ref parts(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("a,b,,c"), CFSTR(",")));
  CFArrayRef a = static_cast<CFArrayRef>(parts.cf);
  ASSERT_EQ(CFArrayGetCount(a), 4);
  EXPECT_EQ(UTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, 1))), "b");
  EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, 2))), 0);
  // Joining puts the separator between every pair, so the empty element shows as two spaces
  // between plus signs.
  Ref joined(CFStringCreateByCombiningStrings(nullptr, a, CFSTR(" + ")));
  EXPECT_EQ(UTF8(joined.str()), "a + b +  + c");

  // Text with no separator gives one element, the whole text.
  Ref single(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("none"), CFSTR(",")));
  ASSERT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(single.cf)), 1);
  // Separators at both ends give an empty first and last element around "x": 3 elements.
  Ref edges(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("::x::"), CFSTR("::")));
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(edges.cf)), 3);
}

}  // namespace
