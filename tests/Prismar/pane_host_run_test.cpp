// The color pane end to end in the host: a UI script chooses expert color,
// makes the print lighter and sets the CMYK simulation in the expert
// dialog; the job ticket, the summary and the print settings follow, and a
// second dialog on the same settings file shows the choices again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zki_pane_test_support.h"
#include "zki_pane_host_test.h"

using namespace zki_test;

namespace {

HostRun PlayDialog(const std::vector<std::string>& args) { return PlayPaneDialog(PRISMAR_BUNDLE_DIR, args); }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(PrismarHostRun, ScriptedExpertChoicesReachTheJobTicketAndComeBack) {
  TempDir dir;
  std::string settings = dir / "settings.plist";
  std::string script = dir / "expert.ui";
  WriteFile(script,
            "click sRd1 302\n"
            "wait 500\n"
            "choose Cntl 103 \"Lighter\"\n"
            "click Cntl 108\n"
            "window PrismarUI\n"
            "choose PZSE 203 \"Euroscale\"\n"
            "click 'ok  ' 0\n");
  HostRun first = PlayDialog({"--settings", settings, "--ui", script});
  ASSERT_EQ(0, first.status) << first.errors;
  EXPECT_EQ(0, first.pane["initialize"]);
  EXPECT_EQ(0, first.pane["sync"]);
  std::vector<std::string> lines = FragmentFirstLines(first.pane);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("-9 *ZKColorMode", lines[0]);
  EXPECT_TRUE(Has(lines, "81 %%BeginFeature: *ZKColorMode CMYK"));
  EXPECT_TRUE(Has(lines, "81 %%BeginFeature: *ZKBrightness Lighter"));
  EXPECT_TRUE(Has(lines, "81 %%BeginFeature: *ZKSimulation EURO"));
  std::string path = first.pane["jobTicket"]["path"];
  unlink(path.c_str());
  ASSERT_GE(first.pane["summary"].size(), 2u);
  EXPECT_EQ("Expert Color", first.pane["summary"][0]["value"]);
  EXPECT_NE(std::string::npos, ReadFile(settings).find(".PZse.ColorMode"));

  // The second dialog restores the model saved by the first sync and the
  // color-mode value from the print settings.
  WriteFile(script,
            "expect sRd1 302 value 1\n"
            "expect Cntl 103 value 1\n");
  HostRun second = PlayDialog({"--settings", settings, "--ui", script});
  ASSERT_EQ(0, second.status) << second.errors;
  std::vector<std::string> again = FragmentFirstLines(second.pane);
  EXPECT_TRUE(Has(again, "81 %%BeginFeature: *ZKSimulation EURO"));
  EXPECT_TRUE(Has(again, "81 %%BeginFeature: *ZKBrightness Lighter"));
  std::string secondPath = second.pane["jobTicket"]["path"];
  unlink(secondPath.c_str());
}
