// `pdehost run` ends when its work ends: a worker a pane let go that still
// waits on a server does not hold the process once the report is out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include <nlohmann/json.hpp>

#include "host_process.h"

namespace {

// The color pane asks a server that does not answer (its connect takes the
// time-out, here 10 minutes: for the run, it never ends); Print and the
// summary let that fetch go, and the process leaves as soon as the report
// is written. A host that waited for the worker would be killed after a
// minute, and the test fail.
TEST(HostExit, RunEndsWithoutWaitingForAWorkerOnTheServer) {
  zki_test::TempDir dir;
  const std::string home = dir / "home";
  for (const std::string& folder : {home, home + "/Library", home + "/Library/Preferences"})
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
  zki_test::WriteFile(home + "/Library/Preferences/ZKI.TesselPrinter.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
                      "<string>Tovak-Sample</string><string>tovak-down</string><true/></array></plist>");
  // Time for the pane's fetch to start and reach its connect.
  zki_test::WriteFile(dir / "wait.ui", "pane Prismar\nwait 200\n");
  SampleServers servers;
  ScopedEnv wait("ZKI_TESSEL_TIMEOUT_MS", "600000");

  Process p = Pdehost({"run", "--ppd", std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd", Pane("Prismar"),
                       "--home", home, "--ui", dir / "wait.ui", "--json"},
                      RLIM_INFINITY, 60);
  EXPECT_EQ(p.status, 0) << (p.status == 137 ? "killed: the run waited for the worker\n" : "") << p.err;
  nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
  ASSERT_TRUE(doc.is_array()) << p.out;
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["sync"], 0);
  EXPECT_TRUE(doc[0]["jobTicket"]["path"].is_string());
}

}  // namespace
