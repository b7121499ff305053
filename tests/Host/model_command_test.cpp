// The host's model command on the model fixture: text, JSON, option setting,
// PostScript, the save/rebuild round trip and its error exits.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "zki_test_support.h"

namespace {

// The fixture PPD that most cases here parse, found under the test data folder the build names.
const std::string kRich = std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/model/rich.ppd";

// The exit status and everything the command wrote to each stream, kept as strings so a test can
// search them after the call.
struct ModelRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the model command in this process, with string streams in place of standard output and
// error; the arguments are taken by value so callers can pass brace lists.
ModelRun Model(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = RunModelCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Adds --json and parses standard output; a nonzero status is recorded as a failure, but parsing
// still runs, and nlohmann's parse throws on output that is not JSON, which also fails the test.
nlohmann::json Json(std::vector<std::string> args) {
  args.push_back("--json");
  ModelRun r = Model(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// A linear search of the controls array for an exact keyword; the pointer points into doc, so doc
// must outlive it, and nullptr means no such control.
const nlohmann::json* Control(const nlohmann::json& doc, const std::string& keyword) {
  for (const auto& c : doc["controls"])
    if (c["keyword"] == keyword) return &c;
  return nullptr;
}

TEST(HostModel, JsonDescribesHeaderLayoutControlsAndShortcuts) {
  nlohmann::json doc = Json({kRich});
  EXPECT_TRUE(doc["valid"].get<bool>());
  EXPECT_EQ(doc["header"]["PCFileName"], "ZKTEST01.PPD");
  // The whole layout, orphans and hidden elements marked: each group as
  // kind, parent, orphan, hidden.
  std::map<std::string, std::string> layout;
  // Each group becomes kind, a space, the parent (empty for a top-level page), then the markers;
  // for example a hidden page with no parent gives "page " + "" + " hidden", that is "page
  // hidden" with two spaces.
  for (const auto& g : doc["groups"])
    layout[g["keyword"]] = g["kind"].get<std::string>() + " " + g["parent"].get<std::string>() +
                           (g["orphan"].get<bool>() ? " orphan" : "") + (g["hidden"].get<bool>() ? " hidden" : "");
  std::map<std::string, std::string> want = {
      {"Setup", "page "},
      {"Extras", "page "},
      {"Secret", "page  hidden"},
      {"Layout", "scrollpane Setup"},
      {"Paper", "rolldown Layout"},
      {"Finish", "rolldown Layout"},
      {"TPZKNotes", "rolldown Layout"},
      {"Shy", "rolldown Layout hidden"},
      {"Loose", "group  orphan"},
      {"InstallableOptions", "rolldown  orphan"},
      {"Unused", "group  orphan"},
  };
  // Comparing whole maps means an extra, missing or renamed group fails as well as a wrong kind or
  // parent.
  EXPECT_EQ(layout, want);
  const nlohmann::json* pageSize = Control(doc, "*PageSize");
  ASSERT_NE(pageSize, nullptr);
  EXPECT_EQ((*pageSize)["kind"], "popup");
  EXPECT_EQ((*pageSize)["value"], "A4");
  EXPECT_EQ((*pageSize)["options"].size(), 3u);
  EXPECT_EQ(doc["shortcuts"], nlohmann::json::array({"*PageSize"}));
  // The feature code is only in the document when --postscript is given.
  EXPECT_FALSE(doc.contains("postscript"));
}

TEST(HostModel, SetChangesValuesAndPostScript) {
  // Orphans (*ZKStaple sits in a plain group), installable options and
  // hidden special options are set as well as the others.
  nlohmann::json doc = Json({kRich, "--set", "*PageSize=Legal", "--set", "ZKDensity=33",
                             "--set", "*ZKCollate=False", "--set", "*Notes1=a(b)", "--set", "ZKStaple=Corner",
                             "--set", "*ZKFinisher=True", "--set", "*ZKServerQueue=release", "--postscript"});
  // These dereferences are unchecked, so each keyword must be a control of the fixture or the test
  // crashes.
  EXPECT_EQ((*Control(doc, "*PageSize"))["value"], "Legal");
  EXPECT_EQ((*Control(doc, "*ZKDensity"))["value"], "30");  // snapped to the step
  EXPECT_EQ((*Control(doc, "*ZKCollate"))["value"], "False");
  EXPECT_EQ((*Control(doc, "*ZKStaple"))["value"], "Corner");
  EXPECT_EQ((*Control(doc, "*ZKFinisher"))["value"], "True");
  EXPECT_EQ((*Control(doc, "*ZKServerQueue"))["value"], "release");
  std::string ps = doc["postscript"];
  EXPECT_NE(ps.find("%%BeginFeature: *PageSize Legal\n"), std::string::npos);
  EXPECT_NE(ps.find("%%BeginFeature: *ZKDensity 30\n30 setdensity\n%%EndFeature\n"), std::string::npos);
  // The note's parentheses come out escaped with backslashes inside the PostScript string, so a(b)
  // is written as (a\(b\)).
  EXPECT_NE(ps.find("(a\\(b\\)) zknote"), std::string::npos);
}

// A range takes a value beyond its limits as the limit, and one between two
// steps as a step: the command says so on standard error, and the model
// shows (and its PostScript writes) the value taken.
TEST(HostModel, ARangeSaysWhatItTookOfTheValueAsked) {
  // The sample PPD sits beside the tests folder, reached by going up one level from the test data
  // folder.
  const std::string sample = std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd";
  struct Case {
    std::string ppd, assignment, keyword, value, note;
  } cases[] = {
      {sample, "ZKBookMargin=99", "*ZKBookMargin", "50",
       "pdehost model: --set ZKBookMargin=99: 99 is outside the range 0 to 50; limited to 50\n"},
      {sample, "*ZKBookMargin=-3", "*ZKBookMargin", "0",
       "pdehost model: --set *ZKBookMargin=-3: -3 is outside the range 0 to 50; limited to 0\n"},
      {kRich, "ZKDensity=33", "*ZKDensity", "30",
       "pdehost model: --set ZKDensity=33: 33 is not a step of 5; taken as 30\n"},
      {sample, "ZKBookMargin=50", "*ZKBookMargin", "50", ""},
  };
  for (const Case& c : cases) {
    // Labels any failure in this iteration with the assignment being tried.
    SCOPED_TRACE(c.assignment);
    ModelRun r = Model({c.ppd, "--set", c.assignment, "--json"});
    EXPECT_EQ(r.status, 0);
    // An exact match: the last case's empty note proves that a value on the limit and on a step is
    // taken without any complaint.
    EXPECT_EQ(r.err, c.note);
    // With exceptions turned off, bad output gives a discarded value instead of a throw, so the
    // assertion below can show the output.
    nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out;
    ASSERT_NE(Control(doc, c.keyword), nullptr);
    EXPECT_EQ((*Control(doc, c.keyword))["value"], c.value);
  }
}

// The rebuild is for the PPD just parsed, with a *PCFileName or without.
TEST(HostModel, RoundTripRebuildsTheSameModel) {
  std::ifstream in(kRich, std::ios::binary);
  std::string rich((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Finds the start of the *PCFileName line, so a copy without that line can be made.
  size_t line = rich.find("*PCFileName:");
  ASSERT_NE(line, std::string::npos);
  zki_test::TempDir dir;
  std::string unnamed = dir / "rich-without-pcfilename.ppd";
  // Erases from the start of that line through its newline: the length is the newline's position
  // plus one, minus the start.
  std::ofstream(unnamed, std::ios::binary) << rich.erase(line, rich.find('\n', line) + 1 - line);
  for (const std::string& ppd : {kRich, unnamed}) {
    SCOPED_TRACE(ppd);
    nlohmann::json parsed = Json({ppd, "--set", "*PageSize=Letter", "--postscript"});
    nlohmann::json rebuilt = Json({ppd, "--set", "*PageSize=Letter", "--postscript", "--roundtrip"});
    EXPECT_TRUE(rebuilt["valid"].get<bool>());
    // Both runs must agree on every part shown here; "valid" is checked separately on the rebuilt
    // model only.
    for (const char* key : {"header", "groups", "controls", "shortcuts", "postscript"})
      EXPECT_EQ(parsed[key], rebuilt[key]) << key;
  }
}

TEST(HostModel, TextOutputListsErrorsAndMarksTheLayout) {
  ModelRun r = Model({kRich});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("controls: 9"), std::string::npos);
  // The text listing must include the error that names the fixture's *ZKMissing.
  EXPECT_NE(r.out.find("19 *ZKMissing"), std::string::npos);
  EXPECT_NE(r.out.find("  rolldown InstallableOptions \"Installed Options\" (orphan)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  rolldown Shy \"Shy Roll\" in Layout (hidden)\n"), std::string::npos) << r.out;
}

// Usage errors (no file, an unknown option, a --set the model cannot take) exit with 2, and a file
// that cannot be read exits with 1.
TEST(HostModel, BadInputGivesAMessageAndAnExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "no PPD file"},
      {{"/nonexistent/file.ppd"}, 1, "cannot read the PPD '/nonexistent/file.ppd': No such file or directory\n"},
      {{std::string(ZKI_TEST_DATA_DIR)}, 1, "': it is a folder\n"},
      {{kRich, "--set", "*NoSuchOption=1"}, 2, "no option"},
      {{kRich, "--set", "*PageSize=Tabloid"}, 2, "has no option"},
      {{kRich, "--set", "*ZKCollate=yes"}, 2, "True or False"},
      {{kRich, "--set", "*ZKDensity=ten"}, 2, "whole number"},
      {{kRich, "--bogus"}, 2, "unknown option"},
  };
  for (const Case& c : cases) {
    ModelRun r = Model(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    // Only a part of each message is checked, so wording around it may change; the folder case
    // checks just the end that follows the quoted path.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(HostModel, NotAPPDIsRefused) {
  zki_test::TempDir dir;
  std::string path = dir / "not-a-ppd.ppd";
  // Two lines of plain text, with no PPD header, which the command must refuse with status 1.
  zki_test::WriteFile(path, "hello\nworld\n");
  ModelRun r = Model({path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a usable PPD"), std::string::npos);
}

}  // namespace
