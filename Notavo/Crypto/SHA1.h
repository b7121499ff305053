// SHA-1 message digest (FIPS 180-1).
#pragma once

#include "CarbonCore/MacTypes.h"

class SHA1 {
 public:
  SHA1();

  void Reset();
  // Adds bytes to the message; after Result (or past 2^64 bits) input
  // marks the digest corrupted.
  void Input(UInt8 const* message, size_t length);
  void Input(char const* message, size_t length);
  void Input(UInt8 c);
  void Input(char c);
  // Ends the message (once) and gives the five digest words (H0 first).
  // false when the digest is corrupted.
  bool Result(unsigned int* words);

  // NUL-terminated text.
  SHA1& operator<<(char const* message);
  SHA1& operator<<(char c);
  SHA1& operator<<(UInt8 c);

 private:
  void ProcessBlock();
  void PadMessage();

  UInt32 fH[5];
  UInt64 fLengthBits;
  UInt8 fBlock[64];
  int fBlockIndex;
  bool fComputed;
  bool fCorrupted;
};
