// Encryption of protected job-note fields.
//
// A field flagged Encrypt leaves the pane as upper-case hexadecimal cipher
// text: single DES (ECB, PKCS #5 padding, the text without its NUL) or, when
// the PPD's special option "*UseSpecialAlgorithm" is "2", AES-256 in CBC
// mode (the text with its NUL, padded with p bytes of value p - 1). The key
// is taken from a 56-byte key table at the offset chosen by the special
// option "*UseSpecialKey" ("2": 8, "3": 16, "4": 24, anything else: 0); the
// table and the AES vector are agreed with the print server.
//
// ZKIJobNote::encryptNote forwards here with the pane's current model
// (gZKIPPD).
#pragma once

#include "CarbonCore/MacTypes.h"

class ZKIPPD;

class ZKIJobNoteCrypt {
 public:
  enum {
    kFieldSize = 256,       // the caller's output field
    kHexBufferSize = 256,   // two characters per cipher byte
    kCipherAreaSize = 282,  // cipher bytes of the AES path
    kKeyTableSize = 56,
    kIVSize = 16,
    // The longest texts whose hexadecimal form fits the field with its NUL
    // (cipher text below 128 bytes).
    kMaxDESTextLength = 119,
    kMaxAESTextLength = 110
  };

  // Encrypts the NUL-terminated text with the algorithm and key that the
  // model's special options choose and writes the hexadecimal form into
  // out, a field of kFieldSize bytes (cleared first, always NUL-terminated).
  // Returns 1 when it wrote a result. Returns 0 with out all zero when
  // there is no model, when text or out is null, or when the text is
  // longer than MaxTextLength(model) (its cipher text would not fit the
  // field); the caller must then not send the field. keyString is not
  // used (the key comes from the table).
  static int encryptNote(ZKIPPD* model, char const* keyString, char const* text, char* out);

  // The longest text encryptNote accepts with this model: kMaxAESTextLength
  // under AES, kMaxDESTextLength under DES (and without a model).
  static size_t MaxTextLength(ZKIPPD* model);
  // Key offset from "*UseSpecialKey" (0 without a model).
  static int KeyOffset(ZKIPPD* model);
  // True when "*UseSpecialAlgorithm" is "2".
  static bool UsesAES(ZKIPPD* model);

  // Two characters per byte from "0123456789ABCDEF", high nibble first; no
  // NUL is written, nothing for a count below 1.
  static void HexEncode(UInt8 const* bytes, long count, char* out);

  // Assembles the key table (kKeyTableSize bytes) and the AES vector
  // (kIVSize bytes) into the caller's buffers, byte by byte; for the
  // receiving side's tests. The pane itself only assembles them on the
  // stack of encryptNote.
  static void AssembleKeys(UInt8* keyTable, UInt8* iv);
};
