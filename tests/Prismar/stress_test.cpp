// The color pane's workers let go at random points: over many pane lives a
// driver picks, from a fixed seed, what the user does next (open, close,
// two-way on and off, the expert dialog's Update and OK, a new address,
// Print, the summary, another printer, a pane option, delete) while the
// pane's fetches ask a server that answers, one that refuses the
// connection, or one that takes its time: a server whose calls the driver
// holds (zki_server_hold.h) and lets on a step at a time. Nothing may wait
// for a held worker, and once every worker is let on, each ends, goes, and
// leaves no connection. Built for ThreadSanitizer: a worker that touches the
// model outside its owner's lock while the main thread uses it is a report.
// The slow server holds every fetch before its last call, so that the
// driver can let a worker on and let it go as it starts on the model.
//
// The lives are split over twenty seeds, one test each, so that no test
// runs long on a busy machine. The driver never waits on time and never spins:
// it waits for a held call only where one surely comes. A hold is no
// synchronisation a race detector sees (the worker waits at the very start
// of the call): whatever the product leaves unguarded is a report whether
// or not the accesses meet in time, as the focused test after the driver
// shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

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

// Addresses, not host names: no name look-up on the way.
const char kAnswers[] = "127.0.0.51";
const char kSlow[] = "127.0.0.52";
// The slow server by another of its names: an address confirmed that
// differs from the one asked, so that a fetch from it always starts anew.
const char kSlowToo[] = "127.0.0.62";
const char kRefuses[] = "127.0.0.53";
const char kOther[] = "127.0.0.54";
// Has the color feature and the device but no options of its own: its
// fetch adds nothing to the model.
const char kBare[] = "127.0.0.55";
// The last server call of a fetch before it copies the server's options
// into the model.
const char kLastCall[] = "CLDF_closeSession";

std::string Key(const std::string& key, const std::vector<std::string>& values) {
  std::string t = "<dict><key>Key</key><string>" + key + "</string><key>Default</key><string>" + values.front() +
                  "</string><key>Values</key><array>";
  for (const std::string& v : values) t += "<string>" + v + "</string>";
  return t + "</array></dict>";
}

// A server with the sample printer's color setup, its profiles and a device
// link; calls gives the server's "Calls".
std::string Server(const std::string& name, const std::string& calls = std::string(),
                   const std::string& moreKeys = std::string()) {
  return "<dict><key>Names</key><array><string>" + name +
         "</string></array>"
         "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key>"
         "<string>1</string></dict></array>" +
         calls +
         "<key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
         "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>" +
         Key("*ZKRGBOverride", {"SRGB", "ADOBE", "NONE"}) + Key("*ZKSimulation", {"SWOP", "NONE", "EURO"}) +
         Key("*ZKSimSpeed", {"FAST", "BETR"}) + Key("*ZKOutProfile", {"PLAIN", "GLOSS"}) +
         Key("*ZKBlkOverprint", {"OFF", "ON"}) + moreKeys +
         "</array><key>Profiles</key><dict><key>SWOP</key><string>zk-swop</string><key>GLOSS</key>"
         "<string>zk-gloss</string><key>PLAIN</key><string>zk-plain</string></dict>"
         "<key>DeviceLinks</key><array><dict><key>Source</key><string>zk-swop</string><key>Destination</key>"
         "<string>zk-gloss</string><key>Name</key><string>SWOP to Glossy</string></dict></array>"
         "</dict></array></dict>";
}

std::string Servers() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>" +
         Server(kAnswers) +
         // More options than the others. (A fetch adds a server's options
         // only to a model without any yet; on a model that has some it
         // rebuilds those the server has too.)
         Server(std::string(kSlow) + "</string><string>" + kSlowToo, std::string(),
                Key("*ZKSpotColors", {"OFF", "ON"}) + Key("*ZKPureBlack", {"OFF", "ON", "AUTO"}) +
                    Key("*ZKBlkOvpCtrl", {"OFF", "ON"}) + Key("*ZKProofProfile", {"NONE", "SWOP", "EURO"})) +
         // Options of its own, which its fetch adds to a model without the
         // server's options yet.
         Server(kOther, std::string(),
                Key("*ZKPaperSim", {"OFF", "ON"}) + Key("*ZKBlkOvpStyle", {"A", "B", "C"}) +
                    Key("*ZKRGBSep", {"ONE", "TWO"})) +
         "<dict><key>Names</key><array><string>" + kBare +
         "</string></array><key>Features</key><array><dict><key>Name</key><string>Prismar</string>"
         "<key>Value</key><string>1</string></dict></array><key>Devices</key><array><dict><key>Name</key>"
         "<string>p-0</string><key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array/>"
         "</dict></array></dict>" +
         Server(kRefuses,
                "<key>Calls</key><dict><key>INIT_connect</key><dict><key>Status</key><integer>1</integer>"
                "</dict></dict>") +
         "</array></dict></plist>";
}

// The server that takes its time: while it holds, each call of the chosen
// names that a worker makes to it waits until the driver lets the waiting
// calls on (step), so that a fetch moves on a call at a time, at the
// driver's steps.
class SlowServer {
 public:
  // A life lasts far less: a hold that runs out is a worker waited for.
  static constexpr UInt32 kLimitMilliseconds = 60000;

  ~SlowServer() { openAll(); }
  void holdCalls(const std::set<std::string>& functions) {
    openAll();
    for (const std::string& f : functions) mHolds[f].reset(new ServerHold(f.c_str(), kSlow, kLimitMilliseconds));
  }
  void step() {
    for (auto& h : mHolds) h.second->LetOn();
  }
  // Workers waiting in a call of that name.
  UInt32 waitingIn(const std::string& function) {
    auto h = mHolds.find(function);
    return h == mHolds.end() ? 0 : h->second->Held();
  }
  // Waits until n workers wait in a call of that name.
  bool waitFor(const std::string& function, UInt32 n) {
    auto h = mHolds.find(function);
    return h != mHolds.end() && h->second->WaitForHeld(n);
  }
  // Every worker let on, and the later calls held no more.
  void openAll() {
    for (auto& h : mHolds) EXPECT_TRUE(h.second->Release()) << h.first << " was held until the hold ran out";
    mHolds.clear();
  }

 private:
  std::map<std::string, std::unique_ptr<ServerHold>> mHolds;
};

class PrismarStressTest : public SampleTwoWayTest {};

// The driver's lives under one seed each.
class PrismarStressLives : public PrismarStressTest, public ::testing::WithParamInterface<unsigned> {};

}  // namespace

TEST_P(PrismarStressLives, WorkersLetGoAtRandomPointsTouchNothingOfThePanesAndEndOnTheirOwn) {
  WriteFile(mHome / "servers.plist", Servers());
  mEnv.set("ZKI_TESSEL_SERVERS", mHome / "servers.plist");
  SlowServer slow;
  std::mt19937 random(GetParam());
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const char* const servers[] = {kAnswers, kSlow, kRefuses, kOther};
  const char* const slowCalls[] = {"INIT_connect",     "DEV_getPrettyDeviceNameList", "LOCL_openSession",
                                   "CLDF_openSession", "CLDF_getNextValue",           "COLR_openSession",
                                   "ICCM_doesDeviceLinkProfileExist"};
  const int kLives = 3;
  const int kSteps = 30;
  std::string otherPPD = dir / "other.ppd";
  WriteFile(otherPPD, SamplePPD());
  TestSession other(otherPPD);

  for (int life = 0; life < kLives; ++life) {
    SCOPED_TRACE("life " + std::to_string(life));
    std::set<std::string> held;
    for (const char* call : slowCalls)
      if (pick(5) == 0) held.insert(call);
    // The last call before a fetch works on the model: the driver lets a
    // worker go just as it starts that work.
    held.insert(kLastCall);
    slow.holdCalls(held);
    // The slow server for half the lives; two-way stored on for most.
    unsigned slowLife = pick(2), server = pick(4), twoWay = pick(4);
    ASSERT_NO_FATAL_FAILURE(ListPrinter(slowLife ? kSlow : servers[server], twoWay != 0));
    MakeSession(SamplePPD());
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    bool open = true;

    // One user action (choice picks among its variants); false when the
    // pane's entry failed.
    auto act = [&](unsigned action, unsigned choice) {
      WindowRef expert = ZKIFindWindow("PrismarUI");
      bool expertShown = expert && IsWindowVisible(expert);
      switch (action) {
        case 0:
          if ((open ? pane->Close() : pane->Open()) != noErr) return false;
          open = !open;
          break;
        case 1:
          if (open) ZKIClick(ZKIFindControl(window, kBidiCheckBoxSignature, kIPAddressPanelControlID));
          break;
        case 2:
          if (open) ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, kPrismarSettingsButtonID));
          break;
        case 3:
          if (expertShown) ZKIClick(ZKIFindControl(expert, kExpertUpdateSignature, 0));
          break;
        case 4:
          if (expertShown) ZKIPressCommand(expert, choice % 2 ? kExpertOKCommand : kExpertCancelCommand);
          break;
        case 5:
          if (open) {
            AnswerAddressDialog(kHICommandOK, servers[choice % 4]);
            ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID));
          }
          break;
        case 6:
          if (pane->Sync(session->get(), false) != noErr) return false;
          break;
        case 7: {
          CFArrayRef titles = nullptr, values = nullptr;
          if (pane->GetSummaryText(&titles, &values) != noErr) return false;
          if (titles) CFRelease(titles);
          if (values) CFRelease(values);
          break;
        }
        case 8:
          // Another printer (with the same PPD), or the same one again.
          if (pane->Sync(choice % 2 ? other.get() : session->get(), true) != noErr) return false;
          break;
        case 9:
          if (open)
            ZKIChoosePopupItem(ZKIFindControl(window, kPrismarPaneControlSignature, 103),
                               static_cast<MenuItemIndex>(1 + choice % 2));
          break;
        case 10:
          if (expertShown)
            ZKIChoosePopupItem(ZKIFindControl(expert, kExpertValueSignature, 203),
                               static_cast<MenuItemIndex>(1 + choice % 3));
          break;
        default:
          ZKIRunPendingEvents();
          break;
      }
      return true;
    };
    // What lets a fetch under way go: closing the pane, two-way switched, a
    // new address, Print, the summary, another printer.
    const unsigned letGo[] = {0, 1, 5, 6, 7, 8};

    for (int step = 0; step < kSteps; ++step) {
      // The same draws every step, whatever the pane's state makes of them.
      unsigned action = pick(15);
      unsigned choice = static_cast<unsigned>(random());
      unsigned next = letGo[pick(6)];
      unsigned nextChoice = static_cast<unsigned>(random());
      SCOPED_TRACE("step " + std::to_string(step));
      if (action == 11 && slow.waitingIn(kLastCall) == 0) {
        // The slow server lets its waiting calls on, and the user acts at
        // once or later.
        slow.step();
        if (choice % 2) {
          ASSERT_TRUE(act(next, nextChoice));
        }
      } else if (action == 11 || action == 13) {
        if (action == 13 && open) {
          // A fetch from the slow server that runs on to its last call:
          // two-way on, the slow server's address confirmed.
          slow.holdCalls({kLastCall});
          slow.step();
          if (!pane->Panel()->AddressStrip()->isBidiMode()) {
            ZKIClick(ZKIFindControl(window, kBidiCheckBoxSignature, kIPAddressPanelControlID));
            ZKIRunPendingEvents();
          }
          char const* asked = pane->Panel()->GetHostName();
          const std::string confirmed = asked && std::string(asked) == kSlow ? kSlowToo : kSlow;
          // The server the fetch under way asks ("" for none, or for the
          // PPD's own list).
          auto fetching = [&] {
            ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
            char const* name = features && features->fetchIsRunning() ? features->getServerName() : nullptr;
            return std::string(name ? name : "");
          };
          const std::string before = fetching();
          AnswerAddressDialog(kHICommandOK, confirmed);
          ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID));
          // Only a fetch from the slow server that the address started
          // surely runs on to its last call, nothing else held. The pane
          // fetches on a new address only with options at hand or a fetch
          // under way, and may start none; with two-way off (a fetch that
          // failed, from a server that refused, switches it off) it fetches
          // the PPD's own list, which asks no server; and a fetch under way
          // that already asked that address is kept, maybe past that call.
          // Any of these may be running yet, or over, as the driver looks.
          if (fetching() == confirmed && before != confirmed) {
            ASSERT_TRUE(slow.waitFor(kLastCall, 1));
          }
          slow.holdCalls(held);
        }
        if (slow.waitingIn(kLastCall) == 0) continue;
        // A worker about to copy the server's options into the model is let
        // on and let go as it does that work, or before it, or after: the
        // user acts at once.
        slow.step();
        // Half the time the server with options of its own, whose fetch
        // writes the model while the one let go may still be on it.
        if (nextChoice % 2 == 0) {
          ASSERT_TRUE(act(5, 3));
        } else {
          ASSERT_TRUE(act(next, nextChoice));
        }
      } else if (action == 12) {
        // A new fetch (two-way switched, or Update), let go at once.
        ASSERT_TRUE(act(choice % 2 ? 1 : 3, choice));
        ZKIRunPendingEvents();
        ASSERT_TRUE(act(next, nextChoice));
      } else {
        ASSERT_TRUE(act(action, choice));
      }
    }

    unsigned closeFirst = pick(2);
    if (open && closeFirst) {
      EXPECT_EQ(noErr, pane->Close());
    }
    ASSERT_NO_FATAL_FAILURE(NextPane());
    // Every worker let on: each ends on its own, and goes with what it
    // held.
    slow.openAll();
    // Each let-go worker is waited for, with no event run meanwhile: one
    // that needed the main thread to end would hang the test. A worker let
    // go just after its work was done gives its connection back when it is
    // reaped, so the connections are counted after the reap, not before.
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    ZKIRunPendingEvents();
    EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
    EXPECT_EQ(0, TesselSimOpenConnections());
    ZKIClearModalLog();
  }
}

// The two-way list reads the model's popups (addColorGroupItems) and then
// opens a color session for the device links. A worker whose server gave no
// options of its own is held in that call and let go by a new address; the
// new server's fetch adds its options to the model (a model without the
// server's options gets them added, which changes the control list the
// held worker read), and only then does the held worker go on. The read and
// the writes never meet in time and nothing the test does orders them:
// only the link's lock, which the read runs under and the let-go takes,
// does.
TEST_F(PrismarStressTest, AFetchLetGoAfterItsWalkOfThePopupsLeavesTheModelToTheNextFetch) {
  WriteFile(mHome / "servers.plist", Servers());
  mEnv.set("ZKI_TESSEL_SERVERS", mHome / "servers.plist");
  ServerHold hold("COLR_openSession", kBare);
  ASSERT_NO_FATAL_FAILURE(ListPrinter(kBare, true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
  ASSERT_TRUE(hold.WaitForHeld());
  ASSERT_TRUE(features->fetchIsRunning());

  AnswerAddressDialog(kHICommandOK, kOther);
  ZKIClick(ZKIFindControl(window, kConfigureButtonSignature, kIPAddressPanelControlID));
  // The held worker was let go and the new server's fetch is on the model.
  features->waitForFetch();
  ASSERT_NE(nullptr, features->getExpertColorFeatures());
  EXPECT_NE(nullptr, features->getExpertColorFeatures()->findByKeyword("*ZKPaperSim"));
  // Let go, not waited for: it is still held.
  EXPECT_EQ(1u, ZKIThread::reapLetGoWorkers(false));

  EXPECT_TRUE(hold.Release());
  pane->Close();
  pane.reset();
  EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
  EXPECT_EQ(0, TesselSimOpenConnections());
}

// Sixty lives, three a seed.
INSTANTIATE_TEST_SUITE_P(Seeds, PrismarStressLives, ::testing::Range(20261213u, 20261233u));

namespace {
// How the pane is built anew while a worker is held.
enum class Rebuild { kOtherPrinter, kAfterPrint, kNewPane };
class PrismarRebuildWhileHeld : public PrismarStressTest, public ::testing::WithParamInterface<Rebuild> {};
}  // namespace

// A worker held in a server call of each stage of its fetch (the connect, a
// request through a ticket, the server's names and texts, before the model
// work, after it, among the device links, the last call) while the pane is
// built anew on another printer, on the same one after Print, or as a new
// pane object: the rebuild never waits for the worker nor fails for it,
// and once the server goes on, the new pane's own fetch brings its options.
TEST_P(PrismarRebuildWhileHeld, Succeeds) {
  WriteFile(mHome / "servers.plist", Servers());
  mEnv.set("ZKI_TESSEL_SERVERS", mHome / "servers.plist");
  std::string otherPPD = dir / "other.ppd";
  WriteFile(otherPPD, SamplePPD());
  TestSession other(otherPPD);
  const char* const calls[] = {"INIT_connect",     "ATTR_openSession",  "LOCL_getStringWithContext",
                               "CLDF_getNextValue", "CLDF_closeSession", "COLR_openSession",
                               "ICCM_doesDeviceLinkProfileExist",       "COLR_closeSession"};
  const Rebuild rebuild = GetParam();
  for (const char* call : calls) {
    {
      SCOPED_TRACE(call);
      ServerHold hold(call, kSlow);
      ASSERT_NO_FATAL_FAILURE(ListPrinter(kSlow, true));
      MakeSession(SamplePPD());
      ASSERT_EQ(noErr, Initialize());
      ASSERT_EQ(noErr, pane->Open());
      ASSERT_TRUE(hold.WaitForHeld());
      switch (rebuild) {
        case Rebuild::kOtherPrinter:
          EXPECT_EQ(noErr, pane->Sync(other.get(), true));
          break;
        case Rebuild::kAfterPrint:
          EXPECT_EQ(noErr, pane->Sync(session->get(), false));
          EXPECT_EQ(noErr, pane->Sync(session->get(), true));
          break;
        case Rebuild::kNewPane:
          ASSERT_NO_FATAL_FAILURE(NextPane());
          ASSERT_EQ(noErr, Initialize());
          ASSERT_EQ(noErr, pane->Open());
          break;
      }
      ASSERT_NE(nullptr, pane->Data());
      EXPECT_EQ(pane->Data(), pane->Panel()->Data());
      EXPECT_TRUE(hold.Release());
      pane->Data()->GetExpertColorFeatures()->waitForFetch();
      ZKIRunPendingEvents();
      EXPECT_TRUE(pane->Panel()->CanHandle());
      EXPECT_NE(nullptr, dynamic_cast<PrismarBIDIItemList*>(pane->Data()->GetExpertColorFeaturesList()));
      ASSERT_NO_FATAL_FAILURE(NextPane());
      EXPECT_EQ(0u, ZKIThread::reapLetGoWorkers(true));
      EXPECT_EQ(0, TesselSimOpenConnections());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rebuilds, PrismarRebuildWhileHeld,
                         ::testing::Values(Rebuild::kOtherPrinter, Rebuild::kAfterPrint, Rebuild::kNewPane));
