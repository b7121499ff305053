// The booklet panel: building from the nib into the user pane, the binders
// of the data's options, the units popup and the Print button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FoldanaData.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXRangeControl.h"
#include "UI_Panel.h"
#include "foldana_support.h"
#include "zki_pane_dialog_test.h"

using namespace foldana_test;

namespace {

// Builds n range options ZKBookOpt1 to ZKBookOptn with defaults of 10 times their position, each
// flagged "Command|WithConvUnits". For example, Flagged(3) gives defaults 10, 20 and 30, which is
// why the third field below reads "30.00".
std::string Flagged(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) {
    std::string k = "ZKBookOpt" + std::to_string(i);
    t += RangeOption(k, "Option " + std::to_string(i), "0;100;1;" + std::to_string(10 * i), "Command|WithConvUnits");
  }
  return t;
}

class PanelFixture : public PanelDialogTest<FoldanaData, UI_Panel> {
 protected:
  // Resets the toolbox, then builds a window whose user pane receives the panel. It adds a Print
  // push button tagged with the print dialog's signature and ID, so the panel can find it by
  // ControlID, and opens the Foldana nib from the bundle for ShowPanel to use.
  void SetUp() override {
    ZKIResetToolbox();
    bundle = FoldanaBundle();
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 400, 700}, {10, 10, 110, 510}, &window, &userPane));
    Rect printBounds = {250, 500, 270, 580};
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &printBounds, CFSTR("Print"), &printButton));
    ControlID printID = {kPrintDialogSignature, kPrintDialogPrintID};
    SetControlID(printButton, &printID);
    ShowWindow(window);
    ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(bundle, CFSTR("Foldana"), &nib));
  }

  // The fixture keeps the model alive in a member because the data object is built from it and
  // must not outlive it. The data has to report initialized before the panel is shown.
  void Build(const std::string& ppd) {
    model.reset(new TestModel(ppd));
    data.reset(new FoldanaData(**model));
    ASSERT_TRUE(data->IsInitialized());
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
  }
  ControlRef Control(OSType signature, SInt32 id) { return ZKIFindControl(window, signature, id); }
  // Range fields are numbered from 1010, one per bound triple, in slot order.
  std::string FieldText(SInt32 id) { return ZKIControlText(Control(kRangeFieldSignature, id)); }
};

}  // namespace

TEST_F(PanelFixture, MarginWindowMergedIntoTheUserPane) {
  // A margin option plus two flagged options still yields a single triple, so the flagged options
  // get no binders next to the margin.
  Build(PPDHead() + MarginOption() + Flagged(2));
  ASSERT_NE(nullptr, panel->Container());
  ControlRef parent = nullptr;
  GetSuperControl(panel->Container(), &parent);
  EXPECT_EQ(userPane, parent);
  EXPECT_TRUE(IsControlVisible(panel->Container()));
  EXPECT_EQ("The margins apply when the job is printed as a booklet.",
            ZKIControlText(Control(kFoldanaMessageSignature, 0)));
  // One triple, for the margin, which the data object shows too.
  ASSERT_NE(nullptr, panel->MarginBinder());
  EXPECT_EQ(panel->MarginBinder(), panel->Binder(0));
  EXPECT_EQ(nullptr, panel->Binder(1));
  EXPECT_EQ(data->MarginControl(), panel->MarginBinder()->Range());
  EXPECT_EQ("10.00", FieldText(1010));
  // The units popup has two entries, with millimetres first.
  MenuRef menu = GetControlPopupMenuHandle(panel->UnitsPopup());
  ASSERT_EQ(2, CountMenuItems(menu));
  CFStringRef item = nullptr;
  CopyMenuItemTextAsCFString(menu, 1, &item);
  EXPECT_EQ("mm", Text(item));
  if (item) CFRelease(item);
}

TEST_F(PanelFixture, FlaggedOptionsGetOneTripleEachUpToSix) {
  // Nine flagged options are offered, but binders exist for the first six slots only.
  Build(PPDHead() + Flagged(9));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(nullptr, panel->Binder(i));
    EXPECT_TRUE(panel->Binder(i)->Valid());
    EXPECT_EQ(data->Slot(i), panel->Binder(i)->Range());
    EXPECT_EQ(ZKIControlText(panel->Binder(i)->Field()), FieldText(1010 + i));
  }
  EXPECT_EQ(nullptr, panel->MarginBinder());
  // The third option's default is 10 * 3 = 30, shown in field 1010 + 2.
  EXPECT_EQ("30.00", FieldText(1012));
}

TEST_F(PanelFixture, UnitsPopupConvertsEveryField) {
  Build(PPDHead() + Flagged(2));
  // Slot 0 becomes 20 and slot 1 keeps its default of 20. In inches both show 20 / 25.4 = 0.787,
  // printed as " 0.79". Switching back to millimetres shows "20.00" again, and the stored value
  // stays 20, so only the display is converted.
  data->Slot(0)->SetValue(20);
  panel->ResetUIFromCurrentData();
  ASSERT_EQ(noErr, ZKIChoosePopupItem(panel->UnitsPopup(), 2));
  EXPECT_EQ(kFoldanaUnitsInches, data->Units());
  EXPECT_EQ(" 0.79", FieldText(1010));
  EXPECT_EQ(" 0.79", FieldText(1011));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(panel->UnitsPopup(), 1));
  EXPECT_EQ("20.00", FieldText(1010));
  EXPECT_EQ(20, data->Slot(0)->GetValue());
}

// Typing into a focused field and clicking Print must carry the typed value into the data without
// the field losing focus first.
TEST_F(PanelFixture, PrintCommitsThePendingEntry) {
  Build(PPDHead() + MarginOption());
  ControlRef field = Control(kRangeFieldSignature, 1010);
  ASSERT_EQ(noErr, ZKIFocus(field));
  // The selection runs from 0 to 32767, which covers the whole text, so "27" replaces the old
  // value instead of being inserted into it.
  ControlEditTextSelectionRec all = {0, 32767};
  SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
  ASSERT_EQ(noErr, ZKIType(field, "27"));
  ASSERT_EQ(noErr, ZKIClick(printButton));
  EXPECT_EQ(27, data->MarginControl()->GetValue());
}

// Rebinding to data with fewer options keeps the first binder, clears the range of the rest and
// hides their fields. Passing null data unbinds every binder, and committing then has no work.
TEST_F(PanelFixture, ResetUIRebindsByPositionAndUnbindsTheRest) {
  Build(PPDHead() + Flagged(3));
  TestModel fewer(PPDHead() + Flagged(1));
  FoldanaData other(*fewer);
  EXPECT_EQ(noErr, panel->ResetUI(&other));
  EXPECT_EQ(other.Slot(0), panel->Binder(0)->Range());
  EXPECT_EQ(nullptr, panel->Binder(1)->Range());
  EXPECT_FALSE(IsControlVisible(panel->Binder(1)->Field()));
  panel->SetData(nullptr);
  EXPECT_EQ(nullptr, panel->Binder(0)->Range());
  EXPECT_EQ(nullptr, panel->Data());
  panel->CommitUserChanges();  // nothing to do without data
}

// Each case offsets the control by the destination's top-left corner plus half the size surplus,
// rounded down. In case two, the height gives (111 - 100) / 2 = 5 and the width gives (565 - 525)
// / 2 = 20. In case three the destination is smaller than the source, so only the corner offset of
// 30, 40 is applied.
TEST_F(PanelFixture, AdjustSubControlCentresTheNibArea) {
  Build(PPDHead() + MarginOption());
  struct Case {
    Rect source, destination, control, expected;
  } cases[] = {
      {{0, 0, 100, 525}, {10, 20, 110, 545}, {5, 5, 25, 105}, {15, 25, 35, 125}},
      {{0, 0, 100, 525}, {0, 0, 111, 565}, {0, 0, 20, 100}, {5, 20, 25, 120}},
      {{0, 0, 100, 525}, {30, 40, 60, 100}, {5, 6, 25, 106}, {35, 46, 55, 146}},
  };
  for (Case& c : cases) {
    ControlRef control = nullptr;
    ASSERT_EQ(noErr, CreateUserPaneControl(window, &c.control, 0, &control));
    EXPECT_EQ(noErr, panel->AdjustSubControl(c.source, c.destination, control));
    Rect got = {0, 0, 0, 0};
    GetControlBounds(control, &got);
    EXPECT_EQ(c.expected.top, got.top);
    EXPECT_EQ(c.expected.left, got.left);
    EXPECT_EQ(c.expected.bottom, got.bottom);
    EXPECT_EQ(c.expected.right, got.right);
  }
}
