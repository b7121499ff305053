// CFDate: an absolute time in seconds since 2001-01-01 00:00:00 GMT.
#include "CoreFoundation/CFDate.h"

#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "CoreFoundation/CFRuntime.h"

// Holds one CFAbsoluteTime. equal compares the doubles directly, so by this method a NaN time is
// unequal to every date.
struct __CFDate : __CFObject {
  CFAbsoluteTime at = 0;
  CFTypeID typeID() const override { return kZKICFTypeDate; }
  bool equal(const __CFObject* other) const override {
    return at == static_cast<const __CFDate*>(other)->at;
  }
  CFHashCode hash() const override {
    double whole = std::trunc(at);
    // Whole-second times within long long range hash to their integer value; for example, 60.0
    // hashes to 60. Both 0.0 and -0.0 take this path and hash to 0, which agrees with their
    // comparing equal. Any other time hashes by its bit pattern.
    if (whole == at && std::fabs(at) < 9.0e18) return (CFHashCode)(long long)at;
    UInt64 bits;
    memcpy(&bits, &at, sizeof bits);
    return (CFHashCode)bits;
  }
  // "2001-01-01 00:00:00 +0000"
  std::string describe() const override {
    // The shift to Unix time happens before flooring, so fractional times round down, including
    // those before either epoch. For example, at 0 gives 978307200, printed as 2001-01-01 00:00:00
    // +0000.
    double unix = std::floor(at + kCFAbsoluteTimeIntervalSince1970);
    // The negated test also rejects NaN, along with magnitudes too large to hand to time_t and
    // gmtime_r.
    if (!(std::fabs(unix) < 1.0e15)) return "<CFDate>";
    time_t t = (time_t)unix;
    struct tm tm;
    gmtime_r(&t, &tm);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
  }
};

namespace {
const __CFDate* AsDate(CFDateRef d) { return static_cast<const __CFDate*>(ZKICFObjectOfType(d, kZKICFTypeDate)); }
}  // namespace

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // The whole seconds are moved from the Unix epoch to 2001 first, then the nanoseconds are added
  // as a fraction of a second.
  return (double)ts.tv_sec - kCFAbsoluteTimeIntervalSince1970 + (double)ts.tv_nsec * 1.0e-9;
}

CFTypeID CFDateGetTypeID(void) { return kZKICFTypeDate; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
  __CFDate* d = new __CFDate;
  d->at = at;
  return d;
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
  const __CFDate* d = AsDate(theDate);
  // When AsDate gives null, the time reads as 0.0, which is the 2001 reference date itself.
  return d ? d->at : 0.0;
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) {
  return CFDateGetAbsoluteTime(theDate) - CFDateGetAbsoluteTime(otherDate);
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) {
  double a = CFDateGetAbsoluteTime(theDate), b = CFDateGetAbsoluteTime(otherDate);
  // A NaN on either side fails both tests and reports kCFCompareEqualTo.
  return a < b ? kCFCompareLessThan : (a > b ? kCFCompareGreaterThan : kCFCompareEqualTo);
}
