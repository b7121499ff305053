// The status query: on a worker against the simulated servers, with its
// progress events, the completion command, the error report, a refresh
// while a query runs, and the panel's commands.
#include <gtest/gtest.h>

#include <string>

#include "UI_IPAddressPanel.h"
#include "UI_TwoWayCommDialog.h"
#include "ZKIThread.h"
#include "statra_support.h"
#include "zki_address_dialog_test.h"
#include "zki_server_hold.h"

using namespace statra_test;

namespace {

class StatraQueryTest : public StatraPanelTest {};

std::string Name(CFStringRef s) { return Text(s); }

}  // namespace

TEST_F(StatraQueryTest, QueryFillsRecordsAndReportsProgress) {
  Build(StatraPPD(), "tovak-status");
  TesselSimResetCallCounts();
  ZKIClearCommandLog();
  ScopedDebugLines lines(true);
  testing::internal::CaptureStderr();
  panel->Show();
  // Installed after the pane's progress handler, so it sees the events first.
  ProgressRecorder progress(window);
  ASSERT_TRUE(WaitForFetches(1));
  std::string diagnostics = testing::internal::GetCapturedStderr();

  UI_Statra* statra = panel->Statra();
  EXPECT_TRUE(statra->IsConnected());
  EXPECT_FALSE(statra->QueryRunning());
  EXPECT_STREQ("Ready", statra->Message1());
  EXPECT_STREQ("", statra->Message2());
  ASSERT_EQ(4, statra->TrayCount());
  int percents[] = {80, 0, 9, 10};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(statra->Tray(i));
    EXPECT_EQ(percents[i], statra->Tray(i)->level) << i;
    EXPECT_EQ(i + 1, statra->Tray(i)->index);
  }
  EXPECT_EQ("Tray 3", Name(statra->Tray(2)->trayName));
  EXPECT_EQ("Transparency", Name(statra->Tray(2)->mediaName));
  ASSERT_EQ(4, statra->TonerCount());
  const char* names[] = {"C", "M", "Y", "K"};
  int levels[] = {80, 5, -2, 25};
  SInt32 colors[] = {cyanColor, magentaColor, yellowColor, blackColor};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(statra->Toner(i));
    EXPECT_EQ(names[i], Name(statra->Toner(i)->name));
    EXPECT_EQ(levels[i], statra->Toner(i)->level);
    EXPECT_EQ(colors[i], statra->Toner(i)->color);
  }

  // Start (connecting), update (processing status), update (done), end.
  ASSERT_EQ(4u, progress.events.size());
  EXPECT_EQ(100u, progress.events[0].attributes);
  EXPECT_EQ(1u, progress.events[0].code);
  EXPECT_EQ(102u, progress.events[1].attributes);
  EXPECT_EQ(8u, progress.events[1].code);
  EXPECT_EQ(102u, progress.events[2].attributes);
  EXPECT_EQ(5u, progress.events[2].code);
  EXPECT_EQ(101u, progress.events[3].attributes);
  EXPECT_EQ(1u, CommandCount(kStatraFetchDoneCommand));
  EXPECT_EQ(0u, ZKIGetSysBeepCount());

  // The arrows are hidden again and the refresh button is enabled.
  ASSERT_TRUE(panel->ProgressHandlerOf() && panel->ProgressHandlerOf()->Arrows());
  EXPECT_FALSE(IsControlVisible(panel->ProgressHandlerOf()->Arrows()->getArrowsControl()));
  EXPECT_TRUE(IsControlEnabled(Control(kStatraRefreshSignature, kStatraRefreshID)));
  EXPECT_EQ(1u, TesselSimCallCount("INIT_connect"));
  EXPECT_EQ(0, TesselSimOpenConnections());

  // The diagnostics of every tray and colorant, asked for.
  EXPECT_NE(std::string::npos, diagnostics.find("Statra: tray 1 read from the server: \"Tray 1\", media \"Plain\", capacity 100, level 80\n"));
  EXPECT_NE(std::string::npos, diagnostics.find("Statra: colorant 4 read from the server: \"ATTR_VPMCV9\", capacity 200, level 50\n"));
}

TEST_F(StatraQueryTest, UnreachableServerReportsTheErrorAndShowsTheIdleIcon) {
  Build(StatraPPD(), "tovak-down");
  ZKIClearCommandLog();
  panel->Show();
  ProgressRecorder progress(window);
  ASSERT_TRUE(WaitForFetches(1));
  UI_Statra* statra = panel->Statra();
  EXPECT_FALSE(statra->IsConnected());
  EXPECT_EQ(0, statra->TrayCount());
  EXPECT_EQ(0, statra->TonerCount());
  ASSERT_EQ(4u, progress.events.size());
  EXPECT_EQ(103u, progress.events[1].attributes);
  EXPECT_TRUE(progress.events[1].hasError);
  EXPECT_EQ(0u, progress.events[1].error);
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  // An address is set: the alert also speaks of a server that does not answer.
  bool alerted = false;
  for (const ZKIModalRecord& r : ZKIModalLog())
    if (r.text.find("or the server at that address does not answer.") != std::string::npos) alerted = true;
  EXPECT_TRUE(alerted);
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconIdle)));
  EXPECT_FALSE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));
}

// A server that answers but has no printer device: no trays, no toners, and
// the pane says so, with the icon of no status (not that of a ready
// printer); the next server's answer replaces it.
TEST_F(StatraQueryTest, AServerWithoutThePrinterIsSaid) {
  Build(StatraPPD(), "tovak-nodev");
  ShowAndWait();
  UI_Statra* statra = panel->Statra();
  EXPECT_TRUE(statra->IsConnected());
  EXPECT_TRUE(statra->HasNoDevice());
  EXPECT_EQ(0, statra->TrayCount());
  EXPECT_EQ(0, statra->TonerCount());
  EXPECT_STREQ("", statra->Message1());
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
  ControlRef status = Control(kStatraStatusSignature, kStatraMessageID);
  EXPECT_EQ("The server has no printer", ZKIControlText(status));
  EXPECT_FALSE(ListedCut(status));
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconIdle)));
  EXPECT_FALSE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));

  panel->AddressPanel()->setIPAddress("tovak-status");
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_FALSE(statra->HasNoDevice());
  EXPECT_EQ("Ready", ZKIControlText(status));
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));
}

// A printer without an address in the user's list: Show posts 'conf',
// which opens the address dialog as the strip's configure button does.
// Cancelled, nothing starts and nothing is stored; an address confirmed
// there starts a query on it and is stored for the printer. The configure
// button opens the dialog again, showing that address, to change it.
TEST_F(StatraQueryTest, PrinterWithoutAddressAsksForOne) {
  Build(StatraPPD(), nullptr);
  EXPECT_EQ(nullptr, data->ServerAddress());
  TesselSimResetCallCounts();
  ZKIClearCommandLog();
  AnswerAddressDialog(kHICommandCancel, "tovak-status");
  panel->Show();
  ZKIRunPendingEvents();
  EXPECT_EQ(1u, CommandCount(kStatraConfigureCommand));
  EXPECT_EQ(0u, ZKIPendingModalAnswers());  // the dialog came up
  EXPECT_EQ(nullptr, panel->Thread());
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
  EXPECT_EQ(nullptr, ZKITesselPrinterPList().Find(CFSTR("Tovak Test")));

  // The pane shown again asks again.
  std::string shown = "none";
  AnswerAddressDialog(kHICommandOK, "tovak-status", &shown);
  ZKIClearCommandLog();
  panel->Show();
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ("", shown);
  EXPECT_STREQ("tovak-status", panel->AddressPanel()->getIPAddress());
  EXPECT_STREQ("Ready", panel->Statra()->Message1());
  EXPECT_EQ(4, panel->Statra()->TrayCount());
  EXPECT_EQ("tovak-status", Text(ZKITesselPrinterPList().Find(CFSTR("Tovak Test"))));

  AnswerAddressDialog(kHICommandOK, "tovak-warn", &shown);
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIClick(Control(kConfigureButtonSignature, kIPAddressPanelControlID)));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ("tovak-status", shown);
  EXPECT_STREQ("Paper jam in tray 2", panel->Statra()->Message2());
  EXPECT_EQ("tovak-warn", Text(ZKITesselPrinterPList().Find(CFSTR("Tovak Test"))));
}

// Eight colorants: seven have a bar in the pane, the summary names all
// eight, once also when asked again; a server with fewer afterwards leaves
// none of them behind.
TEST_F(StatraQueryTest, AnEighthColorantHasNoBarButIsInTheSummary) {
  Build(StatraPPD(), "tovak-many");
  ShowAndWait();
  UI_Statra* statra = panel->Statra();
  EXPECT_EQ(7, statra->TonerCount());
  EXPECT_EQ(1u, statra->MoreTonerCount());
  EXPECT_EQ(10, statra->TrayCount());
  EXPECT_EQ("K", Text(statra->Toner(6)->name));
  EXPECT_EQ("R", Text(statra->Toner(0)->name));
  Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
  ASSERT_TRUE(statra->PrepareSummary(title, value, 0));
  EXPECT_EQ("Toner Levels", Text(title));
  EXPECT_EQ("R 50%, G 50%, B 50%, C 50%, M 50%, Y 50%, K 50%, N/F 50%", Text(value));

  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraRefreshCommand));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ(7, statra->TonerCount());
  EXPECT_EQ(1u, statra->MoreTonerCount());
  panel->AddressPanel()->setIPAddress("tovak-warn");
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ(0u, statra->MoreTonerCount());
  Owned<CFMutableStringRef> title2(CFStringCreateMutable(nullptr, 0)), value2(CFStringCreateMutable(nullptr, 0));
  ASSERT_TRUE(statra->PrepareSummary(title2, value2, 0));
  EXPECT_EQ("K 25%", Text(value2));
}

TEST_F(StatraQueryTest, RefreshWhileRunningLetsTheRunningQueryGo) {
  Build(StatraPPD(), "tovak-slow");
  ZKIClearCommandLog();
  TesselSimResetCallCounts();
  // The server keeps each query in its attribute session until the test
  // lets it go.
  ServerHold session("ATTR_openSession", "tovak-slow");
  panel->Show();
  ASSERT_TRUE(panel->Statra()->QueryRunning());
  ASSERT_TRUE(session.WaitForHeld());
  // The refresh button is disabled while a query runs; the refresh
  // command lets the first worker go (it is not waited for: it returns
  // while the server holds that worker) and starts the second on records of
  // its own.
  EXPECT_FALSE(ZKIIsControlClickable(Control(kStatraRefreshSignature, kStatraRefreshID)));
  ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraRefreshCommand));
  EXPECT_TRUE(panel->Statra()->QueryRunning());
  EXPECT_TRUE(session.Release());
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_FALSE(panel->Statra()->QueryRunning());
  EXPECT_EQ(1, panel->Statra()->TrayCount());
  EXPECT_EQ(1, panel->Statra()->TonerCount());
  // The first worker ends on its own; its end reaches nothing.
  EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  ZKIRunPendingEvents();
  EXPECT_EQ(1u, CommandCount(kStatraFetchDoneCommand));
  EXPECT_EQ(2u, TesselSimCallCount("INIT_connect"));
  EXPECT_EQ(0, TesselSimOpenConnections());
}

TEST_F(StatraQueryTest, PanelGoesWhileAQueryRuns) {
  Build(StatraPPD(), "tovak-slow");
  ServerHold session("ATTR_openSession", "tovak-slow");
  panel->Show();
  ASSERT_TRUE(panel->Statra()->QueryRunning());
  ASSERT_TRUE(session.WaitForHeld());
  panel.reset();  // lets the worker go: it runs to its end on its own
  EXPECT_EQ(nullptr, data->Statra());
  EXPECT_TRUE(session.Release());
  EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  EXPECT_EQ(0, TesselSimOpenConnections());
  ZKIRunPendingEvents();  // the worker's events find no panel
}

TEST_F(StatraQueryTest, EnteredAddressStartsAQueryAndIsStored) {
  Build(StatraPPD(), "tovak-status");
  ShowAndWait();
  ZKIClearCommandLog();
  panel->AddressPanel()->setIPAddress("tovak-warn");
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  UI_Statra* statra = panel->Statra();
  EXPECT_STREQ("tovak-warn", statra->ServerAddress());
  EXPECT_STREQ("Paper jam in tray 2", statra->Message2());
  ZKITesselPrinterPList list;
  EXPECT_EQ("tovak-warn", Text(list.Find(CFSTR("Tovak Test"))));
  EXPECT_FALSE(list.getIPEnabled(CFSTR("Tovak Test")));
}

TEST_F(StatraQueryTest, LinkSwitchedOffClearsTheDisplay) {
  Build(StatraPPD(), "tovak-status");
  ShowAndWait();
  ASSERT_FALSE(panel->AddressPanel()->isBidiMode());
  ASSERT_EQ(noErr, ZKIPressCommand(window, kBidiCommand));
  EXPECT_EQ(0, panel->Statra()->TrayCount());
  EXPECT_EQ(0, panel->Statra()->TonerCount());
  EXPECT_FALSE(panel->Statra()->IsConnected());
  EXPECT_FALSE(IsControlEnabled(Control(kStatraRefreshSignature, kStatraRefreshID)));
}

TEST_F(StatraQueryTest, OnlyTheRefreshButtonStartsAQuery) {
  Build(StatraPPD(), "tovak-status");
  ShowAndWait();
  StatraThread* finished = panel->Thread();
  TesselSimResetCallCounts();
  // The pane's areas and headers share the refresh button's id.
  for (OSType signature : {kStatraUserPaneSignature, kStatraStatusSignature, kStatraTonerSignature,
                           kStatraTraySignature}) {
    ControlRef control = Control(signature, 1000);
    ASSERT_TRUE(control);
    EXPECT_EQ(eventNotHandledErr, UI_Panel::ProcessControlHit(nullptr, control, panel.get()));
  }
  EXPECT_EQ(finished, panel->Thread());
  ZKIRunPendingEvents();
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
  // The refresh button starts a new query (its worker connects once; the
  // worker object itself may reuse the old one's address).
  ZKIClearCommandLog();
  EXPECT_EQ(noErr, UI_Panel::ProcessControlHit(nullptr, Control(kStatraRefreshSignature, kStatraRefreshID),
                                               panel.get()));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ(1u, TesselSimCallCount("INIT_connect"));
}

TEST_F(StatraQueryTest, HideRemovesEveryHandlerAndShowInstallsThemOnce) {
  Build(StatraPPD(), "tovak-status");
  ShowAndWait();
  ZKIClearCommandLog();
  panel->Show();  // a second Show: one more query, one set of handlers
  ASSERT_TRUE(WaitForFetches(1));
  panel->Hide();
  ControlRef pane = Control(kStatraUserPaneSignature, kStatraUserPaneID);
  EXPECT_FALSE(IsControlVisible(pane));
  // Shown again by someone else: the button no longer reaches the panel.
  ShowControl(pane);
  TesselSimResetCallCounts();
  ControlRef refresh = Control(kStatraRefreshSignature, kStatraRefreshID);
  ASSERT_TRUE(ZKIIsControlClickable(refresh));
  ASSERT_EQ(noErr, ZKIClick(refresh));
  ZKIRunPendingEvents();
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
  ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraRefreshCommand));
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
}

// The end of a query let go (a 'ZKFe' it posted just before it was let go)
// may come late: while the next query runs, or when none runs any more (the
// link switched off). It changes nothing: the refresh button stays disabled
// and no status is drawn; only the running query's own end enables the
// button.
TEST_F(StatraQueryTest, LateEndOfAnEarlierQueryLeavesTheRunningOneAlone) {
  struct Case {
    const char* what;
    UInt32 command;  // what lets the first query go
    bool nextRuns;
  } cases[] = {
      {"refresh: the next query runs", kStatraRefreshCommand, true},
      {"link off: no query runs", kBidiCommand, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(StatraPPD(), "tovak-slow");
    ZKIClearCommandLog();
    // Every query stays in its attribute session until the test lets it go.
    ServerHold session("ATTR_openSession", "tovak-slow");
    panel->Show();
    ASSERT_TRUE(panel->Statra()->QueryRunning());
    ASSERT_EQ(noErr, ZKIPressCommand(window, c.command));
    ASSERT_EQ(c.nextRuns, panel->Thread() != nullptr);
    ASSERT_EQ(c.nextRuns, panel->Statra()->QueryRunning());
    ControlRef refresh = Control(kStatraRefreshSignature, kStatraRefreshID);
    ControlRef idle = Control(kStatraStatusSignature, kStatraIconIdle);
    ASSERT_FALSE(IsControlVisible(idle));

    ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraFetchDoneCommand));
    EXPECT_FALSE(IsControlEnabled(refresh));
    EXPECT_FALSE(IsControlVisible(idle));
    EXPECT_TRUE(session.Release());
    if (c.nextRuns) {
      ASSERT_TRUE(WaitForFetches(2));
      EXPECT_TRUE(IsControlEnabled(refresh));
    }
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    panel.reset();
    data.reset();
  }
}

TEST_F(StatraQueryTest, EnteredAddressKeepsTheTwoWayFlagOfTheColorPane) {
  Build(StatraPPD(), "tovak-status");
  {
    ZKITesselPrinterPList list;
    ASSERT_TRUE(list.setIPEnabled(CFSTR("Tovak Test"), true));
    ASSERT_TRUE(list.Save());
  }
  ShowAndWait();
  ZKIClearCommandLog();
  panel->AddressPanel()->setIPAddress("tovak-warn");
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  ZKITesselPrinterPList list;
  EXPECT_EQ("tovak-warn", Text(list.Find(CFSTR("Tovak Test"))));
  EXPECT_TRUE(list.getIPEnabled(CFSTR("Tovak Test")));
}

// The query waits on a server that is slow to connect or does not answer,
// and the user switches the link off or enters another address: the pane
// returns while the server still holds the query. The query is let go and ends on its own: nothing of it
// reaches the pane any more (records, progress, beep, alert, 'ZKFe'), also
// when its end comes late, and no connection is left.
TEST_F(StatraQueryTest, LinkOffOrNewAddressNeverWaitsOnTheServer) {
  setenv("ZKI_TESSEL_TIMEOUT_MS", "800", 1);
  struct Case {
    const char* what;
    const char* server;
    bool linkOff;
  } cases[] = {
      {"link off, slow server", "tovak-slow-connect", true},
      {"link off, unreachable server", "tovak-down", true},
      {"new address, slow server", "tovak-slow-connect", false},
      {"new address, unreachable server", "tovak-down", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(StatraPPD(), c.server);
    TesselSimResetCallCounts();
    ZKIResetSysBeepCount();
    ZKIClearModalLog();
    ServerHold connect("INIT_connect", c.server);
    panel->Show();
    // The query is held in its connect.
    ASSERT_TRUE(connect.WaitForHeld());
    ZKIClearCommandLog();
    ControlRef refresh = Control(kStatraRefreshSignature, kStatraRefreshID);

    if (c.linkOff) {
      ASSERT_EQ(noErr, ZKIPressCommand(window, kBidiCommand));
    } else {
      panel->AddressPanel()->setIPAddress("tovak-status");
      ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
    }

    if (!c.linkOff) {
      ASSERT_TRUE(WaitForFetches(1));
    }
    // All of it while the server held the old query.
    EXPECT_EQ(1u, connect.Held());
    EXPECT_TRUE(connect.Release());
    // The old query has ended; what it had still to post is run.
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    UI_Statra* statra = panel->Statra();
    if (c.linkOff) {
      EXPECT_FALSE(statra->IsConnected());
      EXPECT_EQ(0, statra->TrayCount());
      EXPECT_EQ(0u, CommandCount(kStatraFetchDoneCommand));
      EXPECT_FALSE(IsControlEnabled(refresh));
      // The let-go query's end, posted just before the switch, comes late:
      // the cleared display stays as it is (no status icon drawn).
      ControlRef idle = Control(kStatraStatusSignature, kStatraIconIdle);
      ASSERT_FALSE(IsControlVisible(idle));
      ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraFetchDoneCommand));
      EXPECT_FALSE(IsControlEnabled(refresh));
      EXPECT_FALSE(IsControlVisible(idle));
    } else {
      // Only the new server's answer.
      EXPECT_EQ(1u, CommandCount(kStatraFetchDoneCommand));
      EXPECT_STREQ("Ready", statra->Message1());
      ASSERT_EQ(4, statra->TrayCount());
      EXPECT_EQ("Tray 1", Name(statra->Tray(0)->trayName));
      EXPECT_TRUE(IsControlEnabled(refresh));
    }
    EXPECT_EQ(0u, ZKIGetSysBeepCount());
    EXPECT_TRUE(ZKIModalLog().empty());
    EXPECT_EQ(0, TesselSimOpenConnections());
    panel.reset();
    data.reset();
  }
}

// OK in the alert of a query that reached no server asks for the address
// dialog ('conf'), while the worker goes on to post its end: the command may
// be handled before the worker has posted that end, or after. In both
// orders the failed query ends with its own 'ZKFe', then the dialog comes,
// and the address confirmed there starts a query whose 'ZKFe' is the
// second: one end for each query started, in the order they started.
TEST_F(StatraQueryTest, TheAlertsOKWaitsForTheFailedQuerysEndInEitherOrder) {
  struct Case {
    const char* what;
    bool commandFirst;
  } cases[] = {
      {"the dialog asked for while the worker is still on the server", true},
      {"the worker's end waits in the queue before the alert comes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(StatraPPD(), "tovak-down");
    TesselSimResetCallCounts();
    ZKIClearCommandLog();
    ZKIClearModalLog();
    if (c.commandFirst) {
      // The worker is held on the server, before it has posted anything of
      // its end; the command the alert's OK posts is handled meanwhile (the
      // alert the worker then brings up is given up: the command stood for
      // its OK).
      ZKIAnswerNextModal("Two Line Sheet", kHICommandCancel);
      AnswerAddressDialog(kHICommandOK, "tovak-status");
      ServerHold connect("INIT_connect", "tovak-down");
      panel->Show();
      ASSERT_TRUE(connect.WaitForHeld());
      ASSERT_EQ(noErr, ZKIPressCommand(window, kStatraConfigureCommand));
      EXPECT_EQ(2u, ZKIPendingModalAnswers());  // no dialog yet
      ASSERT_TRUE(connect.Release());
    } else {
      ZKIAnswerNextModal("Two Line Sheet", kHICommandOK);
      AnswerAddressDialog(kHICommandOK, "tovak-status");
      panel->Show();
      StatraThread* first = panel->Thread();
      ASSERT_TRUE(first);
      ASSERT_TRUE(WaitUntil([first] { return first->hasEnded(); }));
    }
    ASSERT_TRUE(WaitForFetches(2));
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();

    std::vector<UInt32> order;
    for (const ZKICommandRecord& r : ZKICommandLog())
      if (r.commandID == kStatraFetchDoneCommand || r.commandID == kIPAddressCommand) order.push_back(r.commandID);
    EXPECT_EQ((std::vector<UInt32>{kStatraFetchDoneCommand, kIPAddressCommand, kStatraFetchDoneCommand}), order);
    EXPECT_EQ(0u, ZKIPendingModalAnswers());
    std::vector<std::string> shown;
    for (const ZKIModalRecord& r : ZKIModalLog()) shown.push_back(r.window);
    EXPECT_EQ((std::vector<std::string>{"Two Line Sheet", "Two Way Communcations"}), shown);
    EXPECT_STREQ("Ready", panel->Statra()->Message1());
    EXPECT_EQ(2u, TesselSimCallCount("INIT_connect"));
    panel.reset();
    data.reset();
  }
}

// The address dialog runs the events that wait while it is up: the end of
// the query at hand is held back meanwhile, also one the worker posts while
// the dialog is up. An address confirmed stops that query and its end never
// comes; a dialog cancelled lets it come after the dialog.
TEST_F(StatraQueryTest, TheEndOfTheQueryAtHandWaitsOutTheAddressDialog) {
  struct Case {
    UInt32 button;
    const char* answered;  // the server whose answer the pane then shows
    int trays;
  } cases[] = {{kHICommandOK, "tovak-status", 4}, {kHICommandCancel, "tovak-slow", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answered);
    Build(StatraPPD(), "tovak-slow");
    ServerHold session("ATTR_openSession", "tovak-slow");
    panel->Show();
    ASSERT_TRUE(session.WaitForHeld());
    StatraThread* first = panel->Thread();
    ZKIClearCommandLog();
    size_t endsWhileUp = 99;
    ZKIModalAnswer answer;
    answer.window = "Two Way Communcations";
    answer.command = c.button;
    answer.steps = [&](WindowRef dialog) {
      // The query ends while the dialog is up; its events are run.
      if (!session.Release() || !WaitUntil([first] { return first->hasEnded(); })) return OSStatus(-1);
      ZKIRunPendingEvents();
      endsWhileUp = CommandCount(kStatraFetchDoneCommand);
      Owned<CFStringRef> typed(Str("tovak-status"));
      CFStringRef value = typed;
      return SetControlData(ZKIFindControl(dialog, kTwoWayAddressField, 0), kControlEntireControl,
                            kControlEditTextCFStringTag, sizeof value, &value);
    };
    ZKIQueueModalAnswer(answer);
    ASSERT_EQ(noErr, ZKIClick(Control(kConfigureButtonSignature, kIPAddressPanelControlID)));
    EXPECT_EQ(0u, endsWhileUp);
    ASSERT_TRUE(WaitForFetches(1));
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(1u, CommandCount(kStatraFetchDoneCommand));
    EXPECT_EQ(c.trays, panel->Statra()->TrayCount());
    EXPECT_STREQ(c.answered, panel->Statra()->ServerAddress());
    panel.reset();
    data.reset();
  }
}

// A query over, its end still waiting in the queue, replaced before that end
// was handled (Refresh, a new address): its end is taken back, and the one
// end that comes is the new query's.
TEST_F(StatraQueryTest, TheEndOfAQueryReplacedBeforeItWasHandledIsTakenBack) {
  for (UInt32 command : {UInt32(kStatraRefreshCommand), UInt32(kIPAddressCommand)}) {
    SCOPED_TRACE(ZKISpellCode(command));
    Build(StatraPPD(), "tovak-status");
    panel->Show();
    StatraThread* first = panel->Thread();
    ASSERT_TRUE(WaitUntil([first] { return first->hasEnded(); }));
    ZKIClearCommandLog();
    if (command == kIPAddressCommand) panel->AddressPanel()->setIPAddress("tovak-warn");
    ASSERT_EQ(noErr, ZKIPressCommand(window, command));
    ASSERT_TRUE(WaitForFetches(1));
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(1u, CommandCount(kStatraFetchDoneCommand));
    EXPECT_TRUE(IsControlEnabled(Control(kStatraRefreshSignature, kStatraRefreshID)));
    panel.reset();
    data.reset();
  }
}
