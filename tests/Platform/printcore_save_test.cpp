// A session's tickets saved to a file while another save of the same file
// starts: the copy a save writes stays locked until it is renamed, so the
// second save never takes it for the copy of a killed save, and neither
// save is lost.
#include <gtest/gtest.h>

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

}  // namespace
