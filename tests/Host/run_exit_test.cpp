// `pdehost run` ends when its work ends: a worker a pane let go that still
// waits on a server does not hold the process once the report is out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host_process.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The color pane asks a server that does not answer (its connect takes the
// time-out, here 10 minutes: for the run, it never ends); Print and the
// summary let that fetch go, and the process leaves as soon as the report
// is written. A host that waited for the worker would be killed after a
// minute, and the test fail.
TEST(HostExit, RunEndsWithoutWaitingForAWorkerOnTheServer) {
  char pattern[] = "/tmp/zki-host-exit-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  ASSERT_EQ(system(("mkdir -p '" + dir + "/home/Library/Preferences'").c_str()), 0);
  Write(dir + "/home/Library/Preferences/ZKI.TesselPrinter.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
        "<string>Tovak-Sample</string><string>tovak-down</string><true/></array></plist>");
  // Time for the pane's fetch to start and reach its connect.
  Write(dir + "/wait.ui", "pane Prismar\nwait 200\n");
  ScopedEnv servers("ZKI_TESSEL_SERVERS", std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist");
  ScopedEnv wait("ZKI_TESSEL_TIMEOUT_MS", "600000");

  Process p = Pdehost({"run", "--ppd", std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd",
                       std::string(ZKI_PANE_BUNDLES_DIR) + "/Prismar.plugin", "--home", dir + "/home", "--ui",
                       dir + "/wait.ui", "--json"},
                      RLIM_INFINITY, 60);
  EXPECT_EQ(p.status, 0) << (p.status == 137 ? "killed: the run waited for the worker\n" : "") << p.err;
  nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
  ASSERT_TRUE(doc.is_array()) << p.out;
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_EQ(doc[0]["sync"], 0);
  EXPECT_TRUE(doc[0]["jobTicket"]["path"].is_string());
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
