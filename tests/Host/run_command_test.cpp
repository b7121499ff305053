// `pdehost run` driving the test bundles end to end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "PPDXErrors.h"
#include "host_process.h"
#include "host_run_fixture.h"
#include "zki_job_ticket_log.h"

using nlohmann::json;

namespace {

TEST_F(HostRun, PlaysTheDialogForTheTestBundle) {
  RunResult r = Call({"--ppd", kSamplePPD, Bundle("TestPane")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const char* expected[] = {
      "identifier: com.zki.print.pde.test.TestPane",
      "  Retain: 0\n",
      "  GetAPIVersion: 0 (build 1.0, base 1.0)\n",
      "  Prologue: 0\n    title: \"Test Pane\"\n    kind: com.zki.print.pde.test.TestPane\n"
      "    creator: 'ZKT1'\n    size: 525 x 200\n",
      "  Initialize: 0 (flags 0)\n",
      "  Open: 0\n",
      "  Sync: 0 (towards the job)\n",
      "    Model: parsed\n",
      "    Printer: ZKI Tovak Sample\n",
      "  Close: 0\n  Terminate: 0\n  Release: 0\n  Release: 0\n",
      "  job ticket: /tmp/Tovak.temp",
      "    site -9: *ZKPrintMode\n    site 81:\n      %%BeginFeature: *ZKPrintMode Normal\n"
      "      <</ZKPrintMode 1>> setpagedevice\n      %%EndFeature\n",
  };
  for (const char* text : expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n---\n" << r.out;
}

TEST_F(HostRun, JsonDocumentPerBundle) {
  // The files kept, to be looked at after the run.
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"), "--keep-job-tickets"});
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 2u);
  for (const json& run : doc) {
    for (const char* key : {"bundle", "prologue", "initialize", "sync", "summary", "jobTicket"})
      EXPECT_TRUE(run.contains(key)) << key;
    for (const char* key : {"status", "title", "kind", "creator", "width", "height"})
      EXPECT_TRUE(run["prologue"].contains(key)) << key;
    EXPECT_EQ(run["initialize"], 0);
    EXPECT_EQ(run["sync"], 0);
    // The entries in the dialog's order, every one answered with 0.
    std::vector<std::string> order;
    for (const json& e : run["entries"]) {
      order.push_back(e["entry"]);
      EXPECT_EQ(e["status"], 0) << e;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Retain", "GetAPIVersion", "Prologue", "Initialize", "Open", "Sync",
                                               "GetSummaryText", "Close", "Terminate", "Release", "Release"}));
    const json& ticket = run["jobTicket"];
    ASSERT_TRUE(ticket["path"].is_string());
    std::string path = ticket["path"];
    EXPECT_EQ(path.rfind("/tmp/Tovak.temp", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    // Each feature's keyword at -9 just before its code at 81.
    const json& fragments = ticket["fragments"];
    ASSERT_GE(fragments.size(), 2u);
    ASSERT_EQ(fragments.size() % 2, 0u);
    for (size_t i = 0; i < fragments.size(); i += 2) {
      EXPECT_EQ(fragments[i]["site"], -9);
      EXPECT_EQ(fragments[i + 1]["site"], 81);
      std::string keyword = fragments[i]["data"];
      std::string code = fragments[i + 1]["data"];
      EXPECT_EQ(code.rfind("%%BeginFeature: " + keyword + " ", 0), 0u) << code;
    }
  }
  EXPECT_EQ(doc[0]["prologue"]["creator"], "ZKT1");
  EXPECT_EQ(doc[1]["prologue"]["creator"], "ZKT2");
  EXPECT_EQ(doc[1]["prologue"]["title"], "Test Pane B");
  EXPECT_EQ(doc[1]["prologue"]["width"], 500);
  EXPECT_NE(doc[0]["jobTicket"]["path"], doc[1]["jobTicket"]["path"]);
  // One process: each bundle still sees only its own pane objects.
  EXPECT_EQ(SummaryValue(doc[1], "Support library bundle"), "com.zki.print.pde.test.TestPaneB");
  EXPECT_EQ(SummaryValue(doc[1], "Pane objects"), "1");
}

// The job-ticket files are the print filter's, which a run does not have:
// once shown, every one the run made goes as it ends (those of the script's
// `sync job` steps too), unless --keep-job-tickets keeps them; a file the
// run did not make stays, even when the print settings name it.
TEST_F(HostRun, TheRunRemovesTheJobTicketFilesItMade) {
  std::string settings = dir + "/settings.plist";
  std::string script = dir + "/sync.ui";
  std::ofstream(script) << "sync job\n";
  std::vector<std::string> args = {"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"),
                                   "--settings", settings, "--ui", script};
  struct Case {
    bool keep;
    bool json;
  } cases[] = {{true, true}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keep ? "kept" : "removed") + (c.json ? ", JSON" : ", text"));
    // What the run before left, which the print settings name.
    std::vector<std::string> earlier;
    for (const std::string& path : zki_test::JobTicketFilesMade())
      if (access(path.c_str(), F_OK) == 0) earlier.push_back(path);
    zki_test::JobTicketFilesSince files;
    std::vector<std::string> call = args;
    if (c.keep) call.push_back("--keep-job-tickets");
    if (c.json) call.push_back("--json");
    RunResult r = Call(call);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Two syncs towards the job for each of the two panes.
    std::vector<std::string> made = files.Made();
    ASSERT_EQ(made.size(), 4u);
    for (const std::string& path : made) EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.keep) << path;
    EXPECT_EQ(earlier.size(), c.keep ? 0u : 4u);
    for (const std::string& path : earlier) EXPECT_EQ(access(path.c_str(), F_OK), 0) << path;
    // The report shows the last file of each pane, and says it is gone.
    if (c.json) {
      json doc = json::parse(r.out);
      ASSERT_EQ(doc.size(), 2u);
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(doc[i]["jobTicket"]["path"], made[2 * i + 1]);
        EXPECT_FALSE(doc[i]["jobTicket"]["fragments"].empty());
        EXPECT_EQ(doc[i]["jobTicket"]["removed"], !c.keep);
      }
    } else {
      EXPECT_NE(r.out.find("  job ticket: " + made[1] + " (60 fragments, removed as the run ended)\n"),
                std::string::npos)
          << r.out;
    }
  }
}

TEST_F(HostRun, SettingsAreWrittenAndReadBack) {
  std::string settings = dir + "/settings.plist";
  json first = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(SummaryValue(first[0], "Model"), "parsed");
  EXPECT_EQ(SummaryValue(first[0], "Saved syncs"), "1");
  ASSERT_TRUE(first[0]["jobTicket"]["path"].is_string());

  std::ifstream in(settings);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ZKI.PSData.com.zki.print.pde.test.TestPane"), std::string::npos) << text;

  // The second run sees the saved model and the pane's own setting.
  json second = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(SummaryValue(second[0], "Model"), "restored");
  EXPECT_EQ(SummaryValue(second[0], "Saved syncs"), "2");
  ASSERT_TRUE(second[0]["jobTicket"]["path"].is_string());
  EXPECT_NE(second[0]["jobTicket"]["path"], first[0]["jobTicket"]["path"]);

  // A refused printer loses the stored job-ticket path.
  json refused = CallJson({"--ppd", kRefusedPPD, Bundle("TestPane"), "--settings", settings});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["initialize"], 1);
  EXPECT_TRUE(refused[0]["jobTicket"]["path"].is_null());
  std::ifstream again(settings);
  std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after.find("ZKI.PSData.com.zki.print.pde.test.TestPane"), std::string::npos);
}

TEST_F(HostRun, WithoutCompiledPPDThePaneBuildsNothing) {
  const char* home = getenv("HOME");
  std::string homeBefore = home ? home : "";
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--no-compiled-ppd", "--home", dir});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["prologue"]["status"], 0);
  EXPECT_EQ(doc[0]["initialize"], 1);
  EXPECT_EQ(doc[0]["sync"], 0);
  EXPECT_EQ(SummaryValue(doc[0], "Model"), "none");
  EXPECT_TRUE(doc[0]["jobTicket"]["path"].is_null());
  EXPECT_TRUE(doc[0]["jobTicket"]["fragments"].empty());
  // The run's home does not outlive it.
  home = getenv("HOME");
  EXPECT_EQ(home ? home : "", homeBefore);
}

TEST_F(HostRun, ErrorsGiveAMessageAndAFailingStatus) {
  // A bundle whose Info.plist names no factory for the plug-in type.
  std::string noFactory = dir + "/NoFactory.plugin";
  ASSERT_EQ(system(("mkdir -p '" + noFactory + "/Contents'").c_str()), 0);
  std::ofstream(noFactory + "/Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.zki.print.pde.test.NoFactory</string>"
         "</dict></plist>\n";
  std::string badSettings = dir + "/bad.plist";
  std::ofstream(badSettings) << "not a property list";

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--ppd", kSamplePPD, dir + "/Missing.plugin"}, 1, "no such bundle"},
      {{"--ppd", kSamplePPD, noFactory}, 1, "no factory for the print-dialog-extension plug-in type"},
      {{"--ppd", dir + "/missing.ppd", Bundle("TestPane")}, 1, "cannot read the PPD"},
      {{"--ppd", dir, Bundle("TestPane")}, 1, "': it is a folder\n"},
      {{Bundle("TestPane")}, 2, "no PPD given"},
      {{"--ppd", kSamplePPD}, 2, "no bundle given"},
      {{"--ppd", kSamplePPD, Bundle("TestPane"), "--frobnicate"}, 2, "unknown option '--frobnicate'"},
      {{"--ppd", kSamplePPD, Bundle("TestPane"), "--settings"}, 2, "--settings needs a value"},
      {{"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", badSettings}, 1, "cannot read the settings file"},
  };
  for (const Case& c : cases) {
    RunResult r = Call(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }

  // A bad bundle does not stop the others.
  json doc = CallJson({"--ppd", kSamplePPD, dir + "/Missing.plugin", Bundle("TestPane")}, 1);
  ASSERT_EQ(doc.size(), 2u);
  EXPECT_EQ(doc[0]["error"], "no such bundle");
  EXPECT_EQ(doc[1]["sync"], 0);
}

// A PPD file that cannot be read is said in the same words by both
// commands: the file, and why.
TEST_F(HostRun, RunAndModelSayAlikeWhyAPPDCannotBeRead) {
  std::string fifo = dir + "/pipe.ppd";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path, why;
  } cases[] = {
      {dir + "/missing.ppd", "No such file or directory"},
      {dir, "it is a folder"},
      {fifo, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string said = "cannot read the PPD '" + c.path + "': " + c.why + "\n";
    RunResult run = Call({"--ppd", c.path, Bundle("TestPane")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pdehost run: " + said);
    std::ostringstream out, err;
    EXPECT_EQ(RunModelCommand({c.path}, out, err), 1);
    EXPECT_EQ(err.str(), "pdehost model: " + said);
  }
}

// What the host cannot use gets one line naming the file and status 1,
// before any bundle plays: a file that is no PPD, a settings file that is a
// folder.
TEST_F(HostRun, UnusableInputsAreRefusedBeforeAnyBundlePlays) {
  std::string binary(600, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = (char)(i * 37 + 11);
  struct Case {
    const char* name;
    std::string contents;  // of the PPD given
    bool settingsFolder;
    std::string message;
  } cases[] = {
      // Nothing to parse is said as such, as any other bad PPD gets a reason.
      {"empty", "", false, "empty.ppd: not a usable PPD (the file is empty)\n"},
      {"blank", " \n\r\n\t\n", false, "blank.ppd: not a usable PPD (the file holds only blanks)\n"},
      // An error of the whole file names no keyword.
      {"binary", binary, false, "binary.ppd: not a usable PPD (error " + std::to_string(kPPDXErrorNotAdobe43) + ": "},
      {"plain text", "hello\nworld\n", false,
       "plain text.ppd: not a usable PPD (error " + std::to_string(kPPDXErrorNotAdobe43) + ": "},
      {"settings", "", true, "cannot read the settings file '" + dir + "': it is a folder (-36)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ppd = kSamplePPD;
    if (!c.settingsFolder) {
      ppd = dir + "/" + c.name + ".ppd";
      std::ofstream(ppd, std::ios::binary) << c.contents;
    }
    std::vector<std::string> args = {"--ppd", ppd, Bundle("TestPane")};
    if (c.settingsFolder) args.insert(args.end(), {"--settings", dir});
    RunResult r = Call(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace

namespace {

// A UI script's steps after "pane NAME" go only to that bundle, with the
// file's line numbers in the messages; a missing script is refused.
TEST_F(HostRun, UiScriptSectionsGoToTheirBundle) {
  std::string script = dir + "/steps.ui";
  std::ofstream(script) << "# shared part: nothing\n"
                        << "pane TestPane\n"
                        << "tick 10\n"
                        << "pane com.zki.print.pde.test.TestPaneB\n"
                        << "click NoSuchWindow Nope 1\n";
  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), Bundle("TestPaneB"), "--ui", script}, 1);
  ASSERT_EQ(doc.size(), 2u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0].dump();
  ASSERT_TRUE(doc[1].contains("uiError"));
  EXPECT_EQ(doc[1]["uiError"], script + ":5: no window NoSuchWindow");

  RunResult missing = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", dir + "/none.ui"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the UI script"), std::string::npos) << missing.err;
}

}  // namespace

namespace {

// Without a UI script every pane still gets what the print dialog gives it,
// a window with a user pane to embed into, and builds itself there.
TEST_F(HostRun, EveryPaneInitializesWithoutAScript) {
  const char* panes[] = {"Prismar", "Notavo", "Quilbo", "Glidex", "Foldana", "Statra"};
  std::vector<std::string> args = {"--ppd", kSamplePPD, "--home", dir};
  for (const char* pane : panes) args.push_back(std::string(ZKI_PANE_BUNDLES_DIR) + "/" + pane + ".plugin");
  json doc = CallJson(args);
  ASSERT_EQ(doc.size(), 6u);
  for (const json& run : doc) {
    SCOPED_TRACE(run["bundle"].get<std::string>());
    EXPECT_EQ(run["initialize"], 0);
    EXPECT_EQ(run["sync"], 0);
    for (const json& e : run["entries"]) EXPECT_EQ(e["status"], 0) << e;
  }
}

// A script step has the dialog sync the pane from the print settings, so
// that every entry of the table is called; the pane's answer is reported
// with its direction.
TEST_F(HostRun, ScriptSyncsThePaneFromThePrintSettings) {
  std::string settings = dir + "/settings.plist";
  json first = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
  ASSERT_EQ(first.size(), 1u);

  std::string script = dir + "/sync.ui";
  std::ofstream(script) << "sync pane\n";
  RunResult text = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings, "--ui", script});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  Open: 0\n  Sync: 0 (towards the pane)\n  Sync: 0 (towards the job)\n"),
            std::string::npos)
      << text.out;

  json doc = CallJson({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings, "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  std::vector<std::string> order;
  for (const json& e : doc[0]["entries"]) {
    order.push_back(e["entry"].get<std::string>() + (e.contains("towards") ? " " + e["towards"].get<std::string>() : ""));
    EXPECT_EQ(e["status"], 0) << e;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Retain", "GetAPIVersion", "Prologue", "Initialize", "Open",
                                             "Sync pane", "Sync job", "GetSummaryText", "Close", "Terminate",
                                             "Release", "Release"}));
  // The pane took its model from what the earlier syncs saved.
  EXPECT_EQ(SummaryValue(doc[0], "Model"), "restored");
  EXPECT_EQ(SummaryValue(doc[0], "Saved syncs"), "3");

  std::ofstream(script) << "\nsync jobs\n";
  RunResult bad = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--ui", script});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "pdehost run: " + script + ":2: sync pane|job\n");
}

// Saving the settings file removes the copies that killed saves left beside
// it, not the copy of a save still going on (its writer holds it locked).
TEST_F(HostRun, SavingTheSettingsRemovesWhatKilledSavesLeft) {
  std::string settings = dir + "/settings.plist";
  std::string stale = settings + ".Zq9x01", live = settings + ".LiVe12";
  std::ofstream(stale) << "<?xml";
  std::ofstream(live) << "<?xml";
  int holder = open(live.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  RunResult r = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(access(settings.c_str(), F_OK), 0);
  EXPECT_NE(access(stale.c_str(), F_OK), 0);
  EXPECT_EQ(access(live.c_str(), F_OK), 0);
  close(holder);
}

// The settings file keeps the mode its user gave it (a new one is made
// 0644), as the printer list does.
TEST_F(HostRun, SavingTheSettingsKeepsTheFilesMode) {
  std::string settings = dir + "/settings.plist";
  RunResult first = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
  ASSERT_EQ(first.status, 0) << first.err;
  struct stat st;
  ASSERT_EQ(stat(settings.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  for (mode_t mode : {0600, 0640}) {
    ASSERT_EQ(chmod(settings.c_str(), mode), 0);
    RunResult r = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settings});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// The files a run saves for the user, the settings file and the printer
// list (the color pane saves it as two-way is switched), written through
// the symbolic links the user keeps them as: the links stay and the files
// they name get what was saved. A run by another user (root on the user's
// home) leaves the files their owner's and group's, with their mode, links
// or not.
TEST_F(HostRun, SavesKeepTheUsersLinksOwnersAndModes) {
  SampleServers servers;
  std::ofstream(dir + "/toggle.ui") << "pane Prismar\nwaitcmd ZKFe 5000\nanswer alert ok\ntoggle bidi 10\n";
  const bool root = geteuid() == 0;
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "links" : "files");
    const std::string run = dir + (linked ? "/linked" : "/plain"), home = run + "/home", kept = run + "/kept";
    ASSERT_TRUE(CopySampleHome(home));
    ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
    const std::string list = home + "/Library/Preferences/ZKI.TesselPrinter.plist", settings = run + "/settings.plist";
    // The files the run saves: those the links name, or the files themselves.
    const std::string listFile = linked ? kept + "/printers.plist" : list;
    const std::string settingsFile = linked ? kept + "/settings.plist" : settings;
    if (linked) {
      ASSERT_EQ(rename(list.c_str(), listFile.c_str()), 0);
      ASSERT_EQ(symlink(listFile.c_str(), list.c_str()), 0);
      ASSERT_EQ(symlink("kept/settings.plist", settings.c_str()), 0);
    }
    RunResult first = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", settingsFile});
    ASSERT_EQ(first.status, 0) << first.err;
    for (const std::string& file : {listFile, settingsFile}) {
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
      if (root) {
        ASSERT_EQ(chown(file.c_str(), 12345, 12346), 0);
      }
    }
    json doc = CallJson({"--ppd", kSamplePPD, Pane("Prismar"), "--home", home, "--settings", settings, "--ui",
                         dir + "/toggle.ui"});
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];

    for (const std::string& path : {list, settings}) {
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), linked) << path;
    }
    EXPECT_NE(zki_test::ReadFile(listFile).find("<true/>"), std::string::npos);
    EXPECT_NE(zki_test::ReadFile(settingsFile).find("com.zki.print.pde.C9B8F98D"), std::string::npos);
    for (const std::string& file : {listFile, settingsFile}) {
      struct stat st;
      ASSERT_EQ(stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << file;
      if (root) {
        EXPECT_EQ(st.st_uid, 12345u) << file;
        EXPECT_EQ(st.st_gid, 12346u) << file;
      }
    }
    // Nothing is left beside the files.
    EXPECT_EQ(zki_test::FileNames(kept).size(), linked ? 2u : 0u);
    EXPECT_EQ(zki_test::FileNames(home + "/Library/Preferences"), std::vector<std::string>{"ZKI.TesselPrinter.plist"});
  }
}

// A settings file that cannot be used is named with what is wrong with
// it, in words (the code follows).
TEST_F(HostRun, SettingsFileProblemsAreSaidInWords) {
  std::string junk = dir + "/junk.plist", array = dir + "/array.plist";
  std::ofstream(junk) << "not a property list";
  std::ofstream(array) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array/></plist>\n";
  struct Case {
    std::string settings;
    std::string message;
  } cases[] = {
      {dir, "cannot read the settings file '" + dir + "': it is a folder (-36)"},
      {junk, "cannot read the settings file '" + junk + "': it is not an XML property list (-30889)"},
      {array, "cannot read the settings file '" + array +
                  "': it is a property list, but not of print settings as --settings writes them (-30889)"},
      {dir + "/none/settings.plist",
       "cannot write the settings file '" + dir + "/none/settings.plist': its folder does not exist (-43)"},
  };
  for (const Case& c : cases) {
    RunResult r = Call({"--ppd", kSamplePPD, Bundle("TestPane"), "--settings", c.settings});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "pdehost run: " + c.message + "\n");
  }
}

// A pane that refuses the printer answers Initialize 1; where the host can
// tell why, it says so under the bundle.
TEST_F(HostRun, ARefusedPrinterIsExplained) {
  std::string plain = dir + "/plain.ppd";
  std::ofstream(plain) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZKTOVAK1.PPD\"\n"
                          "*ModelName: \"Generic\"\n*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n"
                          "*Duplex None/Off: \"<</Duplex false>> setpagedevice\"\n*CloseUI: *Duplex\n";
  std::string glidex = std::string(ZKI_PANE_BUNDLES_DIR) + "/Glidex.plugin";
  struct Case {
    std::vector<std::string> args;
    const char* refusal;  // null: accepted
  } cases[] = {
      {{"--ppd", kRefusedPPD, Bundle("TestPane")},
       "the PPD's *PCFileName \"ZKOTHER9.PPD\" is not in the bundle's list of accepted printers "
       "(Contents/PrinterList.plist)"},
      {{"--ppd", kSamplePPD, Bundle("TestPane"), "--no-compiled-ppd"},
       "the printer info has no compiled PPD (--no-compiled-ppd)"},
      {{"--ppd", plain, glidex}, "the PPD has none of the maker's keywords (*%ZKI..., *OpenUIZKI) the panes build on"},
      {{"--ppd", kSamplePPD, Bundle("TestPane")}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--home", dir});
    json doc = CallJson(args);
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0]["initialize"], c.refusal ? 1 : 0);
    EXPECT_EQ(doc[0].value("refusal", std::string()), c.refusal ? c.refusal : "");
    RunResult text = Call(args);
    size_t at = text.out.find("  Initialize: ");
    ASSERT_NE(at, std::string::npos) << text.out;
    std::string lines = text.out.substr(at, text.out.find("  Open:", at) - at);
    EXPECT_EQ(lines, c.refusal ? "  Initialize: 1 (flags 0)\n    refused: " + std::string(c.refusal) + "\n"
                               : std::string("  Initialize: 0 (flags 0)\n"));
  }

  // A bundle without its list accepts no printer. A process of its own: the
  // copy has the test bundle's identifier and factory.
  std::string copy = dir + "/NoList.plugin";
  ASSERT_EQ(system(("cp -R '" + Bundle("TestPane") + "' '" + copy + "' && rm '" + copy +
                    "/Contents/PrinterList.plist'").c_str()),
            0);
  Process p = Pdehost({"run", "--ppd", kSamplePPD, copy, "--json"});
  json doc = json::parse(p.out, nullptr, false);
  ASSERT_TRUE(doc.is_array() && doc.size() == 1) << p.out << p.err;
  EXPECT_EQ(doc[0]["refusal"],
            "the bundle has no list of accepted printers (a PCFILENAME array in Contents/PrinterList.plist)");
}

}  // namespace
