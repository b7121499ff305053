// The Tessel SDK stand-in on its own: connecting by name, tickets and their
// progress, what calls hand out and who frees it, configured failures and
// delays, and concurrent use from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "TesselSDK/TesselSimulator.h"
#include "TesselSDK/k10.h"
#include "TesselSDK/kzki_color.h"
#include "marlin_support.h"
#include "zki_server_hold.h"

using marlin_test::DataPath;
using marlin_test::MarlinTest;
using zki_test::ServerHold;

namespace {

// Connects without a ticket, using the argument values these tests share, and returns the handle,
// or null when the connect fails; the status is copied out only when a pointer is given.
TesselHandle Connect(const char* name, TesselStatus* status = nullptr) {
  TesselHandle handle = nullptr;
  TesselStatus s = INIT_connect(name, nullptr, nullptr, nullptr, 0, nullptr, -1, -1, 5, 1, 0, &handle, nullptr);
  if (status) *status = s;
  return handle;
}

// Elapsed steady-clock time since `since`, in seconds as a double, so waits can be checked against
// bounds such as 0.04 or 30.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class SDKTest : public MarlinTest {};

TEST_F(SDKTest, ASynchronousConnectAnswersOnlyToANameOfTheList) {
  struct Case {
    const char* name;
    TesselStatus status;
  };
  const Case cases[] = {
      {"tovak-a", kTesselNoErr},       {"TOVAK-A", kTesselNoErr},   {"127.0.0.1", kTesselNoErr},
      {"localhost", kTesselNoErr},     {"tovak-down", kTesselErrTimeout},
      {"no-such-server", kTesselErrTimeout}, {"", kTesselErrParam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesselStatus status = 0;
    auto start = std::chrono::steady_clock::now();
    TesselHandle handle = Connect(c.name, &status);
    EXPECT_EQ(status, c.status);
    if (c.status == kTesselNoErr) {
      ASSERT_NE(handle, nullptr);
      // live turns nonzero only once a connect has finished; the ticket test below sees it still 0
      // while the connect is pending.
      EXPECT_NE(handle->live, 0u);
      EXPECT_EQ(INIT_handleIsValid(handle, 0), kTesselNoErr);
      EXPECT_EQ(INIT_disconnectFromServer(handle, 0), kTesselNoErr);
    } else {
      EXPECT_EQ(handle, nullptr);
      // Only the time-out cases are timed, against a lower bound, so a time-out reported without
      // waiting would fail here.
      if (c.status == kTesselErrTimeout) {
        EXPECT_GE(Seconds(start), 0.04);  // the shortened time-out
      }
    }
  }
  // A null handle is not a connection, so disconnecting it reports kTesselErrBadHandle.
  EXPECT_EQ(INIT_disconnectFromServer(nullptr, 0), kTesselErrBadHandle);
  tessel_unload();
}

TEST_F(SDKTest, WithoutAServerListNothingConnects) {
  const char* message = nullptr;
  // With the list the test environment provides, the check passes and sets the message to an empty
  // string.
  EXPECT_TRUE(TesselSimCheckServerList(&message));
  EXPECT_STREQ(message, "");

  // The process id in the file name keeps test processes running at the same time from writing the
  // same file.
  std::string broken = testing::TempDir() + "marlin-broken-servers-" + std::to_string(getpid()) + ".plist";
  // One server entry whose Names array is empty, which the check rejects with a message containing
  // "no Names".
  std::ofstream(broken) << "<plist><dict><key>Servers</key><array><dict><key>Names</key>"
                           "<array/></dict></array></dict></plist>";
  // The last argument 1 makes the broken list replace any value already set.
  setenv("ZKI_TESSEL_SERVERS", broken.c_str(), 1);
  EXPECT_FALSE(TesselSimCheckServerList(&message));
  EXPECT_NE(std::string(message).find("no Names"), std::string::npos) << message;
  // A rejected list stops every connect, even to a name that connects with the good list.
  EXPECT_EQ(Connect("tovak-a"), nullptr);
  std::remove(broken.c_str());

  // With no list at all, the check fails and connects fail as well.
  unsetenv("ZKI_TESSEL_SERVERS");
  EXPECT_FALSE(TesselSimCheckServerList(&message));
  EXPECT_EQ(Connect("tovak-a"), nullptr);
}

TEST_F(SDKTest, AnAsynchronousConnectReportsProgressThroughItsTicket) {
  TesselTicket ticket = {0};
  TesselHandle handle = nullptr;
  // Holds INIT_connect for tovak-slow so the ticket can be looked at while the connect is still
  // under way.
  ServerHold connect("INIT_connect", "tovak-slow");
  // Given a ticket, the call returns kTesselNoErr and a handle at once, before the connect has
  // finished.
  ASSERT_EQ(INIT_connect("tovak-slow", nullptr, nullptr, nullptr, 0, "trpc", -1, -1, 10, 1, 1, &handle, &ticket),
            kTesselNoErr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->live, 0u);  // not yet
  float percent = -1;
  UInt32 word = 0;
  UInt16 status = 99;
  // percent starts at -1 and status at 99, so the check is seen to write them; while the call is
  // held, progress lies in [0, 100).
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_LT(percent, 100.0f);
  EXPECT_GE(percent, 0.0f);
  // A handle whose connect is still pending is not yet valid.
  EXPECT_EQ(INIT_handleIsValid(handle, 0), kTesselErrBadHandle);
  EXPECT_EQ(connect.Held(), 1u);

  // Release returns true because the hold was still active when it was released.
  EXPECT_TRUE(connect.Release());
  // NB_block returns once the request ends; after that, progress reads exactly 100 and status
  // carries the connect's result.
  EXPECT_EQ(NB_block(&ticket), kTesselNoErr);
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_EQ(percent, 100.0f);
  EXPECT_EQ(status, kTesselNoErr);
  EXPECT_NE(handle->live, 0u);
  EXPECT_EQ(INIT_disconnectFromServer(handle, 0), kTesselNoErr);
  // The request went with its connection.
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselErrBadTicket);
  tessel_unload();
}

TEST_F(SDKTest, ACancelledConnectEndsAtOnceAndNeverGoesLive) {
  TesselTicket ticket = {0};
  TesselHandle handle = nullptr;
  // The connect stays pending until the test lets it go.
  ServerHold connect("INIT_connect", "tovak-slow");
  ASSERT_EQ(INIT_connect("tovak-slow", nullptr, nullptr, nullptr, 0, "trpc", -1, -1, 10, 1, 1, &handle, &ticket),
            kTesselNoErr);
  // A second thread blocks on the ticket (most often before the cancel);
  // the cancel releases it while the server still holds the connect.
  std::thread waiter([&] { NB_block(&ticket); });
  // The sleep only makes it likely that the waiter is already blocked; if the waiter blocks after
  // the cancel, NB_block must also return at once, or the join would hang.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The cancel ends the request while the server still holds the connect, so the join returning
  // shows the waiter was freed without any release.
  EXPECT_EQ(NB_cancel(&ticket), kTesselNoErr);
  waiter.join();
  // Cancelling the request does not remove the hold, so the release still finds it active.
  EXPECT_TRUE(connect.Release());
  float percent = 0;
  UInt32 word = 0;
  UInt16 status = 0;
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  // A cancelled request reads as finished, at 100 percent, with status kTesselErrCancelled.
  EXPECT_EQ(percent, 100.0f);
  EXPECT_EQ(status, kTesselErrCancelled);
  // After the release, the held connect has 450 ms in which it could finish; the status must stay
  // cancelled and the handle must never go live.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_EQ(status, kTesselErrCancelled);
  EXPECT_EQ(handle->live, 0u);
  // The handle of a connect that never went live is given back too.
  EXPECT_EQ(INIT_disconnectFromServer(handle, 0), kTesselNoErr);
  tessel_unload();
}

// A test's hold keeps the calls of a function to the server named (or to
// any) waiting, and their requests pending, until it is released; one that
// runs out lets them go by itself and says so at the release. A held call
// counts once it goes on. The calls on a connection are held for the
// server the calling thread connected to (a worker's own connection).
TEST_F(SDKTest, AHoldKeepsTheCallsWaitingUntilItIsReleased) {
  TesselHandle a = Connect("tovak-a");
  ASSERT_NE(a, nullptr);
  std::atomic<bool> returned{false};
  SInt32 count = 0;
  {
    // Named in capitals, yet it catches the worker that connects to "tovak-a", because server
    // names match without regard to case.
    ServerHold devices("DEV_getNumDevices", "TOVAK-A");
    // Held only for tovak-b, so the DEV_getMessages call on a, which is connected to tovak-a, goes
    // straight through.
    ServerHold elsewhere("DEV_getMessages", "tovak-b");
    char* messages[2] = {nullptr, nullptr};
    EXPECT_EQ(DEV_getMessages(a, 0, &messages[0], &messages[1], 0), kTesselNoErr);  // not held
    tessel_free(messages[0]);
    tessel_free(messages[1]);
    // The reset means the only DEV_getNumDevices counted below is the worker's.
    TesselSimResetCallCounts();
    std::thread caller([&] {
      TesselHandle own = Connect("tovak-a");
      EXPECT_EQ(DEV_getNumDevices(own, &count, 0), kTesselNoErr);
      returned = true;
      INIT_disconnectFromServer(own, 0);
    });
    // WaitForHeld returns once the hold has caught the worker's call.
    ASSERT_TRUE(devices.WaitForHeld());
    EXPECT_FALSE(returned);
    // While a call is held it is not yet counted; the count rises to 1 only after the release lets
    // it go on.
    EXPECT_EQ(TesselSimCallCount("DEV_getNumDevices"), 0u);
    EXPECT_TRUE(devices.Release());
    caller.join();
    EXPECT_EQ(devices.Held(), 0u);
    EXPECT_EQ(TesselSimCallCount("DEV_getNumDevices"), 1u);
    EXPECT_TRUE(elsewhere.Release());
  }
  // tovak-a reports 2 devices; the worker wrote count before the join, so reading it here needs no
  // atomic.
  EXPECT_EQ(count, 2);

  // A request through a ticket stays pending while held.
  TesselTicket ticket = {0};
  TesselSession session = 0;
  // With no server named, the hold catches ATTR_openSession on any server.
  ServerHold open("ATTR_openSession");
  ASSERT_EQ(ATTR_openSession(a, &session, &ticket), kTesselNoErr);
  float percent = 0;
  UInt32 word = 0;
  UInt16 status = 0;
  // Started through a ticket, the request is caught at once, so Held is already 1 without
  // WaitForHeld.
  EXPECT_EQ(open.Held(), 1u);
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_LT(percent, 100.0f);
  EXPECT_TRUE(open.Release());
  EXPECT_EQ(NB_block(&ticket), kTesselNoErr);
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_EQ(percent, 100.0f);
  EXPECT_EQ(ATTR_closeSession(&session, 0), kTesselNoErr);

  // A hold that has run out holds nothing.
  TesselSimHold("DEV_getNumDevices", nullptr, 0);
  EXPECT_EQ(DEV_getNumDevices(a, &count, 0), kTesselNoErr);
  // Releasing a hold that ran out returns false and removes it, so the second release finds no
  // hold at all.
  EXPECT_FALSE(TesselSimRelease("DEV_getNumDevices", nullptr));
  EXPECT_FALSE(TesselSimRelease("DEV_getNumDevices", nullptr));  // gone
  INIT_disconnectFromServer(a, 0);
  tessel_unload();
}

// A hold lets the calls it holds now go on a step at a time and keeps
// holding the later ones: a worker moves from one held call to the next as
// the test says, and a request through a ticket is let on the same way.
TEST_F(SDKTest, AHoldLetsTheCallsHeldNowOnAndHoldsTheLaterOnes) {
  // This hold stays active for the whole test and is released only near the end.
  ServerHold devices("DEV_getNumDevices", "tovak-a");
  std::atomic<int> done{0};
  std::thread worker([&] {
    TesselHandle own = Connect("tovak-a");
    SInt32 count = 0;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(DEV_getNumDevices(own, &count, 0), kTesselNoErr);
      ++done;
    }
    INIT_disconnectFromServer(own, 0);
  });
  ASSERT_TRUE(devices.WaitForHeld());
  // LetOn frees the calls held right now and returns how many there were (1 here); the hold stays
  // in place for later calls.
  EXPECT_EQ(devices.LetOn(), 1u);
  // The same worker's next call is held again.
  ASSERT_TRUE(devices.WaitForHeld());
  EXPECT_EQ(done.load(), 1);
  EXPECT_EQ(devices.LetOn(), 1u);
  worker.join();
  EXPECT_EQ(done.load(), 2);

  TesselHandle a = Connect("tovak-a");
  ASSERT_NE(a, nullptr);
  ServerHold open("ATTR_openSession", "tovak-a");
  TesselTicket ticket = {0};
  TesselSession session = 0;
  ASSERT_EQ(ATTR_openSession(a, &session, &ticket), kTesselNoErr);
  ASSERT_TRUE(open.WaitForHeld());
  // LetOn also frees a request pending on a ticket, so Held drops to 0 and NB_block can return.
  open.LetOn();
  EXPECT_EQ(open.Held(), 0u);
  EXPECT_EQ(NB_block(&ticket), kTesselNoErr);
  EXPECT_EQ(ATTR_closeSession(&session, 0), kTesselNoErr);
  // Neither hold was ended by LetOn, so both releases return true.
  EXPECT_TRUE(devices.Release());
  EXPECT_TRUE(open.Release());
  INIT_disconnectFromServer(a, 0);
  tessel_unload();
}

TEST_F(SDKTest, ATicketWithoutRequestFailsItsCheckAndDoesNotBlock) {
  // The ticket comes from tessel_malloc because NB_destroy frees it; request 0 means it carries no
  // request.
  TesselTicket* ticket = static_cast<TesselTicket*>(tessel_malloc(8));
  ASSERT_NE(ticket, nullptr);
  ticket->request = 0;
  // percent starts at 50, so the failing check is seen to reset it to 0.
  float percent = 50;
  UInt32 word = 0;
  UInt16 status = 0;
  EXPECT_NE(NB_checkTicket(ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_EQ(percent, 0.0f);
  EXPECT_NE(NB_block(ticket), kTesselNoErr);
  EXPECT_NE(NB_cancel(ticket), kTesselNoErr);
  EXPECT_EQ(NB_destroy(ticket), kTesselNoErr);  // and frees it
  // A null ticket is a parameter error, which is distinct from a ticket that carries no request.
  EXPECT_EQ(NB_checkTicket(nullptr, &percent, &word, &status), kTesselErrParam);
}

TEST_F(SDKTest, AttributesAndTraysComeAsBlocksTheCallerFrees) {
  TesselHandle handle = Connect("tovak-a");
  ASSERT_NE(handle, nullptr);
  TesselSession session = 0;
  ASSERT_EQ(ATTR_openSession(handle, &session, nullptr), kTesselNoErr);
  char** values = nullptr;
  char** syntaxes = nullptr;
  SInt32 count = 0;
  // Values and syntaxes come back as arrays holding count entries and ending in a null; each array
  // is one block, and a single tessel_free of the array releases it.
  ASSERT_EQ(ATTR_getAttributeValues(&session, 0, "vidInput1MaxCapacity", &values, &syntaxes, &count, 0), kTesselNoErr);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(values[0], "100");
  EXPECT_STREQ(syntaxes[0], "integer");
  EXPECT_EQ(values[1], nullptr);
  tessel_free(values);
  tessel_free(syntaxes);
  // The server scope is seen by every device; unknown names and devices fail.
  ASSERT_EQ(ATTR_getAttributeValues(&session, 1, "vidServerVersion", &values, &syntaxes, &count, 0), kTesselNoErr);
  EXPECT_STREQ(values[0], "5.2");
  tessel_free(values);
  tessel_free(syntaxes);
  // On failure, values is set to null rather than left pointing at the freed block.
  EXPECT_EQ(ATTR_getAttributeValues(&session, 0, "vidNothing", &values, &syntaxes, &count, 0), kTesselErrNotFound);
  EXPECT_EQ(values, nullptr);
  // tovak-a has devices 0 and 1 only (count 2 above), so device 2 gives kTesselErrNoDevice.
  EXPECT_EQ(ATTR_getAttributeValues(&session, 2, "vidInput1Name", &values, &syntaxes, &count, 0), kTesselErrNoDevice);

  TesselTrayRecord** records = nullptr;
  // The records come back as an array of pointers ending in a null, in one block; with count 3,
  // records[3] is that null.
  ASSERT_EQ(DEV_getTrayInfo(handle, 0, &records, &count, 0), kTesselNoErr);
  ASSERT_EQ(count, 3);  // the device lists 3 records for its 4 trays
  EXPECT_STREQ(records[0]->mediaStrings[0], "Plain");
  EXPECT_STREQ(records[0]->mediaStrings[1], "Paper");
  EXPECT_EQ(records[0]->mediaStrings[2], nullptr);
  EXPECT_STREQ(records[2]->mediaStrings[0], "Letter");
  EXPECT_EQ(records[2]->trayNumber, 3u);
  EXPECT_EQ(records[3], nullptr);
  tessel_free(records);

  char* m1 = nullptr;
  char* m2 = nullptr;
  // Device 1 has a single message, so m2 stays null and only m1 needs freeing.
  ASSERT_EQ(DEV_getMessages(handle, 1, &m1, &m2, 0), kTesselNoErr);
  EXPECT_STREQ(m1, "Idle");
  EXPECT_EQ(m2, nullptr);
  tessel_free(m1);

  EXPECT_EQ(ATTR_closeSession(&session, 0), kTesselNoErr);
  // Once a session is closed, closing it again and querying it both give kTesselErrBadSession.
  EXPECT_EQ(ATTR_closeSession(&session, 0), kTesselErrBadSession);
  EXPECT_EQ(ATTR_getAttributeValues(&session, 0, "vidInput1Name", &values, &syntaxes, &count, 0), kTesselErrBadSession);
  INIT_disconnectFromServer(handle, 0);
  tessel_unload();
}

TEST_F(SDKTest, LocalizedTextsDependOnContextAndFallBackToTheDefaultLocale) {
  TesselHandle handle = Connect("tovak-a");
  ASSERT_NE(handle, nullptr);
  struct Case {
    const char* locale;
    const char* context;
    const char* key;
    const char* text;  // null: not found
  };
  // A string tied to a context wins over the one without context, and a context that has no entry
  // of its own fails rather than using the plain string: "vidInput2MediaName" finds nothing, even
  // though de_DE has "Normal" for Plain without context.
  const Case cases[] = {
      {"de_DE", nullptr, "Plain", "Normal"},
      {"de_DE", "vidInput1MediaName", "Plain", "Normalpapier"},
      {"de_DE", "vidInput2MediaName", "Plain", nullptr},
      {"de_DE", nullptr, "Prismar", "Farbe"},  // a feature's localized name
      {"fr_FR", nullptr, "Plain", "Plain paper"},  // no French strings: the default's
      {"", nullptr, "Plain", "Plain paper"},
      {"de_DE", nullptr, "Missing", nullptr},
  };
  for (const Case& c : cases) {
    // A null context appears as "-" in the trace label.
    SCOPED_TRACE(std::string(c.locale) + " " + (c.context ? c.context : "-") + " " + c.key);
    TesselSession session = 0;
    // Each case opens its own session, so the locale of one case cannot carry into the next.
    ASSERT_EQ(LOCL_openSession(handle, 0, c.locale, "", &session, nullptr), kTesselNoErr);
    char* text = nullptr;
    TesselStatus status = LOCL_getStringWithContext(&session, c.context, c.key, &text, 0);
    if (c.text) {
      EXPECT_EQ(status, kTesselNoErr);
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(status, kTesselErrNotFound);
      EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(LOCL_closeSession(&session, 0), kTesselNoErr);
  }
  INIT_disconnectFromServer(handle, 0);
  tessel_unload();
}

TEST_F(SDKTest, TheColorSetupWalksKeysDefaultsAndSettingsInServerOrder) {
  TesselHandle handle = Connect("tovak-a");
  ASSERT_NE(handle, nullptr);
  TesselSession session = 0;
  ASSERT_EQ(CLDF_openSession(handle, "Tovak A Production", "", "", "", "", 2, &session, nullptr), 0);
  std::vector<std::string> walk;
  for (;;) {
    // The key is advanced before the first read, so the first call moves onto the first key; a
    // null key then ends the walk.
    ASSERT_EQ(CLDF_setNextKey(&session, 0), 0);
    char* key = nullptr;
    ASSERT_EQ(CLDF_getCurrentKey(&session, &key, 0), 0);
    if (!key) break;
    std::string entry = key;
    char* value = nullptr;
    // The status of the default lookup is ignored; a null value is written as "-", as XJCMYKSim
    // shows.
    CLDF_getDefaultValue(&session, &value, 0);
    entry += "=" + std::string(value ? value : "-") + ":";
    tessel_free(value);
    while (CLDF_getNextValue(&session, &value, 0) == 0) {
      entry += std::string(" ") + value;
      tessel_free(value);
    }
    walk.push_back(entry);
  }
  // XJRGBSource appears twice because the walk keeps the server's order, repeats included, and
  // each visit brings its own default and values.
  EXPECT_EQ(walk, (std::vector<std::string>{"XJRGBSource=sRGB: sRGB AdobeRGB", "XJCMYKSim=-: None SWOP",
                                            "XJRGBSource=AdobeRGB: AdobeRGB"}));
  EXPECT_EQ(CLDF_closeSession(&session, 0), 0);
  // A device name the server does not know gives kTesselErrNoDevice.
  EXPECT_EQ(CLDF_openSession(handle, "no such device", "", "", "", "", 2, &session, nullptr), kTesselErrNoDevice);

  ASSERT_EQ(COLR_openSession(handle, "tovak-a-0", "PBQA", "GUEST", "en_US", "MacMarlin", "", &session, nullptr), 0);
  char* profile = nullptr;
  ASSERT_EQ(ICCM_mapDescriptionToProfile(&session, "sRGB", &profile, 0), 0);
  EXPECT_STREQ(profile, "prof-srgb");
  tessel_free(profile);
  // Only descriptions the server knows map to a profile: "sRGB" maps, "AdobeRGB" does not.
  EXPECT_EQ(ICCM_mapDescriptionToProfile(&session, "AdobeRGB", &profile, 0), kTesselErrNotFound);
  char* link = nullptr;
  ASSERT_EQ(ICCM_doesDeviceLinkProfileExist(&session, "prof-srgb", "prof-swop", 2147483647, &link, 0), 0);
  EXPECT_STREQ(link, "LinkAB");
  tessel_free(link);
  // The order of the two profiles matters: the swapped pair is not found, and link is set to null.
  EXPECT_EQ(ICCM_doesDeviceLinkProfileExist(&session, "prof-swop", "prof-srgb", 2147483647, &link, 0),
            kTesselErrNotFound);
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(COLR_closeSession(&session, 0), 0);
  INIT_disconnectFromServer(handle, 0);
  tessel_unload();
}

TEST_F(SDKTest, ConfiguredFailuresAndDelaysShapeTheCalls) {
  // tovak-fail returns fixed failure codes unchanged: 5 from DEV_getNumDevices and 3 from
  // ATTR_openSession.
  TesselHandle handle = Connect("tovak-fail");
  ASSERT_NE(handle, nullptr);
  SInt32 count = -1;
  EXPECT_EQ(DEV_getNumDevices(handle, &count, 0), 5);
  TesselSession session = 0;
  EXPECT_EQ(ATTR_openSession(handle, &session, nullptr), 3);
  // A failed open leaves the session at 0.
  EXPECT_EQ(session, 0u);
  // Through a ticket the start succeeds and the ticket carries the failure.
  TesselTicket ticket = {0};
  EXPECT_EQ(ATTR_openSession(handle, &session, &ticket), kTesselNoErr);
  float percent = 0;
  UInt32 word = 0;
  UInt16 status = 0;
  // The result of NB_block is not checked; the failure shows up in the ticket's status instead.
  NB_block(&ticket);
  EXPECT_EQ(NB_checkTicket(&ticket, &percent, &word, &status), kTesselNoErr);
  EXPECT_EQ(status, 3);
  INIT_disconnectFromServer(handle, 0);

  // A call slower than the connection's time-out fails with a time-out.
  handle = Connect("tovak-slow");
  ASSERT_NE(handle, nullptr);
  TesselTrayRecord** records = nullptr;
  auto start = std::chrono::steady_clock::now();
  // The call runs into the connection's time-out, and the elapsed-time check shows it ended well
  // before the call's own delay.
  EXPECT_EQ(DEV_getTrayInfo(handle, 0, &records, &count, 0), kTesselErrTimeout);
  EXPECT_LT(Seconds(start), 30.0);  // not the call's 60 s
  EXPECT_EQ(records, nullptr);
  // A time-out of 0 is rejected; a time-out of 9 is accepted and can be read back through
  // TesselSimConnectionTimeout.
  EXPECT_EQ(INIT_setTimeout(handle, 0, 0), kTesselErrParam);
  EXPECT_EQ(INIT_setTimeout(handle, 9, 0), kTesselNoErr);
  EXPECT_EQ(TesselSimConnectionTimeout(handle), 9);
  INIT_disconnectFromServer(handle, 0);
  tessel_unload();
}

TEST_F(SDKTest, ThreadsUseTheirOwnConnectionsAtTheSameTime) {
  const int kThreads = 8;
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read only after every join, so plain
  // ints are enough.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < 5; ++round) {
        TesselHandle handle = nullptr;
        TesselTicket ticket = {0};
        if (INIT_connect(t % 2 ? "tovak-a" : "127.0.0.1", nullptr, nullptr, nullptr, 0, "trpc", -1, -1, 10, 1, 1,
                         &handle, &ticket) != kTesselNoErr) {
          ++failures[t];
          continue;
        }
        // Block results are not checked; a connect or open that failed shows up as a failed
        // attribute read below.
        NB_block(&ticket);
        TesselSession session = 0;
        // A heap ticket with request 0 is made for each round and freed by NB_destroy once the
        // open has finished.
        TesselTicket* open = static_cast<TesselTicket*>(tessel_malloc(8));
        open->request = 0;
        ATTR_openSession(handle, &session, open);
        NB_block(open);
        char** values = nullptr;
        SInt32 count = 0;
        // Passing null for syntaxes asks for values only, and the short-circuit means values[0] is
        // read only after a successful call.
        if (ATTR_getAttributeValues(&session, 0, "vidInput1Name", &values, nullptr, &count, 0) != kTesselNoErr ||
            strcmp(values[0], "Tray 1") != 0)
          ++failures[t];
        tessel_free(values);
        NB_destroy(open);
        ATTR_closeSession(&session, 0);
        INIT_disconnectFromServer(handle, 0);
        tessel_unload();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  // 8 threads times 5 rounds gives 40 INIT_connect calls in total, one for each round.
  EXPECT_EQ(TesselSimCallCount("INIT_connect"), UInt32(kThreads * 5));
}

}  // namespace
