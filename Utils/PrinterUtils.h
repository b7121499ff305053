// The current printer of a print session: its name and connection kind.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "PrintCore/PrintCore.h"

// The current printer's name (not retained), or null.
CFStringRef GetCurrentPrinterName(PMPrintSession session);
// The scheme of the current printer's device URI ("usb", "ipp" ...); the
// caller releases it. Null when there is none.
CFStringRef CopyPrinterConnectionType(PMPrintSession session);
bool isUSBPrinterConnection(PMPrintSession session);
bool isAppleTalkPrinterConnection(PMPrintSession session);
bool isIPPrinterConnection(PMPrintSession session);
