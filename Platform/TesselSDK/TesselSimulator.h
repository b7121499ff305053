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

// A test's stand-in for a server that takes its time: a hold keeps the
// calls of the SDK function to the server of that name (null: to every
// server) waiting, and the requests they start through a ticket pending
// (NB_cancel still ends them), until the test lets them on or releases the
// hold. A worker can so be kept in a call for as long as a test needs. The
// calls held are those that reach a server: the connect, and each call on a
// connection or session (that thread's own, for a hold on one server).
// A call waits at its very start, before the SDK takes its lock or looks at
// anything shared, and the hold's state is kept in atomics: holding a
// worker orders nothing of what it did since its last call with what the
// other threads do meanwhile, so that a race detector still sees an access
// the product leaves unguarded. The hold runs out by itself after
// limitMilliseconds, so that product code that waits for a held call makes
// its test fail instead of hang.
ZKI_EXPORT void TesselSimHold(const char* function, const char* server, UInt32 limitMilliseconds);
// Lets the calls and requests held now by the holds made with these
// arguments go on; the holds stay for the later ones. Answers how many
// calls were let on.
ZKI_EXPORT UInt32 TesselSimLetOn(const char* function, const char* server);
// Ends the holds made with these arguments (a null function: every hold);
// the calls held go on. Answers true when at least one hold was ended and
// none of them had run out.
ZKI_EXPORT Boolean TesselSimRelease(const char* function, const char* server);
// Calls and pending requests of the function (null: of any function) held
// right now.
ZKI_EXPORT UInt32 TesselSimHeldCalls(const char* function);
// Waits, without running anything, until that many calls or requests of
// the function are held (true), at most limitMilliseconds (false).
ZKI_EXPORT Boolean TesselSimWaitForHeldCalls(const char* function, UInt32 calls, UInt32 limitMilliseconds);

ZKI_EXTERN_C_END
