// Points in time as seconds since 1 January 2001 00:00:00 GMT.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

// Seconds between 1970-01-01 and 2001-01-01 (the Unix epoch to ours).
#define kCFAbsoluteTimeIntervalSince1970 978307200.0
// Seconds between 1904-01-01 and 2001-01-01.
#define kCFAbsoluteTimeIntervalSince1904 3061152000.0

ZKI_EXTERN_C_BEGIN

ZKI_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
ZKI_EXPORT CFTypeID CFDateGetTypeID(void);
ZKI_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
ZKI_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
ZKI_EXPORT CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
ZKI_EXPORT CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);

ZKI_EXTERN_C_END
