// Gestalt with pointer-width values, and the small helpers of Misc.h.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "CarbonCore/Gestalt.h"
#include "CarbonCore/Misc.h"
#include "CoreFoundation/CFString.h"

namespace {

// A selector used only by these tests. PointerWidthValues deletes it at the end, so the table ends
// as it started.
constexpr OSType kSel = ZKI_FOURCC('Z', 'K', 't', '1');

TEST(CarbonGestalt, SystemVersionIsConfigurable) {
  SInt32 v = 0;
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &v), noErr);
  EXPECT_EQ(v, 0x1049);
  // The version is a process-wide setting, and the last call puts back the value checked first.
  ZKISetSystemVersion(0x1039);
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &v), noErr);
  EXPECT_EQ(v, 0x1039);
  ZKISetSystemVersion(0x1049);
}

TEST(CarbonGestalt, PointerWidthValues) {
  std::vector<int> object(3);
  intptr_t address = (intptr_t)object.data();
  ASSERT_EQ(NewGestaltValue(kSel, address), noErr);
  // A selector that is already registered is refused with gestaltDupSelectorErr, and the address
  // stays in place.
  EXPECT_EQ(NewGestaltValue(kSel, 1), gestaltDupSelectorErr);

  long full = 0;  // the form the panes use for an address
  ASSERT_EQ(Gestalt(kSel, &full), noErr);
  EXPECT_EQ((intptr_t)full, address);

  // A value wider than 32 bits is never cut to fit a 32-bit response.
  ASSERT_EQ(ReplaceGestaltValue(kSel, (intptr_t)0x123456789AB), noErr);
  // narrow is preset to 7 to show that a value too wide for SInt32 leaves the output untouched.
  // Then -5 and 0xFFFFFFFF, which fit 32 bits by sign or by bit pattern, are returned.
  SInt32 narrow = 7;
  EXPECT_EQ(Gestalt(kSel, &narrow), paramErr);
  EXPECT_EQ(narrow, 7);
  ASSERT_EQ(ReplaceGestaltValue(kSel, -5), noErr);
  ASSERT_EQ(Gestalt(kSel, &narrow), noErr);
  EXPECT_EQ(narrow, -5);
  ASSERT_EQ(ReplaceGestaltValue(kSel, (intptr_t)0xFFFFFFFFu), noErr);
  ASSERT_EQ(Gestalt(kSel, &narrow), noErr);
  EXPECT_EQ((UInt32)narrow, 0xFFFFFFFFu);

  ASSERT_EQ(DeleteGestaltValue(kSel), noErr);
  // After deletion, Gestalt, Replace and Delete all report gestaltUndefSelectorErr. A null output
  // gives paramErr.
  EXPECT_EQ(Gestalt(kSel, &full), gestaltUndefSelectorErr);
  EXPECT_EQ(ReplaceGestaltValue(kSel, 1), gestaltUndefSelectorErr);
  EXPECT_EQ(DeleteGestaltValue(kSel), gestaltUndefSelectorErr);
  EXPECT_EQ(Gestalt(kSel, (SInt32*)nullptr), paramErr);
}

// Each of four threads owns its own selector, so a lost or mixed write would show as a value other
// than the n << 33 just set. Every nonzero value is wider than 32 bits, and SetGestaltValue serves
// for both the first and later values.
TEST(CarbonGestalt, ConcurrentUse) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] {
      OSType sel = ZKI_FOURCC('Z', 'K', 'c', '0' + i);
      for (intptr_t n = 0; n < 2000; ++n) {
        SetGestaltValue(sel, n << 33);
        long v = 0;
        ASSERT_EQ(Gestalt(sel, &v), noErr);
        ASSERT_EQ(v, n << 33);
      }
      DeleteGestaltValue(sel);
    });
  }
  for (auto& t : threads) t.join();
}

TEST(CarbonMisc, BeepsAreCounted) {
  // The beep counter is process-wide, so resetting it first makes the count exactly 2.
  ZKIResetSysBeepCount();
  SysBeep(1);
  SysBeep(5);
  EXPECT_EQ(ZKIGetSysBeepCount(), 2u);
  ZKIResetSysBeepCount();
  EXPECT_EQ(ZKIGetSysBeepCount(), 0u);
}

TEST(CarbonMisc, UserNameIsTheLoginName) {
  struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // true asks for the short name, which must equal the passwd login name. false gives a full name
  // that is only checked to be non-empty. Both strings are owned and released.
  CFStringRef shortName = CSCopyUserName(true);
  ASSERT_NE(shortName, nullptr);
  char buf[256];
  ASSERT_TRUE(CFStringGetCString(shortName, buf, sizeof buf, kCFStringEncodingUTF8));
  EXPECT_STREQ(buf, pw->pw_name);
  CFRelease(shortName);
  CFStringRef fullName = CSCopyUserName(false);
  ASSERT_NE(fullName, nullptr);
  EXPECT_GT(CFStringGetLength(fullName), 0);
  CFRelease(fullName);
}

TEST(CarbonMisc, PascalStrings) {
  std::string longText(300, 'x');
  Str255 p;
  // c2pstrcpy truncates to the 255 bytes a Str255 holds, so 300 characters become length 255.
  c2pstrcpy(p, longText.c_str());
  EXPECT_EQ(p[0], 255);
  char c[256];
  p2cstrcpy(c, p);
  EXPECT_EQ(std::strlen(c), 255u);
  char inPlace[16] = "abc";
  // c2pstr and p2cstr convert within the same buffer, shifting the text by one byte.
  c2pstr(inPlace);
  EXPECT_EQ(inPlace[0], 3);
  EXPECT_EQ(std::memcmp(inPlace + 1, "abc", 3), 0);
  p2cstr(reinterpret_cast<StringPtr>(inPlace));
  EXPECT_STREQ(inPlace, "abc");
  // With the third argument false, case is ignored and "ABC" equals "abc". true makes them differ.
  EXPECT_TRUE(EqualString((ConstStr255Param) "\3ABC", (ConstStr255Param) "\3abc", false, true));
  EXPECT_FALSE(EqualString((ConstStr255Param) "\3ABC", (ConstStr255Param) "\3abc", true, true));
}

}  // namespace
