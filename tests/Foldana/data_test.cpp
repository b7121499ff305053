// The booklet data: the shown options, output, units and summary.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FoldanaData.h"
#include "JobTicket.h"
#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "ZKIJobTicket.h"
#include "foldana_support.h"

using namespace foldana_test;

namespace {

// Builds n range options keyed ZKBookOpt1 to ZKBookOptn. Each runs 0 to 100 in steps of 1, has a
// default equal to its index and is flagged WithConvUnits as well as Command. For example,
// Flagged(3) gives defaults 1, 2 and 3.
std::string Flagged(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    std::string k = "ZKBookOpt" + std::to_string(i);
    t += RangeOption(k, "Option " + std::to_string(i), "0;100;1;" + std::to_string(i), "Command|WithConvUnits");
  }
  return t;
}

// Collects the keywords of the filled slots in slot order and skips the empty ones, so a test can
// compare the whole shown list at once.
std::vector<std::string> SlotKeywords(const FoldanaData& data) {
  std::vector<std::string> out;
  for (int i = 0; i < kFoldanaMaxOptions; ++i)
    if (data.Slot(i)) out.push_back(data.Slot(i)->Keyword());
  return out;
}

// One summary row, as plain text.
struct Line {
  std::string title;
  std::string value;
};

// Walks the summary one call at a time. A call returning true must leave more set and yields a
// row. The first false return must clear more and ends the walk. The 20-call guard stops a walk
// that never ends from hanging the test.
std::vector<Line> Summary(FoldanaData& data) {
  std::vector<Line> lines;
  for (int guard = 0; guard < 20; ++guard) {
    // Fresh strings each round, so a row never carries text over from the previous call.
    Owned<CFMutableStringRef> title(CFStringCreateMutable(kCFAllocatorDefault, 0));
    Owned<CFMutableStringRef> value(CFStringCreateMutable(kCFAllocatorDefault, 0));
    bool more = true;
    if (!data.GetSummaryLine(title, value, more)) {
      EXPECT_FALSE(more);
      break;
    }
    EXPECT_TRUE(more);
    lines.push_back({Text(title), Text(value)});
  }
  return lines;
}

}  // namespace

// With the margin option present, it alone is shown even though two flagged options exist. Units
// start as millimetres, and nothing counts as restored before a restore.
TEST(FoldanaDataOptions, MarginWinsOverFlaggedOptions) {
  TestModel model(PPDHead() + Flagged(2) + MarginOption());
  FoldanaData data(*model);
  ASSERT_TRUE(data.IsInitialized());
  ASSERT_NE(nullptr, data.MarginControl());
  EXPECT_STREQ("*ZKBookMargin", data.MarginControl()->Keyword());
  EXPECT_EQ(std::vector<std::string>{"*ZKBookMargin"}, SlotKeywords(data));
  EXPECT_EQ(1, data.SlotCount());
  EXPECT_EQ(kFoldanaUnitsMillimetres, data.Units());
  EXPECT_FALSE(data.UnitsRestored());
}

// The unflagged ZKPlain is skipped. Of eight flagged options, only the first six in PPD order fill
// slots. Slot 6 and slot -1 lie outside the slots and give null.
TEST(FoldanaDataOptions, FirstSixFlaggedOptionsInPPDOrder) {
  TestModel model(PPDHead() + RangeOption("ZKPlain", "Plain", "0;10;1;0") + Flagged(8));
  FoldanaData data(*model);
  ASSERT_TRUE(data.IsInitialized());
  EXPECT_EQ(nullptr, data.MarginControl());
  EXPECT_EQ((std::vector<std::string>{"*ZKBookOpt1", "*ZKBookOpt2", "*ZKBookOpt3", "*ZKBookOpt4", "*ZKBookOpt5",
                                      "*ZKBookOpt6"}),
            SlotKeywords(data));
  EXPECT_EQ(nullptr, data.Slot(6));
  EXPECT_EQ(nullptr, data.Slot(-1));
}

// Neither a range without booklet flags nor a PPD with only the units popup gives initialized
// data, and the slot count stays 0.
TEST(FoldanaDataOptions, NoBookletOptions) {
  TestModel unflagged(PPDHead() + RangeOption("ZKPlain", "Plain", "0;10;1;0"));
  EXPECT_FALSE(FoldanaData(*unflagged).IsInitialized());
  TestModel noRanges(PPDHead() + UnitOption("MM"));
  FoldanaData data(*noRanges);
  EXPECT_FALSE(data.IsInitialized());
  EXPECT_EQ(0, data.SlotCount());
}

// The data holds its own reference to the model, so dropping the test's reference leaves the
// margin control usable until the data is deleted.
TEST(FoldanaDataLifetime, KeepsTheModelWhileItLives) {
  TestModel model(PPDHead() + MarginOption());
  FoldanaData* data = new FoldanaData(*model);
  model.Drop();  // the pane gives up its model, e.g. after a failed sync
  ASSERT_NE(nullptr, data->MarginControl());
  data->MarginControl()->SetValue(20);
  EXPECT_EQ(20, data->MarginControl()->GetValue());
  delete data;  // the last reference: the model goes too
}

// Slot 1 is set to 42 and the units are switched to inches, yet the output still carries 42. The
// stored value stays in millimetres, and the units only change what is shown. Each of the three
// options writes one fragment at site 81, and the first keeps its default 1.
TEST(FoldanaDataOutput, FeatureCodeOfEveryShownOptionAtSite81) {
  TestModel model(PPDHead() + Flagged(3));
  FoldanaData data(*model);
  data.Slot(1)->SetValue(42);
  data.setUnitsIndex(kFoldanaUnitsInches);  // values stay millimetres

  TestSession session;
  PrintSettingsTicket settings(session);
  ZKIJobTicket ticket(&settings, CFSTR("ZKI.PSData.test"));
  ASSERT_TRUE(ticket.Valid());
  EXPECT_EQ(noErr, data.OutPostscriptData(ticket));
  std::vector<Fragment> fragments = FragmentsOf(ticket.Fragments());
  ASSERT_EQ(3u, fragments.size());
  for (const Fragment& f : fragments) EXPECT_EQ(81, f.site);
  EXPECT_NE(std::string::npos, fragments[0].bytes.find("%%BeginFeature: *ZKBookOpt1 1")) << fragments[0].bytes;
  EXPECT_NE(std::string::npos, fragments[1].bytes.find("<</ZKBookOpt2 42>> setpagedevice")) << fragments[1].bytes;

  // Output to a ticket built from null settings is expected to fail with -50.
  ZKIJobTicket invalid(nullptr, nullptr);
  EXPECT_EQ(-50, data.OutPostscriptData(invalid));
}

// A 400-character comment line in the feature code checks that output is not cut short. The
// fragment must exceed 400 bytes and still contain the default 10 substituted for the margin.
TEST(FoldanaDataOutput, LongFeatureCodeIsWrittenWhole) {
  std::string longCode(400, 'x');
  TestModel model(PPDHead() + "*%ZKIFlags *ZKBookMargin: \"Command\"\n*%ZKIGroup *ZKBookMargin: TPBooklet\n"
                              "*%ZKIRange *ZKBookMargin/Margin: (0;50;1;10) \"% " + longCode +
                  "\n<</ZKBookMargin <*ZKBookMargin>>> setpagedevice\"\n");
  FoldanaData data(*model);
  ASSERT_TRUE(data.IsInitialized());
  TestSession session;
  PrintSettingsTicket settings(session);
  ZKIJobTicket ticket(&settings, CFSTR("ZKI.PSData.test"));
  EXPECT_EQ(noErr, data.OutPostscriptData(ticket));
  std::vector<Fragment> fragments = FragmentsOf(ticket.Fragments());
  ASSERT_EQ(1u, fragments.size());
  EXPECT_GT(fragments[0].bytes.size(), 400u);
  EXPECT_NE(std::string::npos, fragments[0].bytes.find("<</ZKBookMargin 10>> setpagedevice"));
}

// Inches are stored as 2 under .UnitsKey. A fresh data object restored from the same settings
// comes back in inches and reports the units restored. A null key or null settings make save and
// restore return -1.
TEST(FoldanaDataSettings, UnitsUnderTheirKey) {
  TestModel model(PPDHead() + MarginOption());
  TestSession session;
  PrintSettingsTicket settings(session);
  FoldanaData data(*model);
  data.setUnitsIndex(kFoldanaUnitsInches);
  EXPECT_EQ(noErr, data.SaveNonPSSettings(&settings, CFSTR("com.zki.test")));
  long stored = 0;
  EXPECT_EQ(noErr, settings.GetInt(CFSTR(".UnitsKey"), stored));
  EXPECT_EQ(2, stored);

  FoldanaData restored(*model);
  EXPECT_EQ(noErr, restored.RestoreNonPSSettings(&settings));
  EXPECT_TRUE(restored.UnitsRestored());
  EXPECT_EQ(kFoldanaUnitsInches, restored.Units());

  EXPECT_EQ(-1, data.SaveNonPSSettings(&settings, nullptr));
  EXPECT_EQ(-1, data.SaveNonPSSettings(nullptr, CFSTR("com.zki.test")));
  EXPECT_EQ(-1, data.RestoreNonPSSettings(nullptr));
}

TEST(FoldanaDataSettings, StoredUnitsOutsideMillimetresAndInchesAreRefused) {
  TestModel model(PPDHead() + MarginOption());
  // Stored values 0, 3, 5 and -1 are ignored. Restore still returns noErr but keeps the units the
  // data already had (inches here) and does not report them restored.
  for (long stored : {0L, 3L, 5L, -1L}) {
    SCOPED_TRACE(stored);
    TestSession session;
    PrintSettingsTicket settings(session);
    ASSERT_EQ(noErr, settings.Set(CFSTR("com.zki.test"), CFSTR(".UnitsKey"), stored, false));
    FoldanaData data(*model);
    data.setUnitsIndex(kFoldanaUnitsInches);
    EXPECT_EQ(noErr, data.RestoreNonPSSettings(&settings));
    EXPECT_EQ(kFoldanaUnitsInches, data.Units());
    EXPECT_FALSE(data.UnitsRestored());
  }
  // Nothing stored: not restored, units as they were.
  TestSession session;
  PrintSettingsTicket settings(session);
  FoldanaData data(*model);
  EXPECT_EQ(noErr, data.RestoreNonPSSettings(&settings));
  EXPECT_FALSE(data.UnitsRestored());
  EXPECT_EQ(kFoldanaUnitsMillimetres, data.Units());

  // Indexes 3 and 0 leave millimetres in place, so only the two known indexes change the units.
  data.setUnitsIndex(3);
  data.setUnitsIndex(0);
  EXPECT_EQ(kFoldanaUnitsMillimetres, data.Units());
}

TEST(FoldanaDataSummary, OneLinePerShownOptionInTheShownUnits) {
  // Loads the bundle, which supplies the units names. A margin of 20 mm shows as 20 / 25.4 =
  // 0.787, rounded to " 0.79" and padded with a leading space, followed by two spaces and the
  // units name.
  FoldanaBundle();
  TestModel model(PPDHead() + MarginOption());
  FoldanaData data(*model);
  data.MarginControl()->SetValue(20);

  data.setUnitsIndex(kFoldanaUnitsInches);
  std::vector<Line> lines = Summary(data);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("Booklet Margin", lines[0].title);
  EXPECT_EQ(" 0.79  Inches", lines[0].value);

  // The walk starts over after its end.
  data.setUnitsIndex(kFoldanaUnitsMillimetres);
  // Same data and same single row, now showing the stored 20 unconverted with two decimals.
  lines = Summary(data);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("20.00  mm", lines[0].value);

  // Three flagged options give three rows in slot order.
  TestModel flagged(PPDHead() + Flagged(3));
  FoldanaData three(*flagged);
  lines = Summary(three);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("Option 3", lines[2].title);
  EXPECT_EQ(" 3.00  mm", lines[2].value);
}

TEST(FoldanaDataSummary, UnitsNames) {
  FoldanaBundle();
  TestModel model(PPDHead() + MarginOption());
  FoldanaData data(*model);
  // unitsString hands back a string that Owned releases. It reads "mm" for millimetres and
  // "Inches" for inches.
  Owned<CFStringRef> mm(data.unitsString());
  EXPECT_EQ("mm", Text(mm));
  data.setUnitsIndex(kFoldanaUnitsInches);
  Owned<CFStringRef> inches(data.unitsString());
  EXPECT_EQ("Inches", Text(inches));
}
