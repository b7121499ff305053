// The glue instantiated in the test program itself with a pane class of the
// test's own, against bundles whose Info.plist the test writes: the
// factory's reading of "CFPlugInTypes", and what happens to pane objects
// that cannot be built.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "PDEGlue.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "glue_test_util.h"

using namespace gluetest;

namespace {

// The identity the glue asks for: the test sets the bundle identifier.
PaneIdentity gFake = {nullptr, CFSTR("ZKI.PSData.fake"), CFSTR("Fake"), ZKI_FOURCC('F', 'a', 'k', 'e'), CFSTR("Fake")};

// A pane object that counts itself and can be told to fail.
struct FakePane {
  // Counts FakePane objects that exist right now: the constructor adds one and the destructor
  // takes one away, so 0 after Prologue or Terminate shows the glue deleted the pane.
  static inline int live = 0;
  // Read only when a FakePane is constructed. A test sets it false around a single Prologue call
  // to get one invalid pane, then sets it back so later panes are valid.
  static inline bool buildValid = true;
  bool valid;
  FakePane() : valid(buildValid) { ++live; }
  virtual ~FakePane() { --live; }
  bool Valid() const { return valid; }
  static void PaneSize(unsigned long& w, unsigned long& h) {
    w = 300;
    h = 150;
  }
  CFStringRef GetTitle() const { return CFSTR("Fake"); }
  // Passes the reference back as the status and sets a fixed flag. For example, table->Initialize
  // with 42 returns 42 and leaves flags at 0x10, which shows the glue forwards both.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef, PMPrintSession) {
    *flags = 0x10;
    return (OSStatus)reference;
  }
  // Returns 2 or 3 depending on reinitialize, so the test can tell the Boolean reached the pane
  // unchanged.
  OSStatus Sync(PMPrintSession, Boolean reinitialize) { return reinitialize ? 2 : 3; }
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
    *titles = nullptr;
    *values = nullptr;
    return noErr;
  }
  // Open and Close return 4 and 5, values no other entry returns, so each table entry is shown to
  // reach its own method.
  OSStatus Open() { return 4; }
  OSStatus Close() { return 5; }
};

using FakeGlue = PDEGlue<FakePane, gFake>;

#define kFactory "3C2F1A0B-9D8E-4F7A-8B6C-5D4E3F2A1B0C"

class GlueFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the path of the directory
    // it created.
    char pattern[] = "/tmp/zki-glue-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // Created once per test and released in TearDown; every Factory call in the tests asks for
    // this type.
    type = CFUUIDCreateFromString(nullptr, CFSTR(kPDEPlugInTypeIDStr));
  }
  void TearDown() override {
    // gFake is shared by all tests, so its bundle identifier is released and cleared here;
    // otherwise the next test would start with this test's bundle.
    MyFreeBundle();
    if (gFake.bundleID) CFRelease(gFake.bundleID);
    gFake.bundleID = nullptr;
    CFRelease(type);
    // Removes every bundle that UseBundle wrote under the temporary directory.
    std::string rm = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(rm.c_str()), 0);
  }

  // Writes a bundle whose Info.plist holds `types` as its "CFPlugInTypes"
  // value (absent when empty), registers it and makes it the glue's bundle.
  void UseBundle(const std::string& name, const std::string& types, bool withNib = true) {
    std::string identifier = "com.zki.print.pde.test.factory." + name;
    std::string contents = dir + "/" + name + ".plugin/Contents";
    // mkdir -p creates Contents and Contents/Resources in one step, and it also succeeds when they
    // already exist.
    ASSERT_EQ(system(("mkdir -p '" + contents + "/Resources'").c_str()), 0);
    if (withNib) {
      std::ofstream nib(contents + "/Resources/Fake.nib");
      nib << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
          << "<dict><key>windows</key><dict/></dict>\n</plist>\n";
    }
    std::ofstream info(contents + "/Info.plist");
    info << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>\n";
    // An empty types string leaves the key out entirely, which is the NoTypes case.
    if (!types.empty()) info << "<key>CFPlugInTypes</key>" << types << "\n";
    info << "</dict>\n</plist>\n";
    // Closing flushes Info.plist to disk before CFBundleCreate reads it.
    info.close();
    std::string path = dir + "/" + name + ".plugin";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           (CFIndex)path.size(), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
    CFRelease(bundle);  // the registry keeps it
    // The glue's bundle is freed before the identifier changes, so the next call works against the
    // bundle written here.
    MyFreeBundle();
    if (gFake.bundleID) CFRelease(gFake.bundleID);
    gFake.bundleID = ZKICFStringCreateWithUTF8(identifier);
  }

  // Relies on kPDEPlugInTypeIDStr being a string literal so it joins the adjacent literals. For
  // example, Listing("<array/>") gives a dict whose only key is that type, mapped to an empty
  // array.
  static std::string Listing(const std::string& factories) {
    return "<dict><key>" kPDEPlugInTypeIDStr "</key>" + factories + "</dict>";
  }

  std::string dir;
  CFUUIDRef type = nullptr;
};

TEST_F(GlueFactory, InfoPlistValuesOfTheWrongTypeCountAsMissing) {
  struct Case {
    const char* name;
    std::string types;
  } cases[] = {
      {"NoTypes", ""},
      {"TypesAnArray", "<array><string>" kPDEPlugInTypeIDStr "</string></array>"},
      {"TypeNotListed", "<dict><key>0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0</key><array><string>" +
                            std::string(kFactory) + "</string></array></dict>"},
      {"FactoriesAString", Listing("<string>" + std::string(kFactory) + "</string>")},
      {"FactoriesEmpty", Listing("<array/>")},
      {"FirstFactoryANumber", Listing("<array><integer>7</integer><string>" + std::string(kFactory) +
                                      "</string></array>")},
      {"FirstFactoryNotAUUID", Listing("<array><string>not a uuid</string></array>")},
  };
  // Each case writes its own bundle under its own name and identifier, so no case sees the
  // Info.plist of another.
  for (const Case& c : cases) {
    UseBundle(c.name, c.types);
    EXPECT_EQ(FakeGlue::Factory(nullptr, type), nullptr) << c.name;
  }
  // A bundle that is not registered at all.
  MyFreeBundle();
  // The identifier from the last case is released before being replaced by one no bundle was
  // created for.
  CFRelease(gFake.bundleID);
  gFake.bundleID = CFStringCreateCopy(nullptr, CFSTR("com.zki.print.pde.test.factory.Nowhere"));
  EXPECT_EQ(FakeGlue::Factory(nullptr, type), nullptr);
}

TEST_F(GlueFactory, ServesTheListedTypeWithTheFirstFactory) {
  // Two factories are listed; only the first, kFactory, is expected to get the instance, which the
  // count of 1 checks.
  UseBundle("Good", Listing("<array><string>" + std::string(kFactory) +
                            "</string><string>00000000-0000-0000-0000-000000000001</string></array>"));
  CFUUIDRef factory = CFUUIDCreateFromString(nullptr, CFSTR(kFactory));
  IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(FakeGlue::Factory(nullptr, type));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factory), 1);
  // A null type gets no instance, even though the bundle lists a factory.
  EXPECT_EQ(FakeGlue::Factory(nullptr, nullptr), nullptr);
  // A result of 0 means the last reference is gone; the factory's instance count then drops back
  // to 0.
  EXPECT_EQ((*instance)->Release(instance), 0u);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factory), 0);
  CFRelease(factory);
}

TEST_F(GlueFactory, PaneObjectsAreDeletedWhenRefusedOrTerminated) {
  UseBundle("Panes", Listing("<array><string>" + std::string(kFactory) + "</string></array>"));
  IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(FakeGlue::Factory(nullptr, type));
  ASSERT_NE(instance, nullptr);
  PDEPlugInInterface* pde = QueryPDE(instance);
  ASSERT_NE(pde, nullptr);
  PDEPlugInTable* table = pde->table;

  // The invalid pane must be refused and deleted, so Prologue reports kPDEErrNoPaneObject, hands
  // out no context, and live stays 0.
  FakePane::buildValid = false;
  Prologued refused = CallPrologue(table);
  FakePane::buildValid = true;
  EXPECT_EQ(refused.status, kPDEErrNoPaneObject);
  EXPECT_EQ(refused.context, nullptr);
  EXPECT_EQ(FakePane::live, 0);

  Prologued p = CallPrologue(table);
  ASSERT_EQ(p.status, noErr);
  EXPECT_EQ(FakePane::live, 1);
  EXPECT_EQ(p.title, "Fake");
  EXPECT_EQ(p.creator, ZKI_FOURCC('F', 'a', 'k', 'e'));
  EXPECT_EQ(p.kind, "com.zki.print.pde.test.factory.Panes");
  EXPECT_EQ(p.width, 300u);
  EXPECT_EQ(p.height, 150u);

  // The entries hand the pane's results back unchanged.
  PMPDEFlags flags = 0;
  EXPECT_EQ(table->Initialize(p.context, &flags, 42, nullptr, nullptr), 42);
  EXPECT_EQ(flags, 0x10u);
  EXPECT_EQ(table->Sync(p.context, nullptr, true), 2);
  EXPECT_EQ(table->Sync(p.context, nullptr, false), 3);
  EXPECT_EQ(table->Open(p.context), 4);
  EXPECT_EQ(table->Close(p.context), 5);
  // Both are preset to a non-null value so that finding null afterwards proves GetSummaryText
  // wrote them; the value is never dereferenced.
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), values = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(table->GetSummaryText(p.context, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);

  // Only Initialize looks at the valid flag of a pane object handed out.
  reinterpret_cast<FakePane*>(p.context)->valid = false;
  EXPECT_EQ(table->Initialize(p.context, &flags, 42, nullptr, nullptr), kPDEErrNoPaneObject);
  EXPECT_EQ(table->Sync(p.context, nullptr, false), 3);

  EXPECT_EQ(table->Terminate(p.context), noErr);
  EXPECT_EQ(FakePane::live, 0);
  // Release takes the address of the interface pointer, not the pointer itself.
  EXPECT_EQ(table->header.Release(&pde), noErr);
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

TEST_F(GlueFactory, RetainWithoutABundleReportsTheNibFailure) {
  UseBundle("NibLess", Listing("<array><string>" + std::string(kFactory) + "</string></array>"));
  IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(FakeGlue::Factory(nullptr, type));
  ASSERT_NE(instance, nullptr);
  PDEPlugInInterface* pde = QueryPDE(instance);
  ASSERT_NE(pde, nullptr);
  // The bundle goes away between the factory and Retain: no nib can be
  // opened, but the count has gone up all the same.
  MyFreeBundle();
  // The real identifier is kept so it can be restored, after which a second Retain finds the
  // bundle and opens the nib.
  CFStringRef saved = gFake.bundleID;
  gFake.bundleID = CFStringCreateCopy(nullptr, CFSTR("com.zki.print.pde.test.factory.Gone"));
  EXPECT_EQ(pde->table->header.Retain(pde), paramErr);
  EXPECT_FALSE(FakeGlue::PluginNibOpen());
  CFRelease(gFake.bundleID);
  gFake.bundleID = saved;
  EXPECT_EQ(pde->table->header.Retain(pde), noErr);
  EXPECT_TRUE(FakeGlue::PluginNibOpen());
  PDEPlugInInterface* caller = pde;
  // Three references are held: the query's, the failed Retain's and the successful one's. The nib
  // stays open through the first two Releases and closes on the third.
  pde->table->header.Release(&caller);
  EXPECT_TRUE(FakeGlue::PluginNibOpen());
  caller = pde;
  pde->table->header.Release(&caller);
  EXPECT_TRUE(FakeGlue::PluginNibOpen());
  caller = pde;
  pde->table->header.Release(&caller);  // the third reference: freed
  EXPECT_FALSE(FakeGlue::PluginNibOpen());
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

TEST_F(GlueFactory, RetainOfABundleWithoutItsNibReportsThePlatformError) {
  // Passing false writes no Fake.nib, so Retain reports kIBCarbonRuntimeCantFindNibFile.
  UseBundle("NoNibFile", Listing("<array><string>" + std::string(kFactory) + "</string></array>"), false);
  IUnknownVTbl** instance = static_cast<IUnknownVTbl**>(FakeGlue::Factory(nullptr, type));
  ASSERT_NE(instance, nullptr);
  PDEPlugInInterface* pde = QueryPDE(instance);
  ASSERT_NE(pde, nullptr);
  EXPECT_EQ(pde->table->header.Retain(pde), kIBCarbonRuntimeCantFindNibFile);
  EXPECT_FALSE(FakeGlue::PluginNibOpen());
  PDEPlugInInterface* caller = pde;
  // Two Releases are needed: one for the failed Retain, which still raised the count, and one for
  // the query's reference.
  pde->table->header.Release(&caller);
  caller = pde;
  pde->table->header.Release(&caller);  // the query's reference: freed
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

}  // namespace
