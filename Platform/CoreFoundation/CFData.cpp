// Byte buffers. Every buffer owns a copy of its bytes; the mutable calls do
// nothing on an immutable buffer or with a range outside the buffer.
#include "CoreFoundation/CFData.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreFoundation/CFRuntime.h"

// Each buffer keeps its bytes in its own vector. isMutable is fixed at creation and every change
// goes through AsMutable, which checks it.
struct __CFData : __CFObject {
  std::vector<UInt8> bytes;
  bool isMutable = false;

  CFTypeID typeID() const override { return kZKICFTypeData; }
  // Two buffers are equal when they hold the same bytes in the same order, whatever their
  // mutability.
  bool equal(const __CFObject* other) const override {
    return bytes == static_cast<const __CFData*>(other)->bytes;
  }
  CFHashCode hash() const override {
    // FNV-1a over at most the first 80 bytes, mixed with the length.
    CFHashCode h = 1469598103934665603ULL ^ (CFHashCode)bytes.size();
    // Capping the loop at 80 bytes bounds the cost for large buffers. Because the length is mixed
    // in, buffers collide only when they have the same length and differ after byte 80.
    size_t n = bytes.size() < 80 ? bytes.size() : 80;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
    return h;
  }
  std::string describe() const override {
    std::string out = "<CFData length=" + std::to_string(bytes.size()) + "> {";
    static const char kHex[] = "0123456789abcdef";
    // At most 64 bytes are printed, as two lowercase hex digits each. For example, bytes {0x0a,
    // 0xff} give "<CFData length=2> {0aff}", and a longer buffer ends with "..." before the brace.
    size_t n = bytes.size() < 64 ? bytes.size() : 64;
    for (size_t i = 0; i < n; ++i) {
      out += kHex[bytes[i] >> 4];
      out += kHex[bytes[i] & 15];
    }
    if (n < bytes.size()) out += "...";
    out += "}";
    return out;
  }
};

namespace {

// Callers treat a null result as "not a buffer" and fall back to a no-op, a null pointer or a zero
// length.
const __CFData* AsData(CFDataRef d) {
  return static_cast<const __CFData*>(ZKICFObjectOfType(d, kZKICFTypeData));
}

// A writable object comes back only for buffers created mutable. An immutable buffer gives null,
// so every mutator returns early.
__CFData* AsMutable(CFMutableDataRef d) {
  const __CFData* data = AsData(d);
  return (data && data->isMutable) ? const_cast<__CFData*>(data) : nullptr;
}

// This checks that location + length ≤ size without forming the sum, so a huge length cannot
// overflow. With size 10, {8,2} passes, {8,3} fails, and {10,0} passes as an empty range at the
// end.
bool RangeInside(CFRange r, size_t size) {
  return r.location >= 0 && r.length >= 0 && (size_t)r.location <= size &&
         (size_t)r.length <= size - (size_t)r.location;
}

// Never null, so that memcpy and friends may take it for an empty buffer.
UInt8 gEmpty[1];

// A negative length, or null bytes with a positive length, gives null. Null bytes with length 0
// make an empty buffer.
__CFData* NewData(const UInt8* bytes, CFIndex length, bool isMutable) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  __CFData* d = new __CFData;
  if (length > 0) d->bytes.assign(bytes, bytes + length);
  d->isMutable = isMutable;
  return d;
}

}  // namespace

CFTypeID CFDataGetTypeID(void) { return kZKICFTypeData; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  return NewData(bytes, length, false);
}

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
  CFDataRef d = NewData(bytes, length, false);
  // The bytes were copied: hand them back now, as the deallocator asks.
  if (bytes != nullptr && bytesDeallocator != kCFAllocatorNull) free(const_cast<UInt8*>(bytes));
  return d;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
  const __CFData* d = AsData(theData);
  if (d == nullptr) return nullptr;
  return NewData(d->bytes.data(), (CFIndex)d->bytes.size(), false);
}

// capacity is only checked for sign; the buffer always starts empty.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  if (capacity < 0) return nullptr;
  return NewData(nullptr, 0, true);
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef theData) {
  const __CFData* d = AsData(theData);
  if (d == nullptr || capacity < 0) return nullptr;
  return NewData(d->bytes.data(), (CFIndex)d->bytes.size(), true);
}

CFIndex CFDataGetLength(CFDataRef theData) {
  const __CFData* d = AsData(theData);
  return d ? (CFIndex)d->bytes.size() : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  const __CFData* d = AsData(theData);
  if (d == nullptr) return nullptr;
  return d->bytes.empty() ? gEmpty : d->bytes.data();
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  __CFData* d = AsMutable(theData);
  if (d == nullptr) return nullptr;
  return d->bytes.empty() ? gEmpty : d->bytes.data();
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  const __CFData* d = AsData(theData);
  if (d == nullptr || buffer == nullptr || !RangeInside(range, d->bytes.size())) return;
  // A zero-length copy is skipped, so memcpy is never handed the data pointer of an empty vector.
  if (range.length > 0) memcpy(buffer, d->bytes.data() + range.location, (size_t)range.length);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  __CFData* d = AsMutable(theData);
  if (d == nullptr || length < 0) return;
  // Shrinking truncates from the end; growing appends zero bytes.
  d->bytes.resize((size_t)length, 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
  __CFData* d = AsMutable(theData);
  if (d == nullptr || extraLength < 0) return;
  d->bytes.resize(d->bytes.size() + (size_t)extraLength, 0);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  __CFData* d = AsMutable(theData);
  // A length of zero or less, or null bytes, is a silent no-op.
  if (d == nullptr || length <= 0 || bytes == nullptr) return;
  // The source may lie inside the buffer itself: copy it out first.
  std::vector<UInt8> copy(bytes, bytes + length);
  d->bytes.insert(d->bytes.end(), copy.begin(), copy.end());
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) {
  __CFData* d = AsMutable(theData);
  if (d == nullptr || !RangeInside(range, d->bytes.size()) || newLength < 0 ||
      (newBytes == nullptr && newLength > 0))
    return;
  // The replacement is copied before the erase because newBytes may point into this buffer, and
  // the erase would shift those bytes. For example, size 10 with range {2,3} and newLength 5 gives
  // size 12.
  std::vector<UInt8> copy;
  if (newLength > 0) copy.assign(newBytes, newBytes + newLength);
  auto first = d->bytes.begin() + range.location;
  d->bytes.erase(first, first + range.length);
  d->bytes.insert(d->bytes.begin() + range.location, copy.begin(), copy.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
  // Deleting means replacing the range with nothing. The null pointer passes the check in
  // ReplaceBytes because newLength is 0.
  CFDataReplaceBytes(theData, range, nullptr, 0);
}
