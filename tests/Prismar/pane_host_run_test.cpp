// The color pane end to end in the host: a UI script chooses expert color,
// makes the print lighter and sets the CMYK simulation in the expert
// dialog; the job ticket, the summary and the print settings follow, and a
// second dialog on the same settings file shows the choices again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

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

// The summary rows a job's feature code calls for, as "name: option" by the
// sample PPD's translations: one per feature block, in the job's order.
std::vector<std::string> RowsOfTheJob(const nlohmann::json& pane) {
  std::map<std::string, std::string> names;  // keyword, and keyword + " " + option
  std::istringstream ppd(ReadFile(SamplePPDPath()));
  for (std::string line; std::getline(ppd, line);) {
    // "*OpenUI *ZKBrightness/Brightness: PickOne", "*ZKBrightness Lighter/Lighter: ..."
    bool openUI = line.rfind("*OpenUI *ZK", 0) == 0;
    if (!openUI && line.rfind("*ZK", 0) != 0) continue;
    if (openUI) line.erase(0, 8);
    size_t slash = line.find('/'), colon = line.find(':', slash);
    if (slash == std::string::npos || colon == std::string::npos) continue;
    names[line.substr(0, slash)] = line.substr(slash + 1, colon - slash - 1);
  }
  std::vector<std::string> rows;
  for (const auto& f : pane["jobTicket"]["fragments"]) {
    std::string data = f["data"];
    if (f["site"] != 81 || data.rfind("%%BeginFeature: ", 0) != 0) continue;
    std::string feature = data.substr(16, data.find('\n') - 16);
    rows.push_back(names[feature.substr(0, feature.find(' '))] + ": " + names[feature]);
  }
  return rows;
}

std::vector<std::string> SummaryRows(const nlohmann::json& pane) {
  std::vector<std::string> rows;
  for (const auto& row : pane["summary"])
    rows.push_back(row["title"].get<std::string>() + ": " + row["value"].get<std::string>());
  return rows;
}

// A home whose printer list names a server for the sample printer (by
// default the sample home's, two-way stored on), and the sample's simulated
// servers, for the life of the object.
class TwoWayHome {
 public:
  explicit TwoWayHome(const char* server = "tovak-status", bool twoWay = true) {
    std::string prefs = mDir.path() + "/Library";
    mkdir(prefs.c_str(), 0755);
    prefs += "/Preferences";
    mkdir(prefs.c_str(), 0755);
    WriteFile(prefs + "/ZKI.TesselPrinter.plist",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
                          "<string>Tovak-Sample</string>\n<string>") +
                  server + "</string>\n" + (twoWay ? "<true/>" : "<false/>") + "\n</array>\n</plist>\n");
  }
  std::string path() const { return mDir.path(); }

 private:
  ScopedEnv mServers{"ZKI_TESSEL_SERVERS", std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist"};
  TempDir mDir;
};

// The feature keywords of the job's blocks, in the job's order, and whether
// each is handed to the printer as a dynamic option.
std::vector<std::string> JobFeatures(const nlohmann::json& pane) {
  std::vector<std::string> features;
  for (const auto& f : pane["jobTicket"]["fragments"]) {
    std::string data = f["data"];
    if (f["site"] != 81 || data.rfind("%%BeginFeature: ", 0) != 0) continue;
    std::string head = data.substr(16, data.find('\n') - 16);
    features.push_back(head + (data.find("XJXsetDynamicOption } if") != std::string::npos ? " (dynamic)" : ""));
  }
  return features;
}

}  // namespace

// An address and a two-way choice that cannot be stored (here the user's
// Preferences is a file, not a folder) would be lost for the next dialog:
// the pane says so in an alert, and the host's exit status and message
// tell it too.
TEST(PrismarHostRun, AnAddressThatCannotBeStoredIsSaid) {
  TwoWayHome home;
  std::string prefs = home.path() + "/Library/Preferences";
  ASSERT_EQ(0, system(("rm -rf '" + prefs + "'").c_str()));
  WriteFile(prefs, "not a folder");
  TempDir dir;
  std::string script = dir / "unsaved.ui";
  WriteFile(script,
            "pane Prismar\n"
            "waitcmd ZKFe 15000\n"
            "answer \"Two-Way Communication\" ok {\n"
            "  type paed 0 \"tovak-status\"\n"
            "}\n"
            "answer alert ok\n"
            "toggle bidi 10\n"
            "expect alert \"could not be saved\"\n");
  HostRun run = PlayDialog({"--home", home.path(), "--ui", script});
  EXPECT_EQ(1, run.status) << run.output;
  EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
  EXPECT_EQ("pdehost run: " PRISMAR_BUNDLE_DIR ": the pane could not save '" + prefs +
                "/ZKI.TesselPrinter.plist': a part of its path is not a folder (-120)\n",
            run.errors);
  std::vector<std::string> alerts;
  for (const auto& event : run.pane["events"]) {
    std::string text = event["text"];
    if (event["kind"] == "alert") alerts.push_back(text.substr(0, text.find('\n')));
  }
  EXPECT_EQ((std::vector<std::string>{"The server address and the two-way setting could not be saved."}), alerts);
}

// Plays of a script in a row: the plays of one test, a few, so that none
// runs long on a busy machine; the tests of a group play the rest.
namespace {
class PrismarHostPlays : public ::testing::TestWithParam<int> {};
const int kPlaysPerTest = 5;
}  // namespace

// Two-way stored on for the printer: a script's first `waitcmd ZKFe` waits
// for the server's options, every time; the end of the PPD's own list,
// which the server's fetch replaces, does not count. Twenty plays, four
// tests.
TEST_P(PrismarHostPlays, WithTwoWayStoredOnTheFirstWaitcmdWaitsForTheServersOptions) {
  TwoWayHome home;
  TempDir dir;
  std::string script = dir / "two-way.ui";
  WriteFile(script,
            "pane Prismar\n"
            "waitcmd ZKFe 15000\n"
            "click sRd1 302\n"
            "click Cntl 108\n"
            "window PrismarUI\n"
            "choose PZSE 203 \"Euroscale\"\n"
            "choose PZSE 204 \"Glossy Paper\"\n"
            "click 'ok  ' 0\n");
  // The server's options in its order, after the pane's own.
  const std::vector<std::string> expected = {
      "*ZKColorMode CMYK",       "*ZKBrightness Normal",   "*ZKImageSmooth Off",
      "*ZKSeparations False",    "*ZKCompOverprint False", "*ZKRGBOtherGamma G22",
      "*ZKRGBOtherWtPt D65",     "*ZKBlkOverprint OFF",    "*ZKOutProfile GLOSS (dynamic)",
      "*ZKRGBOverride SRGB (dynamic)", "*ZKSimSpeed FAST",  "*ZKSimulation EURO (dynamic)"};
  for (int play = 0; play < kPlaysPerTest; ++play) {
    SCOPED_TRACE("play " + std::to_string(GetParam() * kPlaysPerTest + play + 1));
    HostRun run = PlayDialog({"--ui", script, "--home", home.path()});
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_TRUE(run.pane["jobTicket"]["path"].is_string());
    ASSERT_EQ(expected, JobFeatures(run.pane));
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, PrismarHostPlays, ::testing::Range(0, 4));

namespace {

// What a play shows a user: the summary, the job, the listings, the events
// and how the script ended.
std::string WhatThePlayShows(const nlohmann::json& pane) {
  nlohmann::json shown = {{"summary", pane["summary"]},  {"job", FragmentFirstLines(pane)},
                          {"listings", pane.value("listings", nlohmann::json())},
                          {"events", pane.value("events", nlohmann::json())},
                          {"uiError", pane.value("uiError", std::string())}};
  return shown.dump(1);
}

}  // namespace

// Scripts that wait for a fetch as a user writes them play the same every
// time: after a failed fetch from the server (one that does not answer),
// the end waited for is the last one, after which the pane shows the PPD's
// options it keeps; after a step that starts a fetch, a waitcmd waits for
// that fetch, not for the end of the PPD's at open. A test for each.
namespace {
struct FetchScript {
  const char* server;
  bool twoWay;
  const char* script;
};
class PrismarHostScripts : public ::testing::TestWithParam<FetchScript> {};
}  // namespace

TEST_P(PrismarHostScripts, PlayTheSameEveryTime) {
  const FetchScript& c = GetParam();
  {
    SCOPED_TRACE(std::string(c.server) + (c.twoWay ? " on: " : " off: ") + c.script);
    TempDir dir;
    std::string script = dir / "fetch.ui";
    WriteFile(script, c.script);
    // A server that does not answer gives up after a short time-out.
    ScopedEnv timeout("ZKI_TESSEL_TIMEOUT_MS", std::string("100"));
    std::string first;
    for (int play = 0; play < kPlaysPerTest; ++play) {
      SCOPED_TRACE("play " + std::to_string(play + 1));
      // A home of its own: a play stores the user's switch of two-way.
      TwoWayHome home(c.server, c.twoWay);
      HostRun run = PlayDialog({"--ui", script, "--home", home.path()});
      ASSERT_EQ(0, run.status) << run.errors << run.output;
      ASSERT_TRUE(run.pane["jobTicket"]["path"].is_string());
      std::string shown = WhatThePlayShows(run.pane);
      if (play == 0) first = shown;
      ASSERT_EQ(first, shown);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaitingForAFetch, PrismarHostScripts,
    ::testing::Values(
        FetchScript{"tovak-down", true,
                    "pane Prismar\nanswer alert ok\nwaitcmd ZKFe 8000\ntoggle bidi 10\nwaitcmd ZKFe 8000\nlist\n"},
        FetchScript{"tovak-down", false,
                    "pane Prismar\ntoggle bidi 10\nwaitcmd ZKFe 8000\nclick sRd1 302\nclick Cntl 108\n"},
        FetchScript{"tovak-status", false,
                    "pane Prismar\ntoggle bidi 10\nwaitcmd ZKFe 5000\nclick sRd1 302\nclick Cntl 108\n"}));

// The expert dialog as the listing shows it in two-way mode on the sample
// server: every server option visible with a visible label, named as the
// summary names it: the server's name, else the PPD's translation (the
// server names the simulation method by its bare keyword and black
// overprint by its keyword, which are no names).
TEST(PrismarHostRun, EveryServerOptionInTheExpertDialogHasTheSummarysName) {
  TwoWayHome home;
  TempDir dir;
  std::string script = dir / "labels.ui";
  WriteFile(script,
            "pane Prismar\n"
            "waitcmd ZKFe 15000\n"
            "click sRd1 302\n"
            "click Cntl 108\n"
            "window PrismarUI\n"
            "list\n");
  HostRun run = PlayDialog({"--ui", script, "--home", home.path()});
  ASSERT_EQ(0, run.status) << run.errors;
  ASSERT_TRUE(run.pane["jobTicket"]["path"].is_string());
  ASSERT_EQ(1u, run.pane["listings"].size());
  const nlohmann::json& controls = run.pane["listings"][0]["controls"];
  auto control = [&](const std::string& signature, int id) {
    for (const auto& c : controls)
      if (c["signature"] == signature && c["id"] == id) return c;
    return nlohmann::json();
  };
  std::vector<std::string> rows = SummaryRows(run.pane);
  struct Case {
    const char* signature;
    int value;
    int label;  // 'PZSE' title text; 0: the check box's own title
    const char* row;
  } const cases[] = {
      {"PZSE", 201, 101, "RGB Source: sRGB"},
      {"PZSE", 203, 103, "CMYK Simulation: SWOP Coated"},
      {"PZSE", 204, 104, "Output Profile: Plain Paper"},
      {"BIDI", 206, 106, "Simulation Method: Quick"},
      {"BIDI", 210, 0, "Black Overprint: Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(Has(rows, c.row));
    std::string name(c.row, std::string(c.row).find(':'));
    nlohmann::json value = control(c.signature, c.value);
    ASSERT_FALSE(value.is_null());
    EXPECT_TRUE(value["visible"].get<bool>());
    if (!c.label) {
      EXPECT_EQ(name, value["title"]);
      continue;
    }
    nlohmann::json label = control("PZSE", c.label);
    ASSERT_FALSE(label.is_null());
    EXPECT_TRUE(label["visible"].get<bool>());
    EXPECT_EQ(value["kind"] == "popb" ? name + ":" : name, label["text"]);
  }
}

TEST(PrismarHostRun, ScriptedExpertChoicesReachTheJobTicketAndComeBack) {
  TempDir dir;
  std::string settings = dir / "settings.plist";
  std::string script = dir / "expert.ui";
  WriteFile(script,
            "waitcmd ZKFe 5000\n"
            "click sRd1 302\n"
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
  ASSERT_TRUE(first.pane["jobTicket"]["path"].is_string());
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
  ASSERT_TRUE(second.pane["jobTicket"]["path"].is_string());
}

// Whenever the job gets the pane's options, the summary names each of them,
// the print mode first, whether or not a print-mode button was clicked.
TEST(PrismarHostRun, TheSummaryNamesWhatTheJobGets) {
  TempDir dir;
  std::string settings = dir / "settings.plist";
  struct Case {
    const char* what;
    std::string script;   // none: no --ui
    std::string feature;  // one of the job's feature blocks
  } const cases[] = {
      {"a fresh dialog", "", "*ZKColorMode CMYK"},
      {"the model it saved restored", "", "*ZKColorMode CMYK"},
      {"grayscale chosen", "click sRd1 303\n", "*ZKColorMode GRAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--settings", settings, "--home", dir.path()};
    if (!c.script.empty()) {
      WriteFile(dir / "steps.ui", c.script);
      args.insert(args.end(), {"--ui", dir / "steps.ui"});
    }
    HostRun run = PlayDialog(args);
    ASSERT_EQ(0, run.status) << run.errors;
    ASSERT_TRUE(run.pane["jobTicket"]["path"].is_string());
    EXPECT_TRUE(Has(FragmentFirstLines(run.pane), "81 %%BeginFeature: " + c.feature));
    std::vector<std::string> rows = RowsOfTheJob(run.pane);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows, SummaryRows(run.pane));
  }
}

// What the user sees of the pane: every control, the server-address strip
// with its two-way check box and Configure button among them, lies inside
// the pane, before and after the server's options came.
TEST(PrismarHostRun, EveryControlOfThePaneLiesInsideIt) {
  TwoWayHome home;
  TempDir dir;
  std::string script = dir / "inside.ui";
  WriteFile(script,
            "pane Prismar\n"
            "list\n"
            "waitcmd ZKFe 15000\n"
            "click sRd1 302\n"
            "list\n");
  HostRun run = PlayDialog({"--ui", script, "--home", home.path()});
  ASSERT_EQ(0, run.status) << run.errors;
  ASSERT_EQ(2u, run.pane["listings"].size());
  for (const auto& listing : run.pane["listings"]) {
    std::vector<std::string> seen, outside;
    for (const auto& c : listing["controls"]) {
      std::string name = c["signature"].get<std::string>() + " " + std::to_string(c["id"].get<int>());
      seen.push_back(name);
      if (c["outside"].is_boolean() && c["outside"].get<bool>()) outside.push_back(name);
    }
    for (const char* strip : {"User 101", "bidi 10", "conf 10"}) EXPECT_TRUE(Has(seen, strip)) << strip;
    EXPECT_EQ(std::vector<std::string>(), outside);
  }
}
