/*
 * Reads a property-list file into memory on construction and writes it back whole, making missing
 * folders first. Each constructor resolves a URL, then CreatePropertyListFromFile keeps both the
 * raw XML data and the parsed list. Save goes through WriteWhole and notes failures for the host.
 * PrinterListFile takes an array out of the dictionary it read. ZKITesselPrinterPList copies the
 * array it read into a mutable list of (name, address, flag) triples that Add and setIPEnabled
 * edit and Save writes back.
 */
#include "PropertyListFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CString.h"
#include "CarbonCore/Files.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "SupportIO.h"

namespace {

// Makes the folder unless it exists; a file in its place is ENOTDIR, so
// that the caller's errno always tells what went wrong.
bool MakeFolder(char const* path) {
  // The mode 0700 applies only to folders made here; existing ones keep theirs.
  if (mkdir(path, 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as the folder.
  if (stat(path, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

// Creates the folder and its missing parents.
bool MakeFolders(char* path) {
  // Starting after the first character keeps the leading slash of an absolute path from becoming
  // an empty name; "/a/b/c" makes "/a", then "/a/b", then "/a/b/c". Each slash is put back, so the
  // path is whole again on return, also on failure.
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    bool made = MakeFolder(path);
    *p = '/';
    if (!made) return false;
  }
  return MakeFolder(path);
}

}  // namespace

PropertyListFile::PropertyListFile(CFURLRef url, bool, CFPropertyListMutabilityOptions mutability)
    : mURL(nullptr), mXMLData(nullptr), mPList(nullptr), mValid(false), mLastError(noErr) {
  if (url) mURL = CFURLCopyAbsoluteURL(url);
  if (mURL) CreatePropertyListFromFile(mURL, mutability);
  // Valid even when the read failed; LastError tells what went wrong.
  mValid = true;
}

PropertyListFile::PropertyListFile(CFURLRef folder, CFStringRef name, bool,
                                   CFPropertyListMutabilityOptions mutability)
    : mURL(nullptr), mXMLData(nullptr), mPList(nullptr), mValid(false), mLastError(noErr) {
  if (folder && name) mURL = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, name, false);
  if (mURL) CreatePropertyListFromFile(mURL, mutability);
  mValid = true;
}

PropertyListFile::PropertyListFile(char const* path, bool, CFPropertyListMutabilityOptions mutability)
    : mURL(nullptr), mXMLData(nullptr), mPList(nullptr), mValid(false), mLastError(noErr) {
  char const* home = getenv("HOME");
  if (home && *home && path) {
    CString full(home);
    full + path;
    char const* text = full.c_str();
    // The CFString only checks that the text converts as UTF-8, and is released at once.
    CFStringRef check = text ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8) : nullptr;
    if (check) {
      CFRelease(check);
      mURL = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
                                                     static_cast<CFIndex>(strlen(text)), false);
      if (mURL)
        CreatePropertyListFromFile(mURL, mutability);
      else
        SupportDebug("PropertyListFile::PropertyListFile(): CFURLCreateWithString resulted in a NULL string\n");
    } else {
      SupportDebug("PropertyListFile::PropertyListFile(): CFStringCreateWithCString resulted in a NULL string\n");
    }
  } else {
    // fnfErr when HOME is unset or empty or path is null; the URL stays null, so Save fails as
    // well.
    mLastError = fnfErr;
  }
  mValid = true;
}

PropertyListFile::~PropertyListFile() {
  if (mPList) CFRelease(mPList);
  if (mXMLData) CFRelease(mXMLData);
  if (mURL) CFRelease(mURL);
}

bool PropertyListFile::CreatePropertyListFromFile(CFURLRef url, CFPropertyListMutabilityOptions mutability) {
  // Both are released first, so a failed read leaves neither the old data nor the old list.
  if (mPList) {
    CFRelease(mPList);
    mPList = nullptr;
  }
  if (mXMLData) {
    CFRelease(mXMLData);
    mXMLData = nullptr;
  }
  SInt32 error = 0;
  CFDataRef data = nullptr;
  if (!CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr, nullptr, &error) ||
      !data) {
    // A failure that gives no error code is reported as fnfErr.
    mLastError = error != 0 ? error : static_cast<SInt32>(fnfErr);
    return false;
  }
  mXMLData = data;
  mLastError = noErr;
  // mLastError stays noErr when the data is not a property list; the list is then just null.
  mPList = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, mXMLData, mutability, nullptr);
  return mPList != nullptr;
}

CFArrayRef PropertyListFile::GetAsArray() const {
  if (!mPList || CFGetTypeID(mPList) != CFArrayGetTypeID()) return nullptr;
  return static_cast<CFArrayRef>(mPList);
}

CFDictionaryRef PropertyListFile::GetAsDictionary() const {
  if (!mPList || CFGetTypeID(mPList) != CFDictionaryGetTypeID()) return nullptr;
  return static_cast<CFDictionaryRef>(mPList);
}

bool PropertyListFile::Save(CFPropertyListRef plist) {
  if (WriteWhole(plist)) return true;
  // A save that failed is noted for the host, which says so.
  char path[PATH_MAX] = "";
  // path stays empty when there is no URL or it cannot be converted.
  if (mURL) CFURLGetFileSystemRepresentation(mURL, true, reinterpret_cast<UInt8*>(path), sizeof(path));
  ZKINoteFailedSave(path, mLastError);
  return false;
}

bool PropertyListFile::WriteWhole(CFPropertyListRef plist) {
  if (!mURL) {
    mLastError = fnfErr;
    return false;
  }
  CFDataRef xml = plist ? CFPropertyListCreateXMLData(kCFAllocatorDefault, plist) : nullptr;
  if (!xml) {
    SupportDebug("PropertyListFile::Save:  XML Creation Failed, NULL XML Data\n");
    mLastError = memFullErr;
    return false;
  }
  char path[PATH_MAX];
  if (!CFURLGetFileSystemRepresentation(mURL, true, reinterpret_cast<UInt8*>(path), sizeof(path))) {
    CFRelease(xml);
    mLastError = bdNamErr;
    return false;
  }
  char* slash = strrchr(path, '/');
  // A file directly in the root, as in "/x.plist", needs no folder, so the root is never passed to
  // MakeFolders.
  if (slash && slash != path) {
    *slash = '\0';
    bool made = MakeFolders(path);
    // errno is captured right after MakeFolders, before any later call can change it.
    int error = errno;
    *slash = '/';
    if (!made) {
      CFRelease(xml);
      mLastError = ErrnoToStatus(error);
      return false;
    }
  }
  // Saved whole and durably, through a link to the file it names, keeping
  // the mode and owners its user gave it.
  int error = ZKISaveFileWhole(path, CFDataGetBytePtr(xml), static_cast<size_t>(CFDataGetLength(xml)), 0644);
  if (error != 0) {
    CFRelease(xml);
    // A name that is too long gives bdNamErr, as a failed URL conversion does above.
    mLastError = error == ENAMETOOLONG ? static_cast<SInt32>(bdNamErr) : ErrnoToStatus(error);
    return false;
  }
  if (mXMLData) CFRelease(mXMLData);
  // The written data replaces the data read; the list read, mPList, is left as it was.
  mXMLData = xml;
  mLastError = noErr;
  return true;
}

// ---- PrinterListFile -------------------------------------------------------

PrinterListFile::PrinterListFile(CFURLRef contentsFolder, CFPropertyListMutabilityOptions mutability)
    : PropertyListFile(contentsFolder, kZKIPrinterListFileName, false, mutability), mPrinters(nullptr) {
  CFDictionaryRef root = GetAsDictionary();
  if (root) {
    CFTypeRef value = CFDictionaryGetValue(root, kZKIPrinterListKey);
    // mPrinters borrows the array from the dictionary that mPList owns, so it lives as long as
    // this object.
    if (value && CFGetTypeID(value) == CFArrayGetTypeID()) mPrinters = static_cast<CFArrayRef>(value);
  }
  // Replaces the base class's validity, which is always true.
  mValid = mPrinters != nullptr;
}

// ---- ZKITesselPrinterPList -------------------------------------------------

ZKITesselPrinterPList::ZKITesselPrinterPList()
    : PropertyListFile(kZKITesselPrinterPListPath, false, kCFPropertyListImmutable),
      mList(nullptr),
      mChanged(false),
      mListValid(false) {
  CFArrayRef root = GetAsArray();
  if (root)
    mList = CFArrayCreateMutableCopy(kCFAllocatorDefault, 0, root);
  else
    mList = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  // A missing file or a root that is not an array gives an empty list, so the first Save makes the
  // file.
  mListValid = mList != nullptr;
}

ZKITesselPrinterPList::~ZKITesselPrinterPList() {
  if (mList) CFRelease(mList);
}

CFIndex ZKITesselPrinterPList::Exists(CFStringRef name, bool& found) const {
  found = false;
  if (!mList || !name) return -1;
  CFIndex count = CFArrayGetCount(mList);
  // With 7 entries, i takes 0 and 3; the seventh entry is not looked at.
  for (CFIndex i = 0; i + 2 < count; i += 3) {
    CFTypeRef entry = CFArrayGetValueAtIndex(mList, i);
    if (!entry) break;
    // A non-string name is skipped, but the step stays 3, so the triples keep their positions.
    if (CFGetTypeID(entry) != CFStringGetTypeID()) continue;
    if (CFStringCompare(static_cast<CFStringRef>(entry), name, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
      found = true;
      return i;
    }
  }
  return -1;
}

CFStringRef ZKITesselPrinterPList::Find(CFStringRef name) const {
  bool found = false;
  CFIndex i = Exists(name, found);
  if (!found) return nullptr;
  // i + 2 is below the count for any index Exists finds, so the address and flag entries exist.
  CFTypeRef address = CFArrayGetValueAtIndex(mList, i + 1);
  if (!address || CFGetTypeID(address) != CFStringGetTypeID()) return nullptr;
  return static_cast<CFStringRef>(address);
}

bool ZKITesselPrinterPList::Add(CFStringRef name, CFStringRef address, bool twoWay) {
  if (!mList || !name || !address) return false;
  // Copies, so a mutable string of the caller cannot change the list afterwards.
  CFStringRef nameCopy = CFStringCreateCopy(kCFAllocatorDefault, name);
  CFStringRef addressCopy = CFStringCreateCopy(kCFAllocatorDefault, address);
  if (!nameCopy || !addressCopy) {
    if (nameCopy) CFRelease(nameCopy);
    if (addressCopy) CFRelease(addressCopy);
    return false;
  }
  CFBooleanRef flag = twoWay ? kCFBooleanTrue : kCFBooleanFalse;
  bool found = false;
  CFIndex i = Exists(name, found);
  if (found) {
    // The stored name keeps its own case; only the address and flag are replaced.
    CFArraySetValueAtIndex(mList, i + 1, addressCopy);
    CFArraySetValueAtIndex(mList, i + 2, flag);
  } else {
    // A trailing incomplete triple would shift every triple after it.
    CFIndex count = CFArrayGetCount(mList);
    while (count % 3 != 0) CFArrayRemoveValueAtIndex(mList, --count);
    // With 7 entries, index 6 is removed and the new triple takes indices 6 to 8.
    CFArrayAppendValue(mList, nameCopy);
    CFArrayAppendValue(mList, addressCopy);
    CFArrayAppendValue(mList, flag);
  }
  // The array holds its own references to the copies, so the local ones are released.
  CFRelease(nameCopy);
  CFRelease(addressCopy);
  mChanged = true;
  return true;
}

bool ZKITesselPrinterPList::setIPEnabled(CFStringRef name, bool enabled) {
  bool found = false;
  CFIndex i = Exists(name, found);
  if (!found) return false;
  // Whatever sits at the flag position is overwritten, even a value that is not a boolean.
  CFArraySetValueAtIndex(mList, i + 2, enabled ? kCFBooleanTrue : kCFBooleanFalse);
  mChanged = true;
  return true;
}

bool ZKITesselPrinterPList::getIPEnabled(CFStringRef name) const {
  bool found = false;
  CFIndex i = Exists(name, found);
  if (!found) return false;
  CFTypeRef flag = CFArrayGetValueAtIndex(mList, i + 2);
  // A flag that is not a boolean reads as false.
  if (!flag || CFGetTypeID(flag) != CFBooleanGetTypeID()) return false;
  return CFBooleanGetValue(static_cast<CFBooleanRef>(flag));
}

bool ZKITesselPrinterPList::Save() {
  if (!mList) return false;
  if (!PropertyListFile::Save(mList)) return false;
  // Only a successful save clears mChanged; after a failure the list still counts as changed.
  mChanged = false;
  return true;
}
