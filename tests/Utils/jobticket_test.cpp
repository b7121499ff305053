/*
 * Tests the job-ticket support code: a byte stream over CFData, random temp-file names, creating
 * the job-ticket file, and ZKIJobTicket. ZKIJobTicket gathers PostScript fragments tagged with a
 * site number, writes them to a new file as an XML property list, and stores that file's path in
 * the print settings under a key, together with the client ID. A failed save removes the file it
 * made and stays dirty so a later save retries; when the file itself cannot be written, the
 * earlier stored path is removed as well. SavePPD stores a model's choices under a bundle ID, and
 * RestorePPD gives the model back only while the bundle still accepts the printer's PPD. The save
 * tests find the files made through JobTicketFilesSince, which reads the program's log of created
 * files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "PDEBundle.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "support_test_util.h"
#include "zki_job_ticket_log.h"

using namespace support_test;

namespace {

// ---- CFDataStream ----------------------------------------------------------

TEST(SupportDataStream, WritesThenReadsBackAndRefusesToReadPastTheEnd) {
  // The stream starts empty and grows with each out call; dataSize counts every byte written so
  // far, 6 + 2 = 8.
  CFDataStream out;
  ASSERT_TRUE(out.valid());
  EXPECT_TRUE(out.out("abcdef", 6));
  EXPECT_TRUE(out.out("gh", 2));
  EXPECT_EQ(out.dataSize(), 8u);

  // A stream built over CFData reads from its start, and each successful read moves the position
  // forward.
  CFDataStream in(out.getCFData());
  ASSERT_TRUE(in.valid());
  EXPECT_EQ(in.dataSize(), 8u);
  char buffer[16] = {};
  // count and error start at 99 so the checks below prove that the read overwrote both.
  unsigned long count = 99;
  short error = 99;
  EXPECT_TRUE(in.in(buffer, 5, &count, &error));
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(std::string(buffer, 5), "abcde");

  // Three bytes remain: asking for four fails and reads nothing.
  memset(buffer, 0, sizeof(buffer));
  // A read is all or nothing: 4 bytes asked with 3 left sets count to 0 and error to eofErr, and
  // leaves the buffer untouched.
  EXPECT_FALSE(in.in(buffer, 4, &count, &error));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(error, eofErr);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(in.in(buffer, 3, &count, &error));
  EXPECT_EQ(std::string(buffer, 3), "fgh");
  // Reading exactly the last three bytes puts the stream at its end, so even a one-byte read then
  // fails.
  EXPECT_FALSE(in.in(buffer, 1, &count, &error));
}

TEST(SupportDataStream, EmptyDataIsNotAValidSource) {
  // A zero-length CFData is no valid source, just like a null one.
  Owned<CFDataRef> empty(CFDataCreate(kCFAllocatorDefault, nullptr, 0));
  CFDataStream fromEmpty(empty.get());
  EXPECT_FALSE(fromEmpty.valid());
  CFDataStream fromNull(static_cast<CFDataRef>(nullptr));
  EXPECT_FALSE(fromNull.valid());
  char c;
  unsigned long count = 1;
  // A null error pointer is accepted, and count is still reset to 0 on failure.
  EXPECT_FALSE(fromNull.in(&c, 1, &count, nullptr));
  EXPECT_EQ(count, 0u);
}

TEST(SupportJobTicket, RandomFileNameIsPrefixAndUUID) {
  char buffer[256];
  // The name is the prefix followed by a 36-character UUID string, and the same text is copied
  // into buffer.
  Owned<CFStringRef> name(CreateRandomFileName("/tmp/Tovak.temp", buffer));
  ASSERT_NE(name.get(), nullptr);
  std::string text = Text(name);
  EXPECT_EQ(text, buffer);
  // 15 prefix characters plus 36 UUID characters give 51.
  ASSERT_EQ(text.size(), strlen("/tmp/Tovak.temp") + 36);
  EXPECT_EQ(text.substr(0, 15), "/tmp/Tovak.temp");
  Owned<CFStringRef> uuidText(Str(text.substr(15).c_str()));
  // CFUUIDCreateFromString accepting the suffix shows it is a well-formed UUID string.
  Owned<CFUUIDRef> uuid(CFUUIDCreateFromString(kCFAllocatorDefault, uuidText));
  EXPECT_NE(uuid.get(), nullptr);
  // With no prefix and no buffer only the UUID text comes back, and a second call gives a
  // different UUID.
  Owned<CFStringRef> bare(CreateRandomFileName(nullptr, nullptr));
  EXPECT_EQ(CFStringGetLength(bare), 36);
  EXPECT_NE(Text(bare), text.substr(15));
}

// ---- The job-ticket file ---------------------------------------------------

TEST(SupportJobTicket, TicketFileIsNewAndOpenToEverybody) {
  TempDir dir;
  std::string path = dir / "ticket";
  Owned<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, (const UInt8*)"xyz", 3));
  // With umask 022 a plain create would drop group and other write bits, so finding 0666 shows the
  // mode is set regardless of the umask.
  mode_t old = umask(022);
  EXPECT_EQ(CreateJobTicketFile(path.c_str(), data), noErr);
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(ReadFile(path), "xyz");

  // An existing file is not overwritten.
  EXPECT_EQ(CreateJobTicketFile(path.c_str(), data), dupFNErr);

  // A link planted under the name is not followed.
  std::string target = dir / "target";
  // The target holds known content, so any write through the link would show.
  WriteFile(target, "keep");
  std::string link = dir / "link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Creating through a symlink fails, and the target keeps its content.
  EXPECT_NE(CreateJobTicketFile(link.c_str(), data), noErr);
  EXPECT_EQ(ReadFile(target), "keep");
  std::string dangling = dir / "dangling";
  // A dangling link must not lead to its missing target being created.
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_NE(CreateJobTicketFile(dangling.c_str(), data), noErr);
  EXPECT_FALSE(Exists(dir / "nowhere"));
}

// Looks up the path stored under key in any client's item; the result is null when nothing is
// stored, and the tests never release it.
CFStringRef StoredPath(PMTicketRef ticket, CFStringRef key) {
  CFStringRef path = nullptr;
  PMTicketGetCFString(ticket, 0, 0, key, &path);
  return path;
}

class SupportJobTicketSave : public ::testing::Test {
 protected:
  Session session;
  // The print-settings ticket of the session, which ZKIJobTicket reads and writes.
  PrintSettingsTicket settings{session};
  CFStringRef key = CFSTR("ZKI.PSData.com.zki.tests.support");
  CFStringRef client = CFSTR("com.zki.tests.support.client");
  // The job-ticket files the test makes, found in the program's log.
  JobTicketFilesSince files;
  const std::string fragment = "%%BeginFeature: *ZKDuplex True\n%%EndFeature\n";
};

TEST_F(SupportJobTicketSave, WithoutFragmentsNothingIsWritten) {
  ZKIJobTicket ticket(&settings, key);
  ASSERT_TRUE(ticket.Valid());
  // An empty fragment is accepted but not added, so the count stays 0.
  EXPECT_TRUE(ticket.Add(81, "", 0));
  EXPECT_EQ(ticket.FragmentCount(), 0u);
  // A path stored beforehand shows that a save with no fragments leaves it in place.
  PMTicketSetCFString(session.Settings(), client, key, CFSTR("/tmp/Tovak.tempOLD"), false);
  EXPECT_TRUE(ticket.Save(client));
  // A save with nothing to write succeeds but leaves the ticket dirty.
  EXPECT_TRUE(ticket.Dirty());
  EXPECT_EQ(Text(StoredPath(session.Settings(), key)), "/tmp/Tovak.tempOLD");
}

TEST_F(SupportJobTicketSave, FragmentsReachTheFileInOrderAndThePathIsStored) {
  ZKIJobTicket ticket(&settings, key);
  // Each Add appends two array entries, the site number and then the bytes, so two fragments give
  // four entries in the file below.
  EXPECT_TRUE(ticket.Add(-9, "*ZKDuplex", 9));
  EXPECT_TRUE(ticket.Add(81, fragment.c_str(), fragment.size()));
  EXPECT_EQ(ticket.FragmentCount(), 2u);
  ASSERT_TRUE(ticket.Save(client));
  // A save that wrote its file clears Dirty.
  EXPECT_FALSE(ticket.Dirty());

  std::vector<std::string> written = files.Made();
  ASSERT_EQ(written.size(), 1u);
  std::string path = written[0];
  // rfind with position 0 checks that the path starts with the prefix.
  EXPECT_EQ(path.rfind("/tmp/Tovak.temp", 0), 0u) << path;
  EXPECT_EQ(Text(StoredPath(session.Settings(), key)), path);
  CFStringRef storedClient = nullptr;
  PMTicketGetClientID(session.Settings(), 0, 0, key, &storedClient);
  EXPECT_EQ(Text(storedClient), Text(client));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);

  Owned<CFURLRef> url(FileURL(path));
  CFDataRef xml = nullptr;
  ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &xml, nullptr, nullptr, nullptr));
  Owned<CFDataRef> xmlOwner(xml);
  // The file's root is a flat array that alternates site numbers and fragment data.
  Owned<CFPropertyListRef> root(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml, 0, nullptr));
  ASSERT_NE(root.get(), nullptr);
  ASSERT_EQ(CFGetTypeID(root), CFArrayGetTypeID());
  CFArrayRef array = (CFArrayRef)root.get();
  ASSERT_EQ(CFArrayGetCount(array), 4);
  SInt32 site = 0;
  CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(array, 0), kCFNumberSInt32Type, &site);
  EXPECT_EQ(site, -9);
  CFDataRef first = (CFDataRef)CFArrayGetValueAtIndex(array, 1);
  EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(first), CFDataGetLength(first)), "*ZKDuplex");
  CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(array, 2), kCFNumberSInt32Type, &site);
  EXPECT_EQ(site, 81);
  EXPECT_EQ(Bytes((CFDataRef)CFArrayGetValueAtIndex(array, 3)), fragment);

  // Nothing new: the second save writes nothing.
  EXPECT_TRUE(ticket.Save(client));
  // The ticket is no longer dirty, so the second save logs no new file.
  EXPECT_EQ(files.Made(), written);
  EXPECT_EQ(Text(StoredPath(session.Settings(), key)), path);
}

TEST_F(SupportJobTicketSave, EachSyncWritesANewFileAndReplacesThePath) {
  std::string first, second;
  for (std::string* path : {&first, &second}) {
    // Each pass uses a fresh ticket with no fragments; its save makes a new file and overwrites
    // the stored path.
    ZKIJobTicket ticket(&settings, key);
    EXPECT_EQ(ticket.FragmentCount(), 0u);
    ticket.Add(81, fragment.c_str(), fragment.size());
    ASSERT_TRUE(ticket.Save(client));
    *path = Text(StoredPath(session.Settings(), key));
  }
  EXPECT_NE(first, second);
  EXPECT_EQ(files.Made(), (std::vector<std::string>{first, second}));
  // Replacing the path does not remove the earlier file.
  for (const std::string& path : {first, second}) EXPECT_TRUE(Exists(path)) << path;
}

TEST_F(SupportJobTicketSave, AFailedSaveLeavesNoFileAndStaysDirty) {
  // A locked item under key, set by another client, makes storing the new path fail with
  // kPMItemIsLocked.
  PMTicketSetItem(session.Settings(), CFSTR("other"), key, CFSTR("locked path"), true);
  ZKIJobTicket ticket(&settings, key);
  ticket.Add(81, fragment.c_str(), fragment.size());
  EXPECT_FALSE(ticket.Save(client));
  EXPECT_EQ(ticket.LastError(), kPMItemIsLocked);
  EXPECT_TRUE(ticket.Dirty());
  // The file was made, and removed when its path could not be stored.
  std::vector<std::string> made = files.Made();
  ASSERT_EQ(made.size(), 1u);
  // The file that was made has been removed again.
  EXPECT_FALSE(Exists(made[0]));
  // The save keeps failing while the lock stays, and a null client fails too.
  EXPECT_FALSE(ticket.Save(client));
  EXPECT_FALSE(ticket.Save(nullptr));
}

TEST_F(SupportJobTicketSave, AFileThatCannotBeWrittenRemovesTheEarlierPath) {
  {
    ZKIJobTicket first(&settings, key);
    first.Add(81, fragment.c_str(), fragment.size());
    ASSERT_TRUE(first.Save(client));
  }
  // The first sync's path is stored before the failing save.
  ASSERT_NE(StoredPath(session.Settings(), key), nullptr);
  ZKIJobTicket second(&settings, key);
  // Far more than the room the disk has left, which the log's next line
  // still finds.
  const std::string large(4096, 'x');
  second.Add(81, large.c_str(), large.size());
  {
    // While this limit is in scope, writing the 4096-byte fragment fails; the limit is lifted when
    // the scope ends.
    zki_test::FileSizeLimit full(1024);
    EXPECT_FALSE(second.Save(client));
  }
  EXPECT_NE(second.LastError(), noErr);
  EXPECT_TRUE(second.Dirty());
  // The print filter finds no path rather than the first sync's file, and
  // nothing is left of the file that could not be written.
  EXPECT_EQ(StoredPath(session.Settings(), key), nullptr);
  // made[0] is the first sync's file and survives; made[1] is the file that failed and was
  // removed.
  std::vector<std::string> made = files.Made();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_TRUE(Exists(made[0]));
  EXPECT_FALSE(Exists(made[1]));
  // Room again: the next save writes and stores a new file.
  EXPECT_TRUE(second.Save(client));
  made = files.Made();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(Text(StoredPath(session.Settings(), key)), made[2]);
  EXPECT_TRUE(Exists(made[2]));
}

// A log of the files made that cannot be written stops no save.
TEST_F(SupportJobTicketSave, ALogThatCannotBeWrittenStopsNoSave) {
  TempDir dir;
  ZKIJobTicket ticket(&settings, key);
  ticket.Add(81, fragment.c_str(), fragment.size());
  {
    // The log variable points into a directory that does not exist, so logging fails, yet the save
    // succeeds.
    ScopedEnv unwritable(kZKIJobTicketLogVariable, dir / "missing/made");
    EXPECT_TRUE(ticket.Save(client));
  }
  std::string path = Text(StoredPath(session.Settings(), key));
  EXPECT_TRUE(Exists(path)) << path;
  // Nothing was logged, since the log went to the unwritable place.
  EXPECT_TRUE(files.Made().empty());
  // No log entry names this file, so the test deletes it itself.
  unlink(path.c_str());
}

TEST_F(SupportJobTicketSave, FragmentListOwnsWhatItHolds) {
  CFDataRef kept = nullptr;
  {
    ZKIJobTicket ticket(&settings, key);
    ticket.Add(20, "range", 5);
    // Index 1 is the data entry of the first fragment, index 0 its site number; the count of 2 is
    // the array's hold plus this one.
    kept = (CFDataRef)CFRetain(CFArrayGetValueAtIndex(ticket.Fragments(), 1));
    EXPECT_EQ(CFGetRetainCount(kept), 2);
  }
  // Destroying the ticket released its array, and with it the array's hold on the data.
  EXPECT_EQ(CFGetRetainCount(kept), 1);
  CFRelease(kept);
}

TEST_F(SupportJobTicketSave, InvalidateRemovesThePathAndBadArgumentsGiveNoTicket) {
  PMTicketSetCFString(session.Settings(), client, key, CFSTR("/tmp/Tovak.tempX"), false);
  ZKIJobTicket ticket(&settings, key);
  // Invalidate with a null client removes the stored path item altogether.
  EXPECT_TRUE(ticket.Invalidate(nullptr));
  EXPECT_FALSE(PMTicketContainsItem(session.Settings(), 0, 0, key));

  ZKIJobTicket noKey(&settings, nullptr);
  EXPECT_FALSE(noKey.Valid());
  // A ticket without a key is invalid; Add reports success but adds nothing.
  EXPECT_TRUE(noKey.Add(81, "x", 1));
  EXPECT_EQ(noKey.FragmentCount(), 0u);
  ZKIJobTicket noSettings(nullptr, key);
  EXPECT_FALSE(noSettings.Valid());
  // Without settings there is nowhere to store a path, so Save fails.
  EXPECT_FALSE(noSettings.Save(client));
}

TEST_F(SupportJobTicketSave, CopiesAre32BitItems) {
  ZKIJobTicket ticket(&settings, key);
  // EnforceCopiesLimit stores the copies under kZKICopiesKey as an SInt32, which reads back as 3.
  EXPECT_TRUE(ticket.EnforceCopiesLimit(client, 3));
  SInt32 copies = 0;
  EXPECT_EQ(PMTicketGetSInt32(session.Settings(), 0, 0, kZKICopiesKey, &copies), noErr);
  EXPECT_EQ(copies, 3);
}

// A control that writes a given number of bytes.
class SizedControl : public PPDXBooleanControl {
 public:
  explicit SizedControl(long size) : mSize(size) {}
  // A null buffer asks only for the size; with a buffer, mSize bytes are filled with a to z
  // repeating.
  long PostScript(unsigned char* buffer) override {
    if (buffer)
      for (long i = 0; i < mSize; ++i) buffer[i] = (unsigned char)('a' + i % 26);
    return mSize;
  }

 private:
  long mSize;
};

TEST_F(SupportJobTicketSave, ControlPostScriptOfAnySizeIsAddedWhole) {
  ZKIJobTicket ticket(&settings, key);
  // Sizes on both sides of 1024 and one far above it; each Add must keep every byte.
  for (long size : {1L, 1024L, 1025L, 70000L}) {
    SizedControl control(size);
    ASSERT_TRUE(ticket.Add(81, &control)) << size;
    CFDataRef data = (CFDataRef)CFArrayGetValueAtIndex(ticket.Fragments(), CFArrayGetCount(ticket.Fragments()) - 1);
    ASSERT_EQ(CFDataGetLength(data), size);
    // The last byte follows the pattern: for 1025 the index is 1024, 1024 % 26 = 10, which gives
    // 'k'.
    EXPECT_EQ(CFDataGetBytePtr(data)[size - 1], 'a' + (size - 1) % 26);
  }
  SizedControl empty(0);
  // Zero bytes of PostScript succeed but add no fragment, so the count stays 4.
  EXPECT_TRUE(ticket.Add(81, &empty));
  EXPECT_EQ(ticket.FragmentCount(), 4u);
  // A null control is refused.
  EXPECT_FALSE(ticket.Add(81, static_cast<PPDXControl*>(nullptr)));
}

// PostScript too large for any buffer: nothing is added, and the reason is
// told on standard error. (The sanitizers stop a program at such a request
// instead of failing it.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(SupportJobTicketSave, PostScriptWithoutRoomIsRefusedAndTold) {
  ZKIJobTicket ticket(&settings, key);
  // Asking for LONG_MAX bytes makes the buffer allocation fail.
  SizedControl huge(LONG_MAX);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ticket.Add(81, &huge));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "PrismarData::OutPostscriptData() could NOT allocate a buffer large enough to hold the Postscript\n");
  // The allocation failure is kept as memFullErr.
  EXPECT_EQ(ticket.LastError(), memFullErr);
  EXPECT_EQ(ticket.FragmentCount(), 0u);
}
#endif

// ---- Saved model -----------------------------------------------------------

class SupportSavedModel : public ::testing::Test {
 protected:
  // Freeing the bundle before and after each test makes each test load the bundle it creates.
  void SetUp() override { MyFreeBundle(); }
  void TearDown() override { MyFreeBundle(); }

  ZKIPPD* Parse(CFURLRef ppd) {
    _PARSE_OPTIONS_ options = kParseAll;
    // Parses every part of the PPD; the caller owns the returned model and deletes it.
    return new ZKIPPD(ppd, options, nullptr);
  }

  TempDir dir;
  std::string ppdPath = DataPath("support.ppd");
  Session session{"Tovak Support", ppdPath.c_str()};
  PrintSettingsTicket settings{session};
  Owned<CFURLRef> ppdURL{FileURL(ppdPath)};
};

TEST_F(SupportSavedModel, SavedModelComesBackWithItsChoices) {
  // The accept list names the PCFileName of support.ppd, so restoring is allowed; the bundle's ID
  // is the item key.
  Owned<CFStringRef> id(Str(MakeBundle(dir, AcceptList("<string>ZKSUPPRT.PPD</string>")).c_str()));
  ZKIPPD* model = Parse(ppdURL);
  ASSERT_TRUE(model->IsValidPPD());
  PPDXBooleanControl* duplex = model->GetControls()->FirstBooleanControl();
  ASSERT_NE(duplex, nullptr);
  // The first boolean control is set to true so the restore can show the choice survived.
  duplex->SetValue(true);

  ZKIJobTicket ticket(&settings, CFSTR("ZKI.PSData.x"));
  // SavePPD stores the model's data under id, with id also as the client ID.
  ASSERT_TRUE(ticket.SavePPD(model, id, nullptr));
  delete model;
  CFDataRef stored = nullptr;
  ASSERT_EQ(PMTicketGetCFData(session.Settings(), 0, 0, id, &stored), noErr);
  CFStringRef client = nullptr;
  PMTicketGetClientID(session.Settings(), 0, 0, id, &client);
  EXPECT_TRUE(CFEqual(client, id));

  // RestorePPD reads ppdURL and applies the saved choices; the caller owns the result.
  ZKIPPD* restored = ticket.RestorePPD(id, ppdURL);
  ASSERT_NE(restored, nullptr);
  ASSERT_NE(restored->GetControls()->FirstBooleanControl(), nullptr);
  EXPECT_TRUE(restored->GetControls()->FirstBooleanControl()->IsTrue());
  delete restored;
}

TEST_F(SupportSavedModel, PrinterNoLongerAcceptedRestoresNothing) {
  // The accept list does not name this PPD, so restore gives null even though the save succeeded.
  Owned<CFStringRef> id(Str(MakeBundle(dir, AcceptList("<string>ZKOTHER9.PPD</string>")).c_str()));
  ZKIPPD* model = Parse(ppdURL);
  ZKIJobTicket ticket(&settings, CFSTR("ZKI.PSData.x"));
  ASSERT_TRUE(ticket.SavePPD(model, id, nullptr));
  delete model;
  EXPECT_EQ(ticket.RestorePPD(id, ppdURL), nullptr);
}

TEST_F(SupportSavedModel, StoredValuesThatAreNoSavedModelRestoreNothing) {
  Owned<CFStringRef> id(Str(MakeBundle(dir, AcceptList("<string>ZKSUPPRT.PPD</string>")).c_str()));
  ZKIJobTicket ticket(&settings, CFSTR("ZKI.PSData.x"));
  // With nothing stored, restore fails with kPMKeyNotFound; a null id also gives null.
  EXPECT_EQ(ticket.RestorePPD(id, ppdURL), nullptr);  // nothing stored
  EXPECT_EQ(ticket.LastError(), kPMKeyNotFound);
  EXPECT_EQ(ticket.RestorePPD(nullptr, ppdURL), nullptr);

  // Values that are no property list, have a string or array root, or have a data root whose bytes
  // are no saved model; each must fail to restore.
  const char* stored[] = {
      "not a property list",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>text root</string></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><data>AAEC</data></array></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><data>AAECAwQFBgcICQ==</data></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><data></data></plist>",
  };
  for (const char* text : stored) {
    Owned<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, (const UInt8*)text, (CFIndex)strlen(text)));
    // Each value replaces the one stored before.
    PMTicketSetCFData(session.Settings(), id, id, data, false);
    EXPECT_EQ(ticket.RestorePPD(id, ppdURL), nullptr) << text;
  }
  // A null model cannot be saved.
  EXPECT_FALSE(ticket.SavePPD(nullptr, id, nullptr));
}

}  // namespace
