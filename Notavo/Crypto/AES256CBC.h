// Rijndael (FIPS 197) with a 256-bit key and 128-bit blocks (14 rounds),
// in CBC mode.
#pragma once

#include "CarbonCore/MacTypes.h"

class AES256CBC {
 public:
  enum { kKeyBytes = 32, kBlockBytes = 16, kRounds = 14 };

  AES256CBC();
  ~AES256CBC();

  // Expands the key and takes the chain (the initialization vector, one
  // block). Only keyLength 32 with blockLength 16 is accepted: any other
  // pair leaves the object as it was (without a key when it had none).
  void MakeKey(UInt8 const* key, UInt8 const* chain, int keyLength = 32, int blockLength = 16);
  bool HasKey() const { return fKeyed; }

  // One block with the expanded key (no chaining); in and out may be equal.
  void EncryptBlock(UInt8 const* in, UInt8* out) const;
  void DecryptBlock(UInt8 const* in, UInt8* out) const;
  // The general round loop written out state column by state column; gives
  // the same results as EncryptBlock/DecryptBlock.
  void DefEncryptBlock(UInt8 const* in, UInt8* out) const;
  void DefDecryptBlock(UInt8 const* in, UInt8* out) const;

  // CBC over n bytes, starting from the chain given to MakeKey and carrying
  // it on (two calls continue one stream). Nothing happens without a key,
  // when n is 0 or not a multiple of 16. in and out may be equal.
  void Encrypt(UInt8 const* in, UInt8* out, size_t n);
  void Decrypt(UInt8 const* in, UInt8* out, size_t n);

  // Pads the NUL-terminated text (its NUL included, n bytes) with
  // p = 16 - (n mod 16) bytes of value p - 1 and encrypts the n + p bytes
  // into out. Nothing happens when any pointer is null. Otherwise out is
  // cleared to *outLength bytes and *outLength becomes n + p; when n + p
  // exceeds the capacity nothing is encrypted (out stays cleared).
  static void DoAES256Encrypt(UInt8 const* key, UInt8 const* iv, char const* text, UInt8* out,
                              size_t* outLength);
  // The inverse: decrypts inLength bytes (a multiple of 16) and removes the
  // padding; *outLength (capacity in) becomes the length of the text with
  // its NUL. false for a bad length, bad padding or a small buffer.
  static bool DoAES256Decrypt(UInt8 const* key, UInt8 const* iv, UInt8 const* in, size_t inLength,
                              char* out, size_t* outLength);

 private:
  AES256CBC(AES256CBC const&) = delete;
  AES256CBC& operator=(AES256CBC const&) = delete;

  UInt32 fEncKey[4 * (kRounds + 1)];
  UInt32 fDecKey[4 * (kRounds + 1)];
  UInt8 fChain[kBlockBytes];
  bool fKeyed;
};
