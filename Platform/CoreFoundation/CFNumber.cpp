// CFNumber and CFBoolean.
//
// A number keeps either a 64-bit integer or a double together with its
// fixed-width type. Numbers of different types compare by value, and equal
// values hash alike, so 3 as SInt32 and 3.0 as Float64 are the same
// dictionary key.
#include "CoreFoundation/CFNumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CoreFoundation/CFRuntime.h"

namespace {

// 2^63 as a double: integers are in range when -2^63 <= d < 2^63.
constexpr double kTwo63 = 9223372036854775808.0;

// Only the two canonical float types are tested, so callers pass a type already run through
// Canonical, as the stored type always is.
bool IsFloatType(CFNumberType t) { return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type; }

// The fixed-width type a given type is kept as; 0 for an unknown type.
CFNumberType Canonical(CFNumberType t) {
  // Each alias folds onto the fixed-width type of its size, so kCFNumberIntType and
  // kCFNumberSInt32Type give the same stored type; returning 0 lets CFNumberCreate and
  // CFNumberGetValue reject an unknown type with one test.
  switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: return kCFNumberSInt64Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: return kCFNumberFloat64Type;
    default: return 0;
  }
}

// Takes a canonical type; anything not listed, SInt64 and Float64 included, counts as 8 bytes.
CFIndex ByteSize(CFNumberType canonical) {
  switch (canonical) {
    case kCFNumberSInt8Type: return 1;
    case kCFNumberSInt16Type: return 2;
    case kCFNumberSInt32Type:
    case kCFNumberFloat32Type: return 4;
    default: return 8;
  }
}

// Three-way comparison of an integer with a double, exact for every pair.
int CompareIntDouble(SInt64 i, double d) {
  // Values at or beyond 2^63 in size are settled before the cast to SInt64, which could not hold
  // them; inside that range the integer parts decide first.
  if (std::isnan(d)) return -1;  // NaN sorts above every integer
  if (d >= kTwo63) return -1;
  if (d < -kTwo63) return 1;
  double whole = std::trunc(d);
  SInt64 di = (SInt64)whole;
  if (i != di) return i < di ? -1 : 1;
  if (d == whole) return 0;
  // Example: i = 3, d = 3.5 gives whole 3, equal integer parts, d above whole, so -1 (3 < 3.5); i
  // = -3, d = -3.5 truncates to -3 and d below whole gives 1.
  return d > whole ? -1 : 1;  // same integer part: the fraction decides
}

}  // namespace

// type is always canonical; only one of i and d holds the value, the one isFloat selects.
struct __CFNumber : __CFObject {
  CFNumberType type;  // canonical
  SInt64 i = 0;       // integer types
  double d = 0;       // floating types

  CFTypeID typeID() const override { return kZKICFTypeNumber; }
  bool isFloat() const { return IsFloatType(type); }

  int compare(const __CFNumber* o) const {
    // Two integers compare as SInt64 without going through double, which would round values above
    // 2^53 and could call distinct numbers equal.
    if (!isFloat() && !o->isFloat()) return i == o->i ? 0 : (i < o->i ? -1 : 1);
    if (isFloat() && o->isFloat()) {
      // NaN equals NaN and sorts above every other float here, so equal and compare agree on a
      // single order.
      if (std::isnan(d) || std::isnan(o->d)) {
        if (std::isnan(d) && std::isnan(o->d)) return 0;
        return std::isnan(d) ? 1 : -1;
      }
      return d == o->d ? 0 : (d < o->d ? -1 : 1);
    }
    // CompareIntDouble compares an integer with a double, so its sign is flipped when this number
    // is the floating one.
    return isFloat() ? -CompareIntDouble(o->i, d) : CompareIntDouble(i, o->d);
  }
  bool equal(const __CFObject* other) const override {
    return compare(static_cast<const __CFNumber*>(other)) == 0;
  }
  CFHashCode hash() const override {
    // An integral double inside the SInt64 range hashes as that integer, so 3 and 3.0, which
    // compare equal, hash alike; -0.0 truncates to 0 and hashes as 0 too.
    if (!isFloat()) return (CFHashCode)i;
    if (std::isfinite(d) && d == std::trunc(d) && d >= -kTwo63 && d < kTwo63) return (CFHashCode)(SInt64)d;
    UInt64 bits;
    memcpy(&bits, &d, sizeof bits);
    // Other doubles hash from their bit pattern multiplied by a fixed odd constant.
    return (CFHashCode)(bits * 0x9E3779B97F4A7C15ULL);
  }
  std::string describe() const override {
    char buf[64];
    if (!isFloat()) {
      snprintf(buf, sizeof buf, "%lld", (long long)i);
    } else {
      // Shortest text that reads back as the same value.
      snprintf(buf, sizeof buf, "%.15g", d);
      // Example: 0.1 prints as 0.1 at 15 digits and reads back equal; a value that does not read
      // back is printed again with 17 digits, enough for any double.
      if (strtod(buf, nullptr) != d) snprintf(buf, sizeof buf, "%.17g", d);
    }
    return buf;
  }
};

struct __CFBoolean : __CFObject {
  bool value;
  constexpr explicit __CFBoolean(bool v) : value(v) {}
  CFTypeID typeID() const override { return kZKICFTypeBoolean; }
  CFHashCode hash() const override { return value ? 1 : 0; }
  std::string describe() const override { return value ? "true" : "false"; }
  // kCFBooleanTrue and kCFBooleanFalse point into these static objects, and this reports them as
  // never to be freed.
  bool immortal() const override { return true; }
};

namespace {
ZKIImmortal<__CFBoolean> gTrue(true);
ZKIImmortal<__CFBoolean> gFalse(false);

const __CFNumber* AsNumber(CFNumberRef n) {
  return static_cast<const __CFNumber*>(ZKICFObjectOfType(n, kZKICFTypeNumber));
}

template <typename T>
void Store(void* valuePtr, T v) {
  // memcpy writes through valuePtr without needing alignment; T, fixed by the cast at the call
  // site, sets how many bytes are written.
  memcpy(valuePtr, &v, sizeof v);
}

// Converts a double to an integer type of `bits` bits: truncation towards
// zero, saturated; exact tells whether nothing was lost.
SInt64 DoubleToInt(double d, int bits, bool& exact) {
  // Example with bits 32: hi is 2^31, 1e10 saturates to 2^31 - 1, -3.7 becomes -3, both with exact
  // false; for 64 bits (SInt64)hi cannot be formed, so the limits are named directly.
  const double hi = std::ldexp(1.0, bits - 1);  // 2^(bits-1)
  if (std::isnan(d)) {
    exact = false;
    return 0;
  }
  if (d >= hi) {
    exact = false;
    return bits == 64 ? INT64_MAX : (SInt64)hi - 1;
  }
  if (d < -hi) {
    exact = false;
    return bits == 64 ? INT64_MIN : -(SInt64)hi;
  }
  double t = std::trunc(d);
  exact = t == d;
  return (SInt64)t;
}

}  // namespace

const CFBooleanRef kCFBooleanTrue = &gTrue.value;
const CFBooleanRef kCFBooleanFalse = &gFalse.value;

CFTypeID CFNumberGetTypeID(void) { return kZKICFTypeNumber; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  // c becomes the stored type while theType decides how many bytes are read: kCFNumberIntType
  // reads sizeof(int), kCFNumberLongType sizeof(long).
  CFNumberType c = Canonical(theType);
  if (c == 0 || valuePtr == nullptr) return nullptr;
  __CFNumber* n = new __CFNumber;
  n->type = c;
  switch (theType) {
    case kCFNumberSInt8Type: { SInt8 v; memcpy(&v, valuePtr, 1); n->i = v; break; }
    // A char is read back through SInt8 so the sign is the same whether plain char is signed or
    // not.
    case kCFNumberCharType: { char v; memcpy(&v, valuePtr, 1); n->i = (SInt8)v; break; }
    case kCFNumberSInt16Type: { SInt16 v; memcpy(&v, valuePtr, 2); n->i = v; break; }
    case kCFNumberShortType: { short v; memcpy(&v, valuePtr, sizeof v); n->i = v; break; }
    case kCFNumberSInt32Type: { SInt32 v; memcpy(&v, valuePtr, 4); n->i = v; break; }
    case kCFNumberIntType: { int v; memcpy(&v, valuePtr, sizeof v); n->i = v; break; }
    case kCFNumberSInt64Type: { SInt64 v; memcpy(&v, valuePtr, 8); n->i = v; break; }
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: { long v; memcpy(&v, valuePtr, sizeof v); n->i = v; break; }
    case kCFNumberLongLongType: { long long v; memcpy(&v, valuePtr, sizeof v); n->i = v; break; }
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: { float v; memcpy(&v, valuePtr, sizeof v); n->d = v; break; }
    // Reached only by Float64, Double and CGFloat, since Canonical has already rejected unknown
    // types, so reading a double is right for each.
    default: { double v; memcpy(&v, valuePtr, sizeof v); n->d = v; break; }
  }
  return n;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  const __CFNumber* n = AsNumber(number);
  return n ? n->type : 0;
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
  const __CFNumber* n = AsNumber(number);
  return n ? ByteSize(n->type) : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  const __CFNumber* n = AsNumber(number);
  return n ? n->isFloat() : false;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  const __CFNumber* n = AsNumber(number);
  CFNumberType target = Canonical(theType);
  if (n == nullptr || target == 0 || valuePtr == nullptr) return false;

  if (IsFloatType(target)) {
    // An integer goes through double and counts as exact only if it compares equal afterwards:
    // 2^53 + 1 rounds to 2^53 and reports false.
    double d = n->isFloat() ? n->d : (double)n->i;
    bool exact = n->isFloat() || CompareIntDouble(n->i, d) == 0;
    if (target == kCFNumberFloat32Type) {
      float f = (float)d;
      // NaN never equals itself, so it is kept out of the round-trip test and a NaN narrowed to
      // float still counts as exact.
      exact = exact && (std::isnan(d) || (double)f == d);
      Store(valuePtr, f);
    } else {
      Store(valuePtr, d);
    }
    return exact;
  }

  // 8, 16, 32 or 64 bits, from the canonical target width.
  const int bits = (int)ByteSize(target) * 8;
  SInt64 v;
  bool exact = true;
  if (n->isFloat()) {
    v = DoubleToInt(n->d, bits, exact);
  } else {
    v = n->i;
    if (bits < 64) {
      // Example: 300 into SInt8 has range -128 to 127, so exact is false, and the cast below
      // stores 44.
      const SInt64 lo = -((SInt64)1 << (bits - 1)), hi = ((SInt64)1 << (bits - 1)) - 1;
      exact = v >= lo && v <= hi;
    }
  }
  // Narrowing keeps the low bits (two's complement), as a C cast does.
  switch (theType) {
    case kCFNumberSInt8Type: Store(valuePtr, (SInt8)v); break;
    case kCFNumberCharType: Store(valuePtr, (char)v); break;
    case kCFNumberSInt16Type: Store(valuePtr, (SInt16)v); break;
    case kCFNumberShortType: Store(valuePtr, (short)v); break;
    case kCFNumberSInt32Type: Store(valuePtr, (SInt32)v); break;
    case kCFNumberIntType: Store(valuePtr, (int)v); break;
    case kCFNumberLongLongType: Store(valuePtr, (long long)v); break;
    case kCFNumberSInt64Type: Store(valuePtr, (SInt64)v); break;
    // Reached by Long, CFIndex and NSInteger, all written as long; float targets returned earlier.
    default: Store(valuePtr, (long)v); break;
  }
  return exact;
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
  const __CFNumber* a = AsNumber(number);
  const __CFNumber* b = AsNumber(otherNumber);
  if (a == nullptr || b == nullptr) {
    // A missing number sorts below any number, and two missing ones are equal.
    if (a == b) return kCFCompareEqualTo;
    return a == nullptr ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  int r = a->compare(b);
  return r < 0 ? kCFCompareLessThan : (r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFTypeID CFBooleanGetTypeID(void) { return kZKICFTypeBoolean; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  const __CFObject* o = ZKICFObjectOfType(boolean, kZKICFTypeBoolean);
  // Anything that is not a boolean reads as false.
  return o ? static_cast<const __CFBoolean*>(o)->value : false;
}
