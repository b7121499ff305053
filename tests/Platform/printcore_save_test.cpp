// A session's tickets saved to the user's settings file: durably (the copy
// synced before it is renamed over the file, the folder after), through
// symbolic links to the file they name, keeping its mode and owners; and
// while another save of the same file starts: the copy a save writes stays
// locked until it is renamed, so the second save never takes it for the
// copy of a killed save, and neither save is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "PrintCore/PrintCore.h"
#include "zki_rename_step.h"
#include "zki_test_support.h"

namespace {

// Sets "copies" in the session's print settings.
void SetCopies(const zki_test::Session& session, SInt32 copies) {
  PMTicketSetSInt32(session.Settings(), CFSTR("com.zki.test.client"), CFSTR("copies"), copies, false);
}

SInt32 CopiesIn(const std::string& file) {
  zki_test::Session session(nullptr, nullptr, nullptr, /*tickets=*/false);
  SInt32 copies = -1;
  PMTicketRef settings = nullptr;
  if (ZKIPMSessionReadTicketsFromFile(session, file.c_str()) == noErr &&
      ZKIPMSessionGetTicket(session, kZKIPMPrintSettingsTicketKey, &settings) == noErr)
    PMTicketGetSInt32(settings, kPMTopLevel, kPMTopLevel, CFSTR("copies"), &copies);
  return copies;
}

TEST(PrintCoreSessionFile, ASaveThatStartsJustBeforeAnotherRenamesLosesNeither) {
  zki_test::TempDir dir;
  const std::string file = dir / "settings.plist";
  zki_test::Session first(nullptr), second(nullptr);
  SetCopies(first, 1);
  SetCopies(second, 2);
  OSStatus secondResult = 1;
  // The second save runs whole between the first one's last write and its
  // rename (it removes the copies no writer holds as it starts).
  zki_test::RunBeforeRenamingOver(file, [&] {
    secondResult = ZKIPMSessionWriteTicketsToFile(second, file.c_str());
    EXPECT_EQ(CopiesIn(file), 2);
  });
  EXPECT_EQ(ZKIPMSessionWriteTicketsToFile(first, file.c_str()), noErr);
  ASSERT_TRUE(zki_test::RenameStepRan());
  EXPECT_EQ(secondResult, noErr);
  // The first save, renamed last, is the file; no copy is left beside it.
  EXPECT_EQ(CopiesIn(file), 1);
  EXPECT_EQ(zki_test::FileNames(dir.path()), std::vector<std::string>{"settings.plist"});
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

// The file's bytes reach the disk before its new name does, and the name
// before the save reports success: the copy is synced, renamed over the
// file (the file a link names), then the folder is synced.
TEST(PrintCoreSessionFile, ASaveSyncsTheCopyThenRenamesItThenSyncsTheFolder) {
  zki_test::TempDir dir;
  const std::string folder = RealPath(dir.path());
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real/target.plist", (dir / "linked.plist").c_str()), 0);
  zki_test::Session session(nullptr);
  SetCopies(session, 3);
  const struct {
    std::string path, file, folder;
  } cases[] = {
      {folder + "/settings.plist", folder + "/settings.plist", folder},
      {folder + "/linked.plist", folder + "/real/target.plist", folder + "/real"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    zki_test::RecordSaveSteps();
    ASSERT_EQ(ZKIPMSessionWriteTicketsToFile(session, c.path.c_str()), noErr);
    std::vector<std::string> steps = zki_test::SaveSteps();
    ASSERT_EQ(steps.size(), 3u) << ::testing::PrintToString(steps);
    const std::string copy = steps[0].substr(6);
    EXPECT_EQ(steps[0], "fsync " + c.file + copy.substr(c.file.size()));
    EXPECT_EQ(copy.size(), c.file.size() + 7) << copy;  // PATH.XXXXXX
    EXPECT_EQ(steps[1], "rename " + copy + " " + c.file);
    EXPECT_EQ(steps[2], "fsync " + c.folder);
    EXPECT_EQ(CopiesIn(c.file), 3);
  }
}

// A settings file that is a symbolic link (a link to a link, a relative
// one, one to a file not made yet) is saved through to the file the links
// end at; the links stay, and the file keeps its mode (a new one is made
// 0644). Nothing is left beside either.
TEST(PrintCoreSessionFile, ASaveWritesThroughLinksAndKeepsThem) {
  zki_test::Session session(nullptr);
  SetCopies(session, 7);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder, its text
    std::string target;                                       // in the folder "prefs"
    bool exists;
  } cases[] = {
      {"absolute link", {{"settings.plist", "@/prefs/target.plist"}}, "target.plist", true},
      {"relative link", {{"settings.plist", "prefs/target.plist"}}, "target.plist", true},
      {"link to a link", {{"settings.plist", "middle"}, {"middle", "prefs/../prefs/target.plist"}}, "target.plist",
       true},
      {"link to a file not made yet", {{"settings.plist", "prefs/new.plist"}}, "new.plist", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zki_test::TempDir dir;
    ASSERT_EQ(mkdir((dir / "prefs").c_str(), 0755), 0);
    const std::string target = dir / ("prefs/" + c.target);
    if (c.exists) {
      zki_test::WriteFile(target, "old");
      ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    }
    for (const auto& link : c.links) {
      std::string text = link.second[0] == '@' ? dir.path() + link.second.substr(1) : link.second;
      ASSERT_EQ(symlink(text.c_str(), (dir / link.first).c_str()), 0);
    }
    const std::string settings = dir / "settings.plist";
    ASSERT_EQ(ZKIPMSessionWriteTicketsToFile(session, settings.c_str()), noErr);

    for (const auto& link : c.links) {
      struct stat st;
      ASSERT_EQ(lstat((dir / link.first).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first;
    }
    EXPECT_EQ(CopiesIn(target), 7);
    EXPECT_EQ(CopiesIn(settings), 7);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.exists ? 0640u : 0644u);
    EXPECT_EQ(zki_test::FileNames(dir / "prefs"), std::vector<std::string>{c.target});
    EXPECT_EQ(zki_test::FileNames(dir.path()).size(), c.links.size() + 1);
  }
}

// A save by another user (root, on a user's home) keeps the file its
// owner's and group's, and its mode.
TEST(PrintCoreSessionFile, ASaveKeepsTheOwnersOfTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  zki_test::TempDir dir;
  const std::string settings = dir / "settings.plist";
  zki_test::WriteFile(settings, "old");
  ASSERT_EQ(chown(settings.c_str(), 12345, 12346), 0);
  ASSERT_EQ(chmod(settings.c_str(), 0600), 0);
  zki_test::Session session(nullptr);
  SetCopies(session, 5);
  ASSERT_EQ(ZKIPMSessionWriteTicketsToFile(session, settings.c_str()), noErr);
  struct stat st;
  ASSERT_EQ(stat(settings.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 12346u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(CopiesIn(settings), 5);
}

}  // namespace
