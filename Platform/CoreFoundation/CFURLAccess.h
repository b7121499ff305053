// Reading and writing the data a file URL names.
#pragma once

#include "CoreFoundation/CFBase.h"

enum CFURLError : SInt32 {
  kCFURLUnknownError = -10,
  kCFURLUnknownSchemeError = -11,
  kCFURLResourceNotFoundError = -12,
  kCFURLResourceAccessViolationError = -13,
  kCFURLRemoteHostUnavailableError = -14,
  kCFURLImproperArgumentsError = -15,
  kCFURLUnknownPropertyKeyError = -16,
  kCFURLPropertyKeyUnavailableError = -17,
  kCFURLTimeoutError = -18
};

ZKI_EXTERN_C_BEGIN
// Reads the whole file a file URL names into *resourceData (the caller
// releases it). properties, when not NULL, receives NULL: no properties are
// supported. On failure returns false, sets *resourceData to NULL and
// *errorCode (when not NULL) to one of the CFURLError values; on success
// *errorCode is 0.
ZKI_EXPORT Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url,
                                                            CFDataRef* resourceData,
                                                            CFDictionaryRef* properties,
                                                            CFArrayRef desiredProperties,
                                                            SInt32* errorCode);
// Writes the data to the file a file URL names, replacing it as a whole (a
// temporary file beside it is renamed over it, so a failed write leaves the old
// file). A directory URL with NULL data creates the directory. properties are
// ignored.
ZKI_EXPORT Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                                         CFDictionaryRef propertiesToWrite,
                                                         SInt32* errorCode);
// Removes the file (or empty directory) a file URL names.
ZKI_EXPORT Boolean CFURLDestroyResource(CFURLRef url, SInt32* errorCode);
// Whether the file a file URL names exists.
ZKI_EXPORT Boolean ZKICFURLResourceExists(CFURLRef url);
ZKI_EXTERN_C_END
