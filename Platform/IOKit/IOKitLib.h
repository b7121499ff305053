// A minimal I/O registry: the network interfaces of this machine as
// "IOEthernetInterface" services, each with a controller parent that holds
// the interface's MAC address.
//
// The interfaces are read from /sys/class/net: every interface that is not
// the loopback and has a 6-byte hardware address other than all zeros, in
// name order. The primary interface (property "IOPrimaryInterface" true) is
// the first physical Ethernet interface among them: link type 1 with a
// "device" entry. Virtual interfaces (bridges, veth pairs, tunnels), which
// have no device, are never primary, so the primary address does not
// change when containers come and go. A machine without any such
// interface has no primary one; lookups of it then find nothing (callers
// keep zeros for the address).
//
// Objects are handles into a process-wide table (never raw pointers);
// 0 is IO_OBJECT_NULL. Every object handed out is released with
// IOObjectRelease.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

typedef int kern_return_t;
typedef UInt32 mach_port_t;
typedef UInt32 io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_service_t;
typedef io_object_t io_registry_entry_t;
typedef char io_name_t[128];
typedef UInt32 IOOptionBits;

enum {
  KERN_SUCCESS = 0,
  KERN_INVALID_ARGUMENT = 4,
  KERN_FAILURE = 5,
  KERN_NO_SPACE = 3
};
enum { MACH_PORT_NULL = 0, IO_OBJECT_NULL = 0 };
enum { kIOReturnSuccess = 0, kIOReturnNoDevice = (int)0xE00002C0, kIOReturnBadArgument = (int)0xE00002C2 };

// Plane, class and property names.
#define kIOServicePlane "IOService"
#define kIOEthernetInterfaceClass "IOEthernetInterface"
#define kIOEthernetControllerClass "IOEthernetController"
#define kIOProviderClassKey "IOProviderClass"
#define kIOPropertyMatchKey "IOPropertyMatch"
#define kIOPrimaryInterface "IOPrimaryInterface"
#define kIOMACAddress "IOMACAddress"
#define kIOBSDNameKey "BSD Name"

ZKI_EXTERN_C_BEGIN

ZKI_EXPORT extern const mach_port_t kIOMasterPortDefault;

// {"IOProviderClass": name}; null for a null name.
ZKI_EXPORT CFMutableDictionaryRef IOServiceMatching(const char* name);
// The services whose class equals the matching dictionary's
// "IOProviderClass" and, when the dictionary has "IOPropertyMatch", whose
// properties hold each of its key/value pairs. Consumes one reference of
// matching. An iterator without services is still made. KERN_INVALID_ARGUMENT
// for a null matching or existing.
ZKI_EXPORT kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                                      io_iterator_t* existing);
// The next object of the iterator (the caller releases it), or 0 at the end.
ZKI_EXPORT io_object_t IOIteratorNext(io_iterator_t iterator);
ZKI_EXPORT void IOIteratorReset(io_iterator_t iterator);
// The parent in the plane (only kIOServicePlane has entries): an
// interface's parent is its controller. kIOReturnNoDevice when the entry
// has no parent, kIOReturnBadArgument for an unknown entry or plane.
ZKI_EXPORT kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const io_name_t plane,
                                                       io_registry_entry_t* parent);
// A property (the caller releases it): interfaces have "BSD Name" and
// "IOPrimaryInterface", controllers "IOMACAddress" (6 bytes of CFData) and
// "BSD Name". Null when the entry has no such property.
ZKI_EXPORT CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                                     CFAllocatorRef allocator, IOOptionBits options);
// The class name into className; KERN_INVALID_ARGUMENT for an unknown object.
ZKI_EXPORT kern_return_t IOObjectGetClass(io_object_t object, io_name_t className);
ZKI_EXPORT kern_return_t IOObjectRelease(io_object_t object);

// Test hook: the folder read instead of /sys/class/net (null restores it).
// Each interface is a subfolder holding "address" (aa:bb:cc:dd:ee:ff),
// optionally "type" (1 for Ethernet-like links, 772 for the loopback) and,
// for a physical interface, an entry "device".
ZKI_EXPORT void ZKIIOKitSetNetClassRoot(const char* path);

ZKI_EXTERN_C_END
