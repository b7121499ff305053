// k10, the Tessel SDK's core framework: connection, non-blocking tickets,
// attributes, devices, features, jobs, localization and the SDK's own
// allocator.
//
// Conventions. Out-parameters are addresses. Data handed out "owned by the
// caller" is freed with tessel_free: an array of strings is one block, so
// freeing the array frees its strings. Data "owned by the SDK" stays valid
// until the session (or, for the connection's data, the connection) goes, or
// until the same call is made again on it. The trailing 32-bit argument of
// most calls is reserved and passed as 0. Every text the SDK hands out is
// UTF-8.
//
// A request started with a ticket runs on its own: NB_checkTicket tells its
// progress, NB_block waits for it. The outputs of such a request are written
// when it is started; callers read them only once the ticket says it is done.
// All functions may be called from any thread.
#pragma once

#include "TesselSDK/TesselTypes.h"

ZKI_EXTERN_C_BEGIN

// ----------------------------------------------------------- allocator
ZKI_EXPORT void* tessel_malloc(UInt32 size);
ZKI_EXPORT void tessel_free(void* block);
// Called last by every connection's owner. Once no connection of the
// process remains, the SDK forgets what it had loaded (the server list is
// read again at the next connect).
ZKI_EXPORT void tessel_unload(void);

// ----------------------------------------------------------- connection
// Connects to the server of that name or address. user, password and
// certificate are reserved (null); port 0 is the default; protocol null or
// "trpc"; retries and retryDelay -1 are the defaults; timeout in seconds
// (> 0); version 1.
// Synchronous (async 0, ticket null): answers once connected (0, *handle
// live) or failed (*handle null). A name no server answers to fails with
// kTesselErrTimeout after the timeout.
// Asynchronous (async 1, a ticket): *handle is filled at once (not yet
// live); 0 means started. The ticket completes with the outcome; on success
// the handle becomes live.
ZKI_EXPORT TesselStatus INIT_connect(const char* server, const char* user, const char* password,
                                     const char* certificate, UInt32 port, const char* protocol,
                                     SInt32 retries, SInt32 retryDelay, SInt32 timeout,
                                     SInt32 version, UInt8 async, TesselHandle* handle,
                                     TesselTicket* ticket);
ZKI_EXPORT TesselStatus INIT_handleIsValid(TesselHandle handle, UInt32 reserved);
// The time a call on the connection may take, in seconds (> 0).
ZKI_EXPORT TesselStatus INIT_setTimeout(TesselHandle handle, SInt32 seconds, UInt32 reserved);
// Ends the connection and frees the handle, its sessions and its requests.
// Also frees the handle of a connect that never went live.
ZKI_EXPORT TesselStatus INIT_disconnectFromServer(TesselHandle handle, UInt32 reserved);

// ----------------------------------------------------------- tickets
// The request's progress: percent (>= 100.0 once done), the request's kind
// in *word and, once done, its result in *status. A non-zero answer means
// the check itself failed (no such request).
ZKI_EXPORT TesselStatus NB_checkTicket(TesselTicket* ticket, float* percent, UInt32* word,
                                       UInt16* status);
// Returns when the request is done (at once for a ticket without request).
ZKI_EXPORT TesselStatus NB_block(TesselTicket* ticket);
// Cancels a pending request; it is then done with kTesselErrCancelled.
ZKI_EXPORT TesselStatus NB_cancel(TesselTicket* ticket);
// Forgets the request and frees a ticket from tessel_malloc.
ZKI_EXPORT TesselStatus NB_destroy(TesselTicket* ticket);

// ----------------------------------------------------------- attributes
ZKI_EXPORT TesselStatus ATTR_openSession(TesselHandle handle, TesselSession* session,
                                         TesselTicket* ticket);
ZKI_EXPORT TesselStatus ATTR_closeSession(TesselSession* session, UInt32 reserved);
// The values of a device's attribute: *values[0] is the value as text,
// *syntaxes the parallel syntax names ("integer", "text"); *count values.
// Both arrays are the caller's.
ZKI_EXPORT TesselStatus ATTR_getAttributeValues(TesselSession* session, SInt32 device,
                                                const char* name, char*** values,
                                                char*** syntaxes, SInt32* count,
                                                UInt32 reserved);
// The scopes of a device ("server", "device"); the array is the caller's.
ZKI_EXPORT TesselStatus ATTR_getScopes(TesselSession* session, SInt32 device, char*** scopes,
                                       SInt32* count, UInt32 reserved);
// Every attribute of a scope with its first value, as two parallel arrays
// (the caller's).
ZKI_EXPORT TesselStatus ATTR_getAttributeKeys(TesselSession* session, SInt32 device,
                                              const char* scope, char*** keys, char*** values,
                                              SInt32* count, UInt32 reserved);

// ----------------------------------------------------------- devices
ZKI_EXPORT TesselStatus DEV_getNumDevices(TesselHandle handle, SInt32* count, UInt32 reserved);
// The user-visible device names, owned by the SDK. With a ticket the
// request completes through it; with a null ticket the call is synchronous.
ZKI_EXPORT TesselStatus DEV_getPrettyDeviceNameList(TesselHandle handle, char*** names,
                                                    SInt32* count, TesselTicket* ticket);
// The device's tray records: an array of record pointers, records and their
// strings in one block, the caller's.
ZKI_EXPORT TesselStatus DEV_getTrayInfo(TesselHandle handle, SInt32 device,
                                        TesselTrayRecord*** records, SInt32* count,
                                        UInt32 reserved);
// The device's two status messages; either may be null; each is the
// caller's.
ZKI_EXPORT TesselStatus DEV_getMessages(TesselHandle handle, SInt32 device, char** message1,
                                        char** message2, UInt32 reserved);

// ----------------------------------------------------------- features
// The server's features as parallel arrays of names and values (the
// caller's).
ZKI_EXPORT TesselStatus FEAT_getFeatureList(TesselHandle handle, char*** names, char*** values,
                                            SInt32* count, UInt32 reserved);

// ----------------------------------------------------------- jobs
ZKI_EXPORT TesselStatus JOBM_openSession(TesselHandle handle, TesselSession* session,
                                         TesselTicket* ticket);
ZKI_EXPORT TesselStatus JOBM_closeSession(TesselSession* session, UInt32 reserved);
ZKI_EXPORT TesselStatus JOBM_getNumJobs(TesselSession* session, SInt32* count, UInt32 reserved);

// ----------------------------------------------------------- localization
// Opens a localization session in the locale (the server's default locale
// when it does not offer that one, or when locale is null or empty).
ZKI_EXPORT TesselStatus LOCL_openSession(TesselHandle handle, SInt32 option, const char* locale,
                                         const char* encoding, TesselSession* session,
                                         TesselTicket* ticket);
ZKI_EXPORT TesselStatus LOCL_closeSession(TesselSession* session, UInt32 reserved);
ZKI_EXPORT TesselStatus LOCL_cacheStrings(TesselSession* session, UInt32 reserved);
// The localized text of key in the context (null: no context); owned by the
// SDK. kTesselErrNotFound when the session's locale has none.
ZKI_EXPORT TesselStatus LOCL_getStringWithContext(TesselSession* session, const char* context,
                                                  const char* key, char** text,
                                                  UInt32 reserved);
// Owned by the SDK.
ZKI_EXPORT TesselStatus LOCL_getDefaultLocale(TesselHandle handle, char** text, UInt32 reserved);
ZKI_EXPORT TesselStatus LOCL_getDefaultEncoding(TesselHandle handle, char** text,
                                                UInt32 reserved);
ZKI_EXPORT TesselStatus LOCL_getLocales(TesselHandle handle, char*** texts, SInt32* count,
                                        UInt32 reserved);
ZKI_EXPORT TesselStatus LOCL_getEncodings(TesselHandle handle, char*** texts, SInt32* count,
                                          UInt32 reserved);

ZKI_EXTERN_C_END
