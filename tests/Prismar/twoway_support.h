// The color pane in a print dialog on the sample printer, with simulated
// servers: the user's printer list naming the printer's server, and a
// server stand-in the test holds in a call until it lets it on.
#pragma once

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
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

namespace prismar_twoway_test {

using namespace zki_test;

// Holds the calls of one name to one server (every server for an empty
// name) until the test lets them on; the other calls go through. While it
// exists it is the simulator's call hook.
class HeldServer {
 public:
  HeldServer(std::string function, std::string server = std::string())
      : mFunction(std::move(function)), mServer(std::move(server)) {
    TesselSimSetCallHook(&HeldServer::Hook, this);
  }
  ~HeldServer() {
    release();
    TesselSimSetCallHook(nullptr, nullptr);
  }
  // Lets every held call on, and the later ones through.
  void release() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = true;
    mChanged.notify_all();
  }
  // Holds the later calls again.
  void hold() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOpen = false;
  }
  // Waits until a call is held (true), at most the milliseconds given.
  bool waitForHeldCall(int milliseconds = 10000) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return mHeld > 0; });
  }
  int held() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld;
  }

 private:
  static void Hook(const char* function, const char* server, void* self) {
    static_cast<HeldServer*>(self)->enter(function, server);
  }
  void enter(const char* function, const char* server) {
    if (mFunction != function || (!mServer.empty() && mServer != server)) return;
    std::unique_lock<std::mutex> lock(mMutex);
    ++mHeld;
    mChanged.notify_all();
    mChanged.wait(lock, [&] { return mOpen; });
    --mHeld;
  }

  std::string mFunction, mServer;
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mOpen = false;
  int mHeld = 0;
};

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
