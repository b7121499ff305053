// Base64: three bytes become four characters of the 64-letter alphabet;
// a last group of one or two bytes is padded with '='.
#include "Base64.h"

namespace {

char const kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps an alphabet character to its 6-bit value and any other character to -1, which Decode turns
// into an error.
int Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

size_t Base64Encoder::Encode(UInt8 const* in, size_t length, char* out, bool lineBreaks) {
  if (out == nullptr || (in == nullptr && length > 0)) return 0;
  size_t pos = 0;
  auto put = [&](char c) {
    out[pos++] = c;
    if (lineBreaks && pos % 64 == 0) out[pos++] = '\n';
  };
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    UInt32 v = (UInt32)in[i] << 16 | (UInt32)in[i + 1] << 8 | in[i + 2];
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  size_t rest = length - i;
  if (rest > 0) {
    // One or two leftover bytes fill the top of a 24-bit group; the single byte 'M' (0x4D) gives
    // the values 19 and 16, so "TQ==".
    UInt32 v = (UInt32)in[i] << 16 | (rest == 2 ? (UInt32)in[i + 1] << 8 : 0);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return pos;
}

long Base64Decoder::Decode(char const* in, size_t length, UInt8* out, size_t outCapacity) {
  if (in == nullptr && length > 0) return -1;
  size_t written = 0;
  UInt32 group = 0;
  int count = 0;    // characters in the current group
  int padding = 0;  // '=' seen
  for (size_t i = 0; i < length; ++i) {
    char c = in[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      // Only the third or fourth character of the last group.
      if (count < 2) return -1;
      ++padding;
      ++count;
      if (count == 4) {
        // Two letters and two '=' yield one byte, three letters and one '=' two; the group is
        // shifted as if each '=' were a zero digit: "TQ==" gives 19<<6|16, shifted by 12 to
        // 0x4D0000, so the byte 0x4D.
        size_t n = (size_t)(3 - padding);
        if (written + n > outCapacity) return -1;
        group <<= 6 * padding;
        for (size_t k = 0; k < n; ++k) out[written++] = (UInt8)(group >> (16 - 8 * k));
        count = 0;
        group = 0;
      }
      continue;
    }
    int v = Value(c);
    // padding is never reset, so any letter after a padded group fails; padding may only end the
    // input.
    if (v < 0 || padding > 0) return -1;
    group = group << 6 | (UInt32)v;
    if (++count == 4) {
      if (written + 3 > outCapacity) return -1;
      out[written++] = (UInt8)(group >> 16);
      out[written++] = (UInt8)(group >> 8);
      out[written++] = (UInt8)group;
      count = 0;
      group = 0;
    }
  }
  if (count != 0) return -1;  // a group without its padding
  return (long)written;
}
