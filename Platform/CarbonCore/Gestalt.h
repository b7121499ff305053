// Gestalt: process-wide values under four-character selectors.
//
// Values are pointer-width (intptr_t), so a selector may hold an address
// (the shared-model list of the panes does). The numeric form
// Gestalt(selector, SInt32*) answers only values that fit in 32 bits (any
// value from INT32_MIN to UINT32_MAX, the latter taken as their bit pattern)
// and returns paramErr for a wider value, such as an address, leaving
// *response untouched. In C++ the overload Gestalt(selector, intptr_t*)
// (and so `long*` on this platform) gives the full value.
//
// Preset selectors: 'sysv' = the system version, 0x1049 unless changed by
// ZKISetSystemVersion. All calls are thread-safe.
#pragma once

#include <stdint.h>

#include "CarbonCore/MacTypes.h"

typedef intptr_t ZKIGestaltValue;

enum { gestaltSystemVersion = ZKI_FOURCC('s', 'y', 's', 'v') };
// gestaltUndefSelectorErr (-5551) and gestaltDupSelectorErr (-5552) are in
// MacTypes.h.
enum { gestaltLocationErr = -5553 };

ZKI_EXTERN_C_BEGIN

// gestaltUndefSelectorErr when not defined; paramErr for a null response or
// a value that does not fit in 32 bits.
ZKI_EXPORT OSErr Gestalt(OSType selector, SInt32* response);
// The full pointer-width value.
ZKI_EXPORT OSErr ZKIGestaltGetValue(OSType selector, intptr_t* response);
// Defines a new selector; gestaltDupSelectorErr when it exists.
ZKI_EXPORT OSErr NewGestaltValue(OSType selector, intptr_t newValue);
// Changes an existing selector; gestaltUndefSelectorErr when it does not
// exist.
ZKI_EXPORT OSErr ReplaceGestaltValue(OSType selector, intptr_t replacementValue);
// Defines or changes.
ZKI_EXPORT OSErr SetGestaltValue(OSType selector, intptr_t newValue);
// gestaltUndefSelectorErr when it does not exist.
ZKI_EXPORT OSErr DeleteGestaltValue(OSType selector);

// Test and host hook: the value of 'sysv'.
ZKI_EXPORT void ZKISetSystemVersion(SInt32 version);

ZKI_EXTERN_C_END

#ifdef __cplusplus
inline OSErr Gestalt(OSType selector, intptr_t* response) { return ZKIGestaltGetValue(selector, response); }
#endif
