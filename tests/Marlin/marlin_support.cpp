/*
 * Builds the bundle folders that the server-link tests install as PDEBundle, and converts
 * CFStrings for assertions. Every bundle lives under one temporary folder per process, which is
 * created on first use and removed at exit. MakeBundle assembles a bundle from files copied out of
 * the test data and the link's own resources, and writes its Localizable.strings from the entries
 * it is given. StandardBundle reads the test plugin's own Localizable.strings once, rebuilds it
 * through MakeBundle, and hands out that one bundle for every later call.
 */
#include "marlin_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CoreFoundation/CFURL.h"

namespace marlin_test {

namespace fs = std::filesystem;

namespace {

// Wraps the given dict body in an XML plist header and footer, so callers pass only key and value
// lines.
std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
         "\n</dict>\n</plist>\n";
}

// The temporary folder of this process's bundles, removed at exit.
struct TempFolder {
  fs::path path;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders; anything left from an earlier process with the same id is removed first.
  TempFolder() : path(fs::temp_directory_path() / ("marlin-tests-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // Uses the error_code overload, so a failure to remove the folder at exit is ignored instead of
  // throwing from a destructor.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// The function-local static makes the folder on the first call and removes it when the program
// exits.
fs::path TempRoot() {
  static TempFolder folder;
  return folder.path;
}

}  // namespace

CFBundleRef MakeBundle(const std::string& identifier, const std::string& localizable,
                       bool withBidiNib) {
  // The old folder is removed first because fs::copy_file with default options fails when the
  // target file already exists, so a second bundle with the same identifier would fail without
  // this.
  fs::path bundle = TempRoot() / (identifier + ".plugin");
  fs::remove_all(bundle);
  fs::path resources = bundle / "Contents" / "Resources";
  fs::path english = resources / "English.lproj";
  fs::create_directories(english);
  fs::path data = DataPath("MarlinTest.plugin/Contents");
  fs::path link = fs::path(ZKI_TEST_DATA_DIR) / ".." / "Marlin" / "Resources";
  std::ofstream(bundle / "Contents" / "Info.plist")
      << Plist("<key>CFBundleIdentifier</key><string>" + identifier +
               "</string><key>CFBundlePackageType</key><string>BNDL</string>");
  fs::copy_file(data / "Resources" / "AlertUI.nib", resources / "AlertUI.nib");
  fs::copy_file(data / "Resources" / "English.lproj" / "Dialogs.strings", english / "Dialogs.strings");
  // Without BidiUI.nib the bundle has no two-way dialog, which is what the panel test uses to make
  // a dialog that cannot be built; BidiStrings.strings is copied in either case.
  if (withBidiNib) fs::copy_file(link / "BidiUI.nib", resources / "BidiUI.nib");
  fs::copy_file(link / "BidiStrings.strings", english / "BidiStrings.strings");
  std::ofstream(english / "Localizable.strings") << Plist(localizable);
  std::string path = bundle.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()), true);
  CFBundleRef b = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return b;
}

CFBundleRef StandardBundle() {
  // The lambda runs once, and the bundle it makes is kept for the whole process and never
  // released.
  static CFBundleRef bundle = [] {
    std::ifstream in(DataPath("MarlinTest.plugin/Contents/Resources/English.lproj/Localizable.strings"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Adding 6 skips the "<dict>" tag itself, and rfind takes the last closing tag, so only the
    // entries between them are passed on; the file must contain both tags.
    size_t from = text.find("<dict>") + 6, to = text.rfind("</dict>");
    return MakeBundle("com.zki.tests.MarlinTest", text.substr(from, to - from));
  }();
  return bundle;
}

// A null string reads "(null)", and a string that cannot be converted reads "(?)", which includes
// any text longer than 1023 UTF-8 bytes because the buffer also has to hold the terminator.
std::string Text(CFStringRef s) {
  if (!s) return "(null)";
  char buffer[1024];
  if (!CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "(?)";
  return buffer;
}

}  // namespace marlin_test
