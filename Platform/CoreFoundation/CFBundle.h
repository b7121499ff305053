// Bundles: folders with Contents/Info.plist, Contents/MacOS/<executable> and
// Contents/Resources/, kept in a process-wide registry by identifier.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"

// Reference number of an open resource file (see CarbonCore/Resources.h).
typedef SInt16 CFBundleRefNum;

ZKI_EXTERN_C_BEGIN
// Names of the standard Info.plist keys.
ZKI_EXPORT extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
ZKI_EXPORT extern const CFStringRef kCFBundleExecutableKey;
ZKI_EXPORT extern const CFStringRef kCFBundleIdentifierKey;
ZKI_EXPORT extern const CFStringRef kCFBundleVersionKey;
ZKI_EXPORT extern const CFStringRef kCFBundleDevelopmentRegionKey;
ZKI_EXPORT extern const CFStringRef kCFBundleNameKey;
ZKI_EXPORT extern const CFStringRef kCFBundleLocalizationsKey;

ZKI_EXPORT CFTypeID CFBundleGetTypeID(void);

// The bundle of the running program: the folder named by the environment
// variable ZKI_MAIN_BUNDLE when it is set, else the folder that holds the
// running executable (or the bundle folder around it when the executable lies
// in <bundle>/Contents/MacOS/). Not retained; lives as long as the process.
ZKI_EXPORT CFBundleRef CFBundleGetMainBundle(void);
// A bundle registered under the identifier (by CFBundleCreate or the main
// bundle); NULL when none. Not retained.
ZKI_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// All registered bundles. Not retained.
ZKI_EXPORT CFArrayRef CFBundleGetAllBundles(void);
// Opens the bundle folder a directory file URL names and registers it. A
// second call for the same folder returns the same bundle, retained. NULL when
// the URL does not name an existing folder.
ZKI_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);

ZKI_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// Contents/MacOS/<CFBundleExecutable>; NULL when the key is missing.
ZKI_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
ZKI_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
ZKI_EXPORT CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
// Finds <resourceName>[.<resourceType>] in Resources/[subDirName/], looking
// first in the localized folders (English.lproj, en.lproj, Base.lproj), then in
// Resources itself. resourceType may be NULL or empty, or given with or
// without a leading '.'. NULL when no such file exists.
ZKI_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                            CFStringRef resourceType, CFStringRef subDirName);
// An array of URLs of every resource of the type in the folders above.
ZKI_EXPORT CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType,
                                                     CFStringRef subDirName);

ZKI_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// The parsed Info.plist (an empty dictionary when it is missing or malformed).
// Not retained.
ZKI_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
ZKI_EXPORT CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle);
// Not retained; NULL when the key is absent.
ZKI_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// The numeric form of CFBundleVersion ("1.2.3" -> 0x01230000 style); 0 when
// missing.
ZKI_EXPORT UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);
// From CFBundlePackageType / CFBundleSignature ('????' when missing). Either
// pointer may be NULL.
ZKI_EXPORT void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32* packageType,
                                       UInt32* packageCreator);
// Reads the Info.plist of the bundle folder without opening a bundle.
ZKI_EXPORT CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL);

// The string under key in the table <tableName>.strings (NULL tableName means
// "Localizable"), looked up in English.lproj, en.lproj, Base.lproj, then in
// Resources itself. A missing key (or table) gives value when it is given and
// not empty, else the key itself. The caller releases the result.
ZKI_EXPORT CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key,
                                                   CFStringRef value, CFStringRef tableName);

// Opens Contents/Resources/<CFBundleExecutable>.rsrc as a resource file (it
// becomes the current resource file); -1 when it cannot be opened.
ZKI_EXPORT CFBundleRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
ZKI_EXPORT void CFBundleCloseBundleResourceMap(CFBundleRef bundle, CFBundleRefNum refNum);

// dlopen of the executable (RTLD_LOCAL | RTLD_NOW). True when it is loaded.
ZKI_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
ZKI_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
ZKI_EXPORT void CFBundleUnloadExecutable(CFBundleRef bundle);
// dlsym in the loaded executable (loading it first when needed); NULL when the
// name is not found.
ZKI_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
ZKI_EXPORT void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
ZKI_EXTERN_C_END

#define CFCopyLocalizedString(key, comment) \
  CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTable(key, tbl, comment) \
  CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), (tbl))
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))
#define CFCopyLocalizedStringWithDefaultValue(key, tbl, bundle, value, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (value), (tbl))
