// Types and results of the print manager.
//
// Sessions, printers and tickets are opaque handles: small positive numbers
// (below 2^31) into process-wide tables, carried in pointer-width types.
// Because a handle fits in 32 bits, a ticket can be kept in session data as a
// CFNumber and read back as a 32-bit value without losing anything; a stale
// or unknown handle is detected and answered with an error, never followed.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMTicketRef* PMTicketRef;
typedef const void* PMObject;

// Results. The numbers the system's code relies on:
//   -30875 kPMKeyNotFound          no value under a session-data or ticket key
//   -30879 kPMInvalidPrintSession  no (or an unknown) print session
//   -30889 kPMInvalidValue         a value of another type than asked for
//                                  (a number asked for, something else stored)
//   -30891 kPMInvalidTicket        no (or an unknown) ticket
enum {
  kPMNoError = 0,
  kPMGeneralError = -30870,
  kPMOutOfScope = -30871,
  kPMInvalidParameter = -50,
  kPMNoDefaultPrinter = -30872,
  kPMNotImplemented = -30873,
  kPMNoSuchEntry = -30874,
  kPMKeyNotFound = -30875,
  kPMInvalidPrintSession = -30879,
  kPMInvalidPrinter = -30880,
  kPMObjectInUse = -30881,
  kPMItemIsLocked = -30886,
  kPMInvalidItem = -30887,
  kPMInvalidKey = -30888,
  kPMInvalidValue = -30889,
  kPMInvalidTicket = -30891
};

// Level indexes of ticket reads; only the top level exists here.
enum { kPMTopLevel = 0 };

// Description types of PMPrinterCopyDescriptionURL.
#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

// Ticket types.
#define kPMPageFormatTicket CFSTR("com.apple.print.PageFormatTicket")
#define kPMPrintSettingsTicket CFSTR("com.apple.print.PrintSettingsTicket")
#define kPMPrinterInfoTicket CFSTR("com.apple.print.PrinterInfoTicket")

// Session-data keys under which a session keeps its three tickets, each as a
// CFNumber holding the ticket handle.
#define kZKIPMPageFormatTicketKey CFSTR("PMPageFormatTicket")
#define kZKIPMPrintSettingsTicketKey CFSTR("PMPrintSettingsTicket")
#define kZKIPMPrinterInfoTicketKey CFSTR("PMPrinterInfoTicket")
