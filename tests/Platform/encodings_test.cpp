// Byte <-> UTF-16 conversion tables of the platform layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ZKIEncodings.h"

namespace {

// Builds a byte string from a list of ints so that values above 0x7F can be written as plain
// numbers; the cast keeps only the low eight bits of each value.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back((char)x);
  return s;
}

// Reinterprets the string's chars as unsigned bytes for ZKIDecodeBytes and returns its result
// unchanged, so a false return means the input was refused.
bool Decode(UInt32 enc, const std::string& bytes, std::u16string& out) {
  return ZKIDecodeBytes(enc, reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), out);
}

// The loss byte defaults to 0, and the tests expect a 0 loss byte to make any unmappable character
// fail the whole call. With '?' as the loss byte, each unmappable character becomes that single
// byte instead.
bool Encode(UInt32 enc, const std::u16string& text, std::string& out, UInt8 loss = 0) {
  return ZKIEncodeChars(enc, reinterpret_cast<const UniChar*>(text.data()), text.size(), out, loss);
}

// One mapping that must hold in both directions.
struct Pair {
  const char* name;
  UInt32 encoding;
  std::string bytes;
  std::u16string text;
};

class EncodingPairs : public ::testing::TestWithParam<Pair> {};

// Checks both directions from the same pair: the bytes must decode to exactly the text, and the
// text must encode back to exactly the bytes. ASSERT stops a half whose call fails before its
// result is compared.
TEST_P(EncodingPairs, DecodesAndEncodesBothWays) {
  const Pair& p = GetParam();
  std::u16string text;
  ASSERT_TRUE(Decode(p.encoding, p.bytes, text)) << p.name;
  EXPECT_EQ(text, p.text) << p.name;
  std::string bytes;
  ASSERT_TRUE(Encode(p.encoding, p.text, bytes)) << p.name;
  EXPECT_EQ(bytes, p.bytes) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EncodingPairs,
    ::testing::Values(
        Pair{"MacRomanAccents", kCFStringEncodingMacRoman, Bytes({'C', 'a', 'f', 0x8E, 0x80, 0x9F}),
             u"Caf\u00E9\u00C4\u00FC"},
        Pair{"MacRomanSymbols", kCFStringEncodingMacRoman, Bytes({0xA5, 0xAA, 0xC9, 0xCA, 0xD0, 0xDB}),
             u"\u2022\u2122\u2026\u00A0\u2013\u20AC"},
        Pair{"MacRomanTop", kCFStringEncodingMacRoman, Bytes({0xF0, 0xF5, 0xFF, 0xDE}),
             u"\uF8FF\u0131\u02C7\uFB01"},
        Pair{"Windows1252High", kCFStringEncodingWindowsLatin1, Bytes({0x80, 0x8A, 0x93, 0x9F, 0xE9, 0xA0}),
             u"\u20AC\u0160\u201C\u0178\u00E9\u00A0"},
        Pair{"Latin1", kCFStringEncodingISOLatin1, Bytes({'a', 0xE9, 0xFF, 0x80}), u"a\u00E9\u00FF\u0080"},
        Pair{"Latin2", kCFStringEncodingISOLatin2, Bytes({0xA9, 0xE8, 0xB9}), u"\u0160\u010D\u0161"},
        Pair{"Latin5", kCFStringEncodingISOLatin5, Bytes({0xD0, 0xFD, 0xDE}), u"\u011E\u0131\u015E"},
        Pair{"ShiftJISKeepsAscii", kCFStringEncodingShiftJIS, Bytes({'A', '\\', '~', 0x82, 0xA0, 0xB1}),
             u"A\\~\u3042\uFF71"},
        Pair{"ShiftJISKanji", kCFStringEncodingShiftJIS, Bytes({0x93, 0xFA, 0x96, 0x7B}), u"\u65E5\u672C"},
        Pair{"UTF8", kCFStringEncodingUTF8, Bytes({'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
             u"a\u00E9\u20AC\U0001F600"},
        Pair{"UTF16BE", kCFStringEncodingUTF16BE, Bytes({0x00, 'A', 0x20, 0xAC}), u"A\u20AC"},
        Pair{"UTF16LE", kCFStringEncodingUTF16LE, Bytes({'A', 0x00, 0xAC, 0x20}), u"A\u20AC"},
        Pair{"ASCII", kCFStringEncodingASCII, "plain text", u"plain text"},
        Pair{"NonLossyASCII", kCFStringEncodingNonLossyASCII, "a\\\\b\\u00e9", u"a\\b\u00E9"}),
    [](const ::testing::TestParamInfo<Pair>& info) { return info.param.name; });

// Every byte value in the table must decode to a single UTF-16 unit, and all of those units must
// be different, so that encoding gives back the original bytes. For Windows Latin 1, five byte
// values are left out; the next test expects those bytes to fail to decode.
TEST(Encodings, SingleByteTablesRoundTripEveryDefinedByte) {
  for (UInt32 enc : {kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1}) {
    std::string all;
    for (int b = 0; b < 256; ++b)
      if (enc != kCFStringEncodingWindowsLatin1 || (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
        all.push_back((char)b);
    std::u16string text;
    ASSERT_TRUE(Decode(enc, all, text)) << enc;
    // One unit per byte. This is what lets the sorted and deduplicated copy stand in for a check
    // that the mapping is one to one.
    ASSERT_EQ(text.size(), all.size());
    // Every byte maps to a different character.
    std::u16string sorted = text;
    std::sort(sorted.begin(), sorted.end());
    // std::unique returns end() only when no two adjacent sorted units are equal, which means no
    // two bytes decoded to the same character.
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << enc;
    std::string back;
    ASSERT_TRUE(Encode(enc, text, back)) << enc;
    EXPECT_EQ(back, all) << enc;
  }
}

TEST(Encodings, UndefinedOrMalformedBytesFailToDecode) {
  struct Case {
    UInt32 encoding;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {kCFStringEncodingWindowsLatin1, Bytes({'a', 0x81})},
      {kCFStringEncodingWindowsLatin1, Bytes({0x8D})},
      {kCFStringEncodingWindowsLatin1, Bytes({0x8F})},
      {kCFStringEncodingWindowsLatin1, Bytes({0x90})},
      {kCFStringEncodingWindowsLatin1, Bytes({0x9D, 'b'})},
      {kCFStringEncodingASCII, Bytes({'a', 0x80})},
      {kCFStringEncodingShiftJIS, Bytes({'a', 0x82})},        // lead byte without trail
      {kCFStringEncodingShiftJIS, Bytes({0x82, 0x20})},       // invalid trail byte
      {kCFStringEncodingUTF8, Bytes({0xC0, 0xAF})},           // overlong
      {kCFStringEncodingUTF8, Bytes({0xED, 0xA0, 0x80})},     // surrogate
      {kCFStringEncodingUTF8, Bytes({0xE2, 0x82})},           // cut short
      {kCFStringEncodingUTF8, Bytes({0xF4, 0x90, 0x80, 0x80})},  // above U+10FFFF
      {kCFStringEncodingUTF8, Bytes({0xFF})},
      {kCFStringEncodingUTF16BE, Bytes({0x00, 'A', 0x00})},   // odd length
      {kCFStringEncodingNonLossyASCII, "\\u12"},
      {0x7777, "x"},                                          // unknown encoding
  };
  for (const Case& c : cases) {
    std::u16string text;
    // The encoding id is printed in hex so that a failing case can be identified.
    EXPECT_FALSE(Decode(c.encoding, c.bytes, text)) << std::hex << c.encoding;
  }
}

// Each text must fail to encode with no loss byte, then succeed with '?'. With '?', every
// character that has no mapping is replaced by exactly one '?'. An emoji written as a surrogate
// pair still gives a single '?', while a lone high surrogate cannot be encoded even to UTF-8.
TEST(Encodings, UnmappableCharactersFailOrTakeTheLossByte) {
  struct Case {
    UInt32 encoding;
    std::u16string text;
    std::string withLoss;  // result with '?' as loss byte
  };
  const std::vector<Case> cases = {
      {kCFStringEncodingMacRoman, u"x\u0160y", "x?y"},
      {kCFStringEncodingWindowsLatin1, u"\u0081", "?"},
      {kCFStringEncodingWindowsLatin1, u"\u2260", "?"},
      {kCFStringEncodingISOLatin1, u"5\u20AC", "5?"},
      {kCFStringEncodingISOLatin2, u"\u00E0z", "?z"},
      {kCFStringEncodingShiftJIS, u"a\u00E9\u3042", Bytes({'a', '?', 0x82, 0xA0})},
      {kCFStringEncodingASCII, u"\u00E9", "?"},
      {kCFStringEncodingMacRoman, u"\U0001F600!", "?!"},  // a surrogate pair is one character
      {kCFStringEncodingUTF8, std::u16string(1, (char16_t)0xD800) + u"a", "?a"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_FALSE(Encode(c.encoding, c.text, out)) << std::hex << c.encoding;
    ASSERT_TRUE(Encode(c.encoding, c.text, out, '?')) << std::hex << c.encoding;
    EXPECT_EQ(out, c.withLoss) << std::hex << c.encoding;
  }
}

// A leading FF FE or FE FF selects the byte order, and the mark itself does not appear in the
// decoded text. Encoding this encoding writes host-order units with no mark in front.
TEST(Encodings, UnicodeHonoursAndDropsTheByteOrderMark) {
  std::u16string text;
  ASSERT_TRUE(Decode(kCFStringEncodingUnicode, Bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0}), text));
  EXPECT_EQ(text, u"A\u00E9");
  ASSERT_TRUE(Decode(kCFStringEncodingUnicode, Bytes({0xFE, 0xFF, 0, 'A', 0, 0xE9}), text));
  EXPECT_EQ(text, u"A\u00E9");
  // Without a mark the host order (little-endian here) is used.
  ASSERT_TRUE(Decode(kCFStringEncodingUnicode, Bytes({'B', 0}), text));
  EXPECT_EQ(text, u"B");
  std::string bytes;
  ASSERT_TRUE(Encode(kCFStringEncodingUnicode, u"B", bytes));
  EXPECT_EQ(bytes, Bytes({'B', 0}));
}

// Names come back in one fixed lowercase spelling. Lookup by name accepts other letter cases and
// the x-mac-roman alias. An unknown name, or a null pointer, gives kCFStringEncodingInvalidId. The
// UTF-8 maximum of 3 matches the longest encoding of a character below U+10000.
TEST(Encodings, NamesAndSizes) {
  EXPECT_STREQ(ZKIEncodingIANAName(kCFStringEncodingMacRoman), "macintosh");
  EXPECT_STREQ(ZKIEncodingIANAName(kCFStringEncodingWindowsLatin1), "windows-1252");
  EXPECT_STREQ(ZKIEncodingIANAName(kCFStringEncodingISOLatin5), "iso-8859-9");
  EXPECT_STREQ(ZKIEncodingIANAName(kCFStringEncodingShiftJIS), "shift_jis");
  EXPECT_STREQ(ZKIEncodingIANAName(kCFStringEncodingUTF8), "utf-8");
  EXPECT_EQ(ZKIEncodingIANAName(0x7777), nullptr);
  EXPECT_EQ(ZKIEncodingFromIANAName("ISO-8859-1"), (UInt32)kCFStringEncodingISOLatin1);
  EXPECT_EQ(ZKIEncodingFromIANAName("Shift_JIS"), (UInt32)kCFStringEncodingShiftJIS);
  EXPECT_EQ(ZKIEncodingFromIANAName("x-mac-roman"), (UInt32)kCFStringEncodingMacRoman);
  EXPECT_EQ(ZKIEncodingFromIANAName("no-such-set"), kCFStringEncodingInvalidId);
  EXPECT_EQ(ZKIEncodingFromIANAName(nullptr), kCFStringEncodingInvalidId);
  EXPECT_EQ(ZKIEncodingMaxBytesPerChar(kCFStringEncodingMacRoman), 1u);
  EXPECT_EQ(ZKIEncodingMaxBytesPerChar(kCFStringEncodingShiftJIS), 2u);
  EXPECT_EQ(ZKIEncodingMaxBytesPerChar(kCFStringEncodingUTF8), 3u);
  // An unknown id is reported as unavailable, matching its failure to decode and its null name
  // above.
  EXPECT_FALSE(ZKIEncodingIsAvailable(0x7777));
}

}  // namespace
