// Property lists: arrays, dictionaries, strings, numbers, booleans, data and
// dates, to and from XML plist 1.0 documents.
#pragma once

#include "CoreFoundation/CFBase.h"

typedef struct __CFError* CFErrorRef;

enum CFPropertyListMutabilityOptions : CFOptionFlags {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2
};

enum CFPropertyListFormat : CFIndex {
  kCFPropertyListOpenStepFormat = 1,
  kCFPropertyListXMLFormat_v1_0 = 100,
  kCFPropertyListBinaryFormat_v1_0 = 200
};

// Error codes reported through CFErrorRef (domain "NSCocoaErrorDomain").
enum {
  kCFPropertyListReadCorruptError = 3840,
  kCFPropertyListReadUnknownVersionError = 3841,
  kCFPropertyListReadStreamError = 3842,
  kCFPropertyListWriteStreamError = 3851
};

ZKI_EXTERN_C_BEGIN
// An XML plist 1.0 document for the property list; NULL when it holds an
// object that is not a property-list type, a dictionary key that is not a
// string, a string with U+0000 or an unpaired surrogate, a date outside
// 1933-2069, or a container that holds itself. Dictionary keys are written
// sorted (by UTF-16 code unit); dates as whole seconds.
ZKI_EXPORT CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator,
                                                 CFPropertyListRef propertyList);
// Parses an XML (UTF-8, or UTF-16 with a byte-order mark) or binary plist.
// Documents nested deeper than 512 levels, and binary documents with a
// string or key that holds U+0000, are refused. On failure returns NULL and,
// when errorString is not NULL, stores a description the caller releases; on
// success *errorString is NULL.
ZKI_EXPORT CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator,
                                                             CFDataRef xmlData,
                                                             CFOptionFlags mutabilityOption,
                                                             CFStringRef* errorString);
// format kCFPropertyListXMLFormat_v1_0 or kCFPropertyListBinaryFormat_v1_0.
// On failure returns NULL and, when error is not NULL, stores an error the
// caller releases.
ZKI_EXPORT CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator,
                                              CFPropertyListRef propertyList,
                                              CFPropertyListFormat format, CFOptionFlags options,
                                              CFErrorRef* error);
// format, when not NULL, receives the format the data was in.
ZKI_EXPORT CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                                          CFOptionFlags options,
                                                          CFPropertyListFormat* format,
                                                          CFErrorRef* error);
ZKI_EXPORT CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator,
                                                          CFPropertyListRef propertyList,
                                                          CFOptionFlags mutabilityOption);
// Whether the object (recursively) is made only of property-list types and
// can be written in the format.
ZKI_EXPORT Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

// The errors of CFPropertyListCreateData / CFPropertyListCreateWithData.
ZKI_EXPORT CFTypeID CFErrorGetTypeID(void);
ZKI_EXPORT CFIndex CFErrorGetCode(CFErrorRef err);
ZKI_EXPORT CFStringRef CFErrorGetDomain(CFErrorRef err);
ZKI_EXPORT CFStringRef CFErrorCopyDescription(CFErrorRef err);
ZKI_EXTERN_C_END
