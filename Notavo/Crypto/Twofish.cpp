// Twofish after its 1998 definition: the permutations q0 and q1 built from
// their 4-bit tables, the MDS matrix over GF(2^8) mod x^8+x^6+x^5+x^3+1,
// the RS matrix over GF(2^8) mod x^8+x^6+x^3+x^2+1, the function h, the
// key schedule with rho = 0x01010101 and the pseudo-Hadamard transform,
// sixteen rounds with input and output whitening. Words are little-endian
// in the byte stream.
#include "Twofish.h"

#include <cstring>

namespace {

inline UInt32 Rol(UInt32 x, int n) { return (x << n) | (x >> (32 - n)); }
inline UInt32 Ror(UInt32 x, int n) { return (x >> n) | (x << (32 - n)); }
// Byte n of a word, n = 0 being the least significant.
inline UInt8 Byte(UInt32 x, int n) { return (UInt8)(x >> (8 * n)); }

// The four 4-bit tables of each permutation, used by QCompute's two lookup stages.
UInt8 const kQT[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

UInt8 const kMDS[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};

UInt8 const kRS[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                         {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                         {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                         {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// GF(2^8) product with the given polynomial, its x^8 bit included so the xor clears bit 8: 0x169
// for the MDS matrix, 0x14D for RS.
UInt8 GfMul(UInt8 a, UInt8 b, unsigned poly) {
  unsigned p = 0, x = a;
  while (b) {
    if (b & 1) p ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
    b >>= 1;
  }
  return (UInt8)p;
}

UInt8 Ror4(UInt8 x) { return (UInt8)(((x >> 1) | (x << 3)) & 0xF); }

// Splits x into nibbles, mixes them (rotation by one bit, times 8 mod 16), looks each up in a
// 4-bit table, mixes and looks up again, then joins b4 as the high nibble and a4 as the low.
UInt8 QCompute(int which, UInt8 x) {
  UInt8 a0 = x >> 4, b0 = x & 0xF;
  UInt8 a1 = a0 ^ b0;
  UInt8 b1 = (UInt8)(a0 ^ Ror4(b0) ^ ((8 * a0) & 0xF));
  UInt8 a2 = kQT[which][0][a1], b2 = kQT[which][1][b1];
  UInt8 a3 = a2 ^ b2;
  UInt8 b3 = (UInt8)(a2 ^ Ror4(b2) ^ ((8 * a2) & 0xF));
  UInt8 a4 = kQT[which][2][a3], b4 = kQT[which][3][b3];
  return (UInt8)(16 * b4 + a4);
}

struct QTables {
  UInt8 q[2][256];
  QTables() {
    for (int i = 0; i < 256; ++i) {
      q[0][i] = QCompute(0, (UInt8)i);
      q[1][i] = QCompute(1, (UInt8)i);
    }
  }
};

// Both 256-entry permutations are built once, on the first call.
QTables const& Q() {
  static QTables const tables;
  return tables;
}

// The MDS column j times byte y.
UInt32 MdsColumn(int j, UInt8 y) {
  UInt32 z = 0;
  // Row i of the product lands in byte i, so the four columns xored together give the MDS product
  // of a little-endian word.
  for (int i = 0; i < 4; ++i) z |= (UInt32)GfMul(kMDS[i][j], y, 0x169) << (8 * i);
  return z;
}

// The q-permutation chain of h for byte position j, with the key words l
// (k of them, each a little-endian byte list).
UInt8 HByte(int j, UInt8 y, UInt32 const* l, int k) {
  UInt8 const(&q)[2][256] = Q().q;
  // Which permutation each stage applies at each byte position.
  static int const kStage4[4] = {1, 0, 0, 1};
  static int const kStage3[4] = {1, 1, 0, 0};
  static int const kStage2[4] = {0, 1, 0, 1};
  static int const kStage1[4] = {0, 0, 1, 1};
  static int const kStage0[4] = {1, 0, 1, 0};
  // With k = 4 all five stages apply, with k = 3 the first is skipped, with k = 2 the chain starts
  // at stage 2; each stage is a permutation and then byte j of a key word xored in.
  if (k == 4) y = q[kStage4[j]][y] ^ Byte(l[3], j);
  if (k >= 3) y = q[kStage3[j]][y] ^ Byte(l[2], j);
  y = q[kStage2[j]][y] ^ Byte(l[1], j);
  y = q[kStage1[j]][y] ^ Byte(l[0], j);
  return q[kStage0[j]][y];
}

UInt32 H(UInt32 x, UInt32 const* l, int k) {
  UInt32 z = 0;
  // h: each input byte runs through its own q chain, and the four results are multiplied by the
  // MDS matrix.
  for (int j = 0; j < 4; ++j) z ^= MdsColumn(j, HByte(j, Byte(x, j), l, k));
  return z;
}

// g for a keyed instance: reKey stored each byte's whole q chain and MDS column, so g is four
// lookups xored.
inline UInt32 G(keyInstance const* key, UInt32 x) {
  return key->sBox8x32[0][Byte(x, 0)] ^ key->sBox8x32[1][Byte(x, 1)] ^ key->sBox8x32[2][Byte(x, 2)] ^
         key->sBox8x32[3][Byte(x, 3)];
}

inline UInt32 LoadLE(UInt8 const* p) { return (UInt32)p[0] | (UInt32)p[1] << 8 | (UInt32)p[2] << 16 | (UInt32)p[3] << 24; }

inline void StoreLE(UInt32 w, UInt8* p) {
  p[0] = (UInt8)w;
  p[1] = (UInt8)(w >> 8);
  p[2] = (UInt8)(w >> 16);
  p[3] = (UInt8)(w >> 24);
}

void EncryptOne(keyInstance const* key, UInt8 const* in, UInt8* out) {
  UInt32 const* k = key->subKeys;
  UInt32 r[4];
  // Input whitening with subkeys 0 to 3.
  for (int i = 0; i < 4; ++i) r[i] = LoadLE(in + 4 * i) ^ k[i];
  for (int round = 0; round < key->numRounds; ++round) {
    UInt32 t0 = G(key, r[0]);
    UInt32 t1 = G(key, Rol(r[1], 8));
    // Pseudo-Hadamard transform of the two g outputs, plus the round subkeys 8 + 2r and 9 + 2r.
    UInt32 f0 = t0 + t1 + k[2 * round + 8];
    UInt32 f1 = t0 + 2 * t1 + k[2 * round + 9];
    UInt32 n2 = Ror(r[2] ^ f0, 1);
    UInt32 n3 = Rol(r[3], 1) ^ f1;
    // The halves swap after every round.
    r[2] = r[0];
    r[3] = r[1];
    r[0] = n2;
    r[1] = n3;
  }
  // Output whitening with subkeys 4 to 7; the (i + 2) index undoes the last round's swap.
  for (int i = 0; i < 4; ++i) StoreLE(r[(i + 2) & 3] ^ k[i + 4], out + 4 * i);
}

void DecryptOne(keyInstance const* key, UInt8 const* in, UInt8* out) {
  UInt32 const* k = key->subKeys;
  UInt32 r[4];
  // Undoes the output whitening and the final swap, so r holds the state after the last round.
  for (int i = 0; i < 4; ++i) r[(i + 2) & 3] = LoadLE(in + 4 * i) ^ k[i + 4];
  for (int round = key->numRounds - 1; round >= 0; --round) {
    // r holds the state after this round: (n2, n3, old r0, old r1).
    UInt32 o0 = r[2], o1 = r[3];
    UInt32 t0 = G(key, o0);
    UInt32 t1 = G(key, Rol(o1, 8));
    UInt32 f0 = t0 + t1 + k[2 * round + 8];
    UInt32 f1 = t0 + 2 * t1 + k[2 * round + 9];
    // Inverts the encryption step: r[0] was Ror(old r2 ^ f0, 1), so rotate back then xor; r[1] was
    // Rol(old r3, 1) ^ f1, so xor then rotate back.
    UInt32 o2 = Rol(r[0], 1) ^ f0;
    UInt32 o3 = Ror(r[1] ^ f1, 1);
    r[0] = o0;
    r[1] = o1;
    r[2] = o2;
    r[3] = o3;
  }
  // Removes the input whitening with subkeys 0 to 3.
  for (int i = 0; i < 4; ++i) StoreLE(r[i] ^ k[i], out + 4 * i);
}

// Eight hexadecimal digits per word, the bytes in text order.
bool ParseHexWords(char const* text, int digits, UInt32* words) {
  // Digits are or-ed into words, so words must be zeroed beforehand; both callers clear their
  // instance with memset first.
  for (int i = 0; i < digits; ++i) {
    char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return false;
    // Digit i belongs to byte i / 2 of the text; byte b is byte b % 4 of
    // word b / 4.
    int b = i / 2;
    // The first digit of a pair is the high nibble: "01234567" gives the bytes 0x01, 0x23, 0x45,
    // 0x67 and the word 0x67452301.
    int shift = 8 * (b % 4) + ((i % 2) ? 0 : 4);
    words[b / 4] |= (UInt32)v << shift;
  }
  return true;
}

bool ValidKey(keyInstance const* key) { return key != nullptr && key->keySig == VALID_SIG; }

}  // namespace

int reKey(keyInstance* key) {
  if (key == nullptr) return BAD_KEY_INSTANCE;
  // Only multiples of 64 bits from 128 up pass, which makeKey's rounding of keyLen provides.
  if (key->keyLen < 128 || key->keyLen > MAX_KEY_BITS || key->keyLen % 64 != 0) return BAD_KEY_MAT;
  int const k = key->keyLen / 64;
  UInt32 me[4] = {0, 0, 0, 0}, mo[4] = {0, 0, 0, 0};
  for (int i = 0; i < k; ++i) {
    // Even key words form Me and odd words Mo; k counts the 64-bit halves, 2 for a 128-bit key.
    me[i] = key->key32[2 * i];
    mo[i] = key->key32[2 * i + 1];
    // S_i = RS times the key bytes 8i .. 8i+7; S is used in reverse order.
    UInt8 m[8];
    StoreLE(me[i], m);
    StoreLE(mo[i], m + 4);
    UInt32 s = 0;
    for (int row = 0; row < 4; ++row) {
      UInt8 acc = 0;
      // Byte r of S_i is RS row r times the eight key bytes, reduced by 0x14D.
      for (int col = 0; col < 8; ++col) acc ^= GfMul(kRS[row][col], m[col], 0x14D);
      s |= (UInt32)acc << (8 * row);
    }
    key->sboxKeys[k - 1 - i] = s;
  }
  UInt32 const rho = 0x01010101u;
  for (int i = 0; i < 8 + 2 * TWOFISH_ROUNDS; i += 2) {
    // For each subkey pair, A = h(i·rho, Me) and B = h((i + 1)·rho, Mo) rotated by 8; i·rho
    // repeats byte i in all four positions, e.g. 0x02020202 for i = 2.
    UInt32 a = H((UInt32)i * rho, me, k);
    UInt32 b = Rol(H((UInt32)(i + 1) * rho, mo, k), 8);
    key->subKeys[i] = a + b;
    // PHT: the first subkey is A + B, the second A + 2B rotated left by 9.
    key->subKeys[i + 1] = Rol(a + 2 * b, 9);
  }
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 256; ++x) key->sBox8x32[j][x] = MdsColumn(j, HByte(j, (UInt8)x, key->sboxKeys, k));
  key->numRounds = TWOFISH_ROUNDS;
  // The signature is set last, so Run refuses the instance until its tables are complete.
  key->keySig = VALID_SIG;
  return TWOFISH_TRUE;
}

int makeKey(keyInstance* key, UInt8 direction, int keyLen, char const* keyMaterial) {
  if (key == nullptr) return BAD_KEY_INSTANCE;
  if (direction != DIR_ENCRYPT && direction != DIR_DECRYPT) return BAD_KEY_DIR;
  if (keyLen < MIN_KEY_BITS || keyLen > MAX_KEY_BITS) return BAD_KEY_MAT;
  // Clearing the whole instance also zeroes key32, which ParseHexWords needs.
  std::memset(key, 0, sizeof *key);
  key->direction = direction;
  // Shorter keys are zero-padded to 128, 192 or 256 bits.
  int len = (keyLen + 63) & ~63;
  if (len < 128) len = 128;
  key->keyLen = len;
  key->numRounds = TWOFISH_ROUNDS;
  if (keyMaterial != nullptr) {
    // Four bits per hex digit, so keyLen 256 takes 64 digits; strnlen bounds the scan of the text.
    int digits = keyLen / 4;
    if ((int)strnlen(keyMaterial, MAX_KEY_SIZE + 1) < digits) return BAD_KEY_MAT;
    if (!ParseHexWords(keyMaterial, digits, key->key32)) return BAD_KEY_MAT;
    std::memcpy(key->keyMaterial, keyMaterial, (size_t)digits);
  }
  return reKey(key);
}

int cipherInit(cipherInstance* cipher, UInt8 mode, char const* IV) {
  if (cipher == nullptr) return BAD_CIPHER_INSTANCE;
  if (mode != MODE_ECB && mode != MODE_CBC && mode != MODE_CFB1) return BAD_CIPHER_MODE;
  std::memset(cipher, 0, sizeof *cipher);
  cipher->mode = mode;
  if (mode != MODE_ECB) {
    // Non-ECB modes need BLOCK_SIZE / 4 hex digits of IV, parsed like the key into iv32 and also
    // kept as bytes in IV.
    if (IV == nullptr || (int)strnlen(IV, BLOCK_SIZE / 4) < BLOCK_SIZE / 4) return BAD_IV_MAT;
    if (!ParseHexWords(IV, BLOCK_SIZE / 4, cipher->iv32)) return BAD_IV_MAT;
    for (int i = 0; i < 4; ++i) StoreLE(cipher->iv32[i], cipher->IV + 4 * i);
  }
  cipher->cipherSig = VALID_SIG;
  return TWOFISH_TRUE;
}

namespace {

// One bit of 1-bit CFB: the cipher bit for the given input bit, the
// vector shifted left by one bit with the cipher text bit appended.
int CfbBit(cipherInstance* cipher, keyInstance const* key, int inBit, bool decrypt) {
  UInt8 iv[16], x[16];
  for (int i = 0; i < 4; ++i) StoreLE(cipher->iv32[i], iv + 4 * i);
  EncryptOne(key, iv, x);
  // Only the most significant bit of the first output byte serves as key stream.
  int outBit = inBit ^ (x[0] >> 7);
  // The register always takes the cipher text bit: the input when decrypting, the output when
  // encrypting.
  int cipherBit = decrypt ? inBit : outBit;
  // Shifts the 16-byte register left one bit, byte 0 first, each byte taking the top bit of the
  // next.
  for (int i = 0; i < 15; ++i) iv[i] = (UInt8)(iv[i] << 1 | iv[i + 1] >> 7);
  iv[15] = (UInt8)(iv[15] << 1 | cipherBit);
  for (int i = 0; i < 4; ++i) cipher->iv32[i] = LoadLE(iv + 4 * i);
  return outBit;
}

int Run(cipherInstance* cipher, keyInstance* key, UInt8 const* input, int inputLen, UInt8* out, bool decrypt) {
  if (cipher == nullptr || cipher->cipherSig != VALID_SIG) return BAD_CIPHER_STATE;
  if (!ValidKey(key)) return BAD_KEY_INSTANCE;
  if (inputLen < 0 || (inputLen > 0 && (input == nullptr || out == nullptr))) return BAD_INPUT_LEN;
  if (cipher->mode == MODE_CFB1) {
    for (int n = 0; n < inputLen; ++n) {
      // Bits go most significant first; only the written bit of each output byte changes, so the
      // rest of a partial last byte is kept.
      int bit = (input[n / 8] >> (7 - n % 8)) & 1;
      int result = CfbBit(cipher, key, bit, decrypt);
      UInt8 mask = (UInt8)(0x80 >> (n % 8));
      out[n / 8] = (UInt8)((out[n / 8] & ~mask) | (result ? mask : 0));
    }
    return inputLen;
  }
  // A remainder shorter than one block is not processed, and the return counts only whole blocks.
  int const blocks = inputLen / BLOCK_SIZE;
  for (int b = 0; b < blocks; ++b) {
    UInt8 const* in = input + 16 * b;
    UInt8* o = out + 16 * b;
    if (cipher->mode == MODE_ECB) {
      if (decrypt)
        DecryptOne(key, in, o);
      else
        EncryptOne(key, in, o);
    } else if (!decrypt) {
      UInt8 x[16];
      // CBC encryption: plain text xor the chain is encrypted, and the cipher block becomes the
      // chain.
      for (int i = 0; i < 4; ++i) StoreLE(LoadLE(in + 4 * i) ^ cipher->iv32[i], x + 4 * i);
      EncryptOne(key, x, o);
      for (int i = 0; i < 4; ++i) cipher->iv32[i] = LoadLE(o + 4 * i);
    } else {
      UInt8 c[16], x[16];
      // The cipher block is copied first so in and out may be the same buffer, since it becomes
      // the next chain.
      std::memcpy(c, in, 16);
      DecryptOne(key, c, x);
      for (int i = 0; i < 4; ++i) StoreLE(LoadLE(x + 4 * i) ^ cipher->iv32[i], o + 4 * i);
      for (int i = 0; i < 4; ++i) cipher->iv32[i] = LoadLE(c + 4 * i);
    }
  }
  return blocks * BLOCK_SIZE;
}

}  // namespace

int blockEncrypt(cipherInstance* cipher, keyInstance* key, UInt8 const* input, int inputLen, UInt8* outBuffer) {
  return Run(cipher, key, input, inputLen, outBuffer, false);
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, UInt8 const* input, int inputLen, UInt8* outBuffer) {
  return Run(cipher, key, input, inputLen, outBuffer, true);
}
