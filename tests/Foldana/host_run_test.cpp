// The pane end to end in the host, on the sample printer: after the user's
// value is taken, the field (as the script's listing shows it), the summary
// and the margin the job-ticket file sends are one value, in the units shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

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
  struct Case {
    const char* name;
    std::string script;
    const char* units;
    int job;
  } cases[] = {
      {"the demo", demo, "Inches", 12},
      {"two arrow steps in inches", "choose Cntl 1020 2\nclick Arro 1010 part 20\nclick Arro 1010 part 20\nlist\n",
       "Inches", 14},
      {"typed in millimetres", "type Edit 1010 \"12.7\"\nkey Edit 1010 tab\nlist\n", "mm", 12},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = dir / "steps.ui";
    WriteFile(script, c.script);
    HostRun run = PlayPaneDialog(FOLDANA_BUNDLE_DIR, {"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    if (run.pane["jobTicket"]["path"].is_string()) unlink(run.pane["jobTicket"]["path"].get<std::string>().c_str());
    EXPECT_EQ(c.job, JobMargin(run.pane));
    std::string field = ListedField(run.pane);
    EXPECT_EQ(FoldanaValueText(c.units == std::string("mm") ? c.job : FoldanaShownHundredths(c.job / 25.4)), field);
    ASSERT_EQ(1u, run.pane["summary"].size()) << run.pane["summary"].dump();
    EXPECT_EQ(field + "  " + c.units, run.pane["summary"][0]["value"]);
  }
}
