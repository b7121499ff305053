// The user-authentication token (layout in PPDXUserAuthLib.h).
#include "PPDXUserAuthLib.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CarbonCore/MacMemory.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Crypto/Base64.h"
#include "Crypto/SHA1.h"
#include "Crypto/Twofish.h"
#include "IOKit/IOKitLib.h"
#include "ZKIDebug.h"

namespace {

// The key shared with the print server, as its eight key words; in storage
// order (little-endian) its bytes are
// 4e3c57143b8866852d2163757b5039651c1033231e5442855d5658149a4e6872.
UInt32 const kFixedKey[8] = {0x14573C4Eu, 0x8566883Bu, 0x7563212Du, 0x6539507Bu,
                             0x2333101Cu, 0x8542541Eu, 0x1458565Du, 0x72684E9Au};

// Process-wide state, used on the dialog's main thread only.
UAL_ClockProc gClock = nullptr;
// With gHaveLastTime, these hold the last time UAL_GetTime handed out, so that a repeated clock
// reading can be stepped past.
UInt32 gLastSeconds = 0;
UInt32 gLastMicroseconds = 0;
bool gHaveLastTime = false;
// rand is seeded once per process, at the first session key.
bool gSeeded = false;
// Filled by goGetMACAddress. The pointer it hands out names this array, so a later lookup rewrites
// what an earlier caller holds.
unsigned char gMACAddress[6];

void SystemClock(UInt32* seconds, UInt32* microseconds) {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  *seconds = (UInt32)tv.tv_sec;
  *microseconds = (UInt32)tv.tv_usec;
}

// The clock installed by UAL_SetClock, or gettimeofday while none (null) is installed.
void ReadClock(UInt32* seconds, UInt32* microseconds) {
  (gClock != nullptr ? gClock : SystemClock)(seconds, microseconds);
}

// Writes v big-endian and moves p on by four, so the caller needs four bytes of room. Example:
// 0x24 becomes 00 00 00 24.
void PutBE(unsigned char*& p, UInt32 v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
  p += 4;
}

// The stores are volatile so that zeroing key material just before the memory is freed is not
// dropped as a dead store.
void Wipe(void* p, size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n-- > 0) *v++ = 0;
}

// Twofish-ECB over length bytes (a multiple of 16) under the eight key
// words; false unless every byte was processed.
bool TwofishECB(UInt32 const* keyWords, unsigned char const* in, size_t length, unsigned char* out) {
  // The key instance starts zero-filled. makeKey without key text leaves the key words zero; the
  // given words are then copied in, and reKey builds the sub-keys and S-boxes from them.
  keyInstance* key = reinterpret_cast<keyInstance*>(NewPtrClear((Size)sizeof(keyInstance)));
  if (key == nullptr) return false;
  bool ok = false;
  cipherInstance cipher;
  if (makeKey(key, DIR_ENCRYPT, 256, nullptr) == TWOFISH_TRUE) {
    for (int i = 0; i < 8; ++i) key->key32[i] = keyWords[i];
    if (reKey(key) == TWOFISH_TRUE && cipherInit(&cipher, MODE_ECB, nullptr) == TWOFISH_TRUE) {
      int bits = blockEncrypt(&cipher, key, in, (int)(length * 8), out);
      // blockEncrypt counts the bits it processed. A length that is not a multiple of 16 leaves a
      // partial block unprocessed, so the count falls short and the result is false.
      ok = bits >= 0 && (size_t)bits == length * 8;
    }
  }
  // The key schedule is wiped on every path, whether or not encryption succeeded.
  Wipe(key, sizeof(keyInstance));
  DisposePtr(reinterpret_cast<Ptr>(key));
  return ok;
}

// Copies at most limit bytes of the UTF-8 text into out (limit + 1 bytes,
// NUL-terminated). A cut never ends inside a character: the character the
// limit would split is left out whole.
void CopyUTF8Cut(char const* text, char* out, size_t limit) {
  size_t n = std::strlen(text);
  // Example: limit 3 and the text "ab" followed by a two-byte character (c3 a9). Index 3 holds the
  // continuation byte a9, so n backs off to 2 and out is "ab".
  if (n > limit) {
    n = limit;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

// Installing a clock, or null to return to the system clock, forgets the last time, so the first
// reading from the new clock is never stepped.
void UAL_SetClock(UAL_ClockProc clock) {
  gClock = clock;
  gHaveLastTime = false;
}

void UAL_GetTime(UInt32* seconds, UInt32* microseconds) {
  UInt32 s, us;
  ReadClock(&s, &us);
  // When a reading equals the last time handed out, the microseconds go up by one and carry into
  // the seconds at 1000000. Example: 10 s 999999 µs read twice gives 11 s 0 µs the second time.
  if (gHaveLastTime && s == gLastSeconds && us == gLastMicroseconds) {
    if (++us >= 1000000) {
      us = 0;
      ++s;
    }
  }
  gLastSeconds = s;
  gLastMicroseconds = us;
  gHaveLastTime = true;
  // Either out pointer may be null. The time is recorded either way.
  if (seconds != nullptr) *seconds = s;
  if (microseconds != nullptr) *microseconds = us;
}

// Bytes 0-5 hold the hardware address, or zeros when mac is null. Bytes 6-9 hold a word stored low
// byte first.
void UAL_MakeIdentifier(unsigned char const* mac, UInt32 seconds, UInt32 microseconds, unsigned char* id) {
  if (id == nullptr) return;
  std::memset(id, 0, kUALIdentifierSize);
  if (mac != nullptr) std::memcpy(id, mac, 6);
  UInt32 t = seconds * 16u;
  // Multiplying by 16 shifts the seconds left four bits and drops their top four. Bits 24-27 then
  // take bits 8-11 of the microseconds. Example: 1 s and 0x300 µs give 0x03000010, stored as 10 00
  // 00 03.
  t = (t & 0xF0FFFFFFu) | ((microseconds >> 8) & 0xFu) << 24;
  for (int i = 0; i < 4; ++i) id[6 + i] = (unsigned char)(t >> (8 * i));
  // Bytes 10-15 stay zero: the print server reads the identifier in this
  // layout. Two tokens made close together may share an identifier; they
  // still differ through their fresh session keys.
}

// Returns 1 for any non-null id, even when the address lookup fails; the address bytes are then
// zero.
int CreateGUID(unsigned char* id) {
  if (id == nullptr) return 0;
  unsigned char* mac = nullptr;
  goGetMACAddress(&mac);
  UInt32 seconds, microseconds;
  UAL_GetTime(&seconds, &microseconds);
  UAL_MakeIdentifier(mac, seconds, microseconds, id);
  return 1;
}

int goGetMACAddress(unsigned char** mac) {
  if (mac == nullptr) return -1;
  // Matches Ethernet interfaces whose kIOPrimaryInterface property is true. If the property
  // dictionary cannot be made, matching goes on with the class alone.
  CFMutableDictionaryRef matching = IOServiceMatching(kIOEthernetInterfaceClass);
  if (matching == nullptr) {
    ZKIDebugPrintf("Notavo: network interface lookup: IOServiceMatching returned a NULL dictionary.\n");
  } else {
    CFMutableDictionaryRef property =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (property == nullptr) {
      ZKIDebugPrintf("Notavo: network interface lookup: CFDictionaryCreateMutable returned a NULL dictionary.\n");
    } else {
      CFStringRef primaryKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOPrimaryInterface, kCFStringEncodingASCII);
      CFStringRef matchKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOPropertyMatchKey, kCFStringEncodingASCII);
      if (primaryKey != nullptr && matchKey != nullptr) {
        CFDictionarySetValue(property, primaryKey, kCFBooleanTrue);
        CFDictionarySetValue(matching, matchKey, property);
      }
      if (primaryKey != nullptr) CFRelease(primaryKey);
      if (matchKey != nullptr) CFRelease(matchKey);
      CFRelease(property);
    }
  }

  io_iterator_t iterator = 0;
  kern_return_t result = IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator);
  if (result != KERN_SUCCESS) {
    ZKIDebugPrintf("Notavo: network interface lookup: IOServiceGetMatchingServices returned 0x%08x\n",
                   (unsigned)result);
    // Returns before *mac is set, so the caller's pointer keeps its old value.
    return result;
  }

  std::memset(gMACAddress, 0, sizeof gMACAddress);
  // With no matched service the result stays KERN_FAILURE. Otherwise it is the result of the last
  // parent lookup. *mac is set in both cases.
  result = KERN_FAILURE;  // no service
  CFStringRef macKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOMACAddress, kCFStringEncodingASCII);
  io_object_t service;
  // Every matched service is visited; the bytes a later one copies overwrite those of an earlier
  // one.
  while ((service = IOIteratorNext(iterator)) != 0) {
    io_registry_entry_t parent = 0;
    result = IORegistryEntryGetParentEntry(service, kIOServicePlane, &parent);
    if (result != KERN_SUCCESS) {
      ZKIDebugPrintf("Notavo: network interface lookup: IORegistryEntryGetParentEntry returned 0x%08x\n",
                     (unsigned)result);
    } else {
      // The hardware address is read from the interface's parent in the service plane.
      CFTypeRef data = macKey != nullptr ? IORegistryEntryCreateCFProperty(parent, macKey, kCFAllocatorDefault, 0)
                                         : nullptr;
      if (data != nullptr) {
        if (CFGetTypeID(data) == CFDataGetTypeID()) {
          CFDataRef bytes = static_cast<CFDataRef>(data);
          CFIndex n = CFDataGetLength(bytes);
          if (ZKIDebugOn()) {
            std::string shown;
            // Two hex digits and the NUL.
            char hex[4];
            for (CFIndex b = 0; b < n; ++b) {
              snprintf(hex, sizeof hex, "%02x", CFDataGetBytePtr(bytes)[b]);
              shown += (b ? ":" : "") + std::string(hex);
            }
            ZKIDebugPrintf("Notavo: network interface's hardware address (for the user-authentication token): %s\n",
                           shown.empty() ? "(none)" : shown.c_str());
          }
          // At most six bytes are kept. A shorter address leaves the remaining bytes as they were.
          if (n > 6) n = 6;
          if (n > 0) std::memcpy(gMACAddress, CFDataGetBytePtr(bytes), (size_t)n);
        }
        CFRelease(data);
      }
      IOObjectRelease(parent);
    }
    IOObjectRelease(service);
  }
  if (macKey != nullptr) CFRelease(macKey);
  IOObjectRelease(iterator);
  *mac = gMACAddress;
  return result;
}

void UAL_MakeSessionKey(UInt32* words) {
  if (words == nullptr) return;
  UInt32 seconds, microseconds;
  // Reads the clock directly, not through UAL_GetTime, so this reading is never stepped and does
  // not update the last time.
  ReadClock(&seconds, &microseconds);
  UInt32 const pid = (UInt32)getpid();
  if (!gSeeded) {
    std::srand(seconds + pid);
    gSeeded = true;
  }
  UInt32 const r1 = (UInt32)std::rand();
  UInt32 const r2 = (UInt32)std::rand();
  UInt32 const r3 = (UInt32)std::rand();
  UInt32 const r4 = (UInt32)std::rand();
  // The buffer's address as one word: both halves folded together, so a
  // 64-bit address loses none of its bits.
  UInt64 const address = (UInt64)(uintptr_t)words;
  words[0] = r1;
  words[1] = pid;
  words[2] = r2;
  words[3] = seconds;
  words[4] = r3;
  // The upper half is folded into the lower half. Example: 0x0000000100002000 gives 0x00002001.
  words[5] = (UInt32)(address ^ (address >> 32));
  words[6] = r4;
  words[7] = r1;
}

void UAL_GetFixedKey(UInt32* words) {
  if (words != nullptr) std::memcpy(words, kFixedKey, sizeof kFixedKey);
}

// Returns 0 and a malloc'd NUL-terminated token, or -1 with *out null. A null domain counts as
// empty.
int UAL_PackAndEncrypt(char const* user, char const* password, char const* domain, UAL_DomainType type,
                       unsigned char const* identifier, char** out) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (user == nullptr || password == nullptr) return -1;
  if (domain == nullptr) domain = "";
  size_t const lu = std::strlen(user), lp = std::strlen(password), ld = std::strlen(domain);
  // The lengths are 32-bit fields; keep the whole token far below that.
  size_t const kLimit = 1u << 20;
  if (lu > kLimit || lp > kLimit || ld > kLimit) return -1;

  // The header is five words and a 16-byte identifier. The record-length check below fails if
  // kUALIdentifierSize is not 16.
  size_t const rlen = 36 + lu + lp + ld;
  // The Rlen word, the record and a 20-byte digest make rlen + 24 bytes, rounded up to the next
  // multiple of 16. This always leaves at least one zero byte. Example: rlen 50 gives 74, so blen
  // is 80. rlen 56 gives exactly 80, so blen is 96.
  size_t const blen = 16 * ((rlen + 24) / 16 + 1);
  // H is an 8-byte header, a 32-byte session key, blen bytes and 8 zero bytes. The total is a
  // multiple of 16 because blen is.
  size_t const total = blen + 48;
  size_t const tokenLength = Base64Encoder::EncodedLength(total);

  // Working buffers from the Memory Manager; the token itself is the
  // caller's to free().
  unsigned char* body = reinterpret_cast<unsigned char*>(NewPtrClear((Size)blen));
  unsigned char* inner = reinterpret_cast<unsigned char*>(NewPtrClear((Size)total));
  unsigned char* outer = reinterpret_cast<unsigned char*>(NewPtrClear((Size)total));
  // Room for the Base64 text and its NUL.
  char* token = static_cast<char*>(std::malloc(tokenLength + 1));
  int result = -1;
  if (body != nullptr && inner != nullptr && outer != nullptr && token != nullptr) {
    // B: Rlen, R, SHA-1(R), zeros.
    unsigned char* p = body;
    PutBE(p, (UInt32)rlen);
    unsigned char* const record = p;
    PutBE(p, 1);
    PutBE(p, (UInt32)lu);
    PutBE(p, (UInt32)lp);
    PutBE(p, (UInt32)ld);
    PutBE(p, (UInt32)type);
    if (identifier != nullptr)
      std::memcpy(p, identifier, kUALIdentifierSize);
    else
      std::memset(p, 0, kUALIdentifierSize);
    p += kUALIdentifierSize;
    std::memcpy(p, user, lu);
    p += lu;
    std::memcpy(p, password, lp);
    p += lp;
    std::memcpy(p, domain, ld);
    p += ld;
    bool ok = (size_t)(p - record) == rlen;

    SHA1 sha;
    sha.Input(record, rlen);
    unsigned int digest[5];
    // The digest follows the record, big-endian. The rest of body stays zero from NewPtrClear.
    ok = ok && sha.Result(digest);
    if (ok)
      for (int i = 0; i < 5; ++i) PutBE(p, digest[i]);

    // H: 1, Blen, session key, B under the session key, 8 zeros.
    UInt32 session[8];
    UAL_MakeSessionKey(session);
    unsigned char* h = inner;
    PutBE(h, 1);
    PutBE(h, (UInt32)blen);
    for (int i = 0; i < 8; ++i) PutBE(h, session[i]);
    // B is encrypted in place at offset 40 of inner. The last eight bytes stay zero from the
    // clearing.
    ok = ok && TwofishECB(session, body, blen, inner + 40);
    Wipe(session, sizeof session);

    // O: H under the fixed key; the token its Base64 text.
    ok = ok && TwofishECB(kFixedKey, inner, total, outer);
    if (ok) {
      size_t written = Base64Encoder::Encode(outer, total, token, false);
      if (written <= tokenLength) {
        token[written] = '\0';
        *out = token;
        // The token now belongs to the caller; nulling it keeps the free below from releasing it.
        token = nullptr;
        result = 0;
      }
    }
  }
  // body and inner hold plaintext and are wiped; outer holds only ciphertext.
  if (body != nullptr) Wipe(body, blen);
  if (inner != nullptr) Wipe(inner, total);
  DisposePtr(reinterpret_cast<Ptr>(body));
  DisposePtr(reinterpret_cast<Ptr>(inner));
  DisposePtr(reinterpret_cast<Ptr>(outer));
  std::free(token);
  return result;
}

// domain and unused are ignored. The token always carries an empty domain and the default type.
int AUTH_packAndEncrypt(char const* user, char const* password, char const* domain, UAL_DomainType type,
                        int unused, char** out) {
  (void)domain;
  (void)unused;
  if (out == nullptr) return -1;
  unsigned char identifier[kUALIdentifierSize];
  std::memset(identifier, 0, sizeof identifier);
  // A failed identifier leaves all sixteen bytes zero.
  if (CreateGUID(identifier) != 1) std::memset(identifier, 0, sizeof identifier);
  char userCopy[kUALMaxUserField + 1];
  char passwordCopy[kUALMaxUserField + 1];
  std::memset(userCopy, 0, sizeof userCopy);
  std::memset(passwordCopy, 0, sizeof passwordCopy);
  // For any other type, or a null or empty user, the token carries an empty user and an empty
  // password.
  if (type == kUALDomainTypeDefault && user != nullptr && password != nullptr && user[0] != '\0') {
    CopyUTF8Cut(user, userCopy, kUALMaxUserField);
    // The password is cut at kUALMaxUserField bytes with no regard for characters. The zeroed
    // buffer keeps it terminated.
    std::strncpy(passwordCopy, password, kUALMaxUserField);
  }
  int result = UAL_PackAndEncrypt(userCopy, passwordCopy, "", kUALDomainTypeDefault, identifier, out);
  // Only the password copy is wiped.
  Wipe(passwordCopy, sizeof passwordCopy);
  return result;
}

// Frees a token from UAL_PackAndEncrypt or AUTH_packAndEncrypt, both of which allocate it with
// malloc.
void AUTH_freeBuffer(char* buffer) { std::free(buffer); }
