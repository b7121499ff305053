// Ordered collections. Calls that change an array do nothing on an immutable
// array or with an index or range outside it.
#include "CoreFoundation/CFArray.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

namespace {

// Adapters with the callback signatures. Each ignores the allocator and forwards to the generic
// object call, so an array built with kCFTypeArrayCallBacks retains each value it stores and
// releases it when the value leaves.
const void* TypeRetain(CFAllocatorRef, const void* value) { return CFRetain(value); }
void TypeRelease(CFAllocatorRef, const void* value) { CFRelease(value); }
CFStringRef TypeCopyDescription(const void* value) { return CFCopyDescription(value); }
Boolean TypeEqual(const void* a, const void* b) { return CFEqual(a, b); }

}  // namespace

// Version 0 with all four callbacks set, in field order: retain, release, copyDescription, equal.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, TypeRetain, TypeRelease, TypeCopyDescription,
                                                TypeEqual};

// Array object: values holds the stored pointers in order, callBacks decide how each is retained,
// released, described and compared, and isMutable gates every changing call through AsMutable.
struct __CFArray : __CFObject {
  std::vector<const void*> values;
  // All null unless NewArray is given callbacks; values are then stored as raw pointers and match
  // only by identity.
  CFArrayCallBacks callBacks{0, nullptr, nullptr, nullptr, nullptr};
  bool isMutable = false;

  ~__CFArray() override {
    // Moves the values out before releasing them, so the values vector is already empty while any
    // release callback runs.
    std::vector<const void*> old;
    old.swap(values);
    for (const void* v : old) Drop(v);
  }
  // Whatever the retain callback returns is what gets stored; without a retain callback the
  // pointer is stored as passed.
  const void* Keep(const void* v) const {
    return callBacks.retain ? callBacks.retain(nullptr, v) : v;
  }
  void Drop(const void* v) const {
    if (callBacks.release) callBacks.release(nullptr, v);
  }
  // Identical pointers always match, even with no equal callback; otherwise the equal callback
  // decides, and without one distinct pointers never match.
  bool Same(const void* a, const void* b) const {
    if (a == b) return true;
    return callBacks.equal ? callBacks.equal(a, b) != 0 : false;
  }

  CFTypeID typeID() const override { return kZKICFTypeArray; }
  // Compares under this array's callbacks, not the other's: counts must be equal and each pair at
  // the same index must be Same.
  bool equal(const __CFObject* other) const override {
    const __CFArray* o = static_cast<const __CFArray*>(other);
    if (o->values.size() != values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
      if (!Same(values[i], o->values[i])) return false;
    return true;
  }
  // The hash is only the count, so equal arrays hash equal (equal implies same size), and all
  // arrays of one length share a hash.
  CFHashCode hash() const override { return (CFHashCode)values.size(); }
  // Example: two values with no copyDescription callback give "<CFArray count=2> (0x..., 0x...)";
  // a null description prints (null), and each description is released after it is appended.
  std::string describe() const override {
    std::string out = "<CFArray count=" + std::to_string(values.size()) + "> (";
    for (size_t i = 0; i < values.size(); ++i) {
      out += i ? ", " : "";
      if (callBacks.copyDescription) {
        CFStringRef d = callBacks.copyDescription(values[i]);
        out += d ? ZKICFStringToUTF8(d) : "(null)";
        if (d) CFRelease(d);
      } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%p", values[i]);
        out += buf;
      }
    }
    out += ")";
    return out;
  }
};

namespace {

const __CFArray* AsArray(CFArrayRef a) {
  return static_cast<const __CFArray*>(ZKICFObjectOfType(a, kZKICFTypeArray));
}

// An immutable array yields null here, which turns every changing call below into a no-op on it.
__CFArray* AsMutable(CFMutableArrayRef a) {
  const __CFArray* arr = AsArray(a);
  return (arr && arr->isMutable) ? const_cast<__CFArray*>(arr) : nullptr;
}

// Checks the end by subtracting from size instead of adding to location, which cannot overflow.
// Example: size 5 accepts {3,2}, rejects {3,3} since 3 > 5-3, and accepts {5,0} as an empty range
// at the end.
bool RangeInside(CFRange r, size_t size) {
  return r.location >= 0 && r.length >= 0 && (size_t)r.location <= size &&
         (size_t)r.length <= size - (size_t)r.location;
}

__CFArray* NewArray(const CFArrayCallBacks* callBacks, bool isMutable) {
  __CFArray* a = new __CFArray;
  // Copies the callback struct, so the caller's struct need not outlive the array.
  if (callBacks) a->callBacks = *callBacks;
  a->isMutable = isMutable;
  return a;
}

// The copy keeps the source's callbacks and retains each value again through them, so each array
// owns its own references.
__CFArray* CopyOf(const __CFArray* src, bool isMutable) {
  __CFArray* a = NewArray(&src->callBacks, isMutable);
  a->values.reserve(src->values.size());
  for (const void* v : src->values) a->values.push_back(a->Keep(v));
  return a;
}

}  // namespace

CFTypeID CFArrayGetTypeID(void) { return kZKICFTypeArray; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  // A negative count, or a null values pointer with a positive count, gives null; a null pointer
  // with count 0 gives an empty array.
  if (numValues < 0 || (values == nullptr && numValues > 0)) return nullptr;
  __CFArray* a = NewArray(callBacks, false);
  a->values.reserve((size_t)numValues);
  for (CFIndex i = 0; i < numValues; ++i) a->values.push_back(a->Keep(values[i]));
  return a;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
  const __CFArray* src = AsArray(theArray);
  return src ? CopyOf(src, false) : nullptr;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
  // capacity only has to be non-negative; it sets no limit and reserves nothing.
  if (capacity < 0) return nullptr;
  return NewArray(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef theArray) {
  const __CFArray* src = AsArray(theArray);
  if (src == nullptr || capacity < 0) return nullptr;
  return CopyOf(src, true);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const __CFArray* a = AsArray(theArray);
  return a ? (CFIndex)a->values.size() : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || idx < 0 || (size_t)idx >= a->values.size()) return nullptr;
  return a->values[(size_t)idx];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || values == nullptr || !RangeInside(range, a->values.size())) return;
  // The range was checked to lie inside the array, so the copy never reads past its end; values
  // must have room for range.length pointers.
  std::copy_n(a->values.begin() + range.location, range.length, values);
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || !RangeInside(range, a->values.size())) return 0;
  CFIndex n = 0;
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    if (a->Same(a->values[(size_t)i], value)) ++n;
  return n;
}

// Goes through the first-index search, so an invalid range gives false.
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
  return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || !RangeInside(range, a->values.size())) return kCFNotFound;
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    if (a->Same(a->values[(size_t)i], value)) return i;
  return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || !RangeInside(range, a->values.size())) return kCFNotFound;
  // Walks backwards from the last index in the range. Example: {2,3} checks indices 4, 3, then 2.
  // An empty range starts at location - 1 and stops at once.
  for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
    if (a->Same(a->values[(size_t)i], value)) return i;
  return kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
  const __CFArray* a = AsArray(theArray);
  if (a == nullptr || applier == nullptr || !RangeInside(range, a->values.size())) return;
  // A snapshot, so that an applier that changes the array cannot make us read
  // past its end.
  std::vector<const void*> snapshot(a->values.begin() + range.location,
                                    a->values.begin() + range.location + range.length);
  // The applier sees the values as they were when the call began; changes it makes to the array do
  // not change which values are visited.
  for (const void* v : snapshot) applier(v, context);
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr) return;
  a->values.push_back(a->Keep(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  __CFArray* a = AsMutable(theArray);
  // idx may equal the count, which appends.
  if (a == nullptr || idx < 0 || (size_t)idx > a->values.size()) return;
  a->values.insert(a->values.begin() + idx, a->Keep(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr || idx < 0 || (size_t)idx > a->values.size()) return;
  if ((size_t)idx == a->values.size()) {
    a->values.push_back(a->Keep(value));
    return;
  }
  // Retains the new value before releasing the old one, so setting a slot to the value it already
  // holds never releases it in between.
  const void* kept = a->Keep(value);
  const void* old = a->values[(size_t)idx];
  a->values[(size_t)idx] = kept;
  a->Drop(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr || idx < 0 || (size_t)idx >= a->values.size()) return;
  const void* old = a->values[(size_t)idx];
  // Erases before releasing, so the array no longer holds the value when its release callback
  // runs.
  a->values.erase(a->values.begin() + idx);
  a->Drop(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr) return;
  std::vector<const void*> old;
  old.swap(a->values);
  for (const void* v : old) a->Drop(v);
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues,
                          CFIndex newCount) {
  __CFArray* a = AsMutable(theArray);
  // A bad range or count rejects the whole call, and nothing is replaced.
  if (a == nullptr || !RangeInside(range, a->values.size()) || newCount < 0 ||
      (newValues == nullptr && newCount > 0))
    return;
  std::vector<const void*> added;
  added.reserve((size_t)newCount);
  // New values are retained before the replaced ones are released, so a value both in newValues
  // and in the range survives.
  for (CFIndex i = 0; i < newCount; ++i) added.push_back(a->Keep(newValues[i]));
  std::vector<const void*> old(a->values.begin() + range.location,
                               a->values.begin() + range.location + range.length);
  auto first = a->values.begin() + range.location;
  a->values.erase(first, first + range.length);
  // Example: [a,b,c,d] with range {1,2} and new values [x] becomes [a,x,d]; range {4,0} with new
  // values appends them.
  a->values.insert(a->values.begin() + range.location, added.begin(), added.end());
  for (const void* v : old) a->Drop(v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr || idx1 < 0 || idx2 < 0 || (size_t)idx1 >= a->values.size() ||
      (size_t)idx2 >= a->values.size())
    return;
  // Only the stored pointers move, so no retain or release is needed; equal indices leave the
  // array unchanged.
  std::swap(a->values[(size_t)idx1], a->values[(size_t)idx2]);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
  __CFArray* a = AsMutable(theArray);
  const __CFArray* other = AsArray(otherArray);
  if (a == nullptr || other == nullptr || !RangeInside(otherRange, other->values.size())) return;
  // Copy first: the other array may be this one.
  std::vector<const void*> src(other->values.begin() + otherRange.location,
                               other->values.begin() + otherRange.location + otherRange.length);
  // Each appended value is retained with this array's callbacks, not the other array's.
  for (const void* v : src) a->values.push_back(a->Keep(v));
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator,
                       void* context) {
  __CFArray* a = AsMutable(theArray);
  if (a == nullptr || comparator == nullptr || !RangeInside(range, a->values.size())) return;
  std::stable_sort(a->values.begin() + range.location,
                   a->values.begin() + range.location + range.length,
                   [&](const void* x, const void* y) {
                     // Only kCFCompareLessThan counts as less, so values the comparator rates
                     // equal or greater keep their relative order under the stable sort.
                     return comparator(x, y, context) == kCFCompareLessThan;
                   });
}
