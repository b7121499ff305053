// What tests may ask the simulated Tessel server side: how often each SDK
// call was made, how many SDK blocks are still allocated, the server list
// in use, and holds that keep calls waiting until the test lets them go.
// Not part of the SDK's calls proper.
#pragma once

#include "TesselSDK/TesselTypes.h"

ZKI_EXTERN_C_BEGIN

// Calls of the SDK function of that name since the last reset.
ZKI_EXPORT UInt32 TesselSimCallCount(const char* function);
ZKI_EXPORT void TesselSimResetCallCounts(void);
// Blocks from tessel_malloc not yet given to tessel_free.
ZKI_EXPORT SInt32 TesselSimOutstandingAllocations(void);
// Connection handles the SDK still holds (live, pending or failed).
ZKI_EXPORT SInt32 TesselSimOpenConnections(void);
// Sessions still open on all connections.
ZKI_EXPORT SInt32 TesselSimOpenSessions(void);
// The last timeout set on the connection (INIT_connect or INIT_setTimeout),
// in seconds; -1 for an unknown handle.
ZKI_EXPORT SInt32 TesselSimConnectionTimeout(TesselHandle handle);
// Whether the server list file named by ZKI_TESSEL_SERVERS could be read,
// with a message about the first problem when it could not (empty when it
// was read); the message stays valid until the next call.
ZKI_EXPORT Boolean TesselSimCheckServerList(const char** message);

// A test's stand-in for a server that takes its time: with a hook set, every
// call that reaches a simulated server (the connect, and each call on a
// connection or session) calls it first, on the calling thread and outside
// the simulator's lock, with the call's name and the name the server was
// asked by (the connect's argument, else the server's first name). The hook
// may block the caller until the test lets it on. Null removes the hook.
typedef void (*TesselSimCallHook)(const char* function, const char* server, void* context);
ZKI_EXPORT void TesselSimSetCallHook(TesselSimCallHook hook, void* context);

// Holds the calls of the SDK function on the server of that name (null:
// on every server): such a call waits, and a request it starts through a
// ticket stays pending (NB_cancel still ends it), until the hold is
// released. A worker can so be kept in a call for as long as a test needs.
// The hold runs out by itself after limitMilliseconds, so that product
// code that waits for a held call makes its test fail instead of hang.
ZKI_EXPORT void TesselSimHold(const char* function, const char* server, UInt32 limitMilliseconds);
// Ends the holds made with these arguments (a null function: every hold);
// the calls held go on. Answers true when at least one hold was ended and
// none of them had run out.
ZKI_EXPORT Boolean TesselSimRelease(const char* function, const char* server);
// Calls and pending requests of the function (null: of any function) held
// right now.
ZKI_EXPORT UInt32 TesselSimHeldCalls(const char* function);

// A hold a race detector does not see: with an entry hook set, each call of
// the SDK (k10, kzki_color, the connect, tickets) calls it first, on the
// calling thread, before the simulator takes any lock or looks at anything,
// with the call's name only. A test can hold a worker there, with a hold of
// its own that is no synchronisation either, without ordering the worker's
// earlier work before what other threads do meanwhile. Null removes the
// hook.
typedef void (*TesselSimEntryHook)(const char* function, void* context);
ZKI_EXPORT void TesselSimSetEntryHook(TesselSimEntryHook hook, void* context);

ZKI_EXTERN_C_END
