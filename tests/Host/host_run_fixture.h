// The host tests' set-up: `pdehost run` called in the process, with a
// scratch folder.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Commands.h"

inline const std::string kSamplePPD = std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd";
inline const std::string kRefusedPPD = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/refused.ppd";

inline std::string Bundle(const char* name) { return std::string(ZKI_TEST_BUNDLES_DIR) + "/" + name + ".plugin"; }

struct RunResult {
  int status = -1;
  std::string out, err;
};

class HostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array; a null
    // result stops the test before it uses dir.
    char pattern[] = "/tmp/zki-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }

  RunResult Call(std::vector<std::string> args) {
    RunResult r;
    std::ostringstream out, err;
    r.status = RunDialogCommand(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // Appends --json, runs the command and parses its standard output without throwing. A wrong
  // status or bad JSON is recorded as a failure but does not stop the test, and the discarded
  // document is still returned.
  nlohmann::json CallJson(std::vector<std::string> args, int expectedStatus = 0) {
    args.push_back("--json");
    RunResult r = Call(args);
    EXPECT_EQ(r.status, expectedStatus) << r.err;
    nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out;
    return doc;
  }

  // Gives the value of the first summary line whose title matches, or "(missing)" when no line has
  // it.
  static std::string SummaryValue(const nlohmann::json& run, const std::string& title) {
    for (const nlohmann::json& line : run["summary"])
      if (line["title"] == title) return line["value"];
    return "(missing)";
  }

  // The scratch folder made by SetUp and removed by TearDown.
  std::string dir;
};
