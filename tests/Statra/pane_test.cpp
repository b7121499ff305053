// The printer-information pane through its entries: the factory and
// prologue, initialize against the accepted printers, sync in both
// directions (never a job-ticket file), the summary lines and open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PrintCore/PMPrintingDialogExtensions.h"
#include "ZKIThread.h"
#include "statra_support.h"
#include "zki_server_hold.h"
#include "zki_pane_identity_test.h"
#include "zki_pane_cycle_test.h"

extern "C" void* StatraPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace statra_test;

namespace {

class StatraPaneTest : public PaneDialogTest<ProjectPDE> {
 protected:
  StatraPaneTest() : PaneDialogTest(kStatraIdentity.dataFileKey) {}
  void SetUp() override {
    ZKIResetToolbox();
    env.reset(new StatraEnvironment);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 500, 700}, {10, 10, 324, 535}, &window, &userPane));
    ShowWindow(window);
  }
  void TearDown() override {
    PaneDialogTest<ProjectPDE>::TearDown();
    env.reset();
  }
  // Initialize, Open and the query's end.
  void OpenOn(const char* address, const std::string& ppd = StatraPPD()) {
    StorePrinterAddress("Tovak Test", address);
    MakeSession(ppd);
    ASSERT_EQ(noErr, Initialize());
    ZKIClearCommandLog();
    ASSERT_EQ(noErr, pane->Open());
    ASSERT_TRUE(WaitForFetches(1));
  }
  struct Summary {
    std::vector<std::string> titles, values;
    bool arrays = false;
  };
  Summary Summarize() {
    Summary s;
    CFArrayRef titles = (CFArrayRef)1, values = (CFArrayRef)1;
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    s.arrays = titles != nullptr;
    EXPECT_EQ(titles == nullptr, values == nullptr);
    if (titles) {
      for (CFIndex i = 0; i < CFArrayGetCount(titles); ++i) {
        s.titles.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)));
        s.values.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
      }
      CFRelease(titles);
      CFRelease(values);
    }
    return s;
  }
  std::unique_ptr<StatraEnvironment> env;
};

}  // namespace

TEST_F(StatraPaneTest, FactoryAndPrologueReportTheBundleIdentity) {
  ExpectPaneIdentity("Statra", StatraPluginFactory, kStatraIdentity, PaneBundle(STATRA_BUNDLE_DIR));
}

TEST_F(StatraPaneTest, InitializeBuildsModelDataAndPanel) {
  MakeSession(StatraPPD(std::string(kHideToner) + kBinPaperLevel));
  EXPECT_EQ(noErr, Initialize());
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_TRUE(pane->Data()->HideToner());
  EXPECT_TRUE(pane->Data()->BinPaperLevel());
  EXPECT_EQ("Tovak Test", Text(pane->Data()->PrinterName()));
  // Not in the user's list: no address.
  EXPECT_EQ(nullptr, pane->Data()->ServerAddress());
  EXPECT_EQ(pane->Panel()->Statra(), pane->Data()->Statra());
  // The sample printer is accepted too; without the options both flags are off.
  MakeSession(SamplePPD());
  EXPECT_EQ(noErr, Initialize());
  EXPECT_FALSE(pane->Data()->HideToner());
  EXPECT_FALSE(pane->Data()->BinPaperLevel());
}

// A pane initialized again on another printer reads that printer's PPD.
TEST_F(StatraPaneTest, ASecondInitializeReadsTheNewPrintersFlags) {
  MakeSession(StatraPPD(std::string(kHideToner) + kBinPaperLevel));
  ASSERT_EQ(noErr, Initialize());
  MakeSession(StatraPPD());
  unsigned long flags = 0;
  ASSERT_EQ(noErr, pane->Initialize(&flags, 0, userPane, session->get()));
  EXPECT_FALSE(pane->Data()->HideToner());
  EXPECT_FALSE(pane->Data()->BinPaperLevel());
}

TEST_F(StatraPaneTest, InitializeRefusals) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
  } cases[] = {
      {"printer not accepted", RefusedPPD(), true},
      {"no compiled PPD", StatraPPD(), false},
  };
  for (const Case& c : cases) {
    MakeSession(c.ppd, c.compiled);
    // A path stored before stays.
    PMTicketSetItem(Settings(), CFSTR("test"), kStatraIdentity.dataFileKey, CFSTR("/tmp/earlier"), false);
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    EXPECT_EQ("/tmp/earlier", JobTicketPath()) << c.name;
  }
  pane.reset(new ProjectPDE);
  unsigned long flags = 0;
  EXPECT_EQ(1, pane->Initialize(&flags, 0, userPane, nullptr));
}

TEST_F(StatraPaneTest, SyncTowardsTheJobSavesTheModelButNoJobTicket) {
  MakeSession(StatraPPD());
  ASSERT_EQ(noErr, Initialize());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ("", JobTicketPath());
  EXPECT_NE(nullptr, SettingsItem(kStatraIdentity.bundleID));
  EXPECT_NE(nullptr, pane->Model());
  EXPECT_EQ(1, pane->Sync(nullptr, false));
}

TEST_F(StatraPaneTest, SyncTowardsThePaneRebuildsOrFails) {
  StorePrinterAddress("Tovak Test", "tovak-status");
  MakeSession(StatraPPD(kHideToner));
  ASSERT_EQ(noErr, Initialize());
  PDEData* oldData = pane->Data();
  (void)oldData;
  EXPECT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Data()->HideToner());
  EXPECT_EQ("tovak-status", Text(pane->Data()->ServerAddress()));
  EXPECT_EQ(pane->Panel()->Statra(), pane->Data()->Statra());
  EXPECT_EQ("", JobTicketPath());
  // The rebuilt panel's controls are the only ones: the old panel took its
  // own along.
  int panes = 0;
  UInt16 count = 0;
  CountSubControls(userPane, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef sub = nullptr;
    ControlID id = {0, 0};
    if (GetIndexedSubControl(userPane, i, &sub) == noErr && GetControlID(sub, &id) == noErr &&
        id.signature == kStatraUserPaneSignature)
      ++panes;
  }
  EXPECT_EQ(1, panes);
  // The sync showed the rebuilt panel (its parent is visible), which
  // started a query; Open starts the next one.
  ASSERT_EQ(noErr, pane->Open());
  EXPECT_TRUE(ZKIRunEventsUntil([&] { return ZKIControlText(ZKIFindControl(window, 0, 150)) == "80%"; }, 10000));

  // A session without a current printer cannot rebuild the pane.
  TestSession empty;
  EXPECT_EQ(memFullErr, pane->Sync(empty.get(), true));
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ(nullptr, pane->Panel());
  // Towards the job without a model: nothing to do.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  EXPECT_EQ(nullptr, titles);
}

TEST_F(StatraPaneTest, SummaryIsTheTonerLineThenOneLinePerTray) {
  OpenOn("tovak-status");
  Summary s = Summarize();
  ASSERT_TRUE(s.arrays);
  std::vector<std::string> titles = {"Toner Levels", "Tray 1 (Plain)", "Tray 2 (Letter)", "Tray 3 (Transparency)",
                                     "Tray 4 (Labels)"};
  std::vector<std::string> values = {"C 80%, M 5%, Y -2%, K 25%", " 80%", " 0%", " 9%", " 10%"};
  EXPECT_EQ(titles, s.titles);
  EXPECT_EQ(values, s.values);
  // A second summary gives the same lines.
  Summary again = Summarize();
  EXPECT_EQ(titles, again.titles);
  // So does one after a walk that stopped after the toner line (the line
  // counter is shared by the process).
  Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
  bool show = false;
  ASSERT_TRUE(pane->Data()->GetSummaryLine(title, value, show));
  Summary afterStop = Summarize();
  EXPECT_EQ(titles, afterStop.titles);
  EXPECT_EQ(values, afterStop.values);
}

TEST_F(StatraPaneTest, SummaryWithoutTonerRecordsHasNoLines) {
  struct Case {
    const char* address;
  } cases[] = {{"tovak-nodev"}, {"tovak-down"}};
  for (const Case& c : cases) {
    OpenOn(c.address);
    Summary s = Summarize();
    EXPECT_FALSE(s.arrays) << c.address;
    pane.reset();
  }
}

TEST_F(StatraPaneTest, OpenMovesADialogWindowUpAndStartsTheQuery) {
  StorePrinterAddress("Tovak Test", "tovak-status");
  MakeSession(StatraPPD());
  ASSERT_EQ(noErr, Initialize());
  MoveWindow(window, 100, 75, false);
  size_t before = ZKIWindowBoundsHistory(window).size();
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, pane->Open());
  std::vector<Rect> history = ZKIWindowBoundsHistory(window);
  ASSERT_EQ(before + 4, history.size());  // 74, 70, 66, 62
  EXPECT_EQ(62, history.back().top);
  EXPECT_EQ(100, history.back().left);
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ(4, pane->Panel()->Statra()->TrayCount());
  EXPECT_EQ(noErr, pane->Close());
  EXPECT_FALSE(IsControlVisible(ZKIFindControl(window, kStatraUserPaneSignature, kStatraUserPaneID)));

  // A window whose content top is 61 or less stays.
  MoveWindow(window, 100, 61, false);
  before = ZKIWindowBoundsHistory(window).size();
  ASSERT_EQ(noErr, pane->Open());
  EXPECT_EQ(before, ZKIWindowBoundsHistory(window).size());
  ASSERT_TRUE(WaitForFetches(2));
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(StatraPaneTest, InitializeFollowsThePrinter) {
  ExpectInitializeFollowsThePrinter<ProjectPDE>(userPane, DataAndPanelContent<ProjectPDE>());
}

// The query waits on a server that is unreachable or answers later, held
// in its connect: closing the dialog and terminating the pane return while
// the server still holds it. The query is
// let go and ends on its own, writing only into what it holds: nothing of
// it reaches the pane that went (no beep, no alert), and no connection is
// left.
TEST_F(StatraPaneTest, ClosingOrTerminatingNeverWaitsOnTheServer) {
  WriteFile(dir / "servers.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
            "<dict><key>Names</key><array><string>statra-live</string></array>"
            "<key>Devices</key><array><dict><key>Name</key><string>s-0</string></dict></array></dict>"
            "</array></dict></plist>");
  setenv("ZKI_TESSEL_SERVERS", (dir / "servers.plist").c_str(), 1);
  setenv("ZKI_TESSEL_TIMEOUT_MS", "100", 1);
  struct Case {
    const char* what;
    const char* server;
  };
  for (const Case& c : {Case{"close and terminate", "statra-down"}, Case{"terminate", "statra-live"}}) {
    SCOPED_TRACE(c.what);
    StorePrinterAddress("Tovak Test", c.server);
    MakeSession(StatraPPD());
    ASSERT_EQ(noErr, Initialize());
    TesselSimResetCallCounts();
    ZKIResetSysBeepCount();
    ServerHold connect("INIT_connect", c.server);
    ASSERT_EQ(noErr, pane->Open());
    // The query is held in its connect.
    ASSERT_TRUE(connect.WaitForHeld());

    if (std::string(c.what) == "close and terminate") {
      EXPECT_EQ(noErr, pane->Close());
    }
    pane.reset();
    // Gone while the server held the query.
    EXPECT_EQ(1u, connect.Held());
    EXPECT_TRUE(connect.Release());

    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(0u, ZKIGetSysBeepCount());
    EXPECT_TRUE(ZKIModalLog().empty());
    EXPECT_EQ(0, TesselSimOpenConnections());
  }
}
