// The PPD item wrappers and their lists.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PPDItemWrappers.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "foldana_support.h"

using namespace foldana_test;

namespace {

// The group keyword that every option of the paper-source roll-down is placed in.
const char* kPaper = "TPPaperSource";

// Five options share the group: PageSize defaulting to its second choice, Letter; a boolean duplex
// defaulting to True; InputSlot; an optional density range; and MediaType. The tests read the
// density as 0 to 100 in steps of 5 with a default of 50. `extra` is appended last, and
// withRange=false drops the range option for the lists that refuse it.
std::string PaperSourcePPD(const std::string& extra = std::string(), bool withRange = true) {
  return PPDHead() +
         PopupOption("PageSize", "Page Size", {"A4/A4", "Letter/US Letter", "A3/A3"}, kPaper, "Letter") +
         BooleanOption("ZKDuplex", "Both Sides", kPaper, "True") +
         PopupOption("InputSlot", "Paper Tray", {"Tray1/Tray 1", "Tray2/Tray 2"}, kPaper) +
         (withRange ? RangeOption("ZKDensity", "Print Density", "0;100;5;50", "Command", kPaper) : std::string()) +
         PopupOption("ZKMediaType", "Media Type", {"Plain/Plain Paper", "Heavy/Heavy Paper"}, kPaper) + extra;
}

// Returns the model's control for a starred keyword such as "*PageSize". The tests wrap the result
// according to the kind of option they built.
PPDXControl* Control(TestModel& model, const char* keyword) {
  CNTL_TYPE kind = kUnknownControl;
  return model->GetControls()->Find(keyword, kind, true);
}

// Walks the list through first() and getNext(), writing "<null>" for a missing keyword so that a
// vector mismatch still shows which position differs.
std::vector<std::string> Keywords(PPDItemList& list) {
  std::vector<std::string> out;
  for (PPDItem* item = list.first(); item; item = static_cast<PPDItem*>(item->getNext()))
    out.push_back(item->getFeatureKeyword() ? item->getFeatureKeyword() : "<null>");
  return out;
}

}  // namespace

TEST(FoldanaItemList, WrapsEveryOptionOfThePaperSourceRollDown) {
  // The extra boolean sits in another group (TPBooklet), so it must not appear among the five
  // wrapped options.
  TestModel model(PaperSourcePPD(BooleanOption("ZKElsewhere", "Elsewhere", "TPBooklet")));
  FoldanaPPDItemList list(model.get(), true);
  ASSERT_TRUE(list.isValid());
  EXPECT_EQ((std::vector<std::string>{"*PageSize", "*ZKDuplex", "*InputSlot", "*ZKDensity", "*ZKMediaType"}),
            Keywords(list));

  // index() counts from 0, so index 3 is the fourth wrapped option, the density range.
  EXPECT_EQ(list.index(3), list.findByKeyword("*ZKDensity"));
  EXPECT_EQ(list.index(1), list.findByItemName("Both Sides"));
  EXPECT_FALSE(list.featureIsAvailable("*ZKElsewhere"));
  // A prefix of a keyword does not match.
  EXPECT_EQ(nullptr, list.findByKeyword("*ZKDens"));  // exact comparison

  // Walking the list with its own cursor.
  int n = 0;
  // getFirstFeature resets the list's own cursor and getNextFeature advances it until it returns
  // null.
  for (PPDItem* item = list.getFirstFeature(); item; item = list.getNextFeature()) ++n;
  EXPECT_EQ(5, n);

  // Back to the defaults after changing every kind.
  list.findByKeyword("*PageSize")->setValue(3);
  list.findByKeyword("*ZKDuplex")->setValue(0);
  list.findByKeyword("*ZKDensity")->setValue(85);
  EXPECT_TRUE(list.setToDefaults());
  EXPECT_EQ(2, list.findByKeyword("*PageSize")->getValue());
  EXPECT_EQ(1, list.findByKeyword("*ZKDuplex")->getValue());
  EXPECT_EQ(50, list.findByKeyword("*ZKDensity")->getValue());
}

TEST(FoldanaItemList, RebuildStartsFromAnEmptyList) {
  TestModel model(PaperSourcePPD());
  FoldanaPPDItemList list(model.get(), true);
  ASSERT_EQ(5, list.count());
  // Rebuilding and re-initializing must not append a second copy, so the count stays at 5 rather
  // than 10.
  EXPECT_TRUE(list.rebuildFeatureList());
  EXPECT_EQ(5, list.count());
  EXPECT_TRUE(list.initialize());
  EXPECT_EQ(5, list.count());

  // Clearing the PPD empties the list, and a rebuild without a PPD fails and leaves the list
  // invalid.
  list.setPPD(nullptr);
  EXPECT_EQ(0, list.count());
  EXPECT_EQ(nullptr, list.getFirstFeature());
  EXPECT_FALSE(list.rebuildFeatureList());
  EXPECT_FALSE(list.isValid());
}

TEST(FoldanaItemList, RefusesGroupsItCannotWrap) {
  // A job note in the group makes the list fail and leaves it empty.
  TestModel withNote(PaperSourcePPD(JobNoteOption("Notes1", kPaper)));
  // A job note cannot be wrapped, so the whole list is refused and left empty rather than half
  // filled.
  FoldanaPPDItemList noted(withNote.get(), true);
  EXPECT_FALSE(noted.isValid());
  EXPECT_EQ(0, noted.count());

  // No paper-source group at all, or the group only a plain group.
  TestModel none(PPDHead() + MarginOption());
  FoldanaPPDItemList empty(none.get(), true);
  EXPECT_FALSE(empty.isValid());

  // Not initialized now: nothing is read.
  TestModel model(PaperSourcePPD());
  // Passing false for initialization means construction reads nothing, so the list is both invalid
  // and empty.
  FoldanaPPDItemList later(model.get(), false);
  EXPECT_FALSE(later.isValid());
  EXPECT_EQ(0, later.count());
}

TEST(QuilboItemList, KeepsTheThreePaperSourceOptions) {
  // The other options of the group are walked but not kept.
  TestModel model(PaperSourcePPD(PopupOption("ZKStaple", "Staple", {"None/None"}, kPaper), false));
  QuilboPPDItemList list(model.get(), true, nullptr);
  ASSERT_TRUE(list.isValid());
  EXPECT_EQ((std::vector<std::string>{"*PageSize", "*InputSlot", "*ZKMediaType"}), Keywords(list));
  // Each accessor returns the kept item for its own keyword, independent of list order.
  EXPECT_STREQ("*PageSize", list.pageSizeItem()->getFeatureKeyword());
  EXPECT_STREQ("*InputSlot", list.inputSlotItem()->getFeatureKeyword());
  EXPECT_STREQ("*ZKMediaType", list.mediaTypeItem()->getFeatureKeyword());
  EXPECT_TRUE(list.pageSizeItem()->isNamedItem());

  EXPECT_TRUE(list.rebuildFeatureList());
  EXPECT_EQ(3, list.count());
}

TEST(QuilboItemList, FailsWithoutAllThreeOrWithAnotherKind) {
  // MediaType is missing, so the list is invalid and its accessor returns null.
  TestModel missing(PPDHead() + PopupOption("PageSize", "Page Size", {"A4/A4"}, kPaper) +
                    PopupOption("InputSlot", "Paper Tray", {"Tray1/Tray 1"}, kPaper));
  QuilboPPDItemList partial(missing.get(), true, nullptr);
  EXPECT_FALSE(partial.isValid());
  EXPECT_EQ(nullptr, partial.mediaTypeItem());

  // Range options do not belong in the mixed-media group.
  TestModel other(PaperSourcePPD());
  // The only difference from the PPD above is the density range, and that alone makes the list
  // fail and stay empty.
  QuilboPPDItemList refused(other.get(), true, nullptr);
  EXPECT_FALSE(refused.isValid());
  EXPECT_EQ(0, refused.count());
}

TEST(PopupItem, ChoicesByPositionAndKeyword) {
  TestModel model(PaperSourcePPD());
  PopupControlItem item(Control(model, "*PageSize"));
  // Choices count from 1. Positions 0 and past the last one give null, and an unknown or null
  // keyword gives value 0.
  EXPECT_EQ(2, item.getValue());
  EXPECT_EQ(2, item.getDefaultValue());
  EXPECT_EQ(3, item.itemCount());
  EXPECT_STREQ("Page Size", item.getFeatureDisplayName());
  EXPECT_STREQ("US Letter", item.getNthItemName(2));
  EXPECT_EQ(nullptr, item.getNthItemName(4));
  EXPECT_EQ(nullptr, item.getNthItemName(0));
  EXPECT_STREQ("A3", item.getNthKeyword(3));
  EXPECT_STREQ("Letter", item.getValueKeyword());
  EXPECT_EQ(1, item.getValueByKeyword("A4"));
  EXPECT_EQ(0, item.getValueByKeyword("B5"));
  EXPECT_EQ(0, item.getValueByKeyword(nullptr));

  // Owned releases the copied keyword string. The summary strings are released by the test itself
  // because the caller receives them to own.
  Owned<CFStringRef> keyword(item.getValueKeywordCFString());
  EXPECT_EQ("Letter", Text(keyword));
  CFStringRef title = nullptr, value = nullptr;
  bool show = false;
  EXPECT_TRUE(item.getFeatureSummaryInfo(title, value, show));
  EXPECT_EQ("Page Size", Text(title));
  EXPECT_EQ("US Letter", Text(value));
  EXPECT_TRUE(show);
  CFRelease(title);
  CFRelease(value);

  item.setValue(3);
  EXPECT_STREQ("A3", item.getValueItemName(nullptr, 0));
  // After disabling, the summary still fills in the value but reports that it should not be shown.
  item.setFeatureDisabled();
  char t[32], v[32];
  EXPECT_TRUE(item.getFeatureSummaryInfo(t, sizeof t, v, sizeof v, show));
  EXPECT_FALSE(show);
  EXPECT_STREQ("A3", v);

  // A control of another kind gives an empty wrapper.
  PopupControlItem wrong(Control(model, "*ZKDensity"));
  EXPECT_EQ(nullptr, wrong.getPPDXControl());
  EXPECT_EQ(0, wrong.getValue());
  EXPECT_EQ(nullptr, wrong.getFirstItem());
  EXPECT_EQ(nullptr, wrong.getValueKeyword());
  EXPECT_EQ(0, wrong.getFeaturePostScript(nullptr, 0));
}

TEST(PopupItem, WalksLeaveThePopupsOwnCursorAlone) {
  TestModel model(PaperSourcePPD());
  // The wrapper and the popup keep separate walk positions, so neither value lookups nor the
  // wrapper's own first/next walk may move the popup's cursor.
  PPDXPopupControl* popup = static_cast<PPDXPopupControl*>(Control(model, "*PageSize"));
  PopupControlItem item(popup);

  // The popup's own walk is on its first option...
  ASSERT_STREQ("A4", (const char*)*popup->FirstItem()->keyword);
  // ...while the wrapper is asked things that walk the options.
  EXPECT_STREQ("Letter", item.getValueKeyword());
  EXPECT_EQ(3, item.getValueByKeyword("A3"));
  EXPECT_STREQ("A4", item.getFirstItem());
  EXPECT_STREQ("US Letter", item.getNextItem());
  // The popup's walk goes on where it was.
  _PopupItem* next = popup->NextItem();
  ASSERT_NE(nullptr, next);
  EXPECT_STREQ("Letter", (const char*)*next->keyword);

  // At the end of its walk it stays at the end.
  EXPECT_NE(nullptr, popup->NextItem());
  EXPECT_EQ(nullptr, popup->NextItem());
  EXPECT_STREQ("A3", item.getNthKeyword(3));
  EXPECT_EQ(nullptr, popup->NextItem());

  // The wrapper's own walk is not reset by the n-th lookups either.
  char keyword[16], name[16];
  // getFirstKeyword returns the keyword and also copies the choice's display name into `name`.
  EXPECT_STREQ("A4", item.getFirstKeyword(keyword, sizeof keyword, name, sizeof name));
  EXPECT_STREQ("A4", name);
  EXPECT_STREQ("US Letter", item.getNthItemName(2));
  EXPECT_EQ(1, item.getValueByKeyword("A4"));
  EXPECT_STREQ("Letter", item.getNextKeyword(keyword, sizeof keyword, name, sizeof name));
  EXPECT_STREQ("Letter", keyword);
  EXPECT_STREQ("US Letter", name);
  // Null buffers with size 0 still return the keyword, and the walk ends with null twice.
  EXPECT_STREQ("A3", item.getNextKeyword(nullptr, 0, nullptr, 0));
  EXPECT_EQ(nullptr, item.getNextKeyword(nullptr, 0, nullptr, 0));
  EXPECT_EQ(nullptr, item.getNextKeyword(nullptr, 0, nullptr, 0));
}

TEST(PPDItemCopies, AreCutToTheCallersBuffer) {
  TestModel model(PaperSourcePPD());
  PopupControlItem item(Control(model, "*PageSize"));
  char small[4];
  memset(small, 'x', sizeof small);
  char name[6];
  memset(name, 'x', sizeof name);
  // A buffer of size n receives at most n - 1 characters plus a terminator, while the return value
  // is always the full string. Size 3 gives "Le", size 4 gives "US " and size 5 gives "US L".
  EXPECT_STREQ("A4", item.getFirstKeyword(small, sizeof small, name, sizeof name));
  EXPECT_STREQ("A4", small);
  EXPECT_STREQ("A4", name);
  item.getNextKeyword(small, 3, name, 4);
  EXPECT_STREQ("Le", small);
  EXPECT_STREQ("US ", name);

  char value[5];
  EXPECT_STREQ("US Letter", item.getValueItemName(value, sizeof value));
  EXPECT_STREQ("US L", value);

  char title[5], shown[3];
  bool show = false;
  EXPECT_TRUE(item.getFeatureSummaryInfo(title, sizeof title, shown, sizeof shown, show));
  EXPECT_STREQ("Page", title);
  EXPECT_STREQ("US", shown);

  // Size 0 writes nothing at all.
  char untouched[2] = {'q', 'q'};
  // With size 0 not even the terminator is written.
  item.getValueItemName(untouched, 0);
  EXPECT_EQ('q', untouched[0]);
}

TEST(PPDItemPostScript, AsksForTheSizeThenWrites) {
  TestModel model(PaperSourcePPD());
  // Each case pairs a keyword with a factory for the wrapper class matching its option kind.
  struct Case {
    const char* keyword;
    PPDItem* (*make)(PPDXControl*);
  } cases[] = {
      {"*PageSize", [](PPDXControl* c) -> PPDItem* { return new PopupControlItem(c); }},
      {"*ZKDuplex", [](PPDXControl* c) -> PPDItem* { return new BooleanControlItem(c); }},
      {"*ZKDensity", [](PPDXControl* c) -> PPDItem* { return new RangeControlItem(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    PPDXControl* control = Control(model, c.keyword);
    std::unique_ptr<PPDItem> item(c.make(control));
    // The control's PostScript call with a null buffer reports the byte count. The wrapper reports
    // the same count negated when given no buffer.
    long needed = control->PostScript(nullptr);
    ASSERT_GT(needed, 0);
    EXPECT_EQ(-needed, item->getFeaturePostScript(nullptr, 0));

    // The buffer is prefilled with '#' and made 8 bytes larger, so any write into a buffer that is
    // too small would show in its first byte. The too-small call still returns the size needed.
    std::vector<unsigned char> buffer(needed + 8, '#');
    EXPECT_EQ(needed, item->getFeaturePostScript(buffer.data(), needed - 1));
    EXPECT_EQ('#', buffer[0]);  // too small: nothing written
    EXPECT_EQ(needed, item->getFeaturePostScript(buffer.data(), (long)buffer.size()));
    std::string text(buffer.begin(), buffer.begin() + needed);
    EXPECT_NE(std::string::npos, text.find(std::string("%%BeginFeature: ") + c.keyword)) << text;
  }
}

TEST(BooleanItem, FalseThenTrue) {
  TestModel model(PaperSourcePPD());
  BooleanControlItem item(Control(model, "*ZKDuplex"));
  // The boolean's value is 0 or 1 with choice names No and Yes. Its value keyword is the feature
  // keyword when true and null when false.
  EXPECT_EQ(1, item.getValue());
  EXPECT_EQ(1, item.getDefaultValue());
  EXPECT_EQ(2, item.itemCount());
  EXPECT_STREQ("No", item.getNthItemName(0));
  EXPECT_STREQ("Yes", item.getNthItemName(1));
  EXPECT_EQ(nullptr, item.getNthItemName(2));
  EXPECT_STREQ("Yes", item.getValueItemName(nullptr, 0));
  EXPECT_STREQ("*ZKDuplex", item.getValueKeyword());

  // A walk of the choices ends.
  EXPECT_STREQ("No", item.getFirstItem());
  EXPECT_STREQ("Yes", item.getNextItem());
  EXPECT_EQ(nullptr, item.getNextItem());

  char keyword[5];
  // The keyword is cut to 4 characters by the 5-byte buffer, and there is no second keyword to
  // walk to.
  EXPECT_STREQ("*ZKDuplex", item.getFirstKeyword(keyword, sizeof keyword, nullptr, 0));
  EXPECT_STREQ("*ZKD", keyword);
  EXPECT_EQ(nullptr, item.getNextKeyword(nullptr, 0, nullptr, 0));

  item.setValue(0);
  EXPECT_EQ(0, item.getValue());
  EXPECT_STREQ("No", item.getValueItemName(nullptr, 0));
  EXPECT_EQ(nullptr, item.getValueKeyword());
  // Any other value, including a negative one, reads back as 1.
  item.setValue(-7);
  EXPECT_EQ(1, item.getValue());
}

TEST(RangeItem, ValueGoesThroughTheRangeControl) {
  TestModel model(PaperSourcePPD());
  RangeControlItem item(Control(model, "*ZKDensity"));
  EXPECT_EQ(50, item.getValue());
  EXPECT_EQ(50, item.getDefaultValue());
  EXPECT_STREQ("Print Density", item.getFeatureDisplayName());
  EXPECT_STREQ("*ZKDensity", item.getFeatureKeyword());
  Owned<CFStringRef> name(item.getFeatureDisplayNameCFString());
  EXPECT_EQ("Print Density", Text(name));
  // Setting 130 reads back as 100, the top of the range, and 42 reads back as 40, a multiple of
  // the step of 5.
  item.setValue(130);
  EXPECT_EQ(100, item.getValue());  // clamped
  item.setValue(42);
  EXPECT_EQ(40, item.getValue());  // stepped
  // A range has no choices, so the walks, the count and the value's item name are all empty.
  EXPECT_EQ(nullptr, item.getFirstItem());
  EXPECT_EQ(nullptr, item.getFirstKeyword(nullptr, 0, nullptr, 0));
  EXPECT_EQ(0, item.itemCount());
  EXPECT_EQ(nullptr, item.getValueItemName(nullptr, 0));

  // Wrapping a popup as a range leaves the wrapper with no control. The CFString form of the
  // display name reports failure and sets its output to null. setValue on this empty wrapper is
  // only required to return.
  RangeControlItem wrong(Control(model, "*PageSize"));
  EXPECT_EQ(nullptr, wrong.getPPDXControl());
  EXPECT_EQ(0, wrong.getValue());
  EXPECT_EQ(nullptr, wrong.getFeatureDisplayName());
  EXPECT_EQ(nullptr, wrong.getFeatureDisplayNameCFString());
  CFStringRef none = CFSTR("x");
  EXPECT_FALSE(wrong.getFeatureDisplayName(none));
  EXPECT_EQ(nullptr, none);
  wrong.setValue(3);
}
