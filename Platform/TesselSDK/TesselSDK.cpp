// The Tessel SDK over simulated servers: connections, sessions and
// non-blocking requests, kept in one process-wide registry behind one lock.
// Requests complete by the clock: a request whose configured delay has
// passed is done; whoever looks at it first (NB_checkTicket, NB_block)
// finishes it. Waiting happens outside the lock. A test may hold the calls
// of a function (TesselSimHold): they wait, and their requests stay
// pending, until it lets them on or releases them. A call waits for a hold
// at its very start, before the SDK takes its lock or looks at anything
// shared, and the hold is kept in atomics only: holding a worker orders
// nothing of what it did before with what other threads do meanwhile.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <climits>
#include <linux/futex.h>
#include <strings.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TesselSDK/TesselServerList.h"
#include "TesselSDK/TesselSimulator.h"
#include "TesselSDK/k10.h"
#include "TesselSDK/kzki_color.h"
#include "TesselSDK/TesselSDKInternal.h"

namespace tessel {

namespace {

typedef std::chrono::steady_clock Clock;

struct Connection {
  UInt64 id = 0;
  TesselConnection* handle = nullptr;
  std::string name;  // as the connect named the server
  std::shared_ptr<const Server> server;
  SInt32 timeout = 5;
  bool live = false;
  // Data handed out that the SDK keeps.
  std::vector<std::string> prettyNames;
  std::vector<char*> prettyPointers;
  std::string defaultLocale, defaultEncoding;
  std::vector<std::string> locales, encodings;
  std::vector<char*> localePointers, encodingPointers;
};

struct Session {
  UInt64 id = 0;
  UInt64 connection = 0;
  SessionKind kind = kSessionAttributes;
  SInt32 device = 0;
  std::string locale;
  std::map<std::string, std::string> texts;  // localized texts handed out
  // Color setup walk.
  SInt32 keyIndex = -1;
  size_t valueIndex = 0;
  std::string currentKey;
};

struct Request {
  UInt64 id = 0;
  UInt64 connection = 0;
  UInt32 kind = 0;
  std::string function;  // the call that started it, and the server asked
  std::string server;
  std::shared_ptr<const Server> answering;
  Clock::time_point start, deadline;
  UInt16 status = 0;
  bool done = false;
  std::function<void()> completion;  // runs under the lock when it succeeds
  // The hold it was found held by, and that hold's state then: a hold that
  // lets its calls on lets this request on too.
  const struct Hold* heldBy = nullptr;
  UInt32 heldState = 0;
};

void wakeAll(std::atomic<UInt32>* word);

// A test's hold on the calls of a function (on a server, or on every one).
// It runs out at 'until', so that a test whose product code waits for a held
// call fails instead of hanging. Read without a lock: what is set when the
// hold is made is published with the list of holds, the rest are atomics.
struct Hold {
  std::string function, server;  // server empty: every server
  Clock::time_point until;
  // The calls held at the entry now, and the hold's round: a round ends
  // when the hold lets its calls on or ends, and the calls held in it are
  // held no more at once (the high half is the round, the low half the
  // calls).
  std::atomic<UInt64> rounds{0};
  // The round, for the calls held to wait on (a futex word).
  std::atomic<UInt32> state{0};
  std::atomic<bool> ended{false};

  UInt32 held() const { return static_cast<UInt32>(rounds.load(std::memory_order_relaxed) & 0xFFFFFFFFu); }
  // Ends the round: the calls held in it go on; how many they were.
  UInt32 nextRound() {
    UInt64 r = rounds.load(std::memory_order_relaxed);
    while (!rounds.compare_exchange_weak(r, ((r >> 32) + 1) << 32, std::memory_order_relaxed)) {
    }
    state.store(static_cast<UInt32>((r >> 32) + 1), std::memory_order_relaxed);
    wakeAll(&state);
    return static_cast<UInt32>(r & 0xFFFFFFFFu);
  }
};

// The holds in force, as a list published whole (release) and read by the
// calls (acquire). Every hold and every list made stays for the process: a
// call may still wait on a hold that ended, or read a list replaced.
struct Holds {
  std::mutex mutex;  // for the test's side, which changes them
  std::vector<std::unique_ptr<Hold>> made;
  std::vector<std::unique_ptr<const std::vector<Hold*>>> lists;
  std::atomic<const std::vector<Hold*>*> current{nullptr};
  // Bumped whenever a call or request is held, for the test that waits for
  // one (a futex word).
  std::atomic<UInt32> changes{0};
};

Holds& holds() {
  static Holds* h = new Holds;  // lives as long as the process
  return *h;
}

long futex(std::atomic<UInt32>* word, int op, UInt32 value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<UInt32*>(word), op, value, timeout, nullptr, 0);
}

// Waits while the word holds value, until woken or the time comes (a
// raw futex: no synchronisation a race detector sees).
void waitOnWord(std::atomic<UInt32>* word, UInt32 value, Clock::time_point until) {
  Clock::time_point now = Clock::now();
  if (now >= until) return;
  auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
  timespec timeout;
  timeout.tv_sec = static_cast<time_t>(left / 1000000000);
  timeout.tv_nsec = static_cast<long>(left % 1000000000);
  futex(word, FUTEX_WAIT_PRIVATE, value, &timeout);
}

void wakeAll(std::atomic<UInt32>* word) { futex(word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr); }

void noteHeld() {
  Holds& h = holds();
  h.changes.fetch_add(1, std::memory_order_relaxed);
  wakeAll(&h.changes);
}

bool holdMatches(const Hold& h, const std::string& function, const std::string& name, const Server* server) {
  if (h.function != function) return false;
  return h.server.empty() || strcasecmp(h.server.c_str(), name.c_str()) == 0 ||
         (server && server->answersTo(h.server.c_str()));
}

// The hold in force on the call of the function to the server (named as
// the connect named it, the server that answers to the name, if any); null
// when there is none.
Hold* holdOn(const std::string& function, const std::string& name, const Server* server) {
  const std::vector<Hold*>* list = holds().current.load(std::memory_order_acquire);
  if (!list) return nullptr;
  Clock::time_point now = Clock::now();
  for (Hold* h : *list)
    if (!h->ended.load(std::memory_order_relaxed) && now < h->until && holdMatches(*h, function, name, server))
      return h;
  return nullptr;
}

// A synchronous call waits here, at its start, while a hold is on it.
void waitAtEntry(const char* function, const std::string& name, const Server* server) {
  Hold* h = holdOn(function, name, server);
  if (!h) return;
  // Held in the hold's round now.
  UInt64 r = h->rounds.load(std::memory_order_relaxed);
  while (!h->rounds.compare_exchange_weak(r, r + 1, std::memory_order_relaxed)) {
  }
  UInt32 round = static_cast<UInt32>(r >> 32);
  noteHeld();
  while (h->state.load(std::memory_order_relaxed) == round && Clock::now() < h->until)
    waitOnWord(&h->state, round, h->until);
  // Let on, the round is over; a hold that ran out leaves it as it goes.
  r = h->rounds.load(std::memory_order_relaxed);
  while (static_cast<UInt32>(r >> 32) == round &&
         !h->rounds.compare_exchange_weak(r, r - 1, std::memory_order_relaxed)) {
  }
}

// The server each connection and session of this thread asks, for the
// holds: kept by the thread that made them, so that a call finds out
// without the SDK's lock.
struct Asked {
  std::string name;
  std::shared_ptr<const Server> server;
};
thread_local std::map<TesselConnection*, Asked> tConnections;
thread_local std::map<UInt64, Asked> tSessions;

void waitAtEntry(const char* function, const Asked* asked) {
  if (asked) waitAtEntry(function, asked->name, asked->server.get());
  else waitAtEntry(function, std::string(), nullptr);
}

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  UInt64 nextID = 1;
  std::map<UInt64, Connection> connections;
  std::map<TesselConnection*, UInt64> handles;
  std::map<UInt64, Session> sessions;
  std::map<UInt64, Request> requests;
  std::map<std::string, UInt32> calls;
  std::string listMessage;
};

Registry& registry() {
  static Registry* r = new Registry;  // lives as long as the process
  return *r;
}

std::atomic<SInt32> gAllocations{0};

double timeoutWait(SInt32 seconds) {
  const char* ms = getenv("ZKI_TESSEL_TIMEOUT_MS");
  if (ms && *ms) return std::max(0.0, atof(ms) / 1000.0);
  return seconds > 0 ? seconds : 5;
}

void sleepFor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Clock::time_point after(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The outcome of a call on a connection: the configured status and delay;
// a call slower than the connection's timeout fails with a time-out.
CallSpec outcome(const Connection& c, const char* function) {
  CallSpec spec = c.server->call(function);
  if (c.timeout > 0 && spec.delay > c.timeout) {
    spec.delay = timeoutWait(c.timeout);
    spec.status = kTesselErrTimeout;
  }
  return spec;
}

Connection* liveConnection(Registry& r, TesselHandle handle) {
  auto h = r.handles.find(handle);
  if (h == r.handles.end()) return nullptr;
  auto c = r.connections.find(h->second);
  if (c == r.connections.end() || !c->second.live) return nullptr;
  return &c->second;
}

Session* findSession(Registry& r, TesselSession* session, SessionKind kind);

Session* findSession(Registry& r, TesselSession* session, SessionKind kind) {
  if (!session || !*session) return nullptr;
  auto s = r.sessions.find(*session);
  if (s == r.sessions.end()) return nullptr;
  if (kind != kSessionAny && s->second.kind != kind &&
      !(kind == kSessionColor && (s->second.kind == kSessionColorSetup)))
    return nullptr;
  auto c = r.connections.find(s->second.connection);
  if (c == r.connections.end() || !c->second.live) return nullptr;
  return &s->second;
}

void count(Registry& r, const char* function) { ++r.calls[function]; }

// Whether the request waits for a hold: one in force on its call, which has
// not let its calls on since the request was first found held.
bool isHeld(Request& q) {
  Hold* h = holdOn(q.function, q.server, q.answering.get());
  if (!h) return false;
  UInt32 state = h->state.load(std::memory_order_relaxed);
  if (q.heldBy != h) {
    q.heldBy = h;
    q.heldState = state;
  }
  return q.heldState == state;
}

ConnectionStore storeOf(Connection& c) {
  return ConnectionStore{c.prettyNames,  c.prettyPointers, c.defaultLocale,  c.defaultEncoding,
                         c.locales,      c.encodings,      c.localePointers, c.encodingPointers};
}

// Starts a request on the ticket: the ticket's earlier request is forgotten.
void startRequest(Registry& r, TesselTicket* ticket, UInt64 connection, UInt32 kind, const char* function,
                  const std::string& name, std::shared_ptr<const Server> server, const CallSpec& spec,
                  std::function<void()> completion) {
  if (ticket->request) r.requests.erase(ticket->request);
  Request q;
  q.id = r.nextID++;
  q.connection = connection;
  q.kind = kind;
  q.function = function;
  q.server = name;
  q.answering = std::move(server);
  q.start = Clock::now();
  q.deadline = after(spec.delay);
  q.status = spec.status;
  q.completion = std::move(completion);
  ticket->request = q.id;
  Request& started = r.requests[q.id] = std::move(q);
  if (isHeld(started)) noteHeld();
}

void finish(Request& q) {
  if (q.done) return;
  q.done = true;
  if (q.status == 0 && q.completion) q.completion();
  q.completion = nullptr;
}

void eraseConnection(Registry& r, UInt64 id) {
  auto c = r.connections.find(id);
  if (c == r.connections.end()) return;
  for (auto s = r.sessions.begin(); s != r.sessions.end();)
    s = s->second.connection == id ? r.sessions.erase(s) : std::next(s);
  for (auto q = r.requests.begin(); q != r.requests.end();)
    q = q->second.connection == id ? r.requests.erase(q) : std::next(q);
  r.handles.erase(c->second.handle);
  delete c->second.handle;
  r.connections.erase(c);
  r.changed.notify_all();
}

}  // namespace

// ------------------------------------------------------------ internal API

char* CopyText(const std::string& text) {
  char* s = static_cast<char*>(tessel_malloc(static_cast<UInt32>(text.size() + 1)));
  if (s) memcpy(s, text.c_str(), text.size() + 1);
  return s;
}

char** PackTexts(const std::vector<std::string>& texts) {
  size_t pointers = (texts.size() + 1) * sizeof(char*);
  size_t bytes = 0;
  for (const std::string& t : texts) bytes += t.size() + 1;
  char** block = static_cast<char**>(tessel_malloc(static_cast<UInt32>(pointers + bytes)));
  if (!block) return nullptr;
  char* p = reinterpret_cast<char*>(block) + pointers;
  for (size_t i = 0; i < texts.size(); ++i) {
    memcpy(p, texts[i].c_str(), texts[i].size() + 1);
    block[i] = p;
    p += texts[i].size() + 1;
  }
  block[texts.size()] = nullptr;
  return block;
}

CallResult EnterConnection(const char* function, TesselHandle handle) {
  Registry& r = registry();
  CallResult result;
  CallSpec spec;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, function);
    Connection* c = liveConnection(r, handle);
    if (!c) {
      result.status = kTesselErrBadHandle;
      return result;
    }
    result.server = c->server;
    result.connection = c->id;
    name = c->name;
    spec = outcome(*c, function);
  }
  sleepFor(spec.delay);
  result.status = spec.status;
  return result;
}

CallResult EnterSession(const char* function, TesselSession* session, SessionKind kind) {
  Registry& r = registry();
  CallResult result;
  CallSpec spec;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, function);
    Session* s = findSession(r, session, kind);
    if (!s) {
      result.status = kTesselErrBadSession;
      return result;
    }
    Connection& c = r.connections[s->connection];
    result.server = c.server;
    result.connection = c.id;
    result.device = s->device;
    name = c.name;
    spec = outcome(c, function);
  }
  sleepFor(spec.delay);
  result.status = spec.status;
  return result;
}

void HoldAtConnect(const char* server, const Server* found, bool sync) {
  if (sync && server) waitAtEntry("INIT_connect", server, found);
}

void HoldOnConnection(const char* function, TesselHandle handle, bool sync) {
  if (!sync) return;
  auto a = tConnections.find(handle);
  waitAtEntry(function, a == tConnections.end() ? nullptr : &a->second);
}

void HoldOnSession(const char* function, TesselSession* session) {
  auto a = session ? tSessions.find(*session) : tSessions.end();
  waitAtEntry(function, a == tSessions.end() ? nullptr : &a->second);
}

void CountCall(const char* function) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, function);
}

TesselStatus LookUpDevice(TesselHandle handle, const char* name, SInt32* device) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  Connection* c = liveConnection(r, handle);
  if (!c) return kTesselErrBadHandle;
  *device = c->server->findDevice(name);
  return *device < 0 ? kTesselErrNoDevice : kTesselNoErr;
}

TesselStatus OpenSession(const char* function, TesselHandle handle, SessionKind kind,
                         SInt32 device, const std::string& locale, TesselSession* session,
                         TesselTicket* ticket, UInt32 requestKind) {
  Registry& r = registry();
  if (!session) {
    CountCall(function);
    return kTesselErrParam;
  }
  CallSpec spec;
  std::string name;
  std::shared_ptr<const Server> server;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, function);
    Connection* c = liveConnection(r, handle);
    if (!c) return kTesselErrBadHandle;
    spec = outcome(*c, function);
    name = c->name;
    server = c->server;
    UInt64 id = 0;
    if (spec.status == 0) {
      Session s;
      s.id = id = r.nextID++;
      s.connection = c->id;
      s.kind = kind;
      s.device = device;
      s.locale = locale;
      r.sessions[id] = s;
      tSessions[id] = Asked{name, server};
    }
    *session = id;
    if (ticket) {
      startRequest(r, ticket, c->id, requestKind, function, name, server, spec, nullptr);
      return kTesselNoErr;
    }
  }
  sleepFor(spec.delay);
  return spec.status;
}

TesselStatus CloseSession(const char* function, TesselSession* session, SessionKind kind) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, function);
  Session* s = findSession(r, session, kind);
  if (!s) return kTesselErrBadSession;
  tSessions.erase(s->id);
  r.sessions.erase(s->id);
  return kTesselNoErr;
}

bool WithSession(TesselSession* session, SessionKind kind, const std::function<void(SessionView&)>& f) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  Session* s = findSession(r, session, kind);
  if (!s) return false;
  SessionView v{s->locale, s->texts, s->keyIndex, s->valueIndex, s->currentKey, s->device};
  f(v);
  return true;
}

TesselStatus StartOrRun(TesselHandle handle, TesselTicket* ticket, const char* function,
                        UInt32 requestKind,
                        const std::function<TesselStatus(const Server&, ConnectionStore&)>& work) {
  Registry& r = registry();
  CallSpec spec;
  std::shared_ptr<const Server> server;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, function);
    Connection* c = liveConnection(r, handle);
    if (!c) return kTesselErrBadHandle;
    spec = outcome(*c, function);
    server = c->server;
    name = c->name;
    if (ticket) {
      ConnectionStore store = storeOf(*c);
      if (spec.status == 0) spec.status = work(*server, store);
      startRequest(r, ticket, c->id, requestKind, function, name, server, spec, nullptr);
      return kTesselNoErr;
    }
  }
  sleepFor(spec.delay);
  if (spec.status) return spec.status;
  std::lock_guard<std::mutex> lock(r.mutex);
  Connection* c = liveConnection(r, handle);
  if (!c) return kTesselErrBadHandle;
  ConnectionStore store = storeOf(*c);
  return work(*server, store);
}

void WithConnectionStore(TesselHandle handle, const std::function<void(ConnectionStore&)>& f) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  Connection* c = liveConnection(r, handle);
  if (!c) return;
  ConnectionStore store = storeOf(*c);
  f(store);
}

}  // namespace tessel

using namespace tessel;

// ------------------------------------------------------------- allocator

void* tessel_malloc(UInt32 size) {
  void* p = malloc(size ? size : 1);
  if (p) ++gAllocations;
  return p;
}

void tessel_free(void* block) {
  if (!block) return;
  --gAllocations;
  free(block);
}

void tessel_unload(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "tessel_unload");
  if (!r.connections.empty()) return;
  r.sessions.clear();
  r.requests.clear();
  r.changed.notify_all();
}

// ------------------------------------------------------------- connection

TesselStatus INIT_connect(const char* server, const char*, const char*, const char*, UInt32,
                          const char*, SInt32, SInt32, SInt32 timeout, SInt32, UInt8 async,
                          TesselHandle* handle, TesselTicket* ticket) {
  Registry& r = registry();
  if (handle) *handle = nullptr;
  if (!server || !*server || !handle || (async && !ticket)) {
    CountCall("INIT_connect");
    return kTesselErrParam;
  }
  if (timeout <= 0) timeout = 5;

  std::shared_ptr<const Server> found;
  const char* path = getenv("ZKI_TESSEL_SERVERS");
  if (path && *path) {
    // A list that cannot be read answers to no name (TesselSimCheckServerList
    // tells why).
    ServerList servers;
    std::string error;
    LoadServerList(path, servers, error);
    for (const auto& s : servers)
      if (s->answersTo(server)) {
        found = s;
        break;
      }
  }
  // Before the SDK's lock (the list is read from its file, not shared).
  HoldAtConnect(server, found.get(), !async);

  CallSpec spec;
  if (!found || found->unreachable) {
    spec.delay = timeoutWait(timeout);
    spec.status = kTesselErrTimeout;
  } else {
    spec = found->call("INIT_connect");
    if (spec.delay > timeout) {
      spec.delay = timeoutWait(timeout);
      spec.status = kTesselErrTimeout;
    }
  }

  auto makeConnection = [&](bool live) {
    Connection c;
    c.id = r.nextID++;
    c.handle = new TesselConnection{live ? 1u : 0u, 0, c.id};
    c.name = server;
    c.server = found;
    c.timeout = timeout;
    c.live = live;
    r.handles[c.handle] = c.id;
    TesselConnection* h = c.handle;
    tConnections[h] = Asked{server, found};
    r.connections[c.id] = std::move(c);
    return h;
  };

  if (async) {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, "INIT_connect");
    TesselConnection* h = makeConnection(false);
    UInt64 id = h->id;
    *handle = h;
    startRequest(r, ticket, id, kRequestConnect, "INIT_connect", server, found, spec, [&r, id]() {
      auto c = r.connections.find(id);
      if (c == r.connections.end()) return;
      c->second.live = true;
      c->second.handle->live = 1;
    });
    return kTesselNoErr;
  }
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, "INIT_connect");
  }
  sleepFor(spec.delay);
  if (spec.status) return spec.status;
  std::lock_guard<std::mutex> lock(r.mutex);
  *handle = makeConnection(true);
  return kTesselNoErr;
}

TesselStatus INIT_handleIsValid(TesselHandle handle, UInt32) {
  HoldOnConnection("INIT_handleIsValid", handle);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "INIT_handleIsValid");
  return liveConnection(r, handle) ? kTesselNoErr : kTesselErrBadHandle;
}

TesselStatus INIT_setTimeout(TesselHandle handle, SInt32 seconds, UInt32) {
  HoldOnConnection("INIT_setTimeout", handle);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "INIT_setTimeout");
  Connection* c = liveConnection(r, handle);
  if (!c) return kTesselErrBadHandle;
  if (seconds <= 0) return kTesselErrParam;
  c->timeout = seconds;
  return kTesselNoErr;
}

TesselStatus INIT_disconnectFromServer(TesselHandle handle, UInt32) {
  HoldOnConnection("INIT_disconnectFromServer", handle);
  tConnections.erase(handle);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "INIT_disconnectFromServer");
  auto h = r.handles.find(handle);
  if (h == r.handles.end()) return kTesselErrBadHandle;
  eraseConnection(r, h->second);
  return kTesselNoErr;
}

// ------------------------------------------------------------- tickets

TesselStatus NB_checkTicket(TesselTicket* ticket, float* percent, UInt32* word, UInt16* status) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "NB_checkTicket");
  if (percent) *percent = 0.0f;
  if (word) *word = 0;
  if (!ticket) return kTesselErrParam;
  auto q = r.requests.find(ticket->request);
  if (!ticket->request || q == r.requests.end()) {
    if (status) *status = kTesselErrBadTicket;
    return kTesselErrBadTicket;
  }
  Request& req = q->second;
  Clock::time_point now = Clock::now();
  if (!req.done && now >= req.deadline && !isHeld(req)) finish(req);
  if (word) *word = req.kind;
  if (req.done) {
    if (percent) *percent = 100.0f;
    if (status) *status = req.status;
  } else {
    double total = std::chrono::duration<double>(req.deadline - req.start).count();
    double gone = std::chrono::duration<double>(now - req.start).count();
    if (percent) *percent = static_cast<float>(std::min(99.0, total > 0 ? 100.0 * gone / total : 99.0));
    if (status) *status = 0;
  }
  return kTesselNoErr;
}

TesselStatus NB_block(TesselTicket* ticket) {
  Registry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  count(r, "NB_block");
  if (!ticket) return kTesselErrParam;
  UInt64 id = ticket->request;
  for (;;) {
    auto q = r.requests.find(id);
    if (!id || q == r.requests.end()) return kTesselErrBadTicket;
    Request& req = q->second;
    if (req.done) return kTesselNoErr;
    if (isHeld(req)) {
      r.changed.wait_until(lock, req.heldBy->until);
      continue;
    }
    if (Clock::now() >= req.deadline) {
      finish(req);
      return kTesselNoErr;
    }
    r.changed.wait_until(lock, req.deadline);
  }
}

TesselStatus NB_cancel(TesselTicket* ticket) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  count(r, "NB_cancel");
  if (!ticket) return kTesselErrParam;
  auto q = r.requests.find(ticket->request);
  if (!ticket->request || q == r.requests.end()) return kTesselErrBadTicket;
  Request& req = q->second;
  if (!req.done && (Clock::now() < req.deadline || isHeld(req))) {
    req.done = true;
    req.status = kTesselErrCancelled;
    req.completion = nullptr;
    r.changed.notify_all();
  }
  return kTesselNoErr;
}

TesselStatus NB_destroy(TesselTicket* ticket) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    count(r, "NB_destroy");
    if (!ticket) return kTesselErrParam;
    if (ticket->request) r.requests.erase(ticket->request);
    r.changed.notify_all();
  }
  tessel_free(ticket);
  return kTesselNoErr;
}

// ------------------------------------------------------------- simulator

UInt32 TesselSimCallCount(const char* function) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.calls.find(function ? function : "");
  return it == r.calls.end() ? 0 : it->second;
}

void TesselSimResetCallCounts(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.clear();
}

SInt32 TesselSimOutstandingAllocations(void) { return gAllocations.load(); }

namespace {

// Publishes the list of holds (the test's side, under the holds' mutex).
void publishHolds(Holds& h, std::vector<Hold*> list) {
  h.lists.push_back(std::unique_ptr<const std::vector<Hold*>>(new std::vector<Hold*>(std::move(list))));
  h.current.store(h.lists.back().get(), std::memory_order_release);
}

// The holds made with these arguments (a null function: every hold).
bool madeWith(const Hold& hold, const char* function, const char* server) {
  return !function || (hold.function == function && hold.server == (server ? server : ""));
}

// Wakes the requests' waiters (NB_block) after a hold changed.
void holdsChanged() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.changed.notify_all();
}

}  // namespace

void TesselSimHold(const char* function, const char* server, UInt32 limitMilliseconds) {
  if (!function) return;
  Holds& h = holds();
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    std::unique_ptr<Hold> hold(new Hold);
    hold->function = function;
    hold->server = server ? server : "";
    hold->until = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
    const std::vector<Hold*>* current = h.current.load(std::memory_order_relaxed);
    std::vector<Hold*> list = current ? *current : std::vector<Hold*>();
    list.push_back(hold.get());
    h.made.push_back(std::move(hold));
    publishHolds(h, std::move(list));
  }
  // A request already pending may be held from now on.
  noteHeld();
}

Boolean TesselSimRelease(const char* function, const char* server) {
  Holds& h = holds();
  bool found = false, ranOut = false;
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    const std::vector<Hold*>* current = h.current.load(std::memory_order_relaxed);
    std::vector<Hold*> kept;
    Clock::time_point now = Clock::now();
    for (Hold* hold : current ? *current : std::vector<Hold*>()) {
      if (!madeWith(*hold, function, server)) {
        kept.push_back(hold);
        continue;
      }
      found = true;
      ranOut |= now >= hold->until;
      hold->ended.store(true, std::memory_order_relaxed);
      hold->nextRound();
    }
    if (found) publishHolds(h, std::move(kept));
  }
  holdsChanged();
  return found && !ranOut;
}

UInt32 TesselSimLetOn(const char* function, const char* server) {
  Holds& h = holds();
  UInt32 n = 0;
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    const std::vector<Hold*>* current = h.current.load(std::memory_order_relaxed);
    for (Hold* hold : current ? *current : std::vector<Hold*>()) {
      if (!madeWith(*hold, function, server)) continue;
      n += hold->nextRound();
    }
  }
  holdsChanged();
  return n;
}

UInt32 TesselSimHeldCalls(const char* function) {
  UInt32 n = 0;
  if (const std::vector<Hold*>* list = holds().current.load(std::memory_order_acquire))
    for (const Hold* hold : *list)
      if (!function || hold->function == function) n += hold->held();
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& q : r.requests)
    if (!q.second.done && (!function || q.second.function == function) && isHeld(q.second)) ++n;
  return n;
}

Boolean TesselSimWaitForHeldCalls(const char* function, UInt32 calls, UInt32 limitMilliseconds) {
  Holds& h = holds();
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
  for (;;) {
    UInt32 seen = h.changes.load(std::memory_order_relaxed);
    if (TesselSimHeldCalls(function) >= calls) return true;
    if (Clock::now() >= until) return false;
    waitOnWord(&h.changes, seen, until);
  }
}

SInt32 TesselSimOpenConnections(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<SInt32>(r.connections.size());
}

SInt32 TesselSimOpenSessions(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<SInt32>(r.sessions.size());
}

SInt32 TesselSimConnectionTimeout(TesselHandle handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto h = r.handles.find(handle);
  if (h == r.handles.end()) return -1;
  return r.connections[h->second].timeout;
}

Boolean TesselSimCheckServerList(const char** message) {
  Registry& r = registry();
  const char* path = getenv("ZKI_TESSEL_SERVERS");
  ServerList servers;
  std::string error;
  bool ok = false;
  if (path && *path) ok = LoadServerList(path, servers, error);
  else error = "ZKI_TESSEL_SERVERS is not set";
  std::lock_guard<std::mutex> lock(r.mutex);
  r.listMessage = error;
  if (message) *message = r.listMessage.c_str();
  return ok;
}
