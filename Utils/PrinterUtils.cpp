/*
 * Asks a print session for its current printer and gives its name, or the scheme of its device URI
 * as its connection kind. The three predicates share one comparison on a copied scheme, which they
 * release.
 */
#include "PrinterUtils.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

CFStringRef GetCurrentPrinterName(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != noErr || !printer) return nullptr;
  return PMPrinterGetName(printer);
}

CFStringRef CopyPrinterConnectionType(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != noErr || !printer) return nullptr;
  CFURLRef uri = nullptr;
  if (PMPrinterCopyDeviceURI(printer, &uri) != noErr || !uri) return nullptr;
  CFStringRef scheme = CFURLCopyScheme(uri);
  // The URI is released once its scheme is copied; only the scheme goes to the caller.
  CFRelease(uri);
  return scheme;
}

static bool SchemeIs(PMPrintSession session, CFStringRef expected) {
  CFStringRef scheme = CopyPrinterConnectionType(session);
  if (!scheme) return false;
  // Flags of 0 make the comparison case-sensitive, so a scheme "USB" would not match "usb".
  bool same = CFStringCompare(scheme, expected, 0) == kCFCompareEqualTo;
  CFRelease(scheme);
  return same;
}

bool isUSBPrinterConnection(PMPrintSession session) { return SchemeIs(session, CFSTR("usb")); }

bool isAppleTalkPrinterConnection(PMPrintSession session) { return SchemeIs(session, CFSTR("pap")); }

bool isIPPrinterConnection(PMPrintSession session) { return SchemeIs(session, CFSTR("ipp")); }
