// Helpers of the support library tests: test data, plists and bundles made
// on the fly; the rest comes from the shared helpers.
#pragma once

#include <atomic>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "zki_test_support.h"

namespace support_test {

using namespace zki_test;

inline std::string DataPath(const std::string& name) { return std::string(ZKI_TEST_DATA_DIR) + "/Utils/data/" + name; }

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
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

}  // namespace support_test
