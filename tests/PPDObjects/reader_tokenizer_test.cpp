// The tokenizer every PPD parser reads its fields with.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "reader_support.h"

using reader_test::TextStream;

namespace {

// Separator sets handed to NextToken. Per the cases, a token ends at the first character in its
// set, and that one separator is consumed. A line feed also ends a token even when it is not in
// the set.
const char* const kKeyword = " \t:";     // a line's keyword
const char* const kField = "/:";         // a name before its translation
const char* const kWord = "|:\"";        // flag and kind words
const char* const kRestOfLine = "\n\r";  // *LanguageVersion and the like

// `separators` may be null, and then the token runs to the line end. `strip` trims blanks and tabs
// from both ends after the read. `result` is NextToken's return, and `token` is the C string left
// in the buffer, empty when the return is false.
struct TokenCase {
  const char* name;
  std::string input;
  const char* separators;
  bool strip;
  bool result;
  std::string token;
  std::string rest;  // what the stream still holds afterwards
};

// Builds the long inputs and outputs for the 255-character cases.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Tokens are capped at 255 characters, and the characters past the cap stay unread. In the last
// row, 10 blanks and 245 d's are read, stripping leaves the 245 d's, and 45 d's remain. At exactly
// 255 characters the separator after them is not consumed, while at 254 it is.
const TokenCase kTokenCases[] = {
    {"keyword_ends_at_colon_which_is_consumed", "*ModelName: \"X\"", kKeyword, true, true, "*ModelName",
     " \"X\""},
    {"keyword_ends_at_blank", "*OpenUI *Duplex/Two Sided: PickOne", kKeyword, true, true, "*OpenUI",
     "*Duplex/Two Sided: PickOne"},
    {"leading_separator_is_not_skipped", "  Foo: x", kKeyword, true, false, "", " Foo: x"},
    {"separator_at_read_position_gives_false", ":rest", kField, false, false, "", "rest"},
    {"field_ends_at_slash", "Name/Translation:True", kField, true, true, "Name", "Translation:True"},
    {"word_ends_at_bar", "True|App\"", kWord, true, true, "True", "App\""},
    {"word_ends_at_quote", "Scrollpane\"x", kWord, true, true, "Scrollpane", "x"},
    {"tab_is_a_separator", "A\tB", " \t", false, true, "A", "B"},
    {"null_separators_run_to_line_feed", "a b:c/d\nnext", nullptr, false, true, "a b:c/d", "next"},
    {"line_feed_ends_token_with_separators", "abc\ndef", kField, false, true, "abc", "def"},
    {"cr_lf_ends_token_and_cr_is_dropped", "abc\r\ndef", nullptr, false, true, "abc", "def"},
    {"lone_cr_ends_token", "abc\rdef", nullptr, false, true, "abc", "def"},
    {"cr_before_cr_is_a_lone_cr", "abc\r\r\n", nullptr, false, true, "abc", "\r\n"},
    {"cr_at_end_of_stream", "abc\r", nullptr, false, true, "abc", ""},
    {"token_at_end_of_stream", "abc", kKeyword, false, true, "abc", ""},
    {"empty_stream", "", kKeyword, false, false, "", ""},
    {"empty_line", "\nabc", nullptr, false, false, "", "abc"},
    {"strip_removes_blanks_and_tabs", " \t English \t", kRestOfLine, true, true, "English", ""},
    {"strip_without_separators", "  ab c\t\nx", nullptr, true, true, "ab c", "x"},
    {"no_strip_keeps_blanks", " Two Sided :x", kField, false, true, " Two Sided ", "x"},
    {"stripped_to_nothing_still_true", "   \t", kRestOfLine, true, true, "", ""},
    {"token_of_300_gives_255", Repeat('a', 300), nullptr, false, true, Repeat('a', 255), Repeat('a', 45)},
    {"255th_character_ends_token_before_separator", Repeat('b', 255) + ":x", kKeyword, false, true,
     Repeat('b', 255), ":x"},
    {"254_characters_then_separator", Repeat('c', 254) + ":x", kKeyword, false, true, Repeat('c', 254), "x"},
    {"stripped_after_cut", Repeat(' ', 10) + Repeat('d', 290), nullptr, true, true, Repeat('d', 245),
     Repeat('d', 45)},
};

// Cases print as their names (test listings and failures).
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

// Runs ReadsExactly once per row of kTokenCases.
class NextTokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTable, ReadsExactly) {
  const TokenCase& c = GetParam();
  TextStream in(c.input);
  char out[256];
  // The 'Z' fill makes the C-string check below prove that NextToken wrote a terminator, including
  // on a false return.
  std::memset(out, 'Z', sizeof(out));
  // NextToken is called through the class without a reader object; it works only on the stream and
  // buffer it is given.
  EXPECT_EQ(c.result, PPDX::NextToken(in.stream(), out, c.separators, c.strip));
  EXPECT_EQ(c.token, std::string(out));
  // Rest drains the stream, so the comparison shows exactly how far NextToken read.
  EXPECT_EQ(c.rest, in.Rest());
}

INSTANTIATE_TEST_SUITE_P(Reader, NextTokenTable, ::testing::ValuesIn(kTokenCases),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

// A null buffer is refused before anything is read, so the stream is left whole.
TEST(ReaderTokenizer, NullBufferGivesFalseAndReadsNothing) {
  TextStream in("abc");
  EXPECT_FALSE(PPDX::NextToken(in.stream(), nullptr, kKeyword, true));
  EXPECT_EQ("abc", in.Rest());
}

// Each call resumes where the previous one stopped, because each consumes its ending separator.
// This is the order a definition line's fields are read in.
TEST(ReaderTokenizer, SuccessiveFieldsOfADefinitionLine) {
  // *%ZKIGroupName as the parser reads it: keyword, name, translation, words.
  TextStream in("*%ZKIGroupName Finishing/Finishing Options:True|App");
  char out[256];
  ASSERT_TRUE(PPDX::NextToken(in.stream(), out, kKeyword, true));
  EXPECT_STREQ("*%ZKIGroupName", out);
  ASSERT_TRUE(PPDX::NextToken(in.stream(), out, kField, true));
  EXPECT_STREQ("Finishing", out);
  // With only ":" as separator and no strip, the blank inside "Finishing Options" is kept.
  ASSERT_TRUE(PPDX::NextToken(in.stream(), out, ":", false));
  EXPECT_STREQ("Finishing Options", out);
  ASSERT_TRUE(PPDX::NextToken(in.stream(), out, kWord, true));
  EXPECT_STREQ("True", out);
  ASSERT_TRUE(PPDX::NextToken(in.stream(), out, kWord, true));
  EXPECT_STREQ("App", out);
  // Once the stream is exhausted, a further call returns false.
  EXPECT_FALSE(PPDX::NextToken(in.stream(), out, kWord, true));
}

// Both helpers rewrite the string in place, one trimming from the front and one from the back.
TEST(ReaderTokenizer, StripHelpers) {
  struct {
    const char* in;
    const char* leading;
    const char* trailing;
  } const cases[] = {
      {"  \tab c \t ", "ab c \t ", "  \tab c"},
      {"abc", "abc", "abc"},
      {" \t ", "", ""},
      {"", "", ""},
      {"\na\n", "\na\n", "\na\n"},  // only blanks and tabs go
  };
  for (const auto& c : cases) {
    // The inputs are copied into 32-byte buffers, so every case must stay under 32 characters
    // including the terminator.
    char a[32], b[32];
    std::strcpy(a, c.in);
    std::strcpy(b, c.in);
    PPDX::StripLeadingWhiteSpace(a);
    PPDX::StripTrailingWhiteSpace(b);
    EXPECT_STREQ(c.leading, a) << "input [" << c.in << "]";
    EXPECT_STREQ(c.trailing, b) << "input [" << c.in << "]";
  }
  // Both helpers must accept a null pointer without touching memory.
  PPDX::StripLeadingWhiteSpace(nullptr);
  PPDX::StripTrailingWhiteSpace(nullptr);
}

}  // namespace
