// The entry glue as the print dialog meets it: through a built test bundle's
// exported factory, the instance object and the ten-entry table.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "glue_test_util.h"

using namespace gluetest;

namespace {

const char kIdA[] = "com.zki.print.pde.test.TestPane";
const char kIdB[] = "com.zki.print.pde.test.TestPaneB";

class GlueBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    plugIn = LoadPlugIn("TestPane");
    ASSERT_NE(plugIn, nullptr) << BundlePath("TestPane");
    factory = CopyFactory(plugIn);
    ASSERT_NE(factory, nullptr);
    instance = NewInstance(factory);
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    if (instance) (*instance)->Release(instance);
    if (factory) CFRelease(factory);
  }

  CFPlugInRef plugIn = nullptr;
  CFUUIDRef factory = nullptr;
  IUnknownVTbl** instance = nullptr;
};

TEST_F(GlueBundle, OnlyTheFactoryLeavesTheBundle) {
  EXPECT_NE(CFBundleGetFunctionPointerForName(plugIn, CFSTR("TestPaneFactory")), nullptr);
  // The identity and its functions, the support library's class-wide state
  // and the glue stay inside.
  for (CFStringRef hidden :
       {CFSTR("kTestPaneIdentity"), CFSTR("_ZNK12PaneIdentity22CreateClientIdentifierEPK10__CFString"),
        CFSTR("_ZN9PDEBundle7mBundleE"), CFSTR("_Z11MyGetBundlePK10__CFString"), CFSTR("TestPaneBFactory")})
    EXPECT_EQ(CFBundleGetFunctionPointerForName(plugIn, hidden), nullptr) << ZKICFStringToUTF8(hidden);
}

TEST_F(GlueBundle, InstanceCountsAndQueries) {
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factory), 1);
  // IUnknown: the same object, one more reference.
  void* same = nullptr;
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(IUnknownUUID), &same), S_OK);
  EXPECT_EQ(same, instance);
  EXPECT_EQ((*instance)->AddRef(instance), 3u);
  EXPECT_EQ((*instance)->Release(instance), 2u);
  EXPECT_EQ((*instance)->Release(instance), 1u);

  // The print-dialog-extension interface: a new object each time, each with
  // its own table; the instance's count is not touched.
  PDEPlugInInterface* first = QueryPDE(instance);
  PDEPlugInInterface* second = QueryPDE(instance);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first->table, second->table);
  EXPECT_EQ(first->table->Prologue, second->table->Prologue);
  EXPECT_EQ((*instance)->AddRef(instance), 2u);
  EXPECT_EQ((*instance)->Release(instance), 1u);
  EXPECT_EQ(first->table->header.Release(&first), noErr);
  EXPECT_EQ(second->table->header.Release(&second), noErr);

  // Anything else, and a query without a place for the answer.
  void* out = reinterpret_cast<void*>(1);
  CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ((*instance)->QueryInterface(instance, other, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEInterfaceID), nullptr), E_POINTER);

  // The last release frees the instance and unregisters it.
  EXPECT_EQ((*instance)->Release(instance), 0u);
  instance = nullptr;
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factory), 0);
}

TEST_F(GlueBundle, FactoryServesOnlyTheListedType) {
  auto factoryFunction = reinterpret_cast<CFPlugInFactoryFunction>(
      CFBundleGetFunctionPointerForName(plugIn, CFSTR("TestPaneFactory")));
  ASSERT_NE(factoryFunction, nullptr);
  CFUUIDRef otherType = CFUUIDCreateFromString(nullptr, CFSTR("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
  EXPECT_EQ(factoryFunction(nullptr, otherType), nullptr);
  EXPECT_EQ(factoryFunction(nullptr, nullptr), nullptr);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factory), 1);
  CFRelease(otherType);
}

TEST_F(GlueBundle, PrologueAndTheEntries) {
  PDEPlugInInterface* pde = QueryPDE(instance);
  ASSERT_NE(pde, nullptr);
  PDEPlugInTable* table = pde->table;

  PDEAPIVersion version = {9, 9, 9, 9};
  EXPECT_EQ(table->header.GetAPIVersion(pde, &version), noErr);
  EXPECT_EQ(version.buildVersionMajor, 1u);
  EXPECT_EQ(version.buildVersionMinor, 0u);
  EXPECT_EQ(version.baseVersionMajor, 1u);
  EXPECT_EQ(version.baseVersionMinor, 0u);
  EXPECT_EQ(table->header.GetAPIVersion(pde, nullptr), paramErr);

  Prologued p = CallPrologue(table);
  ASSERT_EQ(p.status, noErr);
  ASSERT_NE(p.context, nullptr);
  EXPECT_EQ(p.title, "Test Pane");
  EXPECT_EQ(p.kind, kIdA);
  EXPECT_EQ(p.creator, ZKI_FOURCC('Z', 'K', 'T', '1'));
  EXPECT_EQ(p.width, 525u);
  EXPECT_EQ(p.height, 200u);
  EXPECT_EQ(Summary(table, p.context)["Pane objects"], "1");
  // Loading the bundle installed its wake-up of the main run loop, which
  // its workers' events rely on.
  EXPECT_EQ(Summary(table, p.context)["Worker wake-up"], "installed");

  // Null out-pointers are refused before anything is made.
  PMPDEContext context = reinterpret_cast<PMPDEContext>(1);
  OSType creator;
  CFStringRef kind, title;
  UInt32 w, h;
  EXPECT_EQ(table->Prologue(&context, &creator, &kind, nullptr, &w, &h), paramErr);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(table->Prologue(nullptr, &creator, &kind, &title, &w, &h), paramErr);
  EXPECT_EQ(Summary(table, p.context)["Pane objects"], "1");
  CFArrayRef titles = nullptr;
  EXPECT_EQ(table->GetSummaryText(p.context, &titles, nullptr), paramErr);
  EXPECT_EQ(table->Initialize(p.context, nullptr, 0, nullptr, nullptr), paramErr);

  // Without a print session the pane builds nothing.
  PMPDEFlags flags = 7;
  EXPECT_EQ(table->Initialize(p.context, &flags, 0, nullptr, nullptr), 1);
  EXPECT_EQ(table->Open(p.context), noErr);
  EXPECT_EQ(Summary(table, p.context)["Open"], "yes");
  EXPECT_EQ(table->Close(p.context), noErr);
  EXPECT_EQ(table->Sync(p.context, nullptr, false), 1);
  EXPECT_EQ(table->Terminate(p.context), noErr);

  // Every entry that needs the pane object refuses a null context.
  CFArrayRef values = nullptr;
  EXPECT_EQ(table->Initialize(nullptr, &flags, 0, nullptr, nullptr), kPDEErrNoPaneObject);
  EXPECT_EQ(table->Sync(nullptr, nullptr, true), kPDEErrNoPaneObject);
  EXPECT_EQ(table->GetSummaryText(nullptr, &titles, &values), kPDEErrNoPaneObject);
  EXPECT_EQ(table->Open(nullptr), kPDEErrNoPaneObject);
  EXPECT_EQ(table->Close(nullptr), kPDEErrNoPaneObject);
  EXPECT_EQ(table->Terminate(nullptr), kPDEErrNoPaneObject);
  EXPECT_EQ(table->header.Release(&pde), noErr);
}

TEST_F(GlueBundle, PaneObjectThatFailsToBuildIsNotHandedOutNorKept) {
  PDEPlugInInterface* pde = QueryPDE(instance);
  ASSERT_NE(pde, nullptr);
  setenv("ZKI_TEST_PANE_INVALID", kIdA, 1);
  Prologued refused = CallPrologue(pde->table);
  unsetenv("ZKI_TEST_PANE_INVALID");
  EXPECT_EQ(refused.status, kPDEErrNoPaneObject);
  EXPECT_EQ(refused.context, nullptr);
  EXPECT_EQ(refused.kind, "");

  Prologued p = CallPrologue(pde->table);
  ASSERT_EQ(p.status, noErr);
  // The refused pane object is gone.
  EXPECT_EQ(Summary(pde->table, p.context)["Pane objects"], "1");
  pde->table->Terminate(p.context);
  pde->table->header.Release(&pde);
}

TEST_F(GlueBundle, PluginNibFollowsRetainAndTheLastRelease) {
  PDEPlugInInterface* first = QueryPDE(instance);
  ASSERT_NE(first, nullptr);
  PDEPlugInTable* table = first->table;
  Prologued p = CallPrologue(table);
  ASSERT_EQ(p.status, noErr);
  EXPECT_EQ(Summary(table, p.context)["Plug-in nib"], "closed");

  EXPECT_EQ(table->header.Retain(first), noErr);  // count 2
  EXPECT_EQ(Summary(table, p.context)["Plug-in nib"], "open");

  PDEPlugInInterface* caller = first;
  EXPECT_EQ(table->header.Release(&caller), noErr);  // count 1
  EXPECT_EQ(caller, nullptr);
  EXPECT_EQ(Summary(table, p.context)["Plug-in nib"], "open");

  PDEPlugInInterface* second = QueryPDE(instance);
  ASSERT_NE(second, nullptr);
  PDEPlugInTable* secondTable = second->table;
  caller = first;
  EXPECT_EQ(table->header.Release(&caller), noErr);  // count 0: freed, nib closed
  EXPECT_EQ(Summary(secondTable, p.context)["Plug-in nib"], "closed");

  EXPECT_EQ(secondTable->header.Retain(second), noErr);
  EXPECT_EQ(Summary(secondTable, p.context)["Plug-in nib"], "open");
  EXPECT_EQ(secondTable->header.Retain(second), noErr);  // already open
  EXPECT_EQ(secondTable->Terminate(p.context), noErr);
  auto release = secondTable->header.Release;  // the table goes with the object
  for (int i = 0; i < 3; ++i) {
    caller = second;
    EXPECT_EQ(release(&caller), noErr);
  }
  // A null pointer, or a pointer to a null interface, is answered with 0.
  EXPECT_EQ(release(nullptr), noErr);
  caller = nullptr;
  EXPECT_EQ(release(&caller), noErr);
}

// Two bundles built from the same sources, loaded into one process: each
// keeps its identity values, its resources and its globals, those of its
// copy of the support library included.
TEST(GlueTwoBundles, KeepTheirOwnIdentitiesAndGlobals) {
  CFPlugInRef a = LoadPlugIn("TestPane");
  CFPlugInRef b = LoadPlugIn("TestPaneB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CFUUIDRef factoryA = CopyFactory(a), factoryB = CopyFactory(b);
  ASSERT_NE(factoryA, nullptr);
  ASSERT_NE(factoryB, nullptr);
  EXPECT_FALSE(CFEqual(factoryA, factoryB));
  EXPECT_EQ(CFBundleGetFunctionPointerForName(b, CFSTR("TestPaneFactory")), nullptr);

  IUnknownVTbl** instanceA = NewInstance(factoryA);
  IUnknownVTbl** instanceB = NewInstance(factoryB);
  ASSERT_NE(instanceA, nullptr);
  ASSERT_NE(instanceB, nullptr);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factoryA), 1);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factoryB), 1);
  PDEPlugInInterface* pdeA = QueryPDE(instanceA);
  PDEPlugInInterface* pdeB = QueryPDE(instanceB);
  ASSERT_NE(pdeA, nullptr);
  ASSERT_NE(pdeB, nullptr);
  EXPECT_NE(pdeA->table->Prologue, pdeB->table->Prologue);

  // Interleaved: A, B, A again, so that the later pane object of each
  // bundle would overwrite shared state if there were any.
  Prologued a1 = CallPrologue(pdeA->table);
  Prologued b1 = CallPrologue(pdeB->table);
  Prologued a2 = CallPrologue(pdeA->table);
  ASSERT_EQ(a1.status, noErr);
  ASSERT_EQ(b1.status, noErr);
  ASSERT_EQ(a2.status, noErr);

  EXPECT_EQ(a1.kind, kIdA);
  EXPECT_EQ(b1.kind, kIdB);
  EXPECT_EQ(a1.title, "Test Pane");
  EXPECT_EQ(b1.title, "Test Pane B");
  EXPECT_EQ(a1.creator, ZKI_FOURCC('Z', 'K', 'T', '1'));
  EXPECT_EQ(b1.creator, ZKI_FOURCC('Z', 'K', 'T', '2'));
  EXPECT_EQ(b1.width, 500u);
  EXPECT_EQ(b1.height, 100u);

  auto summaryA = Summary(pdeA->table, a1.context);
  auto summaryB = Summary(pdeB->table, b1.context);
  EXPECT_EQ(summaryA["Bundle"], kIdA);
  EXPECT_EQ(summaryB["Bundle"], kIdB);
  EXPECT_EQ(summaryA["Support library bundle"], kIdA);
  EXPECT_EQ(summaryB["Support library bundle"], kIdB);
  EXPECT_EQ(summaryA["Resource"], "Resources of the first test bundle");
  EXPECT_EQ(summaryB["Resource"], "Resources of the second test bundle");
  EXPECT_EQ(summaryA["Pane objects"], "2");
  EXPECT_EQ(summaryB["Pane objects"], "1");

  // The plug-in nib is per bundle too.
  EXPECT_EQ(pdeA->table->header.Retain(pdeA), noErr);
  EXPECT_EQ(Summary(pdeA->table, a1.context)["Plug-in nib"], "open");
  EXPECT_EQ(Summary(pdeB->table, b1.context)["Plug-in nib"], "closed");

  pdeA->table->Terminate(a2.context);
  EXPECT_EQ(Summary(pdeA->table, a1.context)["Pane objects"], "1");
  EXPECT_EQ(Summary(pdeB->table, b1.context)["Pane objects"], "1");
  pdeA->table->Terminate(a1.context);
  pdeB->table->Terminate(b1.context);

  PDEPlugInInterface* keep = pdeA;
  pdeA->table->header.Release(&keep);
  keep = pdeA;
  pdeA->table->header.Release(&keep);
  pdeB->table->header.Release(&pdeB);
  EXPECT_EQ((*instanceA)->Release(instanceA), 0u);
  EXPECT_EQ((*instanceB)->Release(instanceB), 0u);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factoryA), 0);
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(factoryB), 0);
  CFRelease(factoryA);
  CFRelease(factoryB);
}

}  // namespace
