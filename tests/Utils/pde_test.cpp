/*
 * Tests PDEBundle and the other PDE support helpers against Support.bundle from the test data. The
 * areas covered are localized strings from a stored or passed bundle, units names, conversion into
 * byte buffers, the cached bundle and custom title, the current printer's PPD file and parsed
 * model, session tickets and resource-file restoring. The last group covers the shared model list
 * kept under a Gestalt selector. Fixtures clear the stored and cached bundle before and after each
 * test, so no test inherits another's bundle. The shared-list fixture deletes the selector around
 * each test and releases until the list is unregistered.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CarbonCore/Gestalt.h"
#include "CarbonCore/Misc.h"
#include "CarbonCore/Resources.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PDEUtils.h"
#include "ZKIPPD.h"
#include "support_test_util.h"

using namespace support_test;

namespace {

// Opens the fixture bundle; callers never release the returned pointer and only compare it with
// what PDEBundle::GetBundle and MyGetBundle answer or pass it on.
CFBundleRef FixtureBundle() {
  Owned<CFURLRef> url(FolderURL(DataPath("Support.bundle")));
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  if (bundle) CFRelease(bundle);  // the registry keeps it
  return bundle;
}

class SupportBundle : public ::testing::Test {
 protected:
  // Clearing both stored and cached bundle first lets the first test expect isInitialized() to be
  // false.
  void SetUp() override {
    PDEBundle::Reset();
    MyFreeBundle();
    bundle = FixtureBundle();
    ASSERT_NE(bundle, nullptr);
  }
  // Clearing again keeps a bundle stored by InitBundle from reaching tests of other fixtures in
  // the same binary.
  void TearDown() override {
    PDEBundle::Reset();
    MyFreeBundle();
  }
  CFBundleRef bundle = nullptr;
};

TEST_F(SupportBundle, LocalizedStringsFromTheStoredOrGivenBundle) {
  // With no stored bundle, lookups answer null, and GetLocalizedString returns 0 and overwrites
  // the "stale" buffer with an empty text.
  EXPECT_FALSE(PDEBundle::isInitialized());
  EXPECT_EQ(PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title")), nullptr);
  char buffer[64] = "stale";
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof(buffer)), 0u);
  EXPECT_STREQ(buffer, "");

  // A bundle passed explicitly is used even before InitBundle.
  Owned<CFStringRef> given(PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), bundle));
  EXPECT_EQ(Text(given), "Support Pane");

  PDEBundle::InitBundle(bundle);
  EXPECT_TRUE(PDEBundle::isInitialized());
  EXPECT_EQ(PDEBundle::GetBundle(), bundle);
  Owned<CFStringRef> title(PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title")));
  EXPECT_EQ(Text(title), "Support Pane");
  // GetLocalizedCFStringFromFile looks in the named table; a key absent from it comes back as the
  // key itself, as the next check shows.
  Owned<CFStringRef> ok(PDEBundle::GetLocalizedCFStringFromFile(CFSTR("OK"), CFSTR("Dialogs")));
  EXPECT_EQ(Text(ok), "Okay");
  Owned<CFStringRef> missing(PDEBundle::GetLocalizedCFStringFromFile(CFSTR("No Such Key"), CFSTR("Dialogs")));
  EXPECT_EQ(Text(missing), "No Such Key");

  // The result is the byte count without the terminator: "Support Pane" is 12 bytes.
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof(buffer)), 12u);
  EXPECT_STREQ(buffer, "Support Pane");
}

// The pane gives its own codes of the three units; the support bundle has no
// names for them, so each comes back as its key.
TEST_F(SupportBundle, UnitsNamesFollowThePanesCodes) {
  // The last three arguments are the pane's codes for MM, Inches and Points in that order, as the
  // table below maps 3, 2 and 1 to those names.
  Owned<CFStringRef> none(CopyLocalizedUnitsName(2, 3, 2, 1));
  EXPECT_EQ(none.get(), nullptr);  // no bundle yet

  PDEBundle::InitBundle(bundle);
  const struct {
    SInt32 units;
    const char* name;
  } cases[] = {{3, "MM"}, {2, "Inches"}, {1, "Points"}, {0, nullptr}, {4, nullptr}};
  for (const auto& c : cases) {
    Owned<CFStringRef> name(CopyLocalizedUnitsName(c.units, 3, 2, 1));
    if (c.name)
      EXPECT_EQ(Text(name), c.name) << c.units;
    else
      EXPECT_EQ(name.get(), nullptr) << c.units;
  }
}

// A text that does not fit, or has no form in the encoding asked for,
// leaves an empty text rather than half a string. The application encoding
// (UTF-8) holds every character.
TEST_F(SupportBundle, UnconvertibleLocalizedStringGivesEmptyText) {
  PDEBundle::InitBundle(bundle);
  char buffer[64];
  // Filling with 'x' shows the empty text is written by the call, not left over in the buffer.
  memset(buffer, 'x', sizeof(buffer));
  // Each failed conversion beeps once; this count is the baseline for the checks below.
  UInt32 beeps = ZKIGetSysBeepCount();
  // "Support Pane" is 12 bytes, so a 12-byte buffer leaves no room for the terminator; the call
  // returns 0, empties the buffer and beeps.
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, 12), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ZKIGetSysBeepCount(), beeps + 1);
  // The text is 13 bytes: 5 for "Next ", 3 for the escaped character and 5 for " page".
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("Arrow"), buffer, 64), 13u);
  EXPECT_STREQ(buffer, "Next \xE2\x86\x92 page");

  char converted[32];
  // ConvertCFString needs room for the terminator: "Next page" is 9 bytes, so a size of 10
  // succeeds and 9 fails.
  EXPECT_TRUE(PDEBundle::ConvertCFString(CFSTR("Next page"), converted, 10, kCFStringEncodingMacRoman));
  EXPECT_FALSE(PDEBundle::ConvertCFString(CFSTR("Next page"), converted, 9, kCFStringEncodingMacRoman));
  // Room is ample here, so the failure comes from the encoding, and the buffer is left empty.
  EXPECT_FALSE(PDEBundle::ConvertCFString(CFSTR("Next \xE2\x86\x92 page"), converted, 32, kCFStringEncodingMacRoman));
  EXPECT_STREQ(converted, "");
  // Three failures in this test, three beeps: the too-small GetLocalizedString and the two failed
  // conversions.
  EXPECT_EQ(ZKIGetSysBeepCount(), beeps + 3);
}

TEST_F(SupportBundle, BundleIsFoundOnceAndGivesItsContentsFolder) {
  // Bundle holds an identifier and GetID answers it back unchanged.
  Bundle id(CFSTR("com.zki.tests.support.bundle"));
  EXPECT_EQ(Text(id.GetID()), "com.zki.tests.support.bundle");
  // Before anything is cached, an unknown identifier gives null and caches nothing.
  EXPECT_EQ(MyGetBundle(CFSTR("com.zki.tests.nothing")), nullptr);
  EXPECT_EQ(MyGetBundle(id.GetID()), bundle);
  // Cached: later calls answer the same bundle whatever they ask for.
  EXPECT_EQ(MyGetBundle(CFSTR("com.zki.tests.nothing")), bundle);

  // The URL is the cached bundle's Contents folder, marked as a directory.
  Owned<CFURLRef> contents(CreatePDEContentsURL(id.GetID()));
  ASSERT_NE(contents.get(), nullptr);
  EXPECT_TRUE(CFURLHasDirectoryPath(contents));
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(contents, kCFURLPOSIXPathStyle));
  EXPECT_EQ(Text(path), DataPath("Support.bundle/Contents"));

  // With the cache dropped, an unknown identifier finds nothing again.
  MyFreeBundle();
  EXPECT_EQ(CreatePDEContentsURL(CFSTR("com.zki.tests.nothing")), nullptr);
}

TEST_F(SupportBundle, CustomTitleIsCachedUntilFreed) {
  // The title stays cached after the call; MyGetCustomTitle(nullptr) answers the same pointer, and
  // MyFreeTitle ends the cache so the next test starts without it.
  CFStringRef title = MyGetCustomTitle(CFSTR("com.zki.tests.support.bundle"));
  EXPECT_EQ(Text(title), "String Desired ");  // no such table: the key
  EXPECT_EQ(MyGetCustomTitle(nullptr), title);
  MyFreeTitle();
}

// ---- Printer and PPD -------------------------------------------------------

TEST(SupportPPDFile, CurrentPrintersPPD) {
  // GetPPDFile resolves the session's PPD into a URL the caller releases, and fills an FSRef as
  // well.
  std::string ppd = DataPath("support.ppd");
  {
    Session session("Tovak", ppd.c_str());
    CFURLRef url = nullptr;
    FSRef ref;
    ASSERT_EQ(GetPPDFile(session, url, ref), noErr);
    ASSERT_NE(url, nullptr);
    Owned<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    EXPECT_EQ(Text(path), ppd);
    CFRelease(url);
  }
  struct Case {
    const char* name;
    const char* printer;
    const char* ppd;
  };
  const Case failing[] = {
      {"no printer", nullptr, nullptr},
      {"no PPD", "Tovak", nullptr},
      {"missing file", "Tovak", "/nonexistent/zki/x.ppd"},
  };
  for (const Case& c : failing) {
    Session session(c.printer, c.ppd);
    // Starting from a non-null value shows GetPPDFile sets the URL to null on each failure.
    CFURLRef url = (CFURLRef)CFSTR("stale");
    FSRef ref;
    EXPECT_NE(GetPPDFile(session, url, ref), noErr) << c.name;
    EXPECT_EQ(url, nullptr) << c.name;
  }
  // A named PPD file that does not exist reports fnfErr in particular.
  Session missing("Tovak", "/nonexistent/zki/x.ppd");
  CFURLRef url = nullptr;
  FSRef ref;
  EXPECT_EQ(GetPPDFile(missing, url, ref), fnfErr);
}

class SupportSetupPPD : public ::testing::Test {
 protected:
  // The cached bundle answers whatever identifier is asked for next, as the bundle test shows, so
  // it is dropped around and between cases that each make a new bundle.
  void SetUp() override { MyFreeBundle(); }
  void TearDown() override { MyFreeBundle(); }
  TempDir dir;
  std::string ppd = DataPath("support.ppd");
};

TEST_F(SupportSetupPPD, ParsesTheCurrentPrintersPPD) {
  // The accepted list names ZKSUPPRT.PPD, which matches the PCFileName of support.ppd, so SetupPPD
  // builds a model.
  Owned<CFStringRef> id(Str(MakeBundle(dir, AcceptList("<string>ZKSUPPRT.PPD</string>")).c_str()));
  Session session("Tovak", ppd.c_str());
  ZKIPPD* model = SetupPPD(session, id);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->IsValidPrinterName());
  EXPECT_TRUE(model->IsValidPPD());
  EXPECT_STREQ(model->PCFileName(), "ZKSUPPRT.PPD");
  // The caller owns the model SetupPPD returns.
  delete model;
}

TEST_F(SupportSetupPPD, NoModelWithoutPPDOrAcceptedPrinterList) {
  // Three ways to get no model: a bundle with no PrinterList.plist, a list without PCFILENAME, and
  // a session with no PPD.
  Owned<CFStringRef> noList(Str(MakeBundle(dir, "").c_str()));
  Session session("Tovak", ppd.c_str());
  EXPECT_EQ(SetupPPD(session, noList), nullptr);
  MyFreeBundle();

  Owned<CFStringRef> noKey(Str(MakeBundle(dir, Plist("<dict/>")).c_str()));
  EXPECT_EQ(SetupPPD(session, noKey), nullptr);
  MyFreeBundle();

  Owned<CFStringRef> good(Str(MakeBundle(dir, AcceptList("<string>ZKSUPPRT.PPD</string>")).c_str()));
  Session noPPD("Tovak");
  EXPECT_EQ(SetupPPD(noPPD, good), nullptr);
}

TEST(SupportPaneCycle, SessionTicketsByKey) {
  Session session;
  // A non-null start lets the checks show that the invalid-value case sets the out value to null.
  PMTicketRef ticket = (PMTicketRef)1;
  EXPECT_EQ(MyGetTicket(session, kZKIPMPrintSettingsTicketKey, &ticket), noErr);
  EXPECT_EQ(ticket, session.Settings());
  PMSessionSetDataInSession(session, CFSTR("text"), CFSTR("1"));
  // A value under the key that is not a ticket gives kPMInvalidValue; an absent key gives
  // kPMKeyNotFound, and a null out pointer paramErr.
  EXPECT_EQ(MyGetTicket(session, CFSTR("text"), &ticket), kPMInvalidValue);
  EXPECT_EQ(ticket, nullptr);
  EXPECT_EQ(MyGetTicket(session, CFSTR("none"), &ticket), kPMKeyNotFound);
  EXPECT_EQ(MyGetTicket(session, CFSTR("none"), nullptr), paramErr);
}

TEST(SupportPaneCycle, ResourceFileGuardPutsTheCurrentFileBack) {
  // After the opened file is closed, this file must be current again.
  SInt16 before = CurResFile();
  SInt16 ref = ZKIOpenResFileAtPath(DataPath("support.rsrc").c_str());
  ASSERT_GT(ref, 0);
  ASSERT_EQ(CurResFile(), ref);
  {
    // The guard records CurResFile when made and puts it back when it goes out of scope, even
    // after UseResFile switched away.
    SaveRestoreResFile guard;
    EXPECT_EQ(guard.Saved(), ref);
    UseResFile(0);
    EXPECT_EQ(CurResFile(), 0);
  }
  EXPECT_EQ(CurResFile(), ref);
  CloseResFile(ref);
  EXPECT_EQ(CurResFile(), before);
}

// ---- Shared model list -----------------------------------------------------

int gDeleted = 0;

// Counts destructions in gDeleted so tests see when a release drops a model's last reference.
class TrackedPPD : public ZKIPPD {
 public:
  TrackedPPD() : ZKIPPD(kParseAll) {}
  ~TrackedPPD() override { ++gDeleted; }
};


class SupportSharedList : public ::testing::Test {
 protected:
  // Each test starts with no selector registered and no deletions counted.
  void SetUp() override {
    gDeleted = 0;
    DeleteGestaltValue(kZKISharedPPDSelector);
  }
  void TearDown() override {
    // Releases until the selector is gone so a failing test leaves no list behind; the bound of
    // eight ends the loop if a release never unregisters.
    for (int i = 0; i < 8 && Registered(); ++i) ReleasePPDManager();
    DeleteGestaltValue(kZKISharedPPDSelector);
  }
  // True while the selector holds a value.
  static bool Registered() {
    intptr_t value = 0;
    return ZKIGestaltGetValue(kZKISharedPPDSelector, &value) == noErr;
  }
};

TEST_F(SupportSharedList, InstallRegistersAppendsAndReleaseUnregisters) {
  // With no list, get answers null.
  EXPECT_EQ(GetSharedPPDManager(), nullptr);
  TrackedPPD* a = new TrackedPPD;
  // Each install appends to the list; the first also registers the selector.
  ASSERT_TRUE(InstallSharedPPDManager(a));
  EXPECT_TRUE(Registered());
  TrackedPPD* b = new TrackedPPD;
  ASSERT_TRUE(InstallSharedPPDManager(b));

  // Only the returned model gains a reference.
  EXPECT_EQ(GetSharedPPDManager(), b);
  ReleasePPDManager();  // a: 1 -> 0 (deleted), b: 2 -> 1
  EXPECT_EQ(gDeleted, 1);
  EXPECT_TRUE(Registered());
  EXPECT_EQ(GetSharedPPDManager(), b);  // b: 2
  ReleasePPDManager();                  // b: 1
  EXPECT_EQ(gDeleted, 1);
  ReleasePPDManager();  // b: 0
  EXPECT_EQ(gDeleted, 2);
  EXPECT_FALSE(Registered());
  EXPECT_EQ(GetSharedPPDManager(), nullptr);
}

// One call releases each entry once and goes on past an entry it deleted.
TEST_F(SupportSharedList, ReleaseWalksTheWholeListOnce) {
  TrackedPPD* a = new TrackedPPD;
  TrackedPPD* b = new TrackedPPD;
  TrackedPPD* c = new TrackedPPD;
  InstallSharedPPDManager(a);
  InstallSharedPPDManager(b);
  InstallSharedPPDManager(c);
  a->Retain();  // a: 2, b: 1, c: 1
  ReleasePPDManager();
  // a lost one reference only, although b was removed after it; c, after
  // the removed b, was still released.
  EXPECT_EQ(gDeleted, 2);
  EXPECT_TRUE(Registered());
  EXPECT_EQ(GetSharedPPDManager(), a);  // a: 2
  ReleasePPDManager();
  EXPECT_EQ(gDeleted, 2);
  ReleasePPDManager();
  EXPECT_EQ(gDeleted, 3);
  EXPECT_FALSE(Registered());
}

TEST_F(SupportSharedList, SelectorHoldingNoListGetsANewOne) {
  // A selector holding 0 has no list: get answers null and release deletes nothing, and the next
  // install sets up a new list.
  ASSERT_EQ(NewGestaltValue(kZKISharedPPDSelector, 0), noErr);
  EXPECT_EQ(GetSharedPPDManager(), nullptr);
  ReleasePPDManager();
  TrackedPPD* a = new TrackedPPD;
  ASSERT_TRUE(InstallSharedPPDManager(a));
  EXPECT_EQ(GetSharedPPDManager(), a);
  // Two releases match the reference from install and the one GetSharedPPDManager added, so a is
  // deleted.
  ReleasePPDManager();
  ReleasePPDManager();
  EXPECT_EQ(gDeleted, 1);
  // A null model is refused.
  EXPECT_FALSE(InstallSharedPPDManager(nullptr));
}

}  // namespace
