// `pdehost run --ui`: the script read and checked before anything plays,
// what the panes told the user, and the controls a `list` step shows.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Carbon/Carbon.h"
#include "host_process.h"
#include "host_run_fixture.h"

using nlohmann::json;

namespace {

// The sample printer's PPD, written to `path`, without the lines that start
// with `drop`, and with `add` before the line that starts with `before`.
void WriteSampleVariant(const std::string& path, const std::string& drop, const std::string& add = "",
                        const std::string& before = "") {
  std::ifstream in(kSamplePPD);
  std::ofstream out(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!before.empty() && line.rfind(before, 0) == 0) out << add;
    if (drop.empty() || line.rfind(drop, 0) != 0) out << line << "\n";
  }
}

// A script that cannot be read, or has a line that cannot be, stops the run
// with one line naming the file (and the line) before any bundle plays.
TEST_F(HostRun, ScriptErrorsStopTheRunBeforeAnyBundlePlays) {
  struct Case {
    const char* text;  // null: the script is a folder
    std::string message;
  } cases[] = {
      {nullptr, "cannot read the UI script '" + dir + "/script.ui': Is a directory"},
      {"tick 10\n# the second pane's part\npane TestPaneB\nclick Nope\n", "script.ui:4: click [WINDOW] SIG ID [options]"},
      {"tick 10\nfrobnicate\n", "script.ui:2: unknown step frobnicate"},
      {"answer alert ok {\n  tick 1\n", "script.ui:1: the answer's block has no closing }"},
      {"pane\n", "script.ui:1: pane NAME"},
      // Steps for a bundle that is not in the run would play nowhere.
      {"pane TestPane\ntick 1\npane Glidx\ntick 1\n",
       "script.ui:3: no bundle of the run, or beside one, is named Glidx (bundles: TestPane, TestPaneB)"},
      {"tick 1\npane TestPaneC\n",
       "script.ui:2: no bundle of the run, or beside one, is named TestPaneC (bundles: TestPane, TestPaneB)"},
      // A negative time once hung the run.
      {"wait -5\n", "script.ui:1: wait MS: the time is a number of milliseconds from 0 to 60000"},
      {"tick 1\nanswer alert 99\n", "script.ui:2: an alert's item is 1 (its default button), 2 (cancel) or 3 (other)"},
      {"answer alert -1\n", "script.ui:1: an alert's item is 1 (its default button), 2 (cancel) or 3 (other)"},
      {"pane TestPane\ntype Edit 1010 \"2\\q5\"\n",
       "script.ui:2: unknown escape \\q in a text (the escapes are \\\" \\\\ \\n \\t)"},
      {"window \"\"\n", "script.ui:1: a window is named by its name or title, not an empty text"},
      // An option the step does not know, and a command cut short, are
      // said as such.
      {"pane TestPane\nclick Cntl 103 sideways\n",
       "script.ui:2: unknown click option sideways (the options are part N, hold MS, outside and double)"},
      {"waitcmd ZKF 100\n",
       "script.ui:1: waitcmd CMD MS: a command is four characters, such as ZKFe (in single quotes when it holds "
       "blanks: 'ok  '), or a number"},
  };
  for (const Case& c : cases) {
    std::string script = dir + "/script.ui";
    ASSERT_EQ(system(("rm -rf '" + script + "'").c_str()), 0);
    if (c.text)
      std::ofstream(script) << c.text;
    else
      ASSERT_EQ(system(("mkdir '" + script + "'").c_str()), 0);
    std::string message = c.text ? dir + "/" + c.message : c.message;
    for (bool asJson : {false, true}) {
      std::vector<std::string> args = {"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"), "--ui", script};
      if (asJson) args.push_back("--json");
      RunResult r = Call(args);
      EXPECT_EQ(r.status, 1) << message;
      EXPECT_EQ(r.err, "pdehost run: " + message + "\n");
      EXPECT_TRUE(r.out.empty()) << message;
    }
  }

  // Found while playing: the control named as the script writes it.
  std::string script = dir + "/late.ui";
  std::ofstream(script) << "tick 1\nclick Cntl 9999\n";
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", script}, 1);
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["uiError"], script + ":2: no control 'Cntl' 9999 in Print");
}

// Scripts read as the docs write them: a comment may follow a step (a word
// that starts with '#', not inside a text); `expect ... text` reads what
// `list` shows, a popup's chosen item; a window that is gone is said to be
// absent.
TEST_F(HostRun, ScriptsReadAsTheDocsWriteThem) {
  struct Case {
    const char* pane;
    const char* text;
    std::string error;  // after "script.ui:LINE: ", empty when it plays through
  } cases[] = {
      {"Foldana",
       "pane Foldana   # the booklet\n"
       "choose Cntl 1020 2   # inches\n"
       "expect Cntl 1020 text \"Inches\"  # as list shows it\n"
       "expect Cntl 1020 value 2\t# the second item\n",
       ""},
      {"Foldana", "choose Cntl 1020 \"Inches\"\nexpect Cntl 1020 text \"mm\"\n",
       "2: expected text \"mm\", got \"Inches\""},
      {"Foldana", "expect Edit 1010 text \"10.00 # no comment\" # a comment\n",
       "1: expected text \"10.00 # no comment\", got \"10.00\""},
      {"Quilbo", "click Cntl 110\ncommand Quilbo 'not!'\nexpect window Quilbo hidden\n",
       "3: window Quilbo is absent, not hidden"},
      {"Quilbo", "click Cntl 110\nexpect window Quilbo absent\n", "2: window Quilbo is visible, not absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string script = dir + "/script.ui";
    std::ofstream(script) << c.text;
    json doc = CallJson({"--ppd", kSamplePPD, Pane(c.pane), "--ui", script}, c.error.empty() ? 0 : 1);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0].value("uiError", ""), c.error.empty() ? "" : script + ":" + c.error);
  }
}

// A pane line names a bundle by its folder name in any case, with or
// without ".plugin", or by its identifier; the steps after it play in that
// bundle only. A bundle beside those of the run may be named too: its steps
// play nowhere.
TEST_F(HostRun, PaneLinesNameTheirBundle) {
  struct Case {
    const char* name;
    size_t bundle;  // the one whose steps fail
  } cases[] = {
      {"TestPane", 0},          {"testpaneb", 1},
      {"TESTPANE.plugin", 0},   {"TestPaneB.PLUGIN", 1},
      {"com.zki.print.pde.test.TestPaneB", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = dir + "/pane.ui";
    std::ofstream(script) << "pane " << c.name << "\nclick Cntl 9999\n";
    json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"), "--ui", script}, 1);
    ASSERT_EQ(doc.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(doc[i].contains("uiError"), i == c.bundle) << doc[i];
  }
  std::string script = dir + "/other.ui";
  std::ofstream(script) << "pane TestPaneB\nclick Cntl 9999\n";
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError"));
}

// waitcmd counts a command the dialog handled after it opened the pane,
// also one handled before the script's first step (the test pane runs the
// events waiting as it opens: a worker's end that came early); each counts
// once.
TEST_F(HostRun, WaitcmdCountsACommandThatCameBeforeTheScript) {
  std::string script = dir + "/early.ui";
  std::ofstream(script) << "waitcmd ZKFe 100\n";
  EventRef done = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &done), noErr);
  HICommand command = {};
  command.commandID = ZKI_FOURCC('Z', 'K', 'F', 'e');
  SetEventParameter(done, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  PostEventToQueue(GetMainEventQueue(), done, kEventPriorityStandard);
  ReleaseEvent(done);
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  // No command after it, and nothing left that could send one: the next
  // waitcmd fails at once.
  std::ofstream(script) << "waitcmd ZKFe 100\n";
  doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", script}, 1);
  EXPECT_EQ(doc[0]["uiError"], script + ":1: the command 'ZKFe' cannot come: no worker of the pane is running and "
                                        "no event waits, so nothing is left that could send it");
}

// The summary is what the pane holds at the dialog's sync: the
// printer-information pane's answer is in it once the script waited for it.
TEST_F(HostRun, TheSummaryHoldsWhatTheScriptWaitedFor) {
  SampleServers servers;
  ASSERT_TRUE(CopySampleHome(dir + "/home"));
  std::string script = dir + "/statra.ui";
  std::ofstream(script) << "waitcmd ZKFe 15000\nexpect Stat 1002 text \"Ready\"\n";
  json doc = CallJson({"--ppd", kSamplePPD, Pane("Statra"), "--home", dir + "/home", "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  EXPECT_FALSE(doc[0]["summary"].empty());
}

// The color pane's steps of the sample scripts play the same every time:
// each waits for the pane's fetch to end (waitcmd ZKFe), whether it ended
// before the script started or after, and nothing it does is refused. One
// test a script.
struct SampleScript {
  std::string name;  // samples/NAME.ui
};

void PrintTo(const SampleScript& script, std::ostream* out) { *out << script.name; }

class HostRunSampleColorScript : public HostRun, public ::testing::WithParamInterface<SampleScript> {};

TEST_P(HostRunSampleColorScript, PlaysEveryTime) {
  SampleServers servers;
  const std::string name = GetParam().name;
  const std::string script = std::string(ZKI_TEST_DATA_DIR) + "/../samples/" + name + ".ui";
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(name + " run " + std::to_string(i));
    std::string home = dir + "/home" + std::to_string(i);
    ASSERT_TRUE(CopySampleHome(home));
    json doc = CallJson({"--ppd", kSamplePPD, Pane("Prismar"), "--home", home, "--ui", script});
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
    EXPECT_TRUE(doc[0]["events"].empty()) << doc[0]["events"];
    ASSERT_FALSE(doc[0]["summary"].empty());
    EXPECT_EQ(doc[0]["summary"][0]["value"], "Expert Color");
    std::string fragments;
    for (const json& f : doc[0]["jobTicket"]["fragments"]) fragments += f["data"].get<std::string>();
    EXPECT_NE(fragments.find("*ZKSimulation"), std::string::npos);
    // Two-way: the choices made in the expert dialog go to the server's
    // options.
    EXPECT_EQ(fragments.find("XJXsetDynamicOption") != std::string::npos, name == "two-way");
  }
}

// The demo's script outwaits a server that does not answer (its connect
// takes its whole 5-second time-out): with such a server stored for the
// printer, two-way on, the color pane's fetch ends with an alert and the
// PPD's own options, and the script plays on them.
TEST_F(HostRun, TheDemoScriptOutwaitsAServerThatDoesNotAnswer) {
  SampleServers servers;
  std::string prefs = dir + "/home/Library/Preferences";
  ASSERT_EQ(system(("mkdir -p '" + prefs + "'").c_str()), 0);
  std::ofstream(prefs + "/ZKI.TesselPrinter.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
         "\t<string>Tovak-Sample</string>\n\t<string>tovak-down</string>\n\t<true/>\n</array>\n</plist>\n";
  const std::string script = std::string(ZKI_TEST_DATA_DIR) + "/../samples/demo.ui";
  json doc = CallJson({"--ppd", kSamplePPD, Pane("Prismar"), "--home", dir + "/home", "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  bool alert = false;
  for (const json& e : doc[0]["events"]) alert = alert || e["kind"] == "alert";
  EXPECT_TRUE(alert) << doc[0]["events"];
  ASSERT_FALSE(doc[0]["summary"].empty());
  EXPECT_EQ(doc[0]["summary"][0]["value"], "Expert Color");
  std::string fragments;
  for (const json& f : doc[0]["jobTicket"]["fragments"]) fragments += f["data"].get<std::string>();
  EXPECT_NE(fragments.find("*ZKSimulation"), std::string::npos);
  EXPECT_EQ(fragments.find("XJXsetDynamicOption"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, HostRunSampleColorScript,
                         ::testing::Values(SampleScript{"demo"}, SampleScript{"two-way"}));

// Alerts with the button that answered them, beeps and refused keys reach
// the output, under their bundle, in the order they happened.
TEST_F(HostRun, WhatThePanesToldTheUserIsReported) {
  std::string script = dir + "/told.ui";
  std::ofstream(script) << "pane Notavo\n"
                           "row NtTb 1 1\n"
                           "type NtEd 1 \"Proof (A) for Zo\xC3\xAB\"\n"
                           "pane Glidex\n"
                           "answer alert ok\n"
                           "# left over: not for the next bundle's alert\n"
                           "answer * ok\n"
                           "type Gldx 4203 \"99\"\n"
                           "focus Gldx 4204\n"
                           "pane Quilbo\n"
                           "click Cntl 110\n"
                           "window Quilbo\n"
                           "click QBui 303\n"
                           "window \"Page Range\"\n"
                           "click QBui 340\n";
  std::vector<std::string> args = {"--ppd",         kSamplePPD,   Pane("Notavo"), Pane("Glidex"),
                                   Pane("Quilbo"), "--home", dir, "--ui",       script};
  json doc = CallJson(args);
  ASSERT_EQ(doc.size(), 3u);

  // The notes row takes letters, digits and spaces: each refused key beeps.
  EXPECT_EQ(SummaryValue(doc[0], "Notes"), "Proof A for Zo");
  std::vector<std::string> notes;
  for (const json& e : doc[0]["events"]) {
    EXPECT_EQ(e["window"], "Print") << e;
    EXPECT_EQ(e["control"], json({{"signature", "NtEd"}, {"id", 1}})) << e;
    notes.push_back(e["kind"].get<std::string>() + " " + e["text"].get<std::string>());
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"beep ", "refused key (", "beep ", "refused key )", "beep ",
                                             "refused key \xC3\xAB"}));
  EXPECT_EQ(doc[1]["events"],
            json::parse(R"([{"kind": "alert", "window": "alert", "control": null,
                             "text": "Image Shift:Value is out of range.", "button": "OK", "command": null,
                             "answered": true}])"));
  // The editor's alert hides its Cancel button: unanswered (the answer the
  // image-shift pane left is gone), it is cancelled by the command.
  EXPECT_EQ(doc[2]["events"],
            json::parse(R"([{"kind": "alert", "window": "One Line Sheet", "control": null,
                             "text": "Enter the pages to print on this media, for example 1,3-5.", "button": null,
                             "command": "not!", "answered": false}])"));

  RunResult text = Call(args);
  ASSERT_EQ(text.status, 0) << text.err;
  const char* lines[] = {
      "  events:\n    beep (window \"Print\", control 'NtEd' 1)\n"
      "    refused key \"(\" (window \"Print\", control 'NtEd' 1)\n",
      "    alert \"Image Shift:Value is out of range.\" (window \"alert\"): button \"OK\", answered by the script\n",
      "    alert \"Enter the pages to print on this media, for example 1,3-5.\" (window \"One Line Sheet\"): "
      "command 'not!', not answered by the script\n",
  };
  for (const char* line : lines) EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n---\n" << text.out;
}

// `sync job` then `sync pane` plays leaving the pane and coming back: the
// booklet margin taken is in the print settings and comes back into the
// field; `sync pane` alone rebuilds the pane from settings that do not hold
// it yet.
TEST_F(HostRun, LeavingThePaneAndComingBackKeepsWhatItTook) {
  struct Case {
    const char* syncs;
    const char* field;
    const char* margin;  // as the job sends it
    std::vector<std::string> order;
  } cases[] = {
      {"sync job\nsync pane\n", "15.00", "*ZKBookMargin 15\n", {"Open", "Sync job", "Sync pane", "Sync job", "GetSummaryText"}},
      {"sync pane\n", "10.00", "*ZKBookMargin 10\n", {"Open", "Sync pane", "Sync job", "GetSummaryText"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.syncs);
    std::string script = dir + "/leave.ui";
    std::ofstream(script) << "type Edit 1010 \"15\"\nkey Edit 1010 return\n"
                          << c.syncs << "expect Edit 1010 text \"" << c.field << "\"\n";
    json doc = CallJson({"--ppd", kSamplePPD, Pane("Foldana"), "--ui", script});
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
    ASSERT_EQ(doc[0]["jobTicket"]["fragments"].size(), 1u);
    EXPECT_NE(doc[0]["jobTicket"]["fragments"][0]["data"].get<std::string>().find(c.margin), std::string::npos)
        << doc[0]["jobTicket"];
    std::vector<std::string> order;
    for (const json& e : doc[0]["entries"]) {
      std::string entry = e["entry"];
      if (entry == "Open" || entry == "Sync" || entry == "GetSummaryText")
        order.push_back(entry + (e.contains("towards") ? " " + e["towards"].get<std::string>() : ""));
    }
    EXPECT_EQ(order, c.order);
  }
}

// `answer alert` answers every alert, the panes' own alert sheets too: the
// mixed-media editor's "Enter the pages" sheet (its Cancel button hidden:
// cancelling sends the command); an item number is the alert's button.
TEST_F(HostRun, AnswerAlertAnswersThePanesOwnAlertSheets) {
  struct Case {
    const char* answer;  // null: none
    const char* event;
  } cases[] = {
      {"answer alert ok", "button \"OK\", answered by the script"},
      {"answer alert 1", "button \"OK\", answered by the script"},
      {"answer alert cancel", "command 'not!', answered by the script"},
      {"answer alert 2", "command 'not!', answered by the script"},
      {"answer \"One Line Sheet\" ok", "button \"OK\", answered by the script"},
      {nullptr, "command 'not!', not answered by the script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "no answer");
    std::string script = dir + "/sheet.ui";
    std::ofstream(script) << (c.answer ? c.answer : "") << "\nclick Cntl 110\nwindow Quilbo\nclick QBui 303\n"
                          << "window \"Page Range\"\nclick QBui 340\nexpect alert \"Enter the pages\"\n";
    RunResult r = Call({"--ppd", kSamplePPD, Pane("Quilbo"), "--ui", script});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string line = "    alert \"Enter the pages to print on this media, for example 1,3-5.\" (window \"One Line Sheet\"";
    size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string event = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_EQ(event.substr(event.find("): ") + 3), c.event) << event;
  }
}

// `list` shows the current window's controls under the bundle, one a line,
// and in the bundle's object with --json.
TEST_F(HostRun, ListStepShowsTheControls) {
  std::string script = dir + "/list.ui";
  std::ofstream(script) << "list\n";
  std::vector<std::string> args = {"--ppd", kSamplePPD, Pane("Foldana"), "--ui", script};
  RunResult text = Call(args);
  ASSERT_EQ(text.status, 0) << text.err;
  const char* listing =
      "  list \"Print\" (line 1):\n"
      "    0 0 upan title \"\" value 0 visible enabled bounds 20 20 120 520\n"
      "      'Fldn' 0 upan title \"\" value 0 visible enabled bounds 20 20 120 520\n";
  EXPECT_NE(text.out.find(listing), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("        'Cntl' 1020 popb title \"Units:\" text \"mm\" items [\"mm\", \"Inches\"] value 1 visible "
                          "enabled bounds 70 340 90 480\n"),
            std::string::npos)
      << text.out;

  json doc = CallJson(args);
  ASSERT_EQ(doc.size(), 1u);
  ASSERT_EQ(doc[0]["listings"].size(), 1u);
  const json& l = doc[0]["listings"][0];
  EXPECT_EQ(l["line"], 1);
  EXPECT_EQ(l["window"], "Print");
  json units;
  for (const json& c : l["controls"])
    if (c["signature"] == "Cntl" && c["id"] == 1020) units = c;
  EXPECT_EQ(units, json::parse(R"({"signature": "Cntl", "id": 1020, "kind": "popb", "title": "Units:", "text": "mm",
                                   "items": [{"text": "mm", "enabled": true}, {"text": "Inches", "enabled": true}],
                                   "value": 1, "visible": true, "enabled": true, "depth": 2,
                                   "bounds": {"top": 70, "left": 340, "bottom": 90, "right": 480},
                                   "outside": false, "cut": false, "overlaps": []})"));
}

// A listing gives each control's bounds in the window and marks what lies
// outside the pane: the test pane puts 'TstP' 1 in its user pane and 'TstP' 2
// just below it; the second test pane grows its user pane, as a panel that
// holds what it places does, and the dialog makes room for it: its 'TstP' 3,
// beyond the pane's first size, is seen. It also marks a text that does not
// fit its control: the second pane's 'TstP' 4 needs three lines of its
// 100 pixels and has one. And it names what each visible control overlaps:
// the second pane's 'TstP' 5 lies over 'TstP' 4 (the hidden 'TstP' 6 over
// it counts for neither), while every caption lies in the pane's user pane,
// which holds them.
TEST_F(HostRun, ListingsGiveBoundsAndMarkWhatLiesOutsideThePane) {
  std::string script = dir + "/list.ui";
  std::ofstream(script) << "list\n";
  std::vector<std::string> args = {"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"), "--ui", script};
  RunResult text = Call(args);
  ASSERT_EQ(text.status, 0) << text.err;
  const char* lines[] = {
      "  list \"Print\" (line 1):\n    0 0 upan title \"\" value 0 visible enabled bounds 20 20 220 545\n"
      "      'TstP' 1 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 30 30 46 130\n"
      "      'TstP' 2 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 224 30 240 130 outside\n",
      "  list \"Print\" (line 1):\n    0 0 upan title \"\" value 0 visible enabled bounds 20 20 220 520\n"
      "      'TstP' 1 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 30 30 46 130\n"
      "      'TstP' 2 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 124 30 140 130\n"
      "      'TstP' 3 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 180 30 196 130\n"
      "      'TstP' 4 stxt title \"\" text \"A caption too long for its place\" value 0 visible enabled bounds 50 30 66 "
      "130 cut overlaps ['TstP' 5]\n"
      "      'TstP' 5 stxt title \"\" text \"Caption\" value 0 visible enabled bounds 60 100 76 200 overlaps ['TstP' 4]\n"
      "      'TstP' 6 stxt title \"\" text \"Caption\" value 0 hidden enabled bounds 60 100 76 200\n",
  };
  for (const char* line : lines) EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n---\n" << text.out;

  json doc = CallJson(args);
  ASSERT_EQ(doc.size(), 2u);
  ASSERT_EQ(doc[0]["listings"].size(), 1u);
  const json& controls = doc[0]["listings"][0]["controls"];
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0]["bounds"], json::parse(R"({"top": 20, "left": 20, "bottom": 220, "right": 545})"));
  EXPECT_EQ(controls[1]["outside"], false);
  EXPECT_EQ(controls[2]["bounds"], json::parse(R"({"top": 224, "left": 30, "bottom": 240, "right": 130})"));
  EXPECT_EQ(controls[2]["outside"], true);
  for (const json& c : controls) EXPECT_EQ(c["cut"], false) << c;
  std::vector<std::string> cut;
  for (const json& c : doc[1]["listings"][0]["controls"]) {
    EXPECT_EQ(c["outside"], false) << c;
    if (c["cut"]) cut.push_back(std::string(c["signature"]) + " " + std::to_string(int(c["id"])));
  }
  EXPECT_EQ(cut, std::vector<std::string>{"TstP 4"});
  // What each control overlaps, by name and by its place in the listing;
  // an empty list when nothing.
  std::map<std::string, json> overlaps;
  for (const json& c : doc[1]["listings"][0]["controls"])
    overlaps[std::string(c["signature"]) + " " + std::to_string(int(c["id"]))] = c["overlaps"];
  EXPECT_EQ(overlaps, (std::map<std::string, json>{
                          {"0 0", json::array()},
                          {"TstP 1", json::array()},
                          {"TstP 2", json::array()},
                          {"TstP 3", json::array()},
                          {"TstP 4", json::parse(R"([{"signature": "TstP", "id": 5, "index": 5}])")},
                          {"TstP 5", json::parse(R"([{"signature": "TstP", "id": 4, "index": 4}])")},
                          {"TstP 6", json::array()},
                      }));
}

// The examples of docs/ui-scripts.md (its "```ui" blocks), with the line
// each starts on; a last one of no text when one is not closed.
struct DocExample {
  int line;
  std::string text;
};

void PrintTo(const DocExample& example, std::ostream* out) { *out << "line" << example.line; }

std::vector<DocExample> DocExamples() {
  std::ifstream in(std::string(ZKI_TEST_DATA_DIR) + "/../docs/ui-scripts.md");
  std::vector<DocExample> examples;
  std::optional<DocExample> example;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!example && line == "```ui") {
      example = DocExample{number + 1, ""};
    } else if (example && line == "```") {
      examples.push_back(*example);
      example.reset();
    } else if (example) {
      example->text += line + "\n";
    }
  }
  if (example) examples.push_back({example->line, ""});
  return examples;
}

// Every example closes, and together they show every step.
TEST(HostDocumentedExamples, ShowEveryStep) {
  std::vector<DocExample> examples = DocExamples();
  ASSERT_FALSE(examples.empty());
  std::set<std::string> verbs;
  for (const DocExample& example : examples) {
    EXPECT_FALSE(example.text.empty()) << "the example of line " << example.line << " is not closed or empty";
    std::istringstream lines(example.text);
    for (std::string line; std::getline(lines, line);) {
      std::string verb;
      std::istringstream(line) >> verb;
      verbs.insert(verb);
    }
  }
  for (const char* verb : {"window", "click", "toggle", "choose", "set", "type", "key", "paste", "clear", "focus",
                           "row", "command", "tick", "pump", "wait", "waitcmd", "answer", "expect", "sync", "list",
                           "pane"})
    EXPECT_TRUE(verbs.count(verb)) << "no example of " << verb;
}

// Every example plays on the sample printer as scripts/demo runs it (the
// simulated server, a copy of the sample home), for the panes it names
// (every pane when it names none). One test an example.
class HostRunDocumentedExample : public HostRun, public ::testing::WithParamInterface<DocExample> {};

TEST_P(HostRunDocumentedExample, Plays) {
  const DocExample& example = GetParam();
  SCOPED_TRACE(example.text);
  SampleServers servers;
  std::string home = dir + "/home";
  ASSERT_TRUE(CopySampleHome(home));
  std::string script = dir + "/example.ui";
  std::ofstream(script) << example.text;
  std::vector<std::string> bundles;
  std::istringstream lines(example.text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb >> name;
    if (verb == "pane") bundles.push_back(Pane(name.c_str()));
  }
  if (bundles.empty())
    for (const char* pane : {"Prismar", "Notavo", "Quilbo", "Glidex", "Foldana", "Statra"})
      bundles.push_back(Pane(pane));
  std::vector<std::string> args = {"--ppd", kSamplePPD, "--home", home, "--ui", script};
  args.insert(args.end(), bundles.begin(), bundles.end());
  json doc = CallJson(args);
  for (const json& run : doc) EXPECT_FALSE(run.contains("uiError")) << run["bundle"] << ": " << run["uiError"];
}

INSTANTIATE_TEST_SUITE_P(, HostRunDocumentedExample, ::testing::ValuesIn(DocExamples()));

// A pane that refuses the printer, for a reason the host cannot tell (the
// PPD lacks something only the pane looks for), is said to refuse it, with
// what the host knows; the steps for it fail at once, saying so, instead of
// waiting for what never comes. Steps for other panes play on.
TEST_F(HostRun, ARefusingPaneIsSaidAndItsStepsFailAtOnce) {
  const std::string unknown =
      "the pane answered 1 without a reason the host can tell: the bundle accepts the printer and the PPD has the "
      "maker's keywords, so the pane misses something else (an option or a choice of the PPD it needs, or a part of "
      "its bundle)";
  struct Case {
    const char* pane;
    const char* drop;  // the PPD's lines left out
    const char* script;
    int line;  // of the step that fails, 0: none
  } cases[] = {
      // A print mode without its grayscale choice.
      {"Prismar", "*ZKColorMode GRAY/", "pane Glidex\ntick 1\npane Prismar\nwaitcmd ZKFe 5000\nclick sRd1 302\n", 4},
      // Steps for every pane are the refusing pane's too.
      {"Glidex", "*%ZKIGroupName TPGlidex/", "# every pane\nlist\npane Glidex\ntype Gldx 4203 \"2.5\"\n", 2},
      {"Quilbo", "*%ZKIGroupName TPPaperSource/", "pane Quilbo\nclick Cntl 110\n", 2},
      {"Prismar", "*ZKColorMode GRAY/", "pane Glidex\ntype Gldx 4203 \"2.5\"\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pane) + " " + c.script);
    std::string ppd = dir + "/variant.ppd", script = dir + "/refused.ui";
    WriteSampleVariant(ppd, c.drop);
    std::ofstream(script) << c.script;
    std::vector<std::string> args = {"--ppd", ppd, Pane(c.pane), "--home", dir, "--ui", script};
    json doc = CallJson(args, c.line ? 1 : 0);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["initialize"], 1);
    EXPECT_EQ(doc[0]["refusal"], unknown);
    std::string failure = script + ":" + std::to_string(c.line) +
                          ": the pane refused the printer (Initialize answered 1), so its steps cannot play";
    EXPECT_EQ(doc[0].value("uiError", std::string()), c.line ? failure : "");
    EXPECT_TRUE(doc[0]["listings"].empty());

    RunResult text = Call(args);
    EXPECT_NE(text.out.find("  Initialize: 1 (flags 0)\n    refused: " + unknown + "\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.err, c.line ? "pdehost run: " + Pane(c.pane) + ": ui script: " + failure + "\n" : "");
  }
}

// A failing step's message says what is wrong: texts quoted as a script
// writes them (the field's leading blank shows), which of hidden, disabled
// or behind a modal window keeps a control from being used.
TEST_F(HostRun, FailingStepsSayWhatIsWrong) {
  struct Case {
    const char* pane;
    const char* script;
    const char* error;
  } cases[] = {
      {"Glidex", "set Gldx 4202 2\ntype Gldx 4203 \"0.125\"\nfocus Gldx 4204\nexpect Gldx 4203 text \"0.12\"\n",
       ":4: expected text \"0.12\", got \" 0.12\""},
      {"Glidex", "expect Gldx 4201 title \"Align\"\n",
       ":1: expected title \"Align\", got \"Align front and back images\""},
      {"Glidex", "expect Gldx 4201 hidden\n", ":1: expected hidden, got visible"},
      // An option slot the printer does not fill.
      {"Prismar", "waitcmd ZKFe 5000\nclick Cntl 105\n", ":2: the control 'Cntl' 105 cannot be used: it is disabled"},
      {"Prismar", "waitcmd ZKFe 5000\nclick sRd1 302\nclick Cntl 108\nwindow PrismarUI\nclick PZSE 202\n",
       ":5: the control 'PZSE' 202 cannot be used: it is hidden"},
      // The editor's alert sheet is up.
      {"Quilbo",
       "click Cntl 110\nwindow Quilbo\nclick QBui 303\nwindow \"Page Range\"\nanswer alert ok {\n"
       "  click \"Page Range\" QBui 341\n}\nclick QBui 340\n",
       ":6: the control 'QBui' 341 cannot be used: it is behind the modal window One Line Sheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string script = dir + "/failing.ui";
    std::ofstream(script) << c.script;
    json doc = CallJson({"--ppd", kSamplePPD, Pane(c.pane), "--home", dir, "--ui", script}, 1);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["uiError"], script + c.error);
  }
}

// Listings give a popup's items, and whether each can be chosen, so that a
// script can choose by text without reading the PPD: with combined
// separations the color pane's expert dialog offers spot colors only at
// their default and on (a PPD with that option).
TEST_F(HostRun, ListingsGiveAPopupsItems) {
  std::string ppd = dir + "/spot.ppd";
  WriteSampleVariant(ppd, "",
                     "*%ZKIFlags *ZKSpotColors: \"Command\"\n*%ZKIGroup *ZKSpotColors: TPPrismar\n"
                     "*OpenUI *ZKSpotColors/Spot Colors: PickOne\n*OrderDependency: 53 AnySetup *ZKSpotColors\n"
                     "*DefaultZKSpotColors: Default\n"
                     "*ZKSpotColors Default/Printer's Default: \"<</ZKSpotColors 0>> setpagedevice\"\n"
                     "*ZKSpotColors True/On: \"<</ZKSpotColors 1>> setpagedevice\"\n"
                     "*ZKSpotColors False/Off: \"<</ZKSpotColors 2>> setpagedevice\"\n*CloseUI: *ZKSpotColors\n\n",
                     "*%ZKIFlags *ZKCompOverprint:");
  std::string script = dir + "/items.ui";
  std::ofstream(script) << "waitcmd ZKFe 5000\nclick sRd1 302\ntoggle Cntl 305\nclick Cntl 108\nwindow PrismarUI\n"
                           "list\nchoose PZSE 207 \"Off\"\n";
  std::vector<std::string> args = {"--ppd", ppd, Pane("Prismar"), "--home", dir, "--ui", script};
  RunResult text = Call(args);
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("    'PZSE' 207 popb title \"\" text \"Printer's Default\" items [\"Printer's Default\", \"On\", "
                          "\"Off\" (disabled)] value 1 visible enabled bounds "),
            std::string::npos)
      << text.out;
  // A choice the popup has but does not offer.
  EXPECT_NE(text.out.find("  ui script: " + script + ":7: the item \"Off\" of the popup 'PZSE' 207 is disabled\n"),
            std::string::npos)
      << text.out;

  json doc = CallJson(args, 1);
  ASSERT_EQ(doc.size(), 1u);
  ASSERT_EQ(doc[0]["listings"].size(), 1u);
  json items;
  for (const json& c : doc[0]["listings"][0]["controls"]) {
    EXPECT_EQ(c["items"].empty(), c["kind"] != "popb") << c;
    if (c["signature"] == "PZSE" && c["id"] == 207) items = c["items"];
  }
  EXPECT_EQ(items, json::parse(R"([{"text": "Printer's Default", "enabled": true}, {"text": "On", "enabled": true},
                                   {"text": "Off", "enabled": false}])"));
}

// A script that fails waiting for a print server, in a run without the
// simulated servers or without the server's address in the user's printer
// list, says what the run lacks (scripts/demo gives both; a run played by
// hand may have neither).
TEST_F(HostRun, AFailureWaitingForAServerSaysWhatTheRunLacks) {
  const std::string noServers =
      "the pane asks for a print server, and none can answer: ZKI_TESSEL_SERVERS is not set (ZKI_TESSEL_SERVERS "
      "names the list of simulated servers, such as samples/tovak-servers.plist)";
  const std::string noAddress =
      "the pane asked for its server's address, which the user's printer list does not hold, and the script did "
      "not answer (--home names a home whose list holds it, such as a copy of samples/home)";
  const std::string cannotCome =
      "the command 'ZKFe' cannot come: no worker of the pane is running and no event waits, so nothing is left "
      "that could send it";
  const std::string sampleHome = dir + "/sample-home", emptyHome = dir + "/empty-home";
  ASSERT_TRUE(CopySampleHome(sampleHome));
  ASSERT_EQ(system(("mkdir -p '" + emptyHome + "'").c_str()), 0);
  // A server that does not answer gives up at once.
  ScopedEnv timeout("ZKI_TESSEL_TIMEOUT_MS", std::string("50"));
  const std::string servers = std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist";
  struct Case {
    const char* pane;
    std::optional<std::string> servers;
    std::string home;
    const char* script;
    std::string error;  // after the script's name
  } cases[] = {
      // The printer-information pane asks for the address as it opens; the
      // dialog cancelled, no query starts, and a wait for its end fails at
      // once.
      {"Statra", std::nullopt, emptyHome, "waitcmd ZKFe 15000\n", ":1: " + cannotCome + "; " + noServers + "; " + noAddress},
      {"Statra", servers, emptyHome, "waitcmd ZKFe 15000\n", ":1: " + cannotCome + "; " + noAddress},
      {"Statra", std::nullopt, sampleHome, "waitcmd ZKFe 15000\nexpect Stat 1002 text \"Ready\"\n",
       ":2: expected text \"Ready\", got \"The server does not answer\"; " + noServers},
      {"Statra", std::nullopt, emptyHome,
       "answer \"Two-Way Communication\" ok {\n  type paed 0 \"tovak-status\"\n}\nwaitcmd ZKFe 15000\n"
       "expect Stat 1002 text \"Ready\"\n",
       ":5: expected text \"Ready\", got \"The server does not answer\"; " + noServers},
      // Two-way off: the color pane asks no server.
      {"Prismar", std::nullopt, emptyHome, "waitcmd ZKFe 5000\nclick Cntl 105\n",
       ":2: the control 'Cntl' 105 cannot be used: it is disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pane) + " " + c.home + " " + c.script);
    ScopedEnv list("ZKI_TESSEL_SERVERS", c.servers);
    std::string script = dir + "/server.ui";
    std::ofstream(script) << c.script;
    json doc = CallJson({"--ppd", kSamplePPD, Pane(c.pane), "--home", c.home, "--ui", script}, 1);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["uiError"], script + c.error);
  }
}

// An address that cannot be valid, typed in the address dialog of either
// pane that asks a print server, is refused: the alert says so, and Cancel
// there gives up; nothing is stored in the user's printer list, and the
// pane asks no server (the printer-information pane shows no status, the
// color pane keeps two-way communication off).
TEST_F(HostRun, AnAddressThatCannotBeValidIsRefusedAndNotStored) {
  SampleServers servers;
  const std::string home = dir + "/home";
  ASSERT_EQ(system(("mkdir -p '" + home + "'").c_str()), 0);
  for (const std::string& address : {std::string("999.1.2.300"), std::string("..."), std::string("-a-"),
                                     std::string(255, 'a')}) {
    SCOPED_TRACE(address);
    std::string script = dir + "/invalid.ui";
    std::ofstream(script) << "pane Statra\n"
                             "answer \"Two-Way Communication\" ok {\n"
                             "  type paed 0 \"" << address << "\"\n"
                             "}\n"
                             "answer alert cancel\n"
                             "expect Stat 1002 text \"\"\n"
                             "pane Prismar\n"
                             "waitcmd ZKFe 5000\n"
                             "answer \"Two-Way Communication\" ok {\n"
                             "  type paed 0 \"" << address << "\"\n"
                             "}\n"
                             "answer alert cancel\n"
                             "toggle bidi 10\n"
                             "expect bidi 10 value 0\n";
    json doc = CallJson({"--ppd", kSamplePPD, Pane("Statra"), Pane("Prismar"), "--home", home, "--ui", script});
    ASSERT_EQ(doc.size(), 2u);
    for (const json& pane : doc) {
      EXPECT_FALSE(pane.contains("uiError")) << pane["uiError"];
      std::vector<std::string> alerts;
      for (const json& event : pane["events"])
        if (event["kind"] == "alert") alerts.push_back(std::string(event["text"]) + " " + std::string(event["button"]));
      EXPECT_EQ(alerts, (std::vector<std::string>{
                            "The address is not valid.\nClick OK to correct it, or Cancel to give up. Cancel"}))
          << pane["path"];
    }
    struct stat st;
    EXPECT_NE(stat((home + "/Library/Preferences/ZKI.TesselPrinter.plist").c_str(), &st), 0);
  }
}

}  // namespace

