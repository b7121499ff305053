// The range binder: units, limits at 1/100, entries and their commit.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CarbonCore/Misc.h"
#include "FoldanaData.h"
#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "UI_RangeControl.h"
#include "foldana_support.h"

using namespace foldana_test;

namespace {

const SInt32 kID = 1010;

ControlRef Make(WindowRef window, OSType signature, SInt32 id, OSStatus (*create)(WindowRef, const Rect*, ControlRef*),
                Rect bounds) {
  ControlRef control = nullptr;
  create(window, &bounds, &control);
  ControlID controlID = {signature, id};
  SetControlID(control, &controlID);
  return control;
}

// A window with one title, field and arrows triple, another field to move
// the focus to and a button standing for the dialog's Print button.
class BinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    ZKIResetSysBeepCount();
    Rect bounds = {100, 100, 300, 600};
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window);
    Make(window, ZKI_FOURCC('T', 't', 'l', 'e'), kID,
         [](WindowRef w, const Rect* r, ControlRef* c) { return CreateStaticTextControl(w, r, nullptr, nullptr, c); },
         {10, 10, 26, 150});
    field = Make(window, ZKI_FOURCC('E', 'd', 'i', 't'), kID,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateEditUnicodeTextControl(w, r, nullptr, false, nullptr, c);
                 },
                 {10, 160, 26, 220});
    arrows = Make(window, ZKI_FOURCC('A', 'r', 'r', 'o'), kID,
                  [](WindowRef w, const Rect* r, ControlRef* c) { return CreateLittleArrowsControl(w, r, 0, 0, 10, 1, c); },
                  {10, 224, 32, 237});
    other = Make(window, ZKI_FOURCC('E', 'd', 'i', 't'), 1099,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateEditUnicodeTextControl(w, r, nullptr, false, nullptr, c);
                 },
                 {50, 160, 66, 220});
    print = Make(window, ZKI_FOURCC('p', 'd', 'l', 'g'), 1,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreatePushButtonControl(w, r, CFSTR("Print"), c); },
                 {150, 400, 170, 480});
    ShowWindow(window);
    model.reset(new TestModel(PPDHead() + MarginOption("0;50;1;10")));
    margin = (*model)->GetControls()->FindRangeControl("*ZKBookMargin", true);
    margin->SetValue(20);
  }
  void TearDown() override {
    binder.reset();
    ZKIResetToolbox();
  }

  UI_RangeControl& Bind(ConversionUnitType shown = kConversionMillimetres) {
    binder.reset();
    binder.reset(new UI_RangeControl(window, kID, margin, nullptr, kConversionMillimetres));
    binder->SetConversionUnit(shown);
    return *binder;
  }
  std::string FieldText() { return ZKIControlText(field); }
  // Types the text in place of what the field shows.
  void TypeInField(const std::string& text) {
    ASSERT_EQ(noErr, ZKIFocus(field));
    ControlEditTextSelectionRec all = {0, 32767};
    SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
    ASSERT_EQ(noErr, ZKIType(field, text));
  }
  void LeaveField() { ASSERT_EQ(noErr, ZKIFocus(other)); }
  bool RangeErrorSent() {
    for (const ZKICommandRecord& r : ZKICommandLog())
      if (r.commandID == kRangeErrorCommand) return true;
    return false;
  }

  WindowRef window = nullptr;
  ControlRef field = nullptr, arrows = nullptr, other = nullptr, print = nullptr;
  std::unique_ptr<TestModel> model;
  PPDXRangeControl* margin = nullptr;
  std::unique_ptr<UI_RangeControl> binder;
};

}  // namespace

TEST_F(BinderTest, ShowsTheOptionInTheShownUnit) {
  UI_RangeControl& b = Bind();
  ASSERT_TRUE(b.Valid());
  EXPECT_EQ("Booklet Margin: ", ZKIControlText(b.Title()).empty() ? ZKIControlTitle(b.Title())
                                                                   : ZKIControlText(b.Title()));
  EXPECT_EQ("20.00", FieldText());
  EXPECT_EQ(0, GetControl32BitMinimum(arrows));
  EXPECT_EQ(50, GetControl32BitMaximum(arrows));
  EXPECT_EQ(20, GetControl32BitValue(arrows));

  b.SetConversionUnit(kConversionInches);
  EXPECT_EQ(" 0.79", FieldText());  // 20 / 25.4 = 0.787, as the summary shows it
  EXPECT_EQ(0, GetControl32BitMinimum(arrows));
  EXPECT_EQ(2, GetControl32BitMaximum(arrows));  // 50 / 25.4 cut, plus 1
}

TEST_F(BinderTest, UnitSwitchesAndFocusChangesNeverCorruptTheValue) {
  Bind(kConversionInches);
  // Through the field without typing, a click elsewhere and Print.
  ASSERT_EQ(noErr, ZKIFocus(field));
  LeaveField();
  ASSERT_EQ(noErr, ZKIClick(print));
  EXPECT_EQ(20, margin->GetValue());
  EXPECT_TRUE(binder->CommitIfEdited());
  EXPECT_EQ(20, margin->GetValue());

  binder->SetConversionUnit(kConversionMillimetres);
  EXPECT_EQ("20.00", FieldText());
  binder->SetConversionUnit(kConversionInches);
  binder->SetConversionUnit(kConversionMillimetres);
  EXPECT_EQ("20.00", FieldText());
  EXPECT_EQ(20, margin->GetValue());
}

// Whole millimetres, cut toward zero; the field then shows the value taken.
TEST_F(BinderTest, TypedEntriesAreCommittedInTheOptionsUnit) {
  struct Case {
    ConversionUnitType unit;
    const char* typed;
    SInt32 committed;
    const char* shown;
  } cases[] = {
      {kConversionMillimetres, "12.7", 12, "12.00"},
      {kConversionInches, "0.5", 12, " 0.48"},  // 12.7 cut; 0.48 in gives 12 mm again
      {kConversionInches, "1", 25, " 0.99"},
      {kConversionInches, "1.97", 50, " 1.97"},  // the maximum as the field shows it
      {kConversionMillimetres, "33", 33, "33.00"},
      {kConversionMillimetres, "7,9", 7, " 7.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    margin->SetValue(20);
    Bind(c.unit);
    TypeInField(c.typed);
    LeaveField();
    EXPECT_EQ(c.committed, margin->GetValue());
    EXPECT_EQ(c.shown, FieldText());
    EXPECT_FALSE(binder->Edited());
  }
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
}

// The figure the field shows, typed again, is the value it shows, also
// into a field that showed another value (as a user copies it from the
// summary): every margin of an option that takes negative margins too, in
// inches and in millimetres.
TEST_F(BinderTest, TheFigureShownTypedAgainKeepsTheValue) {
  model.reset(new TestModel(PPDHead() + MarginOption("-50;50;1;10")));
  margin = (*model)->GetControls()->FindRangeControl("*ZKBookMargin", true);
  for (ConversionUnitType unit : {kConversionInches, kConversionMillimetres}) {
    for (SInt32 millimetres = -50; millimetres <= 50; ++millimetres) {
      SCOPED_TRACE(std::to_string(millimetres) + (unit == kConversionInches ? " mm in inches" : " mm"));
      margin->SetValue(millimetres);
      Bind(unit);
      std::string shown = FieldText();
      TypeInField(shown);
      LeaveField();
      EXPECT_EQ(millimetres, margin->GetValue());
      EXPECT_EQ(shown, FieldText());
      margin->SetValue(millimetres == 10 ? 11 : 10);
      Bind(unit);
      TypeInField(shown);
      LeaveField();
      EXPECT_EQ(millimetres, margin->GetValue());
      EXPECT_EQ(shown, FieldText());
    }
  }
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
}

// A negative margin in inches shows the hundredth away from zero, as the
// summary does (-5 mm is -0.20 in, not -0.19 in, which is -4 mm), and the
// arrows step it the same way on both sides of zero.
TEST_F(BinderTest, NegativeMarginsInInches) {
  model.reset(new TestModel(PPDHead() + MarginOption("-20;20;1;0")));
  margin = (*model)->GetControls()->FindRangeControl("*ZKBookMargin", true);
  margin->SetValue(-5);
  Bind(kConversionInches);
  EXPECT_EQ("-0.20", FieldText());
  EXPECT_DOUBLE_EQ(-0.20, FoldanaShownHundredths(-5 / 25.4));
  EXPECT_DOUBLE_EQ(-0.79, binder->MinimumShown());
  ZKIClickOptions up, down;
  up.part = kControlUpButtonPart;
  down.part = kControlDownButtonPart;
  ASSERT_EQ(noErr, ZKIClick(arrows, down));
  EXPECT_EQ(-8, margin->GetValue());
  ASSERT_EQ(noErr, ZKIClick(arrows, up));
  EXPECT_EQ(-5, margin->GetValue());
  EXPECT_EQ("-0.20", FieldText());
  // The minimum as the field shows it is no entry beyond it.
  TypeInField("-0.79");
  LeaveField();
  EXPECT_EQ(-20, margin->GetValue());
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
}

TEST_F(BinderTest, EntriesOutsideTheLimitsAreRefused) {
  Bind(kConversionInches);
  TypeInField("2.5");
  LeaveField();
  EXPECT_EQ(" 1.97", FieldText());
  EXPECT_EQ(20, margin->GetValue());  // not committed
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  ZKIRunPendingEvents();
  EXPECT_TRUE(RangeErrorSent());

  // The bound the field now shows is taken whole when it is committed.
  EXPECT_TRUE(binder->CommitIfEdited());
  EXPECT_EQ(50, margin->GetValue());

  Bind(kConversionMillimetres);
  TypeInField("-3");
  LeaveField();
  EXPECT_EQ(" 0.00", FieldText());
  EXPECT_EQ(50, margin->GetValue());

  // An emptied field takes nothing and shows the option again.
  Bind(kConversionMillimetres);
  ASSERT_EQ(noErr, ZKIFocus(field));
  ASSERT_EQ(noErr, ZKIKey(field, kBackspaceCharCode));
  EXPECT_EQ("", FieldText());
  LeaveField();
  EXPECT_EQ("50.00", FieldText());
  EXPECT_EQ(50, margin->GetValue());
}

TEST_F(BinderTest, AnEditedFieldIsConvertedOnAUnitSwitch) {
  Bind(kConversionInches);
  TypeInField("0.5");
  // The switch without a commit first (as the pane's own popup code does).
  binder->SetConversionUnit(kConversionMillimetres);
  EXPECT_EQ("12.70", FieldText());
  EXPECT_TRUE(binder->CommitIfEdited());
  EXPECT_EQ(12, margin->GetValue());
  EXPECT_EQ("12.00", FieldText());
}

// Each step is taken at once, in whole millimetres, and the next one starts
// from the value taken.
TEST_F(BinderTest, ArrowsStepFromTheValueTaken) {
  ZKIClickOptions up, down;
  up.part = kControlUpButtonPart;
  down.part = kControlDownButtonPart;
  Bind();
  ASSERT_EQ(noErr, ZKIClick(arrows, up));
  EXPECT_EQ("21.00", FieldText());
  EXPECT_EQ(21, margin->GetValue());

  // In inches a step is a tenth of an inch to the nearest millimetre (3 mm),
  // the same up and down: a step down and one up come back.
  binder->SetConversionUnit(kConversionInches);
  EXPECT_EQ(" 0.83", FieldText());
  struct Step {
    ZKIClickOptions part;
    SInt32 taken;
    const char* shown;
  } steps[] = {
      {down, 18, " 0.71"}, {up, 21, " 0.83"}, {up, 24, " 0.95"}, {up, 27, " 1.07"}, {down, 24, " 0.95"},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(noErr, ZKIClick(arrows, s.part));
    EXPECT_EQ(s.taken, margin->GetValue());
    EXPECT_EQ(s.shown, FieldText());
  }
  EXPECT_FALSE(binder->Edited());
  EXPECT_EQ(0u, ZKIGetSysBeepCount());

  // Held at a limit: the field shows it, the option takes it, a beep.
  ZKIClickOptions held = down;
  held.holdMilliseconds = 300;
  ASSERT_EQ(noErr, ZKIClick(arrows, held));
  EXPECT_EQ(0, margin->GetValue());
  EXPECT_EQ(" 0.00", FieldText());
  EXPECT_GE(ZKIGetSysBeepCount(), 1u);

  // An option whose step is larger than a tenth of an inch still moves.
  model.reset(new TestModel(PPDHead() + MarginOption("0;50;5;10")));
  margin = (*model)->GetControls()->FindRangeControl("*ZKBookMargin", true);
  Bind(kConversionInches);
  ASSERT_EQ(noErr, ZKIClick(arrows, up));
  EXPECT_EQ(15, margin->GetValue());  // 0.49 in is 12 mm, which the step cuts back to 10
  EXPECT_EQ(" 0.60", FieldText());
  ASSERT_EQ(noErr, ZKIClick(arrows, down));
  EXPECT_EQ(10, margin->GetValue());
  EXPECT_EQ(" 0.40", FieldText());
}

// An arrow takes an entry still pending before it steps; an entry beyond a
// limit is refused there as anywhere: the field shows the limit, nothing is
// taken and there is no step. The next step takes the limit shown. Both ways
// an arrow is reached: clicked (the window sees the click first), and
// tracked by the toolbox with the arrows' own action, as a dialog that finds
// and tracks its controls itself does, without a click event.
TEST_F(BinderTest, AnArrowRefusesAPendingEntryBeyondALimit) {
  ZKIClickOptions up, down;
  up.part = kControlUpButtonPart;
  down.part = kControlDownButtonPart;
  struct Case {
    const char* what;
    ConversionUnitType unit;
    const char* typed;
    ZKIClickOptions arrow;
    const char* shown;  // the limit
    SInt32 next;        // what the next step of that arrow takes
  } cases[] = {
      {"2.5 in against 1.97 in, up", kConversionInches, "2.5", up, " 1.97", 50},
      {"2.5 in against 1.97 in, down", kConversionInches, "2.5", down, " 1.97", 47},
      {"-3 mm against 0 mm, down", kConversionMillimetres, "-3", down, " 0.00", 0},
      {"-3 mm against 0 mm, up", kConversionMillimetres, "-3", up, " 0.00", 1},
  };
  for (bool clicked : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (clicked ? ", clicked" : ", tracked"));
      margin->SetValue(20);
      Bind(c.unit);
      ZKIResetSysBeepCount();
      TypeInField(c.typed);
      // The action the binder just bound gave the arrows.
      ControlActionUPP action = GetControlAction(arrows);
      ASSERT_NE(action, nullptr);
      auto step = [&] {
        if (clicked)
          ZKIClick(arrows, c.arrow);
        else
          action(arrows, c.arrow.part);
      };
      step();
      EXPECT_EQ(c.shown, FieldText());
      EXPECT_EQ(20, margin->GetValue());
      EXPECT_EQ(1u, ZKIGetSysBeepCount());
      step();
      EXPECT_EQ(c.next, margin->GetValue());
    }
  }
}

TEST_F(BinderTest, PasteChecksTheLimits) {
  Bind(kConversionInches);
  ASSERT_EQ(noErr, ZKIPaste(field, "9"));  // 9 inches: too much
  EXPECT_EQ(" 0.40", FieldText());         // the default 10 mm, in inches
  EXPECT_GE(ZKIGetSysBeepCount(), 1u);
  EXPECT_TRUE(binder->CommitIfEdited());
  EXPECT_EQ(10, margin->GetValue());  // the default whole, not 9.9 cut

  UInt32 beeps = ZKIGetSysBeepCount();
  ASSERT_EQ(noErr, ZKIPaste(field, "1a"));  // not a number: nothing changes
  EXPECT_EQ(" 0.40", FieldText());
  EXPECT_EQ(beeps + 1, ZKIGetSysBeepCount());
  ASSERT_EQ(noErr, ZKIPaste(field, std::string(30, '1')));
  EXPECT_EQ(beeps + 2, ZKIGetSysBeepCount());

  Bind(kConversionMillimetres);
  ControlEditTextSelectionRec all = {0, 32767};
  SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
  ASSERT_EQ(noErr, ZKIPaste(field, "44"));
  EXPECT_EQ("44", FieldText());
  LeaveField();
  EXPECT_EQ(44, margin->GetValue());
}

TEST_F(BinderTest, ABinderWithoutOptionDoesNothing) {
  UI_RangeControl& b = Bind();
  b.ResetControl(nullptr, kConversionMillimetres);
  EXPECT_FALSE(b.Valid());
  EXPECT_FALSE(IsControlVisible(field));
  EXPECT_TRUE(b.CommitIfEdited());
  b.SetConversionUnit(kConversionInches);

  // Bound again, it shows the option in the unit shown, bounds included.
  b.ResetControl(margin, kConversionMillimetres);
  EXPECT_TRUE(b.Valid());
  EXPECT_TRUE(IsControlVisible(field));
  EXPECT_EQ(" 0.79", FieldText());
  EXPECT_EQ(2, GetControl32BitMaximum(arrows));

  // No controls of that id: not valid.
  UI_RangeControl missing(window, 1011, margin, nullptr, kConversionMillimetres);
  EXPECT_FALSE(missing.Valid());
}
