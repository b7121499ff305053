// The color pane in two-way mode: the printer's server address and two-way
// flag from the user's printer list switch the pane to the server's color
// options, which the expert dialog shows with its Update button and the job
// ticket hands to the printer as dynamic options.
#include <gtest/gtest.h>

#include <map>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HIToolbox/ZKITestDriver.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "ExpertColorFeatures.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"
#include "PropertyListFile.h"
#include "TesselSDK/TesselSimulator.h"
#include "UI_ExpertColor.h"
#include "UI_IPAddressPanel.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "ZKIThread.h"
#include "zki_address_dialog_test.h"
#include "zki_pane_dialog_test.h"
#include "zki_server_hold.h"

using namespace zki_test;

namespace {

const char kServers[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
    "<dict><key>Names</key><array><string>127.0.0.9</string></array>"
    "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string>"
    "</dict></array><key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
    "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>"
    "<dict><key>Key</key><string>*ZKSimulation</string><key>Default</key><string>SWOP</string>"
    "<key>Values</key><array><string>NONE</string><string>SWOP</string><string>EURO</string></array></dict>"
    "<dict><key>Key</key><string>*ZKRGBOverride</string><key>Default</key><string>SRGB</string>"
    "<key>Values</key><array><string>SRGB</string><string>ADOBE</string></array></dict>"
    "</array></dict></array></dict>"
    // A server without the color options.
    "<dict><key>Names</key><array><string>127.0.0.12</string></array></dict>"
    // The first one again, with the simulation option only.
    "<dict><key>Names</key><array><string>127.0.0.13</string></array>"
    "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string>"
    "</dict></array><key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
    "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>"
    "<dict><key>Key</key><string>*ZKSimulation</string><key>Default</key><string>SWOP</string>"
    "<key>Values</key><array><string>NONE</string><string>SWOP</string><string>EURO</string></array></dict>"
    "</array></dict></array></dict>"
    "</array></dict></plist>";

std::string SamplePPD() { return ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"); }

size_t UnreachableAlerts() {
  size_t n = 0;
  for (const ZKIModalRecord& r : ZKIModalLog()) n += r.text.find("could not be reached") != std::string::npos;
  return n;
}

class PrismarTwoWayTest : public PaneDialogTest<PrismarPDE> {
 protected:
  PrismarTwoWayTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  void SetUp() override {
    for (const char* name : {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS", "HOME"}) {
      const char* value = getenv(name);
      mOldEnv.push_back(value ? value : "");
    }
    WriteFile(mDir / "servers.plist", kServers);
    setenv("ZKI_TESSEL_SERVERS", (mDir / "servers.plist").c_str(), 1);
    setenv("ZKI_TESSEL_TIMEOUT_MS", "200", 1);
    setenv("HOME", mDir.path().c_str(), 1);
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  void TearDown() override {
    mConnect.reset();
    PaneDialogTest::TearDown();
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    EXPECT_EQ(0, TesselSimOpenConnections());
    const char* names[] = {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS", "HOME"};
    for (size_t i = 0; i < mOldEnv.size(); ++i) {
      if (mOldEnv[i].empty()) unsetenv(names[i]);
      else setenv(names[i], mOldEnv[i].c_str(), 1);
    }
  }
  // The test printer listed with the server's address, two-way on.
  void ListPrinter(const char* address, bool twoWay) {
    ZKITesselPrinterPList list;
    Owned<CFStringRef> name(Str("Tovak Test")), server(Str(address));
    ASSERT_TRUE(list.Add(name, server, twoWay));
    ASSERT_TRUE(list.Save());
  }
  // The pane open on the printer listed with the server, two-way on, and
  // its fetch held in the server's connect (mConnect) until the test lets
  // it go.
  void OpenWithFetchInConnect(const char* server) {
    mConnect.reset(new ServerHold("INIT_connect", server));
    ASSERT_NO_FATAL_FAILURE(ListPrinter(server, true));
    MakeSession(SamplePPD());
    ASSERT_EQ(noErr, Initialize());
    TesselSimResetCallCounts();
    ASSERT_EQ(noErr, pane->Open());
    // The strip's command starts the fetch; then it is in its connect.
    ZKIRunPendingEvents();
    ASSERT_TRUE(mConnect->WaitForHeld());
    ZKIClearModalLog();
  }
  // The expert dialog open on the server's options: the pane open on the
  // printer listed with the server, two-way on, once its fetch is over.
  void OpenExpertDialog(const char* server, WindowRef* expert, const std::string& ppdMore = std::string()) {
    ASSERT_NO_FATAL_FAILURE(OpenSample(server, true, ppdMore));
    *expert = ShowExpert();
    ASSERT_NE(nullptr, *expert);
  }
  // The fragments of the job-ticket file the last sync wrote, which goes.
  std::vector<Fragment> TakeJobTicket() {
    std::string path = JobTicketPath();
    EXPECT_NE("", path);
    std::vector<Fragment> fragments = JobTicketFragments(path);
    unlink(path.c_str());
    return fragments;
  }
  // The workers let go have ended and gone, and nothing of theirs reached
  // the pane.
  void ExpectLetGoWorkersEndedSilently() {
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(0u, UnreachableAlerts());
  }
  bool TwoWayReady() {
    PrismarData* data = pane->Data();
    return pane->Panel()->CanHandle() && data &&
           dynamic_cast<PrismarBIDIItemList*>(data->GetExpertColorFeaturesList()) != nullptr;
  }
  // The pane on the sample printer, listed with the server at address,
  // opened with its expert options fetched (the server's with two-way on).
  void OpenSample(const char* address, bool twoWay, const std::string& ppdMore = std::string()) {
    ASSERT_NO_FATAL_FAILURE(ListPrinter(address, twoWay));
    MakeSession(SamplePPD() + ppdMore);
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    ASSERT_TRUE(ZKIRunEventsUntil([&] { return twoWay ? TwoWayReady() : pane->Panel()->CanHandle(); }, 5000));
  }
  // The expert dialog's window, opened with the Settings button.
  WindowRef ShowExpert() {
    EXPECT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, kPrismarSettingsButtonID)));
    return ZKIFindWindow("PrismarUI");
  }

  TempDir mDir;
  std::vector<std::string> mOldEnv;
  std::unique_ptr<ServerHold> mConnect;
};

}  // namespace

TEST_F(PrismarTwoWayTest, ListedServerTurnsThePaneToTheServersOptions) {
  WindowRef expert = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExpertDialog("127.0.0.9", &expert));
  ASSERT_TRUE(pane->Panel()->AddressStrip()->isBidiMode());
  EXPECT_TRUE(pane->Panel()->ExpertDialog()->isBidiMode());
  EXPECT_TRUE(IsControlVisible(ZKIFindControl(expert, kExpertUpdateSignature, 0)));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(ZKIFindControl(expert, kExpertValueSignature, 203), 3));
  ASSERT_EQ(noErr, ZKIPressCommand(expert, kExpertOKCommand));

  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  ASSERT_NE("", path);
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  bool dynamic = false;
  for (const Fragment& f : fragments)
    dynamic |= f.site == 81 && f.bytes.find("{ pop (*ZKSimulation) (EURO) XJXsetDynamicOption } if") != std::string::npos;
  EXPECT_TRUE(dynamic);
}

TEST_F(PrismarTwoWayTest, UnreachableServerIsReportedAndTwoWayGoesOff) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.77", true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // The fetch fails (no connection): its error is shown and the strip's
  // two-way check box switched off.
  ASSERT_TRUE(ZKIRunEventsUntil(
      [&] { return pane->Panel()->CanHandle() && !pane->Panel()->AddressStrip()->isBidiMode(); }, 5000));
  bool shown = false;
  for (const ZKIModalRecord& r : ZKIModalLog()) shown |= r.text.find("could not be reached") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(PrismarTwoWayTest, StoredTwoWaySettingConnectsOnceWithoutHoldingTheDialog) {
  // A connect that fails only after its time-out: nothing may wait for it.
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.77", true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  auto settled = [&] { return pane->Panel()->CanHandle() && !pane->Panel()->AddressStrip()->isBidiMode(); };

  // Open switches the strip on (its command follows) and asks for the
  // server's options; then a sync towards the pane rebuilds everything on
  // the same stored setting.
  for (const char* step : {"open", "sync towards the pane"}) {
    SCOPED_TRACE(step);
    TesselSimResetCallCounts();
    ZKIClearModalLog();
    ServerHold connect("INIT_connect", "127.0.0.77");
    if (step[0] == 'o') {
      ASSERT_EQ(noErr, pane->Open());
    } else {
      ASSERT_EQ(noErr, pane->Sync(session->get(), true));
    }
    ZKIRunPendingEvents();
    // Back, and its events run, while the fetch is held in the connect.
    ASSERT_TRUE(connect.WaitForHeld());
    EXPECT_FALSE(settled());
    EXPECT_TRUE(connect.Release());
    ASSERT_TRUE(ZKIRunEventsUntil(settled, 10000));
    // Every fetch of the step has ended, and what it posted has run.
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_FALSE(pane->Data()->GetExpertColorFeatures()->fetchIsRunning());
    EXPECT_EQ(1u, TesselSimCallCount("INIT_connect"));
    EXPECT_EQ(1u, UnreachableAlerts());
  }
}

// The stored two-way setting has the pane fetch from a server that keeps
// it waiting in its connect (unreachable, or answering later): closing the
// dialog, deleting the pane and rebuilding its data model return while the
// server still holds the fetch. The fetch is let go: it ends on its own,
// and nothing of it reaches the pane that went (no alert, no crash, no
// connection left).
TEST_F(PrismarTwoWayTest, ClosingOrDeletingThePaneNeverWaitsOnTheServer) {
  struct Case {
    const char* what;
    const char* server;
  };
  for (const Case& c : {Case{"close and terminate", "127.0.0.77"}, Case{"terminate", "127.0.0.9"},
                        Case{"sync towards the pane", "127.0.0.77"}}) {
    SCOPED_TRACE(c.what);
    std::string what = c.what;
    ASSERT_NO_FATAL_FAILURE(OpenWithFetchInConnect(c.server));

    if (what == "close and terminate") {
      EXPECT_EQ(noErr, pane->Close());
    }
    if (what == "sync towards the pane") {
      EXPECT_EQ(noErr, pane->Sync(session->get(), true));
    }
    // The rebuilt pane's own fetch, if any, goes with the pane too.
    pane.reset();
    // All of it while the server held the first fetch.
    EXPECT_GE(mConnect->Held(), 1u);
    EXPECT_TRUE(mConnect->Release());

    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(0u, UnreachableAlerts());
    EXPECT_EQ(0, TesselSimOpenConnections());
  }
}

// The stored two-way setting has the pane fetch from a server that does
// not answer. Print (the sync towards the job) and the summary do not wait
// for it: they return while the server holds the fetch; the fetch is let
// go, the job is written on the model as it stands, and the pane stops
// showing the fetch. Nothing of the fetch reaches the pane afterwards.
TEST_F(PrismarTwoWayTest, PrintAndSummaryNeverWaitForTheServer) {
  ASSERT_NO_FATAL_FAILURE(OpenWithFetchInConnect("127.0.0.77"));

  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::vector<Fragment> fragments = TakeJobTicket();
  ASSERT_FALSE(fragments.empty());
  EXPECT_EQ("*ZKColorMode", fragments[0].bytes);
  EXPECT_TRUE(pane->Panel()->CanHandle());
  EXPECT_EQ(nullptr, pane->Panel()->ProgressHandler());

  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  if (titles) CFRelease(titles);
  if (values) CFRelease(values);
  EXPECT_EQ(1u, mConnect->Held());
  EXPECT_TRUE(mConnect->Release());

  ExpectLetGoWorkersEndedSilently();
  EXPECT_TRUE(pane->Panel()->AddressStrip()->isBidiMode());
}

// A fetch that is over when Print comes, its end not yet handled: the job
// carries the server's options, and the end still reaches the pane.
TEST_F(PrismarTwoWayTest, AFetchOverBeforePrintGoesIntoTheJobAndItsEndReachesThePane) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.9", true));
  // The fetch is held in its connect until the pane's events have run; then
  // it ends, and no event runs until Print.
  ServerHold connect("INIT_connect", "127.0.0.9");
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ZKIRunPendingEvents();
  ASSERT_TRUE(connect.WaitForHeld());
  EXPECT_TRUE(connect.Release());
  ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
  ASSERT_TRUE(WaitUntil([&] { return !features->fetchIsRunning(); }));
  EXPECT_FALSE(pane->Panel()->CanHandle());

  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  bool dynamic = false;
  for (const Fragment& f : TakeJobTicket()) dynamic |= f.bytes.find("XJXsetDynamicOption") != std::string::npos;
  EXPECT_TRUE(dynamic);
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return TwoWayReady(); }, 5000));
  EXPECT_EQ(nullptr, pane->Panel()->ProgressHandler());
}

// Switching two-way off while the fetch waits for a server that does not
// answer: the fetch is let go and the PPD's options come while the server
// still holds it, so Print does not wait either; the choice is stored for
// the printer, so that a sync towards the pane and the next dialog keep it
// and connect no more.
TEST_F(PrismarTwoWayTest, SwitchingTwoWayOffTakesEffectAtOnceAndStays) {
  ASSERT_NO_FATAL_FAILURE(OpenWithFetchInConnect("127.0.0.77"));
  TesselSimResetCallCounts();

  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kBidiCheckBoxSignature, kIPAddressPanelControlID)));
  ASSERT_FALSE(pane->Panel()->AddressStrip()->isBidiMode());
  auto ppdList = [&] {
    PrismarItemList* list = pane->Data()->GetExpertColorFeaturesList();
    return pane->Panel()->CanHandle() && list && !dynamic_cast<PrismarBIDIItemList*>(list);
  };
  ASSERT_TRUE(ZKIRunEventsUntil(ppdList, 5000));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ(1u, mConnect->Held());
  bool simulation = false;
  for (const Fragment& f : TakeJobTicket())
    simulation |= f.site == 81 && f.bytes.find("%%BeginFeature: *ZKSimulation SWOP") == 0;
  EXPECT_TRUE(simulation);

  auto stored = [] {
    ZKITesselPrinterPList list;
    Owned<CFStringRef> name(Str("Tovak Test"));
    return list.getIPEnabled(name);
  };
  EXPECT_FALSE(stored());
  for (const char* step : {"sync towards the pane", "next dialog"}) {
    SCOPED_TRACE(step);
    if (step[0] == 's') {
      ASSERT_EQ(noErr, pane->Sync(session->get(), true));
    } else {
      ASSERT_EQ(noErr, Initialize());
      ASSERT_EQ(noErr, pane->Open());
    }
    ASSERT_TRUE(ZKIRunEventsUntil(ppdList, 5000));
    EXPECT_FALSE(pane->Panel()->AddressStrip()->isBidiMode());
  }
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
  EXPECT_FALSE(stored());
  EXPECT_EQ(1u, mConnect->Held());
  EXPECT_TRUE(mConnect->Release());
  ExpectLetGoWorkersEndedSilently();
}

// A new address confirmed while the fetch waits for a server that does not
// answer: the fetch is let go and the new server's options come while the
// old server still holds it, with no alert about the old one; the new
// address is stored.
TEST_F(PrismarTwoWayTest, ANewAddressWhileTheFetchWaitsAsksTheNewServerAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenWithFetchInConnect("127.0.0.77"));
  AnswerAddressDialog(kHICommandOK, "127.0.0.9");
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID)));
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return TwoWayReady(); }, 10000));
  EXPECT_EQ(1u, mConnect->Held());
  EXPECT_TRUE(pane->Panel()->AddressStrip()->isBidiMode());
  ZKITesselPrinterPList list;
  Owned<CFStringRef> printer(Str("Tovak Test"));
  CFStringRef stored = list.Find(printer);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ("127.0.0.9", Text(stored));
  EXPECT_TRUE(mConnect->Release());
  ExpectLetGoWorkersEndedSilently();
}

// The expert dialog's Update asks the server again in the background: the
// click returns while the server holds the fetch in its color-setup
// session, the pane shows the fetch, and the dialog, open all the while,
// shows the server's options again at their defaults when they come.
TEST_F(PrismarTwoWayTest, UpdateFetchesInTheBackground) {
  WindowRef expert = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExpertDialog("127.0.0.13", &expert));
  UI_ExpertColor* dialog = pane->Panel()->ExpertDialog();
  ASSERT_EQ(noErr, ZKIChoosePopupItem(dialog->valueControl(3), 3));  // EURO
  ASSERT_TRUE(pane->Model()->GetControls()->FindPopup("*ZKSimulationBidi", true)->IsKeywordSelected("EURO"));
  TesselSimResetCallCounts();

  ServerHold setup("CLDF_openSession", "127.0.0.13");
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(expert, kExpertUpdateSignature, 0)));
  EXPECT_FALSE(pane->Panel()->CanHandle());
  EXPECT_NE(nullptr, pane->Panel()->ProgressHandler());
  EXPECT_TRUE(IsWindowVisible(expert));
  ASSERT_TRUE(setup.WaitForHeld());
  ZKIRunPendingEvents();
  EXPECT_FALSE(pane->Panel()->CanHandle());
  EXPECT_TRUE(setup.Release());

  ASSERT_TRUE(ZKIRunEventsUntil([&] { return TwoWayReady(); }, 5000));
  EXPECT_EQ(1u, TesselSimCallCount("INIT_connect"));
  expert = ZKIFindWindow("PrismarUI");
  ASSERT_NE(nullptr, expert);
  EXPECT_TRUE(IsWindowVisible(expert));
  ControlRef simulation = dialog->valueControl(3);
  ASSERT_NE(nullptr, simulation);
  EXPECT_EQ(2, GetControl32BitValue(simulation));  // SWOP
  EXPECT_TRUE(pane->Model()->GetControls()->FindPopup("*ZKSimulationBidi", true)->IsKeywordSelected("SWOP"));
  ASSERT_EQ(noErr, ZKIPressCommand(expert, kExpertOKCommand));
}

TEST_F(PrismarTwoWayTest, SyncTowardsThePaneKeepsTheStoredTwoWayFlag) {
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.9", false));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
  EXPECT_FALSE(pane->Panel()->AddressStrip()->isBidiMode());

  TesselSimResetCallCounts();
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
  EXPECT_FALSE(pane->Panel()->AddressStrip()->isBidiMode());
  EXPECT_EQ(0u, TesselSimCallCount("INIT_connect"));
  PrismarItemList* list = pane->Data()->GetExpertColorFeaturesList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, dynamic_cast<PrismarBIDIItemList*>(list));

  // Switched on and stored: the rebuild keeps it on.
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.9", true));
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return TwoWayReady(); }, 5000));
  EXPECT_TRUE(pane->Panel()->AddressStrip()->isBidiMode());
}

namespace {

// A server whose color setup has device links: sRGB and SWOP Coated, each
// to the plain paper's profile.
std::string DeviceLinkServers() {
  return
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
      "<dict><key>Names</key><array><string>127.0.0.9</string></array>"
      "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string>"
      "</dict></array><key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
      "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>"
      "<dict><key>Key</key><string>*ZKRGBOverride</string><key>Default</key><string>SRGB</string>"
      "<key>Values</key><array><string>SRGB</string><string>ADOBE</string></array></dict>"
      "<dict><key>Key</key><string>*ZKSimulation</string><key>Default</key><string>SWOP</string>"
      "<key>Values</key><array><string>NONE</string><string>SWOP</string><string>EURO</string></array></dict>"
      "<dict><key>Key</key><string>*ZKSimSpeed</string><key>Default</key><string>FAST</string>"
      "<key>Values</key><array><string>FAST</string><string>BETR</string></array></dict>"
      "<dict><key>Key</key><string>*ZKOutProfile</string><key>Default</key><string>PLAIN</string>"
      "<key>Values</key><array><string>PLAIN</string><string>GLOSS</string></array></dict>"
      "</array><key>Profiles</key><dict><key>SRGB</key><string>p-srgb</string><key>ADOBE</key><string>p-adobe</string>"
      "<key>SWOP</key><string>p-swop</string><key>EURO</key><string>p-euro</string>"
      "<key>PLAIN</key><string>p-plain</string><key>GLOSS</key><string>p-gloss</string></dict>"
      "<key>DeviceLinks</key><array>"
      "<dict><key>Source</key><string>p-srgb</string><key>Destination</key><string>p-plain</string>"
      "<key>Name</key><string>RGB Plain</string></dict>"
      "<dict><key>Source</key><string>p-swop</string><key>Destination</key><string>p-plain</string>"
      "<key>Name</key><string>SWOP Plain</string></dict>"
      "</array></dict></array></dict></array></dict></plist>";
}

}  // namespace

TEST_F(PrismarTwoWayTest, DeviceLinkLabelsStandForTheControlsTheyHide) {
  const std::string servers = DeviceLinkServers();
  WriteFile(mDir / "links.plist", servers);
  setenv("ZKI_TESSEL_SERVERS", (mDir / "links.plist").c_str(), 1);
  WindowRef expert = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExpertDialog("127.0.0.9", &expert, "*%ZKISpecialOption *DeviceLink: True\n"));
  UI_ExpertColor* dialog = pane->Panel()->ExpertDialog();
  ControlRef rgbLabel = ZKIFindControl(expert, kExpertDeviceLinkRGBSignature, 0);
  ControlRef cmykLabel = ZKIFindControl(expert, kExpertDeviceLinkCMYKSignature, 0);
  ControlRef custom = ZKIFindControl(expert, kExpertCustomSignature, 0);
  ControlRef speed = dialog->valueControl(6);
  ASSERT_TRUE(rgbLabel && cmykLabel && custom && speed);
  // A link's label is shown with its name while the controls it replaces
  // are hidden; without a link the label goes and they come back.
  auto expectLinks = [&](const char* rgb, const char* cmyk) {
    EXPECT_EQ(rgb != nullptr, IsControlVisible(rgbLabel));
    EXPECT_EQ(rgb ? std::string("Device link in use: ") + rgb : std::string(), ZKIControlText(rgbLabel));
    EXPECT_EQ(rgb == nullptr, IsControlVisible(custom));
    EXPECT_EQ(cmyk != nullptr, IsControlVisible(cmykLabel));
    EXPECT_EQ(cmyk ? std::string("Device link in use: ") + cmyk : std::string(), ZKIControlText(cmykLabel));
    EXPECT_EQ(cmyk == nullptr, IsControlVisible(speed));
  };
  {
    SCOPED_TRACE("first open");
    expectLinks("RGB Plain", "SWOP Plain");
  }
  struct Step {
    SInt32 index;
    const char* option;
    const char* rgb;
    const char* cmyk;
  } const steps[] = {
      {3, "EURO", "RGB Plain", nullptr},
      {3, "SWOP", "RGB Plain", "SWOP Plain"},
      {1, "ADOBE", nullptr, "SWOP Plain"},
      {1, "SRGB", "RGB Plain", "SWOP Plain"},
      {4, "GLOSS", nullptr, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.option);
    ASSERT_EQ(noErr, ZKIChoosePopupItemText(dialog->valueControl(s.index), s.option));
    expectLinks(s.rgb, s.cmyk);
  }
}

// A device link's name longer than its label ends with an ellipsis: the
// label is never cut off in the middle of a character.
TEST_F(PrismarTwoWayTest, ALongDeviceLinkNameEndsWithAnEllipsis) {
  std::string servers = DeviceLinkServers();
  const std::string name = "SWOP Plain";
  servers.replace(servers.find(name), name.size(), "SWOP Coated on the plain paper of the printer's own stock");
  WriteFile(mDir / "links.plist", servers);
  setenv("ZKI_TESSEL_SERVERS", (mDir / "links.plist").c_str(), 1);
  WindowRef expert = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExpertDialog("127.0.0.9", &expert, "*%ZKISpecialOption *DeviceLink: True\n"));
  ControlRef cmykLabel = ZKIFindControl(expert, kExpertDeviceLinkCMYKSignature, 0);
  ASSERT_TRUE(cmykLabel && IsControlVisible(cmykLabel));
  std::string text = ZKIControlText(cmykLabel);
  EXPECT_EQ(0u, text.find("Device link in use: SWOP Coated")) << text;
  EXPECT_EQ(text.size() - 3, text.rfind("\u2026")) << text;
  for (const ZKIControlInfo& info : ZKIListControls(expert))
    EXPECT_FALSE(info.visible && info.cut) << info.title << info.text;
}

TEST_F(PrismarTwoWayTest, ServerOptionsUseTheDialogsTwoWayControls) {
  auto key = [](const char* keyword, const char* value, std::initializer_list<const char*> values) {
    std::string t = std::string("<dict><key>Key</key><string>") + keyword + "</string><key>Default</key><string>" +
                    value + "</string><key>Values</key><array>";
    for (const char* v : values) t += std::string("<string>") + v + "</string>";
    return t + "</array></dict>";
  };
  std::string servers =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
      "<dict><key>Names</key><array><string>127.0.0.9</string></array>"
      "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string>"
      "</dict></array><key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
      "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>" +
      key("*ZKSimSpeed", "FAST", {"FAST", "BETR", "S4X4"}) + key("*ZKSpotColors", "OFF", {"OFF", "ON"}) +
      key("*ZKPureBlack", "BLACKOFF", {"BLACKOFF", "BLACKRICHON"}) + key("*ZKBlkOverprint", "OFF", {"OFF", "ON"}) +
      key("*ZKBlkOvpCtrl", "OFF", {"OFF", "TEXTONLY"}) + "</array></dict></array></dict></array></dict></plist>";
  WriteFile(mDir / "bidi.plist", servers);
  setenv("ZKI_TESSEL_SERVERS", (mDir / "bidi.plist").c_str(), 1);
  WindowRef expert = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExpertDialog("127.0.0.9", &expert));
  auto chosen = [&](const char* keyword) {
    PPDXPopupControl* popup = pane->Model()->GetControls()->FindPopup(keyword, true);
    for (const char* k : {"FAST", "BETR", "S4X4", "OFF", "ON", "BLACKOFF", "BLACKRICHON", "TEXTONLY"})
      if (popup && popup->IsKeywordSelected(k)) return std::string(k);
    return std::string("<none>");
  };
  struct Case {
    SInt32 index;
    const char* keyword;
    SInt32 value;  // given as a user does
    const char* option;
  } const cases[] = {
      {6, "*ZKSimSpeedBidi", 3, "S4X4"},         {7, "*ZKSpotColorsBidi", 1, "ON"},
      {10, "*ZKBlkOverprintBidi", 1, "ON"},      {12, "*ZKBlkOvpCtrlBidi", 2, "TEXTONLY"},
      {8, "*ZKPureBlackBidi", 2, "BLACKRICHON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    ControlRef control = ZKIFindControl(expert, kExpertBidiSignature, c.index + 200);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(control, pane->Panel()->ExpertDialog()->valueControl(c.index));
    EXPECT_TRUE(ZKIIsControlClickable(control));
    EXPECT_FALSE(IsControlVisible(ZKIFindControl(expert, kExpertValueSignature, c.index + 200)));
    ASSERT_EQ(noErr, ZKISetValueAsUser(control, c.value));
    EXPECT_EQ(c.option, chosen(c.keyword));
  }
  // The speed buttons carry the server's options; pure black keeps its own
  // title above its popup.
  ControlRef button = nullptr;
  ASSERT_EQ(noErr, GetIndexedSubControl(ZKIFindControl(expert, kExpertBidiSignature, 206), 2, &button));
  EXPECT_EQ("BETR", ZKIControlTitle(button));
  EXPECT_TRUE(IsControlVisible(ZKIFindControl(expert, kExpertValueSignature, 108)));
}

// The sample printer's server (the demo's) has a color setup: with two-way
// on, the expert dialog shows the server's options, and more of them than
// the PPD alone gives, and the job hands the server's choices to the
// printer.
TEST_F(PrismarTwoWayTest, TheSampleServerGivesItsColorOptions) {
  setenv("ZKI_TESSEL_SERVERS", (std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist").c_str(), 1);
  std::map<bool, std::vector<std::string>> shown;  // "index title" of each option shown
  for (bool twoWay : {false, true}) {
    SCOPED_TRACE(twoWay ? "two-way" : "PPD");
    ASSERT_NO_FATAL_FAILURE(OpenSample("tovak-status", twoWay));
    ASSERT_NE(nullptr, ShowExpert());
    UI_ExpertColor* dialog = pane->Panel()->ExpertDialog();
    for (SInt32 i = 1; i <= 18; ++i) {
      ControlRef value = dialog->valueControl(i);
      if (!value || !IsControlVisible(value)) continue;
      ControlRef title = dialog->titleControl(i);
      shown[twoWay].push_back(std::to_string(i) + " " + (title != value ? ZKIControlText(title) : ""));
    }
    ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));
    pane.reset();
  }
  EXPECT_EQ(shown[false], (std::vector<std::string>{"1 RGB Source:", "3 CMYK Simulation:", "6 Simulation Method:",
                                                      "10 Black Overprint", "14 Gamma:", "15 White Point:"}));
  EXPECT_EQ(shown[true], (std::vector<std::string>{"1 RGB Source:", "3 CMYK Simulation:", "4 Output Profile:",
                                                     "6 Simulation Method", "10 ", "14 Gamma:", "15 White Point:"}));

  // The server's profile, chosen in the dialog, goes to the printer.
  ASSERT_NO_FATAL_FAILURE(OpenSample("tovak-status", true));
  WindowRef expert = ShowExpert();
  ASSERT_NE(nullptr, expert);
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(pane->Panel()->ExpertDialog()->valueControl(4), "Glossy Paper"));
  ASSERT_EQ(noErr, ZKIPressCommand(expert, kExpertOKCommand));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  bool sent = false;
  for (const Fragment& f : fragments)
    sent |= f.bytes.find("{ pop (*ZKOutProfile) (GLOSS) XJXsetDynamicOption } if") != std::string::npos;
  EXPECT_TRUE(sent);
}
