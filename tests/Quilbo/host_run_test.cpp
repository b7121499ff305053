// The pane end to end in the host, driven by the demo's own steps: the
// paper size changed, a page range on other paper added in the mixed-media
// window (only its paper size chosen: the options left alone are not sent),
// chapters and separate finishing; the presets reach the print settings and
// the mixed-media text the job ticket, and a second dialog on the same
// settings file restores the entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quilbo_support.h"
#include "zki_pane_host_test.h"

using namespace quilbo_test;

namespace {

// The run, with its output after its errors for the failure messages.
HostRun PlayDialog(const std::string& ppd, const std::vector<std::string>& args) {
  HostRun run = PlayPaneDialog(QUILBO_BUNDLE_DIR, args, ppd);
  run.errors += run.output;
  return run;
}

// The sample printer's PPD with its media type in the paper-source
// roll-down, declared ahead of it.
std::string SamplePPD(const TempDir& dir) {
  std::string text = ReadFile(SamplePPDPath());
  const std::string groupName = "*%ZKIGroupName TPPaperSource/Paper Source: \"True\"\n";
  const std::string parent = "*%ZKIParent TPPaperSource/MediaOptions: \"True|Rolldown\"\n";
  for (const std::string& line : {groupName, parent}) {
    size_t at = text.find(line);
    if (at != std::string::npos) text.erase(at, line.size());
  }
  const std::string finishing = "*%ZKIParent Finishing/MediaOptions: \"True|Rolldown\"\n";
  size_t layout = text.find(finishing);
  if (layout != std::string::npos) text.insert(layout + finishing.size(), groupName + parent);
  const std::string media = "*%ZKIGroup *ZKMediaType: Finishing\n";
  size_t at = text.find(media);
  if (at != std::string::npos) text.replace(at, media.size(), "*%ZKIGroup *ZKMediaType: TPPaperSource\n");
  std::string path = dir / "sample.ppd";
  WriteFile(path, text);
  return path;
}

std::string Fragment81(const nlohmann::json& pane) {
  std::string text;
  for (const auto& f : pane["jobTicket"]["fragments"])
    if (f["site"] == 81) text += f["data"].get<std::string>();
  return text;
}

}  // namespace

TEST(QuilboHostRun, DemoEntriesReachTheJobTicketAndComeBack) {
  TempDir dir;
  std::string ppd = SamplePPD(dir);
  std::string settings = dir / "settings.plist";
  std::string script = dir / "demo.ui";
  std::string steps = DemoSteps("Quilbo");
  ASSERT_FALSE(steps.empty());
  WriteFile(script, steps);

  HostRun first = PlayDialog(ppd, {"--settings", settings, "--ui", script});
  ASSERT_EQ(0, first.status) << first.errors;
  EXPECT_EQ(0, first.pane["initialize"]) << first.errors;
  EXPECT_EQ(0, first.pane["sync"]);
  const std::string want =
      "%%BeginFeature: *SubsetFinishing True\n%%EndFeature\n"
      "%%BeginFeature: *Chapters 5,9\n%%EndFeature\n"
      "%%BeginFeature: *RangeNum0 1,3-5\n%%EndFeature\n"
      "%%BeginFeature: *RangeProp0_0 PageSize:A3\n%%EndFeature\n";
  EXPECT_EQ(want, Fragment81(first.pane));
  ASSERT_TRUE(first.pane["jobTicket"]["path"].is_string()) << first.errors;
  std::string firstPath = first.pane["jobTicket"]["path"];
  std::string stored = ReadFile(settings);
  EXPECT_NE(std::string::npos, stored.find("SaveNum0.NumDataModels"));
  EXPECT_NE(std::string::npos, stored.find(".QuilboKey"));
  // The single page 1 is stored with its end marker, which the summary
  // never shows: a single page ends where it begins.
  size_t end = stored.find("<key>SaveNum0.0.PageRangeEnd.0</key>");
  ASSERT_NE(std::string::npos, end) << stored;
  end = stored.find("<string>", end);
  EXPECT_EQ("<string>-5</string>", stored.substr(end, 19));
  std::vector<std::string> ranges;
  for (const auto& line : first.pane["summary"])
    if (line["title"] == "Beginning of Range:" || line["title"] == "End of Range:")
      ranges.push_back(line["title"].get<std::string>() + " " + line["value"].get<std::string>());
  EXPECT_EQ((std::vector<std::string>{"Beginning of Range: 1", "End of Range: 1", "Beginning of Range: 3",
                                      "End of Range: 5"}),
            ranges);

  // The second dialog shows what the first saved and writes it again.
  WriteFile(script, "expect Cntl 101 value 2\n");
  HostRun second = PlayDialog(ppd, {"--settings", settings, "--ui", script});
  ASSERT_EQ(0, second.status) << second.errors;
  EXPECT_EQ(want, Fragment81(second.pane));
  std::string secondPath = second.pane["jobTicket"]["path"];
  EXPECT_NE(firstPath, secondPath);
  bool entryLine = false;
  for (const auto& line : second.pane["summary"])
    if (line["title"] == " Item 1" && line["value"] == "Page Range") entryLine = true;
  EXPECT_TRUE(entryLine) << second.pane["summary"].dump();

  // The text report: summary titles that bring their own colon get no
  // second one.
  HostRun text = RunHostDialog({"--ppd", ppd, QUILBO_BUNDLE_DIR, "--settings", settings});
  ASSERT_EQ(0, text.status) << text.errors;
  EXPECT_NE(std::string::npos, text.output.find("\n    Chapter Starts: 5,9\n")) << text.output;
  EXPECT_NE(std::string::npos, text.output.find("\n    Page Size: A3\n")) << text.output;
  EXPECT_EQ(std::string::npos, text.output.find("::")) << text.output;
}
