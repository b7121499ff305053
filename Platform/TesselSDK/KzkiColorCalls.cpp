// kzki_color's calls over the simulated servers: the color setup walk,
// color sessions, profiles and device links.

#include "TesselSDK/TesselSDKInternal.h"
#include "TesselSDK/kzki_color.h"

using namespace tessel;

namespace {

// Keeps only the low byte of an SDK status, so a status of 0x0105 comes back as 0x05.
TesselColorStatus narrow(TesselStatus status) { return static_cast<TesselColorStatus>(status & 0xFF); }

// Returns the session's device on the answering server, or null when the index is negative or past
// the server's device list.
const Device* deviceFor(const CallResult& call) {
  if (call.device < 0 || static_cast<size_t>(call.device) >= call.server->devices.size())
    return nullptr;
  return &call.server->devices[static_cast<size_t>(call.device)];
}

}  // namespace

// Takes the hold at entry only for synchronous opens, when there is no ticket.
TesselColorStatus CLDF_openSession(TesselHandle handle, const char* device, const char*,
                                   const char*, const char*, const char*, SInt32,
                                   TesselSession* session, TesselTicket* ticket) {
  HoldOnConnection("CLDF_openSession", handle, ticket == nullptr);
  // Cleared first so that a failed open leaves the caller holding session 0.
  if (session) *session = 0;
  SInt32 index = -1;
  TesselStatus found = LookUpDevice(handle, device, &index);
  // OpenSession is skipped on this path, so the call is counted here instead.
  if (found) {
    CountCall("CLDF_openSession");
    return narrow(found);
  }
  return narrow(OpenSession("CLDF_openSession", handle, kSessionColorSetup, index, std::string(),
                            session, ticket, kRequestColorSetup));
}

TesselColorStatus CLDF_closeSession(TesselSession* session, UInt32) {
  HoldOnSession("CLDF_closeSession", session);
  return narrow(CloseSession("CLDF_closeSession", session, kSessionColorSetup));
}

// The walk starts at key -1, so the first call moves to key 0. The index stops at the key count:
// with 2 keys it goes -1, 0, 1, 2, then stays at 2. The value walk restarts for each key. If the
// session went away after EnterSession, nothing changes and this still returns no error.
TesselColorStatus CLDF_setNextKey(TesselSession* session, UInt32) {
  HoldOnSession("CLDF_setNextKey", session);
  CallResult call = EnterSession("CLDF_setNextKey", session, kSessionColorSetup);
  if (call.status) return narrow(call.status);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  WithSession(session, kSessionColorSetup, [&](SessionView& v) {
    SInt32 keys = static_cast<SInt32>(d->colorSetup.size());
    if (v.keyIndex < keys) ++v.keyIndex;
    v.valueIndex = 0;
  });
  return kTesselNoErr;
}

// The returned pointer points into the session's own copy of the key. It is not allocated for the
// caller, and it stays valid until the next call here or until the session closes.
TesselColorStatus CLDF_getCurrentKey(TesselSession* session, char** key, UInt32) {
  HoldOnSession("CLDF_getCurrentKey", session);
  if (key) *key = nullptr;
  CallResult call = EnterSession("CLDF_getCurrentKey", session, kSessionColorSetup);
  if (call.status) return narrow(call.status);
  if (!key) return narrow(kTesselErrParam);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  WithSession(session, kSessionColorSetup, [&](SessionView& v) {
    // Before the first setNextKey, or after the last key, this returns no error and leaves *key
    // null.
    if (v.keyIndex < 0 || static_cast<size_t>(v.keyIndex) >= d->colorSetup.size()) return;
    v.currentKey = d->colorSetup[static_cast<size_t>(v.keyIndex)].key;
    *key = &v.currentKey[0];
  });
  return kTesselNoErr;
}

TesselColorStatus CLDF_getDefaultValue(TesselSession* session, char** value, UInt32) {
  HoldOnSession("CLDF_getDefaultValue", session);
  if (value) *value = nullptr;
  CallResult call = EnterSession("CLDF_getDefaultValue", session, kSessionColorSetup);
  if (call.status) return narrow(call.status);
  if (!value) return narrow(kTesselErrParam);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  // Stays NotFound when the key index is out of range, when the key has no default, or when the
  // session went away.
  TesselStatus status = kTesselErrNotFound;
  WithSession(session, kSessionColorSetup, [&](SessionView& v) {
    if (v.keyIndex < 0 || static_cast<size_t>(v.keyIndex) >= d->colorSetup.size()) return;
    const ColorKey& k = d->colorSetup[static_cast<size_t>(v.keyIndex)];
    if (!k.hasDefault) return;
    *value = CopyText(k.defaultValue);
    status = *value ? kTesselNoErr : kTesselErrNoMemory;
  });
  return narrow(status);
}

TesselColorStatus CLDF_getNextValue(TesselSession* session, char** value, UInt32) {
  HoldOnSession("CLDF_getNextValue", session);
  if (value) *value = nullptr;
  CallResult call = EnterSession("CLDF_getNextValue", session, kSessionColorSetup);
  if (call.status) return narrow(call.status);
  if (!value) return narrow(kTesselErrParam);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  // NotFound means there is no current key. EndOfList means this key's values are all used up.
  TesselStatus status = kTesselErrNotFound;
  WithSession(session, kSessionColorSetup, [&](SessionView& v) {
    if (v.keyIndex < 0 || static_cast<size_t>(v.keyIndex) >= d->colorSetup.size()) return;
    const ColorKey& k = d->colorSetup[static_cast<size_t>(v.keyIndex)];
    if (v.valueIndex >= k.values.size()) {
      status = kTesselErrEndOfList;
      return;
    }
    *value = CopyText(k.values[v.valueIndex++]);
    status = *value ? kTesselNoErr : kTesselErrNoMemory;
  });
  return narrow(status);
}

// Opens the same way as CLDF_openSession but as a color session, and keeps the locale (empty when
// it is null).
TesselColorStatus COLR_openSession(TesselHandle handle, const char* device, const char*,
                                   const char*, const char* locale, const char*, const char*,
                                   TesselSession* session, TesselTicket* ticket) {
  HoldOnConnection("COLR_openSession", handle, ticket == nullptr);
  if (session) *session = 0;
  SInt32 index = -1;
  TesselStatus found = LookUpDevice(handle, device, &index);
  if (found) {
    CountCall("COLR_openSession");
    return narrow(found);
  }
  return narrow(OpenSession("COLR_openSession", handle, kSessionColor, index,
                            locale ? std::string(locale) : std::string(), session, ticket,
                            kRequestColor));
}

// findSession lets a color-kind lookup match color setup sessions too, so this call also closes
// sessions opened by CLDF_openSession.
TesselColorStatus COLR_closeSession(TesselSession* session, UInt32) {
  HoldOnSession("COLR_closeSession", session);
  return narrow(CloseSession("COLR_closeSession", session, kSessionColor));
}

TesselColorStatus ICCM_mapDescriptionToProfile(TesselSession* session, const char* description,
                                               char** profile, UInt32) {
  HoldOnSession("ICCM_mapDescriptionToProfile", session);
  if (profile) *profile = nullptr;
  // A color setup session is also accepted here. The parameters are checked only after
  // EnterSession, so a call with bad parameters is still counted and still waits out the
  // configured delay.
  CallResult call = EnterSession("ICCM_mapDescriptionToProfile", session, kSessionColor);
  if (call.status) return narrow(call.status);
  if (!description || !profile) return narrow(kTesselErrParam);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  // The description must match a profile key exactly.
  auto it = d->profiles.find(description);
  if (it == d->profiles.end()) return narrow(kTesselErrNotFound);
  *profile = CopyText(it->second);
  return narrow(*profile ? kTesselNoErr : kTesselErrNoMemory);
}

TesselColorStatus ICCM_doesDeviceLinkProfileExist(TesselSession* session, const char* source,
                                                  const char* destination, UInt32 maxLength,
                                                  char** name, UInt32) {
  HoldOnSession("ICCM_doesDeviceLinkProfileExist", session);
  if (name) *name = nullptr;
  CallResult call = EnterSession("ICCM_doesDeviceLinkProfileExist", session, kSessionColor);
  if (call.status) return narrow(call.status);
  if (!source || !destination || !name) return narrow(kTesselErrParam);
  const Device* d = deviceFor(call);
  if (!d) return narrow(kTesselErrNoDevice);
  // maxLength limits how many links are examined, not the length of the name. With maxLength 2 and
  // the match in third place, the result is NotFound. With 0, the result is always NotFound.
  UInt32 searched = 0;
  for (const DeviceLink& link : d->links) {
    if (searched++ >= maxLength) break;
    // The first link in list order whose source and destination both match wins.
    if (link.source == source && link.destination == destination) {
      *name = CopyText(link.name);
      return narrow(*name ? kTesselNoErr : kTesselErrNoMemory);
    }
  }
  return narrow(kTesselErrNotFound);
}
