// Plug-in bookkeeping: factories by UUID (a function pointer, or a function
// name looked up in a plug-in's executable), the plug-in types each factory
// makes, and the number of live instances per factory. Process-wide, guarded
// by one lock; factory functions are called without it.
#include "CoreFoundation/CFPlugIn.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

// Keys looked up in a plug-in's Info.plist; RegisterFromInfo reads only the Factories and Types
// entries.
const CFStringRef kCFPlugInDynamicRegistrationKey = CFSTR("CFPlugInDynamicRegistration");
const CFStringRef kCFPlugInDynamicRegisterFunctionKey = CFSTR("CFPlugInDynamicRegisterFunction");
const CFStringRef kCFPlugInUnloadFunctionKey = CFSTR("CFPlugInUnloadFunction");
const CFStringRef kCFPlugInFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kCFPlugInTypesKey = CFSTR("CFPlugInTypes");

namespace {

// Raw bytes may include zeros, so keys are built by length; std::string gives the ordering and
// equality the maps need.
typedef std::string Key;  // the 16 bytes of a UUID

bool KeyOf(CFUUIDRef uuid, Key& key) {
  // Rejects null and non-UUID objects, so every Key is exactly 16 bytes, which UUIDOf relies on
  // when it copies them back.
  if (uuid == nullptr || CFGetTypeID(uuid) != CFUUIDGetTypeID()) return false;
  CFUUIDBytes b = CFUUIDGetUUIDBytes(uuid);
  key.assign(reinterpret_cast<const char*>(&b), sizeof b);
  return true;
}

CFUUIDRef UUIDOf(const Key& key) {
  CFUUIDBytes b;
  memcpy(&b, key.data(), sizeof b);
  // The UUID is newly created and the caller releases it, as FactoriesFor does after appending.
  return CFUUIDCreateFromUUIDBytes(nullptr, b);
}

// Either function is set, by CFPlugInRegisterFactoryFunction, or plugIn and functionName are, from
// an Info.plist or by name; CFPlugInInstanceCreate uses function first.
struct Factory {
  CFPlugInFactoryFunction function = nullptr;
  CFPlugInRef plugIn = nullptr;  // bundles are never freed
  std::string functionName;
};

struct State {
  std::mutex mutex;
  std::map<Key, Factory> factories;
  // A type list may name factory UUIDs no longer in factories; FactoriesFor skips those.
  std::map<Key, std::vector<Key>> types;  // type -> factories, in registration order
  // An entry exists only while its count is above zero.
  std::map<Key, CFIndex> instances;
  std::vector<CFPlugInRef> registeredPlugIns;
};

// Never freed: plug-ins live as long as the process.
State& Shared() {
  // Allocated once and never deleted, so no destructor runs at exit while plug-in code may still
  // call in; the function-local static is initialised once even with concurrent first calls.
  static State* state = new State;
  return *state;
}

void AddType(State& s, const Key& type, const Key& factory) {
  // The linear scan keeps each factory at most once per type, so CFPlugInUnregisterPlugInType,
  // which removes only the first match, leaves none behind.
  std::vector<Key>& list = s.types[type];
  for (const Key& k : list)
    if (k == factory) return;
  list.push_back(factory);
}

// Registers the factories and types an Info.plist names. Called with the
// lock held.
void RegisterFromInfo(State& s, CFPlugInRef plugIn) {
  // Factories entries map a factory UUID string to a function name; entries of other types or with
  // an unparsable UUID are skipped, and an existing registration under the same UUID is replaced.
  CFDictionaryRef info = CFBundleGetInfoDictionary(plugIn);
  CFTypeRef factories = info ? CFDictionaryGetValue(info, kCFPlugInFactoriesKey) : nullptr;
  if (factories && CFGetTypeID(factories) == CFDictionaryGetTypeID()) {
    CFDictionaryRef d = static_cast<CFDictionaryRef>(factories);
    CFIndex n = CFDictionaryGetCount(d);
    // Both arrays are sized from the count, as CFDictionaryGetKeysAndValues requires.
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) {
      CFTypeRef k = keys[(size_t)i], v = values[(size_t)i];
      if (CFGetTypeID(k) != CFStringGetTypeID() || v == nullptr ||
          CFGetTypeID(v) != CFStringGetTypeID())
        continue;
      CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(k));
      Key key;
      if (uuid && KeyOf(uuid, key)) {
        Factory f;
        f.plugIn = plugIn;
        f.functionName = ZKICFStringToUTF8(static_cast<CFStringRef>(v));
        s.factories[key] = f;
      }
      if (uuid) CFRelease(uuid);
    }
  }
  // Types entries map a type UUID string to an array of factory UUID strings; bad items inside the
  // array are skipped one by one.
  CFTypeRef types = info ? CFDictionaryGetValue(info, kCFPlugInTypesKey) : nullptr;
  if (types && CFGetTypeID(types) == CFDictionaryGetTypeID()) {
    CFDictionaryRef d = static_cast<CFDictionaryRef>(types);
    CFIndex n = CFDictionaryGetCount(d);
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) {
      CFTypeRef k = keys[(size_t)i], v = values[(size_t)i];
      if (CFGetTypeID(k) != CFStringGetTypeID() || v == nullptr ||
          CFGetTypeID(v) != CFArrayGetTypeID())
        continue;
      CFUUIDRef typeUUID = CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(k));
      Key typeKey;
      if (typeUUID && KeyOf(typeUUID, typeKey)) {
        CFArrayRef list = static_cast<CFArrayRef>(v);
        for (CFIndex j = 0, m = CFArrayGetCount(list); j < m; ++j) {
          CFTypeRef f = CFArrayGetValueAtIndex(list, j);
          if (f == nullptr || CFGetTypeID(f) != CFStringGetTypeID()) continue;
          CFUUIDRef factoryUUID = CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(f));
          Key factoryKey;
          if (factoryUUID && KeyOf(factoryUUID, factoryKey)) AddType(s, typeKey, factoryKey);
          if (factoryUUID) CFRelease(factoryUUID);
        }
      }
      if (typeUUID) CFRelease(typeUUID);
    }
  }
}

// The caller owns the returned array, which is empty when typeUUID is not a UUID or nothing
// matches; a null plugIn matches factories of any plug-in.
CFArrayRef FactoriesFor(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  Key type;
  if (!KeyOf(typeUUID, type)) return out;
  State& s = Shared();
  // Keys are copied out under the lock and turned into UUID objects after it is released.
  std::vector<Key> found;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.types.find(type);
    if (it != s.types.end()) {
      for (const Key& f : it->second) {
        auto fit = s.factories.find(f);
        // Skips factories unregistered after their type was listed, since
        // CFPlugInUnregisterFactory leaves type lists untouched.
        if (fit == s.factories.end()) continue;
        // Factories registered by function pointer have a null plugIn, so they appear only in the
        // unfiltered search.
        if (plugIn != nullptr && fit->second.plugIn != plugIn) continue;
        found.push_back(f);
      }
    }
  }
  for (const Key& f : found) {
    CFUUIDRef uuid = UUIDOf(f);
    CFArrayAppendValue(out, uuid);
    CFRelease(uuid);
  }
  return out;
}

}  // namespace

// A plug-in is a bundle, so it shares the bundle type ID.
CFTypeID CFPlugInGetTypeID(void) { return CFBundleGetTypeID(); }

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) {
  // A bundle pointer already in registeredPlugIns is returned without reading its Info.plist
  // again.
  CFBundleRef bundle = CFBundleCreate(allocator, plugInURL);
  if (bundle == nullptr) return nullptr;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (CFPlugInRef p : s.registeredPlugIns)
    if (p == bundle) return bundle;
  s.registeredPlugIns.push_back(bundle);
  RegisterFromInfo(s, bundle);
  return bundle;
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) {
  return (plugIn && CFGetTypeID(plugIn) == CFBundleGetTypeID()) ? plugIn : nullptr;
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) {
  return FactoriesFor(typeUUID, nullptr);
}

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  // A null plugIn would mean any plug-in to FactoriesFor, so it is answered with an empty array
  // here.
  if (plugIn == nullptr) return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  return FactoriesFor(typeUUID, plugIn);
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  Key key;
  // typeUUID is only checked for null, not matched against the types listed for the factory, and
  // is passed on to the factory function.
  if (!KeyOf(factoryUUID, key) || typeUUID == nullptr) return nullptr;
  Factory f;
  {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.factories.find(key);
    if (it == s.factories.end()) return nullptr;
    // The entry is copied so the lock is released before symbol lookup and the call; a factory
    // function that calls back into these functions does not block on the non-recursive mutex.
    f = it->second;
  }
  CFPlugInFactoryFunction function = f.function;
  // A named factory's symbol is looked up on every call and not cached; a missing symbol yields
  // null.
  if (function == nullptr && f.plugIn != nullptr) {
    CFStringRef name = ZKICFStringCreateWithUTF8(f.functionName);
    void* symbol = name ? CFBundleGetFunctionPointerForName(f.plugIn, name) : nullptr;
    if (name) CFRelease(name);
    function = reinterpret_cast<CFPlugInFactoryFunction>(symbol);
  }
  return function ? function(allocator, typeUUID) : nullptr;
}

Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func) {
  Key key;
  if (!KeyOf(factoryUUID, key) || func == nullptr) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  Factory f;
  f.function = func;
  // Replaces any earlier registration for this UUID, including one from an Info.plist; type lists
  // are untouched.
  s.factories[key] = f;
  return true;
}

Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn,
                                              CFStringRef functionName) {
  Key key;
  if (!KeyOf(factoryUUID, key) || CFPlugInGetBundle(plugIn) == nullptr || functionName == nullptr ||
      CFGetTypeID(functionName) != CFStringGetTypeID())
    return false;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  Factory f;
  f.plugIn = plugIn;
  f.functionName = ZKICFStringToUTF8(functionName);
  s.factories[key] = f;
  return true;
}

Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID) {
  Key key;
  if (!KeyOf(factoryUUID, key)) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Only the factory entry goes; type lists and instance counts stay.
  return s.factories.erase(key) > 0;
}

Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  Key factory, type;
  if (!KeyOf(factoryUUID, factory) || !KeyOf(typeUUID, type)) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The factory need not be registered yet; FactoriesFor filters against factories at lookup time.
  AddType(s, type, factory);
  return true;
}

Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  Key factory, type;
  if (!KeyOf(factoryUUID, factory) || !KeyOf(typeUUID, type)) return false;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.types.find(type);
  // An unknown type, or a factory not in its list, gives false; a list emptied by removal stays in
  // the map.
  if (it == s.types.end()) return false;
  for (auto f = it->second.begin(); f != it->second.end(); ++f) {
    if (*f == factory) {
      it->second.erase(f);
      return true;
    }
  }
  return false;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  Key key;
  if (!KeyOf(factoryID, key)) return;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  // operator[] starts a new count at 0, so the first add gives 1.
  ++s.instances[key];
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  Key key;
  if (!KeyOf(factoryID, key)) return;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.instances.find(key);
  if (it == s.instances.end()) return;
  // The entry is dropped on reaching zero; removing for an unknown factory does nothing, so counts
  // never go negative.
  if (--it->second <= 0) s.instances.erase(it);
}

CFIndex ZKICFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID) {
  Key key;
  if (!KeyOf(factoryID, key)) return 0;
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.instances.find(key);
  // No entry means no live instances.
  return it == s.instances.end() ? 0 : it->second;
}
