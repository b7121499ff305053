// The I/O registry stand-in over /sys/class/net (see IOKitLib.h).
#include "IOKit/IOKitLib.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

// IOServiceGetMatchingServices ignores its port argument, so callers may pass this 0 or any other
// value.
const mach_port_t kIOMasterPortDefault = MACH_PORT_NULL;

namespace {

// A snapshot of one scanned interface, copied by value into iterators and services, so later
// changes under the net folder do not alter objects already handed out.
struct Interface {
  std::string name;
  UInt8 mac[6] = {0, 0, 0, 0, 0, 0};
  // Set by ScanInterfaces on at most one entry of a scan.
  bool primary = false;
  bool physical = false;
};

enum class Kind { Iterator, Interface, Controller };

// One handle's entry; which fields are used depends on kind.
struct Object {
  Kind kind;
  Interface interface;             // Interface and Controller
  std::vector<Interface> members;  // Iterator: the matched services
  bool controllers = false;        // Iterator: members are controllers
  // Index of the member IOIteratorNext returns next; IOIteratorReset sets it back to 0.
  size_t position = 0;
};

struct Registry {
  std::mutex lock;
  std::map<io_object_t, Object> objects;
  // Handles start at 1 so that 0 stays IO_OBJECT_NULL.
  io_object_t next = 1;
  std::string root = "/sys/class/net";
};

Registry& registry() {
  // Created with new and never deleted, so the table is never destroyed and calls made during
  // static destruction still find it.
  static Registry* r = new Registry();
  return *r;
}

// The caller must hold r.lock. When the counter wraps past the largest UInt32 to 0, it is bumped
// to 1 so that 0 is never handed out.
io_object_t AddLocked(Registry& r, Object object) {
  io_object_t handle = r.next++;
  if (r.next == 0) r.next = 1;
  r.objects[handle] = std::move(object);
  return handle;
}

// Keeps only the first line, at most 127 characters, and strips trailing newline, carriage return
// and space characters, so "1\n" becomes "1". Returns false for a file that cannot be opened or is
// empty.
bool ReadLine(std::string const& path, std::string& line) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  char buffer[128];
  bool ok = std::fgets(buffer, sizeof buffer, f) != nullptr;
  std::fclose(f);
  if (!ok) return false;
  line = buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return true;
}

bool ParseMAC(std::string const& text, UInt8* mac) {
  unsigned v[6];
  char tail;
  // Requires exactly six hex fields of up to two digits each. Any character after the sixth field
  // fills tail and makes sscanf return 7, so "00:11:22:33:44:55x" is rejected.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
    return false;
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    mac[i] = (UInt8)v[i];
    any = any || v[i] != 0;
  }
  // An all-zero address counts as no address, and the caller then skips the interface.
  return any;
}

// Whether the path names something (a file, folder or link).
bool Exists(std::string const& path) {
  struct stat st;
  // lstat rather than stat, so a link whose target is missing still counts.
  return lstat(path.c_str(), &st) == 0;
}

// The machine's interfaces with a hardware address, loopback excluded, in
// name order. The primary one is the first physical Ethernet interface:
// link type 1 and backed by a device. Bridges, veth pairs, tunnels and
// other virtual interfaces have no device; they come and go with
// containers and never count as primary.
std::vector<Interface> ScanInterfaces(std::string const& root) {
  std::vector<Interface> found;
  DIR* dir = opendir(root.c_str());
  // An unreadable folder yields an empty list, and therefore no primary interface.
  if (dir == nullptr) return found;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // The loopback is skipped here by name and below by link type.
    if (name == "." || name == ".." || name == "lo") continue;
    std::string base = root + "/" + name;
    std::string type;
    // A missing type file does not exclude the interface; physical then rests only on the device
    // entry.
    bool haveType = ReadLine(base + "/type", type);
    if (haveType && type == "772") continue;  // loopback
    std::string address;
    Interface item;
    if (!ReadLine(base + "/address", address) || !ParseMAC(address, item.mac)) continue;
    item.name = name;
    // For example, type "1" with a device entry is physical, type "1" without one is not, and type
    // "32" with a device entry is not.
    item.physical = (!haveType || type == "1") && Exists(base + "/device");
    found.push_back(item);
  }
  closedir(dir);
  // readdir order is unspecified, so sorting makes the primary choice repeatable. The comparison
  // is bytewise, so "eth10" sorts before "eth2".
  std::sort(found.begin(), found.end(), [](Interface const& a, Interface const& b) { return a.name < b.name; });
  for (Interface& item : found) {
    if (item.physical) {
      item.primary = true;
      break;
    }
  }
  return found;
}

// Returns empty for null, for a non-string, or when the UTF-8 form does not fit in 255 bytes. An
// empty name then matches no property.
std::string StringOf(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::string();
  char buffer[256];
  if (!CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8))
    return std::string();
  return buffer;
}

// The returned string carries a reference that the caller releases.
CFStringRef MakeString(char const* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// A property of an interface or controller (retained), or null.
CFTypeRef CopyProperty(Kind kind, Interface const& item, std::string const& key) {
  if (key == kIOBSDNameKey) return MakeString(item.name.c_str());
  if (kind == Kind::Interface && key == kIOPrimaryInterface)
    return CFRetain(item.primary ? kCFBooleanTrue : kCFBooleanFalse);
  // Controllers answer "BSD Name" and the MAC address; interfaces answer "BSD Name" and the
  // primary flag. Any other key gives null.
  if (kind == Kind::Controller && key == kIOMACAddress) return CFDataCreate(kCFAllocatorDefault, item.mac, 6);
  return nullptr;
}

bool MatchesProperties(Kind kind, Interface const& item, CFDictionaryRef match) {
  CFIndex n = CFDictionaryGetCount(match);
  // An empty match dictionary accepts every item.
  if (n <= 0) return true;
  std::vector<const void*> keys((size_t)n), values((size_t)n);
  CFDictionaryGetKeysAndValues(match, keys.data(), values.data());
  for (CFIndex i = 0; i < n; ++i) {
    CFTypeRef have = CopyProperty(kind, item, StringOf(keys[(size_t)i]));
    bool equal = have != nullptr && CFEqual(have, values[(size_t)i]);
    if (have != nullptr) CFRelease(have);
    // Each pair must be present and CFEqual, so a single missing or unequal property rejects the
    // item.
    if (!equal) return false;
  }
  return true;
}

}  // namespace

CFMutableDictionaryRef IOServiceMatching(const char* name) {
  if (name == nullptr) return nullptr;
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = MakeString(kIOProviderClassKey);
  CFStringRef value = MakeString(name);
  // If the key or value cannot be created, the dictionary comes back empty and then matches no
  // class.
  if (dict != nullptr && key != nullptr && value != nullptr) CFDictionarySetValue(dict, key, value);
  if (key != nullptr) CFRelease(key);
  if (value != nullptr) CFRelease(value);
  return dict;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching, io_iterator_t* existing) {
  (void)masterPort;
  if (existing == nullptr) {
    // matching is released even on this error, so the one-reference contract holds on every path.
    if (matching != nullptr) CFRelease(matching);
    return KERN_INVALID_ARGUMENT;
  }
  *existing = 0;
  if (matching == nullptr) return KERN_INVALID_ARGUMENT;

  CFStringRef classKey = MakeString(kIOProviderClassKey);
  CFStringRef matchKey = MakeString(kIOPropertyMatchKey);
  std::string className = StringOf(CFDictionaryGetValue(matching, classKey));
  CFTypeRef propertyMatch = CFDictionaryGetValue(matching, matchKey);
  // A non-dictionary IOPropertyMatch is ignored, so every service of the class matches.
  if (propertyMatch != nullptr && CFGetTypeID(propertyMatch) != CFDictionaryGetTypeID()) propertyMatch = nullptr;

  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  Object iterator;
  iterator.kind = Kind::Iterator;
  Kind memberKind = Kind::Interface;
  // Any other class name leaves the member list empty, yet a valid iterator handle is still
  // returned.
  if (className == kIOEthernetControllerClass) {
    memberKind = Kind::Controller;
    iterator.controllers = true;
  }
  if (className == kIOEthernetInterfaceClass || className == kIOEthernetControllerClass) {
    // The folder is scanned once, here, under the lock. The iterator keeps this list, and a reset
    // replays it without rescanning.
    for (Interface const& item : ScanInterfaces(r.root)) {
      if (propertyMatch == nullptr || MatchesProperties(memberKind, item, static_cast<CFDictionaryRef>(propertyMatch)))
        iterator.members.push_back(item);
    }
  }
  *existing = AddLocked(r, std::move(iterator));
  CFRelease(classKey);
  CFRelease(matchKey);
  // Released last because propertyMatch is borrowed from this dictionary.
  CFRelease(matching);
  return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(iterator);
  // Unknown handles, non-iterators and exhausted iterators all return 0.
  if (it == r.objects.end() || it->second.kind != Kind::Iterator) return 0;
  Object& iter = it->second;
  if (iter.position >= iter.members.size()) return 0;
  Object service;
  service.kind = iter.controllers ? Kind::Controller : Kind::Interface;
  service.interface = iter.members[iter.position++];
  // Each call makes a new handle that the caller must release separately from the iterator.
  return AddLocked(r, std::move(service));
}

void IOIteratorReset(io_iterator_t iterator) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(iterator);
  if (it != r.objects.end() && it->second.kind == Kind::Iterator) it->second.position = 0;
}

kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                            io_registry_entry_t* parent) {
  if (parent == nullptr || plane == nullptr || std::strcmp(plane, kIOServicePlane) != 0) return kIOReturnBadArgument;
  *parent = 0;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(entry);
  if (it == r.objects.end() || it->second.kind == Kind::Iterator) return kIOReturnBadArgument;
  // A controller has no parent. Iterators and unknown handles are rejected above as bad arguments.
  if (it->second.kind != Kind::Interface) return kIOReturnNoDevice;
  Object controller;
  controller.kind = Kind::Controller;
  // The controller copies the interface's data, so it reports the same name and MAC. Every call
  // makes a new handle.
  controller.interface = it->second.interface;
  *parent = AddLocked(r, std::move(controller));
  return KERN_SUCCESS;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options) {
  (void)allocator;
  (void)options;
  std::string name = StringOf(key);
  Kind kind;
  Interface item;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.objects.find(entry);
    if (it == r.objects.end() || it->second.kind == Kind::Iterator) return nullptr;
    kind = it->second.kind;
    // The entry is copied so the property is built after the lock is released.
    item = it->second.interface;
  }
  return CopyProperty(kind, item, name);
}

kern_return_t IOObjectGetClass(io_object_t object, io_name_t className) {
  if (className == nullptr) return KERN_INVALID_ARGUMENT;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(object);
  if (it == r.objects.end()) return KERN_INVALID_ARGUMENT;
  // Iterators report "IOIterator".
  char const* name = it->second.kind == Kind::Iterator    ? "IOIterator"
                     : it->second.kind == Kind::Interface ? kIOEthernetInterfaceClass
                                                          : kIOEthernetControllerClass;
  // Names longer than 127 characters are cut, and the result is always NUL-terminated.
  std::snprintf(className, sizeof(io_name_t), "%s", name);
  return KERN_SUCCESS;
}

kern_return_t IOObjectRelease(io_object_t object) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // A second release of the same handle finds nothing and fails. Releasing an iterator leaves the
  // services it returned in the table.
  return r.objects.erase(object) == 1 ? KERN_SUCCESS : KERN_INVALID_ARGUMENT;
}

void ZKIIOKitSetNetClassRoot(const char* path) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Only iterators created after this call read the new folder; existing ones keep their snapshot.
  r.root = path != nullptr ? path : "/sys/class/net";
}
