// Resource Manager over resource files of our own.
//
// A resource file is an XML (or binary) property list whose root is a
// dictionary from resource type (four characters) to a dictionary from
// resource id (decimal text, may be negative) to the resource:
//
//   <dict>
//     <key>STR#</key>
//     <dict>
//       <key>-8900</key>
//       <array><string>first text</string><string>second text</string></array>
//     </dict>
//     <key>STR </key>
//     <dict><key>128</key><string>a text</string></dict>
//     <key>DATA</key>
//     <dict><key>200</key><data>AAEC</data></dict>
//   </dict>
//
// 'STR#' resources are arrays of strings (a string list), 'STR ' resources
// strings; any type may hold data. Texts are converted to the application
// text encoding (GetApplicationTextEncoding) when they are read as Pascal
// strings; a character without a mapping becomes '?', and a text is cut to
// 255 bytes (never inside a character).
//
// Open resource files form a chain, most recently opened first; searches
// (GetResource, GetIndString) start at the current file and go on through
// the files opened before it. Opening a file that is already open returns its
// reference number again and counts the open; CloseResFile closes it when
// the count falls to 0. Opening (first or again) makes the file current.
// Closing the current file makes the next file of the chain current. 0 stands
// for the (empty) system resource file: CurResFile() is 0 when no file is
// open, and UseResFile(0) makes no file current. The chain is process-wide
// and guarded by a lock; ResError is per thread.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CarbonCore/Files.h"

ZKI_EXTERN_C_BEGIN

// The result of the last Resource Manager call on this thread: noErr,
// resFNotFound (-193) for an unknown reference number, fnfErr (-43) for a
// file that does not exist, permErr when it cannot be read, mapReadErr (-199)
// for a file that is not a resource file of ours, resNotFound (-192) for a
// missing resource.
ZKI_EXPORT OSErr ResError(void);
ZKI_EXPORT SInt16 CurResFile(void);
// Unknown reference numbers leave the current file unchanged (resFNotFound).
ZKI_EXPORT void UseResFile(SInt16 refNum);
ZKI_EXPORT void CloseResFile(SInt16 refNum);

// Opens the file of the FSSpec as a resource file; -1 on failure (ResError
// tells why). The permission is ignored: resource files are read-only here.
ZKI_EXPORT SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
// The same for a POSIX path; -1 and ResError set on failure.
ZKI_EXPORT SInt16 ZKIOpenResFileAtPath(const char* posixPath);
// The same for an FSRef (the data fork holds the map).
ZKI_EXPORT SInt16 FSOpenResFile(const FSRef* ref, SInt8 permission);

// String index (1-based) of the 'STR#' list strListID, searched through the
// chain; an empty string when the list or the index does not exist (ResError
// resNotFound).
ZKI_EXPORT void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
// A new handle holding the Pascal string of 'STR ' stringID, or null.
ZKI_EXPORT StringHandle GetString(SInt16 stringID);

// A new handle with the resource's bytes; null when missing (resNotFound).
// 'STR ' gives a Pascal string, 'STR#' a big-endian 16-bit count followed by
// the Pascal strings, data resources their bytes. The handle belongs to the
// caller: release it with ReleaseResource or DisposeHandle.
ZKI_EXPORT Handle GetResource(ResType theType, SInt16 theID);
// The same, searching the current file only.
ZKI_EXPORT Handle Get1Resource(ResType theType, SInt16 theID);
ZKI_EXPORT void ReleaseResource(Handle theResource);
ZKI_EXPORT void DetachResource(Handle theResource);
// Counts over the chain / the current file.
ZKI_EXPORT SInt16 CountResources(ResType theType);
ZKI_EXPORT SInt16 Count1Resources(ResType theType);

ZKI_EXTERN_C_END
