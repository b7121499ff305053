// Typed access to the tickets of a print session.
//
// JobTicket wraps one ticket: either a ticket it creates itself (and owns),
// or the print-settings ticket of a session. PrintSettingsTicket and
// PrinterInfoTicket take the session's ticket of their kind. Every item is
// read and written at the ticket's top level; results are the print
// manager's codes (-30891 without a ticket, -30875 for a missing value).
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PrintCore/PrintCore.h"

class CString;

class JobTicket {
public:
  // A new ticket of the type, owned by this object.
  explicit JobTicket(CFStringRef type);
  // The session's print-settings ticket (not owned); valid whenever a
  // session is given.
  explicit JobTicket(PMPrintSession session);
  virtual ~JobTicket();

  // A CFNumber of the session data read as a 32-bit value: -30875 when
  // nothing or 0 is stored, -30889 when the value is not such a number,
  // -30879 without session.
  OSStatus Get(CFStringRef key, long& value);
  // Ticket items; the out value is nulled (zeroed) first and not retained.
  OSStatus Get(CFStringRef key, CFDataRef& value);
  OSStatus Get(CFStringRef key, CFStringRef& value);
  OSStatus Get(CFStringRef key, CFDictionaryRef& value);
  OSStatus Get(CFStringRef key, CFArrayRef& value);
  OSStatus GetInt(CFStringRef key, long& value);

  OSStatus Set(CFStringRef client, CFStringRef key, CFArrayRef value, bool locked);
  OSStatus Set(CFStringRef client, CFStringRef key, CFStringRef value, bool locked);
  OSStatus Set(CFStringRef client, CFStringRef key, CFDataRef value, bool locked);
  OSStatus Set(CFStringRef client, CFStringRef key, CFDictionaryRef value, bool locked);
  // Stored as a 32-bit number; a value outside that range is refused (-50).
  OSStatus Set(CFStringRef client, CFStringRef key, long value, bool locked);
  // Removes the item.
  OSStatus Release(CFStringRef key);

  bool Valid() const { return mValid; }
  OSStatus LastResult() const { return mResult; }
  PMTicketRef Ticket() const { return mTicket; }
  PMPrintSession Session() const { return mSession; }

protected:
  // The ticket whose handle the session keeps under the key, or null.
  PMTicketRef TicketFromSession(CFStringRef key);

  PMPrintSession mSession;
  PMTicketRef mTicket;
  bool mOwnsTicket;
  OSStatus mResult;
  bool mValid;

private:
  JobTicket(JobTicket const&) = delete;
  JobTicket& operator=(JobTicket const&) = delete;
};

class PrintSettingsTicket : public JobTicket {
public:
  explicit PrintSettingsTicket(PMPrintSession session);
};

class PrinterInfoTicket : public JobTicket {
public:
  // Holds no ticket at all (and is not valid) when the session has no
  // printer-info ticket.
  explicit PrinterInfoTicket(PMPrintSession session);

  // True when the ticket holds the compiled-PPD item.
  bool PPDKeyExists();

  // Single items of the printer-info ticket (not retained), or null / 0 /
  // false when missing or of another type.
  CFStringRef GetFullPrinterTypeName();
  CFStringRef GetPrinterMakeAndModel();
  CFStringRef GetPrinterAddress();
  bool SupportColor();
  bool SupportCopies();
  bool SupportCopiesAndCollate();
  bool SupportReversePrintingOrder();
  CFArrayRef InputFileList();
  CFArrayRef OutputTypeList();
  // Level and revision as 32-bit numbers (-1 when not readable) and the
  // version text; any pointer may be null. True when any of them was read.
  bool PostscriptVersion(long* level, CString* version, long* revision);
  CFTypeRef TrueTypeFontRasterizer();
  long MemoryInstalled();
  // Empty the string first; false when the item is missing.
  bool PPDFile(CString& path);
  bool GetColorDeviceUUID(CString& uuid);

  OSStatus LastInfoResult() const { return mInfoResult; }

private:
  CFTypeRef GetItem(CFStringRef key);
  bool GetBoolean(CFStringRef key);
  bool GetText(CFStringRef key, CString& text);

  OSStatus mInfoResult;
};

// Item keys of the tickets.
#define kZKICompiledPPDKey CFSTR("com.apple.print.Statra.PMCompiledPPD")
#define kZKICopiesKey CFSTR("com.apple.print.PrintSettings.PMCopies")
