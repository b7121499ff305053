// Reference counting, identity and descriptions of every object.
//
// Unlike the platform, CFRelease(NULL) and CFRetain(NULL) do nothing (the
// platform stops the program); the other calls answer a neutral value for
// NULL (type id 0, not equal, hash 0, "(null)").
#include "CoreFoundation/CFRuntime.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <vector>

#include "CoreFoundation/CFString.h"

// Allocators carry only a name and report themselves immortal, so CFRetain and CFRelease never
// touch their count or delete them; describe() yields text such as "<CFAllocator
// kCFAllocatorMalloc>".
struct __CFAllocator : __CFObject {
  const char* name;
  constexpr explicit __CFAllocator(const char* n) : name(n) {}
  CFTypeID typeID() const override { return kZKICFTypeAllocator; }
  std::string describe() const override { return std::string("<CFAllocator ") + name + ">"; }
  bool immortal() const override { return true; }
};

namespace {

// Kept in ZKIImmortal storage so their destructors never run; their addresses become the exported
// allocator constants below.
ZKIImmortal<__CFAllocator> gSystemDefault("kCFAllocatorSystemDefault");
ZKIImmortal<__CFAllocator> gMalloc("kCFAllocatorMalloc");
ZKIImmortal<__CFAllocator> gNull("kCFAllocatorNull");

// Created with new on first use and never deleted, so registration and name lookups keep working
// while other static objects are destroyed at exit.
std::mutex& RegistryMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
// Slot i holds the name of type id kZKICFTypeFirstFree + i; names are only appended, so an id
// handed out keeps its name.
std::vector<const char*>& Registered() {
  static auto* names = new std::vector<const char*>;
  return *names;
}

}  // namespace

// Fallback text for types that do not override describe(): type name and address, with "CFType"
// for an id that has no name; snprintf cuts anything past the 96-byte buffer.
std::string __CFObject::describe() const {
  char buf[96];
  const char* name = ZKICFTypeName(typeID());
  snprintf(buf, sizeof buf, "<%s %p>", name ? name : "CFType", (const void*)this);
  return buf;
}

// The default allocator is NULL, as on the platform.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &gSystemDefault.value;
const CFAllocatorRef kCFAllocatorMalloc = &gMalloc.value;
const CFAllocatorRef kCFAllocatorNull = &gNull.value;

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf == nullptr) return nullptr;
  const __CFObject* o = ZKICFObject(cf);
  // A relaxed increment is enough because taking a reference orders nothing else; the argument is
  // returned so the call can be chained.
  if (!o->immortal()) const_cast<__CFObject*>(o)->refCount.fetch_add(1, std::memory_order_relaxed);
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (cf == nullptr) return;
  __CFObject* o = const_cast<__CFObject*>(ZKICFObject(cf));
  if (o->immortal()) return;
  // Only the release that takes the count from 1 to 0 deletes; acq_rel makes earlier writes from
  // other threads visible to the deleting thread before the destructor runs.
  if (o->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete o;
}

// Constant objects answer LONG_MAX: their count never changes.
CFIndex CFGetRetainCount(CFTypeRef cf) {
  if (cf == nullptr) return 0;
  const __CFObject* o = ZKICFObject(cf);
  if (o->immortal()) return LONG_MAX;
  return o->refCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf ? ZKICFObject(cf)->typeID() : kZKICFTypeInvalid; }

// Two NULLs are equal through the pointer check; objects of different type ids never reach
// equal(), which relies on that to cast the other object to its own type.
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  if (cf1 == cf2) return true;
  if (cf1 == nullptr || cf2 == nullptr) return false;
  const __CFObject* a = ZKICFObject(cf1);
  const __CFObject* b = ZKICFObject(cf2);
  if (a->typeID() != b->typeID()) return false;
  return a->equal(b);
}

CFHashCode CFHash(CFTypeRef cf) { return cf ? ZKICFObject(cf)->hash() : 0; }

std::string ZKICFDescribe(CFTypeRef cf) {
  if (cf == nullptr) return "(null)";
  return ZKICFObject(cf)->describe();
}

void CFShow(CFTypeRef cf) {
  std::string text = ZKICFDescribe(cf);
  fprintf(stderr, "%s\n", text.c_str());
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
  if (cf == nullptr) return nullptr;
  // The new string belongs to the caller; it is null when the description is not valid UTF-8.
  return ZKICFStringCreateWithUTF8(ZKICFDescribe(cf));
}

CFStringRef CFCopyTypeIDDescription(CFTypeID type_id) {
  const char* name = ZKICFTypeName(type_id);
  return name ? ZKICFStringCreateWithUTF8(name) : nullptr;
}

// The id is computed under the same lock as the push, so concurrent callers each get the id of
// their own slot: the first registration gets kZKICFTypeFirstFree (64), the next 65.
CFTypeID ZKICFRegisterType(const char* name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registered().push_back(name ? name : "CFType");
  return kZKICFTypeFirstFree + Registered().size() - 1;
}

const char* ZKICFTypeName(CFTypeID type) {
  switch (type) {
    case kZKICFTypeString: return "CFString";
    case kZKICFTypeNumber: return "CFNumber";
    case kZKICFTypeBoolean: return "CFBoolean";
    case kZKICFTypeData: return "CFData";
    case kZKICFTypeArray: return "CFArray";
    case kZKICFTypeDictionary: return "CFDictionary";
    case kZKICFTypeURL: return "CFURL";
    case kZKICFTypeUUID: return "CFUUID";
    case kZKICFTypeDate: return "CFDate";
    case kZKICFTypeBundle: return "CFBundle";
    case kZKICFTypeAllocator: return "CFAllocator";
    default: break;
  }
  // Ids below kZKICFTypeFirstFree that the switch does not list, including 0, have no name.
  if (type < kZKICFTypeFirstFree) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Id 65 maps to slot 1; ids past the last registered slot have no name.
  size_t index = type - kZKICFTypeFirstFree;
  return index < Registered().size() ? Registered()[index] : nullptr;
}
