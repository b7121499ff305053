// Types shared by the two frameworks of the Tessel SDK (k10 and
// kzki_color): status codes, the connection handle, sessions, tickets, tray
// records and the SDK's allocator.
//
// This SDK talks to a simulated server: no network is used. The servers it
// knows are described in the property-list file that the environment
// variable ZKI_TESSEL_SERVERS names (docs/server-sdk.md).
#pragma once

#include "CarbonCore/MacTypes.h"

// Every k10 operation answers a 16-bit status, every kzki_color operation an
// 8-bit one; 0 is success.
typedef UInt16 TesselStatus;
typedef UInt8 TesselColorStatus;

enum {
  kTesselNoErr = 0,
  kTesselErrParam = 1,          // a required argument is null or out of range
  kTesselErrBadHandle = 2,      // not a connection of this SDK, or not connected
  kTesselErrBadSession = 3,     // no such session (never opened, or closed)
  kTesselErrBadTicket = 4,      // the ticket carries no request
  kTesselErrTimeout = 5,        // the server did not answer in time
  kTesselErrNotFound = 6,       // no such attribute, string, key or profile
  kTesselErrNoDevice = 7,       // no such device
  kTesselErrCancelled = 8,      // the request was cancelled
  kTesselErrNoMemory = 9,
  kTesselErrEndOfList = 10,     // no further value
  kTesselErrNotAvailable = 11   // the server does not offer this
};

// The connection handle INIT_connect fills in. It counts as a live
// connection only when it is not null and its first 32-bit word is not 0.
struct TesselConnection {
  UInt32 live;
  UInt32 reserved;
  UInt64 id;
};
typedef TesselConnection* TesselHandle;

// An SDK session: an opaque value that each session object keeps and whose
// address it passes to every call on the session. 0 is no session.
typedef UInt64 TesselSession;

// One non-blocking request: an opaque 8-byte block, embedded in its owner or
// allocated with tessel_malloc(8). All zero carries no request.
struct TesselTicket {
  UInt64 request;
};

// What DEV_getTrayInfo hands out per tray. The sixth field points to the
// tray's media strings (the media name first, then the media type), each a
// C string; the list ends with a null pointer.
struct TesselTrayRecord {
  UInt32 trayNumber;       // 1-based
  SInt32 currentLevel;
  SInt32 maxCapacity;
  UInt32 mediaCount;       // strings in mediaStrings
  UInt32 flags;
  char** mediaStrings;
};
