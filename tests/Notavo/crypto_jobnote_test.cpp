// Encryption of protected job-note fields: algorithm and key choice from
// the PPD's special options, padding, the hexadecimal form, and the field
// limits. Each result is decrypted with the agreed key table to show that
// the receiving side gets the text back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CoreFoundation/CFURL.h"
#include "Crypto/AES256CBC.h"
#include "Crypto/DES.h"
#include "ZKIJobNoteCrypt.h"
#include "ZKIPPD.h"

namespace {

// A model parsed from a small PPD with the given special-option lines.
class Model {
 public:
  // Writes the four header lines plus the given option lines to crypt.ppd in a fresh mkdtemp
  // directory, then parses it with kParseAll. If mkdtemp fails the file goes straight into /tmp.
  // If fopen fails nothing is written, but the model is still built from the path.
  explicit Model(std::string const& options) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/zki-crypt-XXXXXX";
    char* dir = mkdtemp(pattern);
    mDir = dir != nullptr ? dir : "/tmp";
    mPath = mDir + "/crypt.ppd";
    std::string text =
        "*PPD-Adobe: \"4.3\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"ZKTEST01.PPD\"\n" +
        options;
    FILE* f = std::fopen(mPath.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)mPath.c_str(),
                                                           (CFIndex)mPath.size(), false);
    mModel.reset(new ZKIPPD(url, kParseAll, nullptr));
    if (url != nullptr) CFRelease(url);
  }
  // The model goes first, then the file, then the directory; rmdir removes only an empty
  // directory, so the unlink has to come before it.
  ~Model() {
    mModel.reset();
    unlink(mPath.c_str());
    rmdir(mDir.c_str());
  }
  ZKIPPD* get() const { return mModel.get(); }

 private:
  std::string mDir, mPath;
  std::unique_ptr<ZKIPPD> mModel;
};

// A null argument leaves its line out, so Options(nullptr, nullptr) is empty and the PPD keeps
// only its header. Options("2", nullptr) gives the single line "*%ZKISpecialOption
// *UseSpecialAlgorithm: 2" and its newline.
std::string Options(char const* algorithm, char const* key) {
  std::string s;
  if (algorithm != nullptr) s += std::string("*%ZKISpecialOption *UseSpecialAlgorithm: ") + algorithm + "\n";
  if (key != nullptr) s += std::string("*%ZKISpecialOption *UseSpecialKey: ") + key + "\n";
  return s;
}

// Reads two digits at a time, so "0AFF" gives {0x0A, 0xFF}. An odd last digit is dropped because a
// pair needs i + 1 < size, and std::stoul throws on a pair that is not hexadecimal.
std::vector<UInt8> FromHex(std::string const& hex) {
  std::vector<UInt8> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back((UInt8)std::stoul(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The field as the caller sees it, checked: 256 bytes written and nothing
// beyond, NUL-terminated, upper-case hexadecimal only.
struct Field {
  int result = -1;
  std::string hex;
};

// The buffer has 16 guard bytes past kFieldSize, all set to '#'. After the call they must still be
// '#', a NUL must appear inside the field, and every byte from that NUL to the field's end must be
// zero. A result that only ends the string early therefore fails. The same key string is passed in
// every call.
Field Encrypt(ZKIPPD* model, std::string const& text) {
  char buffer[ZKIJobNoteCrypt::kFieldSize + 16];
  std::memset(buffer, '#', sizeof buffer);
  Field f;
  f.result = ZKIJobNoteCrypt::encryptNote(model, "0123456789ABCD", text.c_str(), buffer);
  for (size_t i = ZKIJobNoteCrypt::kFieldSize; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "overrun at " << i;
  // Bounded by kFieldSize, so a field with no terminator reports exactly kFieldSize and trips the
  // next expectation.
  size_t length = strnlen(buffer, ZKIJobNoteCrypt::kFieldSize);
  EXPECT_LT(length, (size_t)ZKIJobNoteCrypt::kFieldSize) << "no terminator";
  for (size_t i = length; i < ZKIJobNoteCrypt::kFieldSize; ++i) EXPECT_EQ(buffer[i], 0) << "field not cleared at " << i;
  f.hex.assign(buffer, length);
  EXPECT_EQ(f.hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << f.hex;
  return f;
}

// The plain bytes (padding included) of a DES field.
std::vector<UInt8> DesDecrypt(std::string const& hex, int offset) {
  // AssembleKeys fills the whole key table and the IV. DES here uses only the 8 bytes at table +
  // offset and no IV: each whole 8-byte block is decrypted in place with the schedule deskey just
  // set, and a trailing partial block is left as it is.
  UInt8 table[ZKIJobNoteCrypt::kKeyTableSize], iv[ZKIJobNoteCrypt::kIVSize];
  ZKIJobNoteCrypt::AssembleKeys(table, iv);
  std::vector<UInt8> bytes = FromHex(hex);
  deskey(table + offset, DE1);
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) des(&bytes[at], &bytes[at]);
  return bytes;
}

// Uses 32 key bytes at table + offset and the assembled IV, with 16-byte blocks. All bytes are
// decrypted in one call, so the padding stays in the result for comparison.
std::vector<UInt8> AesDecrypt(std::string const& hex, int offset) {
  UInt8 table[ZKIJobNoteCrypt::kKeyTableSize], iv[ZKIJobNoteCrypt::kIVSize];
  ZKIJobNoteCrypt::AssembleKeys(table, iv);
  std::vector<UInt8> bytes = FromHex(hex);
  AES256CBC aes;
  aes.MakeKey(table + offset, iv, 32, 16);
  aes.Decrypt(bytes.data(), bytes.data(), bytes.size());
  return bytes;
}

// Builds the expected plain bytes: the text, a NUL if withNul, then pad up to total.
// Padded("1234567", 8, 1, false) is the seven digits and one 0x01. A text already total bytes long
// gets nothing added.
std::vector<UInt8> Padded(std::string const& text, size_t total, UInt8 pad, bool withNul) {
  std::vector<UInt8> v(text.begin(), text.end());
  if (withNul) v.push_back(0);
  while (v.size() < total) v.push_back(pad);
  return v;
}

// With the checks in Encrypt, an empty hex string means the whole field was zeroed rather than
// left as '#'.
TEST(CryptoJobNote, WithoutModelNothingIsWritten) {
  Field f = Encrypt(nullptr, "secret");
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.hex, "");
}

TEST(CryptoJobNote, DesPadsLikePkcs5AndDecrypts) {
  Model model(Options(nullptr, nullptr));
  ASSERT_FALSE(ZKIJobNoteCrypt::UsesAES(model.get()));
  struct Case {
    std::string text;
    size_t bytes;
    UInt8 pad;
  } const cases[] = {{"", 8, 8}, {"1234567", 8, 1}, {"12345678", 16, 8}, {"Accounting-4711", 16, 1}};
  // Each pad byte holds the count of pad bytes, and a length that is a multiple of 8 gets a whole
  // block of 8s. So "" becomes 8 bytes of 8, "12345678" becomes 16 bytes, and the 15-character
  // "Accounting-4711" takes one 0x01.
  for (auto const& c : cases) {
    Field f = Encrypt(model.get(), c.text);
    ASSERT_EQ(f.result, 1);
    ASSERT_EQ(f.hex.size(), 2 * c.bytes) << c.text;
    EXPECT_EQ(DesDecrypt(f.hex, 0), Padded(c.text, c.bytes, c.pad, false)) << c.text;
  }
  // ECB: equal blocks give equal cipher blocks; the key string is not used.
  Field twice = Encrypt(model.get(), "ABCDEFGHABCDEFGH");
  // Sixteen hex digits are one 8-byte block, so this compares the cipher blocks of the two equal
  // plain blocks.
  EXPECT_EQ(twice.hex.substr(0, 16), twice.hex.substr(16, 16));
  // Both buffers are the full field size; the two key strings differ in every digit.
  char a[256], b[256];
  ZKIJobNoteCrypt::encryptNote(model.get(), "0123456789ABCD", "pw", a);
  ZKIJobNoteCrypt::encryptNote(model.get(), "FFFFFFFFFFFFFF", "pw", b);
  EXPECT_STREQ(a, b);
}

TEST(CryptoJobNote, AesEncryptsTheNulAndPadsWithCountMinusOne) {
  Model model(Options("2", nullptr));
  ASSERT_TRUE(ZKIJobNoteCrypt::UsesAES(model.get()));
  struct Case {
    std::string text;
    size_t bytes;
    UInt8 pad;
  } const cases[] = {{"", 16, 14}, {std::string(14, 'x'), 16, 0}, {std::string(15, 'y'), 32, 15},
                     {std::string(31, 'z'), 48, 15}};
  // The NUL is counted before padding, and each pad byte is one less than the pad count. "" plus
  // its NUL needs 15 bytes of 14, and 14 characters plus NUL need one byte of 0. When text plus
  // NUL fill whole blocks, as with 15 or 31 characters, a full block of sixteen 15s follows.
  for (auto const& c : cases) {
    Field f = Encrypt(model.get(), c.text);
    ASSERT_EQ(f.result, 1);
    ASSERT_EQ(f.hex.size(), 2 * c.bytes) << c.text.size();
    EXPECT_EQ(AesDecrypt(f.hex, 0), Padded(c.text, c.bytes, c.pad, true)) << c.text.size();
  }
  // CBC: equal plain blocks do not show in the cipher text.
  Field f = Encrypt(model.get(), std::string(32, 'q'));
  // Thirty-two hex digits are one 16-byte block; both plain blocks are all 'q', yet their cipher
  // blocks must differ.
  EXPECT_NE(f.hex.substr(0, 32), f.hex.substr(32, 32));
}

TEST(CryptoJobNote, SpecialOptionsChooseAlgorithmAndKeyOffset) {
  struct Case {
    char const* algorithm;
    char const* key;
    bool aes;
    int offset;
  } const cases[] = {
      {nullptr, nullptr, false, 0}, {"1", "1", false, 0}, {"3", "2", false, 8},  {"", "3", false, 16},
      {"02", "4", false, 24},       {"2", "5", true, 0},  {"2", "4", true, 24},  {"2", "24", true, 0},
  };
  // Only algorithm "2" selects AES; "1", "3", an empty value and "02" give DES. Key values "1" to
  // "4" select byte offsets 0, 8, 16 and 24 for either algorithm, while "5", "24" or no key give
  // 0. "Dept 12" is 7 bytes: DES adds one 0x01, and AES adds the NUL and eight bytes of 7.
  std::string const text = "Dept 12";
  for (auto const& c : cases) {
    Model model(Options(c.algorithm, c.key));
    SCOPED_TRACE(std::string("algorithm ") + (c.algorithm ? c.algorithm : "-") + " key " + (c.key ? c.key : "-"));
    EXPECT_EQ(ZKIJobNoteCrypt::UsesAES(model.get()), c.aes);
    EXPECT_EQ(ZKIJobNoteCrypt::KeyOffset(model.get()), c.offset);
    Field f = Encrypt(model.get(), text);
    ASSERT_EQ(f.result, 1);
    if (c.aes)
      EXPECT_EQ(AesDecrypt(f.hex, c.offset), Padded(text, 16, 7, true));
    else
      EXPECT_EQ(DesDecrypt(f.hex, c.offset), Padded(text, 8, 1, false));
  }
  // The four offsets give four different keys.
  std::vector<std::string> seen;
  // Every model here uses DES, so each field is one block under the 8 bytes at offsets 0, 8, 16
  // and 24.
  for (char const* key : {"1", "2", "3", "4"}) {
    Model model(Options(nullptr, key));
    seen.push_back(Encrypt(model.get(), text).hex);
  }
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]);
}

// A cipher text of 128 bytes or more would not fit the 256-byte field with
// its terminator: such a text is refused with an empty field.
TEST(CryptoJobNote, TextsWhoseCipherTextCannotFitAreRefused) {
  struct Case {
    char const* algorithm;
    size_t longest;
    size_t hexOfLongest;
  } const cases[] = {{nullptr, 119, 240}, {"2", 110, 224}};
  // For DES, 119 bytes pad to 120, or 240 digits, while 120 would take a whole extra block: 128
  // bytes or 256 digits, with no room for the NUL. For AES, 110 bytes plus NUL pad to 112, or 224
  // digits. 111 plus NUL fill 112 exactly and need another block, making 128.
  for (auto const& c : cases) {
    Model model(Options(c.algorithm, nullptr));
    EXPECT_EQ(ZKIJobNoteCrypt::MaxTextLength(model.get()), c.longest);
    Field fits = Encrypt(model.get(), std::string(c.longest, 'a'));
    EXPECT_EQ(fits.result, 1);
    EXPECT_EQ(fits.hex.size(), c.hexOfLongest);
    // One byte over the limit and 255 bytes must both give 0, and the checks in Encrypt show the
    // field was zeroed.
    for (size_t length : {c.longest + 1, (size_t)255}) {
      Field refused = Encrypt(model.get(), std::string(length, 'a'));
      EXPECT_EQ(refused.result, 0) << length;
      EXPECT_EQ(refused.hex, "") << length;
    }
  }
}

TEST(CryptoJobNote, HexEncoder) {
  UInt8 const bytes[] = {0x00, 0x9F, 0xA0, 0xFF, 0x5C};
  char out[16];
  std::memset(out, '#', sizeof out);
  // Five bytes give ten upper-case digits, high nibble first; out[10] still holds '#', so no
  // terminator is written.
  ZKIJobNoteCrypt::HexEncode(bytes, 5, out);
  EXPECT_EQ(std::string(out, 11), "009FA0FF5C#");
  // Counts of 0 and -3 must leave the earlier digits in place.
  ZKIJobNoteCrypt::HexEncode(bytes, 0, out);
  ZKIJobNoteCrypt::HexEncode(bytes, -3, out);
  EXPECT_EQ(out[0], '0') << "nothing written for a count below 1";
}

}  // namespace
