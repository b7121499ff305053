// The mixed-media entries: which PPD options each kind carries, their
// values and selections, and their key/value form.
#include <gtest/gtest.h>

#include <memory>

#include "QBDataModel.h"
#include "QBMainEntryController.h"
#include "quilbo_support.h"

using namespace quilbo_test;

namespace {

// The controller built in SetUp is the one the entries consult: switching its output format
// changes their shown names.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Store::Clear();
    controller.reset(new QBMainEntryController(model.get(), kQBOutputFeatureBlocks, QuilboBundle()));
  }
  void TearDown() override { Store::Clear(); }

  // GetControlName with false gives the "*"-prefixed keyword; with true it gives the bare name, as
  // "PageSize".
  static std::vector<std::string> Keywords(QBDataModel& entry) {
    std::vector<std::string> names;
    for (SInt32 i = 0; i < entry.GetNumPPDControls(); ++i) names.push_back(entry.GetControlName(i, false));
    return names;
  }

  TestModel model{FullPPD()};
  std::unique_ptr<QBMainEntryController> controller;
};

}  // namespace

TEST_F(ModelTest, EachKindCarriesTheOptionsFlaggedForIt) {
  QBPageRangeModel range(model.get());
  QBBlankModel blank(model.get());
  QBCoverModel cover(model.get());
  // Page ranges carry five options, blanks and covers three each; the positions used by the other
  // tests follow these lists.
  EXPECT_EQ((std::vector<std::string>{"*PageSize", "*InputSlot", "*ZKStaple", "*MediaColor", "*ZKQBTabs"}),
            Keywords(range));
  EXPECT_EQ((std::vector<std::string>{"*InputSlot", "*ZKMediaType", "*MediaColor"}), Keywords(blank));
  EXPECT_EQ((std::vector<std::string>{"*PageSize", "*InputSlot", "*ZKQBCover"}), Keywords(cover));
  EXPECT_EQ(kQBPageRangeModelType, range.GetDataType());
  EXPECT_EQ(kQBBlankModelType, blank.GetDataType());
  EXPECT_EQ(kQBCoverModelType, cover.GetDataType());
  EXPECT_EQ("PageSize", range.GetControlName(0, true));
  // A position past the last option yields an empty name.
  EXPECT_EQ("", range.GetControlName(5, true));

  // Flag words are compared exactly; ranges and job notes never belong.
  Option lower = MediaColor("quilbo");
  TestModel other(PPDText({PageSize("Quilbo"), lower}) +
                  "*%ZKIFlags *ZKCount: \"Quilbo\"\n*%ZKIGroup *ZKCount: TPPaperSource\n"
                  "*%ZKIRange *ZKCount/Count: (1;9;1;1) \"<</ZKCount <*ZKCount>>> setpagedevice\"\n");
  QBPageRangeModel few(other.get());
  EXPECT_EQ((std::vector<std::string>{"*PageSize"}), Keywords(few));
}

TEST_F(ModelTest, ValuesAreBoundByTheOptions) {
  QBBlankModel blank(model.get());
  // A new entry holds no values, so reading one gives kQBNoValue.
  EXPECT_EQ(kQBNoValue, blank.GetControlValue(0));
  // Setting position 2 also stores positions 0 and 1, as 0.
  blank.SetControlValue(2, 2);
  EXPECT_EQ((std::vector<SInt32>{0, 0, 2}), blank.Values());
  // Positions outside 0..2 are ignored, and the stored count stays 3.
  blank.SetControlValue(3, 1);   // beyond the options
  blank.SetControlValue(-1, 1);
  EXPECT_EQ(3, blank.GetNumSavedValues());
  EXPECT_EQ(kQBNoValue, blank.GetControlValue(3));
  blank.SetControlValue(1, kQBDocumentDefault);
  // The zero-filled position 0 counts as stored and is saved; the document default at 1 and the
  // unstored position 3 are not.
  EXPECT_TRUE(blank.ShouldSaveValue(0));
  EXPECT_FALSE(blank.ShouldSaveValue(1));
  EXPECT_TRUE(blank.ShouldSaveValue(2));
  EXPECT_FALSE(blank.ShouldSaveValue(3));
  // An option with no stored value sends nothing.
  QBBlankModel fresh(model.get());
  EXPECT_FALSE(fresh.ShouldSaveValue(0));
}

TEST_F(ModelTest, SelectionsOfPopupsAndBooleans) {
  QBPageRangeModel range(model.get());
  // Each case sets one value, then checks the keyword choice and the shown name. PageSize 9 is
  // past its choices and gives empty text for both; -1 has no choice but shows "Document Default".
  // ZKQBTabs is boolean: 0 and 1 read False/No, 2 reads True/Yes.
  struct Case {
    SInt32 index, value;
    const char* selection;
    const char* display;
  } cases[] = {
      {0, 2, "Letter", "US Letter"},
      {0, 1, "A4", "A4"},
      {0, 0, "A4", "A4"},  // restored from missing data: the first option
      {0, 9, "", ""},
      {0, -1, "", "Document Default"},
      {4, 1, "False", "No"},
      {4, 2, "True", "Yes"},
      {4, 0, "False", "No"},  // both texts agree on the first choice
  };
  for (const Case& c : cases) {
    range.SetControlValue(c.index, c.value);
    EXPECT_EQ(c.selection, range.GetControlSelection(c.index)) << c.index << " " << c.value;
    EXPECT_EQ(c.display, range.GetControlSelectionDisplayName(c.index)) << c.index << " " << c.value;
  }
  // Position 7 is past the range's five options.
  EXPECT_EQ("", range.GetControlSelection(7));
  EXPECT_EQ("", range.GetControlSelectionDisplayName(7));
  // Under kQBOutputPreserve, the document default shows as "Preserve Document Setting".
  controller->SetOutputFormat(kQBOutputPreserve);
  range.SetControlValue(0, -1);
  EXPECT_EQ("Preserve Document Setting", range.GetControlSelectionDisplayName(0));
}

TEST_F(ModelTest, PageRangeTextAndKeys) {
  QBPageRangeModel range(model.get());
  range.AppendPage(1);
  range.AppendPageRange(3, 5);
  range.SetControlValue(0, 3);
  range.SetControlValue(1, -1);
  EXPECT_EQ("1,3-5", range.GetOuputText());
  EXPECT_EQ("1,3-5", range.GetPageRange());
  // The single page 1 counts in GetNumPages and 3-5 in GetNumPageRanges, although both are stored
  // in one list.
  EXPECT_EQ(1, range.GetNumPages());
  EXPECT_EQ(1, range.GetNumPageRanges());
  EXPECT_EQ(1, range.GetNthPage(0));
  SInt32 start = 0, end = 0;
  EXPECT_TRUE(range.GetNthPageRange(0, start, end));
  EXPECT_EQ(3, start);
  EXPECT_EQ(5, end);
  // Only one true range exists, so index 1 returns false.
  EXPECT_FALSE(range.GetNthPageRange(1, start, end));

  // DataModelArraySize counts the two stored values, and only those get ControlValue keys; the
  // single page is stored with end -5, and a range's PageRangeString is empty.
  ASSERT_EQ(0, range.Serialize(Store::Write, "P"));
  std::map<std::string, std::string> want = {
      {"P.DataModelArraySize", "2"},       {"P.ControlValue.*PageSize", "3"}, {"P.ControlValue.*InputSlot", "-1"},
      {"P.PageRangeString", ""},           {"P.PageRangeArraySize", "2"},     {"P.PageRangeStart.0", "1"},
      {"P.PageRangeEnd.0", "-5"},          {"P.PageRangeStart.1", "3"},       {"P.PageRangeEnd.1", "5"}};
  EXPECT_EQ(want, Store::Pairs());

  QBPageRangeModel back(model.get());
  EXPECT_EQ(0, back.Restore(Store::Read, "P"));
  EXPECT_EQ("1,3-5", back.GetOuputText());
  // One value per option of the PPD; options missing from the data get 0.
  EXPECT_EQ((std::vector<SInt32>{3, -1, 0, 0, 0}), back.Values());
}

TEST_F(ModelTest, RestoreUnderAnotherPPDAndDamagedData) {
  Store::Pairs() = {{"P.ControlValue.*PageSize", "2"},
                    {"P.ControlValue.*InputSlot", "tray"},  // not a number
                    {"P.ControlValue.*Gone", "3"},
                    // Values the options cannot take.
                    {"P.ControlValue.*ZKStaple", "3"},
                    {"P.ControlValue.*MediaColor", "-7"},
                    {"P.ControlValue.*ZKQBTabs", "3"},
                    {"P.PageRangeArraySize", "2000000000"},
                    {"P.PageRangeStart.0", "7"},
                    {"P.PageRangeEnd.0", "-5"},
                    {"B.BlankPageNumber", std::string(80, '9')},
                    {"B.blankWhere", "7"},
                    {"C.isFrontCover", "1"}};
  QBPageRangeModel range(model.get());
  // PageSize 2 is kept; "tray" reads as 0; the unknown *Gone is ignored; ZKStaple 3, MediaColor -7
  // and ZKQBTabs 3 lie outside their options and become -1.
  range.Restore(Store::Read, "P");
  // They count as left at the document default: shown so, and not sent.
  EXPECT_EQ((std::vector<SInt32>{2, 0, -1, -1, -1}), range.Values());
  EXPECT_EQ("Document Default", range.GetControlSelectionDisplayName(2));
  controller->SetOutputFormat(3);
  // Only PageSize (2, Letter) and InputSlot are sent: the 0 from "tray" means the first choice,
  // Auto, while each -1 sends nothing.
  EXPECT_EQ("*RangeNum0=7\n*RangeProp0_0=PageSize:Letter\n*RangeProp0_1=InputSlot:Auto\n",
            controller->GetOnePageRangeOuput(&range, 0));
  // The pages end where the saved ones do, whatever the count says.
  EXPECT_EQ("7", range.GetOuputText());

  QBBlankModel blank(model.get());
  blank.Restore(Store::Read, "B");
  // The 80 stored digits are cut to 63 bytes.
  EXPECT_EQ(std::string(63, '9'), blank.BlankPageNum());
  // A stored place of 7 comes back as kQBBlankAfter.
  EXPECT_EQ(kQBBlankAfter, blank.BlankPageLocation());

  QBCoverModel cover(model.get());
  cover.Restore(Store::Read, "C");
  EXPECT_TRUE(cover.isFrontCover());

  // A reader that fails leaves values of 0.
  Store::Failing() = true;
  // A fresh blank whose reads fail keeps every value at 0 and its page number at "1", and the
  // restore returns nonzero.
  QBBlankModel failed(model.get());
  EXPECT_NE(0, failed.Restore(Store::Read, "B"));
  EXPECT_EQ((std::vector<SInt32>{0, 0, 0}), failed.Values());
  EXPECT_EQ("1", failed.BlankPageNum());
}

TEST_F(ModelTest, BlankAndCoverTexts) {
  QBBlankModel blank(model.get());
  struct Case {
    const char* page;
    QBBlankWhere where;
    const char* output;
    const char* shown;
  } cases[] = {{"-1", kQBBlankAfter, "-1^", "Last Page^"},
               {"1", kQBBlankBefore, "^1", "^First Page"},
               {"7", kQBBlankAfter, "7^", "7^"},
               {"7", 0, "7", "7"}};
  // "-1" reads as "Last Page" and "1" as "First Page" only in the shown text; place 0 adds no
  // caret.
  for (const Case& c : cases) {
    blank.SetBlankPageNum(c.page);
    blank.SetWhereBlankPage(c.where);
    EXPECT_EQ(c.output, blank.GetOuputText());
    EXPECT_EQ(c.shown, blank.GetPageRange());
  }
  // The value 3 is refused, so the place stays at 0 from the last case.
  blank.SetWhereBlankPage(3);  // refused
  EXPECT_EQ(0, blank.BlankPageLocation());
  // 100 digits are cut to 63 bytes, as on restore.
  blank.SetBlankPageNum(std::string(100, '1'));
  EXPECT_EQ(63u, blank.BlankPageNum().size());

  QBCoverModel cover(model.get());
  // A new cover is a back cover until MakeFront.
  EXPECT_FALSE(cover.isFrontCover());
  cover.MakeFront();
  EXPECT_TRUE(cover.isFrontCover());
  EXPECT_EQ("Front", cover.GetPageRange());
  cover.SetControlValue(2, 2);
  // The side is saved as isFrontCover "1", and the shown "Front" as PageRangeString.
  ASSERT_EQ(0, cover.Serialize(Store::Write, "C"));
  EXPECT_EQ("1", Store::Pairs()["C.isFrontCover"]);
  EXPECT_EQ("Front", Store::Pairs()["C.PageRangeString"]);
}

TEST_F(ModelTest, DuplicatesCopyValuesPagesAndSide) {
  QBPageRangeModel range(model.get());
  range.AppendPageRange(2, 4);
  range.SetControlValue(0, 2);
  // The copy's page text comes from the stored pages, 2-4, not from the "text" set here.
  range.SetPageRange("text");
  std::unique_ptr<QBDataModel> copy(range.Duplicate());
  EXPECT_EQ(range.Values(), copy->Values());
  EXPECT_EQ("2-4", copy->GetPageRange());

  QBBlankModel blank(model.get());
  blank.SetBlankPageNum("-1");
  blank.SetWhereBlankPage(kQBBlankBefore);
  blank.SetControlValue(1, 2);
  std::unique_ptr<QBBlankModel> blankCopy(static_cast<QBBlankModel*>(blank.Duplicate()));
  // The copy keeps the raw page "-1" and the place before it.
  EXPECT_EQ("^-1", blankCopy->GetOuputText());
  EXPECT_EQ(blank.Values(), blankCopy->Values());

  QBCoverModel cover(model.get());
  cover.MakeFront();
  std::unique_ptr<QBCoverModel> coverCopy(static_cast<QBCoverModel*>(cover.Duplicate()));
  EXPECT_TRUE(coverCopy->isFrontCover());
}

TEST_F(ModelTest, SummaryLines) {
  QBBlankModel blank(model.get());
  blank.SetBlankPageNum("-1");
  blank.SetWhereBlankPage(kQBBlankBefore);
  // InputSlot 2 shows "Tray 1", ZKMediaType -1 "Document Default", MediaColor 1 "White".
  blank.SetControlValue(0, 2);
  blank.SetControlValue(1, -1);
  blank.SetControlValue(2, 1);
  Owned<CFMutableArrayRef> titles(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFMutableArrayRef> values(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  EXPECT_EQ(0, blank.GetSummaryText(titles, values));
  std::vector<std::string> lines;
  for (CFIndex i = 0; i < CFArrayGetCount(titles); ++i)
    lines.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)) + "=" +
                    Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
  // The location and page lines come first, with "-1" shown as "Last Page", then one line per
  // option.
  EXPECT_EQ((std::vector<std::string>{"Blank Location:=Before", "Page Number:=Last Page", "Paper Source=Tray 1",
                                      "Media Type=Document Default", "Paper Color=White"}),
            lines);
}

TEST(QuilboText, UTF8CutNeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t limit;
    std::string cut;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"a\xC3\xA9", 2, "a"},             // é is two bytes
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // € is three
      {"x\xF0\x9F\x93\x84", 4, "x"},     // a four-byte character
      {"\xC3\xA9", 0, ""},
  };
  // QBLimit keeps at most limit bytes and drops a trailing character that would not fit whole; a
  // limit of 0 gives empty text.
  for (const Case& c : cases) EXPECT_EQ(c.cut, QBLimit(c.text, c.limit)) << c.text << " " << c.limit;
  // The same cut where typed or stored texts are limited.
  QBMainEntryController controller;
  // 997 digits plus the two-byte é make 999 bytes; the cut lands before the é, so both of its
  // bytes go and none is left half.
  controller.SetChaptersString(std::string(997, '1') + "\xC3\xA9");
  EXPECT_EQ(std::string(997, '1'), controller.GetChaptersString());
}
