// The beep counter, the user's name, ticks and Pascal strings.
#include "CarbonCore/Misc.h"

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CoreFoundation/CFString.h"

namespace {

// Counts SysBeep calls since load or the last ZKIResetSysBeepCount; being atomic, beeps from any
// thread are counted without a lock.
std::atomic<UInt32> gBeeps{0};
std::atomic<void (*)(short)> gBeepObserver{nullptr};
// Taken during static initialization, when the library is loaded; TickCount measures from it on
// the steady clock, so changes to the wall clock do not move the ticks.
const auto gStart = std::chrono::steady_clock::now();

CFStringRef makeString(const std::string& s) {
  CFStringRef r = CFStringCreateWithCString(kCFAllocatorDefault, s.c_str(), kCFStringEncodingUTF8);
  // A name that is not UTF-8 is taken byte for byte as Latin 1.
  if (r == nullptr) r = CFStringCreateWithCString(kCFAllocatorDefault, s.c_str(), kCFStringEncodingISOLatin1);
  return r;
}

}  // namespace

extern "C" {

void SysBeep(short duration) {
  gBeeps.fetch_add(1);
  // The observer is loaded once into a local, so one cleared by another thread is never called as
  // null; the count already includes this beep when it runs.
  if (void (*observer)(short) = gBeepObserver.load()) observer(duration);
}

void ZKISetSysBeepObserver(void (*observer)(short)) { gBeepObserver.store(observer); }

UInt32 ZKIGetSysBeepCount(void) { return gBeeps.load(); }

void ZKIResetSysBeepCount(void) { gBeeps.store(0); }

CFStringRef CSCopyUserName(Boolean useShortName) {
  std::string login, full;
  // sysconf returns -1 when there is no fixed limit; 16384 bytes are used then.
  long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(bufSize > 0 ? (size_t)bufSize : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr) {
    if (found->pw_name != nullptr) login = found->pw_name;
    if (found->pw_gecos != nullptr) {
      full = found->pw_gecos;
      // The comment field is comma separated and only its first field is kept, e.g. "A B,room
      // 4,phone" gives "A B".
      size_t comma = full.find(',');
      if (comma != std::string::npos) full.erase(comma);
    }
  }
  if (login.empty()) {
    const char* env = std::getenv("USER");
    if (env == nullptr || *env == 0) env = std::getenv("LOGNAME");
    if (env != nullptr) login = env;
  }
  if (login.empty()) return nullptr;
  return makeString(useShortName || full.empty() ? login : full);
}

UInt32 TickCount(void) {
  auto elapsed = std::chrono::steady_clock::now() - gStart;
  // Milliseconds times 60 over 1000: after 1500 ms, 1500*60/1000 = 90 ticks. The cast to UInt32
  // wraps.
  return (UInt32)(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
}

void Delay(unsigned long numTicks, unsigned long* finalTicks) {
  // Ticks become milliseconds, truncated: 30 ticks sleep 500 ms, 1 tick only 16 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds((long long)numTicks * 1000 / 60));
  if (finalTicks != nullptr) *finalTicks = TickCount();
}

void c2pstrcpy(Str255 dst, const char* src) {
  if (dst == nullptr) return;
  size_t n = src != nullptr ? std::strlen(src) : 0;
  if (n > 255) n = 255;
  // memmove because dst may be src (as in c2pstr): the text moves up one byte before the length
  // byte overwrites the first character, and the length was measured before the move.
  std::memmove(dst + 1, src, n);
  dst[0] = (unsigned char)n;
}

void p2cstrcpy(char* dst, ConstStr255Param src) {
  if (dst == nullptr) return;
  if (src == nullptr) {
    dst[0] = 0;
    return;
  }
  size_t n = src[0];
  // The length is read before the move can overwrite byte 0; dst needs room for n + 1 bytes.
  std::memmove(dst, src + 1, n);
  dst[n] = 0;
}

void CopyCStringToPascal(const char* src, Str255 dst) { c2pstrcpy(dst, src); }

void CopyPascalStringToC(ConstStr255Param src, char* dst) { p2cstrcpy(dst, src); }

StringPtr c2pstr(char* aStr) {
  c2pstrcpy(reinterpret_cast<unsigned char*>(aStr), aStr);
  return reinterpret_cast<StringPtr>(aStr);
}

char* p2cstr(StringPtr aStr) {
  p2cstrcpy(reinterpret_cast<char*>(aStr), aStr);
  return reinterpret_cast<char*>(aStr);
}

void PLstrcpy(StringPtr dst, ConstStr255Param src) {
  if (dst == nullptr) return;
  if (src == nullptr) {
    dst[0] = 0;
    return;
  }
  // Copies the length byte and the text, src[0] + 1 bytes; memmove also handles overlapping
  // buffers.
  std::memmove(dst, src, (size_t)src[0] + 1);
}

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean) {
  // Two nulls compare equal; a null and a string do not.
  if (str1 == nullptr || str2 == nullptr) return str1 == str2;
  if (str1[0] != str2[0]) return 0;
  for (unsigned i = 1; i <= str1[0]; ++i) {
    unsigned char a = str1[i], b = str2[i];
    if (!caseSensitive) {
      a = (unsigned char)std::tolower(a);
      // std::tolower works under the current C locale; the unnamed diacSensitive argument is
      // ignored.
      b = (unsigned char)std::tolower(b);
    }
    if (a != b) return 0;
  }
  return 1;
}

}  // extern "C"
