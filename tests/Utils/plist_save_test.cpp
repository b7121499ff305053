// A property-list file saved while another save of the same file starts:
// the copy a save writes stays locked until it is renamed, so the second
// save never takes it for the copy of a killed save, and neither is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyListFile.h"
#include "support_test_util.h"
#include "zki_rename_step.h"

using namespace support_test;

namespace {

TEST(SupportPropertyListSave, ASaveThatStartsJustBeforeAnotherRenamesLosesNeither) {
  TempDir dir;
  const std::string path = dir / "list.plist";
  Owned<CFURLRef> url(FileURL(path));
  PropertyListFile first(url, false, kCFPropertyListImmutable), second(url, false, kCFPropertyListImmutable);
  bool secondSaved = false;
  // The second save runs whole between the first one's last write and its
  // rename (it removes the copies no writer holds as it starts).
  zki_test::RunBeforeRenamingOver(path, [&] {
    secondSaved = second.Save(CFSTR("second"));
    EXPECT_NE(ReadFile(path).find("second"), std::string::npos);
  });
  EXPECT_TRUE(first.Save(CFSTR("first"))) << first.LastError();
  ASSERT_TRUE(zki_test::RenameStepRan());
  EXPECT_TRUE(secondSaved);
  // The first save, renamed last, is the file; no copy is left beside it.
  EXPECT_NE(ReadFile(path).find("first"), std::string::npos);
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"list.plist"});
}

}  // namespace
