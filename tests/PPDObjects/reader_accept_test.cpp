// The accepted-printer check: the *PCFileName value in the first 4096 bytes
// of the PPD against the bundle's list of accepted names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PPDFile.h"
#include "reader_support.h"

using reader_test::CFHolder;
using reader_test::MakeNames;
using reader_test::MakeURL;
using reader_test::Reader;
using reader_test::TempDir;

namespace {

// Two header lines, 40 bytes in all, that open every generated file; the padding arithmetic of the
// boundary cases counts from this length.
const std::string kHead = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n";

// A line of filler that makes the file `size` bytes long before `tail`.
std::string PadTo(size_t size, const std::string& head) {
  // Appends '%' until the text is one byte short of size, then a newline, so a shorter head comes
  // back exactly size bytes long and a head of size bytes or more comes back unchanged. With kHead
  // and size 4096: 40 bytes, 4055 '%', one '\n'.
  std::string text = head;
  while (text.size() + 1 < size) text += '%';
  if (text.size() < size) text += '\n';
  return text;
}

// name labels the failure output, content is written as the PPD, names becomes the accepted list,
// and accepted is what all three entry points must return.
struct AcceptCase {
  const char* name;
  std::string content;
  std::vector<std::string> names;
  bool accepted;
};

// prefix_of_the_value, case_matters and first_byte_differs together show that a name is accepted
// when it equals the leading bytes of the value exactly, case included.
std::vector<AcceptCase> Cases() {
  // entry is 28 bytes long and its value starts at its byte 14; the 4096 cases are placed by these
  // offsets.
  const std::string entry = "*PCFileName: \"ZKTV5000.PPD\"\n";
  // In name_ends_at_window_end the 21 x's fill window bytes 3 to 23 and ZKTV5000 takes bytes 24 to
  // 31, the last ones; with 22 x's it ends at byte 32, outside. keyword_across_4096 leaves 6
  // keyword bytes below 4096. name_across_4096 starts the value at 4094, so only two of its bytes
  // are inside. name_just_before_4096 starts entry at 4069, which puts the closing quote at 4095
  // and only the newline past the limit.
  std::vector<AcceptCase> cases = {
      {"exact_name", kHead + entry, {"ZKTV5000.PPD"}, true},
      {"any_name_of_the_list", kHead + entry, {"ZKTV3000.PPD", "ZKTV5000.PPD"}, true},
      {"prefix_of_the_value", kHead + entry, {"ZKTV5000"}, true},
      {"other_name", kHead + entry, {"ZKTV6000.PPD"}, false},
      {"first_byte_differs", kHead + entry, {"AKTV5000.PPD"}, false},
      {"case_matters", kHead + entry, {"zktv5000.ppd"}, false},
      {"empty_list", kHead + entry, {}, false},
      {"empty_name", kHead + entry, {""}, false},
      {"keyword_missing", kHead + "*ModelName: \"ZKTV5000.PPD\"\n", {"ZKTV5000.PPD"}, false},
      {"tab_and_blanks_after_keyword", kHead + "*PCFileName:\t   \"ZKTV5000.PPD\"\n", {"ZKTV5000.PPD"}, true},
      {"name_elsewhere_in_file", kHead + "*PCFileName: \"OTHER.PPD\"\n*ModelName: \"ZKTV5000.PPD\"\n",
       {"ZKTV5000.PPD"}, false},
      // The window is the 32 bytes after the keyword and its blanks; it
      // starts at ':' here, so the value starts at its byte 3.
      {"name_ends_at_window_end", kHead + "*PCFileName: \"" + std::string(21, 'x') + "ZKTV5000\"\n", {"ZKTV5000"},
       true},
      {"name_crosses_window_end", kHead + "*PCFileName: \"" + std::string(22, 'x') + "ZKTV5000\"\n", {"ZKTV5000"},
       false},
      {"name_after_window", kHead + "*PCFileName: \"" + std::string(40, 'x') + "ZKTV5000.PPD\"\n",
       {"ZKTV5000.PPD"}, false},
      // Only the first 4096 bytes are looked at.
      {"keyword_after_4096", PadTo(4096, kHead) + entry, {"ZKTV5000.PPD"}, false},
      {"keyword_across_4096", PadTo(4090, kHead) + entry, {"ZKTV5000.PPD"}, false},
      {"name_across_4096", PadTo(4080, kHead) + entry, {"ZKTV5000.PPD"}, false},
      {"name_just_before_4096", PadTo(4096 - entry.size() + 1, kHead) + entry, {"ZKTV5000.PPD"}, true},
      // A file that ends right after the keyword or its blanks.
      {"file_ends_after_keyword", PadTo(4096 - 11, kHead) + "*PCFileName", {"ZKTV5000"}, false},
      {"file_ends_in_blanks", PadTo(4096 - 20, kHead) + "*PCFileName" + std::string(9, ' '), {"ZKTV5000"}, false},
      {"4096_byte_file_ends_with_name", PadTo(4096 - 22, kHead) + "*PCFileName: \"ZKTV5000", {"ZKTV5000"}, true},
  };
  // The three file-ending cases are exactly 4096 bytes long (4085 + 11, 4076 + 11 + 9, 4074 + 22),
  // so the scan meets the end of the file at the limit itself.
  return cases;
}

// Each case goes through a PPDFile, through the URL and through the Reader constructor, and all
// three must agree.
TEST(ReaderAccept, NamesAgainstTheFile) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  int i = 0;
  for (const AcceptCase& c : Cases()) {
    std::string path = dir.Write("case" + std::to_string(i++) + ".ppd", c.content);
    CFHolder<CFURLRef> url(MakeURL(path));
    CFHolder<CFArrayRef> names(MakeNames(c.names));
    PPDFile file(url.get());
    ASSERT_TRUE(file.exists()) << c.name;
    // The test never opened the file, so the check opens the data fork itself; an already open
    // fork is covered by a later test.
    EXPECT_EQ(c.accepted, PPDX::ValidateAgainstPCFilename(names.get(), &file)) << c.name;
    // The check closes the file again.
    EXPECT_FALSE(file.dataForkOpen()) << c.name;
    // The same through the URL and through the reader's constructor.
    EXPECT_EQ(c.accepted, PPDX::ValidateFileName(url.get(), names.get())) << c.name;
    // Constructing with a name list runs the check, and IsValidPrinterName reports its result.
    Reader reader(url.get(), names.get());
    EXPECT_EQ(c.accepted, reader.IsValidPrinterName()) << c.name;
  }
}

// The boundary cases only test what their names claim if the padding gives these exact sizes.
TEST(ReaderAccept, SizesOfTheBoundaryFixtures) {
  // The cases above rely on these lengths.
  for (const AcceptCase& c : Cases()) {
    std::string name = c.name;
    if (name == "file_ends_after_keyword" || name == "file_ends_in_blanks" ||
        name == "4096_byte_file_ends_with_name") {
      EXPECT_EQ(4096u, c.content.size()) << name;
    }
    if (name == "name_just_before_4096") {
      EXPECT_EQ(4097u, c.content.size()) << name;
    }
  }
}

// ZKTV5000.PPD matches the *PCFileName of header.ppd, while ZKTV3000 alone does not, so the second
// list is refused.
TEST(ReaderAccept, FixtureFileIsAccepted) {
  CFHolder<CFURLRef> url(MakeURL(reader_test::DataPath("header.ppd")));
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV3000", "ZKTV5000.PPD"}));
  EXPECT_TRUE(PPDX::ValidateFileName(url.get(), names.get()));
  CFHolder<CFArrayRef> others(MakeNames({"ZKTV3000"}));
  EXPECT_FALSE(PPDX::ValidateFileName(url.get(), others.get()));
}

// A null list means no check: even a path that does not exist is accepted, by both entry points.
TEST(ReaderAccept, WithoutListEveryPrinterIsAccepted) {
  CFHolder<CFURLRef> url(MakeURL("/nonexistent/missing.ppd"));
  EXPECT_TRUE(PPDX::ValidateFileName(url.get(), nullptr));
  Reader reader(url.get(), nullptr);
  EXPECT_TRUE(reader.IsValidPrinterName());
}

TEST(ReaderAccept, MissingFileOrNoFileIsRefused) {
  CFHolder<CFURLRef> url(MakeURL("/nonexistent/missing.ppd"));
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000.PPD"}));
  EXPECT_FALSE(PPDX::ValidateFileName(url.get(), names.get()));
  EXPECT_FALSE(PPDX::ValidateAgainstPCFilename(names.get(), nullptr));
  Reader reader(url.get(), names.get());
  EXPECT_FALSE(reader.IsValidPrinterName());
}

// A passed PPDFile decides instead of the URL: the refused URL passes with the file of
// accepted.ppd and fails on its own.
TEST(ReaderAccept, GivenFileIsUsedInsteadOfTheURL) {
  TempDir dir;
  std::string accepted = dir.Write("accepted.ppd", kHead + "*PCFileName: \"ZKTV5000.PPD\"\n");
  std::string refused = dir.Write("refused.ppd", kHead + "*PCFileName: \"OTHER.PPD\"\n");
  CFHolder<CFURLRef> acceptedURL(MakeURL(accepted));
  CFHolder<CFURLRef> refusedURL(MakeURL(refused));
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000.PPD"}));
  PPDFile file(acceptedURL.get());
  EXPECT_TRUE(PPDX::ValidateFileName(refusedURL.get(), names.get(), &file));
  EXPECT_FALSE(PPDX::ValidateFileName(refusedURL.get(), names.get()));
}

TEST(ReaderAccept, AnOpenForkIsReadFromItsStartAndLeftOpen) {
  TempDir dir;
  std::string path = dir.Write("open.ppd", kHead + "*PCFileName: \"ZKTV5000.PPD\"\n");
  CFHolder<CFURLRef> url(MakeURL(path));
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000.PPD"}));
  PPDFile file(url.get());
  ASSERT_EQ(noErr, file.openDataFork(fsRdPerm));
  // The 64 bytes read first go past the keyword, which starts at byte 40. The check still finds
  // the name, so it reads from the start, and it leaves the fork open for the caller to close.
  char skipped[64];
  unsigned long count = sizeof(skipped);  // past the keyword
  ASSERT_EQ(noErr, file.dataForkRead(skipped, &count));
  EXPECT_TRUE(PPDX::ValidateAgainstPCFilename(names.get(), &file));
  EXPECT_TRUE(file.dataForkOpen());
  EXPECT_EQ(noErr, file.closeDataFork());
}

TEST(ReaderAccept, NamesThatAreNotMacRomanOrNotStringsAreSkipped) {
  TempDir dir;
  std::string path = dir.Write("a.ppd", kHead + "*PCFileName: \"ZKTV5000.PPD\"\n");
  CFHolder<CFURLRef> url(MakeURL(path));
  PPDFile file(url.get());

  // A name with a character Mac Roman does not have cannot be converted.
  CFHolder<CFArrayRef> cjk(MakeNames({"ZKTV\xE4\xB8\xAD"}));
  // A name that cannot be converted is skipped rather than fatal: alone it refuses, but a later
  // name in the list still matches.
  EXPECT_FALSE(PPDX::ValidateAgainstPCFilename(cjk.get(), &file));
  CFHolder<CFArrayRef> mixed(MakeNames({"ZKTV\xE4\xB8\xAD", "ZKTV5000"}));
  EXPECT_TRUE(PPDX::ValidateAgainstPCFilename(mixed.get(), &file));

  // A non-string entry is passed over.
  CFHolder<CFURLRef> notAString(MakeURL("/tmp"));
  CFHolder<CFStringRef> name(CFStringCreateWithCString(kCFAllocatorDefault, "ZKTV5000", kCFStringEncodingUTF8));
  const void* values[] = {notAString.get(), name.get()};
  // kCFTypeArrayCallBacks makes the array retain both values; the URL entry is passed over and the
  // string after it matches.
  CFHolder<CFArrayRef> array(CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks));
  EXPECT_TRUE(PPDX::ValidateAgainstPCFilename(array.get(), &file));
}

TEST(ReaderAccept, ConstructorForgetsTheNamesAfterTheCheck) {
  TempDir dir;
  std::string path = dir.Write("a.ppd", kHead + "*PCFileName: \"ZKTV5000.PPD\"\n");
  CFHolder<CFURLRef> url(MakeURL(path));
  CFArrayRef names = MakeNames({"OTHER"});
  Reader reader(url.get(), names);
  EXPECT_FALSE(reader.IsValidPrinterName());
  CFRelease(names);
  // A rebuild of the file part must not look at the released list again.
  reader.Build(url.get());
  // The refusal from the constructor is still reported after Build.
  EXPECT_FALSE(reader.IsValidPrinterName());
}

}  // namespace
