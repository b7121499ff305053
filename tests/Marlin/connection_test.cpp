// The connection object, its session base and tickets, and the host lookup.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <thread>

#include "HostLookup.h"
#include "Localization.h"
#include "Marlin.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "SessionBasedClass.h"
#include "marlin_support.h"
#include "zki_server_hold.h"

using marlin_test::MarlinTest;
using zki_test::ServerHold;

namespace {

class ConnectionTest : public MarlinTest {};

// Covers a name with no server behind it and a server that is down. Every getter returns null or
// false, and SetServerTimeout returns 0 without calling the SDK. After destruction there is no
// disconnect, but the library is still unloaded exactly once.
TEST_F(ConnectionTest, NoSessionWithoutAConnection) {
  for (const char* server : {"no-such-server", "tovak-down"}) {
    SCOPED_TRACE(server);
    TesselSimResetCallCounts();
    {
      Marlin marlin(server, 5);
      // Asking before the connect returns null too, so the getter does not connect on demand.
      EXPECT_EQ(marlin.GetServerInfoObject(), nullptr);  // before connecting
      EXPECT_FALSE(marlin.ConnectToServer(false));
      EXPECT_FALSE(marlin.IsConnected());
      EXPECT_EQ(marlin.GetServerHandle(), nullptr);
      EXPECT_EQ(marlin.GetFeaturesObject(), nullptr);
      EXPECT_EQ(marlin.GetServerInfoObject(), nullptr);
      EXPECT_EQ(marlin.GetLocalizationObject(), nullptr);
      EXPECT_EQ(marlin.GetLanguages(), nullptr);
      EXPECT_FALSE(marlin.SetLanguage("de_DE"));
      EXPECT_EQ(marlin.SetServerTimeout(9), 0);
    }
    EXPECT_EQ(Calls("INIT_setTimeout"), 0u);
    EXPECT_EQ(Calls("INIT_disconnectFromServer"), 0u);
    EXPECT_EQ(Calls("tessel_unload"), 1u);
  }
  // A default-constructed Marlin has no target, and ConnectToServer fails at once.
  Marlin none;  // no server at all
  EXPECT_EQ(none.GetTargetServer(), nullptr);
  EXPECT_FALSE(none.ConnectToServer(false));
}

// Session objects are made on first request and cached, so a second call returns the same pointer.
// They are closed with the connection when the Marlin is destroyed, as the counts after the block
// show.
TEST_F(ConnectionTest, SessionsAreMadeOnceAndGoWithTheConnection) {
  {
    Marlin marlin("tovak-a", 0);
    ASSERT_TRUE(marlin.ConnectToServer(false));
    EXPECT_EQ(Calls("INIT_handleIsValid"), 1u);
    ServerInfo* info = marlin.GetServerInfoObject();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(marlin.GetServerInfoObject(), info);
    EXPECT_TRUE(info->IsOpen());
    EXPECT_EQ(info->GetNumberOfDevices(), 2);
    EXPECT_EQ(Calls("ATTR_openSession"), 2u);  // one attribute session per device
    // The count is -1 until GetPrettyNames has fetched the names, then 2.
    EXPECT_EQ(info->CountPrettyNames(), -1);
    ASSERT_TRUE(info->GetPrettyNames());
    EXPECT_EQ(info->CountPrettyNames(), 2);
    EXPECT_STREQ(info->GetPrettyNameIndex(0), "Tovak A Production");
    EXPECT_STREQ(info->GetPrettyNameIndex(1), "Tovak A Proof");
    // Indexes past either end give nullptr.
    EXPECT_EQ(info->GetPrettyNameIndex(2), nullptr);
    EXPECT_EQ(info->GetPrettyNameIndex(-1), nullptr);
    EXPECT_EQ(info->GetNumberOfJobs(), 3);
    ServerFeatures* features = marlin.GetFeaturesObject();
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(marlin.GetFeaturesObject(), features);
    EXPECT_NE(marlin.GetLocalizationObject(), nullptr);
    // Setting the language switches the localization session's current locale.
    EXPECT_TRUE(marlin.SetLanguage("fr_FR"));
    EXPECT_STREQ(marlin.GetLocalizationObject()->GetCurrentLocale(), "fr_FR");
  }
  EXPECT_EQ(Calls("INIT_disconnectFromServer"), 1u);
  EXPECT_EQ(Calls("ATTR_closeSession"), 2u);
  EXPECT_EQ(Calls("JOBM_closeSession"), 1u);
  EXPECT_EQ(Calls("tessel_unload"), 1u);
}

// A timeout of 0 in the constructor, or any value below 1 passed later, makes no INIT_setTimeout
// call. The 12 and the constructor's 7 are the two calls counted at the end.
TEST_F(ConnectionTest, OnlyATimeoutAboveZeroReachesTheSDK) {
  {
    Marlin marlin("tovak-a", 0);
    ASSERT_TRUE(marlin.ConnectToServer(false));
    EXPECT_EQ(Calls("INIT_setTimeout"), 0u);
    EXPECT_EQ(marlin.SetServerTimeout(0), 0);
    EXPECT_EQ(marlin.SetServerTimeout(-3), 0);
    EXPECT_EQ(Calls("INIT_setTimeout"), 0u);
    EXPECT_EQ(marlin.SetServerTimeout(12), 0);
    // The simulator reports the timeout held by the connection's handle.
    EXPECT_EQ(TesselSimConnectionTimeout(marlin.GetServerHandle()), 12);
  }
  {
    Marlin marlin("tovak-a", 7);
    ASSERT_TRUE(marlin.ConnectToServer(false));
    EXPECT_EQ(TesselSimConnectionTimeout(marlin.GetServerHandle()), 7);
  }
  EXPECT_EQ(Calls("INIT_setTimeout"), 2u);
}

TEST_F(ConnectionTest, AnAsynchronousConnectIsConnectedOnlyWhenItSucceeds) {
  {
    Marlin marlin("tovak-slow", 3);
    // A Marlin with nothing pending counts as done.
    EXPECT_TRUE(marlin.IsDone(nullptr));  // idle
    // Keeps INIT_connect for tovak-slow pending until Release is called.
    ServerHold connect("INIT_connect", "tovak-slow");
    ASSERT_TRUE(marlin.ConnectToServer(true));
    float percent = -1;
    EXPECT_FALSE(marlin.IsDone(&percent));
    EXPECT_LT(percent, 100.0f);
    EXPECT_FALSE(marlin.IsConnected());
    // A call while a connect is pending returns true without starting a second INIT_connect.
    EXPECT_TRUE(marlin.ConnectToServer(true));  // on its way: not started again
    EXPECT_EQ(Calls("INIT_connect"), 1u);
    EXPECT_TRUE(connect.Release());
    while (!marlin.IsDone(&percent)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(percent, 100.0f);
    EXPECT_TRUE(marlin.IsConnected());
    // The constructor's timeout is applied once the asynchronous connect finishes.
    EXPECT_EQ(TesselSimConnectionTimeout(marlin.GetServerHandle()), 3);
    EXPECT_NE(marlin.GetFeaturesObject(), nullptr);
  }
  {
    // A connect that times out must not count as connected.
    Marlin marlin("no-such-server", 0);
    // Starting the connect succeeds even for an unknown server. The failure shows only through
    // IsConnected once IsDone returns true.
    ASSERT_TRUE(marlin.ConnectToServer(true));
    while (!marlin.IsDone(nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(marlin.IsConnected());
    EXPECT_EQ(marlin.GetServerInfoObject(), nullptr);
  }
  {
    // Destroyed while the connect is pending: cancelled, handle given back.
    Marlin marlin("tovak-slow", 0);
    ASSERT_TRUE(marlin.ConnectToServer(true));
  }
  // Destroying the Marlin while its connect is pending cancels it once.
  EXPECT_EQ(Calls("NB_cancel"), 1u);
}

TEST_F(ConnectionTest, TheServerTextIsCopiedAndMayBeReplacedByItself) {
  char name[] = "tovak-a";
  Marlin marlin(name, 0);
  // Changing the caller's buffer leaves the stored name alone, so the constructor keeps its own
  // copy.
  name[0] = 'x';
  EXPECT_STREQ(marlin.GetTargetServer(), "tovak-a");
  // Passing the stored text back in leaves it intact and readable.
  marlin.SetTargetServer(marlin.GetTargetServer());
  EXPECT_STREQ(marlin.GetTargetServer(), "tovak-a");
  ASSERT_TRUE(marlin.ConnectToServer(false));
  // Dropping the text after the connect does not leak the connection.
  marlin.SetTargetServer(nullptr);
  EXPECT_EQ(marlin.GetTargetServer(), nullptr);
}

// A session that opens through its own ticket, as the color sessions do.
class OwnTicketSession : public SessionBasedClass {
 public:
  explicit OwnTicketSession(Marlin* m) : SessionBasedClass(m) {}
  // CloseSession does nothing in this class, so the destructor closes an open attribute session
  // itself.
  ~OwnTicketSession() override {
    if (mOpen) ATTR_closeSession(&mSession, 0);
  }
  SInt16 OpenSession() override { return -1; }
  // Opens through the base's own session and ticket fields and marks the state as opening only
  // when the SDK accepts the call. It returns no ticket, so progress is followed through the
  // base's IsDone.
  AsyncTicket* OpenSessionAsync() override {
    if (ATTR_openSession(Handle(), &mSession, &mTicket) == kTesselNoErr) mState = kSessionOpening;
    return nullptr;
  }
  SInt16 CloseSession() override { return 0; }
};

TEST_F(ConnectionTest, ACompletedOpenOpensTheSessionOnlyWhenItSucceeded) {
  {
    Marlin marlin("tovak-b", 0);
    ASSERT_TRUE(marlin.ConnectToServer(false));
    OwnTicketSession session(&marlin);
    float percent = 0;
    long status = -1;
    // An idle session reports done at 100 percent.
    EXPECT_TRUE(session.IsDone(&percent, &status));  // idle
    EXPECT_EQ(percent, 100.0f);
    // The server keeps the opens pending until the test lets them go.
    ServerHold open("ATTR_openSession", "tovak-b");
    session.OpenSessionAsync();
    EXPECT_EQ(session.GetState(), kSessionOpening);
    EXPECT_FALSE(session.IsDone(&percent, &status));
    Attributes attributes(&marlin);
    // This ticket belongs to the caller, who deletes it once it is done.
    AsyncTicket* ticket = attributes.OpenSessionAsync();
    EXPECT_FALSE(ticket->IsDone(nullptr));
    EXPECT_FALSE(attributes.IsOpen());
    EXPECT_TRUE(open.Release());

    while (!session.IsDone(&percent, &status)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // When the held open succeeds, the status is 0, the state returns to idle, and the session
    // counts as open.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(session.GetState(), kSessionIdle);
    EXPECT_TRUE(session.IsOpen());
    ticket->BlockUntilDone();
    EXPECT_EQ(ticket->GetLastResult(), 0);
    EXPECT_TRUE(attributes.IsOpen());
    delete ticket;
    attributes.CloseSession();
  }
  {
    Marlin marlin("tovak-fail", 0);  // its attribute sessions fail to open (3)
    ASSERT_TRUE(marlin.ConnectToServer(false));
    OwnTicketSession session(&marlin);
    session.OpenSessionAsync();
    float percent = 0;
    long status = 0;
    while (!session.IsDone(&percent, &status)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server's failure status reaches IsDone, and the session stays closed.
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(session.IsOpen());
    Attributes attributes(&marlin);
    EXPECT_EQ(attributes.OpenSession(), 3);
    EXPECT_FALSE(attributes.IsOpen());
    // With no open session, the getters return their defaults: 0 and nullptr.
    EXPECT_EQ(attributes.GetAttributeSingleAsInt("vidInputNumOfTrays", 0), 0);
    EXPECT_EQ(attributes.GetAttributeSingleAsCFString("vidInput1Name", 0, true), nullptr);
  }
  // Not connected: the open cannot start and reports that.
  Marlin unconnected("tovak-a", 0);
  Attributes attributes(&unconnected);
  // Without a connection the open fails with a nonzero result.
  EXPECT_NE(attributes.OpenSession(), 0);
  EXPECT_FALSE(attributes.IsOpen());
}

// ------------------------------------------------------------------ hosts

struct FakeResolver {
  int calls = 0;
  bool found = true;
  int family = AF_INET;
  int length = 4;
  unsigned char address[16] = {192, 0, 2, 17};
  // The lambda captures this, so the FakeResolver must outlive its installation. TearDown removes
  // it. calls counts every lookup, including those that find nothing.
  HostResolver resolver() {
    return [this](char const*, int* f, int* l, unsigned char* a, int capacity) {
      ++calls;
      if (!found) return false;
      *f = family;
      *l = length;
      // The copy is limited to the caller's capacity, so a 16-byte address never overruns a
      // smaller buffer.
      memcpy(a, address, static_cast<size_t>(std::min(capacity, length)));
      return true;
    };
  }
};

class HostLookupTest : public ::testing::Test {
 protected:
  // Installing an empty resolver puts the usual lookup back for the next test.
  void TearDown() override { SetHostResolverForTesting(HostResolver()); }
};

TEST_F(HostLookupTest, DottedAddressesNeverAskTheResolver) {
  FakeResolver fake;
  SetHostResolverForTesting(fake.resolver());
  for (const char* dotted : {"10.0.0.7", "127.0.0.1", "255.255.255.254", "192.168.1.200"}) {
    SCOPED_TRACE(dotted);
    // Sixteen bytes hold the longest dotted quad plus its terminating NUL.
    char out[16] = "untouched";
    ASSERT_TRUE(ResolveHostToAddrString(dotted, out));
    EXPECT_STREQ(out, dotted);
    sockaddr_in address;
    // Filling with 0xAB proves that the family and port below are written by the call rather than
    // left over.
    memset(&address, 0xAB, sizeof address);
    EXPECT_EQ(LookupHostAddress(dotted, &address), 0);
    EXPECT_EQ(address.sin_family, AF_INET);
    EXPECT_EQ(address.sin_port, 0);
    unsigned long raw = 0;
    EXPECT_TRUE(ResolveHostToAddr(dotted, &raw));
    // The raw form equals inet_addr's result for the same text.
    EXPECT_EQ(raw, inet_addr(dotted));
  }
  EXPECT_EQ(fake.calls, 0);
  // InetToAddr only parses dotted text: a name or nullptr gives INADDR_NONE.
  EXPECT_EQ(InetToAddr("printer.example"), INADDR_NONE);
  EXPECT_EQ(InetToAddr(nullptr), INADDR_NONE);
}

TEST_F(HostLookupTest, NamesGoThroughTheResolver) {
  FakeResolver fake;
  SetHostResolverForTesting(fake.resolver());
  char out[16] = "untouched";
  ASSERT_TRUE(ResolveHostToAddrString("printer.example", out));
  // The resolver's four bytes are formatted as a dotted quad.
  EXPECT_STREQ(out, "192.0.2.17");
  sockaddr_in address;
  // A null name or a null result structure is rejected with 22 before any lookup.
  EXPECT_EQ(LookupHostAddress(nullptr, &address), 22);
  EXPECT_EQ(LookupHostAddress("printer.example", nullptr), 22);

  fake.found = false;
  strcpy(out, "untouched");
  // A name the resolver does not find gives 65, and the string form leaves out untouched.
  EXPECT_EQ(LookupHostAddress("nowhere.example", &address), 65);
  EXPECT_FALSE(ResolveHostToAddrString("nowhere.example", out));
  EXPECT_STREQ(out, "untouched");

  // An entry whose address does not fit an IPv4 structure is no address.
  fake.found = true;
  // A 16-byte IPv6 entry does not fit sockaddr_in, so the lookup reports the same 65 as not found.
  fake.family = AF_INET6;
  fake.length = 16;
  EXPECT_EQ(LookupHostAddress("v6only.example", &address), 65);
}

// No fake is installed, so this uses the real lookup. Only the 127. prefix is checked.
TEST_F(HostLookupTest, LocalhostResolvesFromTheHostsFile) {
  char out[16] = "";
  ASSERT_TRUE(ResolveHostToAddrString("localhost", out));
  EXPECT_EQ(std::string(out).rfind("127.", 0), 0u) << out;
}

}  // namespace
