// The expert features: the two-way list from a (simulated) server, its
// PostScript, the background fetch and the error texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Controls/PPDXPopupControl.h"
#include "ExpertColorFeatures.h"
#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "JobTicket.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "TesselSDK/TesselSimulator.h"
#include "ZKIJobTicket.h"
#include "core_support.h"
#include "zki_server_hold.h"

using namespace prismar_core_test;

namespace {

std::string Server(const std::string& address, const std::string& feature, const std::string& calls) {
  return "<dict><key>Names</key><array><string>" + address +
         "</string></array>"
         "<key>Features</key><array><dict><key>Name</key><string>" + feature +
         "</string><key>Value</key><string>1</string></dict></array>" + calls +
         "<key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
         "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>"
         "<dict><key>Key</key><string>*ZKSimulation</string><key>Default</key><string>SWOP</string>"
         " <key>Values</key><array><string>NONE</string><string>SWOP</string><string>EURO</string></array></dict>"
         "<dict><key>Key</key><string>*ZKOutProfile</string><key>Default</key><string>DEFAULT_MEDIA</string>"
         " <key>Values</key><array><string>DEFAULT_MEDIA</string><string>PROF1</string></array></dict>"
         "<dict><key>Key</key><string>*ZKSimSpeed</string><key>Default</key><string>BETR</string>"
         " <key>Values</key><array><string>FAST</string><string>BETR</string></array></dict>"
         "<dict><key>Key</key><string>*ZKRGBOverride</string><key>Default</key><string>SRGB</string>"
         " <key>Values</key><array><string>SRGB</string><string>ADOBE</string></array></dict>"
         "<dict><key>Key</key><string>*ZKPureBlack</string><key>Default</key><string>ON</string>"
         " <key>Values</key><array><string>ON</string><string>OFF</string></array></dict>"
         "</array></dict></array></dict>";
}

class PrismarFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS"}) {
      const char* value = getenv(name);
      mOldEnv.push_back(value ? value : "");
    }
    std::string servers =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>" +
        Server("127.0.0.9", "Prismar", "") + Server("127.0.0.10", "Statra", "") + Server("127.0.0.11", "Prismar", "") +
        Server("127.0.0.12", "Prismar",
               "<key>Calls</key><dict><key>INIT_connect</key><dict><key>Status</key><integer>1</integer></dict></dict>") +
        "</array></dict></plist>";
    mServers = mDir.path() + "/servers.plist";
    WriteFile(mServers, servers);
    setenv("ZKI_TESSEL_SERVERS", mServers.c_str(), 1);
    setenv("ZKI_TESSEL_TIMEOUT_MS", "2000", 1);
    const char* message = nullptr;
    ASSERT_TRUE(TesselSimCheckServerList(&message)) << message;
    mSessions = TesselSimOpenSessions();
  }
  void TearDown() override {
    EXPECT_EQ(TesselSimOpenSessions(), mSessions);
    EXPECT_EQ(TesselSimOpenConnections(), 0);
    const char* names[] = {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS"};
    for (size_t i = 0; i < mOldEnv.size(); ++i) {
      if (mOldEnv[i].empty())
        unsetenv(names[i]);
      else
        setenv(names[i], mOldEnv[i].c_str(), 1);
    }
  }

  TempDir mDir;
  std::string mServers;
  SInt32 mSessions = 0;
  std::vector<std::string> mOldEnv;
};

std::vector<std::string> FeatureKeywords(PrismarItemList* list) {
  std::vector<std::string> out;
  for (PrismarItem* item = list ? list->firstItem() : nullptr; item; item = PrismarItemList::nextItem(item))
    out.push_back(item->getFeatureKeyword() ? item->getFeatureKeyword() : "<no keyword>");
  return out;
}

TEST_F(PrismarFetchTest, TwoWayListAddsTheServersOptionsAndWritesTheirBlocks) {
  TestModel model(StandardPPD());
  ExpertColorFeatures features(model.get(), true, "127.0.0.9", true, false, nullptr);
  ASSERT_TRUE(features.isValid()) << features.getPrismarErr();
  PrismarItemList* list = features.getExpertColorFeatures();
  ASSERT_NE(dynamic_cast<PrismarBIDIItemList*>(list), nullptr);
  EXPECT_EQ(FeatureKeywords(list), (std::vector<std::string>{"*ZKOutProfile", "*ZKPureBlack", "*ZKRGBOverride",
                                                             "*ZKSimSpeed", "*ZKSimulation"}));
  EXPECT_NE(model->GetControls()->FindPopup("*ZKSimulationBidi", true), nullptr);

  // Output as the pane writes it: the item without a PPD counterpart gives
  // no code, and the items after it still go out.
  TestSession session(model.path());
  PrintSettingsTicket settings(session);
  ZKIJobTicket ticket(&settings, kPrismarIdentity.dataFileKey);
  std::vector<std::string> heads;
  for (;;) {
    long size = features.getPostscriptFeatureData(nullptr, 0, false);
    if (size == 0) {
      if (!features.CurrentExpertColorItem()) break;
      continue;
    }
    ASSERT_LT(size, 0);
    std::string block(static_cast<size_t>(-size), '\0');
    ASSERT_EQ(features.getPostscriptFeatureData(reinterpret_cast<unsigned char*>(&block[0]),
                                                static_cast<int>(-size), true),
              -size);
    heads.push_back(block.substr(0, block.find('\n')) + "|" +
                    (block.find("XJXsetDynamicOption } if") != std::string::npos ? "dynamic" : "ppd"));
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"%%BeginFeature: *ZKOutProfile DEFAULT_MEDIA|ppd",
                                             "%%BeginFeature: *ZKRGBOverride SRGB|dynamic",
                                             "%%BeginFeature: *ZKSimSpeed BETR|ppd",
                                             "%%BeginFeature: *ZKSimulation SWOP|dynamic"}));
  // The PPD's own control keeps its own choice.
  EXPECT_EQ(model->GetControls()->FindPopup("*ZKSimSpeed", true)->GetValue(), 1);

  // A second fetch finds the "Bidi" options and reconciles them.
  PrismarPPDItem* speed = dynamic_cast<PrismarPPDItem*>(list->findByKeyword("*ZKSimSpeed"));
  ASSERT_NE(speed, nullptr);
  speed->setValue(1);
  PrismarItemList* again = features.refreshFeatures(nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(FeatureKeywords(again).size(), 5u);
  EXPECT_EQ(model->GetControls()->FindPopup("*ZKSimSpeedBidi", true)->GetValue(), 1);
}

TEST_F(PrismarFetchTest, TwoWayOptionsGoIntoTheColorGroupThePPDHas) {
  TestModel model(ColorHead("TPColor") +
                  Popup("ZKColorMode", "Print Mode", {"CMYK/Standard Color", "GRAY/Grayscale"}, "TPColor") +
                  Popup("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated", "NONE/None"}, "TPColor"));
  ExpertColorFeatures features(model.get(), true, "127.0.0.9", true, false, nullptr);
  ASSERT_TRUE(features.isValid()) << features.getPrismarErr();
  EXPECT_EQ(FeatureKeywords(features.getExpertColorFeatures()).size(), 5u);
  PPDXRollDown* group = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("TPColor", true));
  ASSERT_NE(group, nullptr);
  PPDXPopupControl* simulation = model->GetControls()->FindPopup("*ZKSimulationBidi", true);
  ASSERT_NE(simulation, nullptr);
  EXPECT_EQ(simulation->GetParent(), group);

  // Every later fetch finds them there and reconciles them: the model does
  // not grow.
  UInt32 controls = model->GetControls()->Size();
  for (int fetch = 0; fetch < 2; ++fetch) {
    ASSERT_NE(features.refreshFeatures(nullptr), nullptr);
    EXPECT_EQ(model->GetControls()->Size(), controls);
    EXPECT_EQ(FeatureKeywords(features.getExpertColorFeatures()).size(), 5u);
  }
}

TEST_F(PrismarFetchTest, ServerWithoutPrismarGivesErrorSix) {
  TestModel model(StandardPPD());
  PrismarProgressHandler handler(nullptr, nullptr);
  ExpertColorFeatures features(model.get(), true, "127.0.0.10", false, true, &handler);
  features.getExpertColorFeaturesAsync(nullptr);
  features.waitForFetch();
  EXPECT_FALSE(features.isValid());
  EXPECT_EQ(features.getExpertColorFeatures(), nullptr);
  // The worker's error reaches the features even without a window.
  EXPECT_EQ(handler.getError(), 6u);
  EXPECT_EQ(features.getPrismarErr(), 6u);
}

TEST_F(PrismarFetchTest, BackgroundFetchHidesTheListWhileItRuns) {
  TestModel model(StandardPPD());
  PrismarProgressHandler handler(nullptr, nullptr);
  TesselSimResetCallCounts();
  // The server keeps the fetch in its connect until the test lets it go.
  ServerHold connect("INIT_connect");
  ExpertColorFeatures features(model.get(), true, "127.0.0.11", false, true, &handler);
  EXPECT_EQ(features.getExpertColorFeaturesAsync(nullptr), 0);
  EXPECT_TRUE(features.fetchIsRunning());
  EXPECT_EQ(features.getExpertColorFeatures(), nullptr);
  EXPECT_FALSE(features.isValid());
  EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), 0);
  EXPECT_EQ(features.getExpertColorFeaturesAsync(nullptr), 0);  // one at a time
  ASSERT_TRUE(connect.WaitForHeld());
  EXPECT_TRUE(features.fetchIsRunning());
  EXPECT_TRUE(connect.Release());
  features.waitForFetch();
  EXPECT_FALSE(features.fetchIsRunning());
  ASSERT_TRUE(features.isValid());
  EXPECT_EQ(FeatureKeywords(features.getExpertColorFeatures()).size(), 5u);
  // Every worker has ended: the one fetch connected once.
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  EXPECT_EQ(TesselSimCallCount("INIT_connect"), 1u);
}

TEST_F(PrismarFetchTest, RequestsNeverWaitAndOtherSettingsLetTheRunningFetchGo) {
  TestModel model(StandardPPD());
  PrismarProgressHandler handler(nullptr, nullptr);
  // Every server keeps each fetch in its connect until the test lets it go.
  ServerHold connect("INIT_connect");
  ExpertColorFeatures features(model.get(), true, "127.0.0.11", false, true, &handler);
  features.updatePrismarSettings(nullptr, true, "127.0.0.11", true);
  ASSERT_TRUE(connect.WaitForHeld());
  // The same again: the fetch under way serves.
  features.updatePrismarSettings(nullptr, true, "127.0.0.11", true);
  EXPECT_TRUE(features.fetchIsRunning());
  EXPECT_FALSE(handler.isCancelled());
  // Others: each lets the fetch under way go and starts at once; the PPD's
  // own list among them.
  features.updatePrismarSettings(nullptr, true, "127.0.0.9", true);
  features.updatePrismarSettings(nullptr, false, nullptr, true);
  features.updatePrismarSettings(nullptr, true, "127.0.0.11", true);
  features.updatePrismarSettings(nullptr, true, "127.0.0.9", true);
  EXPECT_TRUE(features.fetchIsRunning());
  EXPECT_FALSE(handler.isCancelled());
  EXPECT_EQ(features.getExpertColorFeatures(), nullptr);
  // None of it waited for a fetch: the first one is held in its connect
  // still.
  EXPECT_GE(connect.Held(), 1u);
  EXPECT_TRUE(connect.Release());

  // The last one's list comes; the fetches let go end on their own.
  features.waitForFetch();
  EXPECT_FALSE(features.fetchIsRunning());
  ASSERT_TRUE(features.isValid()) << features.getPrismarErr();
  EXPECT_NE(dynamic_cast<PrismarBIDIItemList*>(features.getExpertColorFeatures()), nullptr);
  EXPECT_STREQ(features.getServerName(), "127.0.0.9");
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  // A request with the settings of a finished fetch fetches again.
  TesselSimResetCallCounts();
  features.updatePrismarSettings(nullptr, true, "127.0.0.9", true);
  features.waitForFetch();
  EXPECT_EQ(TesselSimCallCount("INIT_connect"), 1u);
}

// A fetch that failed to connect (error 4) posted its error event; a newer
// fetch starts before the main thread handles it. That event is no error
// of the newer fetch, which ends without one.
TEST_F(PrismarFetchTest, ErrorEventArrivingLateIsNotTheErrorOfANewerFetch) {
  ZKIResetToolbox();
  WindowRef window = nullptr;
  Rect bounds = {100, 100, 400, 500}, place = {10, 10, 26, 26};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window), noErr);
  ControlRef arrows = nullptr;
  ASSERT_EQ(CreateUserPaneControl(window, &place, 0, &arrows), noErr);
  ControlID id = {kPrismarArrowsSignature, 0};
  SetControlID(arrows, &id);
  {
    TestModel model(StandardPPD());
    PrismarProgressHandler handler(window, nullptr);
    ASSERT_NE(handler.getArrows(), nullptr);
    ExpertColorFeatures features(model.get(), true, "127.0.0.12", true, true, &handler);
    features.waitForFetch();
    EXPECT_EQ(features.getPrismarErr(), 4u);
    // The newer fetch is held in its connect while the old event is
    // handled.
    ServerHold connect("INIT_connect", "127.0.0.11");
    features.updatePrismarSettings(nullptr, true, "127.0.0.11", true);
    EXPECT_TRUE(features.fetchIsRunning());
    ASSERT_TRUE(connect.WaitForHeld());
    ZKIRunPendingEvents();
    EXPECT_TRUE(features.fetchIsRunning());
    EXPECT_TRUE(connect.Release());
    features.waitForFetch();
    EXPECT_EQ(features.getPrismarErr(), 0u);
    EXPECT_TRUE(features.isValid());
    ZKIRunPendingEvents();
  }
  DisposeWindow(window);
  ZKIResetToolbox();
}

// The features or the pane's data model go while the server keeps the
// fetch waiting: in its connect (answering or unreachable), or in its
// device-link session after the fetch has put the server's options into the
// model. The call returns while the server still holds the worker; the
// progress handler and the test's model reference go too, and only then is
// the worker let on: it ends on its own with what it holds, without
// touching them (AddressSanitizer would tell).
TEST_F(PrismarFetchTest, GoingWhileTheServerKeepsTheFetchWaitingNeverWaits) {
  setenv("ZKI_TESSEL_TIMEOUT_MS", "100", 1);
  TempDir home;
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.path().c_str(), 1);
  struct Case {
    const char* what;
    const char* server;
    const char* waitingIn;  // the call the worker waits in when it goes
    bool dataModel;         // the pane's data model goes, else the features
  };
  for (const Case& c : {Case{"connect", "127.0.0.9", "INIT_connect", false},
                        Case{"unreachable server", "127.0.0.77", "INIT_connect", false},
                        Case{"device-link session", "127.0.0.9", "COLR_openSession", false},
                        Case{"unreachable server, data model", "127.0.0.77", "INIT_connect", true}}) {
    SCOPED_TRACE(c.what);
    TesselSimResetCallCounts();
    ServerHold hold(c.waitingIn, c.server);
    auto model = std::make_unique<TestModel>(StandardPPD());
    auto handler = std::make_unique<PrismarProgressHandler>(nullptr, nullptr);
    std::unique_ptr<ExpertColorFeatures> features;
    std::unique_ptr<PrismarData> data;
    TestSession session(model->path());
    PrintSettingsTicket settings(session);
    ZKIJobTicket ticket(&settings, kPrismarIdentity.dataFileKey);
    if (c.dataModel)
      data.reset(new PrismarData(session, model->get(), ticket, true, c.server));
    else
      features.reset(new ExpertColorFeatures(model->get(), true, c.server, true, true, handler.get()));
    ASSERT_TRUE(hold.WaitForHeld());

    features.reset();
    data.reset();
    handler.reset();
    model->Drop();
    // All of it went while the worker was held on the server.
    EXPECT_EQ(hold.Held(), 1u);
    EXPECT_TRUE(hold.Release());

    // The worker ends on its own and closes its server connection (a list
    // it made goes with it); then it is joined and deleted.
    EXPECT_TRUE(WaitUntil([] { return TesselSimOpenConnections() == 0; }));
    EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  }
  setenv("HOME", oldHome.c_str(), 1);
}

// Every option of the model read and set again, as the main thread does
// when it writes the job or the dialog changes an option.
void UseEveryOption(ZKIPPD& model) {
  PointerList& all = model.GetControls()->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(*it));
    if (!popup) continue;
    for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem()) {
    }
    popup->SetValue(popup->GetValue());
  }
}

bool HasLine(const std::vector<Fragment>& fragments, SInt32 site, const std::string& head) {
  for (const Fragment& f : fragments)
    if (f.site == site && f.bytes.compare(0, head.size(), head) == 0) return true;
  return false;
}

// The job, the summary, switching two-way off and another printer never
// wait for a fetch that the server keeps waiting: in its connect
// (unreachable), or in its device-link session, when the server's options
// are in the model already. Each returns while the server still holds the
// worker. The fetch is let go, and the data model goes on with the model as
// it stands (with two-way off, with the PPD's own expert options, whose
// list asks no server). Let on, the worker ends on its own and touches the
// model no more, while the main thread uses it (no look-up of the options'
// profiles for its device links; ThreadSanitizer watches the rest).
TEST_F(PrismarFetchTest, JobSummaryAndOtherSettingsNeverWaitForTheServer) {
  setenv("ZKI_TESSEL_TIMEOUT_MS", "100", 1);
  TempDir home;
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.path().c_str(), 1);
  struct Server {
    const char* what;
    const char* address;
    const char* waitingIn;
  };
  for (const Server& server : {Server{"unreachable", "127.0.0.77", "INIT_connect"},
                               Server{"device-link session", "127.0.0.9", "COLR_openSession"}}) {
    for (std::string action : {"job", "summary", "two-way off", "another printer"}) {
      SCOPED_TRACE(std::string(server.what) + ", " + action);
      TesselSimResetCallCounts();
      ServerHold hold(server.waitingIn, server.address);
      TestModel model(StandardPPD());
      TestModel other(StandardPPD());
      TestSession session(model.path());
      PrintSettingsTicket settings(session);
      ZKIJobTicket ticket(&settings, kPrismarIdentity.dataFileKey);
      PrismarData data(session, model.get(), ticket, true, server.address);
      ASSERT_TRUE(data.Valid());
      data.SetPrintModeTitle(CFSTR("Print Mode"));
      data.SetColorModeValue(CFSTR("Standard Color"), kColorModeValueStandard);
      ASSERT_TRUE(hold.WaitForHeld());

      std::vector<std::string> summary;
      if (action == "job") {
        EXPECT_EQ(data.OutPostscriptData(ticket), 0);
      } else if (action == "summary") {
        CFMutableStringRef title = CFStringCreateMutable(nullptr, 0);
        CFMutableStringRef value = CFStringCreateMutable(nullptr, 0);
        bool more = false;
        while (data.GetSummaryLine(title, value, more) == 1) summary.push_back(Text(title) + ": " + Text(value));
        CFRelease(title);
        CFRelease(value);
      } else if (action == "two-way off") {
        data.UpdateSettings(nullptr, false, nullptr, true);
      } else {
        data.UpdateSettings(other.get(), false, nullptr, false);
      }
      // Back while the worker is held on the server.
      EXPECT_EQ(hold.Held(), 1u);
      // Only the PPD's own list may be on its way.
      if (action != "two-way off") {
        EXPECT_FALSE(data.GetExpertColorFeatures()->fetchIsRunning());
      }

      if (action == "summary") {
        ASSERT_FALSE(summary.empty());
        EXPECT_EQ(summary[0], "Print Mode: Standard Color");
      }
      // The job as it stands now: the color mode and the pane's options,
      // none of the server's; the PPD's expert options with two-way off.
      ZKIJobTicket job(&settings, kPrismarIdentity.dataFileKey);
      EXPECT_EQ(data.OutPostscriptData(job), 0);
      std::vector<Fragment> out = FragmentsOf(job.Fragments());
      EXPECT_TRUE(HasLine(out, -9, "*ZKColorMode"));
      EXPECT_TRUE(HasLine(out, 81, "%%BeginFeature: *ZKColorMode CMYK"));
      EXPECT_TRUE(HasLine(out, 81, "%%BeginFeature: *ZKBrightness Normal"));
      EXPECT_EQ(HasLine(out, 81, "%%BeginFeature: *ZKSimulation SWOP"), action == "two-way off");
      for (const Fragment& f : out) EXPECT_EQ(f.bytes.find("XJXsetDynamicOption"), std::string::npos);
      // The worker let on while the main thread uses the model.
      EXPECT_TRUE(hold.Release());
      UseEveryOption(*model);

      EXPECT_TRUE(WaitUntil([] { return TesselSimOpenConnections() == 0; }));
      EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
      EXPECT_EQ(TesselSimCallCount("ICCM_mapDescriptionToProfile"), 0u);
    }
  }
  setenv("HOME", oldHome.c_str(), 1);
}

// A worker copies the server name it is given when it is made: the name
// its pane holds may change (or go) at once, before the worker has run.
TEST_F(PrismarFetchTest, TheWorkerFetchesFromTheServerNamedWhenItWasMade) {
  TestModel model(StandardPPD());
  char paneName[32] = "127.0.0.9";
  ExpertColorFeaturesThread worker(model.get(), paneName, nullptr);
  // The pane's name overwritten before the worker runs: a server without
  // the color feature.
  std::snprintf(paneName, sizeof paneName, "%s", "127.0.0.10");
  ASSERT_EQ(worker.run(), 0);
  worker.join(nullptr);
  PrismarItemList* list = nullptr;
  UInt32 error = 0;
  ASSERT_TRUE(worker.takeResult(list, error));
  std::unique_ptr<PrismarItemList> owned(list);
  EXPECT_EQ(error, 0u);
  PrismarBIDIItemList* twoWay = dynamic_cast<PrismarBIDIItemList*>(list);
  ASSERT_NE(twoWay, nullptr);
  EXPECT_STREQ(twoWay->getServerName(), "127.0.0.9");
}

TEST(PrismarErrorTexts, CodesWithoutAKeyHaveNoText) {
  EXPECT_EQ(PrismarErrors::PrismarErrorString(101ul), nullptr);
  EXPECT_EQ(PrismarErrors::PrismarErrorString(25ul), nullptr);
  PrismarErrors::ReportPrismarError(101, nullptr);  // no alert, no crash
  EXPECT_STREQ(PrismarErrorKey(6), "kPrismarNotSupportedErr");
  EXPECT_STREQ(PrismarErrorKey(1001), "kPrismarUserCancelErr");
  EXPECT_EQ(PrismarErrorKey(1000), nullptr);
}

}  // namespace
