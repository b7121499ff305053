// k10's attribute, device, feature, job and localization calls over the
// simulated servers.

#include <cstring>

#include "TesselSDK/TesselSDKInternal.h"
#include "TesselSDK/k10.h"

using namespace tessel;

namespace {

// Rejects negative indexes and indexes at or past the device count. With three devices, only 0 to
// 2 pass.
bool validDevice(const Server& s, SInt32 device) {
  return device >= 0 && static_cast<size_t>(device) < s.devices.size();
}

// Rebuilds a null-terminated char* array pointing into texts. It must follow any change to texts,
// since reassigning the strings can move them. An empty string yields a pointer to its terminator.
void refreshPointers(std::vector<std::string>& texts, std::vector<char*>& pointers) {
  pointers.clear();
  for (std::string& t : texts) pointers.push_back(&t[0]);
  pointers.push_back(nullptr);
}

}  // namespace

// ------------------------------------------------------------- attributes

TesselStatus ATTR_openSession(TesselHandle handle, TesselSession* session, TesselTicket* ticket) {
  HoldOnConnection("ATTR_openSession", handle, ticket == nullptr);
  // Attribute sessions carry no locale, so an empty string is passed.
  return OpenSession("ATTR_openSession", handle, kSessionAttributes, 0, std::string(), session,
                     ticket, kRequestAttributes);
}

TesselStatus ATTR_closeSession(TesselSession* session, UInt32) {
  HoldOnSession("ATTR_closeSession", session);
  return CloseSession("ATTR_closeSession", session, kSessionAttributes);
}

TesselStatus ATTR_getAttributeValues(TesselSession* session, SInt32 device, const char* name,
                                     char*** values, char*** syntaxes, SInt32* count, UInt32) {
  HoldOnSession("ATTR_getAttributeValues", session);
  // Outputs are cleared before the session is entered, so every error path leaves them null or
  // zero.
  if (values) *values = nullptr;
  if (syntaxes) *syntaxes = nullptr;
  if (count) *count = 0;
  CallResult call = EnterSession("ATTR_getAttributeValues", session, kSessionAttributes);
  if (call.status) return call.status;
  // Arguments are checked only after the session, so a bad session is reported ahead of a null
  // argument.
  if (!name || !values) return kTesselErrParam;
  if (!validDevice(*call.server, device)) return kTesselErrNoDevice;
  const Attribute* a = call.server->attribute(device, name);
  if (!a) return kTesselErrNotFound;
  // An attribute stored with a nonzero status answers with that status instead of values.
  if (a->status) return a->status;
  *values = PackTexts(a->values);
  // syntaxes is optional and holds the one syntax repeated for each value: three values of syntax
  // "keyword" give three "keyword" entries. Only the values pack decides the out-of-memory result.
  if (syntaxes) *syntaxes = PackTexts(std::vector<std::string>(a->values.size(), a->syntax));
  if (count) *count = static_cast<SInt32>(a->values.size());
  return *values ? kTesselNoErr : kTesselErrNoMemory;
}

TesselStatus ATTR_getScopes(TesselSession* session, SInt32 device, char*** scopes, SInt32* count,
                            UInt32) {
  HoldOnSession("ATTR_getScopes", session);
  if (scopes) *scopes = nullptr;
  if (count) *count = 0;
  CallResult call = EnterSession("ATTR_getScopes", session, kSessionAttributes);
  if (call.status) return call.status;
  if (!scopes) return kTesselErrParam;
  if (!validDevice(*call.server, device)) return kTesselErrNoDevice;
  *scopes = PackTexts({"server", "device"});
  if (count) *count = 2;
  return kTesselNoErr;
}

TesselStatus ATTR_getAttributeKeys(TesselSession* session, SInt32 device, const char* scope,
                                   char*** keys, char*** values, SInt32* count, UInt32) {
  HoldOnSession("ATTR_getAttributeKeys", session);
  if (keys) *keys = nullptr;
  if (values) *values = nullptr;
  if (count) *count = 0;
  CallResult call = EnterSession("ATTR_getAttributeKeys", session, kSessionAttributes);
  if (call.status) return call.status;
  if (!scope || !keys || !values) return kTesselErrParam;
  if (!validDevice(*call.server, device)) return kTesselErrNoDevice;
  const AttributeMap* map = nullptr;
  // "server" reads the server's information map and "device" the device's own attributes. The
  // device index is validated for both scopes.
  if (strcmp(scope, "server") == 0) map = &call.server->information;
  else if (strcmp(scope, "device") == 0) map = &call.server->devices[static_cast<size_t>(device)].attributes;
  else return kTesselErrNotFound;
  std::vector<std::string> k, v;
  for (const auto& entry : *map) {
    // Attributes with a nonzero status are left out. Each key is paired with its first value, or
    // an empty string when it has none, so both lists keep the same length.
    if (entry.second.status) continue;
    k.push_back(entry.first);
    v.push_back(entry.second.values.empty() ? std::string() : entry.second.values[0]);
  }
  *keys = PackTexts(k);
  *values = PackTexts(v);
  if (count) *count = static_cast<SInt32>(k.size());
  return kTesselNoErr;
}

// ------------------------------------------------------------- devices

TesselStatus DEV_getNumDevices(TesselHandle handle, SInt32* count, UInt32) {
  HoldOnConnection("DEV_getNumDevices", handle);
  CallResult call = EnterConnection("DEV_getNumDevices", handle);
  if (call.status) return call.status;
  // Counts devices of the connection's server; no session is needed.
  if (!count) return kTesselErrParam;
  *count = static_cast<SInt32>(call.server->devices.size());
  return kTesselNoErr;
}

TesselStatus DEV_getPrettyDeviceNameList(TesselHandle handle, char*** names, SInt32* count,
                                         TesselTicket* ticket) {
  HoldOnConnection("DEV_getPrettyDeviceNameList", handle, ticket == nullptr);
  if (names) *names = nullptr;
  if (count) *count = 0;
  // This early exit is the only path that calls CountCall here, as StartOrRun is not reached.
  if (!names || !count) {
    CountCall("DEV_getPrettyDeviceNameList");
    return kTesselErrParam;
  }
  return StartOrRun(handle, ticket, "DEV_getPrettyDeviceNameList", kRequestDeviceNames,
                    [&](const Server& s, ConnectionStore& store) {
                      // The names and their pointer array live in the connection store and are
                      // replaced by the next call of this function on the connection.
                      store.prettyNames.clear();
                      for (const Device& d : s.devices) store.prettyNames.push_back(d.prettyName);
                      refreshPointers(store.prettyNames, store.prettyPointers);
                      *names = store.prettyPointers.data();
                      *count = static_cast<SInt32>(store.prettyNames.size());
                      return TesselStatus(kTesselNoErr);
                    });
}

TesselStatus DEV_getTrayInfo(TesselHandle handle, SInt32 device, TesselTrayRecord*** records,
                             SInt32* count, UInt32) {
  HoldOnConnection("DEV_getTrayInfo", handle);
  if (records) *records = nullptr;
  if (count) *count = 0;
  CallResult call = EnterConnection("DEV_getTrayInfo", handle);
  if (call.status) return call.status;
  if (!records) return kTesselErrParam;
  if (!validDevice(*call.server, device)) return kTesselErrNoDevice;
  // Everything goes into one tessel_malloc block. Example: two trays, the first with media "A4"
  // and "Letter" and the second with none, need 3 record pointers, 2 records, 3 string pointers
  // and 3 + 7 text bytes.
  const std::vector<TrayRecord>& trays = call.server->devices[static_cast<size_t>(device)].trayRecords;
  // One block: record pointers, records, each record's string pointers, texts.
  size_t n = trays.size();
  size_t size = (n + 1) * sizeof(TesselTrayRecord*) + n * sizeof(TesselTrayRecord);
  for (const TrayRecord& t : trays) {
    // A tray with no media takes no pointer slots, not even a terminator; this matches the null
    // mediaStrings set below.
    if (!t.mediaStrings.empty()) size += (t.mediaStrings.size() + 1) * sizeof(char*);
    for (const std::string& s : t.mediaStrings) size += s.size() + 1;
  }
  char* block = static_cast<char*>(tessel_malloc(static_cast<UInt32>(size)));
  if (!block) return kTesselErrNoMemory;
  TesselTrayRecord** pointers = reinterpret_cast<TesselTrayRecord**>(block);
  TesselTrayRecord* recs = reinterpret_cast<TesselTrayRecord*>(block + (n + 1) * sizeof(TesselTrayRecord*));
  char** strings = reinterpret_cast<char**>(recs + n);
  size_t stringPointers = 0;
  // The pointer slots are counted again to find where the texts begin, after every string-pointer
  // array.
  for (const TrayRecord& t : trays)
    if (!t.mediaStrings.empty()) stringPointers += t.mediaStrings.size() + 1;
  char* text = reinterpret_cast<char*>(strings + stringPointers);
  for (size_t i = 0; i < n; ++i) {
    const TrayRecord& t = trays[i];
    TesselTrayRecord& r = recs[i];
    // Trays are numbered from 1 in server order.
    r.trayNumber = static_cast<UInt32>(i + 1);
    r.currentLevel = t.level;
    r.maxCapacity = t.capacity;
    r.mediaCount = static_cast<UInt32>(t.mediaStrings.size());
    r.flags = 0;
    r.mediaStrings = nullptr;
    if (!t.mediaStrings.empty()) {
      r.mediaStrings = strings;
      for (const std::string& s : t.mediaStrings) {
        memcpy(text, s.c_str(), s.size() + 1);
        *strings++ = text;
        text += s.size() + 1;
      }
      *strings++ = nullptr;
    }
    pointers[i] = &r;
  }
  // The record list is null-terminated, so count is optional.
  pointers[n] = nullptr;
  *records = pointers;
  if (count) *count = static_cast<SInt32>(n);
  return kTesselNoErr;
}

TesselStatus DEV_getMessages(TesselHandle handle, SInt32 device, char** message1, char** message2,
                             UInt32) {
  HoldOnConnection("DEV_getMessages", handle);
  if (message1) *message1 = nullptr;
  if (message2) *message2 = nullptr;
  CallResult call = EnterConnection("DEV_getMessages", handle);
  if (call.status) return call.status;
  if (!message1 || !message2) return kTesselErrParam;
  if (!validDevice(*call.server, device)) return kTesselErrNoDevice;
  const Device& d = call.server->devices[static_cast<size_t>(device)];
  // A message is copied only when its flag is set; otherwise it stays null while the call still
  // succeeds.
  if (d.hasMessage1) *message1 = CopyText(d.message1);
  if (d.hasMessage2) *message2 = CopyText(d.message2);
  return kTesselNoErr;
}

// ------------------------------------------------------------- features

TesselStatus FEAT_getFeatureList(TesselHandle handle, char*** names, char*** values,
                                 SInt32* count, UInt32) {
  HoldOnConnection("FEAT_getFeatureList", handle);
  if (names) *names = nullptr;
  if (values) *values = nullptr;
  if (count) *count = 0;
  CallResult call = EnterConnection("FEAT_getFeatureList", handle);
  if (call.status) return call.status;
  if (!names || !values || !count) return kTesselErrParam;
  std::vector<std::string> n, v;
  // Names and values are parallel lists in the server's feature order.
  for (const auto& f : call.server->features) {
    n.push_back(f.first);
    v.push_back(f.second);
  }
  *names = PackTexts(n);
  *values = PackTexts(v);
  *count = static_cast<SInt32>(n.size());
  return kTesselNoErr;
}

// ------------------------------------------------------------- jobs

TesselStatus JOBM_openSession(TesselHandle handle, TesselSession* session, TesselTicket* ticket) {
  HoldOnConnection("JOBM_openSession", handle, ticket == nullptr);
  return OpenSession("JOBM_openSession", handle, kSessionJobs, 0, std::string(), session, ticket,
                     kRequestJobs);
}

TesselStatus JOBM_closeSession(TesselSession* session, UInt32) {
  HoldOnSession("JOBM_closeSession", session);
  return CloseSession("JOBM_closeSession", session, kSessionJobs);
}

TesselStatus JOBM_getNumJobs(TesselSession* session, SInt32* count, UInt32) {
  HoldOnSession("JOBM_getNumJobs", session);
  CallResult call = EnterSession("JOBM_getNumJobs", session, kSessionJobs);
  if (call.status) return call.status;
  if (!count) return kTesselErrParam;
  *count = call.server->jobs;
  return kTesselNoErr;
}

// ------------------------------------------------------------- localization

TesselStatus LOCL_openSession(TesselHandle handle, SInt32, const char* locale, const char*,
                              TesselSession* session, TesselTicket* ticket) {
  // A null locale is stored as an empty string, which the lookup treats like any locale without
  // strings. The two other parameters are ignored.
  HoldOnConnection("LOCL_openSession", handle, ticket == nullptr);
  // The session keeps the locale asked for; its lookups fall back to the
  // server's default locale where the server has no strings for it.
  return OpenSession("LOCL_openSession", handle, kSessionLocalization, 0,
                     locale ? std::string(locale) : std::string(), session, ticket,
                     kRequestLocalization);
}

TesselStatus LOCL_closeSession(TesselSession* session, UInt32) {
  HoldOnSession("LOCL_closeSession", session);
  return CloseSession("LOCL_closeSession", session, kSessionLocalization);
}

TesselStatus LOCL_cacheStrings(TesselSession* session, UInt32) {
  HoldOnSession("LOCL_cacheStrings", session);
  CallResult call = EnterSession("LOCL_cacheStrings", session, kSessionLocalization);
  // Only checks the session; strings are looked up on each LOCL_getStringWithContext call.
  return call.status;
}

TesselStatus LOCL_getStringWithContext(TesselSession* session, const char* context,
                                       const char* key, char** text, UInt32) {
  HoldOnSession("LOCL_getStringWithContext", session);
  if (text) *text = nullptr;
  CallResult call = EnterSession("LOCL_getStringWithContext", session, kSessionLocalization);
  if (call.status) return call.status;
  if (!key || !text) return kTesselErrParam;
  const Server& s = *call.server;
  // Stays kTesselErrNotFound unless the lookup reaches its end; each early return in the lambda
  // keeps it.
  TesselStatus status = kTesselErrNotFound;
  WithSession(session, kSessionLocalization, [&](SessionView& v) {
    // The session's locale when the server has strings for it, else the
    // server's default locale.
    auto table = s.strings.find(v.locale);
    // Falls back only when the session's locale has no table at all. If "fr" has a table without
    // the key, the result is kTesselErrNotFound even when the default locale has that key.
    if (table == s.strings.end()) table = s.strings.find(s.defaultLocale);
    if (table == s.strings.end()) return;
    const std::map<std::string, std::string>* texts = &table->second.keys;
    if (context) {
      auto c = table->second.contexts.find(context);
      // A named context must exist; there is no fallback to the table's context-free keys.
      if (c == table->second.contexts.end()) return;
      texts = &c->second;
    }
    auto found = texts->find(key);
    if (found == texts->end()) return;
    // Kept by the session, one copy per context and key.
    std::string& kept = v.texts[std::string(context ? context : "") + '\x1f' + key];
    kept = found->second;
    *text = &kept[0];
    status = kTesselNoErr;
  });
  return status;
}

TesselStatus LOCL_getDefaultLocale(TesselHandle handle, char** text, UInt32) {
  HoldOnConnection("LOCL_getDefaultLocale", handle);
  if (text) *text = nullptr;
  CallResult call = EnterConnection("LOCL_getDefaultLocale", handle);
  if (call.status) return call.status;
  if (!text) return kTesselErrParam;
  WithConnectionStore(handle, [&](ConnectionStore& store) {
    // The copy lives in the connection store, so the pointer holds until the next such call on
    // this connection. If the store callback does not run, *text stays null and
    // kTesselErrBadHandle is returned.
    store.defaultLocale = call.server->defaultLocale;
    *text = &store.defaultLocale[0];
  });
  return *text ? kTesselNoErr : kTesselErrBadHandle;
}

TesselStatus LOCL_getDefaultEncoding(TesselHandle handle, char** text, UInt32) {
  HoldOnConnection("LOCL_getDefaultEncoding", handle);
  if (text) *text = nullptr;
  CallResult call = EnterConnection("LOCL_getDefaultEncoding", handle);
  if (call.status) return call.status;
  if (!text) return kTesselErrParam;
  WithConnectionStore(handle, [&](ConnectionStore& store) {
    store.defaultEncoding = call.server->defaultEncoding;
    *text = &store.defaultEncoding[0];
  });
  return *text ? kTesselNoErr : kTesselErrBadHandle;
}

TesselStatus LOCL_getLocales(TesselHandle handle, char*** texts, SInt32* count, UInt32) {
  HoldOnConnection("LOCL_getLocales", handle);
  if (texts) *texts = nullptr;
  if (count) *count = 0;
  CallResult call = EnterConnection("LOCL_getLocales", handle);
  if (call.status) return call.status;
  if (!texts || !count) return kTesselErrParam;
  // A server with no locales answers kTesselErrNotAvailable rather than an empty list.
  if (call.server->locales.empty()) return kTesselErrNotAvailable;
  WithConnectionStore(handle, [&](ConnectionStore& store) {
    store.locales = call.server->locales;
    refreshPointers(store.locales, store.localePointers);
    *texts = store.localePointers.data();
    *count = static_cast<SInt32>(store.locales.size());
  });
  return *texts ? kTesselNoErr : kTesselErrBadHandle;
}

TesselStatus LOCL_getEncodings(TesselHandle handle, char*** texts, SInt32* count, UInt32) {
  HoldOnConnection("LOCL_getEncodings", handle);
  if (texts) *texts = nullptr;
  if (count) *count = 0;
  CallResult call = EnterConnection("LOCL_getEncodings", handle);
  if (call.status) return call.status;
  if (!texts || !count) return kTesselErrParam;
  if (call.server->encodings.empty()) return kTesselErrNotAvailable;
  WithConnectionStore(handle, [&](ConnectionStore& store) {
    // Same store pattern as LOCL_getLocales: the list lives in the connection store until the next
    // call of this function.
    store.encodings = call.server->encodings;
    refreshPointers(store.encodings, store.encodingPointers);
    *texts = store.encodingPointers.data();
    *count = static_cast<SInt32>(store.encodings.size());
  });
  return *texts ? kTesselNoErr : kTesselErrBadHandle;
}
