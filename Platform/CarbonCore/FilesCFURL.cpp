// Bridges between file URLs and FSRef.
#include <climits>
#include <cstring>

#include "CarbonCore/Files.h"
#include "CoreFoundation/CFURL.h"

extern "C" {

// CFURLGetFileSystemRepresentation is asked for an absolute path (resolved against the URL's base)
// into a PATH_MAX + 1 buffer; a URL that is not a file URL, or a path too long for the buffer,
// gives false here. FSPathMakeRef then decides whether the path names an existing item.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (url == nullptr || fsRef == nullptr) return 0;
  UInt8 path[PATH_MAX + 1];
  if (!CFURLGetFileSystemRepresentation(url, 1, path, sizeof path)) return 0;
  return FSPathMakeRef(path, fsRef, nullptr) == noErr ? 1 : 0;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
  UInt8 path[PATH_MAX + 1];
  if (FSRefMakePath(fsRef, path, sizeof path) != noErr) return nullptr;
  FSRef probe;
  Boolean isDirectory = 0;
  // The probe is made only to learn whether the item is a directory; if it has vanished since the
  // FSRef was made, the URL is built as a file URL.
  if (FSPathMakeRef(path, &probe, &isDirectory) != noErr) isDirectory = 0;
  return CFURLCreateFromFileSystemRepresentation(allocator, path, (CFIndex)std::strlen((const char*)path),
                                                 isDirectory);
}

}  // extern "C"
