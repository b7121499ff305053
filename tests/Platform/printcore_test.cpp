// Print sessions, printers and tickets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "PrintCore/PrintCore.h"

namespace {

const CFStringRef kClient = CFSTR("com.zki.test.client");

std::string text(CFStringRef s) {
  char buf[1024];
  if (s == nullptr || !CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8)) return "<none>";
  return buf;
}

// Each test gets a fresh print-settings ticket; if creation fails, the ASSERT ends SetUp with the
// ticket still null, which is why TearDown checks it before releasing.
struct PrintCoreTest : testing::Test {
  PMTicketRef ticket = nullptr;
  void SetUp() override { ASSERT_EQ(PMTicketCreate(kCFAllocatorDefault, kPMPrintSettingsTicket, &ticket), noErr); }
  void TearDown() override {
    if (ticket != nullptr) PMTicketRelease(ticket);
  }
};

// Stores one item of each kind under its own key, reads each back through its matching getter,
// then asks for items as the wrong type.
TEST_F(PrintCoreTest, TypedItems) {
  const SInt32 three = 3;
  const UInt8 bytes[] = {1, 2, 3};
  // The number, data, array and dictionary made here belong to the test and are released at its
  // end; the array and dictionary use the CFType callbacks, so they retain what is put in them.
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &three);
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, 3);
  CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(array, CFSTR("x"));
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(dict, CFSTR("k"), CFSTR("v"));

  ASSERT_EQ(PMTicketSetSInt32(ticket, kClient, CFSTR("int"), -42, false), noErr);
  ASSERT_EQ(PMTicketSetCFString(ticket, kClient, CFSTR("string"), CFSTR("text"), false), noErr);
  ASSERT_EQ(PMTicketSetCFData(ticket, kClient, CFSTR("data"), data, false), noErr);
  ASSERT_EQ(PMTicketSetCFArray(ticket, kClient, CFSTR("array"), array, false), noErr);
  ASSERT_EQ(PMTicketSetCFDictionary(ticket, kClient, CFSTR("dict"), dict, false), noErr);
  ASSERT_EQ(PMTicketSetCFNumber(ticket, kClient, CFSTR("number"), number, false), noErr);
  ASSERT_EQ(PMTicketSetCFBoolean(ticket, kClient, CFSTR("bool"), kCFBooleanTrue, false), noErr);

  SInt32 i = 0;
  ASSERT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("int"), &i), noErr);
  EXPECT_EQ(i, -42);
  // A CFNumber stored through PMTicketSetCFNumber is also readable as an SInt32 when its value is
  // whole: the 3 stored under "number" comes back as 3.
  ASSERT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("number"), &i), noErr);
  EXPECT_EQ(i, 3);
  CFStringRef s = nullptr;
  ASSERT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("string"), &s), noErr);
  EXPECT_EQ(text(s), "text");
  CFDataRef d = nullptr;
  ASSERT_EQ(PMTicketGetCFData(ticket, kPMTopLevel, kPMTopLevel, CFSTR("data"), &d), noErr);
  EXPECT_TRUE(CFEqual(d, data));
  CFArrayRef a = nullptr;
  ASSERT_EQ(PMTicketGetCFArray(ticket, kPMTopLevel, kPMTopLevel, CFSTR("array"), &a), noErr);
  EXPECT_EQ(CFArrayGetCount(a), 1);
  CFDictionaryRef di = nullptr;
  ASSERT_EQ(PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, CFSTR("dict"), &di), noErr);
  EXPECT_TRUE(CFEqual(di, dict));
  CFNumberRef n = nullptr;
  ASSERT_EQ(PMTicketGetCFNumber(ticket, kPMTopLevel, kPMTopLevel, CFSTR("number"), &n), noErr);
  EXPECT_TRUE(CFEqual(n, number));
  Boolean b = 0;
  ASSERT_EQ(PMTicketGetBoolean(ticket, kPMTopLevel, kPMTopLevel, CFSTR("bool"), &b), noErr);
  EXPECT_TRUE(b);
  CFTypeRef raw = nullptr;
  ASSERT_EQ(PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, CFSTR("string"), &raw), noErr);
  // The raw item is the very object the typed getter returned (pointer equality), so the getter
  // hands out the stored reference.
  EXPECT_EQ(raw, (CFTypeRef)s);
  CFIndex count = 0;
  ASSERT_EQ(PMTicketGetItemCount(ticket, &count), noErr);
  // Seven setters ran above (int, string, data, array, dict, number, bool), one item each;
  // "fraction" is added only later.
  EXPECT_EQ(count, 7);

  // Asked as the wrong type: the result says so and the out value is null.
  s = CFSTR("stale");
  // The out values are preset to something non-null or non-zero so the test can see that a
  // wrong-type read clears them: the string pointer to null, the integer to 0.
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("data"), &s), kPMInvalidValue);
  EXPECT_EQ(s, nullptr);
  i = 9;
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("string"), &i), kPMInvalidValue);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, CFSTR("array"), &di), kPMInvalidValue);
  // The setter checks the value's real type: CFData passed in a CFStringRef is refused with the
  // same code the getters use.
  EXPECT_EQ(PMTicketSetCFString(ticket, kClient, CFSTR("x"), (CFStringRef)data, false), kPMInvalidValue);
  double half = 3.5;
  CFNumberRef fraction = CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &half);
  ASSERT_EQ(PMTicketSetCFNumber(ticket, kClient, CFSTR("fraction"), fraction, false), noErr);
  // A fractional number cannot be read as SInt32: 3.5 gives kPMInvalidValue where the whole 3
  // above read fine.
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("fraction"), &i), kPMInvalidValue);

  CFRelease(fraction);
  CFRelease(number);
  CFRelease(data);
  CFRelease(array);
  CFRelease(dict);
}

TEST_F(PrintCoreTest, MissingItemsAndMissingTickets) {
  CFStringRef s = CFSTR("stale");
  // An absent key reports kPMKeyNotFound and also nulls the out pointer, just as a wrong-type read
  // does.
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("none"), &s), kPMKeyNotFound);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(PMTicketReleaseItem(ticket, CFSTR("none")), kPMKeyNotFound);
  ASSERT_EQ(PMTicketSetSInt32(ticket, kClient, CFSTR("k"), 1, false), noErr);
  // Releasing an item removes its key, so the read that follows finds nothing.
  ASSERT_EQ(PMTicketReleaseItem(ticket, CFSTR("k")), noErr);
  SInt32 i = 0;
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &i), kPMKeyNotFound);

  PMTicketRef released = nullptr;
  ASSERT_EQ(PMTicketCreate(kCFAllocatorDefault, kPMPageFormatTicket, &released), noErr);
  ASSERT_EQ(PMTicketRelease(released), noErr);
  // Three handles that name no live ticket: null, one already released, and a value never handed
  // out; the test expects every entry point, PMTicketRelease included, to report kPMInvalidTicket
  // for each.
  for (PMTicketRef none : {(PMTicketRef) nullptr, released, reinterpret_cast<PMTicketRef>(0x7FFFFFFE)}) {
    // Tags any failure with the handle's value, so the failing case among the three is visible.
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(none));
    EXPECT_EQ(PMTicketGetCFString(none, kPMTopLevel, kPMTopLevel, CFSTR("k"), &s), kPMInvalidTicket);
    EXPECT_EQ(PMTicketGetSInt32(none, kPMTopLevel, kPMTopLevel, CFSTR("k"), &i), kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetCFString(none, kClient, CFSTR("k"), CFSTR("v"), false), kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetSInt32(none, kClient, CFSTR("k"), 1, false), kPMInvalidTicket);
    EXPECT_EQ(PMTicketReleaseItem(none, CFSTR("k")), kPMInvalidTicket);
    EXPECT_EQ(PMTicketRelease(none), kPMInvalidTicket);
  }
}

// An item set with the lock flag true refuses both overwrite and release with kPMItemIsLocked, and
// keeps its first value and the client ID it was set with.
TEST_F(PrintCoreTest, LockedItems) {
  ASSERT_EQ(PMTicketSetCFString(ticket, kClient, CFSTR("k"), CFSTR("first"), true), noErr);
  EXPECT_EQ(PMTicketSetCFString(ticket, kClient, CFSTR("k"), CFSTR("second"), false), kPMItemIsLocked);
  EXPECT_EQ(PMTicketReleaseItem(ticket, CFSTR("k")), kPMItemIsLocked);
  CFStringRef s = nullptr;
  ASSERT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &s), noErr);
  EXPECT_EQ(text(s), "first");
  Boolean locked = 0;
  ASSERT_EQ(PMTicketGetLockedState(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &locked), noErr);
  EXPECT_TRUE(locked);
  CFStringRef client = nullptr;
  ASSERT_EQ(PMTicketGetClientID(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &client), noErr);
  EXPECT_TRUE(CFEqual(client, kClient));
}

// The session publishes its tickets as session data, and callers may rebuild a handle from that
// data.
TEST(PrintCoreSession, TicketsThroughSessionData) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  ASSERT_EQ(ZKIPMSessionCreateTickets(session), noErr);

  // What the panes do: read the number, take its 32-bit value as the ticket.
  CFTypeRef value = nullptr;
  // The settings ticket is stored as a CFNumber holding the handle's 32-bit value; turning it back
  // into a pointer through SInt32 and intptr_t works only because the test expects handles to fit
  // in 32 bits.
  ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("PMPrintSettingsTicket"), &value), noErr);
  ASSERT_EQ(CFGetTypeID(value), CFNumberGetTypeID());
  SInt32 stored = 0;
  ASSERT_TRUE(CFNumberGetValue((CFNumberRef)value, kCFNumberSInt32Type, &stored));
  PMTicketRef settings = reinterpret_cast<PMTicketRef>((intptr_t)stored);
  CFStringRef type = nullptr;
  ASSERT_EQ(PMTicketGetType(settings, &type), noErr);
  EXPECT_EQ(text(type), "com.apple.print.PrintSettingsTicket");
  ASSERT_EQ(PMTicketSetSInt32(settings, kClient, CFSTR("com.apple.print.PrintSettings.PMCopies"), 2, false), noErr);

  // ZKIPMSessionCreateTickets also makes page-format and printer-info tickets, each found by its
  // key and each distinct from the settings ticket.
  for (CFStringRef key : {CFSTR("PMPageFormatTicket"), CFSTR("PMPrinterInfoTicket")}) {
    PMTicketRef t = nullptr;
    EXPECT_EQ(ZKIPMSessionGetTicket(session, key, &t), noErr);
    EXPECT_NE(t, nullptr);
    EXPECT_NE(t, settings);
  }

  EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("absent"), &value), kPMKeyNotFound);
  EXPECT_EQ(value, nullptr);
  // A null session and a value that names no session both give kPMInvalidPrintSession, for reads
  // and for writes alike.
  EXPECT_EQ(PMSessionGetDataFromSession(nullptr, CFSTR("PMPrintSettingsTicket"), &value), kPMInvalidPrintSession);
  EXPECT_EQ(PMSessionSetDataInSession(reinterpret_cast<PMPrintSession>(0x7FFFFFFE), CFSTR("k"), kCFBooleanTrue),
            kPMInvalidPrintSession);

  // A ticket someone else holds outlives the session; the session's own do not.
  PMTicketRef info = nullptr;
  ASSERT_EQ(ZKIPMSessionGetTicket(session, CFSTR("PMPrinterInfoTicket"), &info), noErr);
  // The extra retain keeps the printer-info ticket alive past PMRelease; the settings ticket, held
  // only by the session, becomes invalid with it.
  ASSERT_EQ(PMTicketRetain(info), noErr);
  ASSERT_EQ(PMRelease(session), noErr);
  EXPECT_EQ(PMTicketGetType(settings, &type), kPMInvalidTicket);
  EXPECT_EQ(PMTicketGetType(info, &type), noErr);
  EXPECT_EQ(PMTicketRelease(info), noErr);
  // Releasing the one remaining reference ends the ticket, so its type can no longer be read.
  EXPECT_EQ(PMTicketGetType(info, &type), kPMInvalidTicket);
}

TEST(PrintCoreSession, ReplacingAndRemovingSessionTickets) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMTicketRef a = nullptr, b = nullptr;
  ASSERT_EQ(PMTicketCreate(kCFAllocatorDefault, kPMPrinterInfoTicket, &a), noErr);
  ASSERT_EQ(PMTicketCreate(kCFAllocatorDefault, kPMPrinterInfoTicket, &b), noErr);
  ASSERT_EQ(ZKIPMSessionSetTicket(session, kZKIPMPrinterInfoTicketKey, a), noErr);
  // After the creator's release, the retain count is 1, the session's own reference.
  ASSERT_EQ(PMTicketRelease(a), noErr);  // the session keeps it alive
  CFIndex count = 0;
  ASSERT_EQ(PMTicketGetRetainCount(a, &count), noErr);
  EXPECT_EQ(count, 1);
  // Setting another ticket under the same key releases the old one; a had only the session's
  // reference left, so it becomes invalid.
  ASSERT_EQ(ZKIPMSessionSetTicket(session, kZKIPMPrinterInfoTicketKey, b), noErr);
  EXPECT_EQ(PMTicketGetRetainCount(a, &count), kPMInvalidTicket);  // dropped with the key
  PMTicketRef got = nullptr;
  ASSERT_EQ(ZKIPMSessionGetTicket(session, kZKIPMPrinterInfoTicketKey, &got), noErr);
  EXPECT_EQ(got, b);

  // A number stored by hand that names no ticket.
  SInt32 zero = 0;
  CFNumberRef z = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &zero);
  // A hand-stored number of zero under the page-format key: the lookup checks that the number
  // names a live ticket and reports kPMInvalidTicket instead of handing it out.
  ASSERT_EQ(PMSessionSetDataInSession(session, kZKIPMPageFormatTicketKey, z), noErr);
  CFRelease(z);
  EXPECT_EQ(ZKIPMSessionGetTicket(session, kZKIPMPageFormatTicketKey, &got), kPMInvalidTicket);

  // Setting null removes the key and drops the session's reference, leaving b with only its
  // creator's count of 1, released below.
  ASSERT_EQ(ZKIPMSessionSetTicket(session, kZKIPMPrinterInfoTicketKey, nullptr), noErr);
  EXPECT_EQ(ZKIPMSessionGetTicket(session, kZKIPMPrinterInfoTicketKey, &got), kPMKeyNotFound);
  ASSERT_EQ(PMTicketGetRetainCount(b, &count), noErr);
  EXPECT_EQ(count, 1);
  PMTicketRelease(b);
  PMRelease(session);
}

TEST(PrintCoreSession, CurrentPrinter) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMPrinter printer = nullptr;
  // A new session has no current printer until one is set.
  EXPECT_EQ(PMSessionGetCurrentPrinter(session, &printer), kPMInvalidPrinter);
  // The PPD path contains a space; reading the description URL back as a file-system path below
  // gives the same string, so the path is kept as a file path, not percent-encoded text.
  ASSERT_EQ(ZKIPMSessionSetCurrentPrinter(session, CFSTR("Tovak 5000"), "/tmp/some dir/Tovak.ppd",
                                          "ipp://10.0.0.1/queue"),
            noErr);
  ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), noErr);
  EXPECT_EQ(text(PMPrinterGetName(printer)), "Tovak 5000");

  CFURLRef url = nullptr;
  ASSERT_EQ(PMPrinterCopyDescriptionURL(printer, CFSTR("PMPPDDescriptionType"), &url), noErr);
  char path[256];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path));
  EXPECT_STREQ(path, "/tmp/some dir/Tovak.ppd");
  CFRelease(url);
  // Only the PPD description type is accepted; any other type gives kPMInvalidParameter and a null
  // URL.
  EXPECT_EQ(PMPrinterCopyDescriptionURL(printer, CFSTR("PMOtherType"), &url), kPMInvalidParameter);
  EXPECT_EQ(url, nullptr);

  CFURLRef uri = nullptr;
  ASSERT_EQ(PMPrinterCopyDeviceURI(printer, &uri), noErr);
  CFStringRef scheme = CFURLCopyScheme(uri);
  EXPECT_EQ(text(scheme), "ipp");
  CFRelease(scheme);
  CFRelease(uri);

  // A printer without PPD or URI.
  ASSERT_EQ(ZKIPMSessionSetCurrentPrinter(session, CFSTR("Bare"), nullptr, nullptr), noErr);
  ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), noErr);
  EXPECT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url), kPMNoSuchEntry);
  EXPECT_EQ(PMPrinterGetDeviceURI(printer, &uri), kPMNoSuchEntry);
  PMRelease(session);
  // The printer belongs to the session: once the session is released, the test expects the old
  // printer to give no name.
  EXPECT_EQ(PMPrinterGetName(printer), nullptr);
}

TEST(PrintCoreSession, TicketsKeptInAFile) {
  // mkdtemp replaces the XXXXXX in place, so tmpl becomes the new folder's path.
  char tmpl[] = "/tmp/zki_pm_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string file = dir + "/settings.plist";

  PMPrintSession first = nullptr;
  ASSERT_EQ(PMCreateSession(&first), noErr);
  ASSERT_EQ(ZKIPMSessionCreateTickets(first), noErr);
  PMTicketRef settings = nullptr;
  ASSERT_EQ(ZKIPMSessionGetTicket(first, kZKIPMPrintSettingsTicketKey, &settings), noErr);
  // The bytes include a zero and 0xFF, so a round trip that treated the data as text would not
  // give back an equal CFData.
  const UInt8 bytes[] = {0, 1, 0xFF};
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, 3);
  ASSERT_EQ(PMTicketSetCFData(settings, kClient, CFSTR("ZKI.model"), data, false), noErr);
  // A locked item: the read-back below checks that the lock survives the file.
  ASSERT_EQ(PMTicketSetCFString(settings, kClient, CFSTR("ZKI.PSData.x"), CFSTR("/tmp/Tovak.temp1"), true), noErr);
  // A null client ID is accepted for setting an item.
  ASSERT_EQ(PMTicketSetSInt32(settings, nullptr, CFSTR("copies"), 4, false), noErr);
  ASSERT_EQ(ZKIPMSessionWriteTicketsToFile(first, file.c_str()), noErr);

  PMPrintSession second = nullptr;
  ASSERT_EQ(PMCreateSession(&second), noErr);
  // A missing file gives fnfErr and leaves the session without tickets to read.
  EXPECT_EQ(ZKIPMSessionReadTicketsFromFile(second, (dir + "/absent.plist").c_str()), fnfErr);
  ASSERT_EQ(ZKIPMSessionReadTicketsFromFile(second, file.c_str()), noErr);
  PMTicketRef restored = nullptr;
  ASSERT_EQ(ZKIPMSessionGetTicket(second, kZKIPMPrintSettingsTicketKey, &restored), noErr);
  CFDataRef d = nullptr;
  ASSERT_EQ(PMTicketGetCFData(restored, kPMTopLevel, kPMTopLevel, CFSTR("ZKI.model"), &d), noErr);
  EXPECT_TRUE(CFEqual(d, data));
  Boolean locked = 0;
  ASSERT_EQ(PMTicketGetLockedState(restored, kPMTopLevel, kPMTopLevel, CFSTR("ZKI.PSData.x"), &locked), noErr);
  EXPECT_TRUE(locked);
  SInt32 copies = 0;
  ASSERT_EQ(PMTicketGetSInt32(restored, kPMTopLevel, kPMTopLevel, CFSTR("copies"), &copies), noErr);
  EXPECT_EQ(copies, 4);
  // The printer-info ticket is written and restored as well, though nothing was set on it.
  EXPECT_EQ(ZKIPMSessionGetTicket(second, kZKIPMPrinterInfoTicketKey, &restored), noErr);

  // Reading again into a session that has tickets keeps their handles and
  // replaces their items; a malformed file changes nothing.
  ASSERT_EQ(PMTicketSetSInt32(settings, kClient, CFSTR("extra"), 1, false), noErr);
  ASSERT_EQ(ZKIPMSessionReadTicketsFromFile(first, file.c_str()), noErr);
  PMTicketRef same = nullptr;
  ASSERT_EQ(ZKIPMSessionGetTicket(first, kZKIPMPrintSettingsTicketKey, &same), noErr);
  EXPECT_EQ(same, settings);
  EXPECT_FALSE(PMTicketContainsItem(settings, kPMTopLevel, kPMTopLevel, CFSTR("extra")));
  // Added again so the malformed reads below can show they leave the ticket untouched.
  ASSERT_EQ(PMTicketSetSInt32(settings, kClient, CFSTR("extra"), 1, false), noErr);
  // Three bad files: not a plist at all, a plist whose root is an array, and a ticket whose only
  // item is a dictionary holding nothing but a client string.
  for (const char* bad : {"garbage", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PMPrintSettingsTicket</key>"
                          "<dict><key>type</key><string>t</string><key>items</key><dict><key>k</key>"
                          "<dict><key>client</key><string>c</string></dict></dict></dict></dict></plist>"}) {
    SCOPED_TRACE(bad);
    // The temporary stream is flushed and closed at the end of this statement, before the read.
    std::ofstream(file) << bad;
    EXPECT_EQ(ZKIPMSessionReadTicketsFromFile(first, file.c_str()), kPMInvalidValue);
    EXPECT_TRUE(PMTicketContainsItem(settings, kPMTopLevel, kPMTopLevel, CFSTR("extra")));
  }
  // A folder opens but cannot be read: the failed read's own code (an I/O
  // error), not that of a file read as empty and then found malformed.
  EXPECT_EQ(ZKIPMSessionReadTicketsFromFile(first, dir.c_str()), ioErr);
  // The failed read of a folder also leaves the ticket's items in place.
  EXPECT_TRUE(PMTicketContainsItem(settings, kPMTopLevel, kPMTopLevel, CFSTR("extra")));
  CFRelease(data);
  PMRelease(first);
  PMRelease(second);
  // Removes the temporary folder and everything in it, the settings file included.
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
