// The golden model corpus: each PPD of tests/PPDObjects/data/golden parses
// to the model kept beside it, NAME.txt as `pdehost model NAME.ppd` prints
// it and NAME.ps.txt as `pdehost model NAME.ppd --postscript` prints it.
// Between them the PPDs use every keyword the reader knows.
//
// A change that alters an expected file on purpose rewrites it with
//
//     ZKI_GOLDEN_UPDATE=1 build/tests/host_tests --gtest_filter='HostGoldenModel.*'
//
// and its commit says why the model changed. (Lines a library prints to
// standard output itself, such as the text converter's encoding line for a
// UTF-8 PPD, are not the model command's output and are not in the files.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "zki_test_support.h"

namespace {

const std::string kGolden = std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/golden";

std::string ModelOutput(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  RunModelCommand(args, out, err);
  return out.str();
}

TEST(HostGoldenModel, EveryPPDParsesToItsExpectedModel) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kGolden))
    if (entry.path().extension() == ".ppd") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 10u);

  const bool update = std::getenv("ZKI_GOLDEN_UPDATE") != nullptr;
  for (const std::string& name : names) {
    const std::string ppd = kGolden + "/" + name + ".ppd";
    const struct {
      std::string file;
      std::vector<std::string> args;
    } forms[] = {{name + ".txt", {ppd}}, {name + ".ps.txt", {ppd, "--postscript"}}};
    for (const auto& form : forms) {
      const std::string path = kGolden + "/" + form.file;
      const std::string actual = ModelOutput(form.args);
      if (update) {
        zki_test::WriteFile(path, actual);
        continue;
      }
      if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << form.file << " is missing";
        continue;
      }
      EXPECT_EQ(zki_test::ReadFile(path), actual) << form.file;
    }
  }
}

}  // namespace
