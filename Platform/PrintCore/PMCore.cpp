// Print sessions, printers and tickets: one process-wide table of objects
// keyed by small handles, guarded by one lock.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "PrintCore/PMSession.h"
#include "PrintCore/PMTicket.h"

namespace {

// Keeps print sessions, printers and tickets as entries in one process-wide map from integer
// handles to objects, and hands those handles to callers cast to the opaque PMPrintSession,
// PMPrinter and PMTicketRef pointers. Each public call takes the recursive lock, looks the handle
// up by kind, and works on the Session, Printer or Ticket inside; helpers marked as needing the
// lock must run under it. Each object starts with a reference count of 1 and, when the count
// reaches zero, is erased and releases its Core Foundation values; a dying session also drops its
// references on its printer and tickets. The typed ticket setters and getters all go through
// setItem and getItem. Handles run from 1 to kMaxHandle, so they are never null and fit in a
// signed 32-bit number.
constexpr uintptr_t kMaxHandle = 0x7FFFFFFF;

// One ticket entry. The key, the client (when present) and the value are each retained once by the
// ticket and released by clearItems or PMTicketReleaseItem. A locked item can't be overwritten or
// removed.
struct TicketItem {
  CFStringRef key;
  CFStringRef client;  // may be null
  CFTypeRef value;
  bool locked;
};

// Item lookups scan the items vector in order with CFEqual, so a ticket holds at most one item per
// key because setItem updates a match in place.
struct Ticket {
  CFStringRef type = nullptr;
  std::vector<TicketItem> items;
};

// Each non-null field is a Core Foundation object created or copied by ZKIPMPrinterCreate and
// released by destroy.
struct Printer {
  CFStringRef name = nullptr;
  CFURLRef ppdURL = nullptr;
  CFURLRef deviceURI = nullptr;
};

struct Session {
  // Retained key/value pairs in insertion order, searched with CFEqual. A null value is never
  // stored; setting null removes the pair.
  std::vector<std::pair<CFStringRef, CFTypeRef>> data;
  // Maps keyText of a data key to a ticket handle on which this session holds one reference,
  // released when the key is replaced or the session is destroyed.
  std::map<std::string, uintptr_t> heldTickets;  // by ticket key
  // Handle of the current printer, on which the session holds one reference; 0 means none.
  uintptr_t printer = 0;
  OSStatus lastError = noErr;
};

enum class Kind { kSession, kPrinter, kTicket };

// Table entry. Only the unique_ptr matching kind is filled in by the creating call. refCount
// starts at 1 for the creator, and releaseLocked destroys the object when the count falls to 0.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  Kind kind;
  long refCount = 1;
  std::unique_ptr<Session> session;
  std::unique_ptr<Printer> printer;
  std::unique_ptr<Ticket> ticket;
};

struct PMTables {
  std::recursive_mutex lock;
  // std::map keeps entries at stable addresses when other handles are inserted or erased, so
  // Object pointers from lookup stay valid while the lock is held and the entry itself is not
  // erased.
  std::map<uintptr_t, Object> objects;
  // Next handle to try in addObject. It is a hint only, because that handle may still be in use.
  uintptr_t next = 1;
};

PMTables& tables() {
  // Allocated once and never deleted, so the table and its lock stay usable even from calls made
  // while static objects are being torn down at exit.
  static PMTables* t = new PMTables();
  return *t;
}

typedef std::lock_guard<std::recursive_mutex> Guard;

void releaseCF(CFTypeRef cf) {
  if (cf != nullptr) CFRelease(cf);
}

// A handle is just the pointer value the caller was given, so a null ref becomes handle 0, which
// addObject never hands out.
uintptr_t handleOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Caller holds the lock.
uintptr_t addObject(PMTables& t, Object&& obj) {
  // Probes upward from next, skipping used handles and 0, and wraps from kMaxHandle back to 1.
  // Example: next is 0x7FFFFFFF and that handle is taken, so h wraps to 1; if 1 is free, the
  // object gets 1 and next becomes 2.
  uintptr_t h = t.next;
  while (t.objects.count(h) != 0 || h == 0) h = h >= kMaxHandle ? 1 : h + 1;
  t.next = h >= kMaxHandle ? 1 : h + 1;
  t.objects.emplace(h, std::move(obj));
  return h;
}

Object* lookup(PMTables& t, uintptr_t h, Kind kind) {
  auto it = t.objects.find(h);
  // A handle of the wrong kind is treated as unknown, so a printer handle passed where a ticket is
  // expected fails just as a freed handle does.
  if (it == t.objects.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

Ticket* ticketOf(PMTables& t, PMTicketRef ref) {
  Object* o = lookup(t, handleOf(ref), Kind::kTicket);
  return o != nullptr ? o->ticket.get() : nullptr;
}

Session* sessionOf(PMTables& t, PMPrintSession ref) {
  Object* o = lookup(t, handleOf(ref), Kind::kSession);
  return o != nullptr ? o->session.get() : nullptr;
}

Printer* printerOf(PMTables& t, PMPrinter ref) {
  Object* o = lookup(t, handleOf(ref), Kind::kPrinter);
  return o != nullptr ? o->printer.get() : nullptr;
}

void clearItems(Ticket& ticket) {
  for (TicketItem& item : ticket.items) {
    releaseCF(item.key);
    releaseCF(item.client);
    releaseCF(item.value);
  }
  ticket.items.clear();
}

// Forward declaration, because destroy and releaseLocked call each other when a dying session
// drops its printer and tickets.
void releaseLocked(PMTables& t, uintptr_t h);

void destroy(PMTables& t, Object& obj) {
  if (obj.ticket) {
    clearItems(*obj.ticket);
    releaseCF(obj.ticket->type);
  }
  if (obj.printer) {
    releaseCF(obj.printer->name);
    releaseCF(obj.printer->ppdURL);
    releaseCF(obj.printer->deviceURI);
  }
  if (obj.session) {
    for (auto& kv : obj.session->data) {
      releaseCF(kv.first);
      releaseCF(kv.second);
    }
    // Handles are copied out and the fields cleared before any release, so the nested
    // releaseLocked calls, which can erase map entries and destroy further objects, never walk
    // this session's containers.
    std::vector<uintptr_t> held;
    for (auto& kv : obj.session->heldTickets) held.push_back(kv.second);
    if (obj.session->printer != 0) held.push_back(obj.session->printer);
    obj.session->heldTickets.clear();
    obj.session->printer = 0;
    for (uintptr_t h : held) releaseLocked(t, h);
  }
}

void releaseLocked(PMTables& t, uintptr_t h) {
  auto it = t.objects.find(h);
  if (it == t.objects.end()) return;
  // Only the final release destroys. Every other call just lowers the count.
  if (--it->second.refCount > 0) return;
  // The object is moved out and its entry erased before destroy runs, so nested releases see a
  // table that no longer lists this handle and the dying object no longer sits in the map they
  // change.
  Object obj = std::move(it->second);
  t.objects.erase(it);
  destroy(t, obj);
}

std::string keyText(CFStringRef key) {
  // Builds a byte string from the raw UTF-16 code units, two bytes per unit, to use as a std::map
  // key. Example: "AB" gives a 4-byte string, and equal strings always give equal keys.
  CFIndex n = CFStringGetLength(key);
  std::u16string u((size_t)n, u'\0');
  if (n > 0) CFStringGetCharacters(key, CFRangeMake(0, n), reinterpret_cast<UniChar*>(&u[0]));
  return std::string(reinterpret_cast<const char*>(u.data()), u.size() * 2);
}

// Only these three keys make setSessionData take a hold on a ticket whose handle is stored as a
// number under them.
bool isTicketKey(CFStringRef key) {
  return CFEqual(key, kZKIPMPageFormatTicketKey) || CFEqual(key, kZKIPMPrintSettingsTicketKey) ||
         CFEqual(key, kZKIPMPrinterInfoTicketKey);
}

// The handle held by a CFNumber, or 0.
uintptr_t numberHandle(CFTypeRef value) {
  // Any non-number, a failed read, zero, a negative value or one above kMaxHandle yields 0, and
  // lookup never finds 0 because addObject skips it.
  if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID()) return 0;
  long v = 0;
  if (!CFNumberGetValue((CFNumberRef)value, kCFNumberLongType, &v) || v <= 0 || (uintptr_t)v > kMaxHandle)
    return 0;
  return (uintptr_t)v;
}

// Caller holds the lock. Stores (or with null removes) a session value and
// keeps the session's hold on tickets stored under the ticket keys.
void setSessionData(PMTables& t, Session& s, CFStringRef key, CFTypeRef value) {
  std::string k = keyText(key);
  // Any hold recorded for this key is taken out of the map now but released only at the end, after
  // the new value is in place.
  auto held = s.heldTickets.find(k);
  uintptr_t oldTicket = held != s.heldTickets.end() ? held->second : 0;
  if (held != s.heldTickets.end()) s.heldTickets.erase(held);

  uintptr_t newTicket = 0;
  // Rules for the new hold: the key must be one of the three ticket keys and the value a number
  // that names a live ticket. The hold is added before the old one is released, so storing the
  // same ticket again goes, for example, from 2 to 3 to 2 and never reaches 0.
  if (value != nullptr && isTicketKey(key)) {
    uintptr_t h = numberHandle(value);
    Object* o = lookup(t, h, Kind::kTicket);
    if (o != nullptr) {
      ++o->refCount;
      newTicket = h;
      s.heldTickets[k] = h;
    }
  }
  bool stored = false;
  for (size_t i = 0; i < s.data.size(); ++i) {
    if (CFEqual(s.data[i].first, key)) {
      // The old value is released in both branches. On removal the retained key is released too
      // and the pair erased, and the loop stops because keys are unique.
      releaseCF(s.data[i].second);
      if (value != nullptr) {
        s.data[i].second = CFRetain(value);
      } else {
        releaseCF(s.data[i].first);
        s.data.erase(s.data.begin() + (long)i);
      }
      stored = true;
      break;
    }
  }
  // A new key gets its own retained copy of the key and value, released when the pair is removed
  // or the session is destroyed.
  if (!stored && value != nullptr) s.data.emplace_back((CFStringRef)CFRetain(key), CFRetain(value));
  if (oldTicket != 0) releaseLocked(t, oldTicket);
  (void)newTicket;
}

// Linear scan with CFEqual. The result points into the items vector, so it is valid only until the
// vector changes.
TicketItem* findItem(Ticket& ticket, CFStringRef key) {
  for (TicketItem& item : ticket.items) {
    if (CFEqual(item.key, key)) return &item;
  }
  return nullptr;
}

OSStatus setItem(PMTicketRef ref, CFStringRef client, CFStringRef key, CFTypeRef value, Boolean locked) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* ticket = ticketOf(t, ref);
  // A bad ticket is reported before bad arguments, so a null key on an unknown ticket gives
  // kPMInvalidTicket.
  if (ticket == nullptr) return kPMInvalidTicket;
  if (key == nullptr || value == nullptr) return paramErr;
  TicketItem* item = findItem(*ticket, key);
  if (item != nullptr) {
    // A locked item can't be changed, not even by another call that passes locked again.
    if (item->locked) return kPMItemIsLocked;
    // The new value and client are retained before the old ones are released, so setting an item
    // to the object it already holds doesn't free that object first.
    CFRetain(value);
    releaseCF(item->value);
    item->value = value;
    if (client != nullptr) CFRetain(client);
    releaseCF(item->client);
    item->client = client;
    // An update replaces the client and the lock flag along with the value. Passing a null client
    // clears the stored client.
    item->locked = locked != 0;
    return noErr;
  }
  // New items go at the end, so PMTicketCopyKeys lists keys in the order they were first set.
  ticket->items.push_back(TicketItem{(CFStringRef)CFRetain(key), client != nullptr ? (CFStringRef)CFRetain(client) : nullptr,
                                     CFRetain(value), locked != 0});
  return noErr;
}

// The item's value (not retained), checked against a type when typeID != 0.
OSStatus getItem(PMTicketRef ref, CFStringRef key, CFTypeID typeID, CFTypeRef* out) {
  // The out value is cleared first so it reads null on every error path where out is non-null.
  if (out != nullptr) *out = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* ticket = ticketOf(t, ref);
  if (ticket == nullptr) return kPMInvalidTicket;
  if (key == nullptr || out == nullptr) return paramErr;
  TicketItem* item = findItem(*ticket, key);
  if (item == nullptr) return kPMKeyNotFound;
  // The stored value is returned without an added retain, so it stays valid only while the item
  // keeps it. A typeID of 0 accepts any type.
  if (typeID != 0 && CFGetTypeID(item->value) != typeID) return kPMInvalidValue;
  *out = item->value;
  return noErr;
}

OSStatus setTyped(PMTicketRef ref, CFStringRef client, CFStringRef key, CFTypeRef value, CFTypeID typeID,
                  Boolean locked) {
  {
    PMTables& t = tables();
    Guard guard(t.lock);
    // The ticket is checked under a short lock so that kPMInvalidTicket takes priority over
    // argument errors. setItem locks again and checks again, so a ticket released in between still
    // gives kPMInvalidTicket.
    if (ticketOf(t, ref) == nullptr) return kPMInvalidTicket;
  }
  if (key == nullptr || value == nullptr) return paramErr;
  // The value must be exactly the requested Core Foundation type. For example, a CFNumber passed
  // to PMTicketSetCFString gives kPMInvalidValue.
  if (CFGetTypeID(value) != typeID) return kPMInvalidValue;
  return setItem(ref, client, key, value, locked);
}

OSStatus setNumber(PMTicketRef ref, CFStringRef client, CFStringRef key, CFNumberType type, const void* value,
                   Boolean locked) {
  {
    PMTables& t = tables();
    Guard guard(t.lock);
    if (ticketOf(t, ref) == nullptr) return kPMInvalidTicket;
  }
  if (key == nullptr) return paramErr;
  // The number is created before setItem runs, and setItem retains it. The creation reference is
  // released below whether or not the store worked.
  CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, type, value);
  if (n == nullptr) return memFullErr;
  OSStatus err = setItem(ref, client, key, n, locked);
  CFRelease(n);
  return err;
}

OSStatus getNumber(PMTicketRef ref, CFStringRef key, CFNumberType type, void* value) {
  CFTypeRef item = nullptr;
  OSStatus err = getItem(ref, key, CFNumberGetTypeID(), &item);
  if (err != noErr) return err;
  // CFNumberGetValue reports false when the stored number can't be converted exactly. For example,
  // 2.5 read as SInt32 gives kPMInvalidValue.
  if (!CFNumberGetValue((CFNumberRef)item, type, value)) return kPMInvalidValue;
  return noErr;
}

}  // namespace

extern "C" {

// Sessions and printers.

OSStatus PMCreateSession(PMPrintSession* printSession) {
  if (printSession == nullptr) return paramErr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Object obj(Kind::kSession);
  obj.session.reset(new Session());
  *printSession = reinterpret_cast<PMPrintSession>(addObject(t, std::move(obj)));
  return noErr;
}

// Works on handles of any kind, unlike PMTicketRetain, which accepts only tickets.
OSStatus PMRetain(PMObject object) {
  if (object == nullptr) return paramErr;
  PMTables& t = tables();
  Guard guard(t.lock);
  auto it = t.objects.find(handleOf(object));
  if (it == t.objects.end()) return kPMInvalidParameter;
  ++it->second.refCount;
  return noErr;
}

OSStatus PMRelease(PMObject object) {
  if (object == nullptr) return paramErr;
  PMTables& t = tables();
  Guard guard(t.lock);
  // An unknown handle is rejected here, because releaseLocked silently ignores one.
  if (t.objects.count(handleOf(object)) == 0) return kPMInvalidParameter;
  releaseLocked(t, handleOf(object));
  return noErr;
}

OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data) {
  if (data != nullptr) *data = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  if (s == nullptr) return kPMInvalidPrintSession;
  if (key == nullptr || data == nullptr) return paramErr;
  for (auto& kv : s->data) {
    if (CFEqual(kv.first, key)) {
      *data = kv.second;
      return noErr;
    }
  }
  return kPMKeyNotFound;
}

OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  if (s == nullptr) return kPMInvalidPrintSession;
  if (key == nullptr) return paramErr;
  setSessionData(t, *s, key, data);
  return noErr;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter) {
  if (currentPrinter != nullptr) *currentPrinter = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  if (s == nullptr) return kPMInvalidPrintSession;
  if (currentPrinter == nullptr) return paramErr;
  // The stored handle is checked again, and a printer that is no longer in the table is reported
  // as kPMInvalidPrinter. No reference is added for the caller.
  if (s->printer == 0 || lookup(t, s->printer, Kind::kPrinter) == nullptr) return kPMInvalidPrinter;
  *currentPrinter = reinterpret_cast<PMPrinter>(s->printer);
  return noErr;
}

OSStatus PMSessionError(PMPrintSession printSession) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  // Returns the stored status, or kPMInvalidPrintSession for an unknown session.
  return s == nullptr ? (OSStatus)kPMInvalidPrintSession : s->lastError;
}

CFStringRef PMPrinterGetName(PMPrinter printer) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Printer* p = printerOf(t, printer);
  // The name is owned by the printer and is not retained for the caller.
  return p != nullptr ? p->name : nullptr;
}

// A printer's ID is the same string as its name.
CFStringRef PMPrinterGetID(PMPrinter printer) { return PMPrinterGetName(printer); }

OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL) {
  if (fileURL != nullptr) *fileURL = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Printer* p = printerOf(t, printer);
  if (p == nullptr) return kPMInvalidPrinter;
  if (descriptionType == nullptr || fileURL == nullptr) return paramErr;
  // Only the PPD description type is supported. Any other type gives kPMInvalidParameter.
  if (!CFEqual(descriptionType, kPMPPDDescriptionType)) return kPMInvalidParameter;
  if (p->ppdURL == nullptr) return kPMNoSuchEntry;
  *fileURL = p->ppdURL;
  return noErr;
}

OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL) {
  PMTables& t = tables();
  // Holding the lock across the getter and the retain keeps the printer, and so its URL, alive
  // until the caller has its own reference. The recursive mutex allows the nested lock inside
  // PMPrinterGetDescriptionURL.
  Guard guard(t.lock);
  OSStatus err = PMPrinterGetDescriptionURL(printer, descriptionType, fileURL);
  if (err == noErr) CFRetain(*fileURL);
  return err;
}

OSStatus PMPrinterGetDeviceURI(PMPrinter printer, CFURLRef* deviceURI) {
  if (deviceURI != nullptr) *deviceURI = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Printer* p = printerOf(t, printer);
  if (p == nullptr) return kPMInvalidPrinter;
  if (deviceURI == nullptr) return paramErr;
  if (p->deviceURI == nullptr) return kPMNoSuchEntry;
  *deviceURI = p->deviceURI;
  return noErr;
}

OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI) {
  PMTables& t = tables();
  // Same pattern as PMPrinterCopyDescriptionURL: the lock is held across the get and the retain so
  // that the caller ends up owning one reference.
  Guard guard(t.lock);
  OSStatus err = PMPrinterGetDeviceURI(printer, deviceURI);
  if (err == noErr) CFRetain(*deviceURI);
  return err;
}

OSStatus ZKIPMPrinterCreate(CFStringRef name, const char* ppdPath, const char* deviceURI, PMPrinter* printer) {
  // The out handle is cleared first so it reads null on every error path where out is non-null.
  if (printer != nullptr) *printer = nullptr;
  if (name == nullptr || printer == nullptr) return paramErr;
  std::unique_ptr<Printer> p(new Printer());
  // A null or empty path means no PPD, not an error. The URL is built from the file system path
  // with the directory flag false.
  if (ppdPath != nullptr && *ppdPath != 0) {
    p->ppdURL = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(ppdPath),
                                                        (CFIndex)std::char_traits<char>::length(ppdPath), 0);
    if (p->ppdURL == nullptr) return paramErr;
  }
  if (deviceURI != nullptr && *deviceURI != 0) {
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, deviceURI, kCFStringEncodingUTF8);
    if (text != nullptr) {
      p->deviceURI = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
      CFRelease(text);
    }
    // A device URI that can't be parsed fails the whole call. The ppdURL is released here by hand,
    // and the unique_ptr frees the Printer struct.
    if (p->deviceURI == nullptr) {
      releaseCF(p->ppdURL);
      return paramErr;
    }
  }
  // Core Foundation objects are built before the lock is taken, and only the table insert runs
  // under it.
  p->name = CFStringCreateCopy(kCFAllocatorDefault, name);
  PMTables& t = tables();
  Guard guard(t.lock);
  Object obj(Kind::kPrinter);
  obj.printer = std::move(p);
  *printer = reinterpret_cast<PMPrinter>(addObject(t, std::move(obj)));
  return noErr;
}

OSStatus ZKIPMSessionSetPrinter(PMPrintSession printSession, PMPrinter printer) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  if (s == nullptr) return kPMInvalidPrintSession;
  Object* p = lookup(t, handleOf(printer), Kind::kPrinter);
  if (p == nullptr) return kPMInvalidPrinter;
  // The new printer is retained before the old one is released, so setting the same printer again
  // goes, for example, from 2 to 3 to 2 instead of destroying it.
  ++p->refCount;
  uintptr_t old = s->printer;
  s->printer = handleOf(printer);
  if (old != 0) releaseLocked(t, old);
  return noErr;
}

OSStatus ZKIPMSessionSetCurrentPrinter(PMPrintSession printSession, CFStringRef name, const char* ppdPath,
                                       const char* deviceURI) {
  {
    PMTables& t = tables();
    Guard guard(t.lock);
    // The session is checked first so that an unknown session doesn't cause a printer to be built.
    if (sessionOf(t, printSession) == nullptr) return kPMInvalidPrintSession;
  }
  PMPrinter printer = nullptr;
  OSStatus err = ZKIPMPrinterCreate(name, ppdPath, deviceURI, &printer);
  if (err != noErr) return err;
  err = ZKIPMSessionSetPrinter(printSession, printer);
  // The creation reference is dropped, leaving the session's hold as the only one. If setting
  // failed, this release destroys the new printer.
  PMRelease(printer);
  return err;
}

OSStatus ZKIPMSessionSetTicket(PMPrintSession printSession, CFStringRef key, PMTicketRef ticket) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Session* s = sessionOf(t, printSession);
  if (s == nullptr) return kPMInvalidPrintSession;
  if (key == nullptr) return paramErr;
  // A null ticket removes the key's value and releases any ticket held under it.
  if (ticket == nullptr) {
    setSessionData(t, *s, key, nullptr);
    return noErr;
  }
  Object* o = lookup(t, handleOf(ticket), Kind::kTicket);
  if (o == nullptr) return kPMInvalidTicket;
  // Handles are below 2^31, so the 32-bit number carries the whole handle.
  SInt32 value = (SInt32)handleOf(ticket);
  CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
  if (n == nullptr) return memFullErr;
  // setSessionData retains the number and, for the three ticket keys, takes the hold on the
  // ticket. The local reference is released at the end.
  setSessionData(t, *s, key, n);
  // A key other than the three ticket keys still holds its ticket.
  std::string k = keyText(key);
  if (s->heldTickets.count(k) == 0) {
    ++o->refCount;
    s->heldTickets[k] = handleOf(ticket);
  }
  CFRelease(n);
  return noErr;
}

OSStatus ZKIPMSessionGetTicket(PMPrintSession printSession, CFStringRef key, PMTicketRef* ticket) {
  if (ticket != nullptr) *ticket = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  CFTypeRef value = nullptr;
  // Session and key errors come from PMSessionGetDataFromSession before the null-out check. The
  // recursive lock allows its nested lock.
  OSStatus err = PMSessionGetDataFromSession(printSession, key, &value);
  if (err != noErr) return err;
  if (ticket == nullptr) return paramErr;
  uintptr_t h = numberHandle(value);
  // A stored value that is not a number, or that names a freed or non-ticket handle, gives
  // kPMInvalidTicket. No reference is added for the caller.
  if (lookup(t, h, Kind::kTicket) == nullptr) return kPMInvalidTicket;
  *ticket = reinterpret_cast<PMTicketRef>(h);
  return noErr;
}

OSStatus ZKIPMSessionCreateTickets(PMPrintSession printSession) {
  struct {
    CFStringRef key;
    CFStringRef type;
  } kinds[] = {{kZKIPMPageFormatTicketKey, kPMPageFormatTicket},
               {kZKIPMPrintSettingsTicketKey, kPMPrintSettingsTicket},
               {kZKIPMPrinterInfoTicketKey, kPMPrinterInfoTicket}};
  PMTables& t = tables();
  Guard guard(t.lock);
  if (sessionOf(t, printSession) == nullptr) return kPMInvalidPrintSession;
  // Keys that already resolve to a live ticket are kept. Each new ticket's count goes from 1 at
  // creation, to 2 when the session holds it, to 1 after PMTicketRelease, leaving the session as
  // the only owner.
  for (auto& kind : kinds) {
    PMTicketRef existing = nullptr;
    if (ZKIPMSessionGetTicket(printSession, kind.key, &existing) == noErr) continue;
    PMTicketRef ticket = nullptr;
    OSStatus err = PMTicketCreate(kCFAllocatorDefault, kind.type, &ticket);
    // An error stops the loop, and tickets created for earlier keys stay in the session.
    if (err != noErr) return err;
    err = ZKIPMSessionSetTicket(printSession, kind.key, ticket);
    PMTicketRelease(ticket);
    if (err != noErr) return err;
  }
  return noErr;
}

// Tickets.

OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef* newTicket) {
  // The allocator argument is ignored, and the type string is copied, not retained.
  if (newTicket != nullptr) *newTicket = nullptr;
  if (ticketType == nullptr || newTicket == nullptr) return paramErr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Object obj(Kind::kTicket);
  obj.ticket.reset(new Ticket());
  obj.ticket->type = CFStringCreateCopy(kCFAllocatorDefault, ticketType);
  *newTicket = reinterpret_cast<PMTicketRef>(addObject(t, std::move(obj)));
  return noErr;
}

OSStatus PMTicketRetain(PMTicketRef ticket) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Object* o = lookup(t, handleOf(ticket), Kind::kTicket);
  if (o == nullptr) return kPMInvalidTicket;
  ++o->refCount;
  return noErr;
}

OSStatus PMTicketRelease(PMTicketRef ticket) {
  PMTables& t = tables();
  Guard guard(t.lock);
  // Only ticket handles are accepted. PMRelease also takes sessions and printers.
  if (lookup(t, handleOf(ticket), Kind::kTicket) == nullptr) return kPMInvalidTicket;
  releaseLocked(t, handleOf(ticket));
  return noErr;
}

OSStatus PMTicketReleaseAndClear(PMTicketRef* ticket) {
  if (ticket == nullptr) return paramErr;
  // The caller's variable is cleared even when the release fails.
  OSStatus err = PMTicketRelease(*ticket);
  *ticket = nullptr;
  return err;
}

OSStatus PMTicketCopy(CFAllocatorRef allocator, PMTicketRef source, PMTicketRef* destination) {
  if (destination != nullptr) *destination = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* src = ticketOf(t, source);
  if (src == nullptr) return kPMInvalidTicket;
  if (destination == nullptr) return paramErr;
  PMTicketRef copy = nullptr;
  // The copy starts with refCount 1, owned by the caller. If filling it fails, that reference is
  // dropped, which destroys the copy.
  OSStatus err = PMTicketCreate(allocator, src->type, &copy);
  if (err != noErr) return err;
  err = ZKIPMTicketReplaceContents(copy, source);
  if (err != noErr) {
    PMTicketRelease(copy);
    return err;
  }
  *destination = copy;
  return noErr;
}

OSStatus ZKIPMTicketReplaceContents(PMTicketRef dst, PMTicketRef src) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* d = ticketOf(t, dst);
  Ticket* s = ticketOf(t, src);
  if (d == nullptr || s == nullptr) return kPMInvalidTicket;
  // Replacing a ticket with itself is a no-op, because clearing first would destroy the items it
  // was about to copy.
  if (d == s) return noErr;
  // Copies of the source items, with fresh retains and the same lock flags, are built before the
  // destination is cleared, so no item is released before it has been retained again.
  std::vector<TicketItem> items;
  for (const TicketItem& item : s->items) {
    items.push_back(TicketItem{(CFStringRef)CFRetain(item.key),
                               item.client != nullptr ? (CFStringRef)CFRetain(item.client) : nullptr,
                               CFRetain(item.value), item.locked});
  }
  clearItems(*d);
  d->items.swap(items);
  return noErr;
}

OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType) {
  if (ticketType != nullptr) *ticketType = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (ticketType == nullptr) return paramErr;
  *ticketType = tk->type;
  return noErr;
}

OSStatus PMTicketGetRetainCount(PMTicketRef ticket, CFIndex* retainCount) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Object* o = lookup(t, handleOf(ticket), Kind::kTicket);
  if (o == nullptr) return kPMInvalidTicket;
  if (retainCount == nullptr) return paramErr;
  *retainCount = o->refCount;
  return noErr;
}

OSStatus PMTicketGetItemCount(PMTicketRef ticket, CFIndex* count) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (count == nullptr) return paramErr;
  *count = (CFIndex)tk->items.size();
  return noErr;
}

OSStatus PMTicketCopyKeys(PMTicketRef ticket, CFArrayRef* keys) {
  if (keys != nullptr) *keys = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (keys == nullptr) return paramErr;
  // The array retains each key through kCFTypeArrayCallBacks, and the caller owns the array and
  // must release it.
  CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return memFullErr;
  for (const TicketItem& item : tk->items) CFArrayAppendValue(array, item.key);
  *keys = array;
  return noErr;
}

OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked) {
  return setItem(ticket, clientID, key, item, locked);
}

// The two unnamed UInt32 arguments are ignored here and in the other getters that take them.
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFTypeRef* item) {
  return getItem(ticket, key, 0, item);
}

OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key) {
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (key == nullptr) return paramErr;
  for (size_t i = 0; i < tk->items.size(); ++i) {
    TicketItem& item = tk->items[i];
    if (!CFEqual(item.key, key)) continue;
    // A locked item can't be removed. The scan stops at the first match because keys are unique.
    if (item.locked) return kPMItemIsLocked;
    releaseCF(item.key);
    releaseCF(item.client);
    releaseCF(item.value);
    tk->items.erase(tk->items.begin() + (long)i);
    return noErr;
  }
  return kPMKeyNotFound;
}

OSStatus PMTicketGetLockedState(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, Boolean* lockedState) {
  if (lockedState != nullptr) *lockedState = 0;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (key == nullptr || lockedState == nullptr) return paramErr;
  TicketItem* item = findItem(*tk, key);
  if (item == nullptr) return kPMKeyNotFound;
  *lockedState = item->locked ? 1 : 0;
  return noErr;
}

OSStatus PMTicketGetClientID(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFStringRef* clientID) {
  if (clientID != nullptr) *clientID = nullptr;
  PMTables& t = tables();
  Guard guard(t.lock);
  Ticket* tk = ticketOf(t, ticket);
  if (tk == nullptr) return kPMInvalidTicket;
  if (key == nullptr || clientID == nullptr) return paramErr;
  TicketItem* item = findItem(*tk, key);
  if (item == nullptr) return kPMKeyNotFound;
  *clientID = item->client;
  return noErr;
}

Boolean PMTicketContainsItem(PMTicketRef ticket, UInt32, UInt32, CFStringRef key) {
  CFTypeRef item = nullptr;
  return getItem(ticket, key, 0, &item) == noErr ? 1 : 0;
}

OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value, Boolean locked) {
  return setNumber(ticket, clientID, key, kCFNumberSInt32Type, &value, locked);
}

OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, SInt32* value) {
  if (value != nullptr) *value = 0;
  // With no output pointer the item is still looked up, so ticket and key errors come before
  // paramErr.
  if (value == nullptr) {
    CFTypeRef probe = nullptr;
    OSStatus err = getItem(ticket, key, 0, &probe);
    return err == noErr ? (OSStatus)paramErr : err;
  }
  SInt32 v = 0;
  OSStatus err = getNumber(ticket, key, kCFNumberSInt32Type, &v);
  if (err == noErr) *value = v;
  return err;
}

OSStatus PMTicketSetUInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, UInt32 value, Boolean locked) {
  // Stored as a 64-bit number so that values above INT32_MAX keep their exact value. For example,
  // 4000000000 round-trips through PMTicketGetUInt32.
  SInt64 v = value;
  return setNumber(ticket, clientID, key, kCFNumberSInt64Type, &v, locked);
}

OSStatus PMTicketGetUInt32(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, UInt32* value) {
  if (value != nullptr) *value = 0;
  SInt64 v = 0;
  OSStatus err = getNumber(ticket, key, kCFNumberSInt64Type, &v);
  if (err != noErr) return err;
  if (value == nullptr) return paramErr;
  // A number that doesn't fit UInt32 is rejected. For example, -1 or 5000000000 gives
  // kPMInvalidValue, and *value stays 0.
  if (v < 0 || v > (SInt64)UINT32_MAX) return kPMInvalidValue;
  *value = (UInt32)v;
  return noErr;
}

OSStatus PMTicketSetDouble(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, double value, Boolean locked) {
  return setNumber(ticket, clientID, key, kCFNumberDoubleType, &value, locked);
}

OSStatus PMTicketGetDouble(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, double* value) {
  if (value != nullptr) *value = 0;
  double v = 0;
  OSStatus err = getNumber(ticket, key, kCFNumberDoubleType, &v);
  if (err != noErr) return err;
  if (value == nullptr) return paramErr;
  *value = v;
  return noErr;
}

OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value,
                            Boolean locked) {
  // The shared kCFBooleanTrue or kCFBooleanFalse value is stored, so PMTicketGetCFBoolean can read
  // it back.
  return setItem(ticket, clientID, key, value ? kCFBooleanTrue : kCFBooleanFalse, locked);
}

OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, Boolean* value) {
  if (value != nullptr) *value = 0;
  CFTypeRef item = nullptr;
  OSStatus err = getItem(ticket, key, 0, &item);
  if (err != noErr) return err;
  if (value == nullptr) return paramErr;
  if (CFGetTypeID(item) == CFBooleanGetTypeID()) {
    *value = CFBooleanGetValue((CFBooleanRef)item) ? 1 : 0;
    return noErr;
  }
  // Numbers are accepted too and read as doubles, so 0 gives false while 3 or 0.5 gives true. Any
  // other type gives kPMInvalidValue.
  if (CFGetTypeID(item) == CFNumberGetTypeID()) {
    double d = 0;
    CFNumberGetValue((CFNumberRef)item, kCFNumberDoubleType, &d);
    *value = d != 0 ? 1 : 0;
    return noErr;
  }
  return kPMInvalidValue;
}

OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                             Boolean locked) {
  // The typed setters require the exact Core Foundation type, and the matching getters check it
  // again when reading.
  return setTyped(ticket, clientID, key, item, CFStringGetTypeID(), locked);
}

OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFStringRef* item) {
  // The value is returned without a retain, through a cast of the caller's typed pointer.
  return getItem(ticket, key, CFStringGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef item,
                           Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFDataGetTypeID(), locked);
}

OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFDataRef* item) {
  return getItem(ticket, key, CFDataGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef item,
                                 Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFDictionaryGetTypeID(), locked);
}

OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFDictionaryRef* item) {
  return getItem(ticket, key, CFDictionaryGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef item,
                            Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFArrayGetTypeID(), locked);
}

OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFArrayRef* item) {
  return getItem(ticket, key, CFArrayGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                             Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFNumberGetTypeID(), locked);
}

OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFNumberRef* item) {
  return getItem(ticket, key, CFNumberGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFBooleanRef item,
                              Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFBooleanGetTypeID(), locked);
}

OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFBooleanRef* item) {
  return getItem(ticket, key, CFBooleanGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

OSStatus PMTicketSetCFDate(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDateRef item,
                           Boolean locked) {
  return setTyped(ticket, clientID, key, item, CFDateGetTypeID(), locked);
}

OSStatus PMTicketGetCFDate(PMTicketRef ticket, UInt32, UInt32, CFStringRef key, CFDateRef* item) {
  return getItem(ticket, key, CFDateGetTypeID(), reinterpret_cast<CFTypeRef*>(item));
}

}  // extern "C"
