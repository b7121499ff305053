// The system's diagnostic lines, for its developers: what the server link
// and the printer-information pane read from a server (trays, colorants, a
// tray level above its capacity), the trays it lays out, the encoding the
// text converter picks for a UTF-8 PPD, the offsets the image-shift pane
// clamps, the network interface the job-notes pane looks up. They are
// written to standard error only when the environment variable ZKI_DEBUG is
// set to a value other than an empty text or "0"; otherwise they are not
// made at all.
#pragma once

#include <string>

#include "CoreFoundation/CFBase.h"

// Whether ZKI_DEBUG asks for the diagnostic lines (read at every call).
bool ZKIDebugOn();
// A diagnostic line (its format as printf's) to standard error, when on.
void ZKIDebugPrintf(char const* format, ...) __attribute__((format(printf, 1, 2)));
// An object's description (CFShow) to standard error, when on.
void ZKIDebugShow(CFTypeRef object);
// A text for a diagnostic line: in double quotes, in UTF-8; "(none)" for
// no text. Each line names who prints it and what its values are.
std::string ZKIDebugText(CFStringRef text);
