// Shortcuts: the walk over popups only, the well-known queries, and saving
// by keyword.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CString.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXShortcuts.h"
#include "ZKIPPDSettingsUtil.h"
#include "model_support.h"

using namespace model_test;

namespace {
// Builds a bare popup for the list tests, with empty flag and option lists and null for its other
// pointer arguments; the caller owns the popup and deletes it.
PPDXPopupControl* MakePopup(const char* keyword) {
  PointerList flags, options;
  return new PPDXPopupControl(keyword, nullptr, flags, true, false, options, nullptr);
}
}  // namespace

// The parsed rich.ppd gives two shortcut entries, but First and Next visit popups only, so the
// walk ends after *PageSize. Find with true matches exactly and so skips the boolean *ZKCollate,
// while with false the match need not be exact and "Size" reaches *PageSize.
TEST(Shortcuts, ParsedListKeepsNonPopupsButWalksPopupsOnly) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  PPDXShortcuts* shortcuts = model->GetShortcuts();
  ASSERT_NE(nullptr, shortcuts);
  EXPECT_EQ(2, shortcuts->Count());  // *PageSize and the boolean *ZKCollate
  PPDXPopupControl* first = shortcuts->First();
  ASSERT_NE(nullptr, first);
  EXPECT_STREQ("*PageSize", first->Keyword());
  EXPECT_EQ(nullptr, shortcuts->Next());
  EXPECT_EQ(first, shortcuts->PageSize());
  EXPECT_EQ(nullptr, shortcuts->Find("*ZKCollate", true));
  EXPECT_EQ(first, shortcuts->Find("Size", false));
  EXPECT_EQ(nullptr, shortcuts->InputSlot());
  EXPECT_EQ(nullptr, shortcuts->Prismar());
  EXPECT_EQ(nullptr, shortcuts->MediaSource());
  // The reserved keyword is refused while reading, the missing control after.
  std::vector<std::string> refused;
  // Collects, in the order they were reported, the keyword of every error with the
  // bad-shortcut-target code, using "" for an error without a keyword.
  for (PPDXErrorObj* e = model->GetErrors()->First(); e; e = model->GetErrors()->Next())
    if (e->Code() == kPPDXErrorBadShortcutTarget) refused.push_back(e->Keyword() ? e->Keyword() : "");
  EXPECT_EQ((std::vector<std::string>{"*ZK_PROP_WATERMARK", "*ZKMissing"}), refused);
}

// Each well-known query matches its keyword whole, so "*PageSizeX" is not taken as the page size;
// the free helpers answer null and empty for a null list.
TEST(Shortcuts, WellKnownKeywordsMatchExactly) {
  PPDXPopupControl* sizeX = MakePopup("*PageSizeX");
  PPDXPopupControl* duplex = MakePopup("*ZKDuplex");
  PPDXPopupControl* orientation = MakePopup("*ZK_PAPER_ORIENTATION");
  PPDXPopupControl* slot = MakePopup("*InputSlot");
  PointerList list;
  list.PushBack(sizeX);
  list.PushBack(duplex);
  list.PushBack(orientation);
  list.PushBack(slot);
  PPDXShortcuts shortcuts(list);
  EXPECT_EQ(nullptr, shortcuts.PageSize());
  EXPECT_EQ(duplex, shortcuts.Duplex());
  EXPECT_EQ(orientation, shortcuts.Orientation());
  EXPECT_EQ(slot, shortcuts.InputSlot());
  EXPECT_EQ(nullptr, GetPageSizeShortcut(nullptr));
  EXPECT_TRUE(IsShortcutsListEmpty(nullptr));
  // The shortcut list only points at the popups: the test still owns them and deletes them itself.
  delete sizeX;
  delete duplex;
  delete orientation;
  delete slot;
}

// The null entry counts as an entry, so Count and the saved count are 3, yet only popups write a
// keyword, at consecutive ids from kShortcutsFirstId; *B therefore lands at the second id and the
// third id stays empty.
TEST(Shortcuts, SaveWritesPopupKeywordsAndRebuildStopsAtTheFirstGap) {
  PPDXPopupControl* a = MakePopup("*A");
  PPDXPopupControl* b = MakePopup("*B");
  PointerList list;
  list.PushBack(a);
  list.PushBack(nullptr);
  list.PushBack(b);
  PPDXShortcuts shortcuts(list);
  EXPECT_EQ(3, shortcuts.Count());
  Settings store;
  ASSERT_EQ(noErr, shortcuts.Save(store));
  SInt32 count = 0;
  ASSERT_TRUE(ReadSettingsSInt32(store, kShortcutsTag, kShortcutsCountId, count));
  EXPECT_EQ(3, count);
  // Each string read back is a new CString that the test deletes.
  CString* first = GetSettingsString(store, kShortcutsTag, kShortcutsFirstId);
  CString* second = GetSettingsString(store, kShortcutsTag, kShortcutsFirstId + 1);
  ASSERT_TRUE(first && second);
  EXPECT_STREQ("*A", (const char*)*first);
  EXPECT_STREQ("*B", (const char*)*second);
  EXPECT_TRUE(IsSettingsItemNotFound(SettingsItemStatus(store, kShortcutsTag, kShortcutsFirstId + 2)));
  delete first;
  delete second;

  PPDXControls controls;
  controls.Add(a);
  controls.Add(b);
  DisplayOptionsScope all(kDisplayAll);
  // Rebuilding reads keywords from kShortcutsFirstId upward and resolves each against the
  // controls; it ends at the first id with no item, so only *A and *B come back although the saved
  // count is 3.
  PPDXShortcuts rebuilt(store, &controls);
  EXPECT_EQ(2, rebuilt.Count());
  EXPECT_EQ(a, rebuilt.First());
  EXPECT_EQ(b, rebuilt.Next());
  // Without controls no keyword can be resolved, so the rebuilt list is empty.
  PPDXShortcuts none(store, nullptr);
  EXPECT_TRUE(none.Empty());
  delete a;
  delete b;
}
