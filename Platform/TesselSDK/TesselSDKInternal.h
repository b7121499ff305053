// Shared parts of the Tessel SDK's implementation files. Internal to the SDK.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TesselSDK/TesselServerList.h"
#include "TesselSDK/TesselTypes.h"

namespace tessel {

enum SessionKind {
  kSessionAny,
  kSessionAttributes,
  kSessionJobs,
  kSessionLocalization,
  kSessionColorSetup,
  kSessionColor  // a color session; profile calls also take a color-setup session
};

// Kinds of request, as NB_checkTicket reports them.
enum {
  kRequestConnect = 1,
  kRequestAttributes = 2,
  kRequestJobs = 3,
  kRequestLocalization = 4,
  kRequestDeviceNames = 5,
  kRequestColorSetup = 6,
  kRequestColor = 7
};

// What a call found out on entry: its status (the configured one once the
// configured delay has passed, or why it cannot run), the server and the
// session's device.
struct CallResult {
  TesselStatus status = 0;
  std::shared_ptr<const Server> server;
  UInt64 connection = 0;
  SInt32 device = 0;
};

// A copy of the text from tessel_malloc, or null.
char* CopyText(const std::string& text);
// The texts as one tessel_malloc block: a null-terminated array of pointers
// followed by the texts.
char** PackTexts(const std::vector<std::string>& texts);

// The test's holds (TesselSimHold): the first thing each call that reaches
// a server does (the connect, and each call on a connection or session),
// before it takes the SDK's lock. A synchronous call (sync true) waits
// there while a hold is on it; a call that starts a request through a
// ticket goes on, and its request stays pending instead. The server of a
// connection or session is the one this thread connected to or opened it
// on (another thread's: only a hold on every server matches).
void HoldAtConnect(const char* server, const Server* found, bool sync);
void HoldOnConnection(const char* function, TesselHandle handle, bool sync = true);
void HoldOnSession(const char* function, TesselSession* session);
void CountCall(const char* function);
// The index of the device of that pretty name or name (null: the first one)
// on the live connection's server; kTesselErrNoDevice when there is none.
TesselStatus LookUpDevice(TesselHandle handle, const char* name, SInt32* device);
// Counts the call, checks that the handle is live (or the session open, of
// that kind, on a live connection), then takes the call's configured delay.
CallResult EnterConnection(const char* function, TesselHandle handle);
CallResult EnterSession(const char* function, TesselSession* session, SessionKind kind);

// Opens a session: synchronously without a ticket, else through it.
TesselStatus OpenSession(const char* function, TesselHandle handle, SessionKind kind,
                         SInt32 device, const std::string& locale, TesselSession* session,
                         TesselTicket* ticket, UInt32 requestKind);
TesselStatus CloseSession(const char* function, TesselSession* session, SessionKind kind);

// Session state, reached under the SDK's lock.
struct SessionView {
  std::string& locale;
  std::map<std::string, std::string>& texts;
  SInt32& keyIndex;
  size_t& valueIndex;
  std::string& currentKey;
  SInt32 device;
};
bool WithSession(TesselSession* session, SessionKind kind,
                 const std::function<void(SessionView&)>& f);

// The data a connection keeps for its caller.
struct ConnectionStore {
  std::vector<std::string>& prettyNames;
  std::vector<char*>& prettyPointers;
  std::string& defaultLocale;
  std::string& defaultEncoding;
  std::vector<std::string>& locales;
  std::vector<std::string>& encodings;
  std::vector<char*>& localePointers;
  std::vector<char*>& encodingPointers;
};
// Runs the work (under the SDK's lock): with a ticket at once, the request
// then completing after the configured delay with the work's status; without
// one after the delay.
TesselStatus StartOrRun(TesselHandle handle, TesselTicket* ticket, const char* function,
                        UInt32 requestKind,
                        const std::function<TesselStatus(const Server&, ConnectionStore&)>& work);
void WithConnectionStore(TesselHandle handle, const std::function<void(ConnectionStore&)>& f);

}  // namespace tessel
