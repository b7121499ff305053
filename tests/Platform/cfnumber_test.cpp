// CFNumber, CFBoolean and CFDate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFRuntime.h"

namespace {

// Passes the address of value to CFNumberCreate, so T must match the size that type reads; it
// holds the created reference and releases it only if creation succeeded.
struct Num {
  CFNumberRef n;
  template <typename T>
  Num(CFNumberType type, T value) : n(CFNumberCreate(nullptr, type, &value)) {}
  ~Num() {
    if (n) CFRelease(n);
  }
  Num(const Num&) = delete;
  Num& operator=(const Num&) = delete;
};

TEST(CFNumber, EveryTypeRoundTripsAndReportsItsKind) {
  {
    Num n(kCFNumberSInt16Type, (SInt16)-12345);
    SInt16 v = 0;
    EXPECT_TRUE(CFNumberGetValue(n.n, kCFNumberSInt16Type, &v));
    EXPECT_EQ(v, -12345);
    EXPECT_EQ(CFNumberGetType(n.n), kCFNumberSInt16Type);
  }
  {
    // kCFNumberIntType is reported as SInt32, and reading it into SInt64 loses nothing, so the
    // call returns true.
    Num n(kCFNumberIntType, (int)-7);
    EXPECT_EQ(CFNumberGetType(n.n), kCFNumberSInt32Type);
    SInt64 v = 0;
    EXPECT_TRUE(CFNumberGetValue(n.n, kCFNumberSInt64Type, &v));
    EXPECT_EQ(v, -7);
  }
  {
    // Pointer-width values keep all 64 bits.
    long big = 0x123456789ABL;
    // kCFNumberLongType is reported as SInt64 with 8 bytes, and reading it as CFIndex gives back
    // the full value.
    Num n(kCFNumberLongType, big);
    EXPECT_EQ(CFNumberGetType(n.n), kCFNumberSInt64Type);
    EXPECT_EQ(CFNumberGetByteSize(n.n), 8);
    CFIndex idx = 0;
    EXPECT_TRUE(CFNumberGetValue(n.n, kCFNumberCFIndexType, &idx));
    EXPECT_EQ(idx, big);
    // A pointer stored through a long comes back unchanged.
    void* p = reinterpret_cast<void*>(0x7FFF12345678ULL);
    Num ptr(kCFNumberLongType, reinterpret_cast<long>(p));
    long back = 0;
    EXPECT_TRUE(CFNumberGetValue(ptr.n, kCFNumberLongType, &back));
    EXPECT_EQ(reinterpret_cast<void*>(back), p);
  }
  {
    // A float is reported as Float32; widening 0.25 to double is exact, so the call returns true.
    Num n(kCFNumberFloatType, 0.25f);
    EXPECT_EQ(CFNumberGetType(n.n), kCFNumberFloat32Type);
    EXPECT_TRUE(CFNumberIsFloatType(n.n));
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n.n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 0.25);
  }
  {
    Num n(kCFNumberDoubleType, 1.5);
    EXPECT_EQ(CFNumberGetType(n.n), kCFNumberFloat64Type);
    EXPECT_EQ(CFNumberGetTypeID(), CFGetTypeID(n.n));
  }
  // A null value pointer or the unknown type 99 gives no number.
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
  int x = 1;
  EXPECT_EQ(CFNumberCreate(nullptr, 99, &x), nullptr);
}

TEST(CFNumber, LossyConversionsReturnFalseButStoreTheValue) {
  {
    Num n(kCFNumberSInt64Type, (SInt64)300);
    SInt8 v = 0;
    // 300 does not fit in SInt8; its low 8 bits are 300 - 256 = 44.
    EXPECT_FALSE(CFNumberGetValue(n.n, kCFNumberSInt8Type, &v));
    EXPECT_EQ(v, 44);  // low bits, as a C cast
    SInt16 w = 0;
    EXPECT_TRUE(CFNumberGetValue(n.n, kCFNumberSInt16Type, &w));
    EXPECT_EQ(w, 300);
  }
  {
    // 0x100000005 exceeds SInt32, and its low 32 bits give 5.
    Num n(kCFNumberLongType, 0x100000005L);
    SInt32 v = 0;
    EXPECT_FALSE(CFNumberGetValue(n.n, kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, 5);
  }
  {
    // Double to integer truncates toward zero (3.7 to 3, -3.7 to -3) and reports loss; 1e20
    // saturates at INT32_MAX or INT64_MAX, while -42.0 converts exactly and returns true.
    Num n(kCFNumberDoubleType, 3.7);
    SInt32 v = 0;
    EXPECT_FALSE(CFNumberGetValue(n.n, kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, 3);
    Num neg(kCFNumberDoubleType, -3.7);
    EXPECT_FALSE(CFNumberGetValue(neg.n, kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, -3);
    Num huge(kCFNumberDoubleType, 1e20);
    EXPECT_FALSE(CFNumberGetValue(huge.n, kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, INT32_MAX);
    SInt64 w = 0;
    EXPECT_FALSE(CFNumberGetValue(huge.n, kCFNumberSInt64Type, &w));
    EXPECT_EQ(w, INT64_MAX);
    Num whole(kCFNumberDoubleType, -42.0);
    EXPECT_TRUE(CFNumberGetValue(whole.n, kCFNumberSInt32Type, &v));
    EXPECT_EQ(v, -42);
  }
  {
    // 0.1 has no exact float, so the nearest one is stored and false returned; 0.5 is exact.
    Num n(kCFNumberDoubleType, 0.1);
    float f = 0;
    EXPECT_FALSE(CFNumberGetValue(n.n, kCFNumberFloat32Type, &f));
    EXPECT_FLOAT_EQ(f, 0.1f);
    Num half(kCFNumberDoubleType, 0.5);
    EXPECT_TRUE(CFNumberGetValue(half.n, kCFNumberFloatType, &f));
  }
  {
    // 2^53 + 1 cannot be held exactly by a double, so false; 123456 converts exactly.
    Num n(kCFNumberSInt64Type, (SInt64)((1LL << 53) + 1));
    double d = 0;
    EXPECT_FALSE(CFNumberGetValue(n.n, kCFNumberFloat64Type, &d));
    Num small(kCFNumberSInt32Type, (SInt32)123456);
    EXPECT_TRUE(CFNumberGetValue(small.n, kCFNumberFloat64Type, &d));
    EXPECT_EQ(d, 123456.0);
  }
}

// Numbers compare by value across types: SInt32 3 equals double 3.0 and hashes the same.
TEST(CFNumber, CompareEqualAndHashAcrossTypes) {
  Num i3(kCFNumberSInt32Type, (SInt32)3);
  Num d3(kCFNumberDoubleType, 3.0);
  Num d35(kCFNumberDoubleType, 3.5);
  Num big(kCFNumberSInt64Type, (SInt64)INT64_MAX);
  Num two63(kCFNumberDoubleType, 9223372036854775808.0);
  Num negbig(kCFNumberSInt64Type, (SInt64)INT64_MIN);
  EXPECT_TRUE(CFEqual(i3.n, d3.n));
  EXPECT_EQ(CFHash(i3.n), CFHash(d3.n));
  EXPECT_FALSE(CFEqual(i3.n, d35.n));
  EXPECT_EQ(CFNumberCompare(i3.n, d35.n, nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFNumberCompare(d35.n, i3.n, nullptr), kCFCompareGreaterThan);
  // Converting INT64_MAX to double rounds to 2^63 and would compare equal, so LessThan requires a
  // comparison that keeps the full integer.
  EXPECT_EQ(CFNumberCompare(big.n, two63.n, nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFNumberCompare(negbig.n, i3.n, nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFNumberCompare(d3.n, i3.n, nullptr), kCFCompareEqualTo);
}

TEST(CFBoolean, ConstantsAreImmortalAndDistinct) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  // Three extra releases leave the constant usable, and ZKICFDescribe renders false as "false".
  for (int i = 0; i < 3; ++i) CFRelease(kCFBooleanTrue);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_EQ(ZKICFDescribe(kCFBooleanFalse), "false");
  int one = 1;
  Num n(kCFNumberIntType, one);
  // Number 1 and kCFBooleanTrue are of different types, so they are not equal.
  EXPECT_FALSE(CFEqual(n.n, kCFBooleanTrue));
}

TEST(CFDate, AbsoluteTimeAndDates) {
  const double now = CFAbsoluteTimeGetCurrent();
  // The current absolute time must stay within 5 seconds of the Unix clock shifted by this fixed
  // offset.
  const double expected = (double)time(nullptr) - 978307200.0;
  EXPECT_NEAR(now, expected, 5.0);
  // Two dates with the same time are equal with equal hashes; 86400.5 is one day and half a second
  // past the reference, described as midnight of the next day in UTC with the fraction dropped.
  CFDateRef d = CFDateCreate(nullptr, 86400.5);
  CFDateRef same = CFDateCreate(nullptr, 86400.5);
  EXPECT_EQ(CFDateGetAbsoluteTime(d), 86400.5);
  EXPECT_TRUE(CFEqual(d, same));
  EXPECT_EQ(CFHash(d), CFHash(same));
  EXPECT_EQ(CFGetTypeID(d), CFDateGetTypeID());
  EXPECT_EQ(ZKICFDescribe(d), "2001-01-02 00:00:00 +0000");
  // Both dates came from Create and have no wrapper, so they are released by hand.
  CFRelease(d);
  CFRelease(same);
}

}  // namespace
