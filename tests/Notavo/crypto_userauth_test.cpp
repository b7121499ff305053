// The user-authentication token, taken apart the way the print server
// does: Base64, the fixed key, the session key from the inner buffer, the
// record and its SHA-1 seal. Also the identifier, its time source and the
// MAC address lookup through the I/O registry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "Crypto/Base64.h"
#include "Crypto/SHA1.h"
#include "Crypto/Twofish.h"
#include "IOKit/IOKitLib.h"
#include "PPDXUserAuthLib.h"

namespace {

UInt32 GetBE(UInt8 const* p) { return (UInt32)p[0] << 24 | (UInt32)p[1] << 16 | (UInt32)p[2] << 8 | p[3]; }

std::vector<UInt8> TwofishDecrypt(UInt32 const* keyWords, std::vector<UInt8> const& in) {
  keyInstance key;
  cipherInstance cipher;
  makeKey(&key, DIR_DECRYPT, 256, nullptr);
  for (int i = 0; i < 8; ++i) key.key32[i] = keyWords[i];
  reKey(&key);
  cipherInit(&cipher, MODE_ECB, nullptr);
  std::vector<UInt8> out(in.size());
  EXPECT_EQ(blockDecrypt(&cipher, &key, in.data(), (int)in.size() * 8, out.data()), (int)in.size() * 8);
  return out;
}

// A token taken apart; ok is false (with a failed expectation) when any
// layer does not check out.
struct Unpacked {
  bool ok = false;
  size_t tokenLength = 0, rlen = 0, blen = 0, total = 0;
  UInt32 type = 0;
  UInt32 sessionKey[8] = {};
  std::vector<UInt8> identifier;
  std::string user, password, domain;
  std::vector<UInt8> bodyTail;  // the bytes after the digest
};

Unpacked Unpack(char const* token) {
  Unpacked u;
  if (token == nullptr) {
    ADD_FAILURE() << "no token";
    return u;
  }
  u.tokenLength = std::strlen(token);
  std::vector<UInt8> outer(u.tokenLength);
  long n = Base64Decoder::Decode(token, u.tokenLength, outer.data(), outer.size());
  if (n <= 0 || n % 16 != 0) {
    ADD_FAILURE() << "bad Base64 " << n;
    return u;
  }
  outer.resize((size_t)n);
  u.total = (size_t)n;
  UInt32 fixed[8];
  UAL_GetFixedKey(fixed);
  std::vector<UInt8> inner = TwofishDecrypt(fixed, outer);
  EXPECT_EQ(GetBE(&inner[0]), 1u);
  u.blen = GetBE(&inner[4]);
  EXPECT_EQ(u.blen + 48, u.total);
  if (u.blen + 48 != u.total) return u;
  for (int i = 0; i < 8; ++i) u.sessionKey[i] = GetBE(&inner[8 + 4 * (size_t)i]);
  for (size_t i = 40 + u.blen; i < u.total; ++i) EXPECT_EQ(inner[i], 0) << "inner tail " << i;

  std::vector<UInt8> body =
      TwofishDecrypt(u.sessionKey, std::vector<UInt8>(inner.begin() + 40, inner.begin() + 40 + (long)u.blen));
  u.rlen = GetBE(&body[0]);
  if (u.rlen + 24 > u.blen) {
    ADD_FAILURE() << "record length " << u.rlen;
    return u;
  }
  UInt8 const* r = &body[4];
  EXPECT_EQ(GetBE(r), 1u);
  size_t lu = GetBE(r + 4), lp = GetBE(r + 8), ld = GetBE(r + 12);
  EXPECT_EQ(36 + lu + lp + ld, u.rlen);
  if (36 + lu + lp + ld != u.rlen) return u;
  u.type = GetBE(r + 16);
  u.identifier.assign(r + 20, r + 36);
  u.user.assign((char const*)r + 36, lu);
  u.password.assign((char const*)r + 36 + lu, lp);
  u.domain.assign((char const*)r + 36 + lu + lp, ld);
  SHA1 sha;
  sha.Input(r, u.rlen);
  unsigned int digest[5];
  sha.Result(digest);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetBE(r + u.rlen + 4 * (size_t)i), digest[i]) << "digest word " << i;
  u.bodyTail.assign(body.begin() + 24 + (long)u.rlen, body.end());
  u.ok = true;
  return u;
}

// A folder standing in for /sys/class/net.
class FakeNet {
 public:
  FakeNet() {
    char pattern[] = "/tmp/zki-net-XXXXXX";
    char* made = mkdtemp(pattern);
    mRoot = made != nullptr ? made : "/tmp/zki-net-none";
    ZKIIOKitSetNetClassRoot(mRoot.c_str());
  }
  ~FakeNet() {
    ZKIIOKitSetNetClassRoot(nullptr);
    std::string cmd = "rm -rf '" + mRoot + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", mRoot.c_str());
  }
  void Add(std::string const& name, std::string const& address, char const* type = "1") {
    std::string dir = mRoot + "/" + name;
    mkdir(dir.c_str(), 0755);
    Write(dir + "/address", address + "\n");
    if (type != nullptr) Write(dir + "/type", std::string(type) + "\n");
  }
  std::string const& root() const { return mRoot; }

 private:
  static void Write(std::string const& path, std::string const& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string mRoot;
};

// A clock the tests set.
UInt32 gClockSeconds = 0;
UInt32 gClockMicroseconds = 0;
void TestClock(UInt32* s, UInt32* us) {
  *s = gClockSeconds;
  *us = gClockMicroseconds;
}

class CryptoUserAuth : public ::testing::Test {
 protected:
  void SetUp() override {
    net_.Add("lo", "00:00:00:00:00:00", "772");
    net_.Add("eth1", "02:11:22:33:44:55");
    net_.Add("eth0", "02:aa:bb:cc:dd:ee");
  }
  void TearDown() override { UAL_SetClock(nullptr); }

  std::string Token(char const* user, char const* password, UAL_DomainType type = kUALDomainTypeDefault) {
    char* out = nullptr;
    int result = AUTH_packAndEncrypt(user, password, "ignored.domain", type, 7, &out);
    EXPECT_EQ(result, 0);
    std::string token = out != nullptr ? out : "";
    AUTH_freeBuffer(out);
    return token;
  }

  FakeNet net_;
};

TEST_F(CryptoUserAuth, SizesFollowTheRecordLength) {
  struct Case {
    char const* user;
    char const* password;
    size_t rlen, blen, total, tokenLength, zeroTail;
  } const cases[] = {
      {"ab", "c", 39, 64, 112, 152, 1},
      {"ab", "cd", 40, 80, 128, 172, 16},  // Rlen + 24 = 64: a whole block of zeros
      {"j.doe", "s3cret!", 48, 80, 128, 172, 8},
  };
  for (auto const& c : cases) {
    std::string token = Token(c.user, c.password);
    Unpacked u = Unpack(token.c_str());
    ASSERT_TRUE(u.ok) << c.user;
    EXPECT_EQ(u.rlen, c.rlen);
    EXPECT_EQ(u.blen, c.blen);
    EXPECT_EQ(u.total, c.total);
    EXPECT_EQ(u.tokenLength, c.tokenLength);
    EXPECT_EQ(u.bodyTail, std::vector<UInt8>(c.zeroTail, 0));
    EXPECT_EQ(u.user, c.user);
    EXPECT_EQ(u.password, c.password);
    EXPECT_EQ(u.domain, "") << "the domain argument is not used";
    EXPECT_EQ(u.type, 2u);
  }
}

TEST_F(CryptoUserAuth, EmptyOrUnsupportedInputPacksNoCredentials) {
  struct Case {
    char const* user;
    char const* password;
    UAL_DomainType type;
  } const cases[] = {{"", "password", kUALDomainTypeDefault},
                     {nullptr, "password", kUALDomainTypeDefault},
                     {"user", nullptr, kUALDomainTypeDefault},
                     {"user", "password", kUALDomainTypeNone}};
  for (auto const& c : cases) {
    Unpacked u = Unpack(Token(c.user, c.password, c.type).c_str());
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.user, "");
    EXPECT_EQ(u.password, "");
    EXPECT_EQ(u.type, 2u) << "the type packed is always 2";
  }
  // Long credentials are cut at 255 bytes each.
  std::string longUser(300, 'u'), longPassword(400, 'p');
  Unpacked u = Unpack(Token(longUser.c_str(), longPassword.c_str()).c_str());
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.user, std::string(255, 'u'));
  EXPECT_EQ(u.password, std::string(255, 'p'));

  char* out = (char*)"untouched";
  EXPECT_EQ(AUTH_packAndEncrypt("u", "p", nullptr, kUALDomainTypeDefault, 0, nullptr), -1);
  EXPECT_EQ(UAL_PackAndEncrypt(nullptr, "p", "", kUALDomainTypeDefault, nullptr, &out), -1);
  EXPECT_EQ(out, nullptr) << "*out is cleared first";
}

TEST_F(CryptoUserAuth, DirectPackKeepsDomainAndIdentifier) {
  unsigned char id[16];
  for (int i = 0; i < 16; ++i) id[i] = (unsigned char)(0xF0 + i);
  char* out = nullptr;
  ASSERT_EQ(UAL_PackAndEncrypt("user", "pw", "CORP", kUALDomainTypeNone, id, &out), 0);
  Unpacked u = Unpack(out);
  std::free(out);
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.domain, "CORP");
  EXPECT_EQ(u.type, 0u);
  EXPECT_EQ(u.identifier, std::vector<UInt8>(id, id + 16));
}

TEST_F(CryptoUserAuth, SessionKeyWordsAndFreshKeyPerToken) {
  UAL_SetClock(TestClock);
  gClockSeconds = 1700000000u;
  gClockMicroseconds = 5;
  UInt32 words[8];
  UAL_MakeSessionKey(words);
  EXPECT_EQ(words[1], (UInt32)getpid());
  EXPECT_EQ(words[3], 1700000000u);
  EXPECT_EQ(words[7], words[0]) << "r1 twice";

  Unpacked a = Unpack(Token("name", "pw").c_str());
  Unpacked b = Unpack(Token("name", "pw").c_str());
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.sessionKey[1], (UInt32)getpid());
  EXPECT_NE(std::vector<UInt32>(a.sessionKey, a.sessionKey + 8), std::vector<UInt32>(b.sessionKey, b.sessionKey + 8));
}

TEST_F(CryptoUserAuth, IdentifierCarriesPrimaryMacAndTime) {
  unsigned char id[16];
  unsigned char const mac[6] = {1, 2, 3, 4, 5, 6};
  // seconds * 16 = 0x12345670; microseconds 0xABCDE: bits 8-11 are 0xC.
  UAL_MakeIdentifier(mac, 0x01234567u, 0xABCDEu, id);
  std::vector<UInt8> const expected = {1, 2, 3, 4, 5, 6, 0x70, 0x56, 0x34, 0x1C, 0xDE, 0xBC, 0x0A, 0, 0, 0};
  EXPECT_EQ(std::vector<UInt8>(id, id + 16), expected);
  UAL_MakeIdentifier(nullptr, 0, 0, id);
  EXPECT_EQ(std::vector<UInt8>(id, id + 16), std::vector<UInt8>(16, 0));

  UAL_SetClock(TestClock);
  gClockSeconds = 0x01234567u;
  gClockMicroseconds = 0xABCDEu;
  Unpacked u = Unpack(Token("name", "pw").c_str());
  ASSERT_TRUE(u.ok);
  std::vector<UInt8> const fromToken = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x70, 0x56, 0x34, 0x1C, 0xDE, 0xBC, 0x0A, 0, 0, 0};
  EXPECT_EQ(u.identifier, fromToken) << "eth0 comes first by name and is the primary interface";
}

TEST_F(CryptoUserAuth, TokensOfTheSameMicrosecondHaveDifferentIdentifiers) {
  UAL_SetClock(TestClock);
  gClockSeconds = 1000;
  gClockMicroseconds = 999999;
  UInt32 s, us;
  UAL_GetTime(&s, &us);
  EXPECT_EQ(s, 1000u);
  EXPECT_EQ(us, 999999u);
  UAL_GetTime(&s, &us);  // the same clock reading: one microsecond more
  EXPECT_EQ(s, 1001u);
  EXPECT_EQ(us, 0u);

  gClockSeconds = 2000;
  gClockMicroseconds = 300;
  unsigned char first[16], second[16];
  ASSERT_EQ(CreateGUID(first), 1);
  ASSERT_EQ(CreateGUID(second), 1);
  EXPECT_NE(std::vector<UInt8>(first, first + 16), std::vector<UInt8>(second, second + 16));
  EXPECT_EQ(CreateGUID(nullptr), 0);
}

TEST_F(CryptoUserAuth, MacLookupFindsThePrimaryInterfaceOrLeavesZeros) {
  unsigned char* mac = nullptr;
  EXPECT_EQ(goGetMACAddress(&mac), 0);
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(std::vector<UInt8>(mac, mac + 6), (std::vector<UInt8>{0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
  EXPECT_EQ(goGetMACAddress(nullptr), -1);

  FakeNet empty;  // only a loopback and an interface without an address
  empty.Add("lo", "00:00:00:00:00:00", "772");
  empty.Add("tun0", "00:00:00:00:00:00", "65534");
  mac = nullptr;
  EXPECT_EQ(goGetMACAddress(&mac), 5) << "no service";
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(std::vector<UInt8>(mac, mac + 6), std::vector<UInt8>(6, 0));

  unsigned char id[16];
  ASSERT_EQ(CreateGUID(id), 1);
  EXPECT_EQ(std::vector<UInt8>(id, id + 6), std::vector<UInt8>(6, 0));
}

// The registry itself: matching by class and property, parents, handles.
TEST_F(CryptoUserAuth, RegistryMatchingAndHandles) {
  io_iterator_t iterator = 0;
  ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kIOEthernetInterfaceClass), &iterator),
            KERN_SUCCESS);
  std::vector<std::string> names;
  CFStringRef bsdKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOBSDNameKey, kCFStringEncodingUTF8);
  CFStringRef macKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOMACAddress, kCFStringEncodingUTF8);
  while (io_object_t service = IOIteratorNext(iterator)) {
    CFTypeRef name = IORegistryEntryCreateCFProperty(service, bsdKey, kCFAllocatorDefault, 0);
    char buffer[64] = "";
    if (name != nullptr) {
      CFStringGetCString((CFStringRef)name, buffer, sizeof buffer, kCFStringEncodingUTF8);
      CFRelease(name);
    }
    names.push_back(buffer);
    EXPECT_EQ(IORegistryEntryCreateCFProperty(service, macKey, kCFAllocatorDefault, 0), nullptr)
        << "the address belongs to the controller";
    io_registry_entry_t parent = 0;
    ASSERT_EQ(IORegistryEntryGetParentEntry(service, kIOServicePlane, &parent), KERN_SUCCESS);
    CFTypeRef data = IORegistryEntryCreateCFProperty(parent, macKey, kCFAllocatorDefault, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CFDataGetLength((CFDataRef)data), 6);
    CFRelease(data);
    io_registry_entry_t grandParent = 0;
    EXPECT_EQ(IORegistryEntryGetParentEntry(parent, kIOServicePlane, &grandParent), kIOReturnNoDevice);
    EXPECT_EQ(IORegistryEntryGetParentEntry(service, "IODeviceTree", &grandParent), kIOReturnBadArgument);
    EXPECT_EQ(IOObjectRelease(parent), KERN_SUCCESS);
    EXPECT_EQ(IOObjectRelease(service), KERN_SUCCESS);
    EXPECT_NE(IOObjectRelease(service), KERN_SUCCESS) << "released twice";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"eth0", "eth1"}));
  IOObjectRelease(iterator);
  CFRelease(bsdKey);
  CFRelease(macKey);

  // An unknown class matches nothing; null arguments are refused.
  ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOUSBDevice"), &iterator),
            KERN_SUCCESS);
  EXPECT_EQ(IOIteratorNext(iterator), 0u);
  IOObjectRelease(iterator);
  EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, nullptr, &iterator), KERN_INVALID_ARGUMENT);
  EXPECT_EQ(IOServiceMatching(nullptr), nullptr);
}

}  // namespace
