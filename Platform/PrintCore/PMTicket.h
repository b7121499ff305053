// Tickets: typed stores of items per key.
//
// Each item has a key (CFString), the client that set it (CFString) and a
// locked flag; its value is any CF value, retained by the ticket (it is not
// copied: a mutable value changed by its owner changes in the ticket too).
// Only the top level exists: the two level indexes of the get calls are
// accepted and ignored (pass kPMTopLevel).
//
// Results: kPMInvalidTicket (-30891) for a null or unknown ticket,
// kPMKeyNotFound (-30875) when no item is stored under the key,
// kPMInvalidValue (-30889) when the item is of another type than asked for
// (for the number calls: not a CFNumber, or a number that does not fit),
// kPMItemIsLocked when a locked item would be changed or removed, paramErr
// for a null key, value or result pointer. Get calls null or zero their
// result first, and return values not retained.
#pragma once

#include "PrintCore/PMTypes.h"

ZKI_EXTERN_C_BEGIN

// A new ticket of the type (count 1). paramErr for a null type or pointer.
ZKI_EXPORT OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType, PMTicketRef* newTicket);
ZKI_EXPORT OSStatus PMTicketRetain(PMTicketRef ticket);
// The last release frees the ticket and its values.
ZKI_EXPORT OSStatus PMTicketRelease(PMTicketRef ticket);
// Releases *ticket and sets it to null.
ZKI_EXPORT OSStatus PMTicketReleaseAndClear(PMTicketRef* ticket);
// A copy with the same type and items (values retained, not copied).
ZKI_EXPORT OSStatus PMTicketCopy(CFAllocatorRef allocator, PMTicketRef source, PMTicketRef* destination);
ZKI_EXPORT OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType);
ZKI_EXPORT OSStatus PMTicketGetRetainCount(PMTicketRef ticket, CFIndex* retainCount);
// Number of items.
ZKI_EXPORT OSStatus PMTicketGetItemCount(PMTicketRef ticket, CFIndex* count);
// The keys of all items in the order they were first set; the caller
// releases the array.
ZKI_EXPORT OSStatus PMTicketCopyKeys(PMTicketRef ticket, CFArrayRef* keys);

// Raw items.
ZKI_EXPORT OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item,
                                    Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                    CFTypeRef* item);
// Removes the item.
ZKI_EXPORT OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key);
ZKI_EXPORT OSStatus PMTicketGetLockedState(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                                           CFStringRef key, Boolean* lockedState);
ZKI_EXPORT OSStatus PMTicketGetClientID(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                        CFStringRef* clientID);
ZKI_EXPORT Boolean PMTicketContainsItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key);

// Numbers. Set stores a CFNumber; Get reads any CFNumber whose value fits the
// asked type exactly (a 32-bit read of 3.0 gives 3, of 3.5 kPMInvalidValue).
ZKI_EXPORT OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value,
                                      Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                      SInt32* value);
ZKI_EXPORT OSStatus PMTicketSetUInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, UInt32 value,
                                      Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetUInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                      UInt32* value);
ZKI_EXPORT OSStatus PMTicketSetDouble(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, double value,
                                      Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetDouble(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                      double* value);
// Booleans: a CFBoolean (a number reads as its value != 0).
ZKI_EXPORT OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value,
                                       Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                       Boolean* value);

// Typed CF values: Set checks the value's type (kPMInvalidValue otherwise),
// Get checks the stored item's type.
ZKI_EXPORT OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                                        Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                        CFStringRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef item,
                                      Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                      CFDataRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                            CFDictionaryRef item, Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                                            CFStringRef key, CFDictionaryRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef item,
                                       Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                       CFArrayRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                                        Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                        CFNumberRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                         CFBooleanRef item, Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                         CFBooleanRef* item);
ZKI_EXPORT OSStatus PMTicketSetCFDate(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDateRef item,
                                      Boolean locked);
ZKI_EXPORT OSStatus PMTicketGetCFDate(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key,
                                      CFDateRef* item);

// Host hook: makes dst hold exactly the items of src (values retained;
// locks of dst's old items are ignored). dst keeps its type and handle.
ZKI_EXPORT OSStatus ZKIPMTicketReplaceContents(PMTicketRef dst, PMTicketRef src);

ZKI_EXTERN_C_END
