// The pane end to end in the host: a UI script types notes, a password and
// a range value into the table; the job ticket holds the fragments at
// sites 504, 30, 81 and 20 in their order, and a second dialog on the same
// settings file shows what the first one saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CarbonCore/Misc.h"
#include "notavo_support.h"
#include "token_decode.h"
#include "zki_pane_host_test.h"

using namespace notavo_test;

namespace {

HostRun PlayDialog(const std::vector<std::string>& args) { return PlayPaneDialog(NOTAVO_BUNDLE_DIR, args); }

// The user name a dialog sent in its authentication token, the one its
// summary shows, and the password the token carries.
struct SentUser {
  std::string token, summary, password;
};
SentUser SentUserOf(HostRun const& run) {
  SentUser sent{"(no token)", "(no summary line)", "(no token)"};
  std::string const prefix = "%%ZKIUATag: ";
  for (auto const& f : run.pane["jobTicket"]["fragments"]) {
    std::string data = f["data"];
    if (data.rfind(prefix, 0) != 0) continue;
    std::string token = data.substr(prefix.size(), data.find('\n') - prefix.size());
    Unpacked u = Unpack(token.c_str());
    if (u.ok) {
      sent.token = u.user;
      sent.password = u.password;
    }
  }
  for (auto const& line : run.pane["summary"])
    if (line["title"] == "User Name") sent.summary = line["value"];
  return sent;
}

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
  ASSERT_TRUE(first.pane["jobTicket"]["path"].is_string());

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
  bool listed = false;
  for (auto const& line : second.pane["summary"])
    if (line["title"] == "Notes" && line["value"] == "Rush job") listed = true;
  EXPECT_TRUE(listed) << second.pane["summary"].dump();
}

// The sample printer authenticates users by LDAP: the job sends the user
// name the field shows, whether or not the table made its fields before the
// sync, on a freshly parsed model and on one restored from the settings
// (which keep no user name); a name the user cleared sends none. The token
// carries name and password in UTF-8, so these rows take any character.
TEST(NotavoHostRun, TheUserNameSentIsTheOneTheFieldShows) {
  Owned<CFStringRef> loginName(CSCopyUserName(false));
  std::string const login = Text(loginName);
  ASSERT_FALSE(login.empty());
  std::string erase;
  for (size_t i = 0; i < login.size(); ++i) erase += "key NtEd 5 backspace\n";
  struct Case {
    char const* what;
    std::string script;
    std::string user;
    std::string password = "";
  };
  // One after the other on the same settings file.
  std::vector<Case> const cases = {
      {"parsed, no click", "pump\n", login},
      {"restored, no click", "pump\n", login},
      {"restored, a click into the table", "row NtTb 1 1\n", login},
      {"cleared", "row NtTb 1 5\n" + erase, ""},
      {"typed", "row NtTb 1 5\n" + erase + "type NtEd 5 \"Hedda Quorx\"\n", "Hedda Quorx"},
      {"typed in other scripts",
       "row NtTb 1 5\n" + erase + "type NtEd 5 \"Ηλέκτρα 日本 😀\"\nrow NtTb 1 6\ntype NtEd 6 \"пароль\"\n",
       "Ηλέκτρα 日本 😀", "пароль"},
      {"restored after a typed name", "pump\n", login},
  };
  TempDir dir;
  std::string settings = dir / "settings.plist";
  std::string script = dir / "user.ui";
  for (Case const& c : cases) {
    WriteFile(script, c.script);
    HostRun run = PlayDialog({"--settings", settings, "--ui", script});
    ASSERT_EQ(0, run.status) << c.what << run.errors;
    EXPECT_FALSE(run.pane.contains("uiError")) << c.what << run.pane["uiError"];
    SentUser sent = SentUserOf(run);
    EXPECT_EQ(c.user, sent.token) << c.what;
    EXPECT_EQ(c.user, sent.summary) << c.what;
    EXPECT_EQ(c.password, sent.password) << c.what;
  }
}

// A range row never shows a number the job does not get: the key that would
// take it beyond the limits is refused (a beep and a refused key), the job
// sends what the field shows, and after a sync towards the job the field
// shows what the option kept.
TEST(NotavoHostRun, ARangeRowShowsTheNumberTheJobGets) {
  struct Case {
    char const* what;
    std::string script;
    std::vector<std::string> refused;
    std::string density, copies;  // what the job sends
  };
  std::vector<Case> const cases = {
      {"copies 250", "row NtTb 1 8\ntype NtEd 8 \"250\"\nexpect NtEd 8 text \"25\"\n", {"0"}, "50", "25"},
      {"density 150", "row NtTb 1 7\ntype NtEd 7 \"150\"\nexpect NtEd 7 text \"15\"\n", {"0"}, "15", "1"},
      {"copies 99", "row NtTb 1 8\ntype NtEd 8 \"99\"\nexpect NtEd 8 text \"99\"\n", {}, "50", "99"},
      // A value the row takes but its option does not keep: after the sync
      // towards the job the row shows the one kept.
      {"copies 0, synced", "row NtTb 1 8\ntype NtEd 8 \"0\"\nsync job\nexpect NtEd 8 text \"1\"\n", {}, "50", "1"},
      {"density 7, synced", "row NtTb 1 7\ntype NtEd 7 \"7\"\nsync job\nexpect NtEd 7 text \"5\"\n", {}, "5", "1"},
  };
  TempDir dir;
  std::string script = dir / "range.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(script, c.script);
    HostRun run = PlayDialog({"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    std::vector<std::string> refused;
    for (auto const& e : run.pane["events"])
      if (e["kind"] == "refused key") refused.push_back(e["text"]);
    EXPECT_EQ(c.refused, refused);
    std::vector<std::string> lines = FragmentFirstLines(run.pane);
    std::vector<std::string> ranges;
    for (std::string const& line : lines)
      if (line.rfind("20 ", 0) == 0) ranges.push_back(line);
    std::vector<std::string> want = {"20 %%BeginFeature: *ZKDensity " + c.density,
                                     "20 %%BeginFeature: *ZKSetCopies " + c.copies};
    EXPECT_EQ(want, ranges);
  }
}

namespace {

// A job-note field as a listing shows it.
struct ListedField {
  SInt32 row;
  bool visible;
  int top, left, bottom, right;
};

// Checks one listing of the pane: every visible field lies within the
// table and over no other visible field, the fields lie one row height
// apart as their rows do (whatever the table's scroll), and the field of
// the row being edited is visible.
void CheckFieldsFollowTheirRows(nlohmann::json const& listing, SInt32 editedRow) {
  SCOPED_TRACE("listing of line " + std::to_string((int)listing["line"]));
  nlohmann::json table;
  std::vector<ListedField> fields;
  for (auto const& c : listing["controls"]) {
    auto const& b = c["bounds"];
    if (c["signature"] == "NtTb") table = b;
    if (c["signature"] == "NtEd") {
      fields.push_back({c["id"], c["visible"], b["top"], b["left"], b["bottom"], b["right"]});
      // A field scrolled out of view is hidden, not shown outside the pane.
      if (!c["visible"].get<bool>()) {
        EXPECT_FALSE(c["outside"].get<bool>()) << c;
      }
    }
  }
  ASSERT_TRUE(table.is_object());
  ASSERT_GE(fields.size(), 2u);
  std::sort(fields.begin(), fields.end(), [](ListedField const& a, ListedField const& b) { return a.row < b.row; });
  int const step = (fields[1].top - fields[0].top) / (fields[1].row - fields[0].row);
  EXPECT_GT(step, fields[0].bottom - fields[0].top) << "rows are taller than their fields";
  bool edited = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    ListedField const& f = fields[i];
    EXPECT_EQ(fields[0].top + (f.row - fields[0].row) * step, f.top) << "NtEd " << f.row << " is not over its row";
    if (f.row == editedRow) edited = f.visible;
    if (!f.visible) continue;
    EXPECT_TRUE(f.top >= table["top"] && f.bottom <= table["bottom"] && f.left >= table["left"] &&
                f.right <= table["right"])
        << "NtEd " << f.row << " lies outside the table";
    for (size_t j = 0; j < i; ++j) {
      ListedField const& g = fields[j];
      bool overlap = g.visible && f.top < g.bottom && g.top < f.bottom && f.left < g.right && g.left < f.right;
      EXPECT_FALSE(overlap) << "NtEd " << f.row << " lies over NtEd " << g.row;
    }
  }
  EXPECT_TRUE(edited) << "the field of row " << editedRow << " being edited is not shown";
}

}  // namespace

// The table scrolls to the row being edited, by a click or by tab: each
// field moves with its row, and the field of a row out of view is hidden.
TEST(NotavoHostRun, FieldsFollowTheirRowsWhenTheTableScrolls) {
  struct Case {
    char const* what;
    std::vector<std::pair<std::string, SInt32>> steps;  // each followed by a listing: the row edited
  };
  std::vector<std::pair<std::string, SInt32>> tabs = {{"row NtTb 1 1", 1}};
  for (SInt32 row = 2; row <= 8; ++row) tabs.push_back({"key NtEd " + std::to_string(row - 1) + " tab", row});
  tabs.push_back({"key NtEd 8 tab", 1});
  tabs.push_back({"key NtEd 1 tab shift", 8});
  std::vector<Case> const cases = {
      {"clicks",
       {{"row NtTb 1 1\ntype NtEd 1 \"Rush job\"", 1},
        {"row NtTb 1 8\ntype NtEd 8 \"2\"", 8},
        {"row NtTb 1 1", 1},
        {"row NtTb 1 6", 6},
        {"row NtTb 1 3", 3}}},
      {"tabs", tabs},
  };
  TempDir dir;
  std::string script = dir / "scroll.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (auto const& s : c.steps) text += s.first + "\nlist\n";
    WriteFile(script, text);
    HostRun run = PlayDialog({"--ui", script});
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
    ASSERT_EQ(c.steps.size(), run.pane["listings"].size());
    for (size_t i = 0; i < c.steps.size(); ++i) CheckFieldsFollowTheirRows(run.pane["listings"][i], c.steps[i].second);
  }
}

// A row the pane refuses (the field being edited cannot be left) fails the
// `row` step at once with the pane's reason, which the message area shows
// and listings and `expect` read; a value the row takes lets the click on.
TEST(NotavoHostRun, ARefusedRowSaysWhy) {
  std::string const why = "Print Density: enter a whole number from 0 to 100 in steps of 5.";
  struct Case {
    char const* what;
    std::string steps;  // after the density row is emptied
    bool refused;
  };
  std::vector<Case> const cases = {
      {"off its step", "type NtEd 7 \"63\"\n", true},
      {"emptied", "", true},
      {"on its step", "type NtEd 7 \"65\"\n", false},
  };
  TempDir dir;
  std::string script = dir / "refused.ui";
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string const before = "row NtTb 1 7\nclear NtEd 7\n" + c.steps;
    WriteFile(script, before + "row NtTb 1 8\ntype NtEd 8 \"2\"\n");
    std::string const line = std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
    HostRun run = PlayDialog({"--ui", script});
    if (!c.refused) {
      EXPECT_EQ(0, run.status) << run.errors;
      EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
      continue;
    }
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(script + ":" + line + ": row 8 of 'NtTb' 1 was refused: \"" + why + "\"", run.pane.value("uiError", ""));
  }

  // The message area's text, in listings (JSON and text) and to `expect`.
  WriteFile(script,
            "row NtTb 1 7\nclear NtEd 7\ntype NtEd 7 \"63\"\nkey NtEd 7 tab\n"
            "expect NtMs 1 text \"" + why + "\"\n"
            "list\n"
            "key NtEd 7 backspace\n"
            "expect NtMs 1 text \"\"\n"
            "list\n");
  HostRun run = PlayDialog({"--ui", script});
  ASSERT_EQ(0, run.status) << run.errors;
  EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
  std::vector<std::string> shown;
  for (auto const& listing : run.pane["listings"])
    for (auto const& c : listing["controls"])
      if (c["signature"] == "NtMs") shown.push_back(c["text"]);
  EXPECT_EQ((std::vector<std::string>{why, ""}), shown);
  HostRun text = RunHostDialog({"--ppd", SamplePPDPath(), NOTAVO_BUNDLE_DIR, "--ui", script});
  EXPECT_EQ(0, text.status) << text.errors;
  EXPECT_NE(std::string::npos, text.output.find("'NtMs' 1 plac title \"\" text \"" + why + "\" value 0 visible"))
      << text.output;
}
