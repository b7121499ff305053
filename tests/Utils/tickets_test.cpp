/*
 * Tests the ticket wrappers: JobTicket over its own ticket or a session, and PrintSettingsTicket
 * and PrinterInfoTicket over a session's tickets. Checks cover typed Set and Get round trips,
 * refused values, missing tickets and printer-info getters that check each item's type. Every test
 * makes its own Session or ticket, so no test depends on another.
 */
#include <gtest/gtest.h>

#include "CString.h"
#include "JobTicket.h"
#include "support_test_util.h"

using namespace support_test;

namespace {

// A JobTicket made from a ticket type holds a new ticket of its own.
TEST(SupportTickets, TicketOfItsOwnReadsBackEveryTypedValue) {
  JobTicket ticket(kPMPrintSettingsTicket);
  ASSERT_TRUE(ticket.Valid());
  ASSERT_NE(ticket.Ticket(), nullptr);
  CFStringRef client = CFSTR("com.zki.tests");

  // Each typed Set is read back through the Get overload of the same type under the same key.
  EXPECT_EQ(ticket.Set(client, CFSTR("s"), CFSTR("text"), false), noErr);
  CFStringRef s = nullptr;
  EXPECT_EQ(ticket.Get(CFSTR("s"), s), noErr);
  EXPECT_EQ(Text(s), "text");

  const UInt8 bytes[] = {1, 2, 3};
  Owned<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, bytes, 3));
  EXPECT_EQ(ticket.Set(client, CFSTR("d"), data.get(), false), noErr);
  CFDataRef d = nullptr;
  EXPECT_EQ(ticket.Get(CFSTR("d"), d), noErr);
  EXPECT_TRUE(CFEqual(d, data));

  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(dict, CFSTR("k"), CFSTR("v"));
  EXPECT_EQ(ticket.Set(client, CFSTR("dict"), (CFDictionaryRef)dict.get(), false), noErr);
  CFDictionaryRef gotDict = nullptr;
  EXPECT_EQ(ticket.Get(CFSTR("dict"), gotDict), noErr);
  EXPECT_TRUE(CFEqual(gotDict, dict));

  const void* values[] = {CFSTR("a"), CFSTR("b")};
  Owned<CFArrayRef> array(CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks));
  EXPECT_EQ(ticket.Set(client, CFSTR("a"), array.get(), false), noErr);
  CFArrayRef gotArray = nullptr;
  EXPECT_EQ(ticket.Get(CFSTR("a"), gotArray), noErr);
  EXPECT_TRUE(CFEqual(gotArray, array));

  // A long is stored as a number and read back through GetInt.
  EXPECT_EQ(ticket.Set(client, CFSTR("n"), -7L, false), noErr);
  long n = 0;
  EXPECT_EQ(ticket.GetInt(CFSTR("n"), n), noErr);
  EXPECT_EQ(n, -7);

  // A wrong type is reported and the out value stays null.
  CFDataRef wrong = data;
  EXPECT_EQ(ticket.Get(CFSTR("s"), wrong), kPMInvalidValue);
  EXPECT_EQ(wrong, nullptr);

  // After Release removes the key, Get reports it missing and sets the out value to null.
  EXPECT_EQ(ticket.Release(CFSTR("s")), noErr);
  EXPECT_EQ(ticket.Get(CFSTR("s"), s), kPMKeyNotFound);
  EXPECT_EQ(s, nullptr);
}

TEST(SupportTickets, NumberOutside32BitsIsRefusedNotCut) {
  JobTicket ticket(kPMPrintSettingsTicket);
  // 0x100000001 needs 33 bits; Set refuses it with paramErr and stores nothing, so GetInt finds no
  // key and sets n to 0.
  long big = 0x100000001L;
  EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("n"), big, false), paramErr);
  long n = 5;
  EXPECT_EQ(ticket.GetInt(CFSTR("n"), n), kPMKeyNotFound);
  EXPECT_EQ(n, 0);
}

TEST(SupportTickets, PrintSettingsTicketWritesIntoTheSessionsTicket) {
  Session session;
  // The wrapper writes into the session's settings ticket, with the client id given to Set.
  PrintSettingsTicket settings(session);
  ASSERT_TRUE(settings.Valid());
  EXPECT_EQ(settings.Ticket(), session.Settings());
  EXPECT_EQ(settings.Set(CFSTR("client"), CFSTR("key"), CFSTR("value"), false), noErr);
  CFStringRef stored = nullptr;
  EXPECT_EQ(PMTicketGetCFString(session.Settings(), kPMTopLevel, kPMTopLevel, CFSTR("key"), &stored), noErr);
  EXPECT_EQ(Text(stored), "value");
  CFStringRef client = nullptr;
  PMTicketGetClientID(session.Settings(), 0, 0, CFSTR("key"), &client);
  EXPECT_EQ(Text(client), "client");
}

TEST(SupportTickets, WrappersWithoutTicketsAreNotValidAndTouchNothing) {
  // Without tickets the wrapper is not valid and Set returns kPMInvalidTicket.
  Session bare("Tovak Support", nullptr, nullptr, false);
  PrintSettingsTicket settings(bare);
  EXPECT_FALSE(settings.Valid());
  EXPECT_EQ(settings.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), false), kPMInvalidTicket);

  // With a null session, the string Get fails on the missing ticket.
  JobTicket none(static_cast<PMPrintSession>(nullptr));
  EXPECT_FALSE(none.Valid());
  CFStringRef s = nullptr;
  EXPECT_EQ(none.Get(CFSTR("k"), s), kPMInvalidTicket);
  long value = 1;
  // The long Get reads session data, as SessionDataNumbers shows, so it reports the missing
  // session instead.
  EXPECT_EQ(none.Get(CFSTR("PMPrintSettingsTicket"), value), kPMInvalidPrintSession);
}

// The wrapper must not fall back on the print-settings ticket the base took.
TEST(SupportTickets, PrinterInfoTicketWithoutInfoTicketHasNoCompiledPPD) {
  // The session holds only a settings ticket, and that ticket carries the compiled PPD item.
  Session session("Tovak Support", nullptr, nullptr, false);
  PMTicketRef settingsTicket = nullptr;
  ASSERT_EQ(PMTicketCreate(kCFAllocatorDefault, kPMPrintSettingsTicket, &settingsTicket), noErr);
  ZKIPMSessionSetTicket(session, kZKIPMPrintSettingsTicketKey, settingsTicket);
  PMTicketSetItem(settingsTicket, CFSTR("c"), kZKICompiledPPDKey, kCFBooleanTrue, false);

  PrinterInfoTicket info(session);
  EXPECT_FALSE(info.Valid());
  EXPECT_FALSE(info.PPDKeyExists());
  EXPECT_EQ(info.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), false), kPMInvalidTicket);
  // Nothing reached the settings ticket through the invalid wrapper.
  EXPECT_FALSE(PMTicketContainsItem(settingsTicket, 0, 0, CFSTR("k")));
  PMTicketRelease(settingsTicket);
}

TEST(SupportTickets, PrinterInfoTicketSeesTheCompiledPPDItem) {
  Session session;
  {
    PrinterInfoTicket info(session);
    ASSERT_TRUE(info.Valid());
    EXPECT_EQ(info.Ticket(), session.Info());
    EXPECT_FALSE(info.PPDKeyExists());
  }
  // A wrapper made after the item is set sees it.
  PMTicketSetItem(session.Info(), CFSTR("c"), kZKICompiledPPDKey, CFSTR("/x.ppd"), false);
  PrinterInfoTicket info(session);
  EXPECT_TRUE(info.PPDKeyExists());
}

TEST(SupportTickets, SessionDataNumbers) {
  Session session;
  // The long Get of a JobTicket over a session reads the session's data by key.
  JobTicket ticket(static_cast<PMPrintSession>(session));
  struct Case {
    const char* name;
    CFTypeRef value;
    OSStatus result;
    long expected;
  };
  SInt32 zero = 0, seven = 7;
  SInt64 wide = 0x123456789LL;
  Owned<CFNumberRef> zeroNumber(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &zero));
  Owned<CFNumberRef> sevenNumber(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &seven));
  Owned<CFNumberRef> wideNumber(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &wide));
  // Zero counts as not found; a number needing more than 32 bits and a string both give
  // kPMInvalidValue. The value is set to 0 in every failing case.
  const Case cases[] = {
      {"missing", nullptr, kPMKeyNotFound, 0},
      {"zero", zeroNumber.get(), kPMKeyNotFound, 0},
      {"seven", sevenNumber.get(), noErr, 7},
      {"wide", wideNumber.get(), kPMInvalidValue, 0},
      {"text", CFSTR("7"), kPMInvalidValue, 0},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> key(Str(c.name));
    if (c.value) PMSessionSetDataInSession(session, key, c.value);
    long value = -1;
    EXPECT_EQ(ticket.Get(key, value), c.result) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
  }
}

TEST(SupportTickets, PrinterInfoGettersCheckTypes) {
  Session session;
  PMTicketRef t = session.Info();
  CFStringRef c = CFSTR("c");
  // Some items have the wrong type on purpose: make-and-model as a boolean gives null,
  // copy-collate as a string reads false, and revision text that is not a number gives -1.
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMPrinterLongName"), CFSTR("Tovak Long"), false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMMakeAndModelName"), kCFBooleanTrue, false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMSupportsColor"), kCFBooleanTrue, false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMDoesCopies"), kCFBooleanFalse, false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMDoesCopyCollate"), CFSTR("true"), false);
  PMTicketSetSInt32(t, c, CFSTR("com.apple.print.Statra.PMPostScriptLevel"), 3, false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMPSVersion"), CFSTR("3011.104"), false);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMPSRevision"), CFSTR("zero"), false);
  PMTicketSetSInt32(t, c, CFSTR("com.apple.print.Statra.PMTotalMemInstalled"), 512, false);
  // A path with characters beyond one byte each.
  const char* ppdPath = "/p/Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/x.ppd";
  CFStringRef ppdPathString = CFStringCreateWithCString(nullptr, ppdPath, kCFStringEncodingUTF8);
  PMTicketSetItem(t, c, CFSTR("com.apple.print.Statra.PMDescriptionFile"), ppdPathString, false);
  CFRelease(ppdPathString);

  PrinterInfoTicket info(session);
  EXPECT_EQ(Text(info.GetFullPrinterTypeName()), "Tovak Long");
  EXPECT_EQ(info.GetPrinterMakeAndModel(), nullptr);
  EXPECT_EQ(info.GetPrinterAddress(), nullptr);
  EXPECT_TRUE(info.SupportColor());
  EXPECT_FALSE(info.SupportCopies());
  EXPECT_FALSE(info.SupportCopiesAndCollate());
  EXPECT_EQ(info.InputFileList(), nullptr);
  long level = 0, revision = 0;
  CString version("old");
  // PostscriptVersion fills all three outputs, replacing the "old" text.
  EXPECT_TRUE(info.PostscriptVersion(&level, &version, &revision));
  EXPECT_EQ(level, 3);
  EXPECT_STREQ(version.c_str(), "3011.104");
  EXPECT_EQ(revision, -1);
  EXPECT_EQ(info.MemoryInstalled(), 512);

  CString path("old");
  // The UTF-8 path comes back byte for byte.
  EXPECT_TRUE(info.PPDFile(path));
  EXPECT_STREQ(path.c_str(), ppdPath);
  CString uuid("old");
  // With no UUID item, the getter returns false and empties the CString.
  EXPECT_FALSE(info.GetColorDeviceUUID(uuid));
  EXPECT_TRUE(uuid.Empty());
}

}  // namespace
