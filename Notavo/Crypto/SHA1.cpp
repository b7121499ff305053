// SHA-1 as defined in FIPS 180-1: 512-bit blocks, 80 rounds over a
// 16-word window, message length in bits appended big-endian.
#include "SHA1.h"

#include <cstring>

namespace {

inline UInt32 Rotl(UInt32 x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

SHA1::SHA1() { Reset(); }

void SHA1::Reset() {
  fH[0] = 0x67452301u;
  fH[1] = 0xEFCDAB89u;
  fH[2] = 0x98BADCFEu;
  fH[3] = 0x10325476u;
  fH[4] = 0xC3D2E1F0u;
  fLengthBits = 0;
  std::memset(fBlock, 0, sizeof fBlock);
  fBlockIndex = 0;
  fComputed = false;
  fCorrupted = false;
}

void SHA1::Input(UInt8 const* message, size_t length) {
  // An empty input returns before any check, so it never marks the digest corrupted, even with a
  // null pointer or after Result.
  if (length == 0) return;
  if (message == nullptr || fComputed || fCorrupted) {
    fCorrupted = true;
    return;
  }
  while (length-- > 0) {
    fBlock[fBlockIndex++] = *message++;
    fLengthBits += 8;
    // The count is 64 bits wide; wrapping to zero means the message passed 2^64 bits.
    if (fLengthBits == 0) {  // more than 2^64 bits
      fCorrupted = true;
      return;
    }
    // Each full 64-byte block is compressed at once; ProcessBlock resets fBlockIndex.
    if (fBlockIndex == 64) ProcessBlock();
  }
}

void SHA1::Input(char const* message, size_t length) {
  Input(reinterpret_cast<UInt8 const*>(message), length);
}

void SHA1::Input(UInt8 c) { Input(&c, 1); }

void SHA1::Input(char c) { Input(reinterpret_cast<UInt8 const*>(&c), 1); }

SHA1& SHA1::operator<<(char const* message) {
  if (message != nullptr) Input(message, std::strlen(message));
  return *this;
}

SHA1& SHA1::operator<<(char c) {
  Input(c);
  return *this;
}

SHA1& SHA1::operator<<(UInt8 c) {
  Input(c);
  return *this;
}

bool SHA1::Result(unsigned int* words) {
  if (fCorrupted || words == nullptr) return false;
  // Padding happens on the first call only; later calls return the same words, while any further
  // Input marks the digest corrupted.
  if (!fComputed) {
    PadMessage();
    fComputed = true;
  }
  for (int i = 0; i < 5; ++i) words[i] = fH[i];
  return true;
}

void SHA1::ProcessBlock() {
  UInt32 w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = (UInt32)fBlock[4 * t] << 24 | (UInt32)fBlock[4 * t + 1] << 16 | (UInt32)fBlock[4 * t + 2] << 8 |
           (UInt32)fBlock[4 * t + 3];
  }
  // Message schedule: words 16 to 79 are the xor of four earlier words rotated left by one.
  for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  UInt32 a = fH[0], b = fH[1], c = fH[2], d = fH[3], e = fH[4];
  // Four stages of 20 rounds with their own function and constant: choose, parity, majority,
  // parity.
  for (int t = 0; t < 80; ++t) {
    UInt32 f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    UInt32 temp = Rotl(a, 5) + f + e + w[t] + k;
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = temp;
  }
  fH[0] += a;
  fH[1] += b;
  fH[2] += c;
  fH[3] += d;
  fH[4] += e;
  fBlockIndex = 0;
}

void SHA1::PadMessage() {
  // A 1 bit, zeros, then the 64-bit length at the end of a block.
  UInt64 bits = fLengthBits;
  fBlock[fBlockIndex++] = 0x80;
  // When the 0x80 leaves fewer than eight bytes for the length, this block is zero-filled and
  // compressed and the length goes into a fresh one: 55 bytes in the block fit in one, 56 need
  // two.
  if (fBlockIndex > 56) {
    while (fBlockIndex < 64) fBlock[fBlockIndex++] = 0;
    ProcessBlock();
  }
  while (fBlockIndex < 56) fBlock[fBlockIndex++] = 0;
  // The bit count goes big-endian into bytes 56 to 63.
  for (int i = 0; i < 8; ++i) fBlock[56 + i] = (UInt8)(bits >> (56 - 8 * i));
  ProcessBlock();
}
