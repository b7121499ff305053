// The pane end to end in the host, against the simulated servers: the
// query runs when the pane opens, the UI script checks what it drew, the
// summary lists toners and trays, and no job-ticket file is written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "statra_support.h"
#include "zki_pane_host_test.h"

using namespace statra_test;

namespace {

HostRun PlayDialog(const std::string& script) {
  return RunHostDialog(
      {"--ppd", SamplePPDPath(), STATRA_BUNDLE_DIR, "--printer", "Tovak Test", "--json", "--ui", script});
}

std::vector<std::string> SummaryLines(const nlohmann::json& pane) {
  std::vector<std::string> lines;
  if (!pane.contains("summary")) return lines;
  for (const auto& line : pane["summary"])
    lines.push_back(std::string(line["title"]) + ":" + std::string(line["value"]));
  return lines;
}

// The controls of a listing marked outside the pane or the window.
std::vector<std::string> OutsideControls(const nlohmann::json& listing) {
  std::vector<std::string> outside;
  for (const auto& c : listing["controls"])
    if (c["outside"]) outside.push_back(std::string(c["signature"]) + " " + std::to_string(int(c["id"])));
  return outside;
}

// The pane's events of the kinds, in order, each as "KIND BUTTON answered"
// or "KIND BUTTON unanswered".
std::vector<std::string> Events(const nlohmann::json& pane, std::initializer_list<const char*> kinds) {
  std::vector<std::string> events;
  for (const auto& event : pane["events"])
    for (const char* kind : kinds)
      if (event["kind"] == kind)
        events.push_back(std::string(kind) + " " + std::string(event["button"]) +
                         (event["answered"] ? " answered" : " unanswered"));
  return events;
}

}  // namespace

TEST(StatraHostRun, QueryDrawsTheStatusAndFillsTheSummary) {
  StatraEnvironment env;
  StorePrinterAddress("Tovak Test", "tovak-status");
  HostRun run = PlayDialog(DataPath("status.ui"));
  ASSERT_EQ(0, run.status) << run.errors;
  EXPECT_EQ(0, run.pane["initialize"]);
  EXPECT_EQ(0, run.pane["sync"]);
  EXPECT_TRUE(run.pane["jobTicket"]["path"].is_null());
  EXPECT_TRUE(run.pane["jobTicket"]["fragments"].empty());
  std::vector<std::string> want = {"Toner Levels:C 80%, M 5%, Y -2%, K 25%", "Tray 1 (Plain): 80%",
                                   "Tray 2 (Letter): 0%", "Tray 3 (Transparency): 9%", "Tray 4 (Labels): 10%"};
  EXPECT_EQ(want, SummaryLines(run.pane));
}

// A printer without an address: the pane shows nothing of a server and asks
// for an address when it opens (the dialog comes up before the script's
// first step: unanswered, it is cancelled). The strip's configure button
// asks again; the address confirmed starts the query and is stored for the
// printer in the user's list.
// Without an address for the printer the pane asks for one as it opens: an
// answer the script starts with answers that dialog; the address is asked
// and stored, and Configure changes it.
TEST(StatraHostRun, PrinterWithoutAddressAsksForOne) {
  StatraEnvironment env;
  TempDir dir;
  std::string script = dir / "ask.ui";
  WriteFile(script,
            "answer \"Two-Way Communication\" ok {\n"
            "  expect paed 0 text \"\"\n"
            "  type paed 0 \"tovak-status\"\n"
            "}\n"
            "waitcmd ZKFe 15000\n"
            "expect Stat 1002 text \"Ready\"\n"
            "answer \"Two-Way Communication\" ok {\n"
            "  expect paed 0 text \"tovak-status\"\n"
            "  clear paed 0\n"
            "  type paed 0 \"tovak-warn\"\n"
            "}\n"
            "click conf 10\n"
            "waitcmd ZKFe 15000\n"
            "expect Stat 1002 text \"Paper jam in tray 2\"\n");
  HostRun run = PlayDialog(script);
  ASSERT_EQ(0, run.status) << run.errors << run.output;
  EXPECT_EQ(0, run.pane["initialize"]);
  EXPECT_EQ((std::vector<std::string>{"dialog OK answered", "dialog OK answered"}), Events(run.pane, {"dialog"}));
  EXPECT_FALSE(SummaryLines(run.pane).empty());
  ZKITesselPrinterPList list;
  EXPECT_EQ("tovak-warn", Text(list.Find(CFSTR("Tovak Test"))));
}

TEST(StatraHostRun, DemoScriptWaitsOutTheConnectTimeOut) {
  // The demo's own steps, against a server that never answers, with the
  // SDK's own time-out: the query ends only after the 5-second connect.
  StatraEnvironment env;
  unsetenv("ZKI_TESSEL_TIMEOUT_MS");
  StorePrinterAddress("Tovak Test", "tovak-down");
  HostRun run = PlayDialog(std::string(ZKI_TEST_DATA_DIR) + "/../samples/demo.ui");
  setenv("ZKI_TESSEL_TIMEOUT_MS", "100", 1);
  ASSERT_EQ(0, run.status) << run.errors;
  EXPECT_EQ(0, run.pane["initialize"]);
  EXPECT_TRUE(SummaryLines(run.pane).empty());
}

// From a server that answers to one that does not, as the user meets it:
// after the alert the pane says the server does not answer, and neither the
// first server's status nor its trays and toners are shown or summed up.
TEST(StatraHostRun, AServerThatDoesNotAnswerLeavesNothingOfThePreviousOne) {
  StatraEnvironment env;
  TempDir dir;
  StorePrinterAddress("Tovak Test", "tovak-status");
  std::string script = dir / "down.ui";
  WriteFile(script,
            "waitcmd ZKFe 15000\n"
            "expect Stat 1002 text \"Ready\"\n"
            "answer \"Two-Way Communication\" ok {\n"
            "  clear paed 0\n"
            "  type paed 0 \"tovak-down\"\n"
            "}\n"
            "answer \"Two Line Sheet\" ok\n"
            "click conf 10\n"
            "waitcmd ZKFe 15000\n"
            "expect alert \"does not answer\"\n"
            "expect Stat 1002 text \"The server does not answer\"\n"
            "expect Stat 1 visible\n"
            "expect Stat 3 hidden\n"
            "expect 0 130 hidden\n"
            "expect 0 130 text \"\"\n"
            "expect 0 150 hidden\n"
            "expect 0 200 hidden\n"
            "expect 0 200 text \"\"\n"
            "expect 0 500 hidden\n"
            "list\n");
  HostRun run = PlayDialog(script);
  ASSERT_EQ(0, run.status) << run.errors << run.output;
  EXPECT_EQ((std::vector<std::string>{"alert OK answered"}), Events(run.pane, {"alert"}));
  EXPECT_TRUE(SummaryLines(run.pane).empty());
  ASSERT_EQ(1u, run.pane["listings"].size());
  EXPECT_EQ(std::vector<std::string>(), OutsideControls(run.pane["listings"][0]));
}

// The alert of a query that reaches no server says "Click OK to correct it,
// or Cancel to give up": OK brings up the address dialog (here answered with
// a new address, stored for the printer), Cancel gives up and keeps the
// address.
TEST(StatraHostRun, TheAlertsOKBringsUpTheAddressDialog) {
  struct Case {
    const char* button;
    std::vector<std::string> shown;  // the alert's and the dialog's events
    const char* stored;
  } cases[] = {
      {"ok", {"alert OK answered", "dialog OK answered"}, "tovak-status"},
      {"cancel", {"alert Cancel answered"}, "tovak-down"},
  };
  StatraEnvironment env;
  TempDir dir;
  std::string script = dir / "correct.ui";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    StorePrinterAddress("Tovak Test", "tovak-down");
    WriteFile(script, std::string("answer \"Two Line Sheet\" ") + c.button +
                          "\n"
                          "answer \"Two-Way Communication\" ok {\n"
                          "  expect paed 0 text \"tovak-down\"\n"
                          "  clear paed 0\n"
                          "  type paed 0 \"tovak-status\"\n"
                          "}\n"
                          "waitcmd ZKFe 15000\n");
    HostRun run = PlayDialog(script);
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_EQ(c.shown, Events(run.pane, {"alert", "dialog"}));
    ZKITesselPrinterPList list;
    EXPECT_EQ(c.stored, Text(list.Find(CFSTR("Tovak Test"))));
  }
}

// The script of the docs for a stored server that does not answer: OK in the
// alert, a new address in the dialog, and two waits, for the end of the
// query that failed and for that of the new address's, whose status then
// shows. However the worker's end and the alert's OK fall, it plays the
// same every time.
TEST(StatraHostRun, ANewAddressAfterTheAlertPlaysTheSameEveryTime) {
  StatraEnvironment env;
  TempDir dir;
  std::string script = dir / "again.ui";
  WriteFile(script,
            "pane Statra\n"
            "answer \"Two Line Sheet\" ok\n"
            "answer \"Two-Way Communication\" ok {\n"
            "  type paed 0 \"tovak-status\"\n"
            "}\n"
            "waitcmd ZKFe 15000\n"
            "waitcmd ZKFe 15000\n"
            "expect Stat 1002 text \"Ready\"\n");
  for (int play = 1; play <= 5; ++play) {
    SCOPED_TRACE(play);
    StorePrinterAddress("Tovak Test", "tovak-down");
    HostRun run = PlayDialog(script);
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    EXPECT_EQ((std::vector<std::string>{"alert OK answered", "dialog OK answered"}),
              Events(run.pane, {"alert", "dialog"}));
    EXPECT_EQ(5u, SummaryLines(run.pane).size());
  }
}

// An address that cannot be stored (here the user's Preferences is a file,
// not a folder) would be asked for again by the next dialog: the pane says
// so in an alert, and the host's exit status and message tell it too.
TEST(StatraHostRun, AnAddressThatCannotBeStoredIsSaid) {
  StatraEnvironment env;
  mkdir((env.home() / "Library").c_str(), 0755);
  WriteFile(env.home() / "Library/Preferences", "not a folder");
  TempDir dir;
  std::string script = dir / "unsaved.ui";
  WriteFile(script,
            "answer \"Two-Way Communication\" ok {\n"
            "  type paed 0 \"tovak-status\"\n"
            "}\n"
            "answer alert ok\n"
            "waitcmd ZKFe 15000\n"
            "expect alert \"could not be saved\"\n");
  HostRun run = PlayDialog(script);
  EXPECT_EQ(1, run.status) << run.output;
  EXPECT_FALSE(run.pane.contains("uiError")) << run.pane["uiError"];
  EXPECT_EQ("pdehost run: " STATRA_BUNDLE_DIR ": the pane could not save '" +
                (env.home() / "Library/Preferences/ZKI.TesselPrinter.plist") +
                "': a part of its path is not a folder (-120)\n",
            run.errors);
  std::vector<std::string> alerts;
  for (const auto& event : run.pane["events"])
    if (event["kind"] == "alert") alerts.push_back(event["text"]);
  EXPECT_EQ((std::vector<std::string>{"The server address and the two-way setting could not be saved.\nCheck that the "
                                      "Preferences folder in your home folder can be written and that the disk is not "
                                      "full."}),
            alerts);
}

// Ten trays and eight colorants, as a user meets them: every tray's labels
// are listed visible and none of the pane's controls lies outside the pane
// or the window; the seven toner bars are labelled and the summary names
// all eight colorants and every tray.
TEST(StatraHostRun, TenTraysAndEightColorantsAreAllShown) {
  StatraEnvironment env;
  StorePrinterAddress("Tovak Test", "tovak-many");
  TempDir dir;
  std::string script = dir / "many.ui";
  WriteFile(script,
            "waitcmd ZKFe 15000\n"
            "expect 0 139 text \"Tray 10 (Media 10)\"\n"
            "expect 0 159 text \"90%\"\n"
            "expect 0 506 text \"K\"\n"
            "list\n");
  HostRun run = PlayDialog(script);
  ASSERT_EQ(0, run.status) << run.errors << run.output;
  ASSERT_EQ(1u, run.pane["listings"].size());
  EXPECT_EQ(std::vector<std::string>(), OutsideControls(run.pane["listings"][0]));
  std::vector<int> trays, toners;
  for (const auto& c : run.pane["listings"][0]["controls"]) {
    int id = c["id"];
    if (c["signature"] != "0" || !c["visible"]) continue;
    if (id >= 130 && id <= 139) trays.push_back(id);
    if (id >= 500 && id <= 506) toners.push_back(id);
  }
  EXPECT_EQ((std::vector<int>{130, 131, 132, 133, 134, 135, 136, 137, 138, 139}), trays);
  EXPECT_EQ(7u, toners.size());
  std::vector<std::string> lines = SummaryLines(run.pane);
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ("Toner Levels:R 50%, G 50%, B 50%, C 50%, M 50%, Y 50%, K 50%, N/F 50%", lines[0]);
  EXPECT_EQ("Tray 10 (Media 10): 90%", lines[10]);
}

// Every text of the pane fits its control, as a user meets it: a tray name
// longer than its label ("Tray 3 (Transparency)", 147 pixels in the
// 110-pixel label) ends with an ellipsis, and the status line holds "The
// server does not answer" whole; with toner levels hidden and bin paper
// levels, the note that replaces the bars and the narrower tray labels fit
// too. No listing marks a visible control cut.
TEST(StatraHostRun, EveryTextOfThePaneFitsItsControl) {
  StatraEnvironment env;
  TempDir dir;
  std::string script = dir / "fit.ui";
  // A printer's name and a server's address too long for their texts: the
  // dialog ends the name with an ellipsis, the strip shortens the address in
  // its middle.
  const std::string printer = "Tovak Test on the seventh floor of building seven, department of examples";
  WriteFile(script,
            "waitcmd ZKFe 15000\n"
            "list\n"
            "answer \"Two-Way Communication\" ok {\n"
            "  list\n"
            "  clear paed 0\n"
            "  type paed 0 \"printserver-building-7.department.example.com\"\n"
            "}\n"
            "answer \"Two Line Sheet\" cancel\n"
            "click conf 10\n"
            "waitcmd ZKFe 15000\n"
            "expect Stat 1002 text \"The server does not answer\"\n"
            "list\n");
  struct Case {
    const char* name;
    std::string extraLines;
    const char* tray3;
    bool noteShown;
  } cases[] = {
      {"as the sample", "", "Tray 3 (Transp\u2026", false},
      {"toner hidden, bin paper levels", std::string(kHideToner) + kBinPaperLevel, "Tray 3\u2026", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script stores the second address; each case starts from the first.
    StorePrinterAddress(printer.c_str(), "tovak-status");
    std::string ppd = dir / "Tovak-Test.ppd";
    WriteFile(ppd, SamplePPD() + "\n" + c.extraLines);
    HostRun run = RunHostDialog({"--ppd", ppd, STATRA_BUNDLE_DIR, "--printer", printer, "--json", "--ui", script});
    ASSERT_EQ(0, run.status) << run.errors << run.output;
    ASSERT_EQ(3u, run.pane["listings"].size());
    for (const auto& listing : run.pane["listings"])
      for (const auto& control : listing["controls"])
        EXPECT_FALSE(control["visible"] && control["cut"]) << control;
    std::vector<std::string> texts;
    for (const auto& control : run.pane["listings"][1]["controls"])
      if (control["signature"] == "pnam") texts.push_back(control["text"]);
    for (const auto& control : run.pane["listings"][2]["controls"])
      if (std::string(control["text"]).find(".com") != std::string::npos) texts.push_back(control["text"]);
    EXPECT_EQ((std::vector<std::string>{"Tovak Test on the seventh floor of\u2026", "printser\u2026mple.com"}), texts);
    std::string tray3, note;
    bool noteVisible = false;
    for (const auto& control : run.pane["listings"][0]["controls"]) {
      if (control["signature"] == "0" && control["id"] == 132) tray3 = control["text"];
      if (control["signature"] == "Stat" && control["id"] == 1004) {
        note = control["text"];
        noteVisible = control["visible"];
      }
    }
    EXPECT_EQ(c.tray3, tray3);
    EXPECT_EQ(c.noteShown, noteVisible);
    EXPECT_EQ("Toner levels are not shown for this printer.", note);
  }
}
