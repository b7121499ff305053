// The entry controller: slots, the whole set as key/value pairs, the
// summary, the table cells and the mixed-media text.
#include <gtest/gtest.h>

#include <memory>

#include "QBDataModel.h"
#include "QBMainEntryController.h"
#include "quilbo_support.h"

using namespace quilbo_test;

namespace {

// Fixture for the controller tests: each test gets a new controller over the full test PPD, built
// for feature-block output, and the shared key/value store is cleared before and after so pairs
// written by one test do not reach the next.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Store::Clear();
    controller.reset(new QBMainEntryController(model.get(), kQBOutputFeatureBlocks, QuilboBundle()));
  }
  void TearDown() override { Store::Clear(); }

  // Builds a page-range entry from (start, end) pairs and option values set by position. An end of
  // -5 marks a single page: the summary below shows {2, -5} as "2" to "2". The entry is returned
  // raw; the tests hand it to AddRange and never delete it themselves.
  QBPageRangeModel* Range(std::vector<std::pair<SInt32, SInt32>> pages, std::vector<SInt32> values = {}) {
    QBPageRangeModel* range = new QBPageRangeModel(model.get());
    for (auto& p : pages) range->AppendPageRange(p.first, p.second);
    for (size_t i = 0; i < values.size(); ++i) range->SetControlValue((SInt32)i, values[i]);
    return range;
  }
  // Blank-page entry on the given page text, placed before or after that page; under the full PPD
  // its option positions are InputSlot, ZKMediaType and MediaColor.
  QBBlankModel* Blank(const char* page, QBBlankWhere where, std::vector<SInt32> values = {}) {
    QBBlankModel* blank = new QBBlankModel(model.get());
    blank->SetBlankPageNum(page);
    blank->SetWhereBlankPage(where);
    for (size_t i = 0; i < values.size(); ++i) blank->SetControlValue((SInt32)i, values[i]);
    return blank;
  }
  // Cover entry; the side decides its page text and its RangeNum value, 1 for front and -1 for
  // back in the outputs below.
  QBCoverModel* Cover(bool front, std::vector<SInt32> values = {}) {
    QBCoverModel* cover = new QBCoverModel(model.get());
    front ? cover->MakeFront() : cover->MakeBack();
    for (size_t i = 0; i < values.size(); ++i) cover->SetControlValue((SInt32)i, values[i]);
    return cover;
  }

  // Declared ahead of the controller, so it is destroyed after it: members are destroyed in
  // reverse order.
  TestModel model{FullPPD()};
  std::unique_ptr<QBMainEntryController> controller;
};

// Joins each title with the value at the same index as "title=value"; values must hold at least as
// many items as titles.
std::vector<std::string> Lines(CFArrayRef titles, CFArrayRef values) {
  std::vector<std::string> lines;
  for (CFIndex i = 0; i < CFArrayGetCount(titles); ++i)
    lines.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)) + "=" +
                    Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
  return lines;
}

}  // namespace

TEST_F(ControllerTest, SlotsKeepTheirPlaceWhenAnEntryGoes) {
  QBDataModel* first = Range({{1, -5}});
  QBDataModel* second = Blank("1", kQBBlankBefore);
  // AddRange returns 1 and then 2, one above the zero-based slot that GetItemIndex reports.
  EXPECT_EQ(1, controller->AddRange(first));
  EXPECT_EQ(2, controller->AddRange(second));
  EXPECT_EQ(1, controller->GetItemIndex(second));
  // Removing slot 0 returns 1 and leaves that slot empty, so the blank stays in slot 1; removing a
  // slot beyond the array returns 0.
  EXPECT_EQ(1, controller->RemoveRange(0));
  EXPECT_EQ(0, controller->RemoveRange(5));
  EXPECT_EQ(nullptr, controller->GetNthRange(0));
  EXPECT_EQ(second, controller->GetNthRange(1));
  EXPECT_EQ(nullptr, controller->GetNthRange(2));
  EXPECT_EQ(-1, controller->GetItemIndex(first));
  // GetNumRanges counts live entries (1), while GetQBArraySize counts slots, the empty one
  // included (2).
  EXPECT_EQ(1, controller->GetNumRanges());
  EXPECT_EQ(2, controller->GetQBArraySize());
  // With the page-range mask 0x1B (bits 0, 1, 3 and 4), the expected results match counting the
  // set bits at or below the column, minus one: column 4 sees four bits and gives 3, column 2 sees
  // bits 0 and 1 and gives 1.
  EXPECT_EQ(3, controller->ConvertGlobalToModelIndex(4, 0x1B));
  EXPECT_EQ(1, controller->ConvertGlobalToModelIndex(2, 0x1B));
  // Building the controller made it the global one.
  EXPECT_EQ(gTheMainController, controller.get());
}

TEST_F(ControllerTest, SaveAndRestoreTheWholeSet) {
  controller->AddRange(Range({{1, -5}, {3, 5}}, {2, -1}));
  controller->AddRange(Cover(true));
  // Leaves slot 1 empty, so the blank added next goes into slot 2.
  controller->RemoveRange(1);
  controller->AddRange(Blank("-1", kQBBlankAfter, {3}));
  controller->SetChaptersString("5,9");
  controller->SetFinishingSeperate(1);
  ASSERT_EQ(0, controller->SaveSettings(Store::Write, "SaveNum0"));
  auto& pairs = Store::Pairs();
  // Only live entries are written, numbered densely: the blank from slot 2 is saved as entry 1,
  // and no entry 2 exists.
  EXPECT_EQ("2", pairs["SaveNum0.NumDataModels"]);
  EXPECT_EQ("PageRangeModel", pairs["SaveNum0.0.Type"]);
  EXPECT_EQ("Blank", pairs["SaveNum0.1.Type"]);
  EXPECT_EQ("-1", pairs["SaveNum0.1.BlankPageNumber"]);
  // The blank's first option is InputSlot, so its value 3 is keyed by that keyword.
  EXPECT_EQ("3", pairs["SaveNum0.1.ControlValue.*InputSlot"]);
  EXPECT_EQ("5,9", pairs["SaveNum0.ChapterString"]);
  EXPECT_EQ("1", pairs["SaveNum0.FinishSeperately"]);
  EXPECT_EQ(0u, pairs.count("SaveNum0.2.Type"));

  QBMainEntryController restored(model.get(), kQBOutputFeatureBlocks, QuilboBundle());
  restored.AddRange(Cover(false));  // replaced by the restore
  EXPECT_EQ(0, restored.RestoreSettings(Store::Read, "SaveNum0"));
  ASSERT_EQ(2, restored.GetQBArraySize());
  EXPECT_EQ("1,3-5", restored.GetNthRange(0)->GetPageRange());
  // Only two values were set; every option absent from the saved data comes back as 0.
  EXPECT_EQ((std::vector<SInt32>{2, -1, 0, 0, 0}), restored.GetNthRange(0)->Values());
  // Page "-1" placed after gives "-1^" in the output text.
  EXPECT_EQ("-1^", static_cast<QBBlankModel*>(restored.GetNthRange(1))->GetOuputText());
  EXPECT_EQ("5,9", restored.GetChaptersString());
  EXPECT_EQ(1, restored.GetFinishingSeperate());
  // Rebuilt densely; options missing from the saved data come back as 0.
  EXPECT_NE(std::string::npos, restored.GetCompleteOutput().find("*RangeProp1_3 MediaColor:White\n"));
}

TEST_F(ControllerTest, EmptyListAndDamagedSets) {
  // Saving an empty list still writes the count and both settings, with an empty chapter string
  // and finishing 0.
  ASSERT_EQ(0, controller->SaveSettings(Store::Write, "foo"));
  EXPECT_EQ((std::map<std::string, std::string>{
                {"foo.NumDataModels", "0"}, {"foo.ChapterString", ""}, {"foo.FinishSeperately", "0"}}),
            Store::Pairs());

  // An unknown type skips its number; the following entries keep theirs.
  Store::Pairs() = {{"foo.NumDataModels", "3"},  {"foo.0.Type", "Tab"},   {"foo.1.Type", "Cover"},
                    {"foo.1.isFrontCover", "1"}, {"foo.2.Type", "Blank"}, {"foo.FinishSeperately", "yes"}};
  // Set beforehand to show what a restore leaves alone: the missing ChapterString keeps "kept",
  // while the unreadable FinishSeperately still resets to 0.
  controller->SetChaptersString("kept");
  controller->SetFinishingSeperate(1);
  controller->RestoreSettings(Store::Read, "foo");
  // "Tab" is skipped; the cover is read from its foo.1 keys and the blank from foo.2, and they
  // land in slots 0 and 1.
  ASSERT_EQ(2, controller->GetQBArraySize());
  EXPECT_EQ(kQBCoverModelType, controller->GetNthRange(0)->GetDataType());
  EXPECT_EQ(kQBBlankModelType, controller->GetNthRange(1)->GetDataType());
  EXPECT_EQ("kept", controller->GetChaptersString());
  EXPECT_EQ(0, controller->GetFinishingSeperate());  // "yes" reads as 0

  // Counts that cannot be real: none, negative, or far too many.
  for (const char* count : {"", "-4", "2147483647"}) {
    // Each pass restores over the result of the one before.
    Store::Pairs() = {{"foo.NumDataModels", count}, {"foo.0.Type", "Blank"}};
    controller->RestoreSettings(Store::Read, "foo");
    // Empty and negative counts give no entries; the huge count still gives only the one entry
    // whose Type is stored.
    EXPECT_EQ(std::string(count) == "2147483647" ? 1 : 0, controller->GetQBArraySize()) << count;
  }
  // With the reader failing, the restore returns nonzero and leaves the list empty.
  Store::Failing() = true;
  EXPECT_NE(0, controller->RestoreSettings(Store::Read, "foo"));
  EXPECT_EQ(0, controller->GetQBArraySize());
}

TEST_F(ControllerTest, SummaryOfTheEntries) {
  // Only PageSize is set (1, shown as A4); each of the other four options shows Document Default,
  // Staple included although it has no table column.
  controller->AddRange(Range({{2, -5}, {4, 7}}, {1}));
  controller->AddRange(Cover(false, {-1}));
  controller->SetChaptersString("4");
  Owned<CFMutableArrayRef> titles(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFMutableArrayRef> values(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // GetSummaryText appends to both arrays and returns 0; entry headings begin with a space, as in
  // " Item 1", and the chapter and finishing lines come after all entries.
  EXPECT_EQ(0, controller->GetSummaryText(titles, values));
  EXPECT_EQ((std::vector<std::string>{" Item 1=Page Range", "Beginning of Range:=2", "End of Range:=2",
                                      "Beginning of Range:=4", "End of Range:=7",
                                      "Page Size=A4", "Paper Source=Document Default", "Staple=Document Default",
                                      "Paper Color=Document Default", "Tab Sheets=Document Default", " Item 2=Cover",
                                      "Cover Location:=Back", "Page Size=Document Default",
                                      "Paper Source=Document Default", "Cover Printing=Document Default",
                                      "Chapter Starts:=4", "Finish Separately:=No"}),
            Lines(titles, values));
}

TEST_F(ControllerTest, TableCellsShowTheEntrysOwnOptions) {
  // Columns: PageSize, InputSlot, ZKMediaType, MediaColor, ZKQBTabs,
  // ZKQBCover; ZKStaple (default "None") has none.
  std::vector<PPDXControl*> columns = QBMainEntryController::OptionColumns(model.get());
  // Six columns, because ZKStaple gets none.
  ASSERT_EQ(6u, columns.size());
  // Bits follow the column order: page range 0x1B is PageSize, InputSlot, MediaColor and ZKQBTabs;
  // blank 0x0E is InputSlot, ZKMediaType and MediaColor; cover 0x23 is PageSize, InputSlot and
  // ZKQBCover.
  EXPECT_EQ(0x1Bu, QBMainEntryController::ColumnMask(model.get(), kQBPageRangeModelType));
  EXPECT_EQ(0x0Eu, QBMainEntryController::ColumnMask(model.get(), kQBBlankModelType));
  EXPECT_EQ(0x23u, QBMainEntryController::ColumnMask(model.get(), kQBCoverModelType));

  // PageSize 3, InputSlot 2, ZKStaple 2, MediaColor 2 and ZKQBTabs 2.
  controller->AddRange(Range({{1, 2}}, {3, 2, 2, 2, 2}));
  controller->AddRange(Blank("1", kQBBlankBefore, {1, 2, -1}));
  // Column -1 gives the entry's page text rather than an option.
  EXPECT_EQ("1-2", controller->GetCellString(0, -1));
  EXPECT_EQ("A3", controller->GetCellString(0, 0));
  EXPECT_EQ("", controller->GetCellString(0, 2));     // not a page-range option
  // ZKStaple at option position 2 has no column, so column 3 reaches MediaColor at position 3,
  // whose value 2 reads "Blue".
  EXPECT_EQ("Blue", controller->GetCellString(0, 3)); // after the option without a column
  EXPECT_EQ("Yes", controller->GetCellString(0, 4));
  // For the blank, column 2 is ZKMediaType at its option position 1 (value 2) and column 3 is
  // MediaColor at position 2 (value -1).
  EXPECT_EQ("Heavy Paper", controller->GetCellString(1, 2));
  EXPECT_EQ("Document Default", controller->GetCellString(1, 3));
  EXPECT_EQ("^First Page", controller->GetCellString(1, -1));
  // A column past the last one, or a row with no entry, gives empty text.
  EXPECT_EQ("", controller->GetCellString(1, 40));
  EXPECT_EQ("", controller->GetCellString(2, 0));
}

// Entries and windows reach the newest controller still alive, whichever
// of several goes first.
TEST_F(ControllerTest, TheNewestLiveControllerIsTheOneReached) {
  QBMainEntryController* first = controller.get();
  // Each newer controller takes over gTheMainController; destroying one hands it back to the
  // newest still alive, not simply the one built before it.
  std::unique_ptr<QBMainEntryController> second(new QBMainEntryController(model.get(), 1, QuilboBundle()));
  std::unique_ptr<QBMainEntryController> third(new QBMainEntryController(model.get(), 1, QuilboBundle()));
  EXPECT_EQ(third.get(), gTheMainController);
  second.reset();
  EXPECT_EQ(third.get(), gTheMainController);
  third.reset();
  ASSERT_EQ(first, gTheMainController);
  // Texts are still looked up in the pane's table.
  EXPECT_EQ("Finish Separately:", QBLocalized("Finish Seperately:"));
  controller.reset();
  // With no controller left, the global is null.
  EXPECT_EQ(nullptr, gTheMainController);
}

// The example of a mixed-media text: finishing, chapters, a page range with
// its first option chosen and a blank page after page 7.
TEST(QuilboOutput, FeatureBlocksByteForByte) {
  // PageSize and InputSlot share one flag word and MediaColor has another; the blank's option 0
  // below turns out to be MediaColor.
  TestModel model(PPDText({PageSize("Quilbo"), InputSlot("Quilbo"), MediaColor("QBInsertion")}));
  QBMainEntryController controller(model.get(), kQBOutputFeatureBlocks, QuilboBundle());
  // With no entries the output holds only finishing False and an empty chapters block.
  EXPECT_EQ("%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n%%BeginFeature: *Chapters \n%%EndFeature\n",
            controller.GetCompleteOutput());

  controller.SetFinishingSeperate(1);
  controller.SetChaptersString("5,9");
  QBPageRangeModel* range = new QBPageRangeModel(model.get());
  range->AppendPage(1);
  range->AppendPageRange(3, 5);
  // PageSize 1 goes out as "PageSize:A4"; InputSlot -1 is the document default and sends nothing.
  range->SetControlValue(0, 1);
  range->SetControlValue(1, -1);
  controller.AddRange(range);
  QBBlankModel* blank = new QBBlankModel(model.get());
  blank->SetBlankPageNum("7");
  blank->SetWhereBlankPage(kQBBlankAfter);
  // A blank's properties begin with ZKQBInsType:Blank at 0, so its option 0 goes out as
  // RangeProp1_1; value 2 reads "Blue".
  blank->SetControlValue(0, 2);
  controller.AddRange(blank);
  const std::string example =
      "%%BeginFeature: *SubsetFinishing True\n%%EndFeature\n"
      "%%BeginFeature: *Chapters 5,9\n%%EndFeature\n"
      "%%BeginFeature: *RangeNum0 1,3-5\n%%EndFeature\n"
      "%%BeginFeature: *RangeProp0_0 PageSize:A4\n%%EndFeature\n"
      "%%BeginFeature: *RangeNum1 7^\n%%EndFeature\n"
      "%%BeginFeature: *RangeProp1_0 ZKQBInsType:Blank\n%%EndFeature\n"
      "%%BeginFeature: *RangeProp1_1 MediaColor:Blue\n%%EndFeature\n";
  EXPECT_EQ(example, controller.GetCompleteOutput());

  // Format 3 writes the same keys as "key=value" lines without the feature wrapper.
  controller.SetOutputFormat(3);
  EXPECT_EQ(
      "*SubsetFinishing=True\n*Chapters=5,9\n*RangeNum0=1,3-5\n*RangeProp0_0=PageSize:A4\n*RangeNum1=7^\n"
      "*RangeProp1_0=ZKQBInsType:Blank\n*RangeProp1_1=MediaColor:Blue\n",
      controller.GetCompleteOutput());
}

TEST_F(ControllerTest, EntryNumbersAndProperties) {
  controller->SetOutputFormat(3);
  // Every option at -1 would send only the RangeNum line; this slot is removed below anyway.
  controller->AddRange(Range({{2, -5}}, {-1, -1, -1, -1, -1}));  // all at document default
  // Front cover: PageSize -1 sends nothing, and option n goes out as RangeProp1_(n+1), so
  // InputSlot 2 is RangeProp1_2 (Tray1) and ZKQBCover 1 is RangeProp1_3.
  controller->AddRange(Cover(true, {-1, 2, 1}));
  // Only ZKQBTabs is set; a range's option n goes out as RangeProp n, here RangeProp2_4 with True.
  controller->AddRange(Range({{8, 9}}, {-1, -1, -1, -1, 2}));
  controller->AddRange(Blank("1", kQBBlankBefore, {-1, -1, -1}));
  controller->AddRange(Cover(false));
  controller->AddRange(Range({}, {2}));  // no pages: nothing to send
  controller->AddRange(Range({{3, -5}}));
  // Numbers follow the slots: there is no RangeNum0 after this removal, and no RangeNum5 because
  // that range has no pages.
  controller->RemoveRange(0);
  EXPECT_EQ(
      "*SubsetFinishing=False\n*Chapters=\n"
      "*RangeNum1=1\n*RangeProp1_2=InputSlot:Tray1\n*RangeProp1_3=ZKQBCover:Blank\n"
      "*RangeNum2=8-9\n*RangeProp2_4=ZKQBTabs:True\n"
      "*RangeNum3=^1\n*RangeProp3_0=ZKQBInsType:Blank\n"
      "*RangeNum4=-1\n"
      "*RangeNum6=3\n",
      controller->GetCompleteOutput());
  // A line break typed into the chapters cannot start a line of its own.
  controller->SetChaptersString("3\n%%EndFeature\r*Evil x");
  // Each CR and LF becomes a space, so neither "%%EndFeature" nor "*Evil" can begin a line.
  EXPECT_NE(std::string::npos, controller->GetChaptersOuput().find("*Chapters=3 %%EndFeature *Evil x\n"));
}

// Blank entries that name no page (only damaged settings hold them now)
// have nowhere to go and are not sent; the entries after them keep their
// numbers.
TEST_F(ControllerTest, ABlankWithoutAPageIsNeverSent) {
  // The first three blanks have an empty or all-space page text; all four still restore as
  // entries.
  Store::Pairs() = {{"foo.NumDataModels", "4"},
                    {"foo.0.Type", "Blank"},  {"foo.0.BlankPageNumber", ""},  {"foo.0.blankWhere", "1"},
                    {"foo.1.Type", "Blank"},  {"foo.1.BlankPageNumber", " "}, {"foo.1.blankWhere", "2"},
                    {"foo.2.Type", "Blank"},  {"foo.2.BlankPageNumber", ""},  {"foo.2.blankWhere", "0"},
                    {"foo.3.Type", "Blank"},  {"foo.3.BlankPageNumber", "4"}, {"foo.3.blankWhere", "2"}};
  controller->RestoreSettings(Store::Read, "foo");
  ASSERT_EQ(4, controller->GetNumRanges());
  controller->SetOutputFormat(3);
  std::string output = controller->GetCompleteOutput();
  // The first RangeNum in the output is the fourth blank's, still numbered 3.
  EXPECT_EQ(output.find("*RangeNum"), output.find("*RangeNum3=4^\n*RangeProp3_0=ZKQBInsType:Blank\n")) << output;
}
