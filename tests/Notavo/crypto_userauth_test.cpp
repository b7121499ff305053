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
#include "token_decode.h"

using namespace notavo_test;

namespace {

// A folder standing in for /sys/class/net.
class FakeNet {
 public:
  // Each FakeNet makes its own mkdtemp folder and points the network lookups at it, replacing any
  // earlier root. The destructor sets the root to null before deleting the folder.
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
  // physical: the interface is backed by a device (virtual ones are not).
  void Add(std::string const& name, std::string const& address, char const* type = "1", bool physical = true) {
    // Each interface is a directory with an address file and, unless type is null, a type file,
    // both ending in a newline. physical adds an empty device directory.
    std::string dir = mRoot + "/" + name;
    mkdir(dir.c_str(), 0755);
    Write(dir + "/address", address + "\n");
    if (type != nullptr) Write(dir + "/type", std::string(type) + "\n");
    if (physical) mkdir((dir + "/device").c_str(), 0755);
  }
  // Type 1, but with no device directory.
  void AddVirtual(std::string const& name, std::string const& address) { Add(name, address, "1", false); }
  std::string const& root() const { return mRoot; }

 private:
  // A file that cannot be opened is skipped silently, so the interface then lacks that entry.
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
// Hands out the two globals; tests set them before a reading and install this function with
// UAL_SetClock.
void TestClock(UInt32* s, UInt32* us) {
  *s = gClockSeconds;
  *us = gClockMicroseconds;
}

class CryptoUserAuth : public ::testing::Test {
 protected:
  // eth1 is added before eth0, so expecting eth0 shows the lookup goes by name, not creation
  // order. lo has type 772 and no device.
  void SetUp() override {
    net_.Add("lo", "00:00:00:00:00:00", "772", false);
    net_.Add("eth1", "02:11:22:33:44:55");
    net_.Add("eth0", "02:aa:bb:cc:dd:ee");
  }
  // Removes the test clock so no later test reads it.
  void TearDown() override { UAL_SetClock(nullptr); }

  // The domain text and the 7 go to AUTH_packAndEncrypt, which must return 0. The buffer goes back
  // through AUTH_freeBuffer, and a null output gives an empty token.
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
  // In each case rlen is 36 plus the two string lengths. blen is rlen + 24 rounded up to a
  // multiple of 16, or one block more when it already is one; zeroTail is blen - rlen - 24, and
  // total is blen + 48. tokenLength is the Base64 length of total. For "ab", "c": 39 + 24 = 63
  // rounds to 64, leaving one zero, 112 bytes and 152 characters.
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
  // An empty or null user, a null password, or type None through this call all give a token that
  // unpacks with empty credentials.
  for (auto const& c : cases) {
    Unpacked u = Unpack(Token(c.user, c.password, c.type).c_str());
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.user, "");
    EXPECT_EQ(u.password, "");
    EXPECT_EQ(u.type, 2u) << "the type packed is always 2";
  }
  // Long credentials are cut at 255 bytes each; the user name (UTF-8)
  // never inside a character.
  struct Cut {
    std::string user, packed;
  } const cuts[] = {
      {std::string(300, 'u'), std::string(255, 'u')},
      {std::string(253, 'u') + "\xC3\xA9x", std::string(253, 'u') + "\xC3\xA9"},  // e-acute ends at 255
      {std::string(254, 'u') + "\xC3\xA9", std::string(254, 'u')},                 // it would end at 256
      {std::string(253, 'u') + "\xE2\x82\xAC", std::string(253, 'u')},             // the euro sign likewise
      {std::string(251, 'u') + "\xF0\x9F\x96\xA8x", std::string(251, 'u') + "\xF0\x9F\x96\xA8"},
  };
  std::string longPassword(400, 'p');
  // Cuts keep whole UTF-8 characters. After 253 'u' the two-byte e-acute ends at 255 and stays;
  // after 254 it would end at 256 and goes. The four-byte character after 251 'u' ends at exactly
  // 255 and stays.
  for (Cut const& c : cuts) {
    Unpacked u = Unpack(Token(c.user.c_str(), longPassword.c_str()).c_str());
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.user, c.packed) << c.user.size();
    EXPECT_EQ(u.password, std::string(255, 'p'));
  }

  // out starts non-null, so the test can see the failing call clear it.
  char* out = (char*)"untouched";
  // A null output pointer is refused with -1.
  EXPECT_EQ(AUTH_packAndEncrypt("u", "p", nullptr, kUALDomainTypeDefault, 0, nullptr), -1);
  EXPECT_EQ(UAL_PackAndEncrypt(nullptr, "p", "", kUALDomainTypeDefault, nullptr, &out), -1);
  EXPECT_EQ(out, nullptr) << "*out is cleared first";
}

TEST_F(CryptoUserAuth, DirectPackKeepsDomainAndIdentifier) {
  unsigned char id[16];
  for (int i = 0; i < 16; ++i) id[i] = (unsigned char)(0xF0 + i);
  char* out = nullptr;
  // Unlike AUTH_packAndEncrypt, this call keeps the given domain and identifier, and packs type
  // None as 0; its token is freed with std::free.
  ASSERT_EQ(UAL_PackAndEncrypt("user", "pw", "CORP", kUALDomainTypeNone, id, &out), 0);
  Unpacked u = Unpack(out);
  std::free(out);
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.domain, "CORP");
  EXPECT_EQ(u.type, 0u);
  EXPECT_EQ(u.identifier, std::vector<UInt8>(id, id + 16));
}

TEST_F(CryptoUserAuth, SessionKeyWordsAndFreshKeyPerToken) {
  // With the test clock installed, the session key words show where they come from: word 1 is the
  // process id and word 3 the clock seconds.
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

TEST_F(CryptoUserAuth, TokenIdentifierIsMacTimeWordAndZeros) {
  struct Case {
    UInt32 seconds, microseconds;
    UInt8 time[4];  // bytes 6-9
  } const cases[] = {
      // seconds * 16 = 0x12345670; bits 8-11 of 0xABCDE are 0xC.
      {0x01234567u, 0xABCDEu, {0x70, 0x56, 0x34, 0x1C}},
      // seconds * 16 wraps; bits 8-11 of 0xFFFFF are 0xF.
      {0xFFFFFFFFu, 0xFFFFFu, {0xF0, 0xFF, 0xFF, 0xFF}},
      {1, 0xFFu, {0x10, 0, 0, 0}},
  };
  UAL_SetClock(TestClock);
  // Bytes 6 to 8 are the low three bytes of seconds * 16, little-endian. Byte 9 keeps the high
  // nibble of the top byte and takes bits 8-11 of the microseconds as its low nibble. So
  // 0x01234567 * 16 = 0x12345670 gives 70 56 34, and 0x12 with nibble 0xC gives 0x1C.
  for (Case const& c : cases) {
    gClockSeconds = c.seconds;
    gClockMicroseconds = c.microseconds;
    UAL_SetClock(TestClock);  // forgets the last reading
    Unpacked u = Unpack(Token("name", "pw").c_str());
    ASSERT_TRUE(u.ok);
    // eth0 (first by name), the time word, six zeros.
    std::vector<UInt8> const want = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, c.time[0], c.time[1],
                                     c.time[2], c.time[3], 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(u.identifier, want) << std::hex << c.seconds << " " << c.microseconds;
  }
}

TEST_F(CryptoUserAuth, TokensOfOneClockReadingDifferByTheirSessionKeys) {
  UAL_SetClock(TestClock);
  gClockSeconds = 1000;
  gClockMicroseconds = 999999;
  UInt32 s, us;
  // A first reading is returned as given; the repeated reading below carries 999999 microseconds
  // over into the next second.
  UAL_GetTime(&s, &us);
  EXPECT_EQ(s, 1000u);
  EXPECT_EQ(us, 999999u);
  UAL_GetTime(&s, &us);  // the same clock reading: one microsecond more
  EXPECT_EQ(s, 1001u);
  EXPECT_EQ(us, 0u);

  gClockSeconds = 2000;
  gClockMicroseconds = 300;
  // The clock stays at 2000 seconds and 300 microseconds, so the second token reads 301. 0x12C and
  // 0x12D share bits 8-11, so only the session keys can tell the tokens apart.
  std::string first = Token("name", "pw"), second = Token("name", "pw");
  EXPECT_NE(first, second);
  Unpacked a = Unpack(first.c_str()), b = Unpack(second.c_str());
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.identifier, b.identifier) << "300 and 301 microseconds share bits 8-11";
  EXPECT_NE(std::vector<UInt32>(a.sessionKey, a.sessionKey + 8), std::vector<UInt32>(b.sessionKey, b.sessionKey + 8));
  EXPECT_EQ(CreateGUID(nullptr), 0);
}

TEST_F(CryptoUserAuth, MacLookupFindsThePrimaryInterfaceOrLeavesZeros) {
  unsigned char* mac = nullptr;
  // The fixture's folder is in use, so eth0 wins over eth1 by name.
  EXPECT_EQ(goGetMACAddress(&mac), 0);
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(std::vector<UInt8>(mac, mac + 6), (std::vector<UInt8>{0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
  EXPECT_EQ(goGetMACAddress(nullptr), -1);

  {
    // A host with containers: bridges and veth pairs, named before the
    // physical interface, are never the primary one.
    FakeNet host;
    // While in scope, this FakeNet points lookups at its own folder. Only enp3s0 and enp4s0 have
    // type 1 and a device, and enp3s0 comes first by name; wg0 has a device but type 65534.
    host.Add("lo", "00:00:00:00:00:00", "772", false);
    host.AddVirtual("br-3f2a", "02:42:0a:00:00:01");
    host.AddVirtual("docker0", "02:42:ac:11:00:01");
    host.AddVirtual("veth1c2d", "6a:1b:2c:3d:4e:5f");
    host.Add("wg0", "5a:00:00:00:00:01", "65534");  // a device, but no Ethernet link
    host.Add("enp3s0", "00:1b:21:aa:bb:cc");
    host.Add("enp4s0", "00:1b:21:dd:ee:ff");
    mac = nullptr;
    EXPECT_EQ(goGetMACAddress(&mac), 0);
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(std::vector<UInt8>(mac, mac + 6), (std::vector<UInt8>{0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC}));
  }

  // The inner FakeNet's destructor set the root to null, so this case needs a folder of its own.
  // None of its interfaces has both type 1 and a device.
  FakeNet empty;  // a loopback, an interface without an address, a container's veth
  empty.Add("lo", "00:00:00:00:00:00", "772", false);
  empty.Add("tun0", "00:00:00:00:00:00", "65534", false);
  empty.AddVirtual("eth0", "02:42:ac:11:00:02");
  mac = nullptr;
  // Even with return value 5 the pointer is set, to six zero bytes. CreateGUID then returns 1 with
  // those zeros as its first six bytes.
  EXPECT_EQ(goGetMACAddress(&mac), 5) << "no primary interface";
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(std::vector<UInt8>(mac, mac + 6), std::vector<UInt8>(6, 0));

  unsigned char id[16];
  ASSERT_EQ(CreateGUID(id), 1);
  EXPECT_EQ(std::vector<UInt8>(id, id + 6), std::vector<UInt8>(6, 0));
}

// The registry itself: matching by class and property, parents, handles.
TEST_F(CryptoUserAuth, RegistryMatchingAndHandles) {
  // The registry is built from the fixture's folder. lo has no device, so only eth0 and eth1 match
  // the Ethernet interface class, in name order, though eth1 was added first.
  io_iterator_t iterator = 0;
  ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kIOEthernetInterfaceClass), &iterator),
            KERN_SUCCESS);
  std::vector<std::string> names;
  CFStringRef bsdKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOBSDNameKey, kCFStringEncodingUTF8);
  CFStringRef macKey = CFStringCreateWithCString(kCFAllocatorDefault, kIOMACAddress, kCFStringEncodingUTF8);
  // IOIteratorNext returns 0 once the matches run out, which ends the loop. An entry without a BSD
  // name is recorded as an empty string.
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
    // The six-byte MAC address sits on the parent entry in the service plane. That parent has no
    // parent of its own, and a plane other than the service plane is refused.
    io_registry_entry_t parent = 0;
    ASSERT_EQ(IORegistryEntryGetParentEntry(service, kIOServicePlane, &parent), KERN_SUCCESS);
    CFTypeRef data = IORegistryEntryCreateCFProperty(parent, macKey, kCFAllocatorDefault, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CFDataGetLength((CFDataRef)data), 6);
    CFRelease(data);
    io_registry_entry_t grandParent = 0;
    EXPECT_EQ(IORegistryEntryGetParentEntry(parent, kIOServicePlane, &grandParent), kIOReturnNoDevice);
    EXPECT_EQ(IORegistryEntryGetParentEntry(service, "IODeviceTree", &grandParent), kIOReturnBadArgument);
    // Each handle is released once; a second release of the same service must fail.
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
  // An unknown class gives an iterator that is empty from the start.
  EXPECT_EQ(IOIteratorNext(iterator), 0u);
  IOObjectRelease(iterator);
  EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, nullptr, &iterator), KERN_INVALID_ARGUMENT);
  EXPECT_EQ(IOServiceMatching(nullptr), nullptr);
}

}  // namespace
