// The pane end to end in the host, on the sample printer: after the user's
// value is taken, the field (as the script's listing shows it), the summary
// and the margin the job-ticket file sends are one value, in the units shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "FoldanaData.h"
#include "UI_Panel.h"
#include "foldana_support.h"
#include "zki_pane_host_test.h"

using namespace foldana_test;

namespace {

// The margin field's text in the run's last listing.
std::string ListedField(const nlohmann::json& pane) {
  if (!pane.contains("listings") || pane["listings"].empty()) return "no listing";
  for (const auto& control : pane["listings"].back()["controls"])
    if (control["signature"] == "Edit" && control["id"] == kFoldanaFirstRangeID) return control["text"];
  return "no field";
}

// The margin the job sends, in millimetres (-1: none).
int JobMargin(const nlohmann::json& pane) {
  const std::string key = "%%BeginFeature: *ZKBookMargin ";
  for (const auto& f : pane["jobTicket"]["fragments"]) {
    std::string data = f["data"];
    if (f["site"] == 81 && data.compare(0, key.size(), key) == 0) return atoi(data.c_str() + key.size());
  }
  return -1;
}

}  // namespace

TEST(FoldanaHostRun, FieldSummaryAndJobAgree) {
  std::string demo = DemoSteps("Foldana");
  ASSERT_NE(std::string::npos, demo.find("list\n")) << demo;
  TempDir dir;
  // The sample printer with a margin that may be negative, -5 mm at first.
  std::string sample = ReadFile(SamplePPDPath());
  const std::string range = "(0;50;1;10)";
  size_t at = sample.find("*ZKBookMargin/Booklet Margin: " + range);
  ASSERT_NE(std::string::npos, at);
  std::string negative = dir / "negative.ppd";
  WriteFile(negative, sample.replace(sample.find(range, at), range.size(), "(-20;50;1;-5)"));
  const std::string inches = "choose Cntl 1020 2\n", up = "click Arro 1010 part 20\n", down = "click Arro 1010 part 21\n";
  struct Case {
    const char* name;
    std::string script;
    const char* units;
    int job;
    const char* field;
    std::string ppd;
  } cases[] = {
      {"the demo", demo, "Inches", 12, " 0.48", SamplePPDPath()},
      {"two arrow steps in inches", inches + up + up + "list\n", "Inches", 16, " 0.63", SamplePPDPath()},
      {"a step down and one up in inches", inches + down + up + "list\n", "Inches", 10, " 0.40", SamplePPDPath()},
      {"three steps up and one down in inches", inches + up + up + up + down + "list\n", "Inches", 16, " 0.63",
       SamplePPDPath()},
      {"typed in millimetres", "type Edit 1010 \"12.7\"\nkey Edit 1010 tab\nlist\n", "mm", 12, "12.00",
       SamplePPDPath()},
      {"negative in inches", inches + "list\n", "Inches", -5, "-0.20", negative},
      {"negative, typed in inches", inches + "type Edit 1010 \"-0.2\"\nkey Edit 1010 tab\nlist\n", "Inches", -5,
       "-0.20", negative},
      {"negative, a step down and one up in inches", inches + down + up + "list\n", "Inches", -5, "-0.20", negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = dir / "steps.ui";
    WriteFile(script, c.script);
    HostRun run = PlayPaneDialog(FOLDANA_BUNDLE_DIR, {"--ui", script}, c.ppd);
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_EQ(c.job, JobMargin(run.pane));
    std::string field = ListedField(run.pane);
    EXPECT_EQ(c.field, field);
    ASSERT_EQ(1u, run.pane["summary"].size()) << run.pane["summary"].dump();
    EXPECT_EQ(field + "  " + c.units, run.pane["summary"][0]["value"]);
  }
}
