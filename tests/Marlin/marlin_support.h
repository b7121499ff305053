// Shared set-up of the server-link tests: the simulated servers of
// data/servers.plist, short time-outs, the test bundle (made in a temporary
// folder from data/MarlinTest.plugin and the link's own resources) as the
// pane's bundle (PDEBundle), whose strings the link reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "PDEBundle.h"
#include "TesselSDK/TesselSimulator.h"

namespace marlin_test {

inline std::string DataPath(const std::string& name) {
  return std::string(ZKI_TEST_DATA_DIR) + "/Marlin/data/" + name;
}

// A bundle folder made anew under a temporary folder: the test bundle's
// Info.plist (with the identifier given), AlertUI.nib and Dialogs.strings,
// the link's BidiUI.nib and BidiStrings.strings (unless withBidiNib is
// false), and a Localizable.strings with the entries given (XML plist body
// lines, e.g. "<key>ServerLanguage</key><string>fr_FR</string>").
CFBundleRef MakeBundle(const std::string& identifier, const std::string& localizable,
                       bool withBidiNib = true);
// The standard test bundle (ServerLanguage de_DE, TWO_WAY_TITLE).
CFBundleRef StandardBundle();

std::string Text(CFStringRef s);

// Every test: the fixture's servers, 50 ms time-outs, fresh call counts.
class MarlinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZKI_TESSEL_SERVERS", DataPath("servers.plist").c_str(), 1);
    setenv("ZKI_TESSEL_TIMEOUT_MS", "50", 1);
    PDEBundle::InitBundle(StandardBundle());
    TesselSimResetCallCounts();
    mAllocations = TesselSimOutstandingAllocations();
  }
  void TearDown() override {
    PDEBundle::Reset();
    // Nothing of the SDK outlives a test.
    EXPECT_EQ(TesselSimOpenConnections(), 0);
    EXPECT_EQ(TesselSimOpenSessions(), 0);
    EXPECT_EQ(TesselSimOutstandingAllocations(), mAllocations);
  }
  static UInt32 Calls(const char* function) { return TesselSimCallCount(function); }

  SInt32 mAllocations = 0;
};

}  // namespace marlin_test
