// Encryption of protected job-note fields: DES or AES-256-CBC, written as
// upper-case hexadecimal.
#include "ZKIJobNoteCrypt.h"

#include <cstring>

#include "Crypto/AES256CBC.h"
#include "CString.h"
#include "Crypto/DES.h"
#include "PPDXControls.h"
#include "PPDXSpecialOption.h"
#include "ZKIPPD.h"

namespace {

// The value of a special option of the model, or null.
char const* SpecialValue(ZKIPPD* model, char const* keyword) {
  if (model == nullptr || model->GetControls() == nullptr) return nullptr;
  bool const exact = true;
  PPDXSpecialOption* option = model->GetControls()->FindSpecialOption(keyword, exact);
  if (option == nullptr || option->GetValue() == nullptr) return nullptr;
  char const* value = option->GetValue()->c_str();
  return value != nullptr ? value : "";
}

// Clears a buffer that held key material; the volatile stores are not
// dropped as dead.
void Wipe(void* p, size_t n) {
  volatile UInt8* v = static_cast<volatile UInt8*>(p);
  while (n-- > 0) *v++ = 0;
}

// The key table and the AES vector agreed with the print server. They are
// written byte by byte into the caller's (stack) buffers each time and
// exist nowhere else as a whole: the volatile stores keep the compiler
// from gathering them into one constant. The server holds the same 56 + 16
// bytes; changing any of them breaks decryption on the server.
void BuildKeys(UInt8* keyTable, UInt8* iv) {
  volatile UInt8* k = keyTable;
  k[0] = 0x02; k[1] = 0x3A; k[2] = 0xD4; k[3] = 0xDD;
  k[4] = 0xDD; k[5] = 0xA9; k[6] = 0x02; k[7] = 0xE2;
  k[8] = 0xD5; k[9] = 0x92; k[10] = 0xDF; k[11] = 0x3F;
  k[12] = 0x29; k[13] = 0x46; k[14] = 0x66; k[15] = 0x8D;
  k[16] = 0xD1; k[17] = 0x6D; k[18] = 0x6D; k[19] = 0x69;
  k[20] = 0x5A; k[21] = 0x2F; k[22] = 0x25; k[23] = 0x51;
  k[24] = 0x4D; k[25] = 0xDD; k[26] = 0x5B; k[27] = 0xEC;
  k[28] = 0x42; k[29] = 0x40; k[30] = 0x4C; k[31] = 0xAB;
  k[32] = 0x9A; k[33] = 0x0F; k[34] = 0xC6; k[35] = 0xD8;
  k[36] = 0xA4; k[37] = 0x07; k[38] = 0x1E; k[39] = 0x48;
  k[40] = 0xB1; k[41] = 0xDC; k[42] = 0x69; k[43] = 0x85;
  k[44] = 0x58; k[45] = 0x0F; k[46] = 0x6C; k[47] = 0x75;
  k[48] = 0x83; k[49] = 0x2F; k[50] = 0x7C; k[51] = 0x77;
  k[52] = 0xCF; k[53] = 0xDF; k[54] = 0x46; k[55] = 0x25;
  volatile UInt8* v = iv;
  v[0] = 0xD1; v[1] = 0xAF; v[2] = 0x44; v[3] = 0x54;
  v[4] = 0x05; v[5] = 0xAE; v[6] = 0xC4; v[7] = 0xBD;
  v[8] = 0x88; v[9] = 0x98; v[10] = 0x42; v[11] = 0x82;
  v[12] = 0x6F; v[13] = 0xA9; v[14] = 0x63; v[15] = 0x18;
}

}  // namespace

void ZKIJobNoteCrypt::AssembleKeys(UInt8* keyTable, UInt8* iv) {
  if (keyTable != nullptr && iv != nullptr) BuildKeys(keyTable, iv);
}

int ZKIJobNoteCrypt::KeyOffset(ZKIPPD* model) {
  char const* value = SpecialValue(model, "*UseSpecialKey");
  if (value == nullptr) return 0;
  if (std::strcmp(value, "2") == 0) return 8;
  if (std::strcmp(value, "3") == 0) return 16;
  if (std::strcmp(value, "4") == 0) return 24;
  return 0;
}

bool ZKIJobNoteCrypt::UsesAES(ZKIPPD* model) {
  char const* value = SpecialValue(model, "*UseSpecialAlgorithm");
  return value != nullptr && std::strcmp(value, "2") == 0;
}

size_t ZKIJobNoteCrypt::MaxTextLength(ZKIPPD* model) {
  return UsesAES(model) ? kMaxAESTextLength : kMaxDESTextLength;
}

void ZKIJobNoteCrypt::HexEncode(UInt8 const* bytes, long count, char* out) {
  static char const kDigits[] = "0123456789ABCDEF";
  if (bytes == nullptr || out == nullptr) return;
  for (long i = 0; i < count; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
}

int ZKIJobNoteCrypt::encryptNote(ZKIPPD* model, char const* keyString, char const* text, char* out) {
  (void)keyString;  // the key comes from the table
  char hex[kHexBufferSize];
  std::memset(hex, 0, sizeof hex);
  if (out != nullptr) std::memset(out, 0, kFieldSize);
  UInt8 keyTable[kKeyTableSize];
  UInt8 iv[kIVSize];
  BuildKeys(keyTable, iv);

  int result = 0;
  // A cipher text of 128 bytes or more has no room in the field with its
  // NUL: such a text is refused rather than cut (a cut cipher text cannot
  // be decrypted) or written past the buffers.
  if (model != nullptr && text != nullptr && out != nullptr && std::strlen(text) <= MaxTextLength(model)) {
    int const offset = KeyOffset(model);
    UInt8 cipher[kCipherAreaSize];
    std::memset(cipher, 0, sizeof cipher);
    size_t length = 0;
    if (UsesAES(model)) {
      length = sizeof cipher;
      AES256CBC::DoAES256Encrypt(keyTable + offset, iv, text, cipher, &length);
    } else {
      size_t const l = std::strlen(text);
      size_t const p = 8 - l % 8;
      std::memcpy(cipher, text, l);
      std::memset(cipher + l, (int)p, p);
      length = l + p;
      deskey(keyTable + offset, EN0);
      for (size_t at = 0; at < length; at += 8) des(cipher + at, cipher + at);
    }
    HexEncode(cipher, (long)length, hex);
    std::memcpy(out, hex, kHexBufferSize);
    Wipe(cipher, sizeof cipher);
    result = 1;
  }
  Wipe(keyTable, sizeof keyTable);
  Wipe(iv, sizeof iv);
  return result;
}
