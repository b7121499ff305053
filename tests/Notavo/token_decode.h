// The user-authentication token taken apart the way the print server does:
// Base64, the fixed key, the session key from the inner buffer, the record
// and its SHA-1 seal.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "Crypto/Base64.h"
#include "Crypto/SHA1.h"
#include "Crypto/Twofish.h"

namespace notavo_test {

inline UInt32 GetBE(UInt8 const* p) { return (UInt32)p[0] << 24 | (UInt32)p[1] << 16 | (UInt32)p[2] << 8 | p[3]; }

// The key shared with the print server, as the server holds it: 32 bytes,
// which are the cipher's eight key words in little-endian order.
inline void ServerFixedKey(UInt32* words) {
  static UInt8 const kBytes[32] = {0x4e, 0x3c, 0x57, 0x14, 0x3b, 0x88, 0x66, 0x85, 0x2d, 0x21, 0x63,
                                   0x75, 0x7b, 0x50, 0x39, 0x65, 0x1c, 0x10, 0x33, 0x23, 0x1e, 0x54,
                                   0x42, 0x85, 0x5d, 0x56, 0x58, 0x14, 0x9a, 0x4e, 0x68, 0x72};
  for (int i = 0; i < 8; ++i)
    words[i] = (UInt32)kBytes[4 * i] | (UInt32)kBytes[4 * i + 1] << 8 | (UInt32)kBytes[4 * i + 2] << 16 |
               (UInt32)kBytes[4 * i + 3] << 24;
}

inline std::vector<UInt8> TwofishDecrypt(UInt32 const* keyWords, std::vector<UInt8> const& in) {
  keyInstance key;
  cipherInstance cipher;
  makeKey(&key, DIR_DECRYPT, 256, nullptr);
  for (int i = 0; i < 8; ++i) key.key32[i] = keyWords[i];
  reKey(&key);
  cipherInit(&cipher, MODE_ECB, nullptr);
  std::vector<UInt8> out(in.size());
  EXPECT_EQ(blockDecrypt(&cipher, &key, in.data(), (int)in.size() * 8, out.data()), (int)in.size() * 8);
  return out;
}

// A token taken apart; ok is false (with a failed expectation) when any
// layer does not check out.
struct Unpacked {
  bool ok = false;
  size_t tokenLength = 0, rlen = 0, blen = 0, total = 0;
  UInt32 type = 0;
  UInt32 sessionKey[8] = {};
  std::vector<UInt8> identifier;
  std::string user, password, domain;
  std::vector<UInt8> bodyTail;  // the bytes after the digest
};

inline Unpacked Unpack(char const* token) {
  Unpacked u;
  if (token == nullptr) {
    ADD_FAILURE() << "no token";
    return u;
  }
  u.tokenLength = std::strlen(token);
  std::vector<UInt8> outer(u.tokenLength);
  long n = Base64Decoder::Decode(token, u.tokenLength, outer.data(), outer.size());
  if (n <= 0 || n % 16 != 0) {
    ADD_FAILURE() << "bad Base64 " << n;
    return u;
  }
  outer.resize((size_t)n);
  u.total = (size_t)n;
  UInt32 fixed[8];
  ServerFixedKey(fixed);
  std::vector<UInt8> inner = TwofishDecrypt(fixed, outer);
  EXPECT_EQ(GetBE(&inner[0]), 1u);
  u.blen = GetBE(&inner[4]);
  EXPECT_EQ(u.blen + 48, u.total);
  if (u.blen + 48 != u.total) return u;
  for (int i = 0; i < 8; ++i) u.sessionKey[i] = GetBE(&inner[8 + 4 * (size_t)i]);
  for (size_t i = 40 + u.blen; i < u.total; ++i) EXPECT_EQ(inner[i], 0) << "inner tail " << i;

  std::vector<UInt8> body =
      TwofishDecrypt(u.sessionKey, std::vector<UInt8>(inner.begin() + 40, inner.begin() + 40 + (long)u.blen));
  u.rlen = GetBE(&body[0]);
  if (u.rlen + 24 > u.blen) {
    ADD_FAILURE() << "record length " << u.rlen;
    return u;
  }
  UInt8 const* r = &body[4];
  EXPECT_EQ(GetBE(r), 1u);
  size_t lu = GetBE(r + 4), lp = GetBE(r + 8), ld = GetBE(r + 12);
  EXPECT_EQ(36 + lu + lp + ld, u.rlen);
  if (36 + lu + lp + ld != u.rlen) return u;
  u.type = GetBE(r + 16);
  u.identifier.assign(r + 20, r + 36);
  u.user.assign((char const*)r + 36, lu);
  u.password.assign((char const*)r + 36 + lu, lp);
  u.domain.assign((char const*)r + 36 + lu + lp, ld);
  SHA1 sha;
  sha.Input(r, u.rlen);
  unsigned int digest[5];
  sha.Result(digest);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetBE(r + u.rlen + 4 * (size_t)i), digest[i]) << "digest word " << i;
  u.bodyTail.assign(body.begin() + 24 + (long)u.rlen, body.end());
  u.ok = true;
  return u;
}

}  // namespace notavo_test
