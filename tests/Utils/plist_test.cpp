/*
 * Tests the property-list classes. PrinterListFile is valid only for a dictionary with an array
 * under PCFILENAME, and PropertyListFile reads a file whole and answers its root as a dictionary
 * or an array. ZKITesselPrinterPList is a per-user list of name, address and flag triples in a
 * preferences file under HOME. The current-printer helpers read the session's printer name and URI
 * scheme. The user-printer fixture points HOME at a temporary folder and restores it afterwards,
 * so each test reads and writes only its own folder. Save tests check that the file is replaced
 * through a synced copy renamed into place, and what the folder holds after success or failure.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "PrinterUtils.h"
#include "PropertyListFile.h"
#include "support_test_util.h"
#include "zki_rename_step.h"

using namespace support_test;

namespace {

// Each case uses a fresh folder, so no case sees another's file.
TEST(SupportPrinterList, OnlyAnArrayUnderPCFILENAMEMakesAValidList) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    bool valid;
    CFIndex count;
  };
  const Case cases[] = {
      {"no file", "", false, 0},
      {"not a plist", "garbage", false, 0},
      {"no key", Plist("<dict><key>OTHER</key><array><string>A</string></array></dict>"), false, 0},
      {"string value", Plist("<dict><key>PCFILENAME</key><string>ZKSUPPRT.PPD</string></dict>"), false, 0},
      {"array root", Plist("<array><string>PCFILENAME</string></array>"), false, 0},
      {"empty array", AcceptList(""), true, 0},
      {"two names", AcceptList("<string>A.PPD</string><string>B.PPD</string>"), true, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Only the "no file" case has empty text and writes nothing.
    if (!c.text.empty()) WriteFile(dir / "PrinterList.plist", c.text);
    Owned<CFURLRef> folder(FolderURL(dir.path()));
    PrinterListFile list(folder, kCFPropertyListImmutable);
    // Only the two cases with an array under PCFILENAME are valid; an empty array is valid with
    // zero names, and invalid lists answer null.
    EXPECT_EQ(list.Valid(), c.valid) << c.name;
    if (c.valid) {
      ASSERT_NE(list.Get(), nullptr) << c.name;
      EXPECT_EQ(CFArrayGetCount(list.Get()), c.count) << c.name;
    } else {
      EXPECT_EQ(list.Get(), nullptr) << c.name;
    }
  }
}

TEST(SupportPropertyListFile, ReadsWholeFileAndAnswersOnlyTheRootsType) {
  TempDir dir;
  WriteFile(dir / "a.plist", Plist("<dict><key>k</key><integer>4</integer></dict>"));
  Owned<CFURLRef> url(FileURL(dir / "a.plist"));
  PropertyListFile file(url, false, kCFPropertyListImmutable);
  EXPECT_TRUE(file.Valid());
  ASSERT_NE(file.Get(), nullptr);
  // The root is a dictionary, so GetAsDictionary answers and GetAsArray gives null.
  EXPECT_NE(file.GetAsDictionary(), nullptr);
  EXPECT_EQ(file.GetAsArray(), nullptr);

  Owned<CFURLRef> missing(FileURL(dir / "missing.plist"));
  PropertyListFile none(missing, false, kCFPropertyListImmutable);
  // A missing file still makes a valid object, but with no content; LastError records the failed
  // read.
  EXPECT_TRUE(none.Valid());
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_NE(none.LastError(), 0);
}

// HOME pointed at a temporary folder for one test.
class SupportUserPrinters : public ::testing::Test {
 protected:
  void SetUp() override {
    // hadHome keeps an unset HOME apart from a set one, so TearDown unsets rather than sets an
    // empty value.
    const char* old = getenv("HOME");
    hadHome = old != nullptr;
    if (old) oldHome = old;
    setenv("HOME", home.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadHome)
      setenv("HOME", oldHome.c_str(), 1);
    else
      unsetenv("HOME");
  }
  // Under the temporary home: <home>/Library/Preferences, holding ZKI.TesselPrinter.plist.
  std::string PrefsFolder() const { return home / "Library/Preferences"; }
  std::string PrefsFile() const { return PrefsFolder() + "/ZKI.TesselPrinter.plist"; }
  // The number of files in the preferences folder.
  int PrefsFolderEntries() const {
    int entries = 0;
    DIR* d = opendir(PrefsFolder().c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.' || strlen(e->d_name) > 2) ++entries;
    if (d) closedir(d);
    return entries;
  }
  // mkdir failures for folders already there are ignored; the file is written over each time.
  void WritePrefs(const std::string& body) {
    mkdir((home / "Library").c_str(), 0700);
    mkdir(PrefsFolder().c_str(), 0700);
    WriteFile(PrefsFile(), Plist(body));
  }

  TempDir home;
  bool hadHome = false;
  std::string oldHome;
};

TEST_F(SupportUserPrinters, MissingFileGivesAnEmptyListThatSavesIntoANewFolder) {
  // With no file the list is valid and empty; an unknown name has no address and a false flag, and
  // setIPEnabled fails for it.
  ZKITesselPrinterPList list;
  ASSERT_TRUE(list.Valid());
  EXPECT_EQ(CFArrayGetCount(list.GetList()), 0);
  Owned<CFStringRef> name(Str("Tovak"));
  EXPECT_EQ(list.Find(name), nullptr);
  EXPECT_FALSE(list.getIPEnabled(name));
  EXPECT_FALSE(list.setIPEnabled(name, true));

  // Add sets Changed and a successful Save clears it, creating the missing folders.
  ASSERT_TRUE(list.Add(name, CFSTR("10.1.2.3"), true));
  EXPECT_TRUE(list.Changed());
  ASSERT_TRUE(list.Save());
  EXPECT_FALSE(list.Changed());
  EXPECT_TRUE(Exists(PrefsFile()));

  ZKITesselPrinterPList again;
  // Names match regardless of case: TOVAK and tovak both find the entry added as Tovak.
  EXPECT_EQ(Text(again.Find(CFSTR("TOVAK"))), "10.1.2.3");
  EXPECT_TRUE(again.getIPEnabled(CFSTR("tovak")));
}

TEST_F(SupportUserPrinters, OnlyWholeTriplesCount) {
  // One whole triple followed by a two-element tail; the tail is not an entry.
  WritePrefs(
      "<array><string>First</string><string>1.1.1.1</string><false/>"
      "<string>Second</string><string>2.2.2.2</string></array>");
  ZKITesselPrinterPList list;
  bool found = false;
  // Exists returns the index of the matching triple's name (0 here) and sets found; for no match
  // it returns -1 and clears found.
  EXPECT_EQ(list.Exists(CFSTR("first"), found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(list.Exists(CFSTR("Second"), found), -1);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Find(CFSTR("Second")), nullptr);

  // A new printer after the broken tail must still be found.
  ASSERT_TRUE(list.Add(CFSTR("Third"), CFSTR("3.3.3.3"), false));
  EXPECT_EQ(Text(list.Find(CFSTR("Third"))), "3.3.3.3");
  // A count divisible by three means Add did not simply append after the two-element tail.
  EXPECT_EQ(CFArrayGetCount(list.GetList()) % 3, 0);
}

TEST_F(SupportUserPrinters, AddingTwiceKeepsOneTripleWithTheSecondValues) {
  ZKITesselPrinterPList list;
  // The second Add, with the name in other case, replaces the address and flag of the same triple,
  // so three elements remain.
  list.Add(CFSTR("Tovak"), CFSTR("1.1.1.1"), false);
  list.Add(CFSTR("TOVAK"), CFSTR("2.2.2.2"), true);
  EXPECT_EQ(CFArrayGetCount(list.GetList()), 3);
  EXPECT_EQ(Text(list.Find(CFSTR("tovak"))), "2.2.2.2");
  EXPECT_TRUE(list.getIPEnabled(CFSTR("Tovak")));
  EXPECT_TRUE(list.setIPEnabled(CFSTR("Tovak"), false));
  EXPECT_FALSE(list.getIPEnabled(CFSTR("Tovak")));
  // A null name is refused.
  EXPECT_FALSE(list.Add(nullptr, CFSTR("x"), false));
}

TEST_F(SupportUserPrinters, EntriesOfTheWrongTypeAreTreatedAsMissing) {
  struct Case {
    const char* name;
    std::string body;
    const char* lookup;
    const char* address;  // null: not found
    bool twoWay;
  };
  // Wrong types are skipped: an integer name passes over that triple to the next one, an integer
  // address reads as missing while its true flag still counts, and a string flag reads as false;
  // non-array roots act as an empty list.
  const Case cases[] = {
      {"dictionary root", "<dict><key>Tovak</key><string>1.1.1.1</string></dict>", "Tovak", nullptr, false},
      {"string root", "<string>Tovak</string>", "Tovak", nullptr, false},
      {"number as name", "<array><integer>5</integer><string>1.1.1.1</string><true/>"
                         "<string>Tovak</string><string>2.2.2.2</string><true/></array>",
       "Tovak", "2.2.2.2", true},
      {"number as address", "<array><string>Tovak</string><integer>7</integer><true/></array>", "Tovak", nullptr,
       true},
      {"string as flag", "<array><string>Tovak</string><string>1.1.1.1</string><string>yes</string></array>",
       "Tovak", "1.1.1.1", false},
  };
  for (const Case& c : cases) {
    // Each case overwrites the file and reads it into a new list.
    WritePrefs(c.body);
    ZKITesselPrinterPList list;
    ASSERT_TRUE(list.Valid()) << c.name;
    Owned<CFStringRef> name(Str(c.lookup));
    CFStringRef address = list.Find(name);
    if (c.address)
      EXPECT_EQ(Text(address), c.address) << c.name;
    else
      EXPECT_EQ(address, nullptr) << c.name;
    EXPECT_EQ(list.getIPEnabled(name), c.twoWay) << c.name;
  }
}

TEST_F(SupportUserPrinters, SaveReplacesTheFileWhole) {
  WritePrefs("<array><string>Old</string><string>1.1.1.1</string><false/></array>");
  struct stat before;
  ASSERT_EQ(stat(PrefsFile().c_str(), &before), 0);
  ZKITesselPrinterPList list;
  list.Add(CFSTR("New"), CFSTR("2.2.2.2"), true);
  ASSERT_TRUE(list.Save());
  struct stat after;
  ASSERT_EQ(stat(PrefsFile().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
  // Nothing but the list itself is left in the folder.
  EXPECT_EQ(PrefsFolderEntries(), 1);
  ZKITesselPrinterPList again;
  // The old triple and the new one: six elements.
  EXPECT_EQ(CFArrayGetCount(again.GetList()), 6);
}

// The list is saved as the settings file is: durably (the copy synced, then
// renamed, then the folder synced), through a link to the file it names,
// which the link keeps naming, and, for a saver that may (root on a user's
// home), with the owners the file had.
TEST_F(SupportUserPrinters, SaveIsDurableGoesThroughALinkAndKeepsTheOwners) {
  // Builds target from the resolved path so it matches the paths the recorded save steps name.
  char real[PATH_MAX];
  ASSERT_NE(realpath(home.path().c_str(), real), nullptr);
  const std::string kept = std::string(real) + "/kept", target = kept + "/printers.plist";
  ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
  WriteFile(target, Plist("<array><string>Old</string><string>1.1.1.1</string><false/></array>"));
  // The save must keep the 0640 mode and, when running as root, the owners set here.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(target.c_str(), 12345, 12346), 0);
  }
  mkdir((home / "Library").c_str(), 0700);
  mkdir(PrefsFolder().c_str(), 0700);
  // The link sits in home/Library/Preferences, so "../.." reaches home and then
  // kept/printers.plist.
  ASSERT_EQ(symlink("../../kept/printers.plist", PrefsFile().c_str()), 0);

  ZKITesselPrinterPList list;
  ASSERT_NE(list.Find(CFSTR("Old")), nullptr);
  list.Add(CFSTR("New"), CFSTR("2.2.2.2"), true);
  // The recorded steps are an fsync of the copy, a rename of it over target, and an fsync of the
  // kept folder; substr(6) drops "fsync ".
  zki_test::RecordSaveSteps();
  ASSERT_TRUE(list.Save());
  std::vector<std::string> steps = zki_test::SaveSteps();
  ASSERT_EQ(steps.size(), 3u) << ::testing::PrintToString(steps);
  const std::string copy = steps[0].substr(6);
  // The copy is named target, a dot and a suffix in the same folder, so the rename replaces
  // target.
  EXPECT_EQ(copy.substr(0, target.size() + 1), target + ".");
  EXPECT_EQ(steps[1], "rename " + copy + " " + target);
  EXPECT_EQ(steps[2], "fsync " + kept);

  struct stat st;
  // lstat shows the preferences entry is still a link, not a file written over it.
  ASSERT_EQ(lstat(PrefsFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12346u);
  }
  // Only the link is left in the preferences folder.
  EXPECT_EQ(PrefsFolderEntries(), 1);
  ZKITesselPrinterPList again;
  EXPECT_EQ(Text(again.Find(CFSTR("New"))), "2.2.2.2");
  EXPECT_EQ(Text(again.Find(CFSTR("Old"))), "1.1.1.1");
}

// A save removes the copies that killed saves of the list left in the
// folder; the copy of a save going on elsewhere (locked by its writer) stays.
TEST_F(SupportUserPrinters, SaveRemovesTheCopiesKilledSavesLeft) {
  WritePrefs("<array><string>Old</string><string>1.1.1.1</string><false/></array>");
  // Both files look like a save's copy; live is held under an exclusive flock as a running save
  // holds its copy, and stale has no holder.
  std::string stale = PrefsFile() + ".k1LLd0", live = PrefsFile() + ".LiVe12";
  WriteFile(stale, "<?xml");
  WriteFile(live, "<?xml");
  int holder = open(live.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  ZKITesselPrinterPList list;
  list.Add(CFSTR("New"), CFSTR("2.2.2.2"), true);
  ASSERT_TRUE(list.Save());
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(live));
  // The list file and the held copy.
  EXPECT_EQ(PrefsFolderEntries(), 2);
  close(holder);
}

// A write that fails (a full disk) is reported, and the file the list was
// read from stays as it was: no part of the new text replaces it.
TEST_F(SupportUserPrinters, AListThatCannotBeWrittenIsReportedAndTheOldFileKept) {
  WritePrefs("<array><string>Old</string><string>1.1.1.1</string><false/></array>");
  std::string before = ReadFile(PrefsFile());
  ZKITesselPrinterPList list;
  list.Add(CFSTR("New"), CFSTR("2.2.2.2"), true);
  {
    // FileSizeLimit makes writes fail, as on a full disk, while it is in scope.
    FileSizeLimit full;
    EXPECT_FALSE(list.Save());
  }
  EXPECT_NE(list.LastError(), noErr);
  // A failed save keeps Changed set, so the list can still be saved once the limit is gone.
  EXPECT_TRUE(list.Changed());
  EXPECT_EQ(ReadFile(PrefsFile()), before);
  EXPECT_EQ(PrefsFolderEntries(), 1);  // no temporary file left behind

  ASSERT_TRUE(list.Save());
  ZKITesselPrinterPList again;
  EXPECT_EQ(Text(again.Find(CFSTR("New"))), "2.2.2.2");
}

// A file where the preferences folder should be: the failure names it,
// whatever the last system call before the save left behind.
TEST_F(SupportUserPrinters, AFileInPlaceOfTheFolderIsReportedAsSuch) {
  // First Library and then Library/Preferences is a plain file where a folder is needed.
  for (const char* blocked : {"/Library", "/Library/Preferences"}) {
    std::string path = home.path() + blocked;
    if (std::string(blocked) != "/Library") mkdir((home.path() + "/Library").c_str(), 0700);
    WriteFile(path, "not a folder");
    ZKITesselPrinterPList list;
    list.Add(CFSTR("New"), CFSTR("2.2.2.2"), true);
    // Setting errno to EEXIST first shows that dirNFErr comes from the save's own check, not from
    // a leftover errno.
    errno = EEXIST;
    EXPECT_FALSE(list.Save()) << blocked;
    EXPECT_EQ(list.LastError(), dirNFErr) << blocked;
    unlink(path.c_str());
  }
}

// What went wrong is told on standard error.
TEST_F(SupportUserPrinters, FailuresAreToldOnStandardError) {
  // With this HOME no path string can be made: the list has no URL and the constructor reports on
  // standard error.
  setenv("HOME", "/tmp/\xff\xfe", 1);  // no UTF-8 text
  testing::internal::CaptureStderr();
  {
    ZKITesselPrinterPList list;
    EXPECT_EQ(list.URL(), nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "PropertyListFile::PropertyListFile(): CFStringCreateWithCString resulted in a NULL string\n");

  Owned<CFURLRef> url(FileURL(home / "a.plist"));
  PropertyListFile file(url, false, kCFPropertyListImmutable);
  testing::internal::CaptureStderr();
  // Saving null yields no XML data and reports memFullErr.
  EXPECT_FALSE(file.Save(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PropertyListFile::Save:  XML Creation Failed, NULL XML Data\n");
  EXPECT_EQ(file.LastError(), memFullErr);
}

TEST_F(SupportUserPrinters, HomeWithUTF8NameIsUsedAsItIs) {
  // The folder name holds multi-byte UTF-8 characters; Save must create the file under exactly
  // that name.
  std::string utf8Home = home / "Gr\xC3\xBC\xC3\x9F" "e";
  mkdir(utf8Home.c_str(), 0700);
  setenv("HOME", utf8Home.c_str(), 1);
  {
    ZKITesselPrinterPList list;
    list.Add(CFSTR("Tovak"), CFSTR("1.1.1.1"), false);
    ASSERT_TRUE(list.Save());
  }
  EXPECT_TRUE(Exists(utf8Home + "/Library/Preferences/ZKI.TesselPrinter.plist"));
  ZKITesselPrinterPList again;
  EXPECT_EQ(Text(again.Find(CFSTR("Tovak"))), "1.1.1.1");
}

TEST_F(SupportUserPrinters, WithoutHomeNothingIsReadOrWritten) {
  WritePrefs("<array><string>Tovak</string><string>1.1.1.1</string><false/></array>");
  // An unset HOME and an empty one act the same: a valid empty list, nothing found, and Save
  // fails.
  for (bool empty : {false, true}) {
    if (empty)
      setenv("HOME", "", 1);
    else
      unsetenv("HOME");
    ZKITesselPrinterPList list;
    EXPECT_TRUE(list.Valid());
    EXPECT_EQ(list.Find(CFSTR("Tovak")), nullptr);
    list.Add(CFSTR("Other"), CFSTR("2.2.2.2"), false);
    EXPECT_FALSE(list.Save());
  }
}

// ---- Current printer -------------------------------------------------------

TEST(SupportPrinterUtils, NameAndConnectionKind) {
  // Each case pairs a device URI with its scheme and the one connection check expected true; ipps
  // counts as none of the three, and a null URI gives no scheme.
  struct Case {
    const char* uri;
    const char* scheme;
    bool usb, pap, ipp;
  };
  const Case cases[] = {
      {"usb://ZKI/Tovak", "usb", true, false, false},
      {"pap://zone/Tovak", "pap", false, true, false},
      {"ipp://server/queue", "ipp", false, false, true},
      {"ipps://server/queue", "ipps", false, false, false},
      {nullptr, nullptr, false, false, false},
  };
  for (const Case& c : cases) {
    Session session("Tovak Printer", nullptr, c.uri);
    EXPECT_EQ(Text(GetCurrentPrinterName(session)), "Tovak Printer");
    // The scheme is a copy the test releases.
    CFStringRef scheme = CopyPrinterConnectionType(session);
    EXPECT_EQ(Text(scheme), c.scheme ? c.scheme : "<null>");
    if (scheme) CFRelease(scheme);
    EXPECT_EQ(isUSBPrinterConnection(session), c.usb);
    EXPECT_EQ(isAppleTalkPrinterConnection(session), c.pap);
    EXPECT_EQ(isIPPrinterConnection(session), c.ipp);
  }
  // With no printer, both name and scheme are null.
  Session noPrinter(nullptr);
  EXPECT_EQ(GetCurrentPrinterName(noPrinter), nullptr);
  EXPECT_EQ(CopyPrinterConnectionType(noPrinter), nullptr);
}

}  // namespace
