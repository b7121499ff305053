// Texts of the server link: the server's own texts (UTF-8) turned into
// CFStrings and copied into fixed buffers, texts in the application's text
// encoding (addresses the user typed, fixed fallbacks), and the link's own
// localized strings (the bundle's table "BidiStrings").
#pragma once

#include <cstddef>

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

// Texts from the server. Every text the SDK hands out (attribute values,
// localized strings, status messages, tray records, locale and encoding
// names, color-setup keys and settings, device-link names) is UTF-8. A text
// that is not valid UTF-8 (from an older server) is read as Mac Roman rather
// than dropped. Null for null; the caller releases the result.
CFStringRef CreateServerString(char const* text);
// Copies a server text into a buffer of size bytes (a null text gives an
// empty one); a text too long is cut after its last whole UTF-8 character.
void CopyServerText(char* out, size_t size, char const* text);

// Copies the CFString's text in the system encoding into a buffer of size
// bytes, cut after its last whole character that fits (and before a
// character the encoding has no form for); false when the text did not
// fit whole or for a null text, which gives an empty buffer.
bool CopySystemText(char* out, size_t size, CFStringRef text);

// Copies at most size - 1 bytes of text and a NUL (a null text gives an
// empty one); nothing for a null buffer or a size of 0.
void CopyBounded(char* out, size_t size, char const* text);

// The application's text encoding.
CFStringEncoding ApplicationEncoding();
// A new CFString of text in the application's text encoding; null for null
// and for a text that does not convert. The caller releases it.
CFStringRef CreateApplicationString(char const* text);

// The localized text of key in the bundle's strings table "BidiStrings";
// null without a bundle. The caller releases it.
CFStringRef BidiString(CFStringRef key);
