// URLs: POSIX file-system paths as file:// URLs, other URLs kept as text.
#pragma once

#include "CoreFoundation/CFBase.h"

enum CFURLPathStyle : CFIndex {
  kCFURLPOSIXPathStyle = 0,
  kCFURLHFSPathStyle = 1,
  kCFURLWindowsPathStyle = 2
};

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT CFTypeID CFURLGetTypeID(void);

// A file URL for the path. A relative path is made absolute against the
// current working directory. Only kCFURLPOSIXPathStyle is supported; other
// styles give NULL.
ZKI_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                  CFURLPathStyle pathStyle, Boolean isDirectory);
// As above, a relative path is resolved against baseURL (a directory file URL)
// when it is given.
ZKI_EXPORT CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef allocator,
                                                                CFStringRef filePath,
                                                                CFURLPathStyle pathStyle,
                                                                Boolean isDirectory,
                                                                CFURLRef baseURL);
// The text must be a valid URL (no spaces or control characters; percent
// escapes well-formed); NULL otherwise. A relative text is resolved against
// baseURL when given.
ZKI_EXPORT CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString,
                                          CFURLRef baseURL);
// buffer holds a UTF-8 path of bufLen bytes.
ZKI_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator,
                                                            const UInt8* buffer, CFIndex bufLen,
                                                            Boolean isDirectory);
// Writes the NUL-terminated UTF-8 path of a file URL. False for a URL that is
// not a file URL or when the path and its NUL do not fit in maxBufLen.
ZKI_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                    UInt8* buffer, CFIndex maxBufLen);
// The unescaped path of a file URL, without a trailing slash (except "/").
// NULL for a URL that is not a file URL.
ZKI_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
// The full text of the URL ("file:///tmp/a%20b/"). Not retained.
ZKI_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
ZKI_EXPORT CFURLRef CFURLGetBaseURL(CFURLRef anURL);
ZKI_EXPORT CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
// "file", "http" ...; NULL when the URL has no scheme.
ZKI_EXPORT CFStringRef CFURLCopyScheme(CFURLRef anURL);
// The host of a URL with an authority part; NULL otherwise.
ZKI_EXPORT CFStringRef CFURLCopyHostName(CFURLRef anURL);
// Port number, or -1 when none is given.
ZKI_EXPORT SInt32 CFURLGetPortNumber(CFURLRef anURL);
// The path part, still percent-escaped.
ZKI_EXPORT CFStringRef CFURLCopyPath(CFURLRef anURL);
// The last path component, unescaped ("b c" for file:///a/b%20c/). "/" for
// the root.
ZKI_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// The text after the last '.' of the last component; NULL when there is none.
ZKI_EXPORT CFStringRef CFURLCopyPathExtension(CFURLRef url);
ZKI_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);
ZKI_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                                          CFStringRef pathComponent,
                                                          Boolean isDirectory);
ZKI_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator,
                                                             CFURLRef url);
ZKI_EXPORT CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url,
                                                          CFStringRef extension);
ZKI_EXPORT CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);
ZKI_EXTERN_C_END

#include "CoreFoundation/CFURLAccess.h"
