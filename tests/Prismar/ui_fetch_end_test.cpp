// The end command of the color pane's fetches ('ZKFe'): the one a script
// waits for is the end of the fetch whose options the pane then shows. The
// end of a fetch that a newer one replaced, or of a list the pane does not
// show, never reaches the window.
#include <gtest/gtest.h>

#include "ExpertColorFeatures.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "UI_ExpertColor.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "twoway_support.h"

using namespace prismar_twoway_test;

namespace {

class PrismarFetchEndTest : public SampleTwoWayTest {
 protected:
  bool ServerListShown() {
    return pane->Panel()->CanHandle() &&
           dynamic_cast<PrismarBIDIItemList*>(pane->Data()->GetExpertColorFeaturesList()) != nullptr;
  }
};

}  // namespace

// Two-way stored on: the data model's fetch of the PPD's own list is over
// before the pane shows, and the server's fetch is held. No end comes while
// it is held; the first one is the server's, with its options ready.
TEST_F(PrismarFetchEndTest, WithTwoWayStoredOnTheFirstEndIsTheServersFetch) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", true));
  MakeSession(SamplePPD());
  ServerHold server("INIT_connect", "tovak-status");
  ASSERT_EQ(noErr, Initialize());
  pane->Data()->GetExpertColorFeatures()->waitForFetch();
  ASSERT_NE(nullptr, pane->Data()->GetExpertColorFeaturesList());
  ZKIClearCommandLog();

  ASSERT_EQ(noErr, pane->Open());
  ZKIRunPendingEvents();
  ASSERT_TRUE(server.WaitForHeld());
  ZKIRunPendingEvents();
  EXPECT_EQ(0u, Logged(kPrismarFetchDoneCommand));
  EXPECT_FALSE(pane->Panel()->CanHandle());

  ASSERT_TRUE(server.Release());
  ASSERT_TRUE(ZKIRunEventsUntil([] { return Logged(kPrismarFetchDoneCommand) > 0; }, 10000));
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(ServerListShown());
}

// A fetch that is over, its end still in the queue, replaced by a newer one
// (the expert dialog's Update pressed again): its end is taken back, and
// the one that comes is the newer fetch's.
TEST_F(PrismarFetchEndTest, TheEndOfAFetchReplacedBeforeItWasHandledIsTakenBack) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return ServerListShown(); }, 10000));
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, kPrismarSettingsButtonID)));
  WindowRef expert = ZKIFindWindow("PrismarUI");
  ASSERT_NE(nullptr, expert);
  ZKIRunPendingEvents();
  ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();

  // The first Update's fetch runs to its end; its 'ZKFe' waits in the queue.
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(expert, kExpertUpdateSignature, 0)));
  ASSERT_TRUE(WaitUntil([&] { return !features->fetchIsRunning(); }));
  ZKIClearCommandLog();

  // The second one is held in its connect.
  ServerHold server("INIT_connect", "tovak-status");
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(expert, kExpertUpdateSignature, 0)));
  ASSERT_TRUE(server.WaitForHeld());
  ZKIRunPendingEvents();
  EXPECT_EQ(0u, Logged(kPrismarFetchDoneCommand));
  EXPECT_FALSE(pane->Panel()->CanHandle());

  ASSERT_TRUE(server.Release());
  ASSERT_TRUE(ZKIRunEventsUntil([] { return Logged(kPrismarFetchDoneCommand) > 0; }, 10000));
  EXPECT_TRUE(ServerListShown());
  ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));
}
