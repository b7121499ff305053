// Header keywords, the text converter they make, validity and the reader's
// life cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PPDFile.h"
#include "Settings.h"
#include "TextConverter.h"
#include "reader_support.h"

using reader_test::Reader;
using reader_test::TextStream;

namespace {

// Feeds every line of `text` to ParsePSKeywords as the parse loop does: the
// line's keyword first, then the rest of the line, with the text as the
// current stream for values that go on over several lines.
void Feed(Reader& reader, const std::string& text) {
  // The stream is given to the reader so a value running past its line can read on. It is cleared
  // at the end because the local TextStream dies when Feed returns.
  TextStream file(text);
  reader.SetCurrentStream(&file.stream());
  char line[256];
  for (;;) {
    bool ended = file.stream().GetLine(line);
    // Stops only at the end of the text: an empty line while the stream is still good is a blank
    // line inside the text, and it is fed on.
    if (!ended && line[0] == 0 && !file.stream().Good()) break;
    PPDStream rest(line, (long)std::strlen(line));
    char keyword[256];
    // NextToken splits the keyword off at a blank, tab or colon and leaves the rest of the line in
    // rest; a line without a token is skipped.
    if (PPDX::NextToken(rest, keyword, " \t:", true)) {
      // ParsePSKeywords returns nullptr for every line fed here, header keywords and others such
      // as *NickName alike.
      EXPECT_EQ(nullptr, reader.ParsePSKeywords(rest, keyword));
    }
  }
  reader.SetCurrentStream(nullptr);
}

// The saved text of a header value that has no accessor.
std::string SavedText(Reader& reader, SInt32 id) {
  Settings settings;
  EXPECT_TRUE(reader.Save(settings));
  CString* text = GetSettingsString(settings, kPPDXSettingsTag, id);
  std::string result = text ? std::string((const char*)*text) : std::string("<none>");
  delete text;
  return result;
}

std::string Value(const char* text) { return text ? std::string(text) : std::string("<none>"); }

TEST(ReaderHeader, ReadsTheSixKeywords) {
  Reader reader;
  Feed(reader,
       "*PPD-Adobe: \"4.3\"\n"
       "*FormatVersion: \"4.3\"\n"
       "*FileVersion: \"1.2\"\n"
       "*LanguageVersion:  English \t\r\n"
       "*LanguageEncoding: ISOLatin1\n"
       "*PCFileName: \"ZKTV5000.PPD\"\n"
       "*ModelName: \"ZKI Tovak 5000\"\n"
       "*NickName: \"Other keywords are left alone\"\n");
  EXPECT_STREQ("ZKTV5000.PPD", reader.PCFileName());
  EXPECT_STREQ("ZKI Tovak 5000", reader.ModelName());
  // The blanks, tab and carriage return after English are dropped from the value.
  EXPECT_STREQ("English", reader.LanguageVersion());
  EXPECT_STREQ("ISOLatin1", reader.LanguageEncoding());
  EXPECT_EQ("4.3", SavedText(reader, kPPDXSettingsFormatVersionID));
  EXPECT_EQ("1.2", SavedText(reader, kPPDXSettingsFileVersionID));
  ASSERT_NE(nullptr, reader.GetTextConverter());
  // The input encoding of the converter follows *LanguageEncoding, and its output encoding is the
  // one the reader reports for its strings.
  EXPECT_EQ(0x201u, reader.GetTextConverter()->GetInputEncoding());
  EXPECT_EQ(reader.GetTextConverter()->GetOutputEncoding(), reader.GetStringTextEncoding());
}

TEST(ReaderHeader, ValuesAreReplacedOnlyByPresentValues) {
  // An empty quoted value keeps A, but an unquoted one sets ModelName to an empty string and loses
  // the *PCFileName line after it. The long line is cut at 255 bytes; "*ModelName: \"" takes 13 of
  // them, so 242 m's remain, and as with a quoted value over two lines only that first line is
  // kept.
  struct {
    const char* name;
    std::string lines;
    std::string model;
    std::string pcFileName;
  } const cases[] = {
      {"later_value_replaces", "*ModelName: \"A\"\n*ModelName: \"B\"\n", "B", "<none>"},
      {"empty_value_keeps_old", "*ModelName: \"A\"\n*ModelName: \"\"\n", "A", "<none>"},
      {"unquoted_value_is_empty_and_eats_next_line",
       "*ModelName: ZKI Tovak\n\n*PCFileName: \"LOST.PPD\"\n*Next: x\n", "", "<none>"},
      {"value_over_two_lines_keeps_first_line", "*ModelName: \"ZKI\nTovak\"\n*PCFileName: \"X.PPD\"\n", "ZKI",
       "X.PPD"},
      // Lines hold at most 255 bytes: the rest of a longer line comes as the
      // next line, which a value without closing quote goes on to.
      {"long_line_goes_on_as_next_line", "*ModelName: \"" + std::string(300, 'm') + "\"\n",
       std::string(255 - 13, 'm'), "<none>"},
      {"keyword_without_colon_space", "*PCFileName:\"T.PPD\"\n", "<none>", "T.PPD"},
      {"never_seen", "*NickName: \"x\"\n", "<none>", "<none>"},
  };
  // A new Reader per case, so no value carries over from the case before.
  for (const auto& c : cases) {
    Reader reader;
    Feed(reader, c.lines);
    EXPECT_EQ(c.model, Value(reader.ModelName())) << c.name;
    EXPECT_EQ(c.pcFileName, Value(reader.PCFileName())) << c.name;
  }
}

TEST(ReaderHeader, ConverterNeedsBothLanguageKeywordsAndFollowsThem) {
  Reader reader;
  // Before both language keywords have been seen there is no converter and the string encoding is
  // 0.
  EXPECT_EQ(nullptr, reader.GetTextConverter());
  EXPECT_EQ(0u, reader.GetStringTextEncoding());

  Feed(reader, "*LanguageEncoding: ISOLatin1\n");
  EXPECT_EQ(nullptr, reader.GetTextConverter());

  Feed(reader, "*LanguageVersion: English\n");
  ASSERT_NE(nullptr, reader.GetTextConverter());
  EXPECT_EQ(0x201u, reader.GetTextConverter()->GetInputEncoding());

  // Reading either again makes a new converter from the new values.
  Feed(reader, "*LanguageEncoding: ISOLatin2\n");
  ASSERT_NE(nullptr, reader.GetTextConverter());
  EXPECT_EQ(0x202u, reader.GetTextConverter()->GetInputEncoding());
  Feed(reader, "*LanguageVersion: Polish\n");
  ASSERT_NE(nullptr, reader.GetTextConverter());
  EXPECT_STREQ("Polish", reader.GetTextConverter()->GetLanguageVersion());
  // Changing the language keeps the encoding that was read before it.
  EXPECT_EQ(0x202u, reader.GetTextConverter()->GetInputEncoding());

  // A language line without a value changes nothing.
  Feed(reader, "*LanguageVersion:\n");
  EXPECT_STREQ("Polish", reader.LanguageVersion());
}

TEST(ReaderHeader, TranslationsConvertThroughTheReadersConverter) {
  Reader reader;
  Feed(reader, "*LanguageVersion: French\n*LanguageEncoding: ISOLatin1\n");
  ASSERT_NE(nullptr, reader.GetTextConverter());
  // <E9> is a hex byte in PPD text, so "Caf" plus one character gives length 4, and with Latin-1
  // input it becomes the character 0xE9.
  CFStringRef text = reader.GetTextConverter()->ConvertToCFString("Caf<E9>", 0);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(4, CFStringGetLength(text));
  EXPECT_EQ(0xE9, CFStringGetCharacterAtIndex(text, 3));
  CFRelease(text);
}

// ---------------------------------------------------------------------------
// Validity and life cycle

TEST(ReaderState, ValidityFollowsFlagAndErrors) {
  {
    // A fresh reader has no name list, so its printer is accepted, and no error list, so
    // IsValidPPD follows the flag alone.
    Reader fresh;  // no first-line test passed
    EXPECT_FALSE(fresh.IsValidPPD());
    EXPECT_TRUE(fresh.IsValidPrinterName());
    EXPECT_EQ(nullptr, fresh.GetErrors());
    fresh.SetValidPPD(true);
    EXPECT_TRUE(fresh.IsValidPPD());  // no error list at all
  }
  struct {
    const char* name;
    bool allFatal;
    std::vector<bool> errors;  // fatal flag of each recorded error
    bool valid;
  } const cases[] = {
      {"no_errors", false, {}, true},
      {"non_fatal_only", false, {false, false}, true},
      {"one_fatal", false, {false, true}, false},
      {"all_fatal_and_no_errors", true, {}, true},
      {"all_fatal_and_a_non_fatal_error", true, {false}, false},
  };
  // With the flag set, a reader is valid only while no recorded error counts as fatal;
  // AllErrorsFatal(true) makes every error count, so a single non-fatal one is already enough to
  // invalidate it.
  for (const auto& c : cases) {
    Reader reader;
    reader.SetValidPPD(true);
    reader.AllErrorsFatal(c.allFatal);
    EXPECT_EQ(c.allFatal, reader.AllErrorsFatal());
    for (bool fatal : c.errors) reader.AddError(new PPDXErrorObj(kPPDXErrorNoControl, fatal));
    EXPECT_EQ(c.valid, reader.IsValidPPD()) << c.name;
    // Every added error is kept, fatal or not.
    if (!c.errors.empty()) {
      EXPECT_EQ(c.errors.size(), reader.GetErrors()->Count()) << c.name;
    }
  }
}

// Counts its own destruction so the test can see which Release call deleted the object.
class CountingReader : public Reader {
 public:
  explicit CountingReader(int* destroyed) : mDestroyed(destroyed) {}
  ~CountingReader() override { ++*mDestroyed; }

 private:
  int* mDestroyed;
};

TEST(ReaderState, ReleaseDeletesWhenTheCountFalls) {
  int destroyed = 0;
  PPDX* fresh = new CountingReader(&destroyed);
  // Release returns 1 when it deleted the object and 0 otherwise; an object that was never
  // retained goes on its first Release.
  EXPECT_EQ(1, fresh->Release());  // nobody retained it
  EXPECT_EQ(1, destroyed);

  PPDX* shared = new CountingReader(&destroyed);
  EXPECT_EQ(shared, shared->Retain());
  shared->Retain();
  // After two Retains the first Release only lowers the count and the second deletes.
  EXPECT_EQ(0, shared->Release());
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(1, shared->Release());
  EXPECT_EQ(2, destroyed);
}

TEST(ReaderState, ManagerVersion) { EXPECT_EQ(9, PPDX::PPDXManagerVersion()); }

TEST(ReaderState, BuildFromURLMakesTheFileAndAnEmptyErrorList) {
  std::string path = reader_test::DataPath("header.ppd");
  reader_test::CFHolder<CFURLRef> url(reader_test::MakeURL(path));
  // Building from a URL only sets up the file and an empty error list: without a parse IsValidPPD
  // stays false and no header value is read.
  Reader reader(url.get(), nullptr);
  ASSERT_NE(nullptr, reader.GetPPDFile());
  EXPECT_TRUE(reader.GetPPDFile()->exists());
  char name[64];
  reader.GetPPDFile()->getFileName(name);
  EXPECT_STREQ("header.ppd", name);
  ASSERT_NE(nullptr, reader.GetErrors());
  EXPECT_TRUE(reader.GetErrors()->Empty());
  EXPECT_TRUE(reader.IsValidPrinterName());  // no names to check against
  EXPECT_FALSE(reader.IsValidPPD());          // nothing parsed
  // The body is not read by the base.
  EXPECT_EQ(nullptr, reader.PCFileName());
}

TEST(ReaderState, BuildFromMissingFileLeavesAFileThatDoesNotExist) {
  reader_test::CFHolder<CFURLRef> url(reader_test::MakeURL("/nonexistent/dir/missing.ppd"));
  // A missing path still yields a PPDFile, which reports that it does not exist, along with an
  // error list.
  Reader reader(url.get(), nullptr);
  ASSERT_NE(nullptr, reader.GetPPDFile());
  EXPECT_FALSE(reader.GetPPDFile()->exists());
  EXPECT_NE(nullptr, reader.GetErrors());
}

}  // namespace
