// Helpers of the support library tests: CF values, temporary folders,
// bundles made on the fly and print sessions with a printer.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreFoundation/CoreFoundation.h"
#include "PrintCore/PrintCore.h"

namespace support_test {

// A CF object released at the end of the scope.
template <typename T>
class Owned {
 public:
  explicit Owned(T ref = nullptr) : mRef(ref) {}
  ~Owned() {
    if (mRef) CFRelease(mRef);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T get() const { return mRef; }
  operator T() const { return mRef; }

 private:
  T mRef;
};

inline CFStringRef Str(const char* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

inline std::string Text(CFStringRef string) {
  if (!string) return "<null>";
  std::vector<char> buffer((size_t)CFStringGetLength(string) * 4 + 1);
  if (!CFStringGetCString(string, buffer.data(), (CFIndex)buffer.size(), kCFStringEncodingUTF8)) return "<bad>";
  return buffer.data();
}

inline std::string DataPath(const std::string& name) { return std::string(ZKI_TEST_DATA_DIR) + "/Utils/data/" + name; }

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/zki-support-XXXXXX";
    char* made = mkdtemp(templ);
    mPath = made ? made : "";
  }
  ~TempDir() {
    if (!mPath.empty())
      nftw(mPath.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

inline CFURLRef FolderURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), true);
}

inline CFURLRef FileURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), false);
}

// A bundle folder inside dir with a unique identifier and, unless
// printerList is empty, the given PrinterList.plist text. Registered with
// the platform; returns the identifier.
inline std::string MakeBundle(const TempDir& dir, const std::string& printerList) {
  static std::atomic<int> counter{0};
  std::string id = "com.zki.tests.support.b" + std::to_string(getpid()) + "." + std::to_string(++counter);
  std::string root = dir / (id + ".bundle");
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Contents").c_str(), 0755);
  WriteFile(root + "/Contents/Info.plist",
            Plist("<dict><key>CFBundleIdentifier</key><string>" + id + "</string></dict>"));
  if (!printerList.empty()) WriteFile(root + "/Contents/PrinterList.plist", printerList);
  Owned<CFURLRef> url(FolderURL(root));
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  if (bundle) CFRelease(bundle);
  return id;
}

inline std::string AcceptList(const std::string& names) {
  return Plist("<dict><key>PCFILENAME</key><array>" + names + "</array></dict>");
}

// A print session with its three tickets and, when a name is given, a
// current printer (with the PPD when one is given).
class Session {
 public:
  explicit Session(const char* printer = "Tovak Support", const char* ppd = nullptr, const char* uri = nullptr,
                   bool tickets = true) {
    PMCreateSession(&mSession);
    if (printer) {
      Owned<CFStringRef> name(Str(printer));
      ZKIPMSessionSetCurrentPrinter(mSession, name, ppd, uri);
    }
    if (tickets) ZKIPMSessionCreateTickets(mSession);
  }
  ~Session() { PMRelease(mSession); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  operator PMPrintSession() const { return mSession; }
  PMTicketRef Ticket(CFStringRef key) const {
    PMTicketRef ticket = nullptr;
    ZKIPMSessionGetTicket(mSession, key, &ticket);
    return ticket;
  }
  PMTicketRef Settings() const { return Ticket(kZKIPMPrintSettingsTicketKey); }
  PMTicketRef Info() const { return Ticket(kZKIPMPrinterInfoTicketKey); }

 private:
  PMPrintSession mSession = nullptr;
};

}  // namespace support_test
