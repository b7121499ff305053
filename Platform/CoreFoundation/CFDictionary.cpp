// Key/value collections. Entries keep the order in which their keys were
// first added; lookups compare a cached hash before the key callback's
// equality. Calls that change a dictionary do nothing on an immutable one.
#include "CoreFoundation/CFDictionary.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

namespace {

// These wrappers adapt the generic object calls to the callback signatures and ignore the
// allocator argument.
const void* TypeRetain(CFAllocatorRef, const void* value) { return CFRetain(value); }
void TypeRelease(CFAllocatorRef, const void* value) { CFRelease(value); }
CFStringRef TypeCopyDescription(const void* value) { return CFCopyDescription(value); }
Boolean TypeEqual(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode TypeHash(const void* value) { return CFHash(value); }

// String keys are copied so that a later change of a mutable key cannot
// change the dictionary.
const void* CopyStringRetain(CFAllocatorRef, const void* value) {
  // Null and non-string keys fall through to a plain retain.
  if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID())
    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
  return CFRetain(value);
}

}  // namespace

// kCFCopyStringDictionaryKeyCallBacks differs from the CFType key set only in its retain, which
// stores a copy of string keys.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, TypeRetain, TypeRelease, TypeCopyDescription, TypeEqual, TypeHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, CopyStringRetain, TypeRelease, TypeCopyDescription, TypeEqual, TypeHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, TypeRetain, TypeRelease,
                                                                    TypeCopyDescription, TypeEqual};

// Entries live in one vector in first-insertion order, each with the hash of its stored key. Both
// callback sets are copied by value at creation, so the caller's structures need not outlive the
// dictionary.
struct __CFDictionary : __CFObject {
  struct Entry {
    const void* key;
    const void* value;
    CFHashCode hash;
  };
  std::vector<Entry> entries;
  CFDictionaryKeyCallBacks keyCB{0, nullptr, nullptr, nullptr, nullptr, nullptr};
  CFDictionaryValueCallBacks valueCB{0, nullptr, nullptr, nullptr, nullptr};
  bool isMutable = false;

  // Entries are moved out before any release runs, so a release callback that reaches back into
  // this dictionary finds it empty rather than half torn down.
  ~__CFDictionary() override {
    std::vector<Entry> old;
    old.swap(entries);
    for (const Entry& e : old) DropEntry(e);
  }

  // Without a hash callback, a key's address is its hash, which matches the pointer-identity
  // fallback in SameKey.
  CFHashCode HashOf(const void* key) const {
    return keyCB.hash ? keyCB.hash(key) : (CFHashCode)(uintptr_t)key;
  }
  bool SameKey(const void* a, const void* b) const {
    // Identical pointers always match, even without an equal callback. Without one, distinct
    // pointers never match.
    if (a == b) return true;
    return keyCB.equal ? keyCB.equal(a, b) != 0 : false;
  }
  bool SameValue(const void* a, const void* b) const {
    if (a == b) return true;
    return valueCB.equal ? valueCB.equal(a, b) != 0 : false;
  }
  // This is a linear scan in insertion order, so lookups are O(n). The cached hash filters out
  // most entries before the equal callback is called.
  long Find(const void* key) const {
    CFHashCode h = HashOf(key);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].hash == h && SameKey(entries[i].key, key)) return (long)i;
    return -1;
  }
  const void* KeepKey(const void* k) const { return keyCB.retain ? keyCB.retain(nullptr, k) : k; }
  const void* KeepValue(const void* v) const {
    return valueCB.retain ? valueCB.retain(nullptr, v) : v;
  }
  void DropValue(const void* v) const {
    if (valueCB.release) valueCB.release(nullptr, v);
  }
  void DropEntry(const Entry& e) const {
    if (keyCB.release) keyCB.release(nullptr, e.key);
    DropValue(e.value);
  }
  void Add(const void* key, const void* value) {
    const void* k = KeepKey(key);
    // The hash is taken from the retained key. For copied string keys that is the copy, so later
    // changes to the caller's mutable string cannot move the entry.
    entries.push_back(Entry{k, KeepValue(value), HashOf(k)});
  }
  void Replace(size_t i, const void* value) {
    // The new value is retained before the old one is released. Setting a key to the value it
    // already holds therefore never drops that value mid-call.
    const void* kept = KeepValue(value);
    const void* old = entries[i].value;
    entries[i].value = kept;
    DropValue(old);
  }

  CFTypeID typeID() const override { return kZKICFTypeDictionary; }
  // Each key of this dictionary is looked up with the other dictionary's callbacks, and values are
  // compared with this one's. Equal counts plus every key found makes the key sets match, because
  // keys within a dictionary are unique.
  bool equal(const __CFObject* other) const override {
    const __CFDictionary* o = static_cast<const __CFDictionary*>(other);
    if (o->entries.size() != entries.size()) return false;
    for (const Entry& e : entries) {
      long j = o->Find(e.key);
      if (j < 0 || !SameValue(e.value, o->entries[(size_t)j].value)) return false;
    }
    return true;
  }
  // The count serves as the hash, so any two equal dictionaries, which must have the same count,
  // hash alike.
  CFHashCode hash() const override { return (CFHashCode)entries.size(); }
  // Uses the description callback when there is one and releases the string it returns. A null
  // description prints "(null)", and with no callback the raw pointer is printed.
  static std::string Text(CFDictionaryCopyDescriptionCallBack cb, const void* p) {
    if (cb) {
      CFStringRef d = cb(p);
      std::string s = d ? ZKICFStringToUTF8(d) : "(null)";
      if (d) CFRelease(d);
      return s;
    }
    char buf[32];
    snprintf(buf, sizeof buf, "%p", p);
    return buf;
  }
  std::string describe() const override {
    std::string out = "<CFDictionary count=" + std::to_string(entries.size()) + "> {";
    for (const Entry& e : entries)
      out += " " + Text(keyCB.copyDescription, e.key) + " = " +
             Text(valueCB.copyDescription, e.value) + ";";
    out += " }";
    return out;
  }
};

namespace {

const __CFDictionary* AsDict(CFDictionaryRef d) {
  return static_cast<const __CFDictionary*>(ZKICFObjectOfType(d, kZKICFTypeDictionary));
}

__CFDictionary* AsMutable(CFMutableDictionaryRef d) {
  const __CFDictionary* dict = AsDict(d);
  return (dict && dict->isMutable) ? const_cast<__CFDictionary*>(dict) : nullptr;
}

__CFDictionary* NewDict(const CFDictionaryKeyCallBacks* keyCallBacks,
                        const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable) {
  __CFDictionary* d = new __CFDictionary;
  if (keyCallBacks) d->keyCB = *keyCallBacks;
  if (valueCallBacks) d->valueCB = *valueCallBacks;
  d->isMutable = isMutable;
  return d;
}

// The copy takes both callback sets and re-adds each entry through Add, so every key and value is
// retained, or copied, anew.
__CFDictionary* CopyOf(const __CFDictionary* src, bool isMutable) {
  __CFDictionary* d = NewDict(&src->keyCB, &src->valueCB, isMutable);
  d->entries.reserve(src->entries.size());
  for (const auto& e : src->entries) d->Add(e.key, e.value);
  return d;
}

}  // namespace

CFTypeID CFDictionaryGetTypeID(void) { return kZKICFTypeDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) return nullptr;
  __CFDictionary* d = NewDict(keyCallBacks, valueCallBacks, false);
  for (CFIndex i = 0; i < numValues; ++i) {
    // Keys repeated within the input are merged. For example, keys {a,b,a} with values {1,2,3}
    // give two entries, a=3 then b=2, in first-seen order.
    long j = d->Find(keys[i]);
    if (j >= 0)
      d->Replace((size_t)j, values[i]);  // a repeated key: the last value wins
    else
      d->Add(keys[i], values[i]);
  }
  return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  const __CFDictionary* src = AsDict(theDict);
  return src ? CopyOf(src, false) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  // capacity is only checked for sign; the dictionary starts empty.
  if (capacity < 0) return nullptr;
  return NewDict(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  const __CFDictionary* src = AsDict(theDict);
  if (src == nullptr || capacity < 0) return nullptr;
  return CopyOf(src, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const __CFDictionary* d = AsDict(theDict);
  return d ? (CFIndex)d->entries.size() : 0;
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key) {
  // Keys are unique, so this count is always 0 or 1.
  return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) {
  const __CFDictionary* d = AsDict(theDict);
  if (d == nullptr) return 0;
  CFIndex n = 0;
  // Values are not indexed, so this scans every entry using the value callback's equality, or
  // pointer identity without one.
  for (const auto& e : d->entries)
    if (d->SameValue(e.value, value)) ++n;
  return n;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  const __CFDictionary* d = AsDict(theDict);
  return d != nullptr && d->Find(key) >= 0;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
  return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const void* value = nullptr;
  // A missing key and a key whose stored value is null both give null here.
  // CFDictionaryGetValueIfPresent tells the two apart.
  CFDictionaryGetValueIfPresent(theDict, key, &value);
  return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  const __CFDictionary* d = AsDict(theDict);
  long i = d ? d->Find(key) : -1;
  if (i < 0) return false;
  if (value) *value = d->entries[(size_t)i].value;
  return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  const __CFDictionary* d = AsDict(theDict);
  if (d == nullptr) return;
  // Each non-null array must hold at least GetCount slots. Either array may be null to skip it,
  // and both are filled in insertion order.
  for (size_t i = 0; i < d->entries.size(); ++i) {
    if (keys) keys[i] = d->entries[i].key;
    if (values) values[i] = d->entries[i].value;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) {
  const __CFDictionary* d = AsDict(theDict);
  if (d == nullptr || applier == nullptr) return;
  // A snapshot, so that an applier that changes the dictionary cannot make
  // us read past its end.
  std::vector<__CFDictionary::Entry> snapshot = d->entries;
  for (const auto& e : snapshot) applier(e.key, e.value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  __CFDictionary* d = AsMutable(theDict);
  // An existing key is left untouched, keeping both its stored key and its value.
  if (d == nullptr || d->Find(key) >= 0) return;
  d->Add(key, value);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  __CFDictionary* d = AsMutable(theDict);
  if (d == nullptr) return;
  long i = d->Find(key);
  // For an existing key only the value changes; the key object stored first stays in place.
  if (i >= 0)
    d->Replace((size_t)i, value);
  else
    d->Add(key, value);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  __CFDictionary* d = AsMutable(theDict);
  if (d == nullptr) return;
  long i = d->Find(key);
  // When the key is absent, nothing is added.
  if (i >= 0) d->Replace((size_t)i, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  __CFDictionary* d = AsMutable(theDict);
  if (d == nullptr) return;
  long i = d->Find(key);
  if (i < 0) return;
  // The entry is copied and erased before its release callbacks run, so those callbacks see the
  // dictionary without it.
  __CFDictionary::Entry e = d->entries[(size_t)i];
  d->entries.erase(d->entries.begin() + i);
  d->DropEntry(e);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  __CFDictionary* d = AsMutable(theDict);
  if (d == nullptr) return;
  // Swapping the entries out first empties the dictionary before any release callback runs, as in
  // the destructor.
  std::vector<__CFDictionary::Entry> old;
  old.swap(d->entries);
  for (const auto& e : old) d->DropEntry(e);
}
