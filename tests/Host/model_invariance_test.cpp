// Every PPD the tests have parses to the same model and the same feature code
// whatever its line ends and however the file is read: with LF, CR LF and CR
// line ends, and read in chunks of 1, 2, 3, 7 and 64 bytes as well as in the
// usual ones. Chunks of 1 to 3 bytes put the end of a chunk at every
// position of every line end (between the CR and the LF of each pair), and
// before and after the 255th byte of every line. The model is the host's
// whole text output with the feature code (`pdehost model --postscript`).
// One test a PPD, line ends and half of the chunk sizes, so that each stays
// short on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"
#include "LargePPD.h"
#include "PPDStream.h"
#include "zki_test_support.h"

namespace {

const std::string kTests = ZKI_TEST_DATA_DIR;

// The inputs by name: every *.ppd file of the tests (fixtures, fuzz seeds,
// the golden corpus) and of the samples, by its path from the tests folder,
// then the benchmarks' two generated PPDs ("bench" and "menus").
std::vector<std::string> InputNames() {
  std::vector<std::string> names;
  for (const std::string& dir : {kTests, kTests + "/../samples"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
      if (entry.is_regular_file() && entry.path().extension() == ".ppd")
        names.push_back(entry.path().string().substr(kTests.size() + 1));
  }
  std::sort(names.begin(), names.end());
  names.push_back("bench");
  names.push_back("menus");
  return names;
}

struct Input {
  std::string text;
  int controls = -1;  // the controls the model must have, when known
};

// A generated PPD, at a size that parses quickly under the sanitizers, or
// the file.
Input ReadInput(const std::string& name) {
  if (name != "bench" && name != "menus") return {zki_test::ReadFile(kTests + "/" + name)};
  LargePPDShape shape;
  if (name == "bench") {
    shape.pages = 2;
    shape.rollDownsPerPage = 3;
    shape.popupsPerRollDown = 4;
    shape.groupedNotes = 10;
    shape.singleLineNotes = 5;
    shape.specialOptions = 4;
    shape.installables = 3;
    shape.adobeBlocks = 4;
    shape.shortcuts = 8;
    shape.constraints = 150;
    shape.requires = 20;
  } else {
    shape = MenuHeavyShape(40, 16);
    shape.constraints = 100;
  }
  LargePPDCounts counts;
  std::string text = GenerateLargePPD(shape, &counts);
  return {text, counts.controls};
}

// The text with each of its lines (however they end) ended by `end`.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reads every PPD file in chunks of the given size (0: the usual size).
class ChunkSize {
 public:
  explicit ChunkSize(Size size) { PPDFileStream::SetChunkSize(size); }
  ~ChunkSize() { PPDFileStream::SetChunkSize(0); }
};

// Exit status, complaints and the whole text output of the model command.
std::string ModelOutput(const std::string& path) {
  std::ostringstream out, err;
  int status = RunModelCommand({path, "--postscript"}, out, err);
  return "status " + std::to_string(status) + "\n" + err.str() + out.str();
}

// The first line where two outputs differ, with its number.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    bool moreA = (bool)std::getline(a, lineA), moreB = (bool)std::getline(b, lineB);
    if (!moreA && !moreB) return "the same lines";
    if (!moreA || !moreB || lineA != lineB)
      return "line " + std::to_string(number) + ": expected \"" + (moreA ? lineA : "<end>") + "\", got \"" +
             (moreB ? lineB : "<end>") + "\"";
  }
}

// An input by name, with the line ends it is read with; the test's name
// shows the input's letters and digits and the line ends.
struct Case {
  std::string name;
  const char* lineEnds;  // "LF", "CRLF" or "CR"
  const char* end;
  bool smallChunks;  // chunks of 1, 2 and 3 bytes; else the usual size, 7 and 64
};

void PrintTo(const Case& c, std::ostream* out) {
  std::string shown = c.name.rfind("../", 0) == 0 ? c.name.substr(3) : c.name;
  for (char& ch : shown)
    if (!isalnum((unsigned char)ch)) ch = '_';
  *out << shown << "_" << c.lineEnds << (c.smallChunks ? "_small_chunks" : "_large_chunks");
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const std::string& name : InputNames())
    for (const auto& [lineEnds, end] : {std::pair{"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}})
      for (bool small : {true, false}) cases.push_back({name, lineEnds, end, small});
  return cases;
}

// One test an input, line ends and half of the chunk sizes, so that each
// stays short on a busy machine under the sanitizers: the model read in
// chunks of every size is the one the input with LF line ends gives, read as
// usual.
class HostModelInvariance : public ::testing::TestWithParam<Case> {};

TEST_P(HostModelInvariance, LineEndsAndChunkSizesChangeNothing) {
  const Case& c = GetParam();
  const Input input = ReadInput(c.name);
  ASSERT_FALSE(input.text.empty()) << c.name;

  zki_test::TempDir dir;
  const std::string path = dir / "input.ppd";
  zki_test::WriteFile(path, WithLineEnds(input.text, "\n"));
  const std::string expected = ModelOutput(path);
  if (input.controls >= 0) {
    EXPECT_NE(expected.find("\ncontrols: " + std::to_string(input.controls) + "\n"), std::string::npos);
  }
  zki_test::WriteFile(path, WithLineEnds(input.text, c.end));
  for (Size chunk : c.smallChunks ? std::vector<Size>{1, 2, 3} : std::vector<Size>{0, 7, 64}) {
    ChunkSize reading(chunk);
    const std::string actual = ModelOutput(path);
    EXPECT_TRUE(actual == expected) << "chunks of " << (chunk ? std::to_string(chunk) : "the usual size") << ": "
                                    << FirstDifference(expected, actual);
  }
}

// The inputs are every PPD of the tests and the samples: the golden corpus
// and the sample printer's among them.
TEST(HostModelInvarianceInputs, EveryPPDOfTheTestsAndSamplesIsAnInput) {
  std::vector<std::string> names = InputNames();
  EXPECT_GE(names.size(), 12u);
  EXPECT_NE(std::find(names.begin(), names.end(), "../samples/Tovak-Sample.ppd"), names.end());
}

INSTANTIATE_TEST_SUITE_P(, HostModelInvariance, ::testing::ValuesIn(Cases()));

}  // namespace
