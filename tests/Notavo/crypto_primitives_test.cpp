// The ciphers, hash and encodings of the job-notes pane against published
// test vectors: FIPS 180-1 (SHA-1), RFC 4648 (Base64), FIPS 46 / FIPS 81 /
// SP 800-17 (DES), FIPS 197 and SP 800-38A (AES-256, CBC), and the
// Twofish paper's known-answer and iterated tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Crypto/AES256CBC.h"
#include "Crypto/Base64.h"
#include "Crypto/DES.h"
#include "Crypto/SHA1.h"
#include "Crypto/Twofish.h"

namespace {

// Reads digit pairs, so "9FA0" gives {0x9F, 0xA0}. An odd last digit is dropped, and a pair that
// is not hexadecimal makes std::stoul throw.
std::vector<UInt8> Bytes(std::string const& hex) {
  std::vector<UInt8> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((UInt8)std::stoul(hex.substr(i, 2), nullptr, 16));
  return out;
}

// High nibble first, upper case: 0x9F gives "9F", and n bytes give 2n characters.
std::string Hex(UInt8 const* p, size_t n) {
  static char const digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string Hex(std::vector<UInt8> const& v) { return Hex(v.data(), v.size()); }

// Result fills five 32-bit words and returns false once the object is in its corrupted state. Each
// word is printed as eight upper-case digits in word order: 40 characters plus the NUL fill the
// 41-byte buffer.
std::string Sha1Hex(SHA1& sha) {
  unsigned int w[5];
  if (!sha.Result(w)) return "<corrupted>";
  char buffer[41];
  std::snprintf(buffer, sizeof buffer, "%08X%08X%08X%08X%08X", w[0], w[1], w[2], w[3], w[4]);
  return buffer;
}

// ---------------------------------------------------------------- SHA-1

TEST(CryptoSHA1, FipsVectors) {
  struct Case {
    std::string message;
    char const* digest;
  } const cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  // Each message goes in through a single Input call, the last one a million bytes long.
  for (auto const& c : cases) {
    SHA1 sha;
    sha.Input(c.message.data(), c.message.size());
    EXPECT_EQ(Sha1Hex(sha), c.digest) << c.message.size() << " bytes";
  }
}

TEST(CryptoSHA1, PiecewiseInputEqualsWholeAndResultEndsTheMessage) {
  // 55, 56 and 64 bytes sit at the padding boundaries.
  for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u}) {
    // The letters cycle from a to z. 119 bytes is the longest message whose 0x80 byte and 8-byte
    // length still fit in two 64-byte blocks.
    std::string text(n, 'x');
    for (size_t i = 0; i < n; ++i) text[i] = (char)('a' + i % 26);
    SHA1 whole;
    whole.Input(text.data(), text.size());
    SHA1 pieces;
    // operator<< with a char adds one byte per call, so this hashes the message in n one-byte
    // pieces.
    for (char c : text) pieces << c;
    EXPECT_EQ(Sha1Hex(whole), Sha1Hex(pieces)) << n;
  }
  SHA1 sha;
  // A C string goes in without its terminator, as the plain "abc" digest after the Reset shows.
  sha << "abc";
  std::string first = Sha1Hex(sha);
  EXPECT_EQ(Sha1Hex(sha), first);  // asking again gives the same digest
  sha << "d";                      // input after the result corrupts it
  EXPECT_EQ(Sha1Hex(sha), "<corrupted>");
  // Reset clears both the earlier input and the corrupted state.
  sha.Reset();
  sha << "abc";
  EXPECT_EQ(Sha1Hex(sha), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// --------------------------------------------------------------- Base64

TEST(CryptoBase64, Rfc4648VectorsBothWays) {
  struct Case {
    char const* plain;
    char const* encoded;
  } const cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                     {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  // The output has one byte more than EncodedLength, set to '#', to catch a write past the
  // reported length; false asks for no line breaks. The 8-byte decode buffer holds the longest
  // plain text here, six bytes.
  for (auto const& c : cases) {
    size_t n = std::strlen(c.plain);
    std::string out(Base64Encoder::EncodedLength(n) + 1, '#');
    size_t written = Base64Encoder::Encode((UInt8 const*)c.plain, n, &out[0], false);
    EXPECT_EQ(written, Base64Encoder::EncodedLength(n));
    EXPECT_EQ(out.substr(0, written), c.encoded);
    EXPECT_EQ(out[written], '#') << "wrote past its length";

    UInt8 back[8];
    long got = Base64Decoder::Decode(c.encoded, std::strlen(c.encoded), back, sizeof back);
    ASSERT_EQ(got, (long)n) << c.encoded;
    EXPECT_EQ(std::string((char*)back, n), c.plain);
  }
  // All 64 letters and both ends of the byte range.
  UInt8 all[48];
  // i * 0x55 + 0xF8 wraps modulo 256, giving 0xF8, 0x4D, 0xA2 and so on. 48 bytes are sixteen
  // whole groups of three, so they encode to 64 characters with no '=' and leave text one spare
  // byte.
  for (int i = 0; i < 48; ++i) all[i] = (UInt8)(i * 0x55 + 0xF8);
  char text[65];
  size_t written = Base64Encoder::Encode(all, 48, text, false);
  UInt8 back[48];
  ASSERT_EQ(Base64Decoder::Decode(text, written, back, sizeof back), 48);
  EXPECT_EQ(0, std::memcmp(all, back, 48));
}

TEST(CryptoBase64, LineBreaksAndDecoderRejects) {
  // 150 bytes encode to 200 characters; with line breaks three newlines are added, well inside the
  // 400-byte output.
  std::vector<UInt8> data(150, 0xFF);
  std::vector<char> out(400, '#');
  size_t written = Base64Encoder::Encode(data.data(), data.size(), out.data(), true);
  std::string text(out.data(), written);
  // A newline whenever the position, newlines counted, reaches a multiple
  // of 64: after 64 characters, then after every 63 more.
  ASSERT_EQ(text.size(), 200u + 3u);
  EXPECT_EQ(text[64], '\n');
  EXPECT_EQ(text[128], '\n');
  EXPECT_EQ(text[192], '\n');
  UInt8 back[150];
  // Decoding with the newlines still in place must give back all 150 bytes.
  EXPECT_EQ(Base64Decoder::Decode(text.data(), text.size(), back, sizeof back), 150);

  UInt8 small[2];
  // In turn: a group of only three characters, three '=' in one group, data after the padding, a
  // character outside the alphabet, a stray fifth character, and '=' at the start. Each must give
  // -1.
  for (char const* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "Zm9vY", "=Zg="})
    EXPECT_EQ(Base64Decoder::Decode(bad, std::strlen(bad), back, sizeof back), -1) << bad;
  // "Zm9v" decodes to three bytes, one more than small holds.
  EXPECT_EQ(Base64Decoder::Decode("Zm9v", 4, small, sizeof small), -1) << "output larger than the buffer";
}

// ------------------------------------------------------------------ DES

std::string DesEncrypt(std::string const& key, std::string const& plain, short direction = EN0) {
  // The key is 16 hex digits, one 8-byte key. EN0 builds an encryption schedule and DE1 a
  // decryption one, and des then transforms one 8-byte block in place with the schedule deskey
  // last installed.
  std::vector<UInt8> k = Bytes(key), block = Bytes(plain);
  deskey(k.data(), direction);
  des(block.data(), block.data());
  return Hex(block);
}

TEST(CryptoDES, KnownAnswers) {
  struct Case {
    char const* key;
    char const* plain;
    char const* cipher;
  } const cases[] = {
      // FIPS 81 ECB example ("Now is t").
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      // SP 800-17 variable plaintext and variable key tables (first rows).
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
      {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
      {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
      // SP 800-17 substitution table rows.
      {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
      {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
      {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
  };
  // Each row is checked both ways: the same key under DE1 must turn the cipher text back into the
  // plain text.
  for (auto const& c : cases) {
    EXPECT_EQ(DesEncrypt(c.key, c.plain), c.cipher) << c.key;
    EXPECT_EQ(DesEncrypt(c.key, c.cipher, DE1), c.plain) << c.key;
  }
}

// cpkey copies the schedule from the first deskey, the second deskey replaces it, and usekey puts
// the copy back. The block is thus encrypted under the first key and must give that key's row in
// KnownAnswers. In the parity check below, the two keys' bytes differ only in bit 0, as 0x12 and
// 0x13 do.
TEST(CryptoDES, ScheduleCopiesAndParityBitsIgnored) {
  std::vector<UInt8> key = Bytes("133457799BBCDFF1");
  deskey(key.data(), EN0);
  UInt32 saved[kDESScheduleWords];
  cpkey(saved);
  std::vector<UInt8> other = Bytes("0123456789ABCDEF");
  deskey(other.data(), EN0);
  usekey(saved);
  std::vector<UInt8> block = Bytes("0123456789ABCDEF");
  des(block.data(), block.data());
  EXPECT_EQ(Hex(block), "85E813540F0AB405");
  // Flipping the low (parity) bit of every key byte changes nothing.
  EXPECT_EQ(DesEncrypt("123456789ABCDEF0", "0123456789ABCDEF"), DesEncrypt("133557799BBDDFF1", "0123456789ABCDEF"));
}

// ------------------------------------------------------------------ AES

TEST(CryptoAES256, Fips197AppendixC3AllBlockForms) {
  std::vector<UInt8> key = Bytes("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
  std::vector<UInt8> plain = Bytes("00112233445566778899AABBCCDDEEFF");
  AES256CBC aes;
  // A fresh object has no key until MakeKey accepts a 32-byte key with 16-byte blocks.
  EXPECT_FALSE(aes.HasKey());
  // A null IV is accepted here; the single-block calls below must match the one-block answer as it
  // stands.
  aes.MakeKey(key.data(), nullptr, 32, 16);
  ASSERT_TRUE(aes.HasKey());
  UInt8 out[16], def[16], back[16], defBack[16];
  // The two single-block forms must give the same cipher text and must each invert it.
  aes.EncryptBlock(plain.data(), out);
  aes.DefEncryptBlock(plain.data(), def);
  EXPECT_EQ(Hex(out, 16), "8EA2B7CA516745BFEAFC49904B496089");
  EXPECT_EQ(Hex(def, 16), "8EA2B7CA516745BFEAFC49904B496089");
  aes.DecryptBlock(out, back);
  aes.DefDecryptBlock(out, defBack);
  EXPECT_EQ(Hex(back, 16), Hex(plain));
  EXPECT_EQ(Hex(defBack, 16), Hex(plain));
}

TEST(CryptoAES256, Sp800_38aCbcAndItsPreconditions) {
  std::vector<UInt8> key = Bytes("603DEB1015CA71BE2B73AEF0857D77811F352C073B6108D72D9810A30914DFF4");
  std::vector<UInt8> iv = Bytes("000102030405060708090A0B0C0D0E0F");
  std::string const plainHex =
      "6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E51"
      "30C81C46A35CE411E5FBC1191A0A52EFF69F2445DF4F9B17AD2B417BE66C3710";
  std::string const cipherHex =
      "F58C4C04D6E5F1BA779EABFB5F7BFBD69CFC4E967EDB808D679F777BC6702C7D"
      "39F23369A9D9BACFA530E26304231461B2EB05E2C39BE9FCDA6C19078C6A9D1B";
  std::vector<UInt8> plain = Bytes(plainHex);
  std::vector<UInt8> out(64, 0);

  // Two 32-byte calls must equal one 64-byte run, because the object keeps its last cipher block
  // as the chaining value between calls.
  AES256CBC enc;
  enc.MakeKey(key.data(), iv.data(), 32, 16);
  enc.Encrypt(plain.data(), out.data(), 32);  // two calls continue the chain
  enc.Encrypt(plain.data() + 32, out.data() + 32, 32);
  EXPECT_EQ(Hex(out), cipherHex);

  AES256CBC dec;
  // A second object started from the same key and IV decrypts all 64 bytes in place.
  dec.MakeKey(key.data(), iv.data(), 32, 16);
  std::vector<UInt8> back(out);
  dec.Decrypt(back.data(), back.data(), 64);  // in place
  EXPECT_EQ(Hex(back), plainHex);

  // No key, other key or block lengths, a length of 0 or not a multiple of
  // 16: nothing is written.
  AES256CBC none;
  // A 16-byte key or a 32-byte block is refused, so the object still has no key.
  none.MakeKey(key.data(), iv.data(), 16, 16);
  none.MakeKey(key.data(), iv.data(), 32, 32);
  EXPECT_FALSE(none.HasKey());
  std::vector<UInt8> untouched(64, 0xAA);
  none.Encrypt(plain.data(), untouched.data(), 64);
  // enc holds a valid key, so here only the length, 15 or 0, stops the write.
  enc.Encrypt(plain.data(), untouched.data(), 15);
  enc.Encrypt(plain.data(), untouched.data(), 0);
  EXPECT_EQ(untouched, std::vector<UInt8>(64, 0xAA));
}

TEST(CryptoAES256, EncryptPadsWithCountMinusOneAndDecryptReverses) {
  std::vector<UInt8> key(32, 0x42), iv(16, 0x24);
  struct Case {
    std::string text;
    size_t length;
    UInt8 pad;
  } const cases[] = {{"", 16, 14}, {std::string(14, 'a'), 16, 0}, {std::string(15, 'a'), 32, 15},
                     {std::string(31, 'b'), 48, 15}};
  for (auto const& c : cases) {
    UInt8 out[64];
    size_t length = sizeof out;
    // length goes in as the capacity and comes back as the padded length. A separately keyed
    // object then decrypts the raw blocks, so the NUL and each pad byte can be checked.
    AES256CBC::DoAES256Encrypt(key.data(), iv.data(), c.text.c_str(), out, &length);
    ASSERT_EQ(length, c.length) << c.text.size();
    AES256CBC plainView;
    plainView.MakeKey(key.data(), iv.data(), 32, 16);
    UInt8 plain[64];
    plainView.Decrypt(out, plain, length);
    EXPECT_EQ(std::string((char*)plain, c.text.size()), c.text);
    EXPECT_EQ(plain[c.text.size()], 0) << "the NUL is encrypted";
    for (size_t i = c.text.size() + 1; i < length; ++i) EXPECT_EQ(plain[i], c.pad) << i;

    char text[64];
    size_t textLength = sizeof text;
    // The decrypted text comes back with its padding removed, and its reported length counts the
    // NUL: one more than the text.
    ASSERT_TRUE(AES256CBC::DoAES256Decrypt(key.data(), iv.data(), out, length, text, &textLength));
    EXPECT_EQ(textLength, c.text.size() + 1);
    EXPECT_STREQ(text, c.text.c_str());
  }
  // A capacity below the padded length: cleared, the length reported,
  // nothing encrypted past the capacity.
  UInt8 small[24];
  // Twenty 'x' plus the NUL are 21 bytes, which pad to 32. With a capacity of 16, length becomes
  // 32, the first 16 bytes are zeroed and byte 16 keeps its 0xAA.
  std::memset(small, 0xAA, sizeof small);
  size_t length = 16;
  AES256CBC::DoAES256Encrypt(key.data(), iv.data(), std::string(20, 'x').c_str(), small, &length);
  EXPECT_EQ(length, 32u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(small[i], 0);
  EXPECT_EQ(small[16], 0xAA);
  length = 16;
  AES256CBC::DoAES256Encrypt(key.data(), nullptr, "x", small, &length);
  EXPECT_EQ(length, 16u) << "a null pointer does nothing";
}

// -------------------------------------------------------------- Twofish

std::string TwofishEcb(std::string const& keyHex, std::vector<UInt8> const& plain, bool decrypt = false) {
  keyInstance key;
  cipherInstance cipher;
  EXPECT_EQ(makeKey(&key, decrypt ? DIR_DECRYPT : DIR_ENCRYPT, (int)keyHex.size() * 4, keyHex.c_str()),
            TWOFISH_TRUE);
  EXPECT_EQ(cipherInit(&cipher, MODE_ECB, nullptr), TWOFISH_TRUE);
  std::vector<UInt8> out(plain.size());
  int bits = decrypt ? blockDecrypt(&cipher, &key, plain.data(), (int)plain.size() * 8, out.data())
                     : blockEncrypt(&cipher, &key, plain.data(), (int)plain.size() * 8, out.data());
  EXPECT_EQ(bits, (int)plain.size() * 8);
  return Hex(out);
}

TEST(CryptoTwofish, PaperKnownAnswers) {
  struct Case {
    char const* key;
    char const* plain;
    char const* cipher;
  } const cases[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
       "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  // Each row is also decrypted, with a decryption key made from the same key text.
  for (auto const& c : cases) {
    EXPECT_EQ(TwofishEcb(c.key, Bytes(c.plain)), c.cipher) << c.key;
    EXPECT_EQ(TwofishEcb(c.key, Bytes(c.cipher), true), c.plain) << c.key;
  }
}

// The paper's iterated tables: the plain text of step i + 1 is the cipher
// text of step i, and its key is the plain text of step i followed by the
// first bits of the key of step i; step 49 is checked.
TEST(CryptoTwofish, PaperIteratedTables) {
  struct Case {
    int keyBytes;
    char const* step49;
  } const cases[] = {{16, "5D9D4EEFFA9151575524F115815A12E0"},
                     {24, "E75449212BEEF9F4A390BD860A640941"},
                     {32, "37FE26FF1CF66175F5DDF4C33B97A205"}};
  for (auto const& c : cases) {
    // Key and plain text start as zeros. For a 16-byte key, key.end() - 16 is key.begin(), so the
    // next key is just the previous plain text. For 24 and 32 bytes, the first 8 or 16 bytes of
    // the old key follow it.
    std::vector<UInt8> key((size_t)c.keyBytes, 0), plain(16, 0);
    std::string cipherHex;
    for (int step = 1; step <= 49; ++step) {
      // Hex(key) is the key text, so its length sets the key size at every step.
      cipherHex = TwofishEcb(Hex(key), plain);
      std::vector<UInt8> next(plain);
      next.insert(next.end(), key.begin(), key.end() - 16);
      key = next;
      plain = Bytes(cipherHex);
    }
    EXPECT_EQ(cipherHex, c.step49) << c.keyBytes * 8 << "-bit key";
  }
}

TEST(CryptoTwofish, KeyWordsWithReKeyEqualKeyText) {
  // The key text's bytes are the key words' little-endian bytes.
  keyInstance fromText, fromWords;
  ASSERT_EQ(makeKey(&fromText, DIR_ENCRYPT, 256, "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF"),
            TWOFISH_TRUE);
  // A null key text is accepted; the words are then set by hand and reKey builds the key from
  // them.
  ASSERT_EQ(makeKey(&fromWords, DIR_ENCRYPT, 256, nullptr), TWOFISH_TRUE);
  // The first word, 0x67452301, holds the text's first four bytes, 01 23 45 67, read
  // little-endian.
  UInt32 const words[8] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                           0x33221100u, 0x77665544u, 0xBBAA9988u, 0xFFEEDDCCu};
  for (int i = 0; i < 8; ++i) fromWords.key32[i] = words[i];
  ASSERT_EQ(reKey(&fromWords), TWOFISH_TRUE);
  EXPECT_EQ(fromWords.keySig, (UInt32)VALID_SIG);
  cipherInstance cipher;
  ASSERT_EQ(cipherInit(&cipher, MODE_ECB, nullptr), TWOFISH_TRUE);
  UInt8 zero[16] = {0}, out[16];
  ASSERT_EQ(blockEncrypt(&cipher, &fromWords, zero, 128, out), 128);
  // This is the 256-bit row of PaperKnownAnswers, so the words and the key text made the same key.
  EXPECT_EQ(Hex(out, 16), "37527BE0052334B89F0CFCCAE87CFA20");
}

TEST(CryptoTwofish, ChainedModesRoundTripAndCarryTheChain) {
  keyInstance key;
  ASSERT_EQ(makeKey(&key, DIR_ENCRYPT, 128, "000102030405060708090A0B0C0D0E0F"), TWOFISH_TRUE);
  char const* iv = "F0E0D0C0B0A090807060504030201000";
  // Each plain byte is i * 7, giving 48 bytes or three blocks.
  std::vector<UInt8> plain(48);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = (UInt8)(i * 7);

  // Each mode gets its own encrypting and decrypting instance, both started from the same IV text
  // of 32 hex digits.
  for (UInt8 mode : {(UInt8)MODE_CBC, (UInt8)MODE_CFB1}) {
    cipherInstance enc, dec;
    ASSERT_EQ(cipherInit(&enc, mode, iv), TWOFISH_TRUE);
    ASSERT_EQ(cipherInit(&dec, mode, iv), TWOFISH_TRUE);
    std::vector<UInt8> cipher(48), back(48);
    // In two calls: the chain goes on from the first to the second.
    ASSERT_EQ(blockEncrypt(&enc, &key, plain.data(), 128, cipher.data()), 128);
    ASSERT_EQ(blockEncrypt(&enc, &key, plain.data() + 16, 256, cipher.data() + 16), 256);
    ASSERT_EQ(blockDecrypt(&dec, &key, cipher.data(), 384, back.data()), 384);
    EXPECT_EQ(back, plain) << (int)mode;
    EXPECT_NE(Hex(cipher.data(), 16), Hex(cipher.data() + 16, 16)) << (int)mode;
  }

  // CBC's first block is ECB of plain XOR vector.
  cipherInstance cbc, ecb;
  cipherInit(&cbc, MODE_CBC, iv);
  cipherInit(&ecb, MODE_ECB, nullptr);
  // The IV text is turned into bytes so it can be XORed into a copy of the first plain block by
  // hand.
  std::vector<UInt8> x(plain.begin(), plain.begin() + 16), ivBytes = Bytes(iv), a(16), b(16);
  for (int i = 0; i < 16; ++i) x[(size_t)i] ^= ivBytes[(size_t)i];
  blockEncrypt(&cbc, &key, plain.data(), 128, a.data());
  blockEncrypt(&ecb, &key, x.data(), 128, b.data());
  EXPECT_EQ(a, b);
}

TEST(CryptoTwofish, InterfaceErrors) {
  keyInstance key;
  cipherInstance cipher;
  EXPECT_EQ(makeKey(nullptr, DIR_ENCRYPT, 128, nullptr), BAD_KEY_INSTANCE);
  // 2 is not accepted as a direction.
  EXPECT_EQ(makeKey(&key, 2, 128, nullptr), BAD_KEY_DIR);
  // Four bits are refused, though 8 are accepted below; 264 is over the 256-bit largest key.
  EXPECT_EQ(makeKey(&key, DIR_ENCRYPT, 4, nullptr), BAD_KEY_MAT);
  EXPECT_EQ(makeKey(&key, DIR_ENCRYPT, 264, nullptr), BAD_KEY_MAT);
  EXPECT_EQ(makeKey(&key, DIR_ENCRYPT, 128, "00112233445566778899AABBCCDDEEXX"), BAD_KEY_MAT);
  EXPECT_EQ(makeKey(&key, DIR_ENCRYPT, 128, "0011"), BAD_KEY_MAT) << "a key text shorter than the key";
  EXPECT_EQ(makeKey(&key, DIR_ENCRYPT, 8, nullptr), TWOFISH_TRUE);
  EXPECT_EQ(key.keyLen, 128) << "short keys are zero-padded to 128 bits";
  EXPECT_EQ(key.numRounds, 16);

  EXPECT_EQ(cipherInit(nullptr, MODE_ECB, nullptr), BAD_CIPHER_INSTANCE);
  EXPECT_EQ(cipherInit(&cipher, 4, nullptr), BAD_CIPHER_MODE);
  // CBC needs IV text: both a null one and 32 characters that are not hex digits give BAD_IV_MAT.
  EXPECT_EQ(cipherInit(&cipher, MODE_CBC, nullptr), BAD_IV_MAT);
  EXPECT_EQ(cipherInit(&cipher, MODE_CBC, "not hexadecimal at all, 32 chars"), BAD_IV_MAT);

  UInt8 in[16] = {0}, out[16];
  cipherInstance blank;
  // An all-zero cipherInstance has never been through cipherInit, and blockEncrypt reports it as
  // BAD_CIPHER_STATE.
  std::memset(&blank, 0, sizeof blank);
  EXPECT_EQ(blockEncrypt(&blank, &key, in, 128, out), BAD_CIPHER_STATE);
  ASSERT_EQ(cipherInit(&cipher, MODE_ECB, nullptr), TWOFISH_TRUE);
  keyInstance unset;
  std::memset(&unset, 0, sizeof unset);
  // With a valid cipher, an all-zero key instance is refused instead.
  EXPECT_EQ(blockEncrypt(&cipher, &unset, in, 128, out), BAD_KEY_INSTANCE);
  // 100 bits are less than one 128-bit block, so no bits are processed.
  EXPECT_EQ(blockEncrypt(&cipher, &key, in, 100, out), 0) << "a partial block is not processed";
}

}  // namespace
