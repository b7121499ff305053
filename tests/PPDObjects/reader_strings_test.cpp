// Quoted values and PostScript code, including values that go on over the
// following lines of the file.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "reader_support.h"

using reader_test::Reader;
using reader_test::TextStream;

namespace {

// Each row feeds both string readers: `line` is the stream handed to the call, `file` becomes the
// reader's current stream and supplies continuation lines, `size` is the capacity passed, `result`
// the expected return, and `next` the line GetLine yields afterwards, which shows how much of the
// file the reader consumed. For PostScript rows `bytes` is compared over exactly `result` bytes.
struct StringCase {
  const char* name;
  std::string line;   // the rest of the current line, after its keyword
  std::string file;   // the lines of the file that follow it
  unsigned long size;
  unsigned long result;
  std::string bytes;  // the first `result` bytes written (or the C string when 0)
  std::string next;   // the next line the file then gives
};

// Cases print as their names (test listings and failures).
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

// Builds a string of exactly n bytes so embedded NULs survive, which constructing from the literal
// alone would not allow. For example, Bytes("abc\0def\0", 8) keeps both NUL-ended pieces.
std::string Bytes(const char* text, size_t n) { return std::string(text, n); }

// ---------------------------------------------------------------------------
// GetQuotedString

const StringCase kQuotedCases[] = {
    {"value_between_quotes", " \"ZK Tovak 5000\"", "*Next\n", 256, 14, Bytes("ZK Tovak 5000\0", 14), "*Next"},
    {"blanks_before_quote_are_skipped", "  \"4.3\"", "", 256, 4, Bytes("4.3\0", 4), ""},
    {"text_before_quote_is_skipped", "junk\"v\" more", "", 256, 2, Bytes("v\0", 2), ""},
    {"empty_value", " \"\"", "*Next\n", 256, 0, "", "*Next"},
    {"cut_at_size_minus_one", " \"abcdef\"", "", 4, 3, Bytes("abc\0", 4), ""},
    {"exactly_size_minus_one_is_a_cut", " \"abc\"", "", 4, 3, Bytes("abc\0", 4), ""},
    {"fits_with_one_to_spare", " \"abc\"", "", 5, 4, Bytes("abc\0", 4), ""},
    {"continues_to_closing_quote", " \"abc", "def\"\n*Next\n", 256, 8, Bytes("abc\0def\0", 8), "*Next"},
    {"continues_over_several_lines", " \"a", "b\nc\"\n*Next\n", 256, 6, Bytes("a\0b\0c\0", 6), "*Next"},
    {"empty_lines_are_skipped", " \"ab", "\n\r\n\ncd\"\n*Next\n", 256, 6, Bytes("ab\0cd\0", 6), "*Next"},
    {"cr_line_ends_in_the_file", " \"ab", "cd\"\r*Next\r", 256, 6, Bytes("ab\0cd\0", 6), "*Next"},
    {"star_line_ends_value_and_is_lost", " \"abc", "*NickName: \"x\"\n*Next\n", 256, 4, Bytes("abc\0", 4),
     "*Next"},
    {"no_quotes_gives_empty_and_eats_next_line", " ZK Tovak", "\n*NickName: \"x\"\n*Next\n", 256, 1,
     Bytes("\0", 1), "*Next"},
    {"no_quotes_takes_next_line_up_to_a_quote", " bare", "text\" tail\n*Next\n", 256, 6,
     Bytes("\0text\0", 6), "*Next"},
    {"end_of_file_inside_value", " \"abc", "def\n", 256, 0, "abc", ""},
    {"end_of_file_without_next_line", " \"abc", "", 256, 0, "abc", ""},
    {"cut_on_a_continuation_line", " \"abc", "defgh\"\nmore\"\n", 6, 5, Bytes("abc\0d\0", 6), "more\""},
    {"cut_at_the_line_break", " \"abcd", "ef\"\n*Next\n", 6, 5, Bytes("abcd\0\0", 6), "*Next"},
};

// Runs ReadsExactly once per row of kQuotedCases; the instantiation below names each test after
// its row.
class QuotedStringTable : public ::testing::TestWithParam<StringCase> {};

// Per the table, each line's share of a quoted value is ended by a NUL, and the return counts
// those NULs: " \"abc" then "def\"" gives "abc\0def\0" and 8. A value that reaches size-1 bytes is
// cut and returns size-1 without counting its terminator (size 4, "abc" gives 3). With a byte to
// spare, the count includes it (size 5 gives 4). End of file before the closing quote returns 0.
TEST_P(QuotedStringTable, ReadsExactly) {
  const StringCase& c = GetParam();
  Reader reader;
  TextStream file(c.file);
  TextStream line(c.line);
  // Continuation lines come only from the stream installed here. With no stream installed, an
  // unclosed value reads as missing (see WithoutBufferOrStream).
  reader.SetCurrentStream(&file.stream());
  // Eight spare bytes pre-filled with 'Z' let the loop below catch any write at or past `size`.
  std::vector<char> out(c.size + 8, 'Z');
  unsigned long n = reader.GetQuotedString(line.stream(), out.data(), c.size);
  EXPECT_EQ(c.result, n);
  // A non-zero return is checked over the whole expected span, embedded NULs and terminator
  // included.
  if (n != 0) {
    // The bytes the value occupies, its terminator included.
    EXPECT_EQ(c.bytes, std::string(out.data(), c.bytes.size()));
  } else {
    // On a 0 return no span is promised, so only the C string left in the buffer is compared; for
    // an end of file inside the value, that is "abc".
    EXPECT_EQ(c.bytes, std::string(out.data()));
  }
  // Nothing is written past the buffer.
  for (size_t i = c.size; i < out.size(); ++i) EXPECT_EQ('Z', out[i]) << "byte " << i;
  // Shows how much of the file the reader consumed. A star line that ends a value is read and
  // dropped, so the next line seen is "*Next".
  EXPECT_EQ(c.next, file.NextLine());
}

// The name generator uses each row's name as the test name, so names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reader, QuotedStringTable, ::testing::ValuesIn(kQuotedCases),
                         [](const ::testing::TestParamInfo<StringCase>& info) { return info.param.name; });

// A null buffer gives 0 even when the value is complete on its line.
TEST(ReaderQuotedString, WithoutBufferOrStream) {
  Reader reader;
  TextStream line(" \"abc\"");
  EXPECT_EQ(0u, reader.GetQuotedString(line.stream(), nullptr, 256));

  // Outside a parse there is no stream to continue on: the value is missing.
  TextStream open(" \"abc");
  char out[256];
  // No current stream has been set on this reader, so the unclosed value cannot continue and the
  // call returns 0.
  EXPECT_EQ(0u, reader.GetQuotedString(open.stream(), out, 256));
}

// ---------------------------------------------------------------------------
// GetPostscriptString

const StringCase kPostscriptCases[] = {
    {"code_on_one_line", " \"<</Duplex true>> setpagedevice\"", "*Next\n", 4096, 31,
     "<</Duplex true>> setpagedevice\n", "*Next"},
    {"empty_code", " \"\"", "*Next\n", 4096, 0, "", "*Next"},
    {"no_quote_reads_no_further_line", " none", "*Next\n", 4096, 0, "", "*Next"},
    {"code_over_lines", " \"", "  1 dict begin\n\n  end\"\n*End\n", 4096, 22, "\n  1 dict begin\n  end\n",
     "*End"},
    {"comment_lines_give_their_rest", " \"a", "*% note\nb\"\n*End\n", 4096, 10, "a\n note\nb\n", "*End"},
    {"comment_line_may_close_the_code", " \"a", "*%b\" tail\n*End\n", 4096, 4, "a\nb\n", "*End"},
    {"star_line_ends_code_and_is_lost", " \"abc", "*Other: x\n*Next\n", 4096, 4, "abc\n", "*Next"},
    {"end_of_file_ends_code", " \"abc", "def\n", 4096, 8, "abc\ndef\n", ""},
    {"empty_lines_are_dropped", " \"a", "\n\nb\"\n", 4096, 4, "a\nb\n", ""},
    {"crlf_file", " \"a", "b\r\nc\"\r\n*End\r\n", 4096, 6, "a\nb\nc\n", "*End"},
    {"cut_on_the_first_line", " \"abcdef\"", "*Next\n", 4, 4, "abc\n", "*Next"},
    {"cut_on_a_continuation_line", " \"ab", "cdefg\nmore\"\n*End\n", 6, 6, "ab\ncd\n", "more\""},
};

// Runs FixedBufferReadsExactly once per row of kPostscriptCases.
class PostscriptTable : public ::testing::TestWithParam<StringCase> {};

// Per the table, each line of code is appended with a line feed, leading blanks are kept, and
// empty lines are dropped. A "*%" line contributes its text after the "*%". A cut keeps size-1
// bytes plus a line feed and reads no further line. For example, size 6 over "ab", "cdefg" gives
// "ab\ncd\n" and leaves "more\"" unread.
TEST_P(PostscriptTable, FixedBufferReadsExactly) {
  const StringCase& c = GetParam();
  Reader reader;
  TextStream file(c.file);
  TextStream line(c.line);
  reader.SetCurrentStream(&file.stream());
  std::vector<char> out(c.size + 8, 'Z');
  unsigned long n = reader.GetPostscriptString(line.stream(), out.data(), c.size);
  EXPECT_EQ(c.result, n);
  // Only the first n bytes are compared, since the fixed form is not checked for a terminator.
  EXPECT_EQ(c.bytes, std::string(out.data(), n));
  for (size_t i = c.size; i < out.size(); ++i) EXPECT_EQ('Z', out[i]) << "byte " << i;
  EXPECT_EQ(c.next, file.NextLine());
}

INSTANTIATE_TEST_SUITE_P(Reader, PostscriptTable, ::testing::ValuesIn(kPostscriptCases),
                         [](const ::testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST(ReaderPostscript, GrowingFormMatchesFixedFormOnShortCode) {
  // The vector form grows as needed, so every row that fits in 4096 bytes must match the fixed
  // form byte for byte.
  for (const StringCase& c : kPostscriptCases) {
    if (c.size != 4096) continue;  // the cut cases differ on purpose
    Reader reader;
    TextStream file(c.file);
    TextStream line(c.line);
    reader.SetCurrentStream(&file.stream());
    std::vector<char> out;
    // The whole vector is compared below, so after the call it must hold exactly the code bytes
    // and nothing more.
    unsigned long n = reader.GetPostscriptString(line.stream(), out);
    EXPECT_EQ(c.result, n) << c.name;
    EXPECT_EQ(c.bytes, std::string(out.begin(), out.end())) << c.name;
    EXPECT_EQ(c.next, file.NextLine()) << c.name;
  }
}

// Code of 60 lines of 100 characters: 6060 bytes with the line feeds.
struct LongCode {
  std::string file;
  std::string expected;
  // Row i is 100 copies of one letter, cycling from 'A'. Only the last row carries the closing
  // quote. `expected` starts with a line feed because the keyword line " \"" contributes an empty
  // first piece.
  LongCode() {
    expected = "\n";
    for (int i = 0; i < 60; ++i) {
      std::string row(100, (char)('A' + i % 26));
      file += row + (i == 59 ? "\"\n" : "\n");
      expected += row + "\n";
    }
    file += "*Next\n";
  }
};

// The vector form keeps reading past the 4096 bytes the fixed form stops at, up to the closing
// quote on the last row.
TEST(ReaderPostscript, LongCodeIsNeverCut) {
  LongCode code;
  Reader reader;
  TextStream file(code.file);
  TextStream line(" \"");
  reader.SetCurrentStream(&file.stream());
  std::vector<char> out;
  unsigned long n = reader.GetPostscriptString(line.stream(), out);
  ASSERT_EQ(code.expected.size(), n);
  EXPECT_EQ(code.expected, std::string(out.begin(), out.end()));
  EXPECT_EQ("*Next", file.NextLine());
}

TEST(ReaderPostscript, FixedBufferStopsAtItsSizeAndReadsNoFurther) {
  LongCode code;
  Reader reader;
  TextStream file(code.file);
  TextStream line(" \"");
  reader.SetCurrentStream(&file.stream());
  std::vector<char> out(4096 + 16, 'Z');
  unsigned long n = reader.GetPostscriptString(line.stream(), out.data(), 4096);
  ASSERT_EQ(4096u, n);
  // The cut keeps expected's first 4095 bytes and ends them with a line feed. The return is
  // exactly 4096, and byte 4096 stays untouched.
  EXPECT_EQ(code.expected.substr(0, 4095) + "\n", std::string(out.data(), n));
  EXPECT_EQ('Z', out[4096]);
  // The line holding byte 4095 was the last one read.
  EXPECT_EQ(std::string(100, (char)('A' + 41 % 26)), file.NextLine());
}

TEST(ReaderPostscript, WithoutBufferOrStream) {
  Reader reader;
  TextStream line(" \"abc\"");
  // A null buffer gives 0, even for code closed on its own line.
  EXPECT_EQ(0u, reader.GetPostscriptString(line.stream(), nullptr, 4096));

  // Outside a parse the code ends with its first line.
  TextStream open(" \"abc");
  std::vector<char> out;
  // With no current stream, the vector form ends the code with the first line: " \"abc" yields
  // "abc\n", 4 bytes.
  EXPECT_EQ(4u, reader.GetPostscriptString(open.stream(), out));
  EXPECT_EQ("abc\n", std::string(out.begin(), out.end()));
}

}  // namespace
