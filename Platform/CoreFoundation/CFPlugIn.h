// Plug-ins: bundles whose Info.plist names factories (by UUID) and the plug-in
// types they make, with a count of live instances per factory.
#pragma once

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFUUID.h"

// Makes an instance of typeUUID; NULL when the factory cannot make that type.
typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

ZKI_EXTERN_C_BEGIN
// Info.plist keys: "CFPlugInFactories" is a dictionary of factory UUID text to
// factory function name; "CFPlugInTypes" a dictionary of type UUID text to an
// array of factory UUID texts.
ZKI_EXPORT extern const CFStringRef kCFPlugInDynamicRegistrationKey;
ZKI_EXPORT extern const CFStringRef kCFPlugInDynamicRegisterFunctionKey;
ZKI_EXPORT extern const CFStringRef kCFPlugInUnloadFunctionKey;
ZKI_EXPORT extern const CFStringRef kCFPlugInFactoriesKey;
ZKI_EXPORT extern const CFStringRef kCFPlugInTypesKey;

ZKI_EXPORT CFTypeID CFPlugInGetTypeID(void);

// Opens the bundle (as CFBundleCreate) and registers the factories and types
// its Info.plist names. A plug-in is a bundle.
ZKI_EXPORT CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
ZKI_EXPORT CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

// Factory UUIDs registered for the type; the caller releases the array.
ZKI_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
ZKI_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID,
                                                                 CFPlugInRef plugIn);
// Loads the factory's plug-in executable when needed and calls the factory
// function; NULL when the factory is unknown, the function cannot be found, or
// the factory makes no instance of typeUUID.
ZKI_EXPORT void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID,
                                        CFUUIDRef typeUUID);

ZKI_EXPORT Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID,
                                                   CFPlugInFactoryFunction func);
ZKI_EXPORT Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID,
                                                         CFPlugInRef plugIn,
                                                         CFStringRef functionName);
ZKI_EXPORT Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);
ZKI_EXPORT Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
ZKI_EXPORT Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Instance bookkeeping: an instance made by a factory calls Add when it is
// created and Remove when it is freed.
ZKI_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
ZKI_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);
// The number of live instances counted for the factory (0 when none). A
// Remove without a matching Add is ignored, so the count never goes negative.
ZKI_EXPORT CFIndex ZKICFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID);
ZKI_EXTERN_C_END
