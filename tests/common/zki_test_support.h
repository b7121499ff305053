// Helpers every test of the system's libraries and panes shares: CF values
// and their owners, files and temporary folders, file and folder URLs and
// print sessions with their tickets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreFoundation/CoreFoundation.h"
#include "PrintCore/PrintCore.h"

namespace zki_test {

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
  void reset(T ref) {
    if (mRef) CFRelease(mRef);
    mRef = ref;
  }

 private:
  T mRef;
};

// While it lives, no regular file of this process can grow past limit bytes:
// a write beyond it fails with EFBIG (the signal it would raise is ignored).
// Shows how code copes with a full disk without touching the file system.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit = 0) {
    getrlimit(RLIMIT_FSIZE, &mSaved);
    mSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = mSaved;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mSaved);
    std::signal(SIGXFSZ, mSavedHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit mSaved;
  void (*mSavedHandler)(int);
};

// Sets an environment variable for the scope (or, without a value, unsets
// it), then puts the old value back. A process started meanwhile inherits
// it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : mName(name) {
    if (const char* old = getenv(name)) mOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

// A new CF string of the UTF-8 text.
inline CFStringRef Str(const std::string& text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// The string as UTF-8; "<null>" for none, "<bad>" when it does not convert.
inline std::string Text(CFStringRef string) {
  if (!string) return "<null>";
  std::vector<char> buffer((size_t)CFStringGetLength(string) * 4 + 1);
  if (!CFStringGetCString(string, buffer.data(), (CFIndex)buffer.size(), kCFStringEncodingUTF8)) return "<bad>";
  return buffer.data();
}

// Takes a new CFString and gives its text.
inline std::string Take(CFStringRef string) {
  std::string text = Text(string);
  if (string) CFRelease(string);
  return text;
}

inline std::string Bytes(CFDataRef data) {
  if (!data) return "<null>";
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), (size_t)CFDataGetLength(data));
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#ifdef ZKI_SHARED_TEST_DATA_DIR
// Test data that tests of several areas share, in tests/common/data:
// - Tovak-Japanese.ppd: the sample PPD with every user-visible name in
//   Japanese, *LanguageEncoding UTF-8;
// - Tovak-Icelandic.ppd: the same in Icelandic, ISOLatin1, with letters and
//   signs Mac Roman lacks (þ, ð, ×) and a boolean named with them;
// - servers-hebrew.plist: the sample printer's simulated server
//   (tovak-status) naming its color setup in Hebrew, its device, trays and
//   media in Greek, its status message in Hebrew with an emoji.
// Copied as "Tovak-Sample.ppd", a PPD is the printer of the sample home.
inline std::string SharedTestData(const std::string& name) {
  return std::string(ZKI_SHARED_TEST_DATA_DIR) + "/" + name;
}
#endif

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/zki-test-XXXXXX";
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

// The names in a folder, but "." and "..", in the order the folder gives.
inline std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  return names;
}

inline CFURLRef FolderURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), true);
}

inline CFURLRef FileURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), false);
}

// A print session with, unless tickets is false, its three tickets and,
// when a printer name is given, a current printer (with the PPD and the URI
// when they are given).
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
  ~Session() {
    if (mSession) PMRelease(mSession);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  PMPrintSession get() const { return mSession; }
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

}  // namespace zki_test
