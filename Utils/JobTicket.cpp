/*
 * Wraps print-manager tickets so that each read or write goes to the ticket's top level and leaves
 * its status in mResult for LastResult. A ticket is either created and owned by the type
 * constructor and released by the destructor, or borrowed from the session. In that case the
 * session keeps a 32-bit number under a key, which Get(key, long&) reads and TicketFromSession
 * turns into a handle. PrintSettingsTicket and PrinterInfoTicket pick the session key, and
 * PrinterInfoTicket's item readers check each item's Core Foundation type and keep their status
 * apart in mInfoResult.
 */
#include "JobTicket.h"

#include <climits>
#include <cstdint>

#include "CString.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

JobTicket::JobTicket(CFStringRef type)
    : mSession(nullptr), mTicket(nullptr), mOwnsTicket(false), mResult(noErr), mValid(false) {
  // When creation fails, mTicket is nulled so every accessor answers kPMInvalidTicket, and
  // mOwnsTicket stays false so the destructor releases nothing.
  mResult = PMTicketCreate(kCFAllocatorDefault, type, &mTicket);
  if (mResult == noErr && mTicket) {
    mOwnsTicket = true;
    mValid = true;
  } else {
    mTicket = nullptr;
  }
}

JobTicket::JobTicket(PMPrintSession session)
    : mSession(session), mTicket(nullptr), mOwnsTicket(false), mResult(noErr), mValid(false) {
  if (!session) {
    mResult = kPMInvalidPrintSession;
    return;
  }
  // mValid becomes true even when the session holds no ticket, so callers must still check
  // Ticket() for null; mResult then holds Get's status.
  mTicket = TicketFromSession(kZKIPMPrintSettingsTicketKey);
  mValid = true;
}

JobTicket::~JobTicket() {
  // Only a ticket made by the type constructor is released; a borrowed one stays with its session.
  if (mOwnsTicket && mTicket) PMTicketReleaseAndClear(&mTicket);
}

PMTicketRef JobTicket::TicketFromSession(CFStringRef key) {
  long value = 0;
  if (Get(key, value) != noErr) return nullptr;
  // Ticket handles are small positive numbers (see PrintCore/PMTypes.h),
  // so the 32-bit value is the whole handle.
  return reinterpret_cast<PMTicketRef>(static_cast<intptr_t>(value));
}

OSStatus JobTicket::Get(CFStringRef key, long& value) {
  // Zeroed first, so the caller sees 0 on every failure path.
  value = 0;
  if (!mSession) return mResult = kPMInvalidPrintSession;
  CFTypeRef data = nullptr;
  OSStatus err = PMSessionGetDataFromSession(mSession, key, &data);
  if (err != noErr) return mResult = err;
  if (!data) return mResult = kPMKeyNotFound;
  if (CFGetTypeID(data) != CFNumberGetTypeID()) return mResult = kPMInvalidValue;
  SInt32 number = 0;
  // A number that does not fit in 32 bits makes CFNumberGetValue return false and counts as an
  // invalid value.
  if (!CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &number))
    return mResult = kPMInvalidValue;
  // A stored 0 counts as missing, so TicketFromSession never builds a handle from 0 and returns
  // null instead.
  if (number == 0) return mResult = kPMKeyNotFound;
  value = number;
  return mResult = noErr;
}

OSStatus JobTicket::Get(CFStringRef key, CFDataRef& value) {
  value = nullptr;
  // These four getters pass kPMTopLevel for both indices, so only items at the ticket's top level
  // are seen.
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketGetCFData(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
}

OSStatus JobTicket::Get(CFStringRef key, CFStringRef& value) {
  value = nullptr;
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketGetCFString(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
}

OSStatus JobTicket::Get(CFStringRef key, CFDictionaryRef& value) {
  value = nullptr;
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketGetCFDictionary(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
}

OSStatus JobTicket::Get(CFStringRef key, CFArrayRef& value) {
  value = nullptr;
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketGetCFArray(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
}

// Unlike Get(key, long&), which reads session data, this reads a ticket item; value changes only
// on success.
OSStatus JobTicket::GetInt(CFStringRef key, long& value) {
  value = 0;
  if (!mTicket) return mResult = kPMInvalidTicket;
  SInt32 number = 0;
  mResult = PMTicketGetSInt32(mTicket, kPMTopLevel, kPMTopLevel, key, &number);
  if (mResult == noErr) value = number;
  return mResult;
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFArrayRef value, bool locked) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketSetCFArray(mTicket, client, key, value, locked);
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFStringRef value, bool locked) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketSetCFString(mTicket, client, key, value, locked);
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFDataRef value, bool locked) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketSetCFData(mTicket, client, key, value, locked);
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFDictionaryRef value, bool locked) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketSetCFDictionary(mTicket, client, key, value, locked);
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, long value, bool locked) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  // Checked before narrowing: with a 64-bit long, 3000000000 exceeds INT32_MAX (2147483647) and
  // yields paramErr without touching the ticket.
  if (value < INT32_MIN || value > INT32_MAX) return mResult = paramErr;
  return mResult = PMTicketSetSInt32(mTicket, client, key, static_cast<SInt32>(value), locked);
}

OSStatus JobTicket::Release(CFStringRef key) {
  if (!mTicket) return mResult = kPMInvalidTicket;
  return mResult = PMTicketReleaseItem(mTicket, key);
}

// Unlike the base, this counts as valid only when the session really holds a print-settings
// handle.
PrintSettingsTicket::PrintSettingsTicket(PMPrintSession session) : JobTicket(session) {
  if (!mValid) return;
  mTicket = TicketFromSession(kZKIPMPrintSettingsTicketKey);
  mValid = mTicket != nullptr;
}

PrinterInfoTicket::PrinterInfoTicket(PMPrintSession session) : JobTicket(session), mInfoResult(noErr) {
  // The base took the print-settings ticket; this wrapper must never answer
  // from that one.
  mTicket = nullptr;
  // Without a session, the base's kPMInvalidPrintSession is copied into mInfoResult.
  if (!mValid) {
    mInfoResult = mResult;
    return;
  }
  mTicket = TicketFromSession(kZKIPMPrinterInfoTicketKey);
  // For example, kPMKeyNotFound when the session holds no printer-info handle.
  mInfoResult = mResult;
  mValid = mTicket != nullptr;
}

// The status goes to mInfoResult, not mResult; any error returns null, so callers need only test
// for null.
CFTypeRef PrinterInfoTicket::GetItem(CFStringRef key) {
  CFTypeRef item = nullptr;
  if (!mTicket) {
    mInfoResult = kPMInvalidTicket;
    return nullptr;
  }
  mInfoResult = PMTicketGetItem(mTicket, kPMTopLevel, kPMTopLevel, key, &item);
  return mInfoResult == noErr ? item : nullptr;
}

// When the wrapper is not valid, GetItem is skipped and mInfoResult keeps its earlier value.
bool PrinterInfoTicket::PPDKeyExists() { return mValid && GetItem(kZKICompiledPPDKey) != nullptr; }

// A null item passes through as null, and an item of another type gives null, so the getters below
// cast only items of the matching type.
static CFTypeRef OfType(CFTypeRef item, CFTypeID type) {
  return item && CFGetTypeID(item) == type ? item : nullptr;
}

CFStringRef PrinterInfoTicket::GetFullPrinterTypeName() {
  return static_cast<CFStringRef>(
      OfType(GetItem(CFSTR("com.apple.print.Statra.PMPrinterLongName")), CFStringGetTypeID()));
}

CFStringRef PrinterInfoTicket::GetPrinterMakeAndModel() {
  return static_cast<CFStringRef>(
      OfType(GetItem(CFSTR("com.apple.print.Statra.PMMakeAndModelName")), CFStringGetTypeID()));
}

CFStringRef PrinterInfoTicket::GetPrinterAddress() {
  return static_cast<CFStringRef>(
      OfType(GetItem(CFSTR("com.apple.print.Statra.PMPrinterAddress")), CFStringGetTypeID()));
}

// Only an item equal to kCFBooleanTrue counts: a missing item, false, or a number such as 1 all
// give false.
bool PrinterInfoTicket::GetBoolean(CFStringRef key) {
  CFTypeRef item = GetItem(key);
  return item && CFEqual(item, kCFBooleanTrue);
}

bool PrinterInfoTicket::SupportColor() { return GetBoolean(CFSTR("com.apple.print.Statra.PMSupportsColor")); }

bool PrinterInfoTicket::SupportCopies() { return GetBoolean(CFSTR("com.apple.print.Statra.PMDoesCopies")); }

bool PrinterInfoTicket::SupportCopiesAndCollate() {
  return GetBoolean(CFSTR("com.apple.print.Statra.PMDoesCopyCollate"));
}

bool PrinterInfoTicket::SupportReversePrintingOrder() {
  return GetBoolean(CFSTR("com.apple.print.Statra.PMDoesReverseOrder"));
}

CFArrayRef PrinterInfoTicket::InputFileList() {
  return static_cast<CFArrayRef>(
      OfType(GetItem(CFSTR("com.apple.print.Statra.PMInputFileTypeList")), CFArrayGetTypeID()));
}

CFArrayRef PrinterInfoTicket::OutputTypeList() {
  return static_cast<CFArrayRef>(
      OfType(GetItem(CFSTR("com.apple.print.Statra.PMOutputTypeList")), CFArrayGetTypeID()));
}

// Gives -1 for a missing item, a non-number or a value that does not fit in 32 bits, so a stored
// -1 cannot be told apart from these.
static long Number32(CFTypeRef item) {
  SInt32 value = 0;
  if (!item || CFGetTypeID(item) != CFNumberGetTypeID()) return -1;
  if (!CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, &value)) return -1;
  return value;
}

// any counts the presence of an item, not its type, so a level stored as text still gives true
// while *level is -1; each GetItem overwrites mInfoResult, leaving the revision lookup's status.
bool PrinterInfoTicket::PostscriptVersion(long* level, CString* version, long* revision) {
  bool any = false;
  CFTypeRef levelItem = GetItem(CFSTR("com.apple.print.Statra.PMPostScriptLevel"));
  if (level) *level = Number32(levelItem);
  any = any || levelItem != nullptr;
  CFTypeRef versionItem = GetItem(CFSTR("com.apple.print.Statra.PMPSVersion"));
  if (version) {
    if (versionItem && CFGetTypeID(versionItem) == CFStringGetTypeID())
      *version = static_cast<CFStringRef>(versionItem);
    else
      *version = "";
  }
  any = any || versionItem != nullptr;
  CFTypeRef revisionItem = GetItem(CFSTR("com.apple.print.Statra.PMPSRevision"));
  if (revision) *revision = Number32(revisionItem);
  any = any || revisionItem != nullptr;
  return any;
}

CFTypeRef PrinterInfoTicket::TrueTypeFontRasterizer() {
  return GetItem(CFSTR("com.apple.print.Statra.PMPSTTRasterizer"));
}

// An unreadable or negative value gives 0.
long PrinterInfoTicket::MemoryInstalled() {
  long value = Number32(GetItem(CFSTR("com.apple.print.Statra.PMTotalMemInstalled")));
  return value < 0 ? 0 : value;
}

bool PrinterInfoTicket::GetText(CFStringRef key, CString& text) {
  // Emptied first, so nothing from earlier survives a failure; false for a missing or non-string
  // item.
  text = "";
  CFTypeRef item = GetItem(key);
  if (!item || CFGetTypeID(item) != CFStringGetTypeID()) return false;
  text = static_cast<CFStringRef>(item);
  return true;
}

bool PrinterInfoTicket::PPDFile(CString& path) {
  return GetText(CFSTR("com.apple.print.Statra.PMDescriptionFile"), path);
}

bool PrinterInfoTicket::GetColorDeviceUUID(CString& uuid) {
  return GetText(CFSTR("com.apple.print.Statra.PMColorDeviceID"), uuid);
}
