// The end command of the color pane's fetches ('ZKFe'): the one a script
// waits for is the end of the fetch whose options the pane then shows. The
// end of a fetch that a newer one replaced, or of a list the pane does not
// show, never reaches the window; after a fetch that failed, and when the
// pane shows with two-way off, the options shown are ready with the end
// that comes, and no other follows.
#include <gtest/gtest.h>

#include "ExpertColorFeatures.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "UI_ExpertColor.h"
#include "UI_IPAddressPanel.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "twoway_support.h"
#include "zki_address_dialog_test.h"

using namespace prismar_twoway_test;

namespace {

class PrismarFetchEndTest : public SampleTwoWayTest {
 protected:
  bool ServerListShown() {
    return pane->Panel()->CanHandle() &&
           dynamic_cast<PrismarBIDIItemList*>(pane->Data()->GetExpertColorFeaturesList()) != nullptr;
  }
  // The PPD's own options shown: ready to use, no fetch under way.
  bool PPDListShown() {
    PrismarItemList* list = pane->Data()->GetExpertColorFeaturesList();
    return pane->Panel()->CanHandle() && list && !dynamic_cast<PrismarBIDIItemList*>(list) &&
           !pane->Data()->GetExpertColorFeatures()->fetchIsRunning();
  }
  // Every fetch over and every event run: whatever end was to come, came.
  void Settle() {
    pane->Data()->GetExpertColorFeatures()->waitForFetch();
    ZKIRunPendingEvents();
  }
  // The pane open on the printer listed with the server, two-way stored
  // on, once the server's fetch is over and its end waits in the queue,
  // not handled yet.
  void OpenWithEndWaiting(const char* server) {
    ASSERT_NO_FATAL_FAILURE(ListPrinter(server, true));
    MakeSession(SamplePPD());
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
    ASSERT_TRUE(WaitUntil([&] { return features->fetchHasEnded(); }));
    ZKIClearCommandLog();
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

// A fetch from a server that does not answer, or that has no device: its
// end brings the alert, switches two-way off (not stored) and shows the
// PPD's own options at once. That end is the last: no fetch follows whose
// end a script would race with.
TEST_F(PrismarFetchEndTest, AFailedServerFetchsEndIsTheLastOneAndThePPDsOptionsAreShown) {
  for (const char* server : {"tovak-down", "tovak-nodev"}) {
    SCOPED_TRACE(server);
    ASSERT_NO_FATAL_FAILURE(ListPrinter(server, true));
    MakeSession(SamplePPD());
    ASSERT_EQ(noErr, Initialize());
    ZKIClearCommandLog();
    ZKIClearModalLog();
    ASSERT_EQ(noErr, pane->Open());
    ASSERT_TRUE(ZKIRunEventsUntil([] { return Logged(kPrismarFetchDoneCommand) > 0; }, 30000));
    EXPECT_EQ(1u, ZKIModalLog().size());
    EXPECT_FALSE(pane->Panel()->BIDIEnabled());
    EXPECT_TRUE(PPDListShown());
    // The strip's command for the switch finds the options ready.
    Settle();
    EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
    EXPECT_TRUE(PPDListShown());
    bool stored = false;
    pane->Data()->GetTesselPrinterAddress(pane->Data()->GetCurrentPrinterName(), &stored);
    EXPECT_TRUE(stored);
    ASSERT_NO_FATAL_FAILURE(NextPane());
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  }
}

// With two-way off the pane shows with the PPD's own options ready, even
// when the data model holds none (a fetch let go before it showed): the
// one end that comes is the one it posts as it shows.
TEST_F(PrismarFetchEndTest, WithTwoWayOffThePaneShowsWithThePPDsOptionsReady) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", false));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
  features->waitForFetch();
  features->resetFeatures();
  ZKIClearCommandLog();

  ASSERT_EQ(noErr, pane->Open());
  EXPECT_TRUE(PPDListShown());
  Settle();
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(PPDListShown());
}

// The user switches two-way off while the end of the server's fetch waits
// in the queue: the switch starts the PPD's fetch as it is made and takes
// that end back before any event runs, so the one end that comes is the
// new fetch's.
TEST_F(PrismarFetchEndTest, ASwitchTakesBackTheEndOfTheFetchAtHand) {
  ASSERT_NO_FATAL_FAILURE(OpenWithEndWaiting("tovak-status"));
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kBidiCheckBoxSignature, kIPAddressPanelControlID)));
  Settle();
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(PPDListShown());
}

// The strip's dialog runs the events that wait while it is up: the end of
// the fetch at hand is held back meanwhile. A new address confirmed
// replaces that fetch and its end never comes; a dialog cancelled changes
// nothing and the end comes after it.
TEST_F(PrismarFetchEndTest, TheEndOfTheFetchAtHandWaitsOutTheAddressDialog) {
  struct Case {
    UInt32 button;
    const char* shownFrom;  // the server whose options the pane then shows
  } cases[] = {{kHICommandOK, "tovak-warn"}, {kHICommandCancel, "tovak-status"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownFrom);
    ASSERT_NO_FATAL_FAILURE(OpenWithEndWaiting("tovak-status"));
    UInt32 connects = TesselSimCallCount("INIT_connect");
    AnswerAddressDialog(c.button, "tovak-warn");
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID)));
    Settle();
    EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
    EXPECT_TRUE(ServerListShown());
    EXPECT_STREQ(c.shownFrom, pane->Data()->GetExpertColorFeatures()->getServerName());
    EXPECT_EQ(connects + (c.button == kHICommandOK ? 1 : 0), TesselSimCallCount("INIT_connect"));
    ASSERT_NO_FATAL_FAILURE(NextPane());
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  }
}

// The fetch at hand ends while the strip's dialog is up (the server lets it
// on from inside the dialog, whose events run): its end is not posted then
// but held back. A dialog cancelled lets it come after the dialog; a new
// address confirmed replaces the fetch, and its end never comes.
TEST_F(PrismarFetchEndTest, AFetchEndingWhileTheAddressDialogIsUpEndsAfterIt) {
  struct Case {
    UInt32 button;
    const char* shownFrom;  // the server whose options the pane then shows
  } cases[] = {{kHICommandCancel, "tovak-status"}, {kHICommandOK, "tovak-warn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownFrom);
    ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", true));
    MakeSession(SamplePPD());
    ServerHold server("INIT_connect", "tovak-status");
    ASSERT_EQ(noErr, Initialize());
    ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
    features->waitForFetch();
    ASSERT_EQ(noErr, pane->Open());
    ZKIRunPendingEvents();
    ASSERT_TRUE(server.WaitForHeld());
    ZKIClearCommandLog();

    size_t endsWhileUp = 99;
    bool ended = false;
    ZKIModalAnswer answer;
    answer.window = "Two Way Communcations";
    answer.command = c.button;
    answer.steps = [&](WindowRef dialog) {
      // The fetch ends while the dialog is up; the events waiting are run.
      if (!server.Release()) return OSStatus(-1);
      ended = WaitUntil([&] { return features->fetchHasEnded(); });
      ZKIRunPendingEvents();
      endsWhileUp = Logged(kPrismarFetchDoneCommand);
      Owned<CFStringRef> typed(Str("tovak-warn"));
      CFStringRef value = typed;
      return SetControlData(ZKIFindControl(dialog, kTwoWayAddressField, 0), kControlEntireControl,
                            kControlEditTextCFStringTag, sizeof value, &value);
    };
    ZKIQueueModalAnswer(answer);
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID)));
    EXPECT_TRUE(ended);
    EXPECT_EQ(0u, endsWhileUp);
    Settle();
    EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
    EXPECT_TRUE(ServerListShown());
    EXPECT_STREQ(c.shownFrom, pane->Data()->GetExpertColorFeatures()->getServerName());
    ASSERT_NO_FATAL_FAILURE(NextPane());
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  }
}

// A sync towards the pane rebuilds it while the end of the server's fetch
// waits in the queue, not handled yet: the rebuild's own fetch replaces
// that fetch, and its end is the one that comes.
TEST_F(PrismarFetchEndTest, ARebuildTakesBackTheEndWaitingForTheFetchItReplaces) {
  ASSERT_NO_FATAL_FAILURE(OpenWithEndWaiting("tovak-status"));
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  Settle();
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(ServerListShown());
}

// A fetch that ended while the pane was hidden, its end still in the
// queue: as the pane shows with its options, that end and the one the pane
// posts for them are one.
TEST_F(PrismarFetchEndTest, TheEndOfAFetchOverBeforeThePaneShowsComesOnce) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", false));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ZKIRunPendingEvents();
  // The dialog shows another pane.
  ASSERT_EQ(noErr, pane->Close());
  HideControl(userPane);
  // The rebuild, hidden, fetches the PPD's list; it ends before the pane
  // shows again.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_TRUE(WaitUntil([&] { return pane->Data()->GetExpertColorFeatures()->fetchHasEnded(); }));
  ZKIClearCommandLog();
  ShowControl(userPane);
  ASSERT_EQ(noErr, pane->Open());
  Settle();
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(PPDListShown());
}

// The pane shows again with the server's options ready and posts their end;
// before it is handled the expert dialog's Update asks the server again:
// that end is taken back, and the one that comes is the new fetch's.
TEST_F(PrismarFetchEndTest, UpdateTakesBackTheEndThePanePostedAsItShowed) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("tovak-status", true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return ServerListShown(); }, 10000));
  ASSERT_EQ(noErr, pane->Close());
  ZKIClearCommandLog();

  ASSERT_EQ(noErr, pane->Open());
  pane->Panel()->ExpertDialog()->show();
  ASSERT_EQ(0u, Logged(kPrismarFetchDoneCommand));
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(ZKIFindWindow("PrismarUI"), kExpertUpdateSignature, 0)));
  Settle();
  EXPECT_EQ(1u, Logged(kPrismarFetchDoneCommand));
  EXPECT_TRUE(ServerListShown());
  ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));
}
