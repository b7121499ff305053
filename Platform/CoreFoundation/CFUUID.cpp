// UUIDs: 16 bytes, compared by value. Constant UUIDs are kept for the life of
// the process, one object per distinct value.
#include "CoreFoundation/CFUUID.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

// Holds a UUID as 16 bytes; two UUIDs are equal when all 16 bytes match, and a constant UUID
// reports itself immortal.
struct __CFUUID : __CFObject {
  UInt8 bytes[16] = {};
  // Set only by CFUUIDGetConstantUUIDWithBytes; while true, immortal() returns true.
  bool constant = false;

  CFTypeID typeID() const override { return kZKICFTypeUUID; }
  // Reads other as a __CFUUID without checking its type.
  bool equal(const __CFObject* other) const override {
    return memcmp(bytes, static_cast<const __CFUUID*>(other)->bytes, 16) == 0;
  }
  // Takes the hash from bytes 8 to 15, or fewer when CFHashCode is smaller. Equal UUIDs have equal
  // bytes, so they also have equal hashes.
  CFHashCode hash() const override {
    CFHashCode h = 0;
    memcpy(&h, bytes + 8, sizeof h < 8 ? sizeof h : 8);
    return h;
  }
  // Upper-case 8-4-4-4-12 text of 36 characters. The 40-byte buffer holds it together with its
  // NUL.
  std::string Text() const {
    char buf[40];
    snprintf(buf, sizeof buf,
             "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
             bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return buf;
  }
  std::string describe() const override { return "<CFUUID> " + Text(); }
  bool immortal() const override { return constant; }
};

namespace {

// Callers treat a null result as "not a UUID".
const __CFUUID* AsUUID(CFUUIDRef u) {
  return static_cast<const __CFUUID*>(ZKICFObjectOfType(u, kZKICFTypeUUID));
}

// Returns a non-constant UUID whose bytes are copied from the 16 given.
__CFUUID* NewUUID(const UInt8* bytes) {
  __CFUUID* u = new __CFUUID;
  memcpy(u->bytes, bytes, 16);
  return u;
}

// getrandom may return fewer bytes than asked for, so it is called again until n bytes are filled.
// An error or a zero return ends the loop, and the remaining bytes come from the fallback.
void RandomBytes(UInt8* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r <= 0) break;
    got += (size_t)r;
  }
  if (got < n) {
    // No kernel randomness: fall back to the library's generator.
    static std::mutex mutex;
    static std::random_device device;
    // Seeded once, on the first fallback. The mutex is needed because every thread shares this
    // engine. Each call keeps only the engine's low 8 bits.
    static std::mt19937_64 engine(device());
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = got; i < n; ++i) out[i] = (UInt8)engine();
  }
}

int HexValue(UniChar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

CFTypeID CFUUIDGetTypeID(void) { return kZKICFTypeUUID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  UInt8 b[16];
  RandomBytes(b, sizeof b);
  // Forces the version and variant bits. For example, 0xA7 becomes 0x47, so the third group of the
  // text starts with 4. Byte 8 of 0xFF becomes 0xBF.
  b[6] = (UInt8)((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = (UInt8)((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return NewUUID(b);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8,
                                UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                UInt8 byte14, UInt8 byte15) {
  // The bytes are kept exactly as given, with no version or variant bits changed. Each call makes
  // a new object.
  const UInt8 b[16] = {byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                       byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
  return NewUUID(b);
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
  if (uuidStr == nullptr || CFGetTypeID(uuidStr) != CFStringGetTypeID()) return nullptr;
  std::u16string text = ZKICFStringToUTF16(uuidStr);
  // The length is counted in UTF-16 units. Dashes must sit at 8, 13, 18 and 23, and the 32 hex
  // digits around them fill the 16 bytes.
  if (text.size() != 36) return nullptr;
  UInt8 b[16];
  size_t n = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != u'-') return nullptr;
      ++i;
      continue;
    }
    int hi = HexValue(text[i]);
    int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return nullptr;
    b[n++] = (UInt8)(hi << 4 | lo);
    i += 2;
  }
  return NewUUID(b);
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  const __CFUUID* u = AsUUID(uuid);
  return u ? ZKICFStringCreateWithUTF8(u->Text()) : nullptr;
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6,
                                         UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                         UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) {
  const UInt8 b[16] = {byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                       byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
  static std::mutex mutex;
  // Never freed: constants live as long as the process.
  static auto* table = new std::map<std::string, __CFUUID*>;
  std::lock_guard<std::mutex> lock(mutex);
  // The key is 16 raw bytes with an explicit length, so NUL bytes inside a UUID do not shorten it.
  std::string key(reinterpret_cast<const char*>(b), 16);
  auto it = table->find(key);
  // Repeated calls with the same bytes return the same object, without a retain.
  if (it != table->end()) return it->second;
  __CFUUID* u = NewUUID(b);
  u->constant = true;
  table->emplace(key, u);
  return u;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  CFUUIDBytes out;
  // Stays all zeros when uuid is not a UUID.
  memset(&out, 0, sizeof out);
  const __CFUUID* u = AsUUID(uuid);
  if (u) memcpy(&out, u->bytes, 16);
  return out;
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
  UInt8 b[16];
  // CFUUIDBytes holds 16 UInt8 fields, so the copy takes byte0 through byte15 in order.
  memcpy(b, &bytes, 16);
  return NewUUID(b);
}
