// The booklet pane object and its bundle entry: initialize against the
// accepted printers, sync in both directions with the job-ticket file, the
// units setting and the saved model, failed syncs and the summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CarbonCore/Misc.h"
#include "FoldanaData.h"
#include "FoldanaIdentity.h"
#include "FoldanaPDE.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXRangeControl.h"
#include "UI_Panel.h"
#include "foldana_support.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_identity_test.h"
#include "zki_pane_cycle_test.h"

extern "C" void* FoldanaPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace foldana_test;

namespace {

std::string MarginPPD(const std::string& units = "MM") { return PPDHead() + UnitOption(units) + MarginOption(); }

// A print dialog for the booklet pane, with a field elsewhere in the window
// to move the focus to.
class PaneFixture : public PaneDialogTest<FoldanaPDE> {
 protected:
  PaneFixture() : PaneDialogTest(kFoldanaIdentity.dataFileKey) {}
  void SetUp() override {
    ZKIResetToolbox();
    ZKIResetSysBeepCount();
    FoldanaBundle();
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 400, 700}, {10, 10, 110, 510}, &window, &userPane));
    Rect other = {200, 10, 216, 100};
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(window, &other, nullptr, false, nullptr, &elsewhere));
    ShowWindow(window);
  }

  ControlRef Field(SInt32 id = kFoldanaFirstRangeID) { return ZKIFindControl(window, kRangeFieldSignature, id); }
  ControlRef UnitsPopup() { return ZKIFindControl(window, kFoldanaUnitsSignature, kFoldanaUnitsPopupID); }
  void TypeInto(ControlRef field, const std::string& text) {
    ASSERT_EQ(noErr, ZKIFocus(field));
    ControlEditTextSelectionRec all = {0, 32767};
    SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
    ASSERT_EQ(noErr, ZKIType(field, text));
  }

  ControlRef elsewhere = nullptr;
};

}  // namespace

TEST_F(PaneFixture, InitializeBuildsModelDataAndPanel) {
  MakeSession(MarginPPD("Inches"));
  EXPECT_EQ(noErr, Initialize());
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_NE(-1, pane->ResourceMap());
  EXPECT_EQ("Booklet", Text(pane->GetTitle()));
  // The PPD proposes inches.
  EXPECT_EQ(kFoldanaUnitsInches, pane->Data()->Units());
  EXPECT_EQ(2, GetControl32BitValue(UnitsPopup()));
  EXPECT_EQ(" 0.39", ZKIControlText(Field()));
  EXPECT_EQ("", JobTicketPath());
}

TEST_F(PaneFixture, InitializeRefusals) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
  };
  std::string refused = MarginPPD();
  refused.replace(refused.find("ZKFOLDNA.PPD"), 12, "ZKOTHER1.PPD");
  std::vector<Case> cases = {
      {"no compiled PPD", MarginPPD(), false},
      {"printer not accepted", refused, true},
      {"no booklet options", PPDHead() + UnitOption("MM") + RangeOption("ZKPlain", "Plain", "0;9;1;0"), true},
  };
  for (const Case& c : cases) {
    MakeSession(c.ppd, c.compiled);
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    PMTicketSetCFString(Settings(), CFSTR("c"), kFoldanaIdentity.dataFileKey, old, false);
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    EXPECT_EQ(c.name == std::string("printer not accepted") ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
  }
}

TEST_F(PaneFixture, SyncTowardsTheJobWritesTheMarginInMillimetres) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_EQ(noErr, ZKIChoosePopupItem(UnitsPopup(), 2));  // inches
  TypeInto(Field(), "0.5");
  // The sync commits the entry still in the field.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));

  std::string path = JobTicketPath();
  ASSERT_EQ(0u, path.find("/tmp/Tovak.temp")) << path;
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  ASSERT_EQ(1u, fragments.size());
  EXPECT_EQ(81, fragments[0].site);
  EXPECT_EQ("%%BeginFeature: *ZKBookMargin 12\n<</ZKBookMargin 12>> setpagedevice\n%%EndFeature\n",
            fragments[0].bytes);
  CFTypeRef units = SettingsItem(kFoldanaUnitsKey);
  ASSERT_NE(nullptr, units);
  SInt32 stored = 0;
  CFNumberGetValue((CFNumberRef)units, kCFNumberSInt32Type, &stored);
  EXPECT_EQ(2, stored);
  EXPECT_NE(nullptr, SettingsItem(kFoldanaIdentity.bundleID));  // the saved model

  // Towards the pane: the saved model and units come back.
  EXPECT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Data());
  EXPECT_EQ(pane->Data(), pane->Panel()->Data());
  EXPECT_TRUE(pane->Data()->UnitsRestored());
  EXPECT_EQ(kFoldanaUnitsInches, pane->Data()->Units());
  EXPECT_EQ(12, pane->Data()->MarginControl()->GetValue());
  EXPECT_EQ(" 0.47", ZKIControlText(Field()));
  EXPECT_EQ(pane->Data()->MarginControl(), pane->Panel()->MarginBinder()->Range());

  // A sync with nothing typed keeps 12 mm, though the field shows 0.47 in.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  unlink(JobTicketPath().c_str());
  EXPECT_EQ(12, pane->Data()->MarginControl()->GetValue());
}

TEST_F(PaneFixture, UIScriptSetsTheMarginInInches) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  std::string error;
  ASSERT_EQ(noErr, ZKIRunUIScriptFile(std::string(ZKI_TEST_DATA_DIR) + "/Foldana/data/booklet-inches.ui", window,
                                      &error))
      << error;
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  ASSERT_EQ(1u, fragments.size());
  EXPECT_NE(std::string::npos, fragments[0].bytes.find("<</ZKBookMargin 12>> setpagedevice"));
}

TEST_F(PaneFixture, FailedSyncLeavesNoModelButAUsablePanel) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // The settings step fails: a locked item cannot be replaced.
  PMTicketSetSInt32(Settings(), CFSTR("other"), kFoldanaUnitsKey, 1, true);
  EXPECT_NE(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ("", JobTicketPath());

  // The data object and the panel still work on the model they hold.
  TypeInto(Field(), "30");
  ASSERT_EQ(noErr, ZKIFocus(elsewhere));
  EXPECT_EQ(30, pane->Data()->MarginControl()->GetValue());
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  ASSERT_NE(nullptr, titles);
  EXPECT_EQ(1, CFArrayGetCount(titles));
  EXPECT_EQ("Booklet Margin", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 0)));
  EXPECT_EQ("30.00  mm", Text((CFStringRef)CFArrayGetValueAtIndex(values, 0)));
  CFRelease(titles);
  CFRelease(values);

  // A sync towards the pane whose PPD lost the options leaves the panel
  // without data: its binders let go of their options.
  WriteFile(ppdPath, PPDHead() + UnitOption("MM"));
  PMTicketReleaseItem(Settings(), kFoldanaIdentity.bundleID);
  EXPECT_EQ(memFullErr, pane->Sync(session->get(), true));
  EXPECT_EQ(nullptr, pane->Data());
  EXPECT_EQ(nullptr, pane->Panel()->Data());
  EXPECT_EQ(nullptr, pane->Panel()->MarginBinder()->Range());
  EXPECT_EQ(noErr, pane->Open());
  EXPECT_EQ(noErr, pane->Close());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
}

// A job-ticket file that cannot be written (a full /tmp) fails the sync.
TEST_F(PaneFixture, SyncWhoseJobTicketCannotBeWrittenFails) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ExpectSyncWithoutRoomFailsAndRecovers(1u);
}

TEST_F(PaneFixture, SyncWithoutSessionAndSummaryWithoutData) {
  FoldanaPDE fresh;
  EXPECT_EQ(1, fresh.Sync(nullptr, false));
  EXPECT_EQ(1, fresh.Sync(nullptr, true));
  CFArrayRef titles = (CFArrayRef)1, values = (CFArrayRef)1;
  EXPECT_EQ(noErr, fresh.GetSummaryText(&titles, &values));
  EXPECT_EQ(nullptr, titles);
  EXPECT_EQ(nullptr, values);
  EXPECT_EQ(noErr, fresh.Open());
  EXPECT_EQ(noErr, fresh.Close());
}

TEST_F(PaneFixture, FactoryAndPrologueReportTheBundleIdentity) {
  ExpectPaneIdentity("Foldana", FoldanaPluginFactory, kFoldanaIdentity, PaneBundle(FOLDANA_BUNDLE_DIR));
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(PaneFixture, InitializeFollowsThePrinter) {
  ExpectInitializeFollowsThePrinter<FoldanaPDE>(userPane, DataAndPanelContent<FoldanaPDE>());
}
