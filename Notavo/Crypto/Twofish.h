// Twofish (Schneier et al., 1998) with the AES-candidate calling
// interface: key and cipher instances, ECB, CBC and 1-bit CFB.
#pragma once

#include "CarbonCore/MacTypes.h"

enum {
  DIR_ENCRYPT = 0,
  DIR_DECRYPT = 1,

  MODE_ECB = 1,
  MODE_CBC = 2,
  MODE_CFB1 = 3,

  TWOFISH_TRUE = 1,
  BAD_KEY_DIR = -1,
  BAD_KEY_MAT = -2,
  BAD_KEY_INSTANCE = -3,
  BAD_CIPHER_MODE = -4,
  BAD_CIPHER_STATE = -5,
  BAD_INPUT_LEN = -6,
  BAD_CIPHER_INSTANCE = -7,
  BAD_IV_MAT = -8,

  MAX_KEY_BITS = 256,
  MIN_KEY_BITS = 8,
  MAX_KEY_SIZE = 64,  // hexadecimal digits of a key text
  MAX_IV_SIZE = 16,   // bytes of a vector
  BLOCK_SIZE = 128,   // bits
  TWOFISH_ROUNDS = 16
};

// 'FISH': tag of a set-up key or cipher instance.
enum { VALID_SIG = 0x48534946u };

struct keyInstance {
  UInt8 direction;
  int keyLen;             // bits, rounded up to a multiple of 64
  int numRounds;
  char keyMaterial[MAX_KEY_SIZE + 4];
  UInt32 keySig;
  UInt32 key32[MAX_KEY_BITS / 32];  // key words; their little-endian bytes are the key
  UInt32 sboxKeys[MAX_KEY_BITS / 64];
  UInt32 subKeys[8 + 2 * TWOFISH_ROUNDS];
  UInt32 sBox8x32[4][256];  // the key-dependent S-boxes with the MDS column
};

struct cipherInstance {
  UInt8 mode;
  UInt8 IV[MAX_IV_SIZE];
  UInt32 cipherSig;
  UInt32 iv32[BLOCK_SIZE / 32];
};

// direction DIR_ENCRYPT or DIR_DECRYPT; keyLen 8 to 256 bits; keyMaterial
// (may be null) a key text of hexadecimal digits, eight per key word, the
// bytes in key order. Without key text the key words are zero: set
// key->key32 and call reKey. TWOFISH_TRUE or BAD_KEY_DIR, BAD_KEY_MAT,
// BAD_KEY_INSTANCE.
int makeKey(keyInstance* key, UInt8 direction, int keyLen, char const* keyMaterial);
// mode MODE_ECB, MODE_CBC or MODE_CFB1; IV (needed by CBC and CFB1, may be
// null for ECB) a text of 32 hexadecimal digits. TWOFISH_TRUE or
// BAD_CIPHER_MODE, BAD_CIPHER_INSTANCE, BAD_IV_MAT.
int cipherInit(cipherInstance* cipher, UInt8 mode, char const* IV);
// inputLen in bits: a multiple of 128 for ECB and CBC (a partial last block
// is not processed), any count for CFB1. Returns the number of bits
// processed, or a negative error (BAD_CIPHER_STATE, BAD_KEY_INSTANCE, ...).
// CBC and CFB1 carry the chain in cipher->iv32. in and out may be equal.
int blockEncrypt(cipherInstance* cipher, keyInstance* key, UInt8 const* input, int inputLen, UInt8* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, UInt8 const* input, int inputLen, UInt8* outBuffer);
// Rebuilds sub-keys and S-boxes from key->key32. TWOFISH_TRUE or
// BAD_KEY_INSTANCE / BAD_KEY_MAT.
int reKey(keyInstance* key);
