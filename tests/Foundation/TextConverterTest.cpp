/*
 * Tests the text converter that maps a PPD's *LanguageEncoding word to a text encoding, decodes
 * <hex> runs in PPD strings and converts the result into a CFString, a C string or a handle. A
 * fake PPD supplies the encoding word and language version that the converter's constructor reads.
 * Small helpers drive the static hex decoder and turn converted CFStrings into UTF-8 for
 * comparison. Some cases also check the diagnostic line that choosing UTF-8 writes to standard
 * error when debug lines are switched on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFString.h"
#include "TextConverter.h"
#include "zki_debug_lines.h"

namespace {

// Stands in for the PPD reader: the two header values the converter reads.
struct FakePPD {
  char const* encoding;
  char const* version;
  char const* LanguageEncoding() const { return encoding; }
  char const* LanguageVersion() const { return version; }
};

std::string Dehex(std::string const& input, long* written = nullptr) {
  // The buffer is filled with '#' and sized one past the input, which is enough because the
  // decoded text is never longer than its input plus the terminator (checked in HexRuns).
  std::string output(input.size() + 1, '#');
  // The returned count includes the terminating zero: "Caf<E9>" gives 4 bytes plus the terminator,
  // so 5.
  long count = TextConverter::DehexBufferFill(input.c_str(), &output[0]);
  if (written) *written = count;
  // A count of zero or less yields an empty string rather than a negative length.
  return std::string(output.c_str(), count > 0 ? static_cast<size_t>(count - 1) : 0);
}

std::string Utf8(CFStringRef string) {
  // The "<null>" and "<unconvertible>" markers keep a failed conversion from comparing equal to an
  // empty result.
  if (!string) return "<null>";
  char buffer[1024];
  if (!CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8)) return "<unconvertible>";
  return buffer;
}

// Converts with a converter for the given *LanguageEncoding and returns
// the result as UTF-8.
std::string Convert(TextConverter& converter, char const* text) {
  CFStringRef result = converter.ConvertToCFString(text, 0);
  std::string utf8 = Utf8(result);
  // The helper releases each result it receives, so the tests leak nothing and the null case is
  // skipped.
  if (result) CFRelease(result);
  return utf8;
}

}  // namespace

TEST(TextConverter, LanguageEncodingWords) {
  struct Case {
    char const* word;
    TextEncoding encoding;
  } const cases[] = {
      {"ISOLatin1", 0x201},  {"ISOLatin2", 0x202},    {"ISOLatin5", 0x209},
      {"JIS83-RKSJ", 0xA01}, {"MacStandard", 0},      {"WindowsANSI", 0x500},
      {"isolatin1", 0xFFFF}, {"ISOLatin1 ", 0xFFFF},  {"Klingon", 0xFFFF},
      {"", 0xFFFF},
  };
  // Matching is exact: a lowercase word, a trailing blank, an unknown word and the empty string
  // all give 0xFFFF, as a null pointer does.
  for (auto const& c : cases)
    EXPECT_EQ(TextConverter::LanguageStringToEncoding(c.word), c.encoding) << c.word;
  EXPECT_EQ(TextConverter::LanguageStringToEncoding(nullptr), 0xFFFFu);

  // The encoding picked for UTF-8 is a diagnostic line, on standard error
  // when ZKI_DEBUG asks for it; nothing is printed otherwise.
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    ScopedDebugLines lines(debug);
    // Standard output is captured as well as standard error, so the test shows the diagnostic
    // never goes to standard output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TextEncoding utf8 = TextConverter::LanguageStringToEncoding("UTF-8");
    std::string errors = testing::internal::GetCapturedStderr();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(utf8, 0x100u);
    EXPECT_EQ(printed, "");
    // The line shows the chosen encoding twice: first in hex (100), then in decimal (256).
    EXPECT_EQ(errors, debug ? "CFStringGetMostCompatibleMacStringEncoding theEncoding = 100 (256)\n" : "");
  }
}

TEST(TextConverter, HexRuns) {
  struct Case {
    char const* input;
    std::string output;
  } const cases[] = {
      {"Caf<E9>", "Caf\xE9"},
      {"<48 65 6C\r\n6C 6F>", "Hello"},
      {"<48656c6C6f> <21>", "Hello !"},
      {"\t<48 65>x", "\tHex"},
      {"<486>", "<486>"},                    // odd number of digits
      {"a<48", "a<48"},                      // no closing bracket
      {"<>", "<>"},                          // empty run
      {"<48 >", "<48 >"},                    // blank before the closing bracket
      {"<4G>", "<4G>"},                      // not a digit
      {"x>y<41>", "x>y<41>"},               // '>' before '<'
      {"<41>b<4>c<42>", "Ab<4>c<42>"},      // the rest from the last decoded run
      {"no runs", "no runs"},
      {"", ""},
  };
  for (auto const& c : cases) {
    long written = 0;
    EXPECT_EQ(Dehex(c.input, &written), c.output) << c.input;
    // The count includes the terminator, one more than the decoded length.
    EXPECT_EQ(written, static_cast<long>(c.output.size() + 1)) << c.input;
    // Decoding never lengthens the text, so the helper's input-sized buffer cannot overflow.
    EXPECT_LE(written, static_cast<long>(std::strlen(c.input) + 1)) << c.input;
  }
}

TEST(TextConverter, ConvertsByLanguageEncoding) {
  struct Case {
    char const* encoding;
    char const* text;
    char const* utf8;
  } const cases[] = {
      {"ISOLatin1", "Caf<E9>", "Caf\xC3\xA9"},
      {"WindowsANSI", "<80> 5", "\xE2\x82\xAC 5"},                 // the euro sign
      {"MacStandard", "Caf\x8E", "Caf\xC3\xA9"},
      {"UTF-8", "Caf\xC3\xA9 <E282AC>", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"UTF-8", "Caf\xE9", "Caf\xC3\x88"},                          // not UTF-8: read as Mac Roman
      {"ISOLatin2", "<B1>", "\xC4\x85"},                            // through Unicode
      {"ISOLatin5", "<FD>", "\xC4\xB1"},
      {"JIS83-RKSJ", "<82A0>", "\xE3\x81\x82"},
      {"JIS83-RKSJ", "<82>", "\xC3\x87"},                            // half a character: Mac Roman
      {"Klingon", "Caf\x8E", "Caf\xC3\xA9"},                        // unknown: Mac Roman
      {"ISOLatin1", "A<00>B", "A"},                                 // a decoded zero ends the text
  };
  // Standard output is captured and thrown away so that anything conversion prints stays out of
  // the test log.
  testing::internal::CaptureStdout();
  for (auto const& c : cases) {
    FakePPD ppd{c.encoding, "English"};
    // Each case builds a fresh converter, so no case depends on state left by another.
    TextConverter converter(&ppd);
    EXPECT_EQ(Convert(converter, c.text), c.utf8) << c.encoding << " " << c.text;
  }
  testing::internal::GetCapturedStdout();
}

TEST(TextConverter, TheUnicodeConverterCarriesNothingOverBetweenStrings) {
  FakePPD ppd{"JIS83-RKSJ", "Japanese"};
  TextConverter converter(&ppd);
  EXPECT_EQ(Convert(converter, "<82A0>"), "\xE3\x81\x82");
  // A lone SJIS lead byte cannot be decoded, and the text falls back to Mac Roman, where 0x82 is
  // Ç.
  EXPECT_EQ(Convert(converter, "<82>"), "\xC3\x87");
  // If the unused lead byte 0x82 were kept from the previous string, it would pair with 0xB1; the
  // expected single half-width character shows each string starts clean.
  EXPECT_EQ(Convert(converter, "<B1>"), "\xEF\xBD\xB1");  // half-width katakana, alone
  EXPECT_EQ(Convert(converter, "<82A0>"), "\xE3\x81\x82");
}

TEST(TextConverter, Construction) {
  FakePPD latin{"ISOLatin1", "German"};
  TextConverter valid(&latin);
  EXPECT_TRUE(valid.ValidConverter());
  EXPECT_EQ(valid.GetInputEncoding(), 0x201u);
  // Without an explicit output encoding the converter targets the current system encoding.
  EXPECT_EQ(valid.GetOutputEncoding(), TextConverter::GetCurrentEncoding());
  EXPECT_STREQ(valid.GetLanguageVersion(), "German");

  FakePPD unknown{"Klingon", "Klingon"};
  TextConverter invalid(&unknown);
  EXPECT_FALSE(invalid.ValidConverter());
  // An invalid converter still produces a CFString from plain text.
  EXPECT_EQ(Convert(invalid, "abc"), "abc");

  FakePPD* none = nullptr;
  // A null PPD gives an invalid converter instead of failing in the constructor.
  TextConverter fromNull(none);
  EXPECT_FALSE(fromNull.ValidConverter());

  TextConverter given(&latin, static_cast<TextEncoding>(kCFStringEncodingUTF8));
  EXPECT_EQ(given.GetOutputEncoding(), kCFStringEncodingUTF8);

  TextConverter pair(static_cast<TextEncoding>(0x201), static_cast<TextEncoding>(0));
  EXPECT_TRUE(pair.ValidConverter());
  // The pair constructor is invalid when either side is unknown; 0xFFFF is the value unknown words
  // produce.
  TextConverter half(static_cast<TextEncoding>(0xFFFF), static_cast<TextEncoding>(0));
  EXPECT_FALSE(half.ValidConverter());

  // A UTF-8 PPD prints the encoding line once per converter (asked for).
  FakePPD utf8{"UTF-8", "English"};
  {
    ScopedDebugLines lines(true);
    testing::internal::CaptureStderr();
    TextConverter first(&utf8);
    TextConverter second(&utf8);
    std::string printed = testing::internal::GetCapturedStderr();
    std::string line = "CFStringGetMostCompatibleMacStringEncoding theEncoding = 100 (256)\n";
    // Two converters print two lines, so the encoding choice is made afresh for each converter and
    // not cached.
    EXPECT_EQ(printed, line + line);
  }

  // A null text still yields a non-null, empty CFString that the caller must release.
  CFStringRef empty = valid.ConvertToCFString(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFStringGetLength(empty), 0);
  CFRelease(empty);
}

TEST(TextConverter, CFStringToCstring) {
  char buffer[32];
  CFStringRef tovak = CFStringCreateWithCString(nullptr, "Tovak", kCFStringEncodingMacRoman);
  EXPECT_TRUE(TextConverter::CFStringToCstring(tovak, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Tovak");

  // The system encoding (UTF-8) holds every character...
  CFStringRef kana = CFStringCreateWithCString(nullptr, "\xE3\x81\x82", kCFStringEncodingUTF8);
  EXPECT_TRUE(TextConverter::CFStringToCstring(kana, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "\xE3\x81\x82");
  // ...but not a lone surrogate.
  const UniChar lone[] = {0xDC00};
  CFStringRef broken = CFStringCreateWithCharacters(nullptr, lone, 1);
  EXPECT_FALSE(TextConverter::CFStringToCstring(broken, buffer, sizeof(buffer)));
  // On failure the buffer receives the error text, cut to fit the buffer size.
  EXPECT_STREQ(buffer, "Translation Error");
  EXPECT_FALSE(TextConverter::CFStringToCstring(broken, buffer, 6));
  // With six bytes, five characters fit plus the terminator.
  EXPECT_STREQ(buffer, "Trans");
  std::memset(buffer, 'z', sizeof(buffer));
  EXPECT_FALSE(TextConverter::CFStringToCstring(broken, buffer, 0));
  EXPECT_FALSE(TextConverter::CFStringToCstring(broken, buffer, -3));
  // A size of zero or less writes nothing at all; the 'z' fill stays in place.
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_FALSE(TextConverter::CFStringToCstring(tovak, buffer, 3));  // does not fit
  // A string too long for the buffer counts as a failure, and the buffer gets the truncated error
  // text, not a truncated copy of the source.
  EXPECT_STREQ(buffer, "Tr");
  CFRelease(tovak);
  CFRelease(kana);
  CFRelease(broken);
}

TEST(TextConverter, WholeStringConversionDecodesHexOnlyForExceptionLanguages) {
  EXPECT_TRUE(HexLanguageExceptions::IsException("Russian"));
  EXPECT_TRUE(HexLanguageExceptions::IsException("Slovenian"));
  EXPECT_FALSE(HexLanguageExceptions::IsException("English"));
  // The exception list holds exactly 17 languages.
  EXPECT_EQ(HexLanguageExceptions::Languages().size(), 17u);

  struct Case {
    char const* version;
    char const* expected;
  } const cases[] = {{"Polish", "A\xB1"}, {"English", "A<B1>"}};
  for (auto const& c : cases) {
    FakePPD ppd{"ISOLatin2", c.version};
    TextConverter converter(&ppd, static_cast<TextEncoding>(kTextEncodingISOLatin2));
    ASSERT_TRUE(converter.ValidConverter());
    // Convert decodes the hex runs only when the PPD's language version is on the exception list;
    // for other languages it copies the text unchanged.
    char** converted = converter.Convert("A<B1>", -1);
    ASSERT_NE(converted, nullptr) << c.version;
    // The handle's size is taken as the exact length, so the handle holds the converted bytes
    // without a counted terminator.
    EXPECT_EQ(std::string(*converted, static_cast<size_t>(GetHandleSize(converted))), c.expected)
        << c.version;
    DisposeHandle(converted);
  }
  FakePPD unknown{"Klingon", "Polish"};
  TextConverter invalid(&unknown);
  // An invalid converter returns no handle at all, not a copy of the input.
  EXPECT_EQ(invalid.Convert("abc", -1), nullptr);
}
