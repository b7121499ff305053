#include "ZKIJobTicket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFUUID.h"
#include "PDEBundle.h"
#include "PPDXControl.h"
#include "PropertyListFile.h"
#include "Settings.h"
#include "SupportIO.h"
#include "ZKIPPD.h"

// ---- CFDataStream ----------------------------------------------------------

CFDataStream::CFDataStream() : mData(CFDataCreateMutable(kCFAllocatorDefault, 0)) {
  mValid = mData != nullptr;
  if (!mValid) mError = memFullErr;
}

CFDataStream::CFDataStream(CFDataRef data) : mData(nullptr) {
  if (!data || CFGetTypeID(data) != CFDataGetTypeID()) return;
  mData = CFDataCreateMutableCopy(kCFAllocatorDefault, 0, data);
  if (!mData) {
    mError = memFullErr;
    return;
  }
  CFIndex length = CFDataGetLength(mData);
  // The stream counts in 32 bits; a larger block is no saved model.
  if (length <= 0 || static_cast<unsigned long>(length) > UINT32_MAX) return;
  mSize = static_cast<UInt32>(length);
  mValid = true;
}

CFDataStream::~CFDataStream() {
  if (mData) CFRelease(mData);
}

bool CFDataStream::out(void const* data, unsigned long length) {
  if (!mData) return false;
  if (length == 0) return true;
  if (!data || length > UINT32_MAX - mSize) {
    mError = paramErr;
    return false;
  }
  CFDataAppendBytes(mData, static_cast<const UInt8*>(data), static_cast<CFIndex>(length));
  mSize += static_cast<UInt32>(length);
  return true;
}

bool CFDataStream::in(void* buffer, unsigned long length, unsigned long* count, short* error) {
  if (count) *count = 0;
  CFIndex available = mData ? CFDataGetLength(mData) - static_cast<CFIndex>(mPosition) : 0;
  if (!mData || available <= 0 || !buffer) {
    mError = eofErr;
    if (error) *error = mError;
    return false;
  }
  if (length > static_cast<unsigned long>(available)) {
    mError = eofErr;
    if (error) *error = mError;
    return false;
  }
  CFDataGetBytes(mData, CFRangeMake(static_cast<CFIndex>(mPosition), static_cast<CFIndex>(length)),
                 static_cast<UInt8*>(buffer));
  mPosition += static_cast<UInt32>(length);
  mError = noErr;
  if (count) *count = length;
  if (error) *error = noErr;
  return true;
}

// ---- File names ------------------------------------------------------------

CFStringRef CreateRandomFileName(char const* prefix, char* buffer) {
  CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
  if (!uuid) return nullptr;
  CFStringRef text = CFUUIDCreateString(kCFAllocatorDefault, uuid);
  CFRelease(uuid);
  if (!text) return nullptr;
  CFStringRef name = text;
  if (prefix) {
    name = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%s%@"), prefix, text);
    CFRelease(text);
    if (!name) return nullptr;
  }
  if (buffer && !CFStringGetCString(name, buffer, 256, kCFStringEncodingUTF8)) {
    CFRelease(name);
    return nullptr;
  }
  return name;
}

// ---- ZKIJobTicket ----------------------------------------------------------

ZKIJobTicket::ZKIJobTicket(PrintSettingsTicket* settings, CFStringRef psDataFileKey)
    : JobTicket(kPMPrintSettingsTicket),
      mSettings(settings),
      mPSDataKey(nullptr),
      mCount(0),
      mFragments(nullptr),
      mLastError(noErr),
      mDirty(true),
      mTicketValid(false) {
  if (!settings || !psDataFileKey) {
    mLastError = paramErr;
    return;
  }
  mPSDataKey = CFStringCreateCopy(kCFAllocatorDefault, psDataFileKey);
  if (!mPSDataKey) {
    mLastError = memFullErr;
    return;
  }
  // Every ticket starts with an empty list: nothing keeps fragments between
  // calls, so each save writes a complete file.
  mFragments = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!mFragments) {
    mLastError = memFullErr;
    return;
  }
  mTicketValid = true;
}

ZKIJobTicket::~ZKIJobTicket() {
  if (mFragments) CFRelease(mFragments);
  if (mPSDataKey) CFRelease(mPSDataKey);
}

bool ZKIJobTicket::Add(PostScriptInjectionSite site, unsigned char const* data, unsigned long length) {
  if (!mFragments || length == 0) return true;
  if (!data || length > static_cast<unsigned long>(INT32_MAX)) {
    mLastError = paramErr;
    return false;
  }
  SInt32 siteValue = site;
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &siteValue);
  CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(length));
  if (!number || !bytes) {
    if (number) CFRelease(number);
    if (bytes) CFRelease(bytes);
    mLastError = memFullErr;
    return false;
  }
  CFArrayAppendValue(mFragments, number);
  CFArrayAppendValue(mFragments, bytes);
  CFRelease(number);
  CFRelease(bytes);
  ++mCount;
  mDirty = true;
  return true;
}

bool ZKIJobTicket::Add(PostScriptInjectionSite site, char const* data, unsigned long length) {
  return Add(site, reinterpret_cast<unsigned char const*>(data), length);
}

bool ZKIJobTicket::Add(PostScriptInjectionSite site, PPDXControl* control) {
  if (!control) return false;
  enum { kFixedBufferSize = 1024 };
  long length = control->PostScript(nullptr);
  if (length <= 0) return Add(site, static_cast<unsigned char const*>(nullptr), 0);
  unsigned char fixed[kFixedBufferSize];
  unsigned char* buffer = fixed;
  if (length > kFixedBufferSize) {
    buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(length)));
    if (!buffer) {
      SupportDebug(
          "PrismarData::OutPostscriptData() could NOT allocate a buffer large enough to hold the Postscript\n");
      mLastError = memFullErr;
      return false;
    }
  }
  long written = control->PostScript(buffer);
  if (written < 0 || written > length) written = length;
  bool ok = Add(site, buffer, static_cast<unsigned long>(written));
  if (buffer != fixed) free(buffer);
  return ok;
}

// Nothing in the system removes a job-ticket file: whoever plays the panes
// on trial (the tests, a script) may name a file in the environment, to
// which the path of every job-ticket file made is added, one a line, so
// that they can remove what the panes wrote. A line that cannot be added is
// left out; the job-ticket file is made all the same. The log is opened and
// written without blocking: a log that would wait (a pipe nobody reads, or
// one that is full) is passed over, never waited for.
static void NoteJobTicketFile(char const* path) {
  char const* log = getenv(kZKIJobTicketLogVariable);
  if (!log || !*log) return;
  int saved = errno;
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string line = std::string(path) + "\n";
    // One write: appended lines of several processes stay whole.
    WriteAll(fd, reinterpret_cast<const UInt8*>(line.data()), line.size());
    close(fd);
  }
  errno = saved;
}

OSStatus CreateJobTicketFile(char const* path, CFDataRef data) {
  if (!path || !data) return paramErr;
  // O_EXCL and O_NOFOLLOW: /tmp is everybody's, so a file or a link that
  // someone left under this name is never followed or overwritten.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToStatus(errno);
  NoteJobTicketFile(path);
  // The print filter runs as another user; the umask must not narrow the
  // mode it relies on.
  bool ok = fchmod(fd, 0666) == 0;
  int error = ok ? 0 : errno;
  if (ok) {
    ok = WriteAll(fd, CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)));
    if (!ok) error = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(path);
    return ErrnoToStatus(error);
  }
  return noErr;
}

// Writes the bytes to a new job-ticket file under a fresh name; path and
// pathString receive the name.
static OSStatus WriteNewTicketFile(char* path, CFStringRef& pathString, CFDataRef xml) {
  OSStatus result = dupFNErr;
  for (int attempt = 0; attempt < 4 && result == dupFNErr; ++attempt) {
    if (pathString) {
      CFRelease(pathString);
      pathString = nullptr;
    }
    pathString = CreateRandomFileName(kZKIJobTicketFilePrefix, path);
    if (!pathString) return memFullErr;
    result = CreateJobTicketFile(path, xml);
  }
  return result;
}

bool ZKIJobTicket::Save(CFStringRef client) {
  if (!mSettings) return false;
  if (!mDirty) return true;
  if (!client) return false;
  if (mCount == 0) return true;

  CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, mFragments);
  if (!xml) {
    mLastError = memFullErr;
    return false;
  }
  char path[256];
  CFStringRef pathString = nullptr;
  OSStatus result = WriteNewTicketFile(path, pathString, xml);
  if (result == noErr) {
    result = mSettings->Set(client, mPSDataKey, pathString, false);
    // Nobody would ever find a file whose path was not stored.
    if (result != noErr) unlink(path);
  }
  CFRelease(xml);
  if (pathString) CFRelease(pathString);
  mLastError = result;
  if (result != noErr) {
    // The print filter would otherwise read the file of an earlier sync,
    // with options the user has since changed: no file is better than a
    // stale one. A failed save also stays dirty, so that a later save tries
    // again instead of reporting success for a file that was never written.
    Invalidate(client);
    return false;
  }
  mDirty = false;
  return true;
}

bool ZKIJobTicket::SavePPD(ZKIPPD* ppd, CFStringRef key, CFURLRef) {
  if (!key || !ppd || !mSettings) {
    mLastError = paramErr;
    return false;
  }
  Settings settings;
  CFDataStream stream;
  if (!settings.Valid() || !stream.valid()) {
    mLastError = memFullErr;
    return false;
  }
  if (!ppd->Save(settings)) {
    mLastError = settings.LastError() != noErr ? settings.LastError() : static_cast<OSStatus>(paramErr);
    return false;
  }
  SInt32 err = settings.Save(&stream);
  if (err != noErr) {
    mLastError = err;
    return false;
  }
  CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, stream.getCFData());
  if (!xml) {
    mLastError = memFullErr;
    return false;
  }
  OSStatus result = mSettings->Set(key, key, xml, false);
  CFRelease(xml);
  mLastError = result;
  return result == noErr;
}

ZKIPPD* ZKIJobTicket::RestorePPD(CFStringRef key, CFURLRef url) {
  if (!key || !mSettings) return nullptr;
  CFDataRef stored = nullptr;
  OSStatus err = mSettings->Get(key, stored);
  if (err != noErr || !stored) {
    mLastError = err != noErr ? err : static_cast<OSStatus>(kPMKeyNotFound);
    return nullptr;
  }
  CFPropertyListRef plist =
      CFPropertyListCreateFromXMLData(kCFAllocatorDefault, stored, kCFPropertyListImmutable, nullptr);
  if (!plist) return nullptr;
  // Only a data root is a saved model; the print settings are input.
  if (CFGetTypeID(plist) != CFDataGetTypeID()) {
    CFRelease(plist);
    return nullptr;
  }
  CFDataStream stream(static_cast<CFDataRef>(plist));
  CFRelease(plist);
  if (!stream.valid()) return nullptr;

  CFURLRef contents = CreatePDEContentsURL(key);
  if (!contents) return nullptr;
  PrinterListFile printers(contents, kCFPropertyListImmutable);
  CFRelease(contents);
  if (!printers.Valid()) return nullptr;

  Settings settings;
  if (!settings.Valid()) return nullptr;
  err = settings.Read(&stream, 0);
  if (err != noErr) {
    mLastError = err;
    return nullptr;
  }
  ZKIPPD* ppd = new (std::nothrow) ZKIPPD(settings, url, printers.Get());
  if (!ppd) {
    mLastError = memFullErr;
    return nullptr;
  }
  if (ppd->IsValidPrinterName() && ppd->IsValidPPD()) return ppd;
  delete ppd;
  return nullptr;
}

bool ZKIJobTicket::Invalidate(CFStringRef) {
  if (!mSettings || !mPSDataKey) return true;
  mSettings->Release(mPSDataKey);
  return true;
}

bool ZKIJobTicket::EnforceCopiesLimit(CFStringRef client, long copies) {
  if (!mSettings) return false;
  mLastError = mSettings->Set(client, kZKICopiesKey, copies, false);
  return mLastError == noErr;
}
