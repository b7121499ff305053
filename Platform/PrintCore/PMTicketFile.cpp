// A session's tickets to and from an XML property-list file (format in
// PMSession.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CarbonCore/Files.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "PrintCore/PMSession.h"
#include "PrintCore/PMTicket.h"

namespace {

// Maps a POSIX errno to a Mac OS result. ENOENT becomes fnfErr, which is what the read side
// promises for a missing file. Permission and read-only errors become permErr, and every errno not
// listed, EISDIR among them, falls to ioErr.
OSStatus errnoStatus(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EACCES:
    case EPERM:
    case EROFS: return permErr;
    case ENOSPC: return -34;  // disk full
    default: return ioErr;
  }
}

// The dictionary retains its keys and values through the CFType callbacks, so callers release what
// they insert right after inserting it. The caller owns the result and releases it.
CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// The ticket as { type, items } or null.
CFDictionaryRef ticketToPlist(PMTicketRef ticket) {
  CFStringRef type = nullptr;
  CFArrayRef keys = nullptr;
  // The type comes back unretained and the key array is a copy, released after the loop. If either
  // call fails, the ticket yields null and the writer leaves its key out of the file.
  if (PMTicketGetType(ticket, &type) != noErr || PMTicketCopyKeys(ticket, &keys) != noErr) return nullptr;
  CFMutableDictionaryRef items = newDictionary();
  for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i) {
    CFStringRef key = (CFStringRef)CFArrayGetValueAtIndex(keys, i);
    CFTypeRef value = nullptr;
    CFStringRef client = nullptr;
    Boolean locked = 0;
    // An item that cannot be read is skipped rather than failing the whole ticket.
    if (PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr) continue;
    // Only property-list values are written, so one odd value cannot make the XML conversion of
    // the whole root fail.
    if (!CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0)) continue;
    // Both results are ignored. On failure client stays null and is left out of the entry, and
    // locked stays false; ticketFromPlist accepts both of these.
    PMTicketGetClientID(ticket, kPMTopLevel, kPMTopLevel, key, &client);
    PMTicketGetLockedState(ticket, kPMTopLevel, kPMTopLevel, key, &locked);
    CFMutableDictionaryRef entry = newDictionary();
    if (client != nullptr) CFDictionarySetValue(entry, CFSTR("client"), client);
    // Always written as a CFBoolean, since the reader rejects a "locked" that is present but not a
    // CFBoolean.
    CFDictionarySetValue(entry, CFSTR("locked"), locked ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(entry, CFSTR("value"), value);
    CFDictionarySetValue(items, key, entry);
    CFRelease(entry);
  }
  CFRelease(keys);
  // The dictionary retains type and items, so items can be released here.
  CFMutableDictionaryRef out = newDictionary();
  CFDictionarySetValue(out, CFSTR("type"), type);
  CFDictionarySetValue(out, CFSTR("items"), items);
  CFRelease(items);
  return out;
}

// The whole file into bytes; a file that cannot be opened or read (a
// folder among them) gives the error.
OSStatus readWholeFile(const char* path, std::string& bytes) {
  // O_CLOEXEC keeps the descriptor out of any program exec'd while the file is open.
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errnoStatus(errno);
  OSStatus err = noErr;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errnoStatus(errno);
    // Both an error (n < 0, err already set) and end of file (n == 0) end the loop. Bytes read
    // before an error stay in `bytes`, but the caller drops them because err is returned.
    if (n <= 0) break;
    bytes.append(chunk, (size_t)n);
  }
  close(fd);
  return err;
}

// Checks for null first, so absent dictionary values count as a type mismatch instead of reaching
// CFGetTypeID.
bool isA(CFTypeRef cf, CFTypeID type) { return cf != nullptr && CFGetTypeID(cf) == type; }

// A new ticket from { type, items }, or an error.
OSStatus ticketFromPlist(CFTypeRef plist, PMTicketRef* out) {
  *out = nullptr;
  if (!isA(plist, CFDictionaryGetTypeID())) return kPMInvalidValue;
  CFDictionaryRef dict = (CFDictionaryRef)plist;
  CFTypeRef type = CFDictionaryGetValue(dict, CFSTR("type"));
  CFTypeRef items = CFDictionaryGetValue(dict, CFSTR("items"));
  if (!isA(type, CFStringGetTypeID()) || !isA(items, CFDictionaryGetTypeID())) return kPMInvalidValue;
  CFIndex n = CFDictionaryGetCount((CFDictionaryRef)items);
  std::vector<const void*> keys((size_t)n), values((size_t)n);
  // Snapshot of the items. With n == 0 the call is skipped, as the empty vectors may have no
  // storage.
  if (n > 0) CFDictionaryGetKeysAndValues((CFDictionaryRef)items, keys.data(), values.data());
  PMTicketRef ticket = nullptr;
  OSStatus err = PMTicketCreate(kCFAllocatorDefault, (CFStringRef)type, &ticket);
  if (err != noErr) return err;
  for (CFIndex i = 0; i < n && err == noErr; ++i) {
    CFTypeRef entry = values[(size_t)i];
    // A single malformed item rejects the whole ticket.
    if (!isA(keys[(size_t)i], CFStringGetTypeID()) || !isA(entry, CFDictionaryGetTypeID())) {
      err = kPMInvalidValue;
      break;
    }
    CFTypeRef client = CFDictionaryGetValue((CFDictionaryRef)entry, CFSTR("client"));
    CFTypeRef locked = CFDictionaryGetValue((CFDictionaryRef)entry, CFSTR("locked"));
    CFTypeRef value = CFDictionaryGetValue((CFDictionaryRef)entry, CFSTR("value"));
    // value is required; client and locked are optional, but each must have its proper type when
    // present.
    if (value == nullptr || (client != nullptr && !isA(client, CFStringGetTypeID())) ||
        (locked != nullptr && !isA(locked, CFBooleanGetTypeID()))) {
      err = kPMInvalidValue;
      break;
    }
    // A missing locked means unlocked. The ticket is new and dictionary keys are unique, so an
    // earlier locked item never blocks a later set. Item order follows the dictionary's iteration
    // order.
    err = PMTicketSetItem(ticket, (CFStringRef)client, (CFStringRef)keys[(size_t)i], value,
                          locked != nullptr && CFBooleanGetValue((CFBooleanRef)locked));
  }
  // The partly filled ticket is released, and *out stays null.
  if (err != noErr) {
    PMTicketRelease(ticket);
    return err;
  }
  *out = ticket;
  return noErr;
}

}  // namespace

extern "C" {

OSStatus ZKIPMSessionWriteTicketsToFile(PMPrintSession printSession, const char* posixPath) {
  if (posixPath == nullptr || *posixPath == 0) return paramErr;
  // The session is checked before any ticket is read.
  if (PMSessionError(printSession) == kPMInvalidPrintSession) return kPMInvalidPrintSession;

  const CFStringRef sessionKeys[] = {kZKIPMPageFormatTicketKey, kZKIPMPrintSettingsTicketKey,
                                     kZKIPMPrinterInfoTicketKey};
  CFMutableDictionaryRef root = newDictionary();
  for (CFStringRef key : sessionKeys) {
    PMTicketRef ticket = nullptr;
    // Keys without a live ticket are left out, so a session with no tickets writes an empty root
    // dictionary.
    if (ZKIPMSessionGetTicket(printSession, key, &ticket) != noErr) continue;
    CFDictionaryRef entry = ticketToPlist(ticket);
    if (entry == nullptr) continue;
    CFDictionarySetValue(root, key, entry);
    CFRelease(entry);
  }
  CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, root);
  CFRelease(root);
  // A failed conversion is reported as kPMInvalidValue, and nothing is written.
  if (xml == nullptr) return kPMInvalidValue;

  // Saved whole and durably, through a link to the file it names, keeping
  // the mode and owners its user gave it; a new one is made 0644.
  int error = ZKISaveFileWhole(posixPath, CFDataGetBytePtr(xml), (size_t)CFDataGetLength(xml), 0644);
  CFRelease(xml);
  // A nonzero errno from the save goes through the same mapping as reads.
  return error == 0 ? noErr : errnoStatus(error);
}

OSStatus ZKIPMSessionReadTicketsFromFile(PMPrintSession printSession, const char* posixPath) {
  if (posixPath == nullptr || *posixPath == 0) return paramErr;
  if (PMSessionError(printSession) == kPMInvalidPrintSession) return kPMInvalidPrintSession;

  std::string bytes;
  OSStatus readErr = readWholeFile(posixPath, bytes);
  // File errors return before parsing, so the session is untouched.
  if (readErr != noErr) return readErr;
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                (CFIndex)bytes.size());
  if (data == nullptr) return memFullErr;
  CFPropertyListRef plist = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable,
                                                            nullptr);
  CFRelease(data);
  // A parse failure gives null; a root that is not a dictionary is treated the same, as malformed.
  if (!isA(plist, CFDictionaryGetTypeID())) {
    if (plist != nullptr) CFRelease(plist);
    return kPMInvalidValue;
  }

  // Everything is read before anything in the session changes.
  CFDictionaryRef root = (CFDictionaryRef)plist;
  CFIndex n = CFDictionaryGetCount(root);
  std::vector<const void*> keys((size_t)n), values((size_t)n);
  if (n > 0) CFDictionaryGetKeysAndValues(root, keys.data(), values.data());
  std::vector<PMTicketRef> tickets;
  OSStatus err = noErr;
  // Every root key that is a string is taken as a session-data key. All tickets are built first,
  // and the first bad one stops the loop. Example: a valid PMPageFormatTicket and a
  // PMPrintSettingsTicket item lacking "value" give kPMInvalidValue and change nothing.
  for (CFIndex i = 0; i < n; ++i) {
    PMTicketRef ticket = nullptr;
    if (!isA(keys[(size_t)i], CFStringGetTypeID())) err = kPMInvalidValue;
    if (err == noErr) err = ticketFromPlist(values[(size_t)i], &ticket);
    if (err != noErr) break;
    tickets.push_back(ticket);
  }
  if (err == noErr) {
    // tickets[i] matches keys[i] because the loop above pushed exactly one ticket per key and
    // finished without a break.
    for (size_t i = 0; i < tickets.size(); ++i) {
      CFStringRef key = (CFStringRef)keys[i];
      PMTicketRef existing = nullptr;
      // An existing ticket keeps its handle, so any holder of that handle sees the new items.
      // Otherwise the session stores and references the new ticket. Neither result is checked.
      if (ZKIPMSessionGetTicket(printSession, key, &existing) == noErr) {
        ZKIPMTicketReplaceContents(existing, tickets[i]);
      } else {
        ZKIPMSessionSetTicket(printSession, key, tickets[i]);
      }
    }
  }
  // Drops the creation reference; a ticket stored at 511 lives on through the session's reference.
  for (PMTicketRef t : tickets) PMTicketRelease(t);
  CFRelease(plist);
  return err;
}

}  // extern "C"
