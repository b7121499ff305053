// Base64 (RFC 4648 / RFC 2045 alphabet, '=' padding).
#pragma once

#include "CarbonCore/MacTypes.h"

class Base64Encoder {
 public:
  // Characters that Encode writes for n bytes without line breaks (no NUL).
  static size_t EncodedLength(size_t n) { return 4 * ((n + 2) / 3); }
  // Encodes length bytes into out (no NUL written); with lineBreaks a '\n'
  // is written whenever the output position, newlines counted, reaches a
  // multiple of 64. Returns the number of characters written. out must
  // hold them: EncodedLength(length), plus one per 63 characters with
  // lineBreaks.
  static size_t Encode(UInt8 const* in, size_t length, char* out, bool lineBreaks);
};

class Base64Decoder {
 public:
  // Decodes length characters; whitespace is skipped. Returns the number of
  // bytes written to out (capacity outCapacity), or -1 for a character
  // outside the alphabet, misplaced padding, a stray single character, or
  // output that would not fit.
  static long Decode(char const* in, size_t length, UInt8* out, size_t outCapacity);
};
