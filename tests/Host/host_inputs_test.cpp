// The host program as a process on inputs that used to end it: PPDs whose
// keywords and values are not UTF-8, and a limit on the size of the files
// it writes; and every command's --help.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"
#include "zki_test_support.h"

namespace {

const char* const kJobTicketLog = "ZKI_JOB_TICKET_LOG";
const std::string kLatin1PPD = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/latin1.ppd";
const std::string kSamplePPD = std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd";
const std::string kTestPane = std::string(ZKI_TEST_BUNDLES_DIR) + "/TestPane.plugin";
const std::string kGlidex = std::string(ZKI_PANE_BUNDLES_DIR) + "/Glidex.plugin";

// Names (translation strings) are decoded by the PPD's encoding; the bytes
// of keywords, values and PostScript that are not UTF-8 become U+FFFD.
TEST(HostProcess, BytesThatAreNotUTF8KeepTheOutputValid) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool json;
    std::vector<std::string> shows;
  } cases[] = {
      {"model",
       {"model", kLatin1PPD, "--json", "--postscript"},
       true,
       {"\"ModelName\": \"ZKI Tovak Gr\uFFFD\uFFFDe\"", "\"keyword\": \"*ZKDupl\uFFFDx\"",
        "\"value\": \"\uFFFDber\"", "\"name\": \"Über die lange Kante\"", "\"keyword\": \"Ausg\uFFFDnge\"",
        "\"name\": \"Ausgänge\"", "%%BeginFeature: *ZKDupl\uFFFDx \uFFFDber\\n"}},
      {"model round trip", {"model", kLatin1PPD, "--json", "--roundtrip"}, true, {"\"value\": \"\uFFFDber\""}},
      {"model as text",
       {"model", kLatin1PPD},
       false,
       {"  ModelName: \"ZKI Tovak Gr\uFFFD\uFFFDe\"\n", " = \"\uFFFDber\" (default \"\uFFFDber\")\n"}},
      {"run", {"run", "--ppd", kLatin1PPD, kTestPane, "--json"}, true, {"\"data\": \"*ZKDupl\uFFFDx\""}},
      {"run as text", {"run", "--ppd", kLatin1PPD, kTestPane}, false, {"    site -9: *ZKDupl\\xE9x\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process p = Pdehost(c.args);
    EXPECT_EQ(p.status, 0) << p.err;
    if (c.json) {
      EXPECT_FALSE(nlohmann::json::parse(p.out, nullptr, false).is_discarded()) << p.out;
    }
    for (const std::string& text : c.shows) EXPECT_NE(p.out.find(text), std::string::npos) << text << "\n" << p.out;
  }
}

// An ISO Latin 1 PPD whose names hold y with diaeresis (the byte 0xFF, a
// letter there), or whose page and group names have empty translations
// ("Name/:"): the model reads every line whole, without an error, names
// the elements by their translations (by their keywords where those are
// empty), and every pane takes the printer.
TEST(HostProcess, NamesWithYDiaeresisOrEmptyTranslationsAreRead) {
  const std::string sample = ReadFile(kSamplePPD);
  // The sample with each translation (a line's keyword, a blank, a name, a
  // slash and the translation up to a colon) of the keywords `edit` takes
  // replaced by what it gives. (The parent lines have no translation.)
  auto edited = [&sample](const std::function<bool(const std::string&, std::string&)>& edit) {
    std::istringstream lines(sample);
    std::string out;
    for (std::string line; std::getline(lines, line); out += line + "\n") {
      size_t blank = line.find(' '), colon = line.find(':');
      if (line.empty() || line[0] != '*' || colon == std::string::npos || blank > colon) continue;
      size_t slash = line.find('/', blank);
      std::string translation = slash < colon ? line.substr(slash + 1, colon - slash - 1) : std::string();
      if (slash < colon && edit(line.substr(0, blank), translation))
        line = line.substr(0, slash + 1) + translation + line.substr(colon);
    }
    return out;
  };
  const struct {
    const char* what;
    std::string ppd;
    std::vector<std::string> shows;  // in the model's JSON
  } cases[] = {
      {"y with diaeresis", edited([](const std::string& keyword, std::string& translation) {
         translation += "\xFF";
         return keyword != "*%ZKIParent";
       }),
       {"\"name\": \"Job Options\u00FF\"", "\"name\": \"Image Shift\u00FF\"", "\"name\": \"Print Mode\u00FF\"",
        "\"name\": \"Draft\u00FF\""}},
      {"empty translations", edited([](const std::string& keyword, std::string& translation) {
         translation.clear();
         return keyword == "*%ZKIGroupName" || keyword == "*%ZKIPropPage";
       }),
       {"\"name\": \"JobOptions\"", "\"name\": \"TPGlidex\"", "\"name\": \"ZKPPTovakPrint\"",
        "\"name\": \"Print Mode\""}},
  };
  const std::vector<std::string> panes = {"Prismar", "Notavo", "Quilbo", "Glidex", "Foldana", "Statra"};
  std::vector<std::string> sampleGroups;
  Process sampleModel = Pdehost({"model", kSamplePPD, "--json"});
  const nlohmann::json sampleDoc = nlohmann::json::parse(sampleModel.out, nullptr, false);
  for (const auto& control : sampleDoc["controls"])
    sampleGroups.push_back(control["keyword"].get<std::string>() + " in " + control["group"].get<std::string>());
  ASSERT_FALSE(sampleGroups.empty()) << sampleModel.status << sampleModel.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.ppd, sample);
    zki_test::TempDir dir;
    const std::string ppd = dir / "printer.ppd";
    zki_test::WriteFile(ppd, c.ppd);

    Process model = Pdehost({"model", ppd, "--json"});
    ASSERT_EQ(model.status, 0) << model.err;
    nlohmann::json doc = nlohmann::json::parse(model.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << model.out;
    EXPECT_TRUE(doc["errors"].empty()) << doc["errors"];
    for (const std::string& text : c.shows) EXPECT_NE(model.out.find(text), std::string::npos) << text;
    // Every option in its roll-down, as in the sample.
    std::vector<std::string> groups;
    for (const auto& control : doc["controls"]) groups.push_back(control["keyword"].get<std::string>() + " in " +
                                                                 control["group"].get<std::string>());
    EXPECT_EQ(groups, sampleGroups);

    std::vector<std::string> args = {"run", "--ppd", ppd, "--json"};
    for (const std::string& pane : panes) args.push_back(Pane(pane.c_str()));
    Process run = Pdehost(args);
    EXPECT_EQ(run.status, 0) << run.err;
    nlohmann::json runs = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(runs.is_array() && runs.size() == panes.size()) << run.out;
    for (const auto& pane : runs) EXPECT_EQ(pane["initialize"], 0) << pane["bundle"] << pane["refusal"];
  }
}

// A job-ticket log that is a pipe is never waited for: one nobody reads, or
// whose reader has let it fill, is passed over, and the job ticket is made
// whole all the same; a reader that takes the lines gets the ticket's path.
// (A host that waited would be killed after a minute, and the test fail.)
TEST(HostProcess, AJobTicketLogThatWouldWaitIsPassedOver) {
  enum Reader { kNone, kFull, kReading };
  const struct {
    const char* what;
    Reader reader;
  } cases[] = {{"nobody reads", kNone}, {"its reader let it fill", kFull}, {"a reader takes it", kReading}};
  const std::vector<std::string> args = {"run", "--ppd", kSamplePPD, kTestPane, "--json"};
  // The ticket of a run that logs to a file, whose fragments every run makes.
  nlohmann::json whole;
  {
    zki_test::TempDir dir;
    ScopedEnv own(kJobTicketLog, dir / "log");
    Process p = Pdehost(args);
    ASSERT_EQ(p.status, 0) << p.err;
    nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
    ASSERT_TRUE(doc.is_array() && doc.size() == 1) << p.out;
    whole = doc[0]["jobTicket"];
    ASSERT_FALSE(whole["fragments"].empty()) << whole;
    unlink(whole["path"].get<std::string>().c_str());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zki_test::TempDir dir;
    const std::string log = dir / "log";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    int reader = c.reader == kNone ? -1 : open(log.c_str(), O_RDONLY | O_NONBLOCK);
    if (c.reader != kNone) {
      ASSERT_GE(reader, 0);
    }
    if (c.reader == kFull) {
      int writer = open(log.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(writer, 0);
      const std::string block(4096, 'x');
      while (write(writer, block.data(), block.size()) > 0) {
      }
      ASSERT_EQ(errno, EAGAIN);
      close(writer);
    }
    Process p;
    {
      ScopedEnv own(kJobTicketLog, log);
      p = Pdehost(args, RLIM_INFINITY, 60);
    }
    EXPECT_EQ(p.status, 0) << p.err;
    nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
    ASSERT_TRUE(doc.is_array() && doc.size() == 1) << p.out;
    EXPECT_EQ(doc[0]["sync"], 0);
    ASSERT_TRUE(doc[0]["jobTicket"]["path"].is_string()) << doc[0];
    const std::string ticket = doc[0]["jobTicket"]["path"];
    // The ticket as the host read it back: every fragment in it.
    EXPECT_EQ(doc[0]["jobTicket"]["fragments"], whole["fragments"]);
    if (c.reader == kReading) {
      char line[512] = {};
      EXPECT_EQ(read(reader, line, sizeof line - 1), (ssize_t)ticket.size() + 1);
      EXPECT_EQ(std::string(line), ticket + "\n");
    }
    if (reader >= 0) close(reader);
    unlink(ticket.c_str());
  }
}

// Under a file-size limit the writes fail instead of ending the host: the
// sync answers 1 and leaves no cut job-ticket file in /tmp, and the settings
// file keeps what the run before saved, without a temporary file beside it.
TEST(HostProcess, AFileSizeLimitFailsTheWritesCleanly) {
  const rlim_t kLimit = 100;  // less than any whole job-ticket or settings file
  zki_test::TempDir scratch;
  const std::string& dir = scratch.path();
  std::string settings = dir + "/settings.plist";
  std::vector<std::string> args = {"run", "--ppd", kSamplePPD, kGlidex, "--settings", settings, "--json"};
  Process first = Pdehost(args);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string saved = ReadFile(settings);
  ASSERT_GT(saved.size(), kLimit);

  // The limited run logs the job-ticket files it makes in a log of its own
  // (the program's log may have grown past the limit).
  zki_test::TempDir logDir;
  const std::string log = logDir / "made";
  Process limited;
  {
    ScopedEnv own(kJobTicketLog, log);
    limited = Pdehost(args, kLimit);
  }
  // The file the sync began is gone: no cut job ticket is left.
  std::vector<std::string> made;
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);) made.push_back(line);
  EXPECT_EQ(made.size(), 1u);
  for (const std::string& path : made) {
    EXPECT_EQ(path.rfind("/tmp/Tovak.temp", 0), 0u) << path;
    EXPECT_NE(access(path.c_str(), F_OK), 0) << path;
    unlink(path.c_str());
  }
  EXPECT_EQ(limited.status, 1) << limited.err;
  EXPECT_NE(limited.err.find("cannot write the settings file '" + settings + "'"), std::string::npos) << limited.err;
  EXPECT_EQ(ReadFile(settings), saved);
  EXPECT_EQ(zki_test::FileNames(dir), std::vector<std::string>{"settings.plist"});
  nlohmann::json doc = nlohmann::json::parse(limited.out, nullptr, false);
  EXPECT_TRUE(doc.is_array() && doc.size() == 1) << limited.out;
  if (doc.is_array() && doc.size() == 1) {
    EXPECT_EQ(doc[0]["sync"], 1);
    EXPECT_TRUE(doc[0]["jobTicket"]["path"].is_null());
  }
}

// A printer list that cannot be saved (here a file-size limit, as a full
// disk would) loses the two-way choice the user made: the color pane says
// so in an alert, and the host's exit status and message tell it too; the
// list keeps what it held, with no copy left beside it.
TEST(HostProcess, APrinterListThatCannotBeSavedIsSaid) {
  const rlim_t kLimit = 100;  // less than the printer list
  zki_test::TempDir home;
  const std::string& dir = home.path();
  std::string prefs = dir + "/Library/Preferences";
  for (const std::string& folder : {dir + "/Library", prefs}) ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
  std::string list = prefs + "/ZKI.TesselPrinter.plist";
  std::string listed =
      ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/home/Library/Preferences/ZKI.TesselPrinter.plist");
  ASSERT_GT(listed.size(), kLimit);
  zki_test::WriteFile(list, listed);
  zki_test::WriteFile(dir + "/toggle.ui",
                      "pane Prismar\n"
                      "waitcmd ZKFe 5000\n"
                      "answer alert ok\n"
                      "toggle bidi 10\n"
                      "expect alert \"could not be saved\"\n");
  Process p;
  {
    SampleServers servers;
    p = Pdehost({"run", "--ppd", kSamplePPD, Pane("Prismar"), "--home", dir, "--ui", dir + "/toggle.ui", "--json"},
                kLimit);
  }
  EXPECT_EQ(p.status, 1) << p.err;
  EXPECT_NE(p.err.find("the pane could not save '" + list +
                       "': it cannot be written whole (disk full or file-size limit) (-36)\n"),
            std::string::npos)
      << p.err;
  EXPECT_EQ(ReadFile(list), listed);
  EXPECT_EQ(zki_test::FileNames(prefs), std::vector<std::string>{"ZKI.TesselPrinter.plist"});
  nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
  ASSERT_TRUE(doc.is_array() && doc.size() == 1) << p.out;
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
}

TEST(HostProcess, EveryCommandAnswersHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* usage;
    const char* notShown;
  } cases[] = {
      {{"--help"}, "usage: pdehost COMMAND", nullptr},
      {{"run", "--help"}, "usage: pdehost run --ppd FILE BUNDLE...", "\n  model "},
      {{"run", "--ppd", "missing.ppd", "--json", "-h"}, "usage: pdehost run --ppd FILE BUNDLE...", "\n  model "},
      {{"model", "--help"}, "usage: pdehost model FILE.ppd", "\n  run "},
      {{"model", "--json", "-h"}, "usage: pdehost model FILE.ppd", "\n  run "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    Process p = Pdehost(c.args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.out.rfind(c.usage, 0), 0u) << p.out;
    EXPECT_NE(p.out.find("Exit status"), std::string::npos) << p.out;
    if (c.notShown) {
      EXPECT_EQ(p.out.find(c.notShown), std::string::npos) << p.out;
    }
  }
  // The steps of a UI script are in the user's guide, not in a header.
  Process run = Pdehost({"run", "--help"});
  EXPECT_NE(run.out.find("docs/ui-scripts.md"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(".h)"), std::string::npos) << run.out;
  // What a run needs for the panes that ask a print server, which only
  // scripts/demo sets: the simulated servers and the user's home.
  for (const char* needed : {"ZKI_TESSEL_SERVERS names the list of simulated print", "samples/tovak-servers.plist",
                             "--home       the user's home folder", "samples/home"})
    EXPECT_NE(run.out.find(needed), std::string::npos) << needed << "\n" << run.out;
}

}  // namespace
