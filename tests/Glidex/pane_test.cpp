// The image-shift pane object and its bundle entry: initialize against the
// accepted printers, sync in both directions with the job-ticket file, the
// pane settings and the saved model, failed syncs, the summary and the
// orientation pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlidexData.h"
#include "GlidexIdentity.h"
#include "GlidexPDE.h"
#include "HIToolbox/ZKITestDriver.h"
#include "UI_Panel.h"
#include "glidex_support.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_identity_test.h"
#include "zki_pane_cycle_test.h"

extern "C" void* GlidexPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace glidex_test;

namespace {

// A print dialog for the image-shift pane.
class PaneFixture : public PaneDialogTest<GlidexPDE> {
 protected:
  PaneFixture() : PaneDialogTest(kGlidexIdentity.dataFileKey) {}
  void SetUp() override {
    ZKIResetToolbox();
    GlidexBundle();
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 500, 700}, {10, 10, 210, 535}, &window, &userPane));
    ShowWindow(window);
  }

  ControlRef Control(SInt32 id) { return ZKIFindControl(window, kGlidexControlSignature, id); }
};

}  // namespace

TEST_F(PaneFixture, InitializeBuildsModelDataAndPanel) {
  GlidexPPDOptions o;
  o.unitDefault = "Inches";
  MakeSession(GlidexPPDText(o));
  EXPECT_EQ(noErr, Initialize());
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_EQ(kGlidexUnitsInches, pane->Data()->Units());
  EXPECT_EQ("Image Shift", Text(pane->GetTitle()));
  // Nothing is written before the first sync towards the job.
  EXPECT_EQ("", JobTicketPath());
}

TEST_F(PaneFixture, InitializeRefusals) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
  };
  GlidexPPDOptions noRanges;
  noRanges.ranges = false;
  std::string refused = GlidexPPDText(GlidexPPDOptions{});
  refused.replace(refused.find("ZKGLIDEX.PPD"), 12, "ZKOTHER1.PPD");
  std::vector<Case> cases = {
      {"no compiled PPD", GlidexPPDText(GlidexPPDOptions{}), false},
      {"printer not accepted", refused, true},
      {"no image-shift options", GlidexPPDText(noRanges), true},
  };
  for (const Case& c : cases) {
    MakeSession(c.ppd, c.compiled);
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    PMTicketSetCFString(session->Settings(), CFSTR("c"), kGlidexIdentity.dataFileKey, old, false);
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    // Only the refused printer loses its stored job-ticket path.
    EXPECT_EQ(c.name == std::string("printer not accepted") ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
  }
}

TEST_F(PaneFixture, SyncTowardsTheJobWritesTicketSettingsAndModel) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, ZKIType(Control(kGlidexFrontXFieldID), "12.5"));
  ASSERT_EQ(noErr, ZKIFocus(Control(kGlidexFrontYFieldID)));

  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  ASSERT_EQ(0u, path.find("/tmp/Tovak.temp")) << path;
  std::vector<Fragment> fragments = JobTicketFragments(path);
  ASSERT_EQ(10u, fragments.size());
  EXPECT_EQ(-9, fragments[0].site);
  EXPECT_EQ("*ZKImageFlag", fragments[0].bytes);
  EXPECT_EQ(81, fragments[6].site);
  EXPECT_EQ("%%BeginFeature: *ZKImageFrontX 1250\n<</ZKImageFrontX 1250>> setpagedevice\n%%EndFeature\n",
            fragments[6].bytes);
  unlink(path.c_str());

  CFTypeRef frontX = SettingsItem(kGlidexFrontXKey);
  ASSERT_NE(nullptr, frontX);
  EXPECT_EQ("12.50", Text((CFStringRef)frontX));
  EXPECT_NE(nullptr, SettingsItem(kGlidexIdentity.bundleID));  // the saved model

  // A second sync writes a new file.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  std::string second = JobTicketPath();
  EXPECT_NE(path, second);
  unlink(second.c_str());
}

TEST_F(PaneFixture, SyncTowardsThePaneRestoresSettingsAndModel) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsMillimetres));
  ASSERT_EQ(noErr, ZKIType(Control(kGlidexBackYFieldID), "-4"));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  unlink(JobTicketPath().c_str());

  EXPECT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Data());
  EXPECT_EQ(pane->Data(), pane->Panel()->Data());
  EXPECT_EQ(kGlidexUnitsMillimetres, pane->Data()->Units());
  EXPECT_EQ("-4.00", ZKIControlText(Control(kGlidexBackYFieldID)));
  EXPECT_EQ(kGlidexUnitsMillimetres, GetControl32BitValue(Control(kGlidexUnitsRadioGroupID)));
  EXPECT_EQ("-12.70", Text(pane->Data()->RangeText(kGlidexFrontMin)));
}

TEST_F(PaneFixture, FailedSyncLeavesNoModelButAUsablePanel) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  // The settings step fails: a locked item cannot be replaced.
  PMTicketSetSInt32(session->Settings(), CFSTR("other"), kGlidexImageFlagKey, 1, true);
  OSStatus failed = pane->Sync(session->get(), false);
  EXPECT_NE(noErr, failed);
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ("", JobTicketPath());
  EXPECT_EQ(nullptr, SettingsItem(kGlidexIdentity.bundleID));

  // The data object and the panel still work on the model they hold.
  EXPECT_EQ(noErr, ZKIType(Control(kGlidexFrontXFieldID), "3"));
  EXPECT_EQ(noErr, pane->Open());
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  ASSERT_NE(nullptr, titles);
  CFRelease(titles);
  CFRelease(values);
  // Without a model the next sync writes nothing and answers the lookup.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ("", JobTicketPath());

  // A sync towards the pane whose PPD lost the options leaves the panel
  // without a data object: it then does nothing.
  GlidexPPDOptions noRanges;
  noRanges.ranges = false;
  WriteFile(ppdPath, GlidexPPDText(noRanges));
  PMTicketReleaseItem(session->Settings(), kGlidexIdentity.bundleID);
  EXPECT_EQ(memFullErr, pane->Sync(session->get(), true));
  EXPECT_EQ(nullptr, pane->Data());
  EXPECT_EQ(nullptr, pane->Panel()->Data());
  EXPECT_EQ(noErr, ZKIType(Control(kGlidexFrontXFieldID), "5"));
  EXPECT_EQ(noErr, pane->Open());
  EXPECT_EQ(noErr, pane->Close());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
}

// A job-ticket file that cannot be written (a full /tmp) fails the sync.
TEST_F(PaneFixture, SyncWhoseJobTicketCannotBeWrittenFails) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  ExpectSyncWithoutRoomFailsAndRecovers(10u);
}

TEST_F(PaneFixture, SyncTowardsThePaneWithoutAModelRefuses) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  // Neither a saved model nor the PPD: no model can be made.
  unlink(ppdPath.c_str());
  EXPECT_EQ(memFullErr, pane->Sync(session->get(), true));
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ(nullptr, pane->Data());
  EXPECT_EQ(nullptr, pane->Panel()->Data());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ("", JobTicketPath());
}

TEST_F(PaneFixture, SyncWithoutSessionAndSummaryWithoutData) {
  GlidexPDE fresh;
  EXPECT_EQ(1, fresh.Sync(nullptr, false));
  EXPECT_EQ(1, fresh.Sync(nullptr, true));
  CFArrayRef titles = (CFArrayRef)1, values = (CFArrayRef)1;
  EXPECT_EQ(noErr, fresh.GetSummaryText(&titles, &values));
  EXPECT_EQ(nullptr, titles);
  EXPECT_EQ(nullptr, values);
  EXPECT_EQ(noErr, fresh.Open());
  EXPECT_EQ(noErr, fresh.Close());
}

TEST_F(PaneFixture, OrientationPicksThePictures) {
  MakeSession(GlidexPPDText(GlidexPPDOptions{}));
  ASSERT_EQ(noErr, Initialize());
  struct Case {
    SInt32 orientation;  // 0: none stored
    bool portrait;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    PMTicketRef pageFormat = session->Ticket(kZKIPMPageFormatTicketKey);
    if (c.orientation) {
      Owned<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &c.orientation));
      PMTicketSetCFNumber(pageFormat, CFSTR("c"), kGlidexOrientationKey, number, false);
    } else {
      PMTicketReleaseItem(pageFormat, kGlidexOrientationKey);
    }
    EXPECT_EQ(c.portrait, GlidexPDE::CurrentOrientationPortrait(session->get())) << c.orientation;
    ZKIClearAllDrawOps();
    ASSERT_EQ(noErr, pane->Open());
    std::vector<ZKIDrawOp> images = ZKIGetDrawOps(GetWindowPort(window), ZKI_FOURCC('i', 'm', 'a', 'g'));
    ASSERT_EQ(2u, images.size()) << c.orientation;
    std::string lead = c.portrait ? "portrait_" : "landscape_";
    EXPECT_EQ(lead + "f.tif", images[0].text);
    EXPECT_EQ(lead + "b.tif", images[1].text);
    EXPECT_EQ(kGlidexStraightAlphaMode, images[0].mode);
  }
}

TEST_F(PaneFixture, FactoryAndPrologueReportTheBundleIdentity) {
  ExpectPaneIdentity("Glidex", GlidexPluginFactory, kGlidexIdentity, PaneBundle(GLIDEX_BUNDLE_DIR));
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(PaneFixture, InitializeFollowsThePrinter) {
  ExpectInitializeFollowsThePrinter<GlidexPDE>(userPane, DataAndPanelContent<GlidexPDE>());
}
