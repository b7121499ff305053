// File Manager over paths: specs, refs, reading at the end of a file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CarbonCore/Files.h"
#include "CarbonCore/Misc.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

namespace {

// Fixture that gives each test a fresh directory made by mkdtemp. Names such as "model.ppd"
// therefore never collide between tests, and TearDown deletes the whole tree, including files the
// test created through the File Manager calls.
struct CarbonFiles : testing::Test {
  std::string dir;

  void SetUp() override {
    char tmpl[] = "/tmp/zki_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Writes in binary mode, so the file size equals the byte count the tests later compare (5 for
  // "12345"). The temporary ofstream is destroyed, which flushes and closes it, before the path is
  // returned.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Checks the result of ZKIFSSpecFromPath against expected, so a caller can get a spec for a file
  // that does not exist yet by passing fnfErr. The spec is returned in either case, and the path
  // is printed on a mismatch.
  FSSpec spec(const std::string& path, OSErr expected = noErr) {
    FSSpec s;
    EXPECT_EQ(ZKIFSSpecFromPath(path.c_str(), &s), expected) << path;
    return s;
  }
};

// Byte 0 of a Pascal string is its length and the characters follow it, so a length byte of 9
// followed by "model.ppd" gives "model.ppd".
std::string pascal(const FSSpec& s) { return std::string(reinterpret_cast<const char*>(s.name + 1), s.name[0]); }

TEST_F(CarbonFiles, SpecsFromDirectoryIdsAndNames) {
  write("model.ppd", "*PPD-Adobe: \"4.3\"\n");
  FSSpec s = spec(dir + "/model.ppd");
  // A spec made from a path carries the layer's volume number, kZKIVolumeRefNum.
  EXPECT_EQ(s.vRefNum, kZKIVolumeRefNum);
  EXPECT_EQ(pascal(s), "model.ppd");

  // Each case passes a volume, a directory id and a name to FSMakeFSSpec. vRefNum 0 is accepted
  // like kZKIVolumeRefNum. An unknown directory id gives dirNFErr, an unknown volume gives nsvErr,
  // and a name longer than 63 bytes gives bdNamErr.
  struct Case {
    SInt16 vRefNum;
    SInt32 dirID;
    const char* name;  // C text, turned into a Pascal string
    OSErr expected;
  } cases[] = {
      {0, s.parID, "model.ppd", noErr},
      {kZKIVolumeRefNum, s.parID, "model.ppd", noErr},
      {0, s.parID, "absent.ppd", fnfErr},  // spec still made
      {0, s.parID, "", noErr},             // the directory itself
      {0, 0x7FFFFFF0, "model.ppd", dirNFErr},
      {7, s.parID, "model.ppd", nsvErr},
      {0, s.parID, "this-name-is-much-longer-than-sixty-three-bytes-which-is-the-limit.ppd", bdNamErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Str255 name;
    c2pstrcpy(name, c.name);
    FSSpec out;
    // Fills out with 0xAB so that a spec FSMakeFSSpec left unwritten cannot pass the path check by
    // chance.
    std::memset(&out, 0xAB, sizeof out);
    EXPECT_EQ(FSMakeFSSpec(c.vRefNum, c.dirID, name, &out), c.expected);
    // Only noErr and fnfErr leave a usable spec. With fnfErr the spec names a file that is not
    // present yet, which is how a file is named before it is created.
    if (c.expected == noErr || c.expected == fnfErr) {
      char path[PATH_MAX];
      ASSERT_TRUE(ZKIFSSpecGetPath(&out, path, sizeof path));
      // An empty name resolves to the directory itself, so the expected path is dir with no
      // trailing slash.
      EXPECT_EQ(std::string(path), c.name[0] ? dir + "/" + c.name : dir);
    }
  }

  // The same directory always gets the same id.
  FSSpec again = spec(dir + "/other", fnfErr);
  EXPECT_EQ((SInt32)again.parID, (SInt32)s.parID);  // copies: the record is packed
}

TEST_F(CarbonFiles, ReadingAtTheEndOfAFile) {
  // Ten bytes, so the steps trace as 4 read, then a 0-byte request, then 10 asked with only 6
  // left, then nothing left.
  FSSpec s = spec(write("ten", "0123456789"));
  SInt16 ref = 0;
  ASSERT_EQ(FSpOpenDF(&s, fsRdPerm, &ref), noErr);
  // FSRead writes the number of bytes actually read back into count. It returns eofErr whenever
  // fewer bytes than asked remain, even if some were delivered (10 asked, 6 got). A 0-byte request
  // in the middle succeeds with noErr.
  struct Step {
    SInt32 asked;
    SInt32 got;
    OSErr result;
    const char* bytes;
  } steps[] = {
      {4, 4, noErr, "0123"}, {0, 0, noErr, ""}, {10, 6, eofErr, "456789"}, {5, 0, eofErr, ""},
  };
  for (const Step& st : steps) {
    // buf is zeroed and larger than any request, and the string is built from exactly count bytes.
    char buf[16] = {};
    SInt32 count = st.asked;
    EXPECT_EQ(FSRead(ref, &count, buf), st.result);
    EXPECT_EQ(count, st.got);
    EXPECT_EQ(std::string(buf, (size_t)count), st.bytes);
  }
  // pos is preset to -1 so that a GetFPos which did not write would fail. After the steps the mark
  // sits at the end, 10.
  SInt32 pos = -1;
  ASSERT_EQ(GetFPos(ref, &pos), noErr);
  EXPECT_EQ(pos, 10);
  SInt32 count = 1;
  // The file was opened with fsRdPerm, so writing is refused with wrPermErr.
  EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr);
  ASSERT_EQ(FSClose(ref), noErr);
  // Once closed, the refnum is invalid: a second close and any read both give rfNumErr.
  EXPECT_EQ(FSClose(ref), rfNumErr);
  count = 1;
  char c;
  EXPECT_EQ(FSRead(ref, &count, &c), rfNumErr);
}

TEST_F(CarbonFiles, WritePositionAndLength) {
  // The spec names a file that is not there yet, so it is made with fnfErr, and opening fails the
  // same way until FSpCreate runs.
  FSSpec s = spec(dir + "/new", fnfErr);
  SInt16 ref = 0;
  EXPECT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), fnfErr);
  // The creator comes before the type, as FSpGetFInfo later shows with fdCreator and fdType.
  ASSERT_EQ(FSpCreate(&s, ZKI_FOURCC('Z', 'K', 'I', ' '), ZKI_FOURCC('T', 'E', 'X', 'T'), 0), noErr);
  // Creating over an existing file returns dupFNErr, whatever the type and creator.
  EXPECT_EQ(FSpCreate(&s, 0, 0, 0), dupFNErr);
  ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
  SInt32 count = 6;
  ASSERT_EQ(FSWrite(ref, &count, "abcdef"), noErr);
  SInt32 eof = 0;
  ASSERT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 6);
  // A negative position gives posErr. A position past the end gives eofErr but still moves the
  // mark to the end, so GetFPos then reads 6.
  EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
  EXPECT_EQ(SetFPos(ref, fsFromStart, 100), eofErr);  // clamped to the end
  SInt32 pos = 0;
  ASSERT_EQ(GetFPos(ref, &pos), noErr);
  EXPECT_EQ(pos, 6);
  // fsFromLEOF counts from the logical end: 6 - 2 = 4. Asking for 4 bytes there yields only "ef",
  // with eofErr.
  ASSERT_EQ(SetFPos(ref, fsFromLEOF, -2), noErr);
  char buf[4] = {};
  count = 4;
  EXPECT_EQ(FSRead(ref, &count, buf), eofErr);
  EXPECT_EQ(std::string(buf, (size_t)count), "ef");
  // SetEOF shortens the file. GetEOF reports 3, and so does ioFlLgLen after the file is closed.
  ASSERT_EQ(SetEOF(ref, 3), noErr);
  ASSERT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 3);
  ASSERT_EQ(FSClose(ref), noErr);

  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
  EXPECT_EQ(info.fdType, ZKI_FOURCC('T', 'E', 'X', 'T'));
  EXPECT_EQ(info.fdCreator, ZKI_FOURCC('Z', 'K', 'I', ' '));

  // The block is zeroed, then addressed by volume, directory id and name, the same triple an
  // FSSpec holds. ioNamePtr holds the address of name, so rewriting name later changes what the
  // next call looks up.
  HParamBlockRec pb;
  std::memset(&pb, 0, sizeof pb);
  Str255 name;
  c2pstrcpy(name, "new");
  pb.fileParam.ioNamePtr = name;
  pb.fileParam.ioVRefNum = s.vRefNum;
  pb.fileParam.ioDirID = s.parID;
  ASSERT_EQ(PBHGetFInfoSync(&pb), noErr);
  EXPECT_EQ(pb.fileParam.ioFlLgLen, 3);
  EXPECT_EQ(pb.fileParam.ioFlFndrInfo.fdType, ZKI_FOURCC('T', 'E', 'X', 'T'));

  // After FSpDelete the spec still names the path, so FSpGetFInfo reports fnfErr.
  ASSERT_EQ(FSpDelete(&s), noErr);
  EXPECT_EQ(FSpGetFInfo(&s, &info), fnfErr);
  c2pstrcpy(name, "absent");
  // A failing call reports its error both as the return value and in ioResult.
  EXPECT_EQ(PBHGetFInfoSync(&pb), fnfErr);
  EXPECT_EQ(pb.fileParam.ioResult, fnfErr);
}

TEST_F(CarbonFiles, HCreateInADirectoryOfASpec) {
  // The empty file exists only to get a spec whose parID is the test directory's id.
  FSSpec s = spec(write("a", ""));
  Str255 name;
  c2pstrcpy(name, "b");
  // HCreate places "b" in the directory given by that id, and stat then finds it on disk.
  ASSERT_EQ(HCreate(s.vRefNum, s.parID, name, ZKI_FOURCC('c', 'r', 'e', 'a'), ZKI_FOURCC('t', 'y', 'p', 'e')), noErr);
  struct stat st;
  EXPECT_EQ(stat((dir + "/b").c_str(), &st), 0);
  // A spec for the directory itself, for which FSpGetFInfo returns notAFileErr.
  FSSpec d = spec(dir);
  FInfo info;
  EXPECT_EQ(FSpGetFInfo(&d, &info), notAFileErr);
}

TEST_F(CarbonFiles, RefsCatalogInfoAndURLs) {
  std::string path = write("printer.ppd", "12345");
  FSSpec s = spec(path);
  FSRef ref;
  ASSERT_EQ(FSpMakeFSRef(&s, &ref), noErr);
  UInt8 buf[PATH_MAX];
  // FSRefMakePath writes a NUL-terminated path. A 4-byte buffer cannot hold it, so that call
  // returns paramErr.
  ASSERT_EQ(FSRefMakePath(&ref, buf, sizeof buf), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), path);
  EXPECT_EQ(FSRefMakePath(&ref, buf, 4), paramErr);

  FSCatalogInfo info;
  HFSUniStr255 name;
  FSSpec fromRef;
  FSRef parent;
  // The spec built back from the ref matches the original byte for byte. The name length is 11 for
  // "printer.ppd", and parent is a ref to the test directory.
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, &name, &fromRef, &parent), noErr);
  EXPECT_EQ(std::memcmp(&fromRef, &s, sizeof s), 0);
  EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
  EXPECT_EQ(info.dataLogicalSize, 5u);
  EXPECT_EQ(info.parentDirID, (UInt32)s.parID);
  EXPECT_EQ(name.length, 11);
  // Only the node flags are requested here, and they show the parent is a directory.
  ASSERT_EQ(FSGetCatalogInfo(&parent, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_NE(info.nodeFlags & kFSNodeIsDirectoryMask, 0);

  // isDir is preset to 1 so that FSPathMakeRef must overwrite it with false for a plain file.
  Boolean isDir = 1;
  FSRef byPath;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &byPath, &isDir), noErr);
  EXPECT_FALSE(isDir);
  // Two refs to the same file, built by different routes, compare equal with noErr. Refs to
  // different nodes give errFSRefsDifferent.
  EXPECT_EQ(FSCompareFSRefs(&ref, &byPath), noErr);
  EXPECT_EQ(FSCompareFSRefs(&ref, &parent), errFSRefsDifferent);
  // For a missing file, both FSPathMakeRef and FSpMakeFSRef fail with fnfErr, whereas a spec can
  // still be made.
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((dir + "/none").c_str()), &byPath, nullptr), fnfErr);
  FSSpec missing = spec(dir + "/none", fnfErr);
  EXPECT_EQ(FSpMakeFSRef(&missing, &byPath), fnfErr);

  // URL bridges: what turning a PPD URL into a spec goes through.
  CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
  // A URL obtained from a Create call is owned by the caller, hence the CFRelease after use.
  ASSERT_NE(url, nullptr);
  FSRef fromURL;
  ASSERT_TRUE(CFURLGetFSRef(url, &fromURL));
  EXPECT_EQ(FSCompareFSRefs(&ref, &fromURL), noErr);
  CFRelease(url);
  std::string gone = dir + "/gone.ppd";
  // The URL is built from the path bytes, and false marks it as not a directory. No such file
  // exists, so CFURLGetFSRef returns false.
  CFURLRef missingURL = CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(gone.c_str()), (CFIndex)gone.size(), false);
  ASSERT_NE(missingURL, nullptr);
  EXPECT_FALSE(CFURLGetFSRef(missingURL, &fromURL));
  CFRelease(missingURL);

  // A ref that this layer did not make is refused, not followed.
  FSRef junk;
  std::memset(&junk, 0x5A, sizeof junk);
  EXPECT_EQ(FSRefMakePath(&junk, buf, sizeof buf), paramErr);
  EXPECT_EQ(FSGetCatalogInfo(&junk, 0, nullptr, nullptr, nullptr, nullptr), paramErr);
}

// A save's copy left by a writer that was killed is removed by the next
// save of the same file; a copy a live writer holds is not, nor anything
// that is not such a copy of that file.
TEST_F(CarbonFiles, ASaveRemovesTheCopiesOfKilledSavesOnly) {
  std::string target = write("settings.plist", "old");
  char temp[PATH_MAX];

  // A writer killed between making its copy and renaming it.
  int channel[2];
  // The pipe carries the child's temporary path, NUL included, back to the parent, because the
  // child dies without cleaning up.
  ASSERT_EQ(pipe(channel), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  // The child opens a save copy, writes part of the data, reports the copy's name, then sends
  // itself SIGKILL so nothing removes the copy. Any earlier failure exits with 1, which the
  // WIFSIGNALED check catches.
  if (writer == 0) {
    int fd = ZKIOpenSaveTemp(target.c_str(), temp, sizeof temp);
    if (fd >= 0 && ::write(fd, "half", 4) == 4 && ::write(channel[1], temp, strlen(temp) + 1) > 0) raise(SIGKILL);
    _exit(1);
  }
  // The parent closes its write end so that read sees end of file, rather than blocking, if the
  // child dies before writing.
  close(channel[1]);
  char killedCopy[PATH_MAX] = {};
  // Reading sizeof - 1 bytes keeps the zeroed last byte as the terminator.
  ASSERT_GT(read(channel[0], killedCopy, sizeof killedCopy - 1), 0);
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The killed writer's copy is still on disk here, so its later removal is done by the next save.
  ASSERT_EQ(access(killedCopy, F_OK), 0);

  // A copy named target, a dot and six letters or digits, with no holder, is treated as stale like
  // the killed writer's copy.
  std::string stale = write("settings.plist.AbC123", "stale");
  // A save in progress elsewhere: its copy locked, as a live writer holds it.
  std::string live = write("settings.plist.LiVe12", "live");
  int holder = open(live.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // The exclusive flock stands in for a live writer, and the cleanup must leave a locked copy in
  // place.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  // Each of these names breaks the pattern in one way: a different suffix, seven characters, a
  // hyphen, another base name, or no dot. None of them is removed.
  std::vector<std::string> others = {write("settings.plist.old", "x"), write("settings.plist.AbC1234", "x"),
                                     write("settings.plist.Ab-123", "x"), write("other.plist.AbC123", "x"),
                                     write("settings.plistXAbC123", "x")};
  std::string elsewhere = write("elsewhere", "x");
  // A symlink with a matching name is kept, and so is its target, as lstat and access show.
  std::string link = dir + "/settings.plist.SyMl12";
  ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);

  // Opening a new save copy also removes the stale copies of target.
  int fd = ZKIOpenSaveTemp(target.c_str(), temp, sizeof temp);
  ASSERT_GE(fd, 0) << strerror(errno);
  EXPECT_NE(access(killedCopy, F_OK), 0);
  EXPECT_NE(access(stale.c_str(), F_OK), 0);
  EXPECT_EQ(access(live.c_str(), F_OK), 0);
  for (const std::string& other : others) EXPECT_EQ(access(other.c_str(), F_OK), 0) << other;
  struct stat st;
  EXPECT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_EQ(access(elsewhere.c_str(), F_OK), 0);
  EXPECT_EQ(access(target.c_str(), F_OK), 0);

  // The new copy is held: another save leaves it alone.
  EXPECT_EQ(std::string(temp).substr(0, target.size() + 1), target + ".");
  EXPECT_EQ(ZKIRemoveStaleSaveTemps(target.c_str()), 0);
  EXPECT_EQ(access(temp, F_OK), 0);
  // Renaming the copy over target completes the save.
  ASSERT_EQ(rename(temp, target.c_str()), 0);
  close(fd);

  // Once its writer lets it go, the live writer's copy is stale too.
  close(holder);
  // Closing holder drops its flock, so the next cleanup removes the formerly live copy and returns
  // 1, the count it removed.
  EXPECT_EQ(ZKIRemoveStaleSaveTemps(target.c_str()), 1);
  EXPECT_NE(access(live.c_str(), F_OK), 0);
}

}  // namespace
