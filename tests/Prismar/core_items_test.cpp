// Color items and item lists, the keyword table, two-way item blocks and the
// model's run-time popups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXPopupControl.h"
#include "CString.h"
#include "ExpertColorKeywords.h"
#include "PPDXConstraints.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "PrismarBIDIItem.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "UI_PrismarDialogBase.h"
#include "core_support.h"

using namespace prismar_core_test;

namespace {

// Each entry pairs the item's keyword with its table index as "keyword#index", so the expected
// lists below check order, membership and index in one comparison. An item without a keyword shows
// as "<no keyword>", so a null keyword fails the comparison instead of crashing the string
// constructor.
std::vector<std::string> Keywords(PrismarItemList& list) {
  std::vector<std::string> out;
  for (PrismarItem* item = list.firstItem(); item; item = PrismarItemList::nextItem(item))
    out.push_back(std::string(item->getFeatureKeyword() ? item->getFeatureKeyword() : "<no keyword>") + "#" +
                  std::to_string(item->getIndex()));
  return out;
}

// Items for a run-time popup: (keyword, name) pairs.
PointerList Items(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Each pair becomes a heap-allocated _PopupItem with its own CString keyword and CFString name.
  // The tests delete the items themselves only where the model refused them (a null popup or a
  // false reconcile), so on success the model is taken to keep them.
  PointerList list;
  for (auto& p : pairs) {
    _PopupItem* item = new _PopupItem;
    item->keyword = new CString(p.first.c_str());
    item->SetName(CFStringCreateWithCString(nullptr, p.second.c_str(), kCFStringEncodingUTF8));
    list.PushBack(item);
  }
  return list;
}

// findPrismarKeywordIdx covers only the expert range of the table, so the color mode and the
// substitution and black options give -1 there but 19, 23 and 24 from getPrismarKeywordIdx. The
// Bidi form, the misspelled keyword, the empty string and null are in neither range. The
// misspelling shows that a matching hash alone is not enough: the lookup must compare the text
// too.
TEST(PrismarKeywords, LookupsByTableRange) {
  struct Case {
    const char* keyword;
    SInt32 expert;
    SInt32 full;
  } cases[] = {
      {"*ZKRGBOverride", 1, 1}, {"*ZKKOnlyGrayCMYK", 18, 18}, {"*ZKColorMode", -1, 19},
      {"*ZKSubstColors", -1, 23}, {"*ZKHPBlack", -1, 24},     {"*ZKSimulationBidi", -1, -1},
      // Same byte sum as *ZKSimulation, other text.
      {"*ZKSimulatoin", -1, -1},  {"", -1, -1},               {nullptr, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword ? c.keyword : "(null)");
    EXPECT_EQ(ExpertColorKeywords::findPrismarKeywordIdx(c.keyword), c.expert);
    EXPECT_EQ(ExpertColorKeywords::getPrismarKeywordIdx(c.keyword), c.full);
  }
  EXPECT_EQ(ExpertColorKeywords::hashFunction("*ZKSimulatoin"), ExpertColorKeywords::hashFunction("*ZKSimulation"));
  // As a signed char, 0xff is -1; a sum of -1 held in 32 unsigned bits reads 0xffffffff.
  EXPECT_EQ(ExpertColorKeywords::hashFunction("\xff"), 0xffffffffu);  // signed bytes
}

// The suffix counts only when something comes before it: "xBidi" passes but "Bidi" alone does not.
// The match is case-sensitive, and null gives false.
TEST(PrismarKeywords, BidiSuffix) {
  EXPECT_FALSE(isBidiKeyword("Bidi"));
  EXPECT_TRUE(isBidiKeyword("*ZKSimulationBidi"));
  EXPECT_TRUE(isBidiKeyword("xBidi"));
  EXPECT_FALSE(isBidiKeyword("*ZKSimulationBIDI"));
  EXPECT_FALSE(isBidiKeyword(nullptr));
}

// gtest builds a new fixture for each test, so each test gets its own model parsed from
// StandardPPD and may change controls freely.
class PrismarItemsTest : public ::testing::Test {
 protected:
  PrismarItemsTest() : model(StandardPPD()) {}
  TestModel model;
};

// The expert list takes only options in the expert range of the keyword table, and each item's
// index is that keyword's table position. The pane list takes the other color options, and its
// items report index -1.
TEST_F(PrismarItemsTest, ExpertAndPaneListsTakeTheirOwnOptions) {
  PrismarPPDItemList expert(model.get(), true, nullptr);
  EXPECT_TRUE(expert.isValid());
  EXPECT_EQ(expert.getPrismarErr(), 0u);
  EXPECT_EQ(Keywords(expert), (std::vector<std::string>{"*ZKRGBOverride#1", "*ZKSimulation#3", "*ZKSimSpeed#6",
                                                         "*ZKOutProfile#4"}));
  // Popups first, then booleans, each in PPD order; no color mode.
  PrismarPaneItemList pane(model.get());
  EXPECT_TRUE(pane.isValid());
  EXPECT_EQ(Keywords(pane), (std::vector<std::string>{"*ZKBrightness#-1", "*ZKImageSmooth#-1",
                                                       "*ZKSeparations#-1", "*ZKCompOverprint#-1"}));
}

// A model without the color group gives error 6, and so does one with only the pane's options and
// the color mode. A null model gives error 2 and no control list at all, so callers must check
// getPPDControlList for null.
TEST_F(PrismarItemsTest, ListsWithoutTheColorGroup) {
  TestModel other(ColorHead("TPOther") + ColorMode());
  PrismarPPDItemList noGroup(other.get(), true, nullptr);
  EXPECT_FALSE(noGroup.isValid());
  EXPECT_EQ(noGroup.getPrismarErr(), 6u);
  PrismarPPDItemList noModel(nullptr, true, nullptr);
  EXPECT_FALSE(noModel.isValid());
  EXPECT_EQ(noModel.getPPDControlList(), nullptr);
  EXPECT_EQ(noModel.getPrismarErr(), 2u);
  // Only the pane's own options: no expert item.
  TestModel paneOnly(ColorHead() + ColorMode() + BooleanOption("ZKSeparations", "Combine"));
  PrismarPPDItemList none(paneOnly.get(), true, nullptr);
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(none.getPrismarErr(), 6u);
}

// Values are 1-based: 1 is the first choice (SWOP), and 0 means not found. The keyword lookup is
// case-sensitive, so "euro" gives 0. getNthItemName(4) is null for three choices, and so is
// getNthKeyword(0). setDefaultValue returns the default's value, 1.
TEST_F(PrismarItemsTest, PopupItemValuesNamesAndKeywords) {
  PrismarPPDItemList expert(model.get(), true, nullptr);
  PrismarItem* sim = expert.findByKeyword("*ZKSimulation");
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(expert.findByItemName("CMYK Simulation"), sim);
  EXPECT_EQ(sim->getValue(), 1u);
  EXPECT_EQ(sim->getValueByKeyword("EURO"), 3u);
  EXPECT_EQ(sim->getValueByKeyword("euro"), 0u);
  EXPECT_EQ(sim->getValueByKeyword("MISSING"), 0u);
  sim->setValue(3);
  EXPECT_STREQ(sim->getValueKeyword(), "EURO");
  char name[256];
  EXPECT_STREQ(sim->getValueItemName(name), "Euroscale");
  EXPECT_STREQ(name, "Euroscale");
  EXPECT_EQ(sim->getNthItemName(4), nullptr);
  EXPECT_EQ(sim->getNthKeyword(0), nullptr);
  EXPECT_EQ(sim->setDefaultValue(), 1u);
  EXPECT_TRUE(expert.setToDefaults());

  // The summary hands out new CFStrings that the caller releases. After setFeatureDisabled it
  // still reports the title and the current choice, with enabled false.
  CFStringRef title = nullptr;
  CFStringRef value = nullptr;
  bool enabled = false;
  sim->setFeatureDisabled();
  ASSERT_TRUE(sim->getFeatureSummaryInfo(title, value, enabled));
  EXPECT_EQ(Text(title), "CMYK Simulation");
  EXPECT_EQ(Text(value), "SWOP Coated");
  EXPECT_FALSE(enabled);
  CFRelease(title);
  CFRelease(value);
  sim->SetRefCon(11, 7);
  sim->SetRefCon(12, 9);
  EXPECT_EQ(sim->GetRefCon(11), 7u);
  EXPECT_EQ(sim->GetRefCon(12), 0u);
}

// getIndKeyword copies the nth choice's keyword into the buffer and returns its length. For n = 0,
// for n past the last choice and for a null item it writes an empty string and returns 0. The
// buffer starts as "stale" to prove it is always overwritten.
TEST_F(PrismarItemsTest, IndexedOptionKeywordAndItsLength) {
  PrismarPPDItemList expert(model.get(), true, nullptr);
  PrismarItem* sim = expert.findByKeyword("*ZKSimulation");
  ASSERT_NE(sim, nullptr);
  struct Case {
    int n;
    const char* keyword;
  } const cases[] = {{1, "SWOP"}, {2, "NONE"}, {3, "EURO"}, {0, ""}, {4, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    char buffer[256] = "stale";
    EXPECT_EQ(static_cast<int>(std::strlen(c.keyword)), UI_PrismarDialogBase::getIndKeyword(sim, buffer, c.n));
    EXPECT_STREQ(c.keyword, buffer);
  }
  char buffer[256] = "stale";
  EXPECT_EQ(0, UI_PrismarDialogBase::getIndKeyword(nullptr, buffer, 1));
  EXPECT_STREQ("", buffer);
}

// A boolean item lists its names false first, at 0 and 1; index 2 is null. The keyword iteration
// yields only the item's own keyword, once. Setting 5 reads back as 1.
TEST_F(PrismarItemsTest, BooleanItemHasTwoNamesFalseFirst) {
  PrismarPaneItemList pane(model.get());
  PrismarItem* sep = pane.findByKeyword("*ZKSeparations");
  ASSERT_NE(sep, nullptr);
  std::vector<std::string> names;
  for (char const* n = sep->getFirstItem(); n; n = sep->getNextItem()) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"Off", "On"}));
  EXPECT_STREQ(sep->getNthItemName(0), "Off");
  EXPECT_STREQ(sep->getNthItemName(1), "On");
  EXPECT_EQ(sep->getNthItemName(2), nullptr);
  char keyword[256];
  EXPECT_STREQ(sep->getFirstKeyword(keyword, nullptr), "*ZKSeparations");
  EXPECT_EQ(sep->getNextKeyword(keyword, nullptr), nullptr);
  sep->setValue(5);
  EXPECT_EQ(sep->getValue(), 1u);
}

// The measure-then-write protocol: a null buffer returns the negative size needed. For this item a
// buffer one byte short returns the positive size and writes nothing. The buffer has 8 spare '#'
// bytes so that any write past the given length would show. For example, a 120-byte block measures
// -120, a 119-byte buffer returns 120 and leaves the '#' fill, and a 120-byte buffer returns 120.
TEST_F(PrismarItemsTest, FeaturePostScriptMeasuresThenWrites) {
  PrismarPPDItemList expert(model.get(), true, nullptr);
  PrismarItem* sim = expert.findByKeyword("*ZKSimulation");
  long size = sim->getFeaturePostScript(nullptr, 0);
  ASSERT_LT(size, 0);
  std::string buffer(static_cast<size_t>(-size) + 8, '#');
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&buffer[0]);
  // Too short: the positive size, nothing written.
  EXPECT_EQ(sim->getFeaturePostScript(bytes, static_cast<int>(-size - 1)), -size);
  EXPECT_EQ(buffer, std::string(buffer.size(), '#'));
  EXPECT_EQ(sim->getFeaturePostScript(bytes, static_cast<int>(-size)), -size);
  std::string block = buffer.substr(0, static_cast<size_t>(-size));
  EXPECT_EQ(block.find("%%BeginFeature: *ZKSimulation SWOP"), 0u);
  EXPECT_NE(block.find("%%EndFeature"), std::string::npos);
}

// restoreSettings is false until a snapshot exists; after saveSettings it puts back the saved
// value, 2. A PrismarSettings snapshot holds records tied to the old list's items, so restoring it
// onto a rebuilt list reports true but leaves the choice at 3.
TEST_F(PrismarItemsTest, SnapshotRestoresOnlyItsOwnItems) {
  std::unique_ptr<PrismarPPDItemList> expert(new PrismarPPDItemList(model.get(), true, nullptr));
  PrismarItem* sim = expert->findByKeyword("*ZKSimulation");
  sim->setValue(2);
  EXPECT_FALSE(expert->restoreSettings());  // no snapshot yet
  ASSERT_TRUE(expert->saveSettings());
  sim->setValue(3);
  EXPECT_TRUE(expert->restoreSettings());
  EXPECT_EQ(sim->getValue(), 2u);

  // A list rebuilt on the same controls does not take the old records.
  PrismarSettings snapshot(expert.get());
  sim->setValue(3);
  PrismarPPDItemList rebuilt(model.get(), true, nullptr);
  EXPECT_TRUE(snapshot.restore(&rebuilt));
  EXPECT_EQ(rebuilt.findByKeyword("*ZKSimulation")->getValue(), 3u);
  // setPPD on a list already built returns false, and the count stays at the four expert items.
  EXPECT_FALSE(expert->setPPD(model.get()));  // built once: no second copy of every item
  EXPECT_EQ(expert->count(), 4);
}

// ------------------------------------------------------- run-time popups

TEST_F(PrismarItemsTest, RunTimePopupInARollDownAndAsAnOrphan) {
  // The default keyword "B" selects the second item, so the value is 2. The popup joins both the
  // model's controls and its roll-down group but not the keyword index. A group name that does not
  // exist still gives a popup, with no parent, plus one error entry. A null group gives no popup,
  // and the items stay with the caller, hence the deletes.
  PointerList items = Items({{"A", "Alpha"}, {"B", "Beta"}});
  PPDXPopupControl* popup = model->PPDCreatePopupMenu("TPPrismar", "*XJNewBidi", "New", items, new CString("B"));
  ASSERT_NE(popup, nullptr);
  PPDXRollDown* group = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("TPPrismar", true));
  EXPECT_EQ(popup->GetParent(), group);
  EXPECT_EQ(group->Controls()->FindPopup("*XJNewBidi", true), popup);
  EXPECT_EQ(popup->GetValue(), 2);
  CNTL_TYPE kind = kUnknownControl;
  EXPECT_EQ(model->GetControls()->Find("*XJNewBidi", kind, true), popup);
  EXPECT_EQ(model->GetKeywordIndex()->Lookup("*XJNewBidi"), nullptr);

  // The error list can be null before the first error, so the count starts from 0.
  UInt32 errors = model->GetErrors() ? model->GetErrors()->Count() : 0;
  PointerList more = Items({{"X", "X"}});
  PPDXPopupControl* orphan = model->PPDCreatePopupMenu("NoSuchGroup", "*XJOrphan", "Orphan", more, new CString("X"));
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->GetParent(), nullptr);
  ASSERT_NE(model->GetErrors(), nullptr);
  EXPECT_EQ(model->GetErrors()->Count(), errors + 1);  // kPPDXErrorControlWithoutRollDown, not fatal

  PointerList unused = Items({{"Y", "Y"}});
  EXPECT_EQ(model->PPDCreatePopupMenu(nullptr, "*XJNone", "None", unused, nullptr), nullptr);
  for (PointerListItr it = unused.Begin(); it != unused.End(); ++it) delete static_cast<_PopupItem*>(*it);
}

// Reconcile replaces the items and the name and keeps the current choice by its keyword at its new
// place: C moves from 3 to 1. When the chosen keyword is gone, the new default, D at position 2,
// is taken. A boolean of that keyword or an unknown keyword gives false, and those items stay with
// the caller.
TEST_F(PrismarItemsTest, ReconcileKeepsTheChoiceOrFallsBackToTheDefault) {
  PointerList items = Items({{"A", "Alpha"}, {"B", "Beta"}, {"C", "Gamma"}});
  PPDXPopupControl* popup = model->PPDCreatePopupMenu("TPPrismar", "*XJRecBidi", "Rec", items, new CString("A"));
  ASSERT_NE(popup, nullptr);
  popup->SetValue(3);

  PointerList kept = Items({{"C", "Gamma"}, {"A", "Alpha"}});
  ASSERT_TRUE(model->PPDReconcilePopupMenu("*XJRecBidi", "Renamed", kept, new CString("A")));
  EXPECT_EQ(popup->GetValue(), 1);  // C, now first
  EXPECT_STREQ(popup->UserName(), "Renamed");

  PointerList gone = Items({{"A", "Alpha"}, {"D", "Delta"}});
  ASSERT_TRUE(model->PPDReconcilePopupMenu("*XJRecBidi", "Renamed", gone, new CString("D")));
  EXPECT_EQ(popup->GetValue(), 2);  // the default

  // A boolean of that keyword: false, the items stay the caller's.
  PointerList other = Items({{"On", "On"}});
  EXPECT_FALSE(model->PPDReconcilePopupMenu("*ZKSeparations", "Sep", other, nullptr));
  EXPECT_FALSE(model->PPDReconcilePopupMenu("*XJMissing", "Missing", other, nullptr));
  for (PointerListItr it = other.Begin(); it != other.End(); ++it) delete static_cast<_PopupItem*>(*it);
}

// ------------------------------------------------------------- two-way items

TEST_F(PrismarItemsTest, SpecialTwoWayItemWritesTheDynamicOptionBlock) {
  // For one of the special options, the block uses the keyword without "Bidi". The raw choice goes
  // on the %%BeginFeature line. In the PostScript string, parentheses and backslashes get a
  // backslash, and newline and carriage return become the octals \012 and \015. The call is
  // wrapped in "where ... if", so it runs only where the printer defines XJXsetDynamicOption.
  PointerList items = Items({{"Plain", "Plain"}, {"A(b)\\\nc\r", "Odd"}});
  PPDXPopupControl* popup =
      model->PPDCreatePopupMenu("TPPrismar", "*ZKSimulationBidi", "Simulation", items, new CString("A(b)\\\nc\r"));
  ASSERT_NE(popup, nullptr);
  PrismarBIDIItem item(popup);
  EXPECT_STREQ(item.getFeatureKeyword(), "*ZKSimulation");
  EXPECT_STREQ(item.getBidiFeatureKeyword(), "*ZKSimulationBidi");
  EXPECT_TRUE(item.isSpecialBidiKeyword());
  const std::string expected =
      "%%BeginFeature: *ZKSimulation A(b)\\\nc\r\n"
      " /XJXsetDynamicOption where\n"
      "        { pop (*ZKSimulation) (A\\(b\\)\\\\\\012c\\015) XJXsetDynamicOption } if\n"
      "%%EndFeature\n";
  long size = item.getFeaturePostScript(nullptr, 0);
  EXPECT_EQ(size, -static_cast<long>(expected.size()));
  std::string buffer(expected.size(), '#');
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&buffer[0]);
  // Unlike the PPD item, a too-short buffer here returns the same negative size as the measuring
  // call, and nothing is written.
  EXPECT_EQ(item.getFeaturePostScript(bytes, static_cast<int>(expected.size()) - 1), size);  // too short
  EXPECT_EQ(buffer, std::string(expected.size(), '#'));
  EXPECT_EQ(item.getFeaturePostScript(bytes, static_cast<int>(expected.size())), -size);
  EXPECT_EQ(buffer, expected);

  // Not one of the four special options: the popup's own feature block.
  PointerList plain = Items({{"FAST", "Quick"}});
  _PopupItem* fast = static_cast<_PopupItem*>(*plain.Begin());
  const std::string code = "<</ZKSimSpeed 0>> setpagedevice";
  fast->code = static_cast<unsigned char*>(malloc(code.size()));
  std::memcpy(fast->code, code.data(), code.size());
  fast->codeLength = static_cast<SInt32>(code.size());
  PPDXPopupControl* speed = model->PPDCreatePopupMenu("TPPrismar", "*ZKSimSpeedBidi", "Speed", plain, new CString("FAST"));
  PrismarBIDIItem speedItem(speed);
  EXPECT_FALSE(speedItem.isSpecialBidiKeyword());
  long own = speedItem.getFeaturePostScript(nullptr, 0);
  ASSERT_LT(own, 0);
  std::string block(static_cast<size_t>(-own), '#');
  EXPECT_EQ(speedItem.getFeaturePostScript(reinterpret_cast<unsigned char*>(&block[0]), static_cast<int>(-own)), -own);
  EXPECT_EQ(0u, block.find("%%BeginFeature: *ZKSimSpeedBidi FAST"));
  EXPECT_NE(std::string::npos, block.find(code));
  EXPECT_EQ(std::string::npos, block.find("XJXsetDynamicOption"));
  EXPECT_EQ(block.size() - std::strlen("%%EndFeature\n"), block.rfind("%%EndFeature\n"));
}

// A list built without a model is invalid and has no controls to index. Keyword strips a trailing
// "Bidi": "Bidi" alone leaves an empty string, and null gives an empty string, not null.
TEST(PrismarBidiList, KeywordDropsTheSuffix) {
  PrismarBIDIItemList list(nullptr, nullptr, nullptr, false);
  EXPECT_FALSE(list.isValid());
  EXPECT_STREQ(list.Keyword("*ZKOutProfileBidi"), "*ZKOutProfile");
  EXPECT_STREQ(list.Keyword("*ZKOutProfile"), "*ZKOutProfile");
  EXPECT_STREQ(list.Keyword("Bidi"), "");
  EXPECT_STREQ(list.Keyword(nullptr), "");
  EXPECT_EQ(list.getIndexPPDControl(1), nullptr);
}

}  // namespace
