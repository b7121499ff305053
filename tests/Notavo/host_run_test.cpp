// The pane end to end in the host: a UI script types notes, a password and
// a range value into the table; the job ticket holds the fragments at
// sites 504, 30, 81 and 20 in their order, and a second dialog on the same
// settings file shows what the first one saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "notavo_support.h"
#include "zki_pane_host_test.h"

using namespace notavo_test;

namespace {

HostRun PlayDialog(const std::vector<std::string>& args) { return PlayPaneDialog(NOTAVO_BUNDLE_DIR, args); }

}  // namespace

TEST(NotavoHostRun, TypedNotesReachTheJobTicketAndComeBack) {
  TempDir dir;
  std::string settings = dir / "settings.plist";
  HostRun first = PlayDialog({"--settings", settings, "--ui", std::string(ZKI_TEST_DATA_DIR) + "/Notavo/data/notes.ui"});
  ASSERT_EQ(0, first.status) << first.errors << first.pane.dump();
  EXPECT_EQ(0, first.pane["initialize"]);
  EXPECT_EQ(0, first.pane["sync"]);
  EXPECT_FALSE(first.pane.contains("uiError")) << first.pane["uiError"];
  std::vector<std::string> lines = FragmentFirstLines(first.pane);
  // (Range fields that other panes' options add to the sample come last.)
  ASSERT_GE(lines.size(), 10u) << ::testing::PrintToString(lines);
  for (size_t i = 10; i < lines.size(); ++i) EXPECT_EQ(0u, lines[i].rfind("20 ", 0)) << lines[i];
  EXPECT_EQ("504 %%Orientation: Portrait", lines[0]);
  EXPECT_EQ("30 %%ZKICustom1: Rush job", lines[1]);
  EXPECT_EQ("81 %%BeginFeature: *Notes1 Rush job", lines[2]);
  EXPECT_EQ("30 %%ZKICustom3: Deliver to room 4", lines[3]);
  EXPECT_EQ("81 %%BeginFeature: *Instruct Deliver to room 4", lines[4]);
  // The department password leaves encrypted, in its line and its code.
  ASSERT_EQ(0u, lines[5].rfind("30 %%DeptPassword: ", 0));
  std::string hex = lines[5].substr(19);
  EXPECT_EQ(32u, hex.size()) << "AES, one block";
  EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF"));
  EXPECT_EQ("81 %%BeginFeature: *DeptPassword " + hex, lines[6]);
  // The user name (the login name the table put in) goes into the token.
  EXPECT_EQ(0u, lines[7].rfind("30 %%ZKIUATag: ", 0)) << lines[7];
  EXPECT_EQ("20 %%BeginFeature: *ZKDensity 50", lines[8]);
  EXPECT_EQ("20 %%BeginFeature: *ZKSetCopies 2", lines[9]);
  std::string path = first.pane["jobTicket"]["path"];
  unlink(path.c_str());

  // The second dialog shows what the first one saved.
  std::string script = dir / "check.ui";
  WriteFile(script,
            "row NtTb 1 1\n"
            "expect NtEd 1 text \"Rush job\"\n"
            "expect NtEd 3 text \"Deliver to room 4\"\n");
  HostRun second = PlayDialog({"--settings", settings, "--ui", script});
  ASSERT_EQ(0, second.status) << second.errors;
  EXPECT_FALSE(second.pane.contains("uiError")) << second.pane["uiError"];
  std::vector<std::string> again = FragmentFirstLines(second.pane);
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ("30 %%ZKICustom1: Rush job", again[1]);
  if (second.pane["jobTicket"]["path"].is_string()) unlink(second.pane["jobTicket"]["path"].get<std::string>().c_str());
  bool listed = false;
  for (auto const& line : second.pane["summary"])
    if (line["title"] == "Notes" && line["value"] == "Rush job") listed = true;
  EXPECT_TRUE(listed) << second.pane["summary"].dump();
}
