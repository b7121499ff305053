// Internal to the platform library: the object header every CF type derives
// from. Not for use outside Platform/.
#pragma once

#include <atomic>
#include <string>

#include "CoreFoundation/CFBase.h"

// Type ids handed out by the runtime; stable within a build.
enum ZKICFTypeID : CFTypeID {
  kZKICFTypeInvalid = 0,
  kZKICFTypeString = 7,
  kZKICFTypeNumber,
  kZKICFTypeBoolean,
  kZKICFTypeData,
  kZKICFTypeArray,
  kZKICFTypeDictionary,
  kZKICFTypeURL,
  kZKICFTypeUUID,
  kZKICFTypeDate,
  kZKICFTypeBundle,
  kZKICFTypeAllocator,
  kZKICFTypeFirstFree = 64
};

// Runtime rules (CFRuntime.cpp): CFRetain(NULL) and CFRelease(NULL) do
// nothing, where the platform would stop the program; immortal objects ignore
// retain and release and report a retain count of LONG_MAX.

// Base of every object. Reference counting is thread-safe; the rest of an
// object is not.
struct __CFObject {
  std::atomic<long> refCount{1};
  virtual ~__CFObject() = default;
  virtual CFTypeID typeID() const = 0;
  // Called only with another object of the same type id.
  virtual bool equal(const __CFObject* other) const { return this == other; }
  virtual CFHashCode hash() const { return (CFHashCode)(uintptr_t)this; }
  // Text for CFShow and CFCopyDescription.
  virtual std::string describe() const;
  // Constant objects (CFSTR literals, kCFBooleanTrue ...) are never freed.
  virtual bool immortal() const { return false; }
};

// Storage for a constant object that must outlive every other static object:
// its destructor never runs, so releasing it from another object's static
// destructor at exit stays harmless.
template <typename T>
union ZKIImmortal {
  T value;
  template <typename... A>
  constexpr explicit ZKIImmortal(A... args) : value(args...) {}
  ~ZKIImmortal() {}
};

inline const __CFObject* ZKICFObject(CFTypeRef cf) { return static_cast<const __CFObject*>(cf); }

// The object behind a reference when it has the given type id, else null.
inline const __CFObject* ZKICFObjectOfType(CFTypeRef cf, CFTypeID type) {
  const __CFObject* o = ZKICFObject(cf);
  return (o && o->typeID() == type) ? o : nullptr;
}

ZKI_EXTERN_C_BEGIN
// Hands out a new type id (from kZKICFTypeFirstFree on) for a type that the
// fixed enum does not list; `name` (a literal, kept by pointer) is what
// CFCopyTypeIDDescription answers for it. Thread-safe.
ZKI_EXPORT CFTypeID ZKICFRegisterType(const char* name);
// The name of a type id ("CFString", "CFNumber" ... or a registered name);
// null for an unknown id.
ZKI_EXPORT const char* ZKICFTypeName(CFTypeID type);
ZKI_EXTERN_C_END

// String helpers for the platform library's own code (C++ linkage).
// UTF-8 text of a CFString ("" for null or a non-string).
ZKI_EXPORT std::string ZKICFStringToUTF8(CFStringRef s);
// UTF-16 text of a CFString (empty for null or a non-string).
ZKI_EXPORT std::u16string ZKICFStringToUTF16(CFStringRef s);
// A new immutable CFString (retain count 1) from UTF-8 text; null when the
// text is not valid UTF-8.
ZKI_EXPORT CFStringRef ZKICFStringCreateWithUTF8(const std::string& utf8);
ZKI_EXPORT CFStringRef ZKICFStringCreateWithUTF16(const std::u16string& utf16);
// Description text of any object as UTF-8: a string's own text, otherwise
// the object's describe() ("(null)" for null). Used by %@ and CFShow.
ZKI_EXPORT std::string ZKICFDescribe(CFTypeRef cf);
