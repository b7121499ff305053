// Print sessions and printers.
//
// A session holds data by key (any CF value, retained) and a current
// printer. Its page-format, print-settings and printer-info tickets are kept
// as session data: under the keys "PMPageFormatTicket",
// "PMPrintSettingsTicket" and "PMPrinterInfoTicket" the session holds a
// CFNumber (32-bit) whose value is the ticket handle, and the session holds a
// reference on each such ticket until it is replaced or the session goes.
//
// The host (and tests) build a session with PMCreateSession, give it a
// printer with ZKIPMSessionSetCurrentPrinter and tickets with
// ZKIPMSessionCreateTickets or ZKIPMSessionSetTicket, and may keep the
// tickets between runs with ZKIPMSessionWriteTicketsToFile /
// ZKIPMSessionReadTicketsFromFile.
//
// All calls are thread-safe with respect to the tables; the CF values
// themselves follow the CF rules.
#pragma once

#include "PrintCore/PMTypes.h"

ZKI_EXTERN_C_BEGIN

// A new session without printer or tickets; the caller releases it with
// PMRelease.
ZKI_EXPORT OSStatus PMCreateSession(PMPrintSession* printSession);
// Retain and release of sessions and printers (tickets: PMTicketRetain /
// PMTicketRelease, which PMRetain/PMRelease also accept). paramErr (-50) for
// null or an unknown handle.
ZKI_EXPORT OSStatus PMRetain(PMObject object);
ZKI_EXPORT OSStatus PMRelease(PMObject object);

// The value under the key, not retained (*data null first).
// kPMInvalidPrintSession for an unknown session, kPMKeyNotFound when no value
// is stored, paramErr for a null key or result pointer.
ZKI_EXPORT OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data);
// Stores (retains) the value; a null value removes the key. Setting one of
// the three ticket keys to a CFNumber that holds a live ticket handle makes
// the session keep a reference on that ticket.
ZKI_EXPORT OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data);
// The current printer, not retained. kPMInvalidPrinter when the session has
// none.
ZKI_EXPORT OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter);
ZKI_EXPORT OSStatus PMSessionError(PMPrintSession printSession);

// The printer's name, not retained; null for an unknown printer.
ZKI_EXPORT CFStringRef PMPrinterGetName(PMPrinter printer);
// An identifier: the name.
ZKI_EXPORT CFStringRef PMPrinterGetID(PMPrinter printer);
// The file URL of the printer's PPD for the type "PMPPDDescriptionType"
// (kPMPPDDescriptionType). Copy: the caller releases it; Get: not retained.
// kPMInvalidPrinter for an unknown printer, paramErr for null arguments,
// kPMInvalidParameter for another description type, kPMNoSuchEntry when the
// printer has no PPD.
ZKI_EXPORT OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL);
ZKI_EXPORT OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL);
// The printer's device URI (such as "ipp://host/queue"). Copy: the caller
// releases it; Get: not retained. kPMNoSuchEntry when the printer has none.
ZKI_EXPORT OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI);
ZKI_EXPORT OSStatus PMPrinterGetDeviceURI(PMPrinter printer, CFURLRef* deviceURI);

// Host and test hooks.
// A new printer (release with PMRelease). name is required; ppdPath (POSIX
// path of the PPD) and deviceURI (URL text) may be null.
ZKI_EXPORT OSStatus ZKIPMPrinterCreate(CFStringRef name, const char* ppdPath, const char* deviceURI,
                                       PMPrinter* printer);
// Makes the printer the session's current printer (the session retains it).
ZKI_EXPORT OSStatus ZKIPMSessionSetPrinter(PMPrintSession printSession, PMPrinter printer);
// Shorthand: creates the printer and makes it current.
ZKI_EXPORT OSStatus ZKIPMSessionSetCurrentPrinter(PMPrintSession printSession, CFStringRef name,
                                                  const char* ppdPath, const char* deviceURI);
// Creates any of the three tickets the session does not hold yet (types
// kPMPageFormatTicket, kPMPrintSettingsTicket, kPMPrinterInfoTicket) and
// stores them under their session-data keys.
ZKI_EXPORT OSStatus ZKIPMSessionCreateTickets(PMPrintSession printSession);
// Stores the ticket under the key (as a CFNumber of its handle) and keeps a
// reference on it; a null ticket removes the key.
ZKI_EXPORT OSStatus ZKIPMSessionSetTicket(PMPrintSession printSession, CFStringRef key, PMTicketRef ticket);
// The ticket whose handle is stored under the key, not retained.
// kPMKeyNotFound when none, kPMInvalidTicket when the stored number is not a
// live ticket.
ZKI_EXPORT OSStatus ZKIPMSessionGetTicket(PMPrintSession printSession, CFStringRef key, PMTicketRef* ticket);

// Writes the session's tickets (those under the three keys) to an XML
// property-list file, replacing it atomically:
//   <dict>
//     <key>PMPrintSettingsTicket</key>            (session-data key)
//     <dict>
//       <key>type</key><string>com.apple.print.PrintSettingsTicket</string>
//       <key>items</key>
//       <dict>
//         <key>(item key)</key>
//         <dict><key>client</key><string>..</string>
//               <key>locked</key><false/>
//               <key>value</key>(the value)</dict>
//       </dict>
//     </dict>
//     ...
//   </dict>
// Items whose values are not property-list types are skipped. Returns the
// file or conversion error.
ZKI_EXPORT OSStatus ZKIPMSessionWriteTicketsToFile(PMPrintSession printSession, const char* posixPath);
// Reads such a file: for each ticket in it the session's ticket under that
// key gets exactly the file's items (a new ticket is made when the session
// has none). A missing file gives fnfErr, a malformed one kPMInvalidValue;
// on any error the session is left unchanged.
ZKI_EXPORT OSStatus ZKIPMSessionReadTicketsFromFile(PMPrintSession printSession, const char* posixPath);

ZKI_EXTERN_C_END
