// Shared set-up of the toolbox tests: the test bundle with its nib, and a
// clean toolbox for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Carbon/Carbon.h"
#include "HIToolbox/ZKITestDriver.h"

inline CFStringRef UIStr(const char* s) {
  return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

inline CFBundleRef UITestBundle() {
  std::string path = std::string(ZKI_TEST_DATA_DIR) + "/UI/data/UITest.bundle";
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, (const UInt8*)path.c_str(),
                                                         (CFIndex)path.size(), true);
  CFBundleRef b = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return b;
}

// A control of the kind made in the window with the text (a static text's
// text, any other kind's title) and the bounds; null for other kinds.
inline ControlRef MakeControl(WindowRef w, OSType kind, const char* text, Rect r) {
  CFStringRef t = UIStr(text);
  ControlRef c = nullptr;
  switch (kind) {
    case kControlKindPushButton: CreatePushButtonControl(w, &r, t, &c); break;
    case kControlKindCheckBox: CreateCheckBoxControl(w, &r, t, 0, true, &c); break;
    case kControlKindRadioButton: CreateRadioButtonControl(w, &r, t, 0, true, &c); break;
    case kControlKindStaticText: CreateStaticTextControl(w, &r, t, nullptr, &c); break;
    case kControlKindEditText: CreateEditTextControl(w, &r, t, false, false, nullptr, &c); break;
    case kControlKindGroupBox: CreateGroupBoxControl(w, &r, t, true, &c); break;
    default: break;
  }
  CFRelease(t);
  return c;
}

// Whether the toolbox's listing marks the control's text cut.
inline bool ListedCut(WindowRef w, ControlRef c) {
  ControlID id = {0, 0};
  GetControlID(c, &id);
  for (const ZKIControlInfo& i : ZKIListControls(w))
    if (i.id.signature == id.signature && i.id.id == id.id) return i.cut;
  ADD_FAILURE() << "not listed";
  return false;
}

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    bundle = UITestBundle();
    ASSERT_NE(bundle, nullptr);
    CFStringRef name = UIStr("Dialog");
    ASSERT_EQ(CreateNibReferenceWithCFBundle(bundle, name, &nib), noErr);
    CFRelease(name);
  }
  void TearDown() override {
    ZKIResetToolbox();
    if (bundle) CFRelease(bundle);
  }
  WindowRef nibWindow(const char* name) {
    WindowRef w = nullptr;
    CFStringRef n = UIStr(name);
    EXPECT_EQ(CreateWindowFromNib(nib, n, &w), noErr);
    CFRelease(n);
    return w;
  }
  static ControlRef find(WindowRef w, const char* sig, SInt32 id) {
    OSType s = ZKI_FOURCC((UInt8)sig[0], (UInt8)sig[1], (UInt8)sig[2], (UInt8)sig[3]);
    ControlID cid = {s, id};
    ControlRef c = nullptr;
    GetControlByID(w, &cid, &c);
    return c;
  }
  static std::string title(ControlRef c) { return ZKIControlTitle(c); }

  CFBundleRef bundle = nullptr;
  IBNibRef nib = nullptr;
};

#define FCC(s) ZKI_FOURCC((UInt8)(s)[0], (UInt8)(s)[1], (UInt8)(s)[2], (UInt8)(s)[3])
