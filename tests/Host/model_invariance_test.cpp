// Every PPD the tests have parses to the same model and the same feature code
// whatever its line ends and however the file is read: with LF, CR LF and CR
// line ends, and read in chunks of 1, 2, 3, 7 and 64 bytes as well as in the
// usual ones. Chunks of 1 to 3 bytes put the end of a chunk at every
// position of every line end (between the CR and the LF of each pair), and
// before and after the 255th byte of every line. The model is the host's
// whole text output with the feature code (`pdehost model --postscript`).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "LargePPD.h"
#include "PPDStream.h"
#include "zki_test_support.h"

namespace {

const std::string kTests = ZKI_TEST_DATA_DIR;

struct Input {
  std::string name;
  std::string text;
  int controls = -1;  // the controls the model must have, when known
};

// Every *.ppd file of the tests (fixtures, fuzz seeds, the golden corpus)
// and of the samples.
std::vector<Input> FilePPDs() {
  std::vector<std::string> paths;
  for (const std::string& dir : {kTests, kTests + "/../samples"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == ".ppd") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<Input> inputs;
  for (const std::string& path : paths) inputs.push_back({path.substr(kTests.size() + 1), zki_test::ReadFile(path)});
  return inputs;
}

// The benchmarks' two generated PPDs, at a size that parses quickly under
// the sanitizers.
std::vector<Input> BenchPPDs() {
  LargePPDShape bench;
  bench.pages = 2;
  bench.rollDownsPerPage = 3;
  bench.popupsPerRollDown = 4;
  bench.groupedNotes = 10;
  bench.singleLineNotes = 5;
  bench.specialOptions = 4;
  bench.installables = 3;
  bench.adobeBlocks = 4;
  bench.shortcuts = 8;
  bench.constraints = 150;
  bench.requires = 20;
  LargePPDShape menus = MenuHeavyShape(40, 16);
  menus.constraints = 100;
  std::vector<Input> inputs;
  for (auto [name, shape] : {std::make_pair("bench", bench), std::make_pair("menus", menus)}) {
    LargePPDCounts counts;
    std::string text = GenerateLargePPD(shape, &counts);
    inputs.push_back({name, text, counts.controls});
  }
  return inputs;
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

TEST(HostModelInvariance, LineEndsAndChunkSizesChangeNothing) {
  std::vector<Input> inputs = FilePPDs();
  ASSERT_GE(inputs.size(), 10u);
  for (Input& bench : BenchPPDs()) inputs.push_back(bench);

  zki_test::TempDir dir;
  const std::string path = dir / "input.ppd";
  const struct {
    const char* name;
    const char* end;
  } lineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  for (const Input& input : inputs) {
    zki_test::WriteFile(path, WithLineEnds(input.text, "\n"));
    const std::string expected = ModelOutput(path);
    if (input.controls >= 0) {
      EXPECT_NE(expected.find("\ncontrols: " + std::to_string(input.controls) + "\n"), std::string::npos)
          << input.name;
    }
    for (const auto& lineEnd : lineEnds) {
      zki_test::WriteFile(path, WithLineEnds(input.text, lineEnd.end));
      for (Size chunk : {0, 1, 2, 3, 7, 64}) {
        ChunkSize reading(chunk);
        const std::string actual = ModelOutput(path);
        EXPECT_TRUE(actual == expected) << input.name << ", " << lineEnd.name << ", chunks of "
                                        << (chunk ? std::to_string(chunk) : "the usual size") << ": "
                                        << FirstDifference(expected, actual);
      }
    }
  }
}

}  // namespace
