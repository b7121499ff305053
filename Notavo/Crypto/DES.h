// Single DES (FIPS 46-3) on 8-byte blocks.
//
// The key schedule lives in one process-wide table: deskey() builds it,
// des() transforms blocks with it. A deskey() and the des() calls that use
// it must not interleave with another encryption (everything runs on the
// print dialog's main thread).
#pragma once

#include "CarbonCore/MacTypes.h"

enum {
  EN0 = 0,  // schedule for encryption
  DE1 = 1   // schedule for decryption
};

// Number of 32-bit words of a key schedule (two per round).
enum { kDESScheduleWords = 32 };

// Builds the process-wide schedule from the 8-byte key (parity bits are
// ignored); direction EN0 encrypts, DE1 decrypts. Any other direction is
// taken as EN0.
void deskey(UInt8 const* key, short direction);
// Transforms one 8-byte block with the process-wide schedule; in and out
// may be the same block.
void des(UInt8 const* in, UInt8* out);
// Loads a schedule (kDESScheduleWords words, as cpkey gives it) into the
// process-wide table.
void usekey(UInt32 const* schedule);
// Copies the process-wide schedule out (kDESScheduleWords words).
void cpkey(UInt32* into);
