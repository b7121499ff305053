// The host program as a process on inputs that used to end it: PPDs whose
// keywords and values are not UTF-8, and a limit on the size of the files
// it writes; and every command's --help.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"

namespace {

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
    RemoveJobTickets(p.out);
    EXPECT_EQ(p.status, 0) << p.err;
    if (c.json) {
      EXPECT_FALSE(nlohmann::json::parse(p.out, nullptr, false).is_discarded()) << p.out;
    }
    for (const std::string& text : c.shows) EXPECT_NE(p.out.find(text), std::string::npos) << text << "\n" << p.out;
  }
}

std::set<std::string> JobTicketFiles() {
  std::set<std::string> names;
  DIR* tmp = opendir("/tmp");
  if (tmp == nullptr) return names;
  while (struct dirent* entry = readdir(tmp))
    if (std::string(entry->d_name).find("Tovak.temp") != std::string::npos) names.insert(entry->d_name);
  closedir(tmp);
  return names;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* entry = readdir(d))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  closedir(d);
  return names;
}

// Under a file-size limit the writes fail instead of ending the host: the
// sync answers 1 and leaves no cut job-ticket file in /tmp, and the settings
// file keeps what the run before saved, without a temporary file beside it.
TEST(HostProcess, AFileSizeLimitFailsTheWritesCleanly) {
  const rlim_t kLimit = 100;  // less than any whole job-ticket or settings file
  char pattern[] = "/tmp/zki-fsize-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::string settings = dir + "/settings.plist";
  std::vector<std::string> args = {"run", "--ppd", kSamplePPD, kGlidex, "--settings", settings, "--json"};
  Process first = Pdehost(args);
  RemoveJobTickets(first.out);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string saved = ReadFile(settings);
  ASSERT_GT(saved.size(), kLimit);

  std::set<std::string> before = JobTicketFiles();
  Process limited = Pdehost(args, kLimit);
  RemoveJobTickets(limited.out);
  // Other tests write job tickets meanwhile, but each of theirs is whole
  // (more than the limit) once written, or removed: a new file that stays
  // at the limit or below, looked at again and again for half a minute, is
  // a cut one.
  std::vector<std::string> cut;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    cut.clear();
    for (const std::string& name : JobTicketFiles()) {
      struct stat st;
      if (!before.count(name) && stat(("/tmp/" + name).c_str(), &st) == 0 && (rlim_t)st.st_size <= kLimit)
        cut.push_back(name);
    }
    if (cut.empty() || std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(cut.empty()) << cut[0];
  for (const std::string& name : cut) unlink(("/tmp/" + name).c_str());
  EXPECT_EQ(limited.status, 1) << limited.err;
  EXPECT_NE(limited.err.find("cannot write the settings file '" + settings + "'"), std::string::npos) << limited.err;
  EXPECT_EQ(ReadFile(settings), saved);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"settings.plist"});
  nlohmann::json doc = nlohmann::json::parse(limited.out, nullptr, false);
  EXPECT_TRUE(doc.is_array() && doc.size() == 1) << limited.out;
  if (doc.is_array() && doc.size() == 1) {
    EXPECT_EQ(doc[0]["sync"], 1);
    EXPECT_TRUE(doc[0]["jobTicket"]["path"].is_null());
  }

  for (const std::string& name : FilesIn(dir)) unlink((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

// A printer list that cannot be saved (here a file-size limit, as a full
// disk would) loses the two-way choice the user made: the color pane says
// so in an alert, and the host's exit status and message tell it too; the
// list keeps what it held, with no copy left beside it.
TEST(HostProcess, APrinterListThatCannotBeSavedIsSaid) {
  const rlim_t kLimit = 100;  // less than the printer list
  char pattern[] = "/tmp/zki-fsize-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::string prefs = dir + "/Library/Preferences";
  ASSERT_EQ(system(("mkdir -p '" + prefs + "'").c_str()), 0);
  std::string list = prefs + "/ZKI.TesselPrinter.plist";
  std::string listed =
      ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/home/Library/Preferences/ZKI.TesselPrinter.plist");
  ASSERT_GT(listed.size(), kLimit);
  std::ofstream(list, std::ios::binary) << listed;
  std::ofstream(dir + "/toggle.ui") << "pane Prismar\n"
                                       "waitcmd ZKFe 5000\n"
                                       "answer alert ok\n"
                                       "toggle bidi 10\n"
                                       "expect alert \"could not be saved\"\n";
  setenv("ZKI_TESSEL_SERVERS", (std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist").c_str(), 1);
  Process p = Pdehost({"run", "--ppd", kSamplePPD, std::string(ZKI_PANE_BUNDLES_DIR) + "/Prismar.plugin", "--home", dir,
                       "--ui", dir + "/toggle.ui", "--json"},
                      kLimit);
  unsetenv("ZKI_TESSEL_SERVERS");
  RemoveJobTickets(p.out);
  EXPECT_EQ(p.status, 1) << p.err;
  EXPECT_NE(p.err.find("the pane could not save '" + list +
                       "': it cannot be written whole (disk full or file-size limit) (-36)\n"),
            std::string::npos)
      << p.err;
  EXPECT_EQ(ReadFile(list), listed);
  EXPECT_EQ(FilesIn(prefs), std::vector<std::string>{"ZKI.TesselPrinter.plist"});
  nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
  ASSERT_TRUE(doc.is_array() && doc.size() == 1) << p.out;
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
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
