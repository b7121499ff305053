// Text Encoding Converter: conversions, failures and partial input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFString.h"

namespace {

// Built from base, variant and format; EncodingValues checks that it equals the CFString UTF-8
// constant.
const TextEncoding kUTF8 = CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicodeUTF8Format);

// Holds the status of the first failing step, the input bytes consumed and only the bytes actually
// written.
struct Result {
  OSStatus status;
  ByteCount consumed;
  std::string out;
};

// Creates a converter, runs a single TECConvertText into an outSize-byte buffer, keeps the written
// prefix and disposes the converter; if creation fails, that status comes back with nothing
// consumed and an empty output.
Result convert(TextEncoding from, TextEncoding to, const std::string& in, size_t outSize = 256) {
  TECObjectRef tec = nullptr;
  Result r{TECCreateConverter(&tec, from, to), 0, ""};
  if (r.status != noErr) return r;
  // outSize is the room TECConvertText is told it may fill, which is how the failure cases force
  // kTECOutputBufferFullStatus.
  std::string buf(outSize, '\0');
  ByteCount written = 0;
  r.status = TECConvertText(tec, reinterpret_cast<ConstTextPtr>(in.data()), in.size(), &r.consumed,
                            reinterpret_cast<TextPtr>(&buf[0]), outSize, &written);
  r.out = buf.substr(0, written);
  // Checking dispose inside the helper makes a failing dispose fail the calling test as well.
  EXPECT_EQ(TECDisposeConverter(tec), noErr);
  return r;
}

TEST(CarbonTEC, EncodingValues) {
  EXPECT_EQ(kUTF8, (TextEncoding)kCFStringEncodingUTF8);
  EXPECT_EQ(CreateTextEncoding(0x100, 0, kUnicodeUTF16BEFormat), (TextEncoding)kCFStringEncodingUTF16BE);
  EXPECT_EQ((TextEncoding)kTextEncodingWindowsLatin1, (TextEncoding)kCFStringEncodingWindowsLatin1);
  EXPECT_EQ((TextEncoding)kTextEncodingShiftJIS, (TextEncoding)kCFStringEncodingShiftJIS);
  // Base 0x100, variant 3 and format 2 are packed into one value, and each getter reads its own
  // field back unchanged.
  TextEncoding e = CreateTextEncoding(0x100, 3, 2);
  EXPECT_EQ(GetTextEncodingBase(e), 0x100u);
  EXPECT_EQ(GetTextEncodingVariant(e), 3u);
  EXPECT_EQ(GetTextEncodingFormat(e), 2u);
}

TEST(CarbonTEC, Conversions) {
  // memcpy copies the UInt16's bytes as stored, so utf16e9 is code unit 0x00E9 in host byte order,
  // which is the output expected from kTextEncodingUnicodeDefault.
  std::string utf16e9 = std::string("\0\0", 2);
  UInt16 eAcute = 0x00E9;
  std::memcpy(&utf16e9[0], &eAcute, 2);
  struct Case {
    const char* what;
    TextEncoding from, to;
    std::string in, out;
  } cases[] = {
      {"Mac Roman to UTF-8", kTextEncodingMacRoman, kUTF8, "Caf\x8E", "Caf\xC3\xA9"},
      {"UTF-8 to Mac Roman", kUTF8, kTextEncodingMacRoman, "\xE2\x80\xA2", "\xA5"},
      {"Latin 1 to UTF-16", kTextEncodingISOLatin1, kTextEncodingUnicodeDefault, "\xE9", utf16e9},
      {"Latin 2 to UTF-8", kTextEncodingISOLatin2, kUTF8, "\xB1", "\xC4\x85"},
      {"Latin 5 to UTF-8", kTextEncodingISOLatin5, kUTF8, "\xFD", "\xC4\xB1"},
      {"Windows 1252 euro", kTextEncodingWindowsLatin1, kUTF8, "\x80", "\xE2\x82\xAC"},
      {"Shift-JIS keeps ASCII", kTextEncodingShiftJIS, kUTF8, "A\\~\x83\x41", "A\\~\xE3\x82\xA2"},
      {"variant 3 of UTF-8", kTextEncodingMacRoman, CreateTextEncoding(0x100, 3, 2), "\x8E", "\xC3\xA9"},
      {"empty input", kTextEncodingMacRoman, kUTF8, "", ""},
  };
  // Every case must return noErr and consume its whole input; the empty case shows a zero-length
  // conversion is not an error, and the Shift-JIS case shows backslash and tilde passing through
  // unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = convert(c.from, c.to, c.in);
    EXPECT_EQ(r.status, noErr);
    EXPECT_EQ(r.consumed, c.in.size());
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(CarbonTEC, FailuresStopAtTheTrouble) {
  struct Case {
    const char* what;
    TextEncoding from, to;
    std::string in;
    size_t outSize;
    OSStatus status;
    ByteCount consumed;
    std::string out;
  } cases[] = {
      {"unmappable in Mac Roman", kUTF8, kTextEncodingMacRoman, "ab\xE3\x82\xA2z", 64, kTECUnmappableElementErr, 2,
       "ab"},
      {"malformed UTF-8", kUTF8, kTextEncodingMacRoman, "ok\xFF", 64, kTextMalformedInputErr, 2, "ok"},
      {"undefined in Windows 1252", kTextEncodingWindowsLatin1, kUTF8, "a\x81", 64, kTextUndefinedElementErr, 1,
       "a"},
      {"output full", kTextEncodingMacRoman, kUTF8, "ab\x8E\x8E", 4, kTECOutputBufferFullStatus, 3,
       "ab\xC3\xA9"},
      {"no room at all", kTextEncodingMacRoman, kUTF8, "\x8E", 1, kTECOutputBufferFullStatus, 0, ""},
  };
  // For "output full", four bytes of room take 'a', 'b' and the two UTF-8 bytes of the first 0x8E,
  // so consumed is 3; with one byte the first character's two bytes do not fit and nothing is
  // consumed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = convert(c.from, c.to, c.in, c.outSize);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(CarbonTEC, CharacterSplitAcrossCalls) {
  TECObjectRef tec = nullptr;
  ASSERT_EQ(TECCreateConverter(&tec, kUTF8, kTextEncodingMacRoman), noErr);
  UInt8 out[8];
  ByteCount in = 0, written = 0;
  // The lone lead byte 0xC3 is counted as consumed but held in the converter, so only 'a' is
  // written.
  ASSERT_EQ(TECConvertText(tec, (ConstTextPtr) "a\xC3", 2, &in, out, sizeof out, &written), noErr);
  EXPECT_EQ(in, 2u);
  EXPECT_EQ(written, 1u);
  // The continuation byte completes the held character, which comes out as the single Mac Roman
  // byte 0x8E.
  ASSERT_EQ(TECConvertText(tec, (ConstTextPtr) "\xA9", 1, &in, out, sizeof out, &written), noErr);
  EXPECT_EQ(in, 1u);
  ASSERT_EQ(written, 1u);
  EXPECT_EQ(out[0], 0x8E);
  // Nothing is held any longer, so the flush writes nothing and succeeds.
  ASSERT_EQ(TECFlushText(tec, out, sizeof out, &written), noErr);
  EXPECT_EQ(written, 0u);

  // A dangling lead byte is reported by the flush, and cleared by a reset.
  ASSERT_EQ(TECConvertText(tec, (ConstTextPtr) "\xE3\x82", 2, &in, out, sizeof out, &written), noErr);
  EXPECT_EQ(TECFlushText(tec, out, sizeof out, &written), kTECIncompleteElementErr);
  ASSERT_EQ(TECConvertText(tec, (ConstTextPtr) "\xE3", 1, &in, out, sizeof out, &written), noErr);
  // Clearing the context discards the held lead byte, so the next flush reports no error.
  ASSERT_EQ(TECClearConverterContextInfo(tec), noErr);
  EXPECT_EQ(TECFlushText(tec, out, sizeof out, &written), noErr);
  ASSERT_EQ(TECDisposeConverter(tec), noErr);
}

TEST(CarbonTEC, ConverterHandles) {
  // tec starts non-null so the test can see a failed create store nullptr.
  TECObjectRef tec = reinterpret_cast<TECObjectRef>(1);
  // Encoding 0x7777 has no conversion path, and Mac Roman to UTF-32 is refused the same way.
  EXPECT_EQ(TECCreateConverter(&tec, 0x7777, kUTF8), kTECNoConversionPathErr);
  EXPECT_EQ(tec, nullptr);
  EXPECT_EQ(TECCreateConverter(&tec, kTextEncodingMacRoman, CreateTextEncoding(0x100, 0, kUnicodeUTF32Format)),
            kTECNoConversionPathErr);
  // A null pointer for the converter is a parameter error.
  EXPECT_EQ(TECCreateConverter(nullptr, 0, kUTF8), paramErr);
  ASSERT_EQ(TECCreateConverter(&tec, kTextEncodingMacRoman, kUTF8), noErr);
  ASSERT_EQ(TECDisposeConverter(tec), noErr);
  // A second dispose gives paramErr, and converting with the disposed converter is refused in the
  // same way.
  EXPECT_EQ(TECDisposeConverter(tec), paramErr);
  ByteCount in = 0, written = 0;
  UInt8 out[4];
  EXPECT_EQ(TECConvertText(tec, (ConstTextPtr) "a", 1, &in, out, sizeof out, &written), paramErr);
}

TEST(CarbonTEC, ScriptAndApplicationEncodings) {
  const TextEncoding utf8 = CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicodeUTF8Format);
  // With no application encoding set, the application encoding is UTF-8, and the system script
  // upgrades to it as well.
  EXPECT_EQ(GetApplicationTextEncoding(), utf8);  // the system encoding
  TextEncoding e = 0xFFFF;
  ASSERT_EQ(UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare, kTextRegionDontCare, nullptr, &e),
            noErr);
  EXPECT_EQ(e, utf8);
  // smCurrentScript follows the application encoding once one is set; setting kTextEncodingUnknown
  // brings UTF-8 back.
  ZKISetApplicationTextEncoding(kTextEncodingShiftJIS);
  ASSERT_EQ(UpgradeScriptInfoToTextEncoding(smCurrentScript, kTextLanguageDontCare, kTextRegionDontCare, nullptr, &e),
            noErr);
  EXPECT_EQ(e, (TextEncoding)kTextEncodingShiftJIS);
  ZKISetApplicationTextEncoding(kTextEncodingUnknown);
  EXPECT_EQ(GetApplicationTextEncoding(), utf8);
  // smRoman gives Mac Roman whatever the application setting; script 99 has no encoding, and a
  // null result pointer gives paramErr.
  ASSERT_EQ(UpgradeScriptInfoToTextEncoding(smRoman, 0, 0, nullptr, &e), noErr);
  EXPECT_EQ(e, (TextEncoding)kTextEncodingMacRoman);
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(99, 0, 0, nullptr, &e), kTECNoConversionPathErr);
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(0, 0, 0, nullptr, nullptr), paramErr);
}

}  // namespace
