// Shared set-up of the support library's user-interface tests: a clean
// toolbox for every test and the test bundle (tests/UI/data/support) as the
// plug-in's bundle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PDEBundle.h"

namespace support_test {

// ZKI_TEST_DATA_DIR is supplied by the build; the path points at the plug-in bundle holding the
// test nib and strings.
inline std::string BundlePath() {
  return std::string(ZKI_TEST_DATA_DIR) + "/UI/data/support/SupportPane.plugin";
}

// Created on first use as a function-local static, and shared by every test for the rest of the
// process. If creation fails it stays null, and SetUp's assertion then fails each test.
inline CFBundleRef TestBundle() {
  static CFBundleRef bundle = [] {
    std::string path = BundlePath();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()),
        true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return b;
  }();
  return bundle;
}

// Uses a fixed 1024-byte buffer. A string whose conversion does not fit gives "(?)", and null
// gives "(null)", which the tests compare against.
inline std::string Text(CFStringRef s) {
  if (s == nullptr) return "(null)";
  char buffer[1024];
  if (!CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8)) return "(?)";
  return buffer;
}

class UISupportTest : public ::testing::Test {
 protected:
  // The bundle is registered after the toolbox reset, and TearDown undoes both, so the next test
  // starts clean.
  void SetUp() override {
    ZKIResetToolbox();
    ASSERT_NE(TestBundle(), nullptr);
    PDEBundle::InitBundle(TestBundle());
  }
  void TearDown() override {
    PDEBundle::Reset();
    ZKIResetToolbox();
  }

  // Reports a failed creation as a test failure and returns the window (null if creation failed).
  static WindowRef NewWindow(Rect bounds = {100, 100, 400, 600},
                             WindowClass windowClass = kDocumentWindowClass) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, kWindowStandardHandlerAttribute, &bounds, &window),
              noErr);
    return window;
  }
};

}  // namespace support_test
