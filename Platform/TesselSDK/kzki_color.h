// kzki_color, the Tessel SDK's color framework: the color setup of a device
// (its color keywords with their default and settings), color sessions and
// the ICC profiles and device links of the server. Conventions as in k10.h;
// every call answers an 8-bit status.
#pragma once

#include "TesselSDK/TesselTypes.h"

ZKI_EXTERN_C_BEGIN

// ----------------------------------------------------------- color setup
// Opens the color setup of the device (its pretty name or name; null: the
// first device). The four texts are reserved (""); mode 2. With a null
// ticket the call is synchronous.
ZKI_EXPORT TesselColorStatus CLDF_openSession(TesselHandle handle, const char* device,
                                              const char* reserved1, const char* reserved2,
                                              const char* reserved3, const char* reserved4,
                                              SInt32 mode, TesselSession* session,
                                              TesselTicket* ticket);
ZKI_EXPORT TesselColorStatus CLDF_closeSession(TesselSession* session, UInt32 reserved);
// Moves to the next color-setup key (the first one after the open).
ZKI_EXPORT TesselColorStatus CLDF_setNextKey(TesselSession* session, UInt32 reserved);
// The current key, owned by the SDK; a null key (status 0) once the keys are
// through.
ZKI_EXPORT TesselColorStatus CLDF_getCurrentKey(TesselSession* session, char** key,
                                                UInt32 reserved);
// The key's default setting (UTF-8, the caller's); null without default.
ZKI_EXPORT TesselColorStatus CLDF_getDefaultValue(TesselSession* session, char** value,
                                                  UInt32 reserved);
// The key's next setting (UTF-8, the caller's); kTesselErrEndOfList when
// there is none.
ZKI_EXPORT TesselColorStatus CLDF_getNextValue(TesselSession* session, char** value,
                                               UInt32 reserved);

// ----------------------------------------------------------- color sessions
// Opens a color session for the device: queue "PBQA", user "GUEST", the
// locale, the client name and a reserved text.
ZKI_EXPORT TesselColorStatus COLR_openSession(TesselHandle handle, const char* device,
                                              const char* queue, const char* user,
                                              const char* locale, const char* client,
                                              const char* reserved, TesselSession* session,
                                              TesselTicket* ticket);
ZKI_EXPORT TesselColorStatus COLR_closeSession(TesselSession* session, UInt32 reserved);

// ----------------------------------------------------------- ICC profiles
// The identifier of the profile with that description (the caller's);
// kTesselErrNotFound when none has it.
ZKI_EXPORT TesselColorStatus ICCM_mapDescriptionToProfile(TesselSession* session,
                                                          const char* description,
                                                          char** profile, UInt32 reserved);
// The name of the device link from source to destination (the caller's);
// kTesselErrNotFound when there is none. maxLength bounds the search.
ZKI_EXPORT TesselColorStatus ICCM_doesDeviceLinkProfileExist(TesselSession* session,
                                                             const char* source,
                                                             const char* destination,
                                                             UInt32 maxLength, char** name,
                                                             UInt32 reserved);

ZKI_EXTERN_C_END
