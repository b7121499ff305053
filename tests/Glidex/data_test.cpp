// The image-shift data: options found in the PPD, limits and units, entry
// clamping, the offsets in 1/100 point, the feature code written into the
// job ticket, the pane's own settings and the summary lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlidexData.h"
#include "JobTicket.h"
#include "ZKIJobTicket.h"
#include "glidex_support.h"

using namespace glidex_test;

namespace {

// Reads an offset back as UTF-8 text, as it is currently formatted.
std::string Offset(GlidexData& data, int index) { return Text(data.OffsetText(index)); }

void SetOffset(GlidexData& data, int index, const char* text) {
  // Owned releases the string once setOffsetString returns.
  Owned<CFStringRef> s(Str(text));
  data.setOffsetString(index, s);
}

// A job ticket on a fresh session, the way a sync makes one.
struct TicketFixture {
  // Members are built in declaration order: the session first, then the settings that wrap it,
  // then the ticket that points at the settings. Reordering them would hand an unbuilt object to a
  // constructor.
  TestSession session;
  PrintSettingsTicket settings{session.get()};
  ZKIJobTicket ticket{&settings, CFSTR("ZKI.PSData.test")};
};

}  // namespace

TEST(GlidexDataOptions, FindsTheRangeOptionsInTheGroupsInOrder) {
  struct Case {
    const char* name;
    std::string group;
    bool rollDown;
    bool present;
  } cases[] = {
      {"own group", "TPGlidex", true, true},
      {"finishing", "TPFinishing", true, true},
      {"layout", "TPLayout", true, true},
      {"other group", "TPOther", true, false},
      // A plain group is no roll-down: it carries no list of controls.
      {"plain group", "TPGlidex", false, false},
  };
  for (const Case& c : cases) {
    GlidexPPDOptions o;
    o.group = c.group;
    o.rollDown = c.rollDown;
    TestModel model(GlidexPPDText(o));
    GlidexData data(*model);
    EXPECT_EQ(c.present, data.ControlsPresent()) << c.name;
  }
}

TEST(GlidexDataOptions, PlainGroupOfTheFirstNameDoesNotHideALaterRollDown) {
  GlidexPPDOptions o;
  o.group = "TPLayout";
  // This extra group is a plain TPGlidex group with its own range option. The range options in the
  // TPLayout roll-down must still be found, and the test checks this through the front X maximum
  // of 36.
  o.extra = "*%ZKIGroupName TPGlidex/Plain: \"True\"\n"
            "*%ZKIFlags *ZKOther: \"Command\"\n*%ZKIGroup *ZKOther: TPGlidex\n"
            "*%ZKIRange *ZKOther/Other: (0;10;1;0) \"<*ZKOther> other\"\n";
  TestModel model(GlidexPPDText(o));
  GlidexData data(*model);
  EXPECT_TRUE(data.ControlsPresent());
  EXPECT_DOUBLE_EQ(36.0, data.GetMaxAtIndex(kGlidexFrontX));
}

TEST(GlidexDataOptions, MissingRangeOptionMeansNoControls) {
  GlidexPPDOptions o;
  o.ranges = false;
  TestModel model(GlidexPPDText(o));
  GlidexData data(*model);
  EXPECT_FALSE(data.ControlsPresent());
  // Limits of a model without the options are zero, not left undefined.
  EXPECT_EQ(0.0, data.GetMinAtIndex(kGlidexBackY));
  EXPECT_EQ(0.0, data.GetMaxAtIndex(kGlidexBackY));
  EXPECT_EQ(0.0, data.GetDefaultAtIndex(kGlidexBackY));
}

TEST(GlidexDataOptions, UnitsFlagAndLimitsComeFromThePPD) {
  struct Case {
    const char* unitDefault;
    bool unit;
    SInt32 units;
    const char* frontMin;
  } cases[] = {
      {"MM", true, kGlidexUnitsMillimetres, "-12.70"},  // -36 pt x 0.352777778
      {"Inches", true, kGlidexUnitsInches, "-0.50"},
      {"Points", true, kGlidexUnitsPoints, "-36.00"},
      {"Points", false, kGlidexUnitsPoints, "-36.00"},
  };
  for (const Case& c : cases) {
    GlidexPPDOptions o;
    o.unit = c.unit;
    o.unitDefault = c.unitDefault;
    TestModel model(GlidexPPDText(o));
    GlidexData data(*model);
    EXPECT_EQ(c.units, data.Units()) << c.unitDefault;
    EXPECT_EQ(c.units, data.DefaultUnits()) << c.unitDefault;
    EXPECT_EQ(c.frontMin, Text(data.RangeText(kGlidexFrontMin))) << c.unitDefault;
  }

  GlidexPPDOptions o;
  o.flagDefault = "False";
  // The four fields are minimum, maximum, increment and default, in hundredths of a point: -3599
  // becomes -35.99, 1801 becomes 18.01 and 250 becomes 2.5.
  o.range = "-3599;1801;1;250";
  TestModel model(GlidexPPDText(o));
  GlidexData data(*model);
  EXPECT_TRUE(data.FlagPresent());
  EXPECT_FALSE(data.Enabled());
  // Bounds and default are read in 1/100 point with their fractions.
  EXPECT_DOUBLE_EQ(-35.99, data.GetMinAtIndex(kGlidexFrontY));
  EXPECT_DOUBLE_EQ(18.01, data.GetMaxAtIndex(kGlidexFrontY));
  EXPECT_DOUBLE_EQ(2.5, data.GetDefaultAtIndex(kGlidexBackY));
  // Slots 6 and 7 report the range's minimum and maximum, and slot 8 reads as zero.
  EXPECT_DOUBLE_EQ(-35.99, data.GetDefaultAtIndex(6));
  EXPECT_DOUBLE_EQ(18.01, data.GetDefaultAtIndex(7));
  EXPECT_EQ(0.0, data.GetDefaultAtIndex(8));
  EXPECT_DOUBLE_EQ(1.0, data.GetIncrementAtIndex(kGlidexFrontX));
  data.setUnitsIndex(kGlidexUnitsInches);
  // The increment follows the units: 1 in points, 0.01 in inches and 0.1 in millimetres.
  EXPECT_DOUBLE_EQ(0.01, data.GetIncrementAtIndex(kGlidexFrontX));
  // In inches the minimum is -35.99 / 72, about -0.4999.
  EXPECT_NEAR(-35.99 * 0.013888889, data.GetMinAtIndex(kGlidexFrontY), 1e-12);
  data.setUnitsIndex(kGlidexUnitsMillimetres);
  EXPECT_DOUBLE_EQ(0.1, data.GetIncrementAtIndex(kGlidexFrontX));
  data.setUnitsIndex(0);
  // Indices 0 and 4 are ignored, so the units stay in millimetres.
  data.setUnitsIndex(4);
  EXPECT_EQ(kGlidexUnitsMillimetres, data.Units());
}

TEST(GlidexDataValues, ClampStringValue) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"12.345", "10.00"}, {"-12", "-10.00"}, {"3.14159", " 3.14"}, {"abc", " 0.00"}, {"", " 0.00"},
      // Past the largest double: beyond the limit, not "no number".
      {"1e999", "10.00"}, {"-1e999", "-10.00"},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> text(Str(c.text));
    // The arguments are the text, then the upper limit, then the lower limit. Results use two
    // decimals and are padded to five characters, so 3.14159 becomes " 3.14".
    Owned<CFStringRef> out(ClampStringValue(text, 10, -10));
    EXPECT_EQ(c.out, Text(out)) << c.text;
  }
  // A null text gives the same result as unreadable text: " 0.00".
  Owned<CFStringRef> none(ClampStringValue(nullptr, 10, -10));
  EXPECT_EQ(" 0.00", Text(none));
}

TEST(GlidexDataValues, OffsetsAreClampedIntoTheirLimits) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  GlidexData data(*model);
  // An offset that was never set reads as an unformatted "0".
  EXPECT_EQ("0", Offset(data, kGlidexFrontX));
  SetOffset(data, kGlidexFrontX, "99");
  SetOffset(data, kGlidexFrontY, "-40");
  SetOffset(data, kGlidexBackX, "1.234");
  EXPECT_EQ("36.00", Offset(data, kGlidexFrontX));
  EXPECT_EQ("-36.00", Offset(data, kGlidexFrontY));
  // Clamped values are reformatted to two decimals, so "1.234" becomes " 1.23".
  EXPECT_EQ(" 1.23", Offset(data, kGlidexBackX));
}

TEST(GlidexDataValues, OffsetInHundredthsOfAPoint) {
  struct Case {
    SInt32 units;
    const char* text;
    SInt32 hundredths;
  } cases[] = {
      {kGlidexUnitsInches, "1.5", 10800},     {kGlidexUnitsPoints, "-0.005", -1},
      {kGlidexUnitsMillimetres, "1", 283},    {kGlidexUnitsPoints, "0.004", 0},
      {kGlidexUnitsPoints, "-36", -3600},     {kGlidexUnitsPoints, "junk", 0},
      {kGlidexUnitsPoints, "1e300", 2147483647},  // stored texts can hold anything
      {kGlidexUnitsPoints, "1e999", 2147483647},  {kGlidexUnitsPoints, "-1e999", -2147483647 - 1},
  };
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  for (const Case& c : cases) {
    GlidexData data(*model);
    data.setUnitsIndex(c.units);
    // A text as a restore brings it, unclamped.
    TestSession session;
    PrintSettingsTicket settings(session.get());
    Owned<CFStringRef> text(Str(c.text));
    // Storing the text directly in the ticket and restoring it skips the clamping that
    // setOffsetString would apply.
    PMTicketSetCFString(session.Settings(), CFSTR("test"), kGlidexBackYKey, text, false);
    ASSERT_EQ(noErr, data.RestoreNonPSSettings(&settings));
    EXPECT_EQ(c.hundredths, data.GetOneOffsetInPoints(kGlidexBackY)) << c.text;
  }
  GlidexData data(*model);
  // An index outside the four offsets gives 0.
  EXPECT_EQ(0, data.GetOneOffsetInPoints(4));
  EXPECT_EQ(0, data.GetOneOffsetInPoints(-1));
}

TEST(GlidexDataOutput, WritesEachKeywordBeforeItsFeatureCode) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  GlidexData data(*model);
  data.setUnitsIndex(kGlidexUnitsInches);
  SetOffset(data, kGlidexFrontX, "0.25");
  SetOffset(data, kGlidexFrontY, "-0.1");
  SetOffset(data, kGlidexBackX, "0.5");
  SetOffset(data, kGlidexBackY, "0");
  TicketFixture f;
  ASSERT_EQ(noErr, data.OutPostscriptData(f.ticket));
  std::vector<Fragment> got = FragmentsOf(f.ticket.Fragments());
  // Flag, unit and align each get a keyword fragment at site -9 followed by their feature code at
  // site 81. The offsets get only feature code, in hundredths of a point: 0.25 in is 1800, -0.1 in
  // is -720 and 0.5 in is 3600.
  std::vector<Fragment> want = {
      {-9, "*ZKImageFlag"},
      {81, "%%BeginFeature: *ZKImageFlag True\n<</ZKImageShift true>> setpagedevice\n%%EndFeature\n"},
      {-9, "*ZKImageUnit"},
      {81, "%%BeginFeature: *ZKImageUnit Inches\n<</ZKImageUnit 2>> setpagedevice\n%%EndFeature\n"},
      {-9, "*ZKImageAlign"},
      {81, "%%BeginFeature: *ZKImageAlign False\n<</ZKImageAlign false>> setpagedevice\n%%EndFeature\n"},
      {81, "%%BeginFeature: *ZKImageFrontX 1800\n<</ZKImageFrontX 1800>> setpagedevice\n%%EndFeature\n"},
      {81, "%%BeginFeature: *ZKImageFrontY -720\n<</ZKImageFrontY -720>> setpagedevice\n%%EndFeature\n"},
      {81, "%%BeginFeature: *ZKImageBackX 3600\n<</ZKImageBackX 3600>> setpagedevice\n%%EndFeature\n"},
      {81, "%%BeginFeature: *ZKImageBackY 0\n<</ZKImageBackY 0>> setpagedevice\n%%EndFeature\n"},
  };
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].site, got[i].site) << i;
    EXPECT_EQ(want[i].bytes, got[i].bytes) << i;
  }
}

TEST(GlidexDataOutput, AlignedDisabledAndMissingOptions) {
  struct Case {
    const char* name;
    GlidexPPDOptions options;
    bool align;
    bool enabled;
    std::vector<std::string> leads;  // the start of each fragment
  };
  GlidexPPDOptions plain;
  GlidexPPDOptions noFlag;
  noFlag.flag = false;
  GlidexPPDOptions noAlign;
  noAlign.align = false;
  noAlign.flag = false;
  std::vector<Case> cases = {
      {"aligned", plain, true, true,
       {"*ZKImageFlag", "%%BeginFeature: *ZKImageFlag True", "*ZKImageUnit", "%%BeginFeature: *ZKImageUnit Points",
        "*ZKImageAlign", "%%BeginFeature: *ZKImageAlign True", "%%BeginFeature: *ZKImageFrontX",
        "%%BeginFeature: *ZKImageFrontY"}},
      {"disabled", plain, false, false,
       {"*ZKImageFlag", "%%BeginFeature: *ZKImageFlag False", "*ZKImageUnit",
        "%%BeginFeature: *ZKImageUnit Points"}},
      // Without the enable switch neither it nor the units are written.
      {"no flag", noFlag, false, false,
       {"*ZKImageAlign", "%%BeginFeature: *ZKImageAlign False", "%%BeginFeature: *ZKImageFrontX",
        "%%BeginFeature: *ZKImageFrontY", "%%BeginFeature: *ZKImageBackX", "%%BeginFeature: *ZKImageBackY"}},
      {"no align", noAlign, true, true,
       {"%%BeginFeature: *ZKImageFrontX", "%%BeginFeature: *ZKImageFrontY", "%%BeginFeature: *ZKImageBackX",
        "%%BeginFeature: *ZKImageBackY"}},
  };
  for (const Case& c : cases) {
    TestModel model(GlidexPPDText(c.options));
    GlidexData data(*model);
    data.SetAlign(c.align);
    data.SetEnabled(c.enabled);
    TicketFixture f;
    ASSERT_EQ(noErr, data.OutPostscriptData(f.ticket)) << c.name;
    std::vector<Fragment> got = FragmentsOf(f.ticket.Fragments());
    ASSERT_EQ(c.leads.size(), got.size()) << c.name;
    // Only the start of each fragment is compared: find must return 0.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(0u, got[i].bytes.find(c.leads[i])) << c.name << " " << i;
  }
}

TEST(GlidexDataOutput, RefusesAnInvalidTicketAndAModelWithoutOptions) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  GlidexData data(*model);
  // A ticket without settings is refused with paramErr.
  ZKIJobTicket invalid(nullptr, CFSTR("ZKI.PSData.test"));
  EXPECT_EQ(paramErr, data.OutPostscriptData(invalid));

  GlidexPPDOptions o;
  o.group = "TPOther";
  TestModel other(GlidexPPDText(o));
  GlidexData none(*other);
  TicketFixture f;
  EXPECT_EQ(paramErr, none.OutPostscriptData(f.ticket));
  // A refused write leaves the ticket empty.
  EXPECT_EQ(0u, f.ticket.FragmentCount());
}

TEST(GlidexDataOutput, DataKeepsItsModelAliveAfterThePaneLetsGo) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  std::unique_ptr<GlidexData> data(new GlidexData(*model));
  // The data holds its own reference to the model, so writing still works after the test's
  // reference is dropped.
  model.Drop();  // the pane replaced or deleted its model
  SetOffset(*data, kGlidexFrontX, "2");
  TicketFixture f;
  EXPECT_EQ(noErr, data->OutPostscriptData(f.ticket));
  // Ten fragments are expected: a keyword and feature code each for flag, unit and align, plus
  // four offsets.
  EXPECT_EQ(10u, f.ticket.FragmentCount());
  data.reset();  // the last reference goes with the data
}

TEST(GlidexDataSettings, SavedSettingsComeBack) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  TestSession session;
  PrintSettingsTicket settings(session.get());
  {
    GlidexData data(*model);
    data.SetEnabled(false);
    data.SetAlign(true);
    data.setUnitsIndex(kGlidexUnitsMillimetres);
    SetOffset(data, kGlidexFrontX, "3.5");
    SetOffset(data, kGlidexBackY, "-2");
    ASSERT_EQ(noErr, data.SaveNonPSSettings(&settings, CFSTR("com.zki.client")));
  }
  SInt32 units = 0;
  EXPECT_EQ(noErr, PMTicketGetSInt32(session.Settings(), 0, 0, kGlidexUnitsKey, &units));
  EXPECT_EQ(kGlidexUnitsMillimetres, units);

  GlidexData data(*model);
  // Before the restore, the fresh instance shows its limits in the PPD's default units, points.
  EXPECT_EQ("-36.00", Text(data.RangeText(kGlidexFrontMin)));
  ASSERT_EQ(noErr, data.RestoreNonPSSettings(&settings));
  EXPECT_FALSE(data.Enabled());
  EXPECT_TRUE(data.Align());
  EXPECT_EQ(kGlidexUnitsMillimetres, data.Units());
  EXPECT_EQ(" 3.50", Offset(data, kGlidexFrontX));
  EXPECT_EQ("-2.00", Offset(data, kGlidexBackY));
  // An offset that was never saved keeps its unformatted initial "0".
  EXPECT_EQ("0", Offset(data, kGlidexFrontY));
  // The range labels follow the restored units.
  EXPECT_EQ("-12.70", Text(data.RangeText(kGlidexFrontMin)));
  EXPECT_EQ("12.70", Text(data.RangeText(kGlidexBackMax)));
  // RangeValueSlot holds the numeric limit behind the label, converted to millimetres as well.
  EXPECT_NEAR(12.7, *data.RangeValueSlot(kGlidexBackMax), 1e-6);
}

TEST(GlidexDataSettings, RestoreRefusesUnknownUnitsAndMissingTickets) {
  TestModel model(GlidexPPDText(GlidexPPDOptions{}));
  GlidexData data(*model);
  // A missing ticket, or a missing client id when saving, returns -1.
  EXPECT_EQ(-1, data.RestoreNonPSSettings(nullptr));
  EXPECT_EQ(-1, data.SaveNonPSSettings(nullptr, CFSTR("c")));

  TestSession session;
  PrintSettingsTicket settings(session.get());
  EXPECT_EQ(-1, data.SaveNonPSSettings(&settings, nullptr));
  // The stored units value 7 is unknown, so the restore keeps the current units and still returns
  // noErr.
  PMTicketSetSInt32(session.Settings(), CFSTR("c"), kGlidexUnitsKey, 7, false);
  data.setUnitsIndex(kGlidexUnitsInches);
  EXPECT_EQ(noErr, data.RestoreNonPSSettings(&settings));
  EXPECT_EQ(kGlidexUnitsInches, data.Units());
  // Nothing else was stored: the rest stays.
  EXPECT_TRUE(data.Enabled());
  EXPECT_FALSE(data.Align());
}

TEST(GlidexDataSummary, LinesWithAndWithoutTheEnableSwitch) {
  GlidexBundle();
  struct Case {
    bool flag;
    std::vector<std::string> titles;
  } cases[] = {
      {true,
       {"Enable Glidex", "Front X Offset", "Front Y Offset", "Back X Offset", "Back Y Offset",
        "Align front and back images"}},
      {false,
       {"Front X Offset", "Front Y Offset", "Back X Offset", "Back Y Offset", "Align front and back images"}},
  };
  for (const Case& c : cases) {
    GlidexPPDOptions o;
    o.flag = c.flag;
    TestModel model(GlidexPPDText(o));
    GlidexData data(*model);
    data.setUnitsIndex(kGlidexUnitsInches);
    SetOffset(data, kGlidexFrontX, "0.25");
    data.SetAlign(true);
    // The walk is run twice. After it reports the end, the next call starts again from the first
    // line.
    for (int round = 0; round < 2; ++round) {  // the walk starts over after the last line
      std::vector<std::string> titles, values;
      bool more = true;
      for (;;) {
        Owned<CFMutableStringRef> title(CFStringCreateMutable(kCFAllocatorDefault, 0));
        Owned<CFMutableStringRef> value(CFStringCreateMutable(kCFAllocatorDefault, 0));
        // A false return ends the walk. The line-by-line checks show each line returned with true
        // also leaves more true, and the end leaves it false.
        if (!data.GetSummaryLine(title, value, more)) break;
        EXPECT_TRUE(more);
        titles.push_back(Text(title));
        values.push_back(Text(value));
      }
      EXPECT_FALSE(more);
      EXPECT_EQ(c.titles, titles);
      // Without the enable switch there is no "Enable Glidex" line, so the offset values start at
      // index 0.
      size_t x = c.flag ? 1 : 0;
      ASSERT_EQ(c.titles.size(), values.size());
      if (c.flag) {
        EXPECT_EQ("Yes", values[0]);
      }
      EXPECT_EQ(" 0.25  Inches", values[x]);
      // An offset that was never set keeps its unformatted "0", followed by the units name.
      EXPECT_EQ("0  Inches", values[x + 1]);
      EXPECT_EQ("Yes", values.back());
    }
  }
}
