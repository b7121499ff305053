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

inline const __CFObject* ZKICFObject(CFTypeRef cf) { return static_cast<const __CFObject*>(cf); }
