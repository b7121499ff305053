// Bundles over folders. Every bundle opened in the process stays in the
// registry until the process ends (bundles are never freed: retaining and
// releasing them changes nothing), so a bundle found by identifier, and the
// code loaded from it, never goes away under a caller.
#include "CoreFoundation/CFBundle.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CarbonCore/Resources.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

// Keys looked up in a bundle's info dictionary.
const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleLocalizationsKey = CFSTR("CFBundleLocalizations");

namespace {

// Folders searched for localized resources and strings tables, in order,
// before Resources itself.
const char* const kLocalizations[] = {"English.lproj", "en.lproj", "Base.lproj"};

bool IsDirectory(const std::string& path) {
  struct stat st;
  // False when stat fails, so a missing path is never taken for a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

CFURLRef FileURL(const std::string& path, bool isDirectory) {
  return CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.data()), (CFIndex)path.size(), isDirectory);
}

// A property list read from a file; null when it is missing or malformed.
CFPropertyListRef ReadPlist(const std::string& path) {
  CFURLRef url = FileURL(path, false);
  if (url == nullptr) return nullptr;
  CFDataRef data = nullptr;
  SInt32 error = 0;
  CFPropertyListRef plist = nullptr;
  // Gives null when the URL cannot be made, the file cannot be read or the data is not a property
  // list; the data is released in every case.
  if (CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, &error) &&
      data != nullptr) {
    plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
  }
  CFRelease(url);
  return plist;
}

CFDictionaryRef ReadDictionary(const std::string& path) {
  CFPropertyListRef plist = ReadPlist(path);
  // A plist whose root is not a dictionary is released, so the caller always gets an owned
  // dictionary or null.
  if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    CFRelease(plist);
    plist = nullptr;
  }
  return static_cast<CFDictionaryRef>(plist);
}

std::string Text(CFStringRef s) {
  // Empty for null or non-string values, so callers test a missing name with empty().
  if (s == nullptr || CFGetTypeID(s) != CFStringGetTypeID()) return std::string();
  return ZKICFStringToUTF8(s);
}

}  // namespace

// Bundle object: path is resolved when opened, info is never null once OpenLocked returns, handle
// holds the dlopen handle while the executable is loaded.
struct __CFBundle : __CFObject {
  std::string path;  // absolute, without a trailing slash
  CFDictionaryRef info = nullptr;
  void* handle = nullptr;
  // Strings tables by name, read on first use (null: no such table).
  std::map<std::string, std::vector<CFDictionaryRef>> tables;
  // Guards handle and tables; path and info are set in OpenLocked before the bundle enters the
  // registry.
  std::mutex mutex;

  ~__CFBundle() override {
    if (info) CFRelease(info);
    for (auto& t : tables)
      for (CFDictionaryRef d : t.second) CFRelease(d);
  }
  CFTypeID typeID() const override { return kZKICFTypeBundle; }
  bool immortal() const override { return true; }
  std::string describe() const override {
    std::string id = Text(Identifier());
    return "<CFBundle " + path + (id.empty() ? "" : " (" + id + ")") + ">";
  }

  std::string Contents() const { return path + "/Contents"; }
  std::string Resources() const { return Contents() + "/Resources"; }
  // Null when the identifier is missing or not a string.
  CFStringRef Identifier() const {
    CFTypeRef v = info ? CFDictionaryGetValue(info, kCFBundleIdentifierKey) : nullptr;
    return (v && CFGetTypeID(v) == CFStringGetTypeID()) ? static_cast<CFStringRef>(v) : nullptr;
  }
  std::string Executable() const {
    CFTypeRef v = info ? CFDictionaryGetValue(info, kCFBundleExecutableKey) : nullptr;
    std::string name = (v && CFGetTypeID(v) == CFStringGetTypeID())
                           ? Text(static_cast<CFStringRef>(v))
                           : std::string();
    // A name that would leave the MacOS folder is not an executable of ours.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return std::string();
    return name;
  }
  // Tries the plain name, then with .so, and accepts only a path that is not a folder. Example:
  // CFBundleExecutable Foo gives Contents/MacOS/Foo, else Contents/MacOS/Foo.so.
  std::string ExecutablePath() const {
    std::string name = Executable();
    if (name.empty()) return std::string();
    std::string base = Contents() + "/MacOS/" + name;
    for (const std::string& candidate : {base, base + ".so"})
      if (Exists(candidate) && !IsDirectory(candidate)) return candidate;
    return std::string();
  }
  // The folders searched for resources, in order.
  std::vector<std::string> SearchFolders(const std::string& subDir) const {
    // Example: subDir img gives Resources/English.lproj/img, Resources/en.lproj/img,
    // Resources/Base.lproj/img, then Resources/img.
    std::vector<std::string> out;
    std::string sub = subDir.empty() ? std::string() : "/" + subDir;
    for (const char* loc : kLocalizations) out.push_back(Resources() + "/" + loc + sub);
    out.push_back(Resources() + sub);
    return out;
  }
  // Callers hold mutex. A name found nowhere caches an empty list, so it is not searched for
  // again, and the returned reference stays valid because std::map never moves its elements.
  const std::vector<CFDictionaryRef>& Tables(const std::string& name) {
    auto it = tables.find(name);
    if (it != tables.end()) return it->second;
    std::vector<CFDictionaryRef> found;
    for (const std::string& folder : SearchFolders(std::string())) {
      CFDictionaryRef d = ReadDictionary(folder + "/" + name + ".strings");
      if (d) found.push_back(d);
    }
    return tables.emplace(name, std::move(found)).first->second;
  }
};

namespace {

// Guards Registry(); OpenLocked and every walk of the registry run under it.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// Never freed: bundles live as long as the process.
std::vector<__CFBundle*>& Registry() {
  // Allocated with new and never deleted, so it stays usable during static destruction at exit.
  static auto* bundles = new std::vector<__CFBundle*>;
  return *bundles;
}

__CFBundle* AsBundle(CFBundleRef b) {
  return const_cast<__CFBundle*>(
      static_cast<const __CFBundle*>(ZKICFObjectOfType(b, kZKICFTypeBundle)));
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  // Returns the path as given when it cannot be resolved, for example when it does not exist.
  if (real == nullptr) return path;
  std::string out = real;
  free(real);
  return out;
}

// Finds or opens the bundle of a folder; the registry keeps one reference.
// Called with the registry locked.
__CFBundle* OpenLocked(const std::string& folder) {
  // Resolving first lets different spellings of one folder find the same bundle; trimming trailing
  // slashes makes "/a/b/" match "/a/b" while "/" stays as is.
  std::string path = RealPath(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (__CFBundle* b : Registry())
    if (b->path == path) return b;
  __CFBundle* b = new __CFBundle;
  b->path = path;
  b->info = ReadDictionary(b->Contents() + "/Info.plist");
  // A missing or malformed Info.plist gives an empty dictionary, so info is never null and lookups
  // into it need no null check.
  if (b->info == nullptr)
    b->info = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks);
  Registry().push_back(b);
  return b;
}

std::string MainBundleFolder() {
  // A non-empty ZKI_MAIN_BUNDLE names the bundle folder directly.
  const char* env = getenv("ZKI_MAIN_BUNDLE");
  if (env != nullptr && *env != '\0') return env;
  std::string exe = RealPath("/proc/self/exe");
  size_t slash = exe.rfind('/');
  std::string folder = slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
  const std::string suffix = "/Contents/MacOS";
  // Otherwise the executable's folder is used, cut back past a trailing /Contents/MacOS. Example:
  // /apps/X.app/Contents/MacOS/x gives /apps/X.app.
  if (folder.size() > suffix.size() &&
      folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0)
    folder.resize(folder.size() - suffix.size());
  return folder;
}

// Example: name Icon with type png or .png gives Icon.png; an empty type gives the name alone.
std::string ResourceFileName(CFStringRef name, CFStringRef type) {
  std::string file = Text(name);
  std::string ext = Text(type);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (!ext.empty()) file += "." + ext;
  return file;
}

}  // namespace

CFTypeID CFBundleGetTypeID(void) { return kZKICFTypeBundle; }

CFBundleRef CFBundleGetMainBundle(void) {
  // A function-local static, so the lambda runs once even with concurrent first callers.
  static __CFBundle* main = [] {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return OpenLocked(MainBundleFolder());
  }();
  return main;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (bundleID == nullptr || CFGetTypeID(bundleID) != CFStringGetTypeID()) return nullptr;
  // Opens the main bundle first, so it can be found by identifier even when nothing has asked for
  // it yet.
  CFBundleGetMainBundle();
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (__CFBundle* b : Registry()) {
    CFStringRef id = b->Identifier();
    // When two bundles share an identifier, the first in registry order wins.
    if (id && CFEqual(id, bundleID)) return b;
  }
  return nullptr;
}

CFArrayRef CFBundleGetAllBundles(void) {
  CFBundleGetMainBundle();
  // One array shared by every call and refilled each time, holding the registry as of the latest
  // call.
  static CFMutableArrayRef all = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  CFArrayRemoveAllValues(all);
  for (__CFBundle* b : Registry()) CFArrayAppendValue(all, b);
  return all;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  UInt8 buf[PATH_MAX];
  // A URL that cannot be converted within PATH_MAX bytes, or a path that is not a folder, gives
  // null.
  if (bundleURL == nullptr || !CFURLGetFileSystemRepresentation(bundleURL, true, buf, sizeof buf))
    return nullptr;
  std::string folder(reinterpret_cast<const char*>(buf));
  if (!IsDirectory(folder)) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  __CFBundle* b = OpenLocked(folder);
  // The caller receives its own reference; bundles are never freed either way.
  CFRetain(b);
  return b;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  return b ? FileURL(b->path, true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return nullptr;
  std::string exe = b->ExecutablePath();
  return exe.empty() ? nullptr : FileURL(exe, false);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  return b ? FileURL(b->Resources(), true) : nullptr;
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  return b ? FileURL(b->Contents(), true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
  __CFBundle* b = AsBundle(bundle);
  std::string file = ResourceFileName(resourceName, resourceType);
  // A null or empty resource name gives null. The first search folder holding the file wins, so a
  // localized copy hides the one in Resources.
  if (b == nullptr || Text(resourceName).empty()) return nullptr;
  for (const std::string& folder : b->SearchFolders(Text(subDirName))) {
    std::string candidate = folder + "/" + file;
    if (Exists(candidate)) return FileURL(candidate, IsDirectory(candidate));
  }
  return nullptr;
}

CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType,
                                          CFStringRef subDirName) {
  // Lists each search folder in turn, sorted by name within a folder. A name already listed from
  // an earlier folder is skipped. An empty type lists every entry.
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return nullptr;
  std::string ext = Text(resourceType);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  std::vector<std::string> seen;
  for (const std::string& folder : b->SearchFolders(Text(subDirName))) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) continue;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // Needs at least one character before the dot: with ext png, "a.png" matches, but ".png" and
      // "png" do not.
      if (!ext.empty() &&
          (name.size() <= ext.size() + 1 ||
           name.compare(name.size() - ext.size() - 1, std::string::npos, "." + ext) != 0))
        continue;
      names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      std::string full = folder + "/" + name;
      CFURLRef url = FileURL(full, IsDirectory(full));
      if (url) {
        CFArrayAppendValue(out, url);
        CFRelease(url);
      }
    }
  }
  return out;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  return b ? b->Identifier() : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  return b ? b->info : nullptr;
}

CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(b->mutex);
  // The first InfoPlist strings table in search-folder order, read under the bundle mutex.
  const std::vector<CFDictionaryRef>& t = b->Tables("InfoPlist");
  return t.empty() ? nullptr : t.front();
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr || key == nullptr) return nullptr;
  CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle);
  CFTypeRef v = local ? CFDictionaryGetValue(local, key) : nullptr;
  // A localized value wins over the one in Info.plist.
  return v ? v : CFDictionaryGetValue(b->info, key);
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) {
  CFTypeRef v = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey);
  if (v == nullptr || CFGetTypeID(v) != CFStringGetTypeID()) return 0;
  // "major[.minor[.bugfix]][d|a|b|fc]nonrelease" packed as major (two BCD
  // digits), minor and bugfix (one digit each), stage, non-release number.
  std::string s = Text(static_cast<CFStringRef>(v));
  size_t i = 0;
  // Reads digits while the value stays within limit, and fails when no digit was read or the value
  // went past limit. Example with limit 9: "12" reads 1, then 12, stops, and fails since 12 > 9.
  auto number = [&](unsigned limit, unsigned& out) {
    size_t start = i;
    out = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && out <= limit)
      out = out * 10 + (unsigned)(s[i++] - '0');
    return i > start && out <= limit;
  };
  unsigned major = 0, minor = 0, bugfix = 0, nonRelease = 0, stage = 0x80;
  // Example: "1.2.3b4" packs major 1, minor 2, bugfix 3, stage 0x60 and non-release 4 into
  // 0x01236004; "10.4" has no stage, so it is final (0x80) and gives 0x10408000.
  if (!number(99, major)) return 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!number(9, minor)) return 0;
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!number(9, bugfix)) return 0;
    }
  }
  // Trailing text must be d, a, b or fc followed by a number up to 255 and nothing more; anything
  // else gives 0.
  if (i < s.size()) {
    char c = s[i++];
    if (c == 'd')
      stage = 0x20;
    else if (c == 'a')
      stage = 0x40;
    else if (c == 'b')
      stage = 0x60;
    else if (c == 'f' && i < s.size() && s[i] == 'c') {
      stage = 0x80;
      ++i;
    } else
      return 0;
    if (!number(255, nonRelease) || i != s.size()) return 0;
  }
  return (UInt32)(((major / 10) << 28) | ((major % 10) << 24) | (minor << 20) | (bugfix << 16) |
                  (stage << 8) | nonRelease);
}

void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType, UInt32* packageCreator) {
  const UInt32 unknown = ZKI_FOURCC('?', '?', '?', '?');
  UInt32 type = unknown, creator = unknown;
  auto code = [](CFTypeRef v, UInt32& out) {
    if (v == nullptr || CFGetTypeID(v) != CFStringGetTypeID()) return false;
    std::string s = Text(static_cast<CFStringRef>(v));
    if (s.size() != 4) return false;
    out = ZKI_FOURCC((UInt8)s[0], (UInt8)s[1], (UInt8)s[2], (UInt8)s[3]);
    return true;
  };
  __CFBundle* b = AsBundle(bundle);
  if (b != nullptr) {
    bool haveType = code(CFDictionaryGetValue(b->info, CFSTR("CFBundlePackageType")), type);
    bool haveCreator = code(CFDictionaryGetValue(b->info, CFSTR("CFBundleSignature")), creator);
    if (!haveType || !haveCreator) {
      // Contents/PkgInfo: eight bytes, type then creator.
      FILE* f = fopen((b->Contents() + "/PkgInfo").c_str(), "rb");
      unsigned char buf[8];
      if (f != nullptr) {
        if (fread(buf, 1, 8, f) == 8) {
          if (!haveType) type = ZKI_FOURCC(buf[0], buf[1], buf[2], buf[3]);
          if (!haveCreator) creator = ZKI_FOURCC(buf[4], buf[5], buf[6], buf[7]);
        }
        fclose(f);
      }
    }
  }
  // Either out pointer may be null.
  if (packageType) *packageType = type;
  if (packageCreator) *packageCreator = creator;
}

CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL) {
  UInt8 buf[PATH_MAX];
  if (bundleURL == nullptr || !CFURLGetFileSystemRepresentation(bundleURL, true, buf, sizeof buf))
    return nullptr;
  return ReadDictionary(std::string(reinterpret_cast<const char*>(buf)) + "/Contents/Info.plist");
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  __CFBundle* b = AsBundle(bundle);
  if (b != nullptr && key != nullptr) {
    std::string table = Text(tableName);
    // A missing or empty table name means Localizable.
    if (table.empty()) table = "Localizable";
    std::lock_guard<std::mutex> lock(b->mutex);
    for (CFDictionaryRef d : b->Tables(table)) {
      CFTypeRef found = CFDictionaryGetValue(d, key);
      if (found && CFGetTypeID(found) == CFStringGetTypeID())
        return static_cast<CFStringRef>(CFRetain(found));
    }
  }
  // Fallback order: a table entry, then a non-empty value, then the key itself. Each result is
  // retained for the caller, and the result is null only when no table entry or usable value is
  // found and key is null.
  if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() && CFStringGetLength(value) > 0)
    return static_cast<CFStringRef>(CFRetain(value));
  return key ? static_cast<CFStringRef>(CFRetain(key)) : nullptr;
}

CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  // -1 stands for no resource map.
  if (b == nullptr) return -1;
  std::string exe = b->Executable();
  if (exe.empty()) return -1;
  // The map is Resources/<executable>.rsrc, so a bundle without an executable name has none.
  std::string path = b->Resources() + "/" + exe + ".rsrc";
  if (!Exists(path)) return -1;
  return ZKIOpenResFileAtPath(path.c_str());
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum) {
  // Non-positive refNums, including the -1 from a failed open, are ignored.
  if (AsBundle(bundle) == nullptr || refNum <= 0) return;
  CloseResFile(refNum);
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return false;
  std::lock_guard<std::mutex> lock(b->mutex);
  // An executable already loaded counts as success, so repeated calls dlopen it only once.
  if (b->handle != nullptr) return true;
  std::string exe = b->ExecutablePath();
  if (exe.empty()) return false;
  // RTLD_LOCAL keeps the bundle's symbols out of the global namespace, and RTLD_NOW resolves them
  // all at load, so an unresolved symbol fails here rather than on first call.
  b->handle = dlopen(exe.c_str(), RTLD_LOCAL | RTLD_NOW);
  if (b->handle == nullptr) {
    const char* why = dlerror();
    fprintf(stderr, "CFBundleLoadExecutable: cannot load %s: %s\n", exe.c_str(),
            why ? why : "unknown error");
    return false;
  }
  return true;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return false;
  std::lock_guard<std::mutex> lock(b->mutex);
  return b->handle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle) {
  __CFBundle* b = AsBundle(bundle);
  if (b == nullptr) return;
  std::lock_guard<std::mutex> lock(b->mutex);
  if (b->handle != nullptr) dlclose(b->handle);
  // The handle is cleared even when none was set, so a later load opens the file again.
  b->handle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  __CFBundle* b = AsBundle(bundle);
  std::string name = Text(functionName);
  // Loads on demand before taking the lock, since CFBundleLoadExecutable locks the same
  // non-recursive mutex itself.
  if (b == nullptr || name.empty() || !CFBundleLoadExecutable(bundle)) return nullptr;
  std::lock_guard<std::mutex> lock(b->mutex);
  return b->handle ? dlsym(b->handle, name.c_str()) : nullptr;
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  // Data symbols are looked up the same way, because dlsym does not tell functions from data.
  return CFBundleGetFunctionPointerForName(bundle, symbolName);
}
