// The pane end to end in the host: a UI script types an offset, switches the
// units and aligns; the job ticket and the print settings follow, and a
// second dialog on the same settings file restores them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "glidex_support.h"
#include "zki_pane_host_test.h"

using namespace glidex_test;

namespace {

HostRun PlayDialog(const std::vector<std::string>& args) { return PlayPaneDialog(GLIDEX_BUNDLE_DIR, args); }

}  // namespace

TEST(GlidexHostRun, ScriptedChangesReachTheJobTicketAndComeBack) {
  TempDir dir;
  std::string settings = dir / "settings.plist";
  std::string script = dir / "check.ui";
  HostRun first = PlayDialog({"--settings", settings, "--ui", std::string(ZKI_TEST_DATA_DIR) + "/Glidex/data/shift.ui"});
  ASSERT_EQ(0, first.status) << first.errors;
  EXPECT_EQ(0, first.pane["initialize"]);
  EXPECT_EQ(0, first.pane["sync"]);
  std::vector<std::string> want = {
      "-9 *ZKImageFlag",
      "81 %%BeginFeature: *ZKImageFlag True",
      "-9 *ZKImageUnit",
      "81 %%BeginFeature: *ZKImageUnit Inches",
      "-9 *ZKImageAlign",
      "81 %%BeginFeature: *ZKImageAlign True",
      "81 %%BeginFeature: *ZKImageFrontX 720",
      "81 %%BeginFeature: *ZKImageFrontY 0",
  };
  EXPECT_EQ(want, FragmentFirstLines(first.pane));
  std::string firstPath = first.pane["jobTicket"]["path"];
  std::string stored = ReadFile(settings);
  EXPECT_NE(std::string::npos, stored.find("com.zki.print.glidex.Units"));

  // The second dialog shows what the first one saved; an offset typed and
  // then synced from the print settings, as when the dialog shows the pane
  // again, goes back to the saved one.
  WriteFile(script,
            "type Gldx 4203 \"0.50\"\n"
            "focus Gldx 4204\n"
            "sync pane\n"
            "expect Gldx 4203 text \" 0.10\"\n"
            "expect Gldx 4205 text \"-0.10\"\n"
            "expect Gldx 4202 value 2\n"
            "expect Gldx 4201 value 1\n");
  HostRun second = PlayDialog({"--settings", settings, "--ui", script});
  ASSERT_EQ(0, second.status) << second.errors;
  EXPECT_EQ(want, FragmentFirstLines(second.pane));
  std::string secondPath = second.pane["jobTicket"]["path"];
  EXPECT_NE(firstPath, secondPath);
  ASSERT_EQ(6u, second.pane["summary"].size());
  EXPECT_EQ(" 0.10  Inches", second.pane["summary"][1]["value"]);
}

// An offset field left (by the focus moving on, tab or shift-tab, or the
// sync) or taken by return shows the value taken, as the summary shows it
// and the job sends it, whatever was typed.
TEST(GlidexHostRun, AFieldLeftShowsWhatTheSummaryAndTheJobHave) {
  struct Case {
    const char* what;
    const char* steps;
    const char* shown;
    const char* summary;
    const char* job;  // 1/100 pt
  } cases[] = {
      {"inches", "set Gldx 4202 2\ntype Gldx 4203 \"0.125\"\nfocus Gldx 4204\n", " 0.12", " 0.12  Inches",
       "81 %%BeginFeature: *ZKImageFrontX 864"},
      {"millimetres", "type Gldx 4203 \"1.234\"\nfocus Gldx 4204\n", " 1.23", " 1.23  MM",
       "81 %%BeginFeature: *ZKImageFrontX 349"},
      {"inches, left by the sync", "set Gldx 4202 2\ntype Gldx 4203 \"0.125\"\nsync job\n", " 0.12", " 0.12  Inches",
       "81 %%BeginFeature: *ZKImageFrontX 864"},
      {"millimetres, left by tab", "type Gldx 4203 \"1.234\"\nkey Gldx 4203 tab\n", " 1.23", " 1.23  MM",
       "81 %%BeginFeature: *ZKImageFrontX 349"},
      {"inches, left by shift-tab", "set Gldx 4202 2\ntype Gldx 4203 \"0.125\"\nkey Gldx 4203 tab shift\n", " 0.12",
       " 0.12  Inches", "81 %%BeginFeature: *ZKImageFrontX 864"},
      {"millimetres, taken by return", "type Gldx 4203 \"1.234\"\nkey Gldx 4203 return\n", " 1.23", " 1.23  MM",
       "81 %%BeginFeature: *ZKImageFrontX 349"},
      // The tab after an entry beyond the limit stays in the field (the 1
      // typed next goes after the limit shown); the next one takes it.
      {"beyond the limit, tab twice",
       "answer alert ok\ntype Gldx 4203 \"99\"\nkey Gldx 4203 tab\ntype Gldx 4203 \"1\"\nkey Gldx 4203 tab\n",
       "25.40", "25.40  MM", "81 %%BeginFeature: *ZKImageFrontX 7200"},
  };
  TempDir dir;
  std::string script = dir / "left.ui";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(script, std::string(c.steps) + "expect Gldx 4203 text \"" + c.shown + "\"\n");
    HostRun run = PlayDialog({"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    ASSERT_EQ(6u, run.pane["summary"].size());
    EXPECT_EQ(c.summary, run.pane["summary"][1]["value"]);
    std::vector<std::string> lines = FragmentFirstLines(run.pane);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string(c.job))) << ::testing::PrintToString(lines);
  }
}

// The range labels beside the offsets hold their limits whole in every
// unit, up to eight characters (-7200.00 points, 100 inches): a PPD whose
// offsets reach 4 inches (101.60 mm) or 100 inches.
TEST(GlidexHostRun, TheRangeLabelsShowTheirLimitsWhole) {
  struct Case {
    const char* range;  // of the PPD's X offsets, in 1/100 pt
    std::vector<std::string> millimetres, points, inches;
  } cases[] = {
      {"(-28800;28800;1;0)", {"-101.60", "101.60"}, {"-288.00", "288.00"}, {"-4.00", " 4.00"}},
      {"(-720000;720000;1;0)", {"-2540.00", "2540.00"}, {"-7200.00", "7200.00"}, {"-100.00", "100.00"}},
  };
  TempDir dir;
  std::string ppd = dir / "Tovak-Sample.ppd";
  std::string script = dir / "ranges.ui";
  WriteFile(script, "list\nset Gldx 4202 1\nlist\nset Gldx 4202 2\nlist\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::string text = ReadFile(SamplePPDPath());
    for (size_t at; (at = text.find("(-7200;7200;1;0)")) != std::string::npos;) text.replace(at, 16, c.range);
    WriteFile(ppd, text);
    HostRun run = PlayPaneDialog(GLIDEX_BUNDLE_DIR, {"--ui", script}, ppd);
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    ASSERT_EQ(3u, run.pane["listings"].size());
    std::vector<std::vector<std::string>> shown;
    for (const auto& listing : run.pane["listings"]) {
      std::vector<std::string> labels;
      for (const auto& control : listing["controls"]) {
        int id = control["id"];
        if (control["signature"] != "Gldx" || id < 4226 || id > 4229) continue;
        labels.push_back(control["text"]);
        EXPECT_FALSE(control["cut"]) << control;
        EXPECT_FALSE(control["outside"]) << control;
      }
      shown.push_back(labels);
    }
    auto both = [](const std::vector<std::string>& range) {
      return std::vector<std::string>{range[0], range[1], range[0], range[1]};
    };
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{both(c.millimetres), both(c.points), both(c.inches)}));
  }
}

// An offset past the largest number a double holds is beyond the limit as
// any other: typed, or restored from the print settings, it is taken as the
// limit, with the alert, however many digits it has.
TEST(GlidexHostRun, AnOffsetPastTheLargestNumberIsTakenAsTheLimitWithTheAlert) {
  const std::string nines(310, '9');
  struct Case {
    const char* what;
    std::string offset;
    const char* summary;
    const char* job;  // 1/100 pt
  } const cases[] = {
      {"300 digits", std::string(300, '9'), "25.40  MM", "81 %%BeginFeature: *ZKImageFrontX 7200"},
      {"310 digits", nines, "25.40  MM", "81 %%BeginFeature: *ZKImageFrontX 7200"},
      {"400 digits and decimals", std::string(400, '9') + ".5", "25.40  MM", "81 %%BeginFeature: *ZKImageFrontX 7200"},
      {"310 digits, negative", "-" + nines, "-25.40  MM", "81 %%BeginFeature: *ZKImageFrontX -7200"},
  };
  TempDir dir;
  std::string script = dir / "big.ui", settings = dir / "settings.plist";
  auto alerts = [](const HostRun& run) {
    int n = 0;
    for (const auto& e : run.pane["events"])
      if (e["kind"] == "alert" && e["text"] == "Image Shift:Value is out of range.") ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Typed: the field shows the limit when it is left.
    WriteFile(script, "answer alert ok\ntype Gldx 4203 \"" + c.offset + "\"\nfocus Gldx 4204\n");
    unlink(settings.c_str());
    HostRun typed = PlayDialog({"--ui", script, "--settings", settings});
    ASSERT_EQ(0, typed.status) << typed.errors << typed.output;
    EXPECT_FALSE(typed.pane.contains("uiError")) << typed.pane["uiError"];
    EXPECT_EQ(1, alerts(typed));
    ASSERT_EQ(6u, typed.pane["summary"].size());
    EXPECT_EQ(c.summary, typed.pane["summary"][1]["value"]);
    std::vector<std::string> lines = FragmentFirstLines(typed.pane);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string(c.job)))
        << ::testing::PrintToString(lines);

    // Restored: the print settings hold the offset as it was typed.
    std::string stored = ReadFile(settings);
    const std::string taken = std::string("<string>") + (c.offset[0] == '-' ? "-" : "") + "25.40</string>";
    size_t at = stored.find(taken);
    ASSERT_NE(std::string::npos, at) << stored;
    stored.replace(at, taken.size(), "<string>" + c.offset + "</string>");
    WriteFile(settings, stored);
    HostRun restored = PlayDialog({"--settings", settings});
    ASSERT_EQ(0, restored.status) << restored.errors << restored.output;
    EXPECT_EQ(1, alerts(restored));
    ASSERT_EQ(6u, restored.pane["summary"].size());
    EXPECT_EQ(c.summary, restored.pane["summary"][1]["value"]);
    lines = FragmentFirstLines(restored.pane);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string(c.job)))
        << ::testing::PrintToString(lines);
  }
}
