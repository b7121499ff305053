// Rijndael after FIPS 197 with Nk = 8, Nb = 4, Nr = 14. The S-box is
// derived at first use from its definition (multiplicative inverse in
// GF(2^8) modulo x^8 + x^4 + x^3 + x + 1, then the affine map with 0x63);
// EncryptBlock/DecryptBlock use round tables built from it, the Def forms
// apply the four steps to the state bytes one by one.
#include "AES256CBC.h"

#include <cstring>

namespace {

// Multiplication by x in GF(2^8): a left shift, reduced by 0x1B when the top bit falls out, so
// XTime(0x80) is 0x1B.
UInt8 XTime(UInt8 x) { return (UInt8)((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add product: for each set bit of b the current multiple of a is added, and a is
// doubled with XTime; Mul(0x57, 0x13) gives 0xFE.
UInt8 Mul(UInt8 a, UInt8 b) {
  UInt8 p = 0;
  while (b) {
    if (b & 1) p ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return p;
}

inline UInt32 Ror8(UInt32 x) { return (x >> 8) | (x << 24); }

// sbox and inv are the forward and inverse S-boxes; te[t] and td[t] merge SubBytes with one column
// of MixColumns (or their inverses) for an input byte in row t, so a round costs four lookups per
// output column.
struct Tables {
  UInt8 sbox[256];
  UInt8 inv[256];
  UInt32 te[4][256];
  UInt32 td[4][256];

  Tables() {
    for (int x = 0; x < 256; ++x) {
      // x^254 is the inverse (0 stays 0).
      UInt8 r = 1, base = (UInt8)x;
      // Square-and-multiply for the exponent 254: since x^255 = 1 for nonzero x, x^254 is the
      // inverse; the halvings take e from 254 down to 0.
      for (int e = 254; e; e >>= 1) {
        if (e & 1) r = Mul(r, base);
        base = Mul(base, base);
      }
      if (x == 0) r = 0;
      UInt8 s = r;
      // Affine map: r xor its rotations left by 1 to 4 bits, then 0x63; for x = 1 the inverse is 1
      // and s = 0x01^0x02^0x04^0x08^0x10^0x63 = 0x7C, and x = 0 gives 0x63.
      for (int i = 1; i <= 4; ++i) s ^= (UInt8)((r << i) | (r >> (8 - i)));
      s ^= 0x63;
      sbox[x] = s;
      // Filling inv from each S-box output makes it the exact inverse permutation.
      inv[s] = (UInt8)x;
    }
    for (int x = 0; x < 256; ++x) {
      UInt8 s = sbox[x];
      // te[0] packs the column (2s, s, s, 3s) with row 0 in the top byte; each next table is the
      // previous one rotated right by 8 bits, the same column for an input byte in row t.
      UInt32 w = (UInt32)Mul(s, 2) << 24 | (UInt32)s << 16 | (UInt32)s << 8 | Mul(s, 3);
      UInt8 is = inv[x];
      // td uses the InvMixColumns coefficients (14, 9, 13, 11) on the inverse S-box output,
      // rotated the same way for rows 1 to 3.
      UInt32 v = (UInt32)Mul(is, 14) << 24 | (UInt32)Mul(is, 9) << 16 | (UInt32)Mul(is, 13) << 8 | Mul(is, 11);
      for (int t = 0; t < 4; ++t) {
        te[t][x] = w;
        td[t][x] = v;
        w = Ror8(w);
        v = Ror8(v);
      }
    }
  }
};

Tables const& T() {
  // The tables are built once, on the first call from any method.
  static Tables const tables;
  return tables;
}

inline UInt32 Load(UInt8 const* p) { return (UInt32)p[0] << 24 | (UInt32)p[1] << 16 | (UInt32)p[2] << 8 | p[3]; }

inline void Store(UInt32 w, UInt8* p) {
  p[0] = (UInt8)(w >> 24);
  p[1] = (UInt8)(w >> 16);
  p[2] = (UInt8)(w >> 8);
  p[3] = (UInt8)w;
}

// InvMixColumns on one column word, row 0 in the top byte; used for the decryption key schedule
// and DefDecryptBlock.
UInt32 InvMixColumn(UInt32 w) {
  UInt8 a0 = (UInt8)(w >> 24), a1 = (UInt8)(w >> 16), a2 = (UInt8)(w >> 8), a3 = (UInt8)w;
  UInt8 b0 = Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9);
  UInt8 b1 = Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13);
  UInt8 b2 = Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11);
  UInt8 b3 = Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14);
  return (UInt32)b0 << 24 | (UInt32)b1 << 16 | (UInt32)b2 << 8 | b3;
}

}  // namespace

AES256CBC::AES256CBC() : fEncKey(), fDecKey(), fChain(), fKeyed(false) {}

AES256CBC::~AES256CBC() {
  std::memset(fEncKey, 0, sizeof fEncKey);
  std::memset(fDecKey, 0, sizeof fDecKey);
}

void AES256CBC::MakeKey(UInt8 const* key, UInt8 const* chain, int keyLength, int blockLength) {
  // A rejected call changes nothing, so fKeyed keeps its previous value.
  if (key == nullptr || keyLength != kKeyBytes || blockLength != kBlockBytes) return;
  Tables const& t = T();
  // 14 rounds need 15 round keys of four words, 60 words; the first eight come straight from the
  // 32-byte key, big-endian.
  int const total = 4 * (kRounds + 1);
  for (int i = 0; i < 8; ++i) fEncKey[i] = Load(key + 4 * i);
  UInt8 rcon = 1;
  for (int i = 8; i < total; ++i) {
    UInt32 temp = fEncKey[i - 1];
    // Every eighth word gets RotWord, SubWord and the round constant, and each word at position 4
    // mod 8 gets SubWord alone; rcon runs 0x01, 0x02, ..., 0x40 over its seven uses at i = 8, 16,
    // ..., 56.
    if (i % 8 == 0) {
      temp = (temp << 8) | (temp >> 24);
      temp = (UInt32)t.sbox[temp >> 24] << 24 | (UInt32)t.sbox[(temp >> 16) & 0xFF] << 16 |
             (UInt32)t.sbox[(temp >> 8) & 0xFF] << 8 | t.sbox[temp & 0xFF];
      temp ^= (UInt32)rcon << 24;
      rcon = XTime(rcon);
    } else if (i % 8 == 4) {
      temp = (UInt32)t.sbox[temp >> 24] << 24 | (UInt32)t.sbox[(temp >> 16) & 0xFF] << 16 |
             (UInt32)t.sbox[(temp >> 8) & 0xFF] << 8 | t.sbox[temp & 0xFF];
    }
    fEncKey[i] = fEncKey[i - 8] ^ temp;
  }
  // The equivalent inverse cipher's schedule: rounds reversed, the inner
  // ones passed through InvMixColumns.
  for (int round = 0; round <= kRounds; ++round) {
    for (int c = 0; c < 4; ++c) {
      UInt32 w = fEncKey[4 * (kRounds - round) + c];
      fDecKey[4 * round + c] = (round == 0 || round == kRounds) ? w : InvMixColumn(w);
    }
  }
  if (chain != nullptr)
    std::memcpy(fChain, chain, kBlockBytes);
  else
    std::memset(fChain, 0, kBlockBytes);
  fKeyed = true;
}

void AES256CBC::EncryptBlock(UInt8 const* in, UInt8* out) const {
  Tables const& t = T();
  UInt32 const* rk = fEncKey;
  UInt32 s[4], n[4];
  for (int c = 0; c < 4; ++c) s[c] = Load(in + 4 * c) ^ rk[c];
  for (int round = 1; round < kRounds; ++round) {
    rk += 4;
    for (int c = 0; c < 4; ++c) {
      // Row r of new column c comes from column c + r, which is ShiftRows; the te lookups add
      // SubBytes and MixColumns, and rk the round key.
      n[c] = t.te[0][s[c] >> 24] ^ t.te[1][(s[(c + 1) & 3] >> 16) & 0xFF] ^ t.te[2][(s[(c + 2) & 3] >> 8) & 0xFF] ^
             t.te[3][s[(c + 3) & 3] & 0xFF] ^ rk[c];
    }
    std::memcpy(s, n, sizeof s);
  }
  // The last round has no MixColumns, so it uses the plain S-box with the same column selection
  // and key words 56 to 59.
  rk += 4;
  for (int c = 0; c < 4; ++c) {
    n[c] = ((UInt32)t.sbox[s[c] >> 24] << 24 | (UInt32)t.sbox[(s[(c + 1) & 3] >> 16) & 0xFF] << 16 |
            (UInt32)t.sbox[(s[(c + 2) & 3] >> 8) & 0xFF] << 8 | t.sbox[s[(c + 3) & 3] & 0xFF]) ^
           rk[c];
  }
  for (int c = 0; c < 4; ++c) Store(n[c], out + 4 * c);
}

void AES256CBC::DecryptBlock(UInt8 const* in, UInt8* out) const {
  Tables const& t = T();
  UInt32 const* rk = fDecKey;
  UInt32 s[4], n[4];
  for (int c = 0; c < 4; ++c) s[c] = Load(in + 4 * c) ^ rk[c];
  for (int round = 1; round < kRounds; ++round) {
    rk += 4;
    for (int c = 0; c < 4; ++c) {
      // Row r now comes from column c - r (c + 3, c + 2, c + 1 mod 4), InvShiftRows; td gives
      // InvSubBytes and InvMixColumns, and the transformed keys in fDecKey fit after them.
      n[c] = t.td[0][s[c] >> 24] ^ t.td[1][(s[(c + 3) & 3] >> 16) & 0xFF] ^ t.td[2][(s[(c + 2) & 3] >> 8) & 0xFF] ^
             t.td[3][s[(c + 1) & 3] & 0xFF] ^ rk[c];
    }
    std::memcpy(s, n, sizeof s);
  }
  rk += 4;
  for (int c = 0; c < 4; ++c) {
    // Final round: inverse S-box only, with the untransformed first four encryption key words.
    n[c] = ((UInt32)t.inv[s[c] >> 24] << 24 | (UInt32)t.inv[(s[(c + 3) & 3] >> 16) & 0xFF] << 16 |
            (UInt32)t.inv[(s[(c + 2) & 3] >> 8) & 0xFF] << 8 | t.inv[s[(c + 1) & 3] & 0xFF]) ^
           rk[c];
  }
  for (int c = 0; c < 4; ++c) Store(n[c], out + 4 * c);
}

// The state is st[row + 4 * column], as the input bytes come.
void AES256CBC::DefEncryptBlock(UInt8 const* in, UInt8* out) const {
  Tables const& t = T();
  UInt8 st[16];
  // Round key word c holds column c with row 0 in its top byte, so row r is shifted down by 24 -
  // 8r.
  auto addRoundKey = [&](int round) {
    for (int c = 0; c < 4; ++c) {
      UInt32 w = fEncKey[4 * round + c];
      for (int r = 0; r < 4; ++r) st[r + 4 * c] ^= (UInt8)(w >> (24 - 8 * r));
    }
  };
  std::memcpy(st, in, 16);
  addRoundKey(0);
  for (int round = 1; round <= kRounds; ++round) {
    for (int i = 0; i < 16; ++i) st[i] = t.sbox[st[i]];
    UInt8 shifted[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) shifted[r + 4 * c] = st[r + 4 * ((c + r) & 3)];
    std::memcpy(st, shifted, 16);
    if (round != kRounds) {
      for (int c = 0; c < 4; ++c) {
        UInt8* col = st + 4 * c;
        UInt8 a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // MixColumns with the matrix rows (2 3 1 1), (1 2 3 1), (1 1 2 3), (3 1 1 2).
        col[0] = Mul(a0, 2) ^ Mul(a1, 3) ^ a2 ^ a3;
        col[1] = a0 ^ Mul(a1, 2) ^ Mul(a2, 3) ^ a3;
        col[2] = a0 ^ a1 ^ Mul(a2, 2) ^ Mul(a3, 3);
        col[3] = Mul(a0, 3) ^ a1 ^ a2 ^ Mul(a3, 2);
      }
    }
    addRoundKey(round);
  }
  std::memcpy(out, st, 16);
}

void AES256CBC::DefDecryptBlock(UInt8 const* in, UInt8* out) const {
  Tables const& t = T();
  UInt8 st[16];
  auto addRoundKey = [&](int round) {
    for (int c = 0; c < 4; ++c) {
      UInt32 w = fEncKey[4 * round + c];
      for (int r = 0; r < 4; ++r) st[r + 4 * c] ^= (UInt8)(w >> (24 - 8 * r));
    }
  };
  std::memcpy(st, in, 16);
  addRoundKey(kRounds);
  // The rounds run backwards with the plain key schedule: InvShiftRows, InvSubBytes, AddRoundKey,
  // then InvMixColumns in every round but the one that adds key 0.
  for (int round = kRounds - 1; round >= 0; --round) {
    UInt8 shifted[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) shifted[r + 4 * ((c + r) & 3)] = st[r + 4 * c];
    std::memcpy(st, shifted, 16);
    for (int i = 0; i < 16; ++i) st[i] = t.inv[st[i]];
    addRoundKey(round);
    if (round != 0) {
      for (int c = 0; c < 4; ++c) {
        UInt8* col = st + 4 * c;
        UInt32 w = InvMixColumn((UInt32)col[0] << 24 | (UInt32)col[1] << 16 | (UInt32)col[2] << 8 | col[3]);
        Store(w, col);
      }
    }
  }
  std::memcpy(out, st, 16);
}

void AES256CBC::Encrypt(UInt8 const* in, UInt8* out, size_t n) {
  if (!fKeyed || in == nullptr || out == nullptr || n == 0 || n % kBlockBytes != 0) return;
  for (size_t off = 0; off < n; off += kBlockBytes) {
    UInt8 block[kBlockBytes];
    // CBC: plain text xor the chain is encrypted and the cipher block becomes the chain; the local
    // block lets in and out be the same buffer.
    for (int i = 0; i < kBlockBytes; ++i) block[i] = in[off + i] ^ fChain[i];
    EncryptBlock(block, out + off);
    std::memcpy(fChain, out + off, kBlockBytes);
  }
}

void AES256CBC::Decrypt(UInt8 const* in, UInt8* out, size_t n) {
  if (!fKeyed || in == nullptr || out == nullptr || n == 0 || n % kBlockBytes != 0) return;
  for (size_t off = 0; off < n; off += kBlockBytes) {
    UInt8 cipher[kBlockBytes];
    UInt8 plain[kBlockBytes];
    // The cipher block is saved first: with in == out it is overwritten, yet it becomes the next
    // chain.
    std::memcpy(cipher, in + off, kBlockBytes);
    DecryptBlock(cipher, plain);
    for (int i = 0; i < kBlockBytes; ++i) out[off + i] = plain[i] ^ fChain[i];
    std::memcpy(fChain, cipher, kBlockBytes);
  }
}

void AES256CBC::DoAES256Encrypt(UInt8 const* key, UInt8 const* iv, char const* text, UInt8* out,
                                size_t* outLength) {
  if (key == nullptr || iv == nullptr || text == nullptr || out == nullptr || outLength == nullptr) return;
  size_t const capacity = *outLength;
  // *outLength is set before the capacity check, so a caller whose buffer is too small learns the
  // size needed.
  std::memset(out, 0, capacity);
  size_t const n = std::strlen(text) + 1;  // the NUL is encrypted too
  // p runs from 1 to 16: "hello" with its NUL gives n = 6, p = 10 and ten bytes of 9; n = 16 gets
  // a full extra block of 15s.
  size_t const p = kBlockBytes - n % kBlockBytes;
  *outLength = n + p;
  if (n + p > capacity) return;
  std::memcpy(out, text, n);
  std::memset(out + n, (int)(p - 1), p);
  AES256CBC aes;
  aes.MakeKey(key, iv, kKeyBytes, kBlockBytes);
  aes.Encrypt(out, out, n + p);
}

bool AES256CBC::DoAES256Decrypt(UInt8 const* key, UInt8 const* iv, UInt8 const* in, size_t inLength, char* out,
                                size_t* outLength) {
  if (key == nullptr || iv == nullptr || in == nullptr || out == nullptr || outLength == nullptr) return false;
  // The capacity must hold all of the input, as out receives the decrypted bytes before the
  // padding is checked.
  if (inLength == 0 || inLength % kBlockBytes != 0 || inLength > *outLength) return false;
  AES256CBC aes;
  aes.MakeKey(key, iv, kKeyBytes, kBlockBytes);
  aes.Decrypt(in, reinterpret_cast<UInt8*>(out), inLength);
  UInt8 last = (UInt8)out[inLength - 1];
  // The last byte plus one is the padding length; a last byte above 15 is refused.
  size_t p = (size_t)last + 1;
  if (p > kBlockBytes) return false;
  for (size_t i = inLength - p; i < inLength; ++i)
    if ((UInt8)out[i] != last) return false;
  size_t n = inLength - p;
  // The text must keep at least its NUL: n counts it, e.g. 6 for the "hello" block above.
  if (n == 0 || out[n - 1] != '\0') return false;
  *outLength = n;
  return true;
}
