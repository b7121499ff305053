// The user-authentication token: user name and password, packed with a
// machine- and time-derived identifier, sealed with a SHA-1 digest,
// encrypted with Twofish under a fresh session key and again, session key
// included, under the key shared with the print server, then written as
// Base64. The print server reverses these steps: every size, byte order
// and padding rule of the token is fixed.
//
// Token layout (all integers unsigned 32-bit big-endian):
//   record R   = 1, Lu, Lp, Ld, domain type, identifier[16], user, password,
//                domain (Rlen = 36 + Lu + Lp + Ld)
//   body B     = Rlen, R, SHA-1(R) (five big-endian words), zeros up to
//                Blen = 16 * ((Rlen + 24) / 16 + 1)
//   inner H    = 1, Blen, session key (eight big-endian words),
//                Twofish-ECB(session key, B), 8 zero bytes (T = Blen + 48)
//   outer O    = Twofish-ECB(fixed key, H)
//   token      = Base64(O), 4 * ((T + 2) / 3) characters, NUL-terminated
#pragma once

#include "CarbonCore/MacTypes.h"

enum UAL_DomainType {
  kUALDomainTypeNone = 0,
  kUALDomainTypeDefault = 2  // the only type the pane sends
};

enum {
  kUALIdentifierSize = 16,
  kUALMaxUserField = 255,  // bytes of user name and password that are packed
  kUALSessionKeyBytes = 32
};

// The pane's entry: -1 for a null out. Makes the identifier (all zero when
// that fails). Only when type is kUALDomainTypeDefault, user and password
// are not null and the user name is not empty, up to 255 bytes of each are
// packed (the user name, UTF-8, is cut before a character that would not
// fit whole); otherwise both are packed empty. domain and the integer are not
// used: the domain is always empty. Returns UAL_PackAndEncrypt's result.
int AUTH_packAndEncrypt(char const* user, char const* password, char const* domain, UAL_DomainType type,
                        int unused, char** out);
// Frees a token (free()).
void AUTH_freeBuffer(char* buffer);

// Sets *out to null first; -1 for a null out, user or password (a null
// domain is taken as empty). Builds the token and returns 0 with *out a
// malloc'ed NUL-terminated text the caller frees, or -1 when an allocation
// or either encryption fails.
int UAL_PackAndEncrypt(char const* user, char const* password, char const* domain, UAL_DomainType type,
                       unsigned char const* identifier, char** out);

// Fills 16 bytes: bytes 0-5 the primary Ethernet MAC address (zeros when
// none), bytes 6-9 the time word (see UAL_MakeIdentifier), bytes 10-15
// zero. 1, or 0 for a null pointer.
int CreateGUID(unsigned char* id);
// The identifier for a MAC address (6 bytes; null gives zeros) and a time:
// bytes 6-9 are (seconds * 16) mod 2^32 little-endian with the low four
// bits of its most significant byte replaced by bits 8-11 of the
// microseconds; bytes 10-15 are zero.
void UAL_MakeIdentifier(unsigned char const* mac, UInt32 seconds, UInt32 microseconds, unsigned char* id);

// Looks up the primary Ethernet interface's MAC address in the I/O
// registry. *mac points to a process-wide 6-byte buffer afterwards (zeros
// when nothing was found) unless the service lookup failed, whose result
// is then returned with *mac unchanged. Returns the last parent lookup's
// result, or 5 when there was no service. Prints the address found on the
// diagnostic output. -1 for a null mac.
int goGetMACAddress(unsigned char** mac);

// The time source: seconds and microseconds of the current time, never the
// same pair twice in a row (an equal pair gets one microsecond more).
void UAL_GetTime(UInt32* seconds, UInt32* microseconds);
// Test hook: the clock behind UAL_GetTime (null: the system clock).
typedef void (*UAL_ClockProc)(UInt32* seconds, UInt32* microseconds);
void UAL_SetClock(UAL_ClockProc clock);

// The session key as eight host-order words: r1, process id, r2, seconds,
// r3, a word from the key buffer's address, r4, r1, with r1..r4 successive
// rand() values (srand seeded once per process with seconds + process id).
void UAL_MakeSessionKey(UInt32* words);
// The fixed key shared with the print server, as eight host-order key
// words (their little-endian bytes are the key).
void UAL_GetFixedKey(UInt32* words);
