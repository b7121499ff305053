// Gestalt: a process-wide, lock-guarded map of selectors to pointer-width
// values.
#include "CarbonCore/Gestalt.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr SInt32 kDefaultSystemVersion = 0x1049;

struct GestaltTable {
  std::mutex lock;
  // Each table starts with 'sysv' preset, so Gestalt('sysv') answers 0x1049 until
  // ZKISetSystemVersion or SetGestaltValue changes it. DeleteGestaltValue can remove it like any
  // other selector.
  std::map<OSType, intptr_t> values{{gestaltSystemVersion, kDefaultSystemVersion}};
};

GestaltTable& table() {
  // C++ makes the first-call initialisation of this static thread-safe, so concurrent first calls
  // share one table.
  static GestaltTable* t = new GestaltTable();  // never destroyed: usable during exit
  return *t;
}

}  // namespace

extern "C" {

OSErr ZKIGestaltGetValue(OSType selector, intptr_t* response) {
  if (response == nullptr) return paramErr;
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.values.find(selector);
  if (it == t.values.end()) return gestaltUndefSelectorErr;
  *response = it->second;
  return noErr;
}

OSErr Gestalt(OSType selector, SInt32* response) {
  if (response == nullptr) return paramErr;
  intptr_t value = 0;
  OSErr err = ZKIGestaltGetValue(selector, &value);
  if (err != noErr) return err;
  // The check admits any value that fits 32 bits either signed or unsigned. For example, -1 and
  // 0xFFFFFFFF both pass and both come out as -1 through the UInt32 cast. An address above
  // 0xFFFFFFFF fails with paramErr, and *response is left as it was.
  if (value < (intptr_t)INT32_MIN || value > (intptr_t)UINT32_MAX) return paramErr;
  *response = (SInt32)(UInt32)(uintptr_t)value;
  return noErr;
}

OSErr NewGestaltValue(OSType selector, intptr_t newValue) {
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // emplace leaves an existing entry unchanged and reports false, which becomes the duplicate
  // error.
  if (!t.values.emplace(selector, newValue).second) return gestaltDupSelectorErr;
  return noErr;
}

OSErr ReplaceGestaltValue(OSType selector, intptr_t replacementValue) {
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.values.find(selector);
  if (it == t.values.end()) return gestaltUndefSelectorErr;
  it->second = replacementValue;
  return noErr;
}

OSErr SetGestaltValue(OSType selector, intptr_t newValue) {
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // operator[] inserts or overwrites, so this call never fails.
  t.values[selector] = newValue;
  return noErr;
}

OSErr DeleteGestaltValue(OSType selector) {
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.values.erase(selector) == 0) return gestaltUndefSelectorErr;
  return noErr;
}

void ZKISetSystemVersion(SInt32 version) {
  GestaltTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.values[gestaltSystemVersion] = version;
}

}  // extern "C"
