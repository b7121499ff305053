// The color pane object and its bundle entries: the glue's identity values,
// initialize against the accepted printers, sync in both directions with the
// job-ticket file and the color-mode setting, failed steps that must leave
// nothing pointing into a deleted model, and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HIToolbox/ZKITestDriver.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"
#include "UI_Panel.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_identity_test.h"
#include "zki_pane_cycle_test.h"

extern "C" void* PrismarPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace zki_test;

namespace {

std::string SamplePPD() { return ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class PrismarPaneTest : public PaneDialogTest<PrismarPDE> {
 protected:
  PrismarPaneTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  void SetUp() override {
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  // Lets the background fetch of the expert options finish.
  void FinishFetch() {
    ASSERT_TRUE(ZKIRunEventsUntil(
        [&] { return pane->Panel() && pane->Panel()->CanHandle(); }, 5000));
  }
  CFTypeRef ColorModeItem() {
    Owned<CFMutableStringRef> key(kPrismarIdentity.CreateClientIdentifier(kPrismarColorModeSuffix));
    return SettingsItem(key);
  }
};

}  // namespace

TEST_F(PrismarPaneTest, FactoryAndEntriesReportTheBundleIdentity) {
  ExpectPaneIdentity("Prismar", PrismarPluginFactory, kPrismarIdentity, PaneBundle(PRISMAR_BUNDLE_DIR));
}

TEST_F(PrismarPaneTest, SyncTowardsTheJobWritesKeywordsFirstThenCode) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_TRUE(pane->Panel() && pane->Panel()->Built());
  EXPECT_EQ("", JobTicketPath());
  ASSERT_EQ(noErr, pane->Open());
  FinishFetch();

  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  ASSERT_NE("", path);
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  ASSERT_GE(fragments.size(), 4u);
  EXPECT_EQ(-9, fragments[0].site);
  EXPECT_EQ("*ZKColorMode", fragments[0].bytes);
  size_t firstCode = 0;
  while (firstCode < fragments.size() && fragments[firstCode].site == -9) ++firstCode;
  ASSERT_LT(firstCode, fragments.size());
  for (size_t i = firstCode; i < fragments.size(); ++i) EXPECT_EQ(81, fragments[i].site) << i;
  EXPECT_EQ(0u, fragments[firstCode].bytes.find("%%BeginFeature: *ZKColorMode CMYK"));
  // Expert options come after the pane's own ones, one fragment each.
  bool simulation = false;
  for (const Fragment& f : fragments) simulation |= f.bytes.find("*ZKSimulation SWOP") != std::string::npos;
  EXPECT_TRUE(simulation);
  // No radio button chosen yet: nothing under ".ColorMode".
  EXPECT_EQ(nullptr, ColorModeItem());

  // Grayscale chosen in the pane: the value 3 is kept.
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarRadioSignature, kPrismarGrayRadioID)));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  unlink(JobTicketPath().c_str());
  CFTypeRef item = ColorModeItem();
  ASSERT_NE(nullptr, item);
  SInt32 value = 0;
  CFNumberGetValue((CFNumberRef)item, kCFNumberSInt32Type, &value);
  EXPECT_EQ(3, value);
}

TEST_F(PrismarPaneTest, RefusedInitializeKeepsNothingThatPointsIntoTheModel) {
  struct Case {
    const char* name;
    std::string ppd;
    bool pathRemoved;
  };
  std::vector<Case> cases = {
      {"printer not accepted", Replaced(SamplePPD(), "ZKTOVAK1.PPD", "ZKOTHER1.PPD"), true},
      {"no color group", Replaced(SamplePPD(), "TPPrismar", "TPOther"), false},
      {"color mode without gray", Replaced(SamplePPD(), "*ZKColorMode GRAY/", "*ZKColorMode RGB/"), false},
  };
  for (const Case& c : cases) {
    MakeSession(c.ppd);
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    PMTicketSetCFString(session->Settings(), CFSTR("c"), kPrismarIdentity.dataFileKey, old, false);
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Data()) << c.name;
    EXPECT_EQ(c.pathRemoved ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
    // Without a model the sync towards the job writes nothing.
    EXPECT_EQ(noErr, pane->Sync(session->get(), false)) << c.name;
    EXPECT_EQ(c.pathRemoved ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
    pane.reset();
  }
}

TEST_F(PrismarPaneTest, SyncWithoutSessionFails) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  EXPECT_EQ(1, pane->Sync(nullptr, false));
  EXPECT_EQ(1, pane->Sync(nullptr, true));
}

TEST_F(PrismarPaneTest, SyncTowardsThePaneRebindsThePanel) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  // Hidden pane: rebuilt, not shown (it does not take the dialog's events
  // until it is opened).
  HideControl(userPane);
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Data());
  EXPECT_EQ(pane->Data(), pane->Panel()->Data());
  ShowControl(userPane);
  ControlRef gray = ZKIFindControl(window, kPrismarRadioSignature, kPrismarGrayRadioID);
  ASSERT_EQ(noErr, ZKIClick(gray));
  EXPECT_EQ(-1, pane->Data()->GetColorModeValue());
  ASSERT_EQ(noErr, pane->Open());
  FinishFetch();
  ASSERT_EQ(noErr, ZKIClick(gray));
  EXPECT_EQ(3, pane->Data()->GetColorModeValue());

  // A rebuild that finds no PPD any more: the panel must not keep the
  // deleted data model.
  unlink(ppdPath.c_str());
  EXPECT_EQ(-108, pane->Sync(session->get(), true));
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ(nullptr, pane->Data());
  EXPECT_EQ(nullptr, pane->Panel()->Data());
  // Clicks on the pane go nowhere harmful.
  EXPECT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarRadioSignature, kPrismarGrayRadioID)));
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
}

TEST_F(PrismarPaneTest, SummaryStartsWithThePrintMode) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  CFArrayRef titles = nullptr, values = nullptr;
  // With a data model, both outputs are needed.
  values = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(-9530, pane->GetSummaryText(nullptr, &values));
  EXPECT_EQ(nullptr, values);
  titles = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(-9530, pane->GetSummaryText(&titles, nullptr));
  EXPECT_EQ(nullptr, titles);
  // No radio button chosen: the button shown for the color-mode popup's
  // choice names the print mode the job gets.
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  {
    Owned<CFArrayRef> t(titles), v(values);
    ASSERT_NE(nullptr, titles);
    EXPECT_EQ("Standard Color", Text((CFStringRef)CFArrayGetValueAtIndex(values, 0)));
  }
  FinishFetch();
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarRadioSignature, kPrismarGrayRadioID)));
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  Owned<CFArrayRef> t(titles), v(values);
  ASSERT_NE(nullptr, titles);
  ASSERT_GE(CFArrayGetCount(titles), 3);
  EXPECT_EQ(CFArrayGetCount(titles), CFArrayGetCount(values));
  EXPECT_EQ("Print Mode", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 0)));
  EXPECT_EQ("Grayscale", Text((CFStringRef)CFArrayGetValueAtIndex(values, 0)));
  EXPECT_EQ("Brightness", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 1)));
  // A second summary is the same (the walk starts again at its beginning).
  CFArrayRef titles2 = nullptr, values2 = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles2, &values2));
  Owned<CFArrayRef> t2(titles2), v2(values2);
  EXPECT_EQ(CFArrayGetCount(titles), CFArrayGetCount(titles2));
}

TEST_F(PrismarPaneTest, SyncReportsAJobTicketFileThatCannotBeWritten) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  FinishFetch();
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string earlier = JobTicketPath();
  ASSERT_NE("", earlier);
  unlink(earlier.c_str());
  {
    FileSizeLimit full;
    EXPECT_EQ(1, pane->Sync(session->get(), false));
  }
  EXPECT_EQ("", JobTicketPath());
  // The model stays: the next sync writes the file.
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  EXPECT_NE("", path);
  unlink(path.c_str());
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(PrismarPaneTest, InitializeFollowsThePrinter) {
  ExpectInitializeFollowsThePrinter<PrismarPDE>(userPane, DataAndPanelContent<PrismarPDE>());
}
