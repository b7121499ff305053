// Print-dialog extensions: the plug-in type a pane bundle lists in its
// Info.plist, the interface the print dialog asks a pane instance for, and
// the ten-entry function table of that interface.
//
// The print dialog creates an instance through the bundle's factory for
// kPDEPlugInTypeID, asks the instance (an IUnknown) for kPDEInterfaceID and
// then calls the table: Retain, GetAPIVersion, Prologue, Initialize, any
// number of Sync, GetSummaryText, Open and Close, then Terminate and Release.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFPlugInCOM.h"
#include "CoreFoundation/CFUUID.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PrintCore/PMTypes.h"

// Plug-in type of print-dialog extensions: the key a pane bundle's
// Info.plist lists under "CFPlugInTypes" (the build writes the same text
// into every bundle's Info.plist).
#define kPDEPlugInTypeIDStr "E2885034-F4A6-4AD9-869D-FA957A4181D5"
#define kPDEPlugInTypeID                                                                   \
  CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0xE2, 0x88, 0x50, 0x34, 0xF4, \
                                 0xA6, 0x4A, 0xD9, 0x86, 0x9D, 0xFA, 0x95, 0x7A, 0x41,    \
                                 0x81, 0xD5)

// The print-dialog-extension interface.
#define kPDEInterfaceIDStr "A996FD7E-B738-11D3-8519-0050E4603277"
#define kPDEInterfaceID                                                                    \
  CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0xA9, 0x96, 0xFD, 0x7E, 0xB7, \
                                 0x38, 0x11, 0xD3, 0x85, 0x19, 0x00, 0x50, 0xE4, 0x60,    \
                                 0x32, 0x77)

// Version a pane reports through GetAPIVersion.
enum {
  kPDEBuildVersionMajor = 1,
  kPDEBuildVersionMinor = 0,
  kPDEBaseVersionMajor = 1,
  kPDEBaseVersionMinor = 0
};

// Result of an entry called without a pane object (or, for Initialize, with
// one that could not be built).
enum { kPDEErrNoPaneObject = -9530 };

// The pane object Prologue hands out; it comes back as the first argument of
// every later entry.
typedef struct OpaquePMPDEContext* PMPDEContext;
typedef UInt32 PMPDEFlags;
typedef SInt32 PMPDERef;

struct PDEAPIVersion {
  UInt32 buildVersionMajor;
  UInt32 buildVersionMinor;
  UInt32 baseVersionMajor;
  UInt32 baseVersionMinor;
};

// Every interface object starts with a pointer to its table.
struct PDEPlugInInterface;

// The first three entries: the plug-in header every table starts with.
struct PDEPlugInHeader {
  OSStatus (*Retain)(PDEPlugInInterface* object);
  // Clears *objectPtr; frees the object when its count reaches 0.
  OSStatus (*Release)(PDEPlugInInterface** objectPtr);
  OSStatus (*GetAPIVersion)(PDEPlugInInterface* object, PDEAPIVersion* version);
};

// The ten-entry table of the print-dialog-extension interface.
struct PDEPlugInTable {
  PDEPlugInHeader header;
  // Creates the pane object; reports its title (not a copy), kind (a new
  // copy of the bundle identifier, released by the caller), creator and
  // largest size.
  OSStatus (*Prologue)(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                       UInt32* maxHorizontal, UInt32* maxVertical);
  OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags, PMPDERef reference,
                         ControlRef parentUserPane, PMPrintSession session);
  // reinitialize true: from the tickets towards the pane; false: towards the
  // job.
  OSStatus (*Sync)(PMPDEContext context, PMPrintSession session, Boolean reinitialize);
  // Two parallel arrays, released by the caller (both may come back NULL).
  OSStatus (*GetSummaryText)(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
  OSStatus (*Open)(PMPDEContext context);
  OSStatus (*Close)(PMPDEContext context);
  // Deletes the pane object.
  OSStatus (*Terminate)(PMPDEContext context);
};

struct PDEPlugInInterface {
  PDEPlugInTable* table;
};
