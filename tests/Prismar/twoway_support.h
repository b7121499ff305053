// The color pane in a print dialog on the sample printer, with simulated
// servers: the user's printer list naming the printer's server, and holds
// (zki_server_hold.h) that keep a worker in a server call until the test
// lets it on.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HIToolbox/ZKITestDriver.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"
#include "PropertyListFile.h"
#include "TesselSDK/TesselSimulator.h"
#include "ZKIThread.h"
#include "zki_pane_dialog_test.h"
#include "zki_server_hold.h"

namespace prismar_twoway_test {

using namespace zki_test;

inline std::string SamplePPD() { return ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"); }
inline std::string SampleServers() { return std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist"; }

// Sets environment variables for the life of the object and puts the old
// values back.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    if (!mOld.count(name)) {
      const char* old = getenv(name);
      mOld[name] = old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string());
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (const auto& o : mOld) {
      if (o.second.first) setenv(o.first.c_str(), o.second.second.c_str(), 1);
      else unsetenv(o.first.c_str());
    }
  }

 private:
  std::map<std::string, std::pair<bool, std::string>> mOld;
};

// The color pane in a dialog on the sample printer; the servers are the
// sample's unless the test writes its own list.
class SampleTwoWayTest : public PaneDialogTest<PrismarPDE> {
 protected:
  SampleTwoWayTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  void SetUp() override {
    mEnv.set("ZKI_TESSEL_SERVERS", SampleServers());
    mEnv.set("ZKI_TESSEL_TIMEOUT_MS", "300");
    mEnv.set("HOME", mHome.path());
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  void TearDown() override {
    PaneDialogTest::TearDown();
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    EXPECT_EQ(0, TesselSimOpenConnections());
  }
  // The pane object goes, and the dialog gives the next one a user pane of
  // its own: the controls the last one embedded go with the old one, so
  // that no lookup of the next pane finds them.
  void NextPane() {
    pane.reset();
    Rect bounds;
    GetControlBounds(userPane, &bounds);
    DisposeControl(userPane);
    userPane = nullptr;
    ASSERT_EQ(noErr, CreateUserPaneControl(window, &bounds, kControlSupportsEmbedding, &userPane));
  }
  // The printer listed with the server's address, two-way on or off.
  void ListPrinter(const char* address, bool twoWay) {
    ZKITesselPrinterPList list;
    Owned<CFStringRef> name(Str("Tovak Test")), server(Str(address));
    ASSERT_TRUE(list.Add(name, server, twoWay));
    ASSERT_TRUE(list.Save());
  }
  // How often the command is in the command log.
  static size_t Logged(UInt32 command) {
    size_t n = 0;
    for (const ZKICommandRecord& r : ZKICommandLog()) n += r.commandID == command;
    return n;
  }

  TempDir mHome;
  ScopedEnvironment mEnv;
};

}  // namespace prismar_twoway_test
