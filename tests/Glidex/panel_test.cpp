// The image-shift panel driven as a person would: building and placement,
// typing with the key filter, clamping with the alert, arrows and direction
// buttons, units conversion, alignment, defaults, enabling, paste, the Print
// button, the pictures and the lifetime of its handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlidexData.h"
#include "HIToolbox/ZKITestDriver.h"
#include "UI_Panel.h"
#include "glidex_support.h"
#include "zki_pane_dialog_test.h"

using namespace glidex_test;

namespace {

class PanelFixture : public PanelDialogTest<GlidexData, UI_Panel> {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    bundle = GlidexBundle();
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 500, 700}, {10, 10, 210, 535}, &window, &userPane));
    Rect printBounds = {300, 500, 320, 580};
    Owned<CFStringRef> print(Str("Print"));
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &printBounds, print, &printButton));
    SetControlCommandID(printButton, kHICommandOK);
    SetWindowDefaultButton(window, printButton);
    ShowWindow(window);
    ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(bundle, CFSTR("Glidex"), &nib));
  }

  void Build(const GlidexPPDOptions& options = GlidexPPDOptions{}) {
    model.reset(new TestModel(GlidexPPDText(options)));
    data.reset(new GlidexData(**model));
    ASSERT_TRUE(data->ControlsPresent());
    ASSERT_NO_FATAL_FAILURE(ShowPanel());
    ZKIClearModalLog();
  }

  ControlRef Control(SInt32 id) { return ZKIFindControl(window, kGlidexControlSignature, id); }
  std::string TextOf(SInt32 id) { return ZKIControlText(Control(id)); }
  size_t Alerts() { return ZKIModalLog().size(); }
  // Puts the text into the field as it is, without typing.
  void SetField(SInt32 id, const char* text) {
    Owned<CFStringRef> s(Str(text));
    CFStringRef t = s;
    SetControlData(Control(id), 0, kControlEditTextCFStringTag, sizeof(t), &t);
  }
  // Focuses the field, empties it and types the text.
  void TypeAfresh(SInt32 id, const std::string& text) {
    ASSERT_EQ(noErr, ZKIFocus(Control(id)));
    SetField(id, "");
    ASSERT_EQ(noErr, ZKIType(Control(id), text));
  }
  // Types into the field and moves the focus away.
  void Enter(SInt32 id, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(TypeAfresh(id, text));
    // Its neighbour on the same side, which alignment leaves enabled.
    ASSERT_EQ(noErr, ZKIFocus(Control(kGlidexFrontXFieldID + ((id - kGlidexFrontXFieldID) ^ 1))));
  }
};

}  // namespace

TEST_F(PanelFixture, BuildsEveryControlIntoTheUserPane) {
  Build();
  for (SInt32 id = kGlidexFirstControlID; id <= kGlidexLastControlID; ++id) {
    ControlRef control = Control(id);
    ASSERT_NE(nullptr, control) << id;
    EXPECT_EQ(window, GetControlOwner(control)) << id;
    EXPECT_EQ(panel.get(), GetControlReference(control)) << id;
  }
  EXPECT_EQ("Align front and back images", ZKIControlTitle(Control(kGlidexAlignCheckBoxID)));
  EXPECT_EQ("Defaults", ZKIControlTitle(Control(kGlidexDefaultsButtonID)));
  EXPECT_EQ("Units", TextOf(kGlidexUnitsTextID));
  std::vector<std::string> items;
  ControlRef group = Control(kGlidexUnitsRadioGroupID);
  UInt16 count = 0;
  CountSubControls(group, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef button = nullptr;
    GetIndexedSubControl(group, i, &button);
    items.push_back(ZKIControlTitle(button));
  }
  EXPECT_EQ((std::vector<std::string>{"Points", "Inches", "MM"}), items);

  // Range labels and arrows follow the limits (points: -36 to 36).
  EXPECT_EQ("-36.00", TextOf(kGlidexFrontMinLabelID));
  EXPECT_EQ("36.00", TextOf(kGlidexFrontMinLabelID + 3));
  EXPECT_EQ(36, GetControl32BitMaximum(Control(kGlidexFrontXArrowsID)));
  EXPECT_EQ(-36, GetControl32BitMinimum(Control(kGlidexFrontXArrowsID)));
  EXPECT_EQ("0", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ(kGlidexUnitsPoints, GetControl32BitValue(group));

  // Every control lies inside the grown user pane.
  Rect pane;
  GetControlBounds(userPane, &pane);
  for (SInt32 id = kGlidexFirstControlID; id <= kGlidexLastControlID; ++id) {
    Rect b;
    GetControlBounds(Control(id), &b);
    EXPECT_TRUE(b.left >= pane.left && b.right <= pane.right && b.top >= pane.top && b.bottom <= pane.bottom) << id;
  }
}

TEST_F(PanelFixture, AdjustSubControlCentresTheNibArea) {
  Build();
  struct Case {
    Rect source, destination;
    SInt16 dh, dv;
  } cases[] = {
      {{0, 0, 100, 525}, {10, 20, 110, 545}, 20, 10},
      {{0, 0, 100, 500}, {10, 20, 121, 560}, 40, 15},   // 40 wider, 11 taller: +20, +5
      {{0, 0, 300, 600}, {10, 20, 110, 545}, 20, 10},   // smaller: no negative margin
  };
  Rect start = {5, 7, 25, 57};
  ControlRef control = nullptr;
  ASSERT_EQ(noErr, CreatePushButtonControl(window, &start, nullptr, &control));
  for (Case& c : cases) {
    SetControlBounds(control, &start);
    EXPECT_EQ(noErr, panel->AdjustSubControl(c.source, c.destination, control));
    Rect b;
    GetControlBounds(control, &b);
    EXPECT_EQ(start.left + c.dh, b.left);
    EXPECT_EQ(start.top + c.dv, b.top);
    EXPECT_EQ(start.right - start.left, b.right - b.left);
  }
}

TEST_F(PanelFixture, EnableCheckBoxFollowsTheFlag) {
  GlidexPPDOptions o;
  o.flag = false;
  Build(o);
  EXPECT_FALSE(IsControlVisible(Control(kGlidexEnableCheckBoxID)));

  GlidexPPDOptions off;
  off.flagDefault = "False";
  TearDown();
  SetUp();
  Build(off);
  EXPECT_TRUE(IsControlVisible(Control(kGlidexEnableCheckBoxID)));
  EXPECT_EQ(0, GetControl32BitValue(Control(kGlidexEnableCheckBoxID)));
  EXPECT_FALSE(IsControlEnabled(Control(kGlidexFrontXFieldID)));
  EXPECT_FALSE(IsControlEnabled(Control(kGlidexDefaultsButtonID)));
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexEnableCheckBoxID)));
  EXPECT_TRUE(data->Enabled());
  EXPECT_TRUE(IsControlEnabled(Control(kGlidexFrontXFieldID)));
  EXPECT_TRUE(IsControlEnabled(Control(kGlidexBackUpID)));
  EXPECT_TRUE(IsControlEnabled(Control(kGlidexUnitsRadioGroupID)));
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexEnableCheckBoxID)));
  EXPECT_FALSE(IsControlEnabled(Control(kGlidexBackYFieldID)));
  EXPECT_FALSE(IsControlEnabled(Control(kGlidexAlignCheckBoxID)));
}

TEST_F(PanelFixture, EntriesAreCheckedWhenTheFieldLosesTheFocus) {
  Build();
  struct Case {
    const char* typed;
    const char* shown;
    bool alert;
    double slot;
  } cases[] = {
      {"12.5", "12.50", false, 12.5},
      {"99", "36.00", true, 36.0},
      {"-40", "-36.00", true, -36.0},
      {"1.2.3", " 0.00", true, 0.0},
      {"3-4", " 0.00", true, 0.0},
      {"1a2", "12.00", false, 12.0},  // the key filter drops the letter
      {"0.125", " 0.12", false, 0.12},  // as the summary and the job keep it
      {"-3.456", "-3.46", false, -3.46},
  };
  for (const Case& c : cases) {
    ZKIClearModalLog();
    ASSERT_NO_FATAL_FAILURE(TypeAfresh(kGlidexBackXFieldID, c.typed));
    ASSERT_EQ(noErr, ZKIFocus(Control(kGlidexFrontXFieldID)));
    EXPECT_EQ(c.shown, TextOf(kGlidexBackXFieldID)) << c.typed;
    EXPECT_EQ(c.alert ? 1u : 0u, Alerts()) << c.typed;
    if (c.alert) {
      EXPECT_NE(std::string::npos, ZKIModalLog()[0].text.find("Image Shift:Value is out of range."));
    }
    if (c.slot != 0.0) {
      EXPECT_DOUBLE_EQ(c.slot, *data->ValueSlot(kGlidexBackX)) << c.typed;
    }
  }
}

// A field left shows what the summary and the job take from it, in every
// unit, and the next step starts from there.
TEST_F(PanelFixture, AFieldLeftShowsTheValueTaken) {
  Build();
  struct Case {
    SInt32 units;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kGlidexUnitsInches, "0.125", " 0.12"},
      {kGlidexUnitsInches, "-0.307", "-0.31"},
      {kGlidexUnitsMillimetres, "1.234", " 1.23"},
      {kGlidexUnitsMillimetres, "2.5", " 2.50"},
      {kGlidexUnitsPoints, "12.345", "12.35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), c.units));
    Enter(kGlidexFrontXFieldID, c.typed);
    EXPECT_EQ(c.shown, TextOf(kGlidexFrontXFieldID));
    panel->CommitUserChanges();
    EXPECT_EQ(c.shown, Text(data->OffsetText(kGlidexFrontX)));
  }
  // Inches step by a hundredth from the value shown.
  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsInches));
  Enter(kGlidexFrontYFieldID, "0.125");
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexFrontYArrowsID), ZKIClickOptions{kControlUpButtonPart}));
  EXPECT_EQ(" 0.13", TextOf(kGlidexFrontYFieldID));
  EXPECT_EQ(0u, Alerts());
}

// Tab and shift-tab take the entry and move the focus to the next and the
// previous field, as leaving the field does; return and enter take it and
// press Print. An entry beyond a limit is refused with the key: the alert,
// the field shows the limit and keeps the focus; the next key takes it.
TEST_F(PanelFixture, TabAndReturnTakeTheEntry) {
  Build();
  auto focus = [this] {
    ControlRef control = nullptr;
    GetKeyboardFocus(window, &control);
    return control;
  };
  auto printed = [] {
    for (const ZKICommandRecord& r : ZKICommandLog())
      if (r.commandID == (UInt32)kHICommandOK) return true;
    return false;
  };
  struct Case {
    const char* what;
    UniChar key;
    EventModifiers modifiers;
    SInt32 next;  // the field that has the focus after the key; 0: Print pressed, the focus kept
  } cases[] = {
      {"tab", kTabCharCode, 0, kGlidexFrontYFieldID},
      {"shift-tab", kTabCharCode, shiftKey, kGlidexBackYFieldID},  // from the first field round to the last
      {"return", kReturnCharCode, 0, 0},
      {"enter", kEnterCharCode, 0, 0},
  };
  ControlRef field = Control(kGlidexFrontXFieldID);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef after = c.next ? Control(c.next) : field;
    ASSERT_NO_FATAL_FAILURE(TypeAfresh(kGlidexFrontXFieldID, "12.345"));
    ZKIClearCommandLog();
    ASSERT_EQ(noErr, ZKIKey(field, c.key, c.modifiers));
    EXPECT_EQ("12.35", TextOf(kGlidexFrontXFieldID));
    EXPECT_DOUBLE_EQ(12.35, *data->ValueSlot(kGlidexFrontX));
    EXPECT_EQ(after, focus());
    EXPECT_EQ(c.next == 0, printed());
    EXPECT_EQ(0u, Alerts());

    ASSERT_NO_FATAL_FAILURE(TypeAfresh(kGlidexFrontXFieldID, "99"));
    ZKIClearCommandLog();
    ASSERT_EQ(noErr, ZKIKey(field, c.key, c.modifiers));
    EXPECT_EQ("36.00", TextOf(kGlidexFrontXFieldID));
    EXPECT_EQ(field, focus());
    EXPECT_FALSE(printed());
    EXPECT_EQ(1u, Alerts());
    ASSERT_EQ(noErr, ZKIKey(field, c.key, c.modifiers));
    EXPECT_DOUBLE_EQ(36.0, *data->ValueSlot(kGlidexFrontX));
    EXPECT_EQ(after, focus());
    EXPECT_EQ(c.next == 0, printed());
    EXPECT_EQ(1u, Alerts());
    ZKIClearModalLog();
  }
  // An emptied field is no entry beyond a limit: tab takes it as 0 and
  // moves on.
  ASSERT_EQ(noErr, ZKIFocus(field));
  SetField(kGlidexFrontXFieldID, "");
  ASSERT_EQ(noErr, ZKIKey(field, kTabCharCode));
  EXPECT_EQ(" 0.00", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ(Control(kGlidexFrontYFieldID), focus());
  EXPECT_EQ(0u, Alerts());
}

TEST_F(PanelFixture, StepsWithArrowsKeysAndDirectionButtons) {
  Build();
  // A first step starts from the number shown, not from an unset slot.
  Enter(kGlidexFrontXFieldID, "5");
  *data->ValueSlot(kGlidexFrontX) = kGlidexUnsetValue;
  EXPECT_TRUE(panel->MoveOffset(kGlidexSideFront, kGlidexStepRight));
  EXPECT_EQ(" 6.00", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ(6, GetControl32BitValue(Control(kGlidexFrontXArrowsID)));

  // Up and down arrow keys in a Y field step it and type nothing.
  ASSERT_EQ(noErr, ZKIKey(Control(kGlidexFrontYFieldID), kUpArrowCharCode));
  ASSERT_EQ(noErr, ZKIKey(Control(kGlidexFrontYFieldID), kUpArrowCharCode));
  ASSERT_EQ(noErr, ZKIKey(Control(kGlidexFrontYFieldID), kDownArrowCharCode));
  EXPECT_EQ(" 1.00", TextOf(kGlidexFrontYFieldID));

  // The little arrows and the direction buttons.
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexBackYArrowsID), ZKIClickOptions{kControlDownButtonPart}));
  EXPECT_DOUBLE_EQ(-1.0, *data->ValueSlot(kGlidexBackY));
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexBackUpID + 3)));  // back: right
  EXPECT_DOUBLE_EQ(1.0, *data->ValueSlot(kGlidexBackX));
  // Held down, the button repeats.
  ZKIClickOptions hold;
  hold.holdMilliseconds = 300;
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexFrontUpID + 2), hold));  // front: left
  EXPECT_LT(*data->ValueSlot(kGlidexFrontX), 4.0);
  EXPECT_GT(*data->ValueSlot(kGlidexFrontX), -36.0);
  EXPECT_EQ(0u, Alerts());

  // An empty field does not step.
  SetField(kGlidexBackYFieldID, "");
  EXPECT_FALSE(panel->MoveOffset(kGlidexSideBack, kGlidexStepUp));
}

TEST_F(PanelFixture, StepsAtTheBounds) {
  GlidexPPDOptions o;
  o.range = "-1000;1000;1;0";  // -10 to 10 points
  Build(o);
  struct Case {
    double from;
    double step;  // the points step of the arrows
    bool more;
    bool alert;
  } cases[] = {
      {8.0, 1.0, true, false},
      {9.0, 1.0, false, false},     // lands on the maximum
      {9.996, 0.006, false, false}, // passes it by less than 0.005
      {9.5, 1.0, false, true},      // passes it by more
  };
  for (const Case& c : cases) {
    ZKIClearModalLog();
    *data->ValueSlot(kGlidexFrontY) = c.from;
    const_cast<GlidexLimits&>(data->Limits(kGlidexFrontY)).step = c.step;
    EXPECT_EQ(c.more, panel->MoveOffset(kGlidexSideFront, kGlidexStepUp)) << c.from;
    EXPECT_EQ(c.alert ? 1u : 0u, Alerts()) << c.from;
    EXPECT_DOUBLE_EQ(c.more ? c.from + c.step : 10.0, *data->ValueSlot(kGlidexFrontY)) << c.from;
  }
}

TEST_F(PanelFixture, UnitsRoundTripKeepsTheNumbers) {
  Build();
  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsInches));
  Enter(kGlidexFrontXFieldID, "0.33");
  Enter(kGlidexBackYFieldID, "-0.17");
  EXPECT_EQ("-0.50", TextOf(kGlidexFrontMinLabelID));

  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsMillimetres));
  EXPECT_EQ(" 8.38", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ("-4.32", TextOf(kGlidexBackYFieldID));
  EXPECT_EQ("-12.70", TextOf(kGlidexFrontMinLabelID));
  EXPECT_EQ(kGlidexUnitsMillimetres, data->Units());

  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsInches));
  EXPECT_EQ(" 0.33", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ("-0.17", TextOf(kGlidexBackYFieldID));

  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsPoints));
  EXPECT_EQ("23.76", TextOf(kGlidexFrontXFieldID));
  EXPECT_EQ("-36.00", TextOf(kGlidexFrontMinLabelID));
  EXPECT_EQ("36.00", TextOf(kGlidexFrontMinLabelID + 3));
  EXPECT_EQ(0u, Alerts());

  panel->CommitUserChanges();
  EXPECT_EQ(kGlidexUnitsPoints, data->Units());
  EXPECT_EQ("23.76", Text(data->OffsetText(kGlidexFrontX)));
}

TEST_F(PanelFixture, AlignMirrorsFrontAndBack) {
  Build();
  Enter(kGlidexFrontXFieldID, "3");
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexAlignCheckBoxID)));
  EXPECT_EQ("-3.00", TextOf(kGlidexBackXFieldID));
  EXPECT_TRUE(data->Align());
  EXPECT_FALSE(IsControlEnabled(Control(kGlidexBackXFieldID)));

  // While aligned, leaving a front field mirrors it onto the back.
  Enter(kGlidexFrontXFieldID, "-2.5");
  EXPECT_EQ(" 2.50", TextOf(kGlidexBackXFieldID));
  Enter(kGlidexFrontYFieldID, "4");
  EXPECT_EQ(" 4.00", TextOf(kGlidexBackYFieldID));
  Enter(kGlidexFrontXFieldID, "0");
  EXPECT_EQ(" 0.00", TextOf(kGlidexBackXFieldID));
  Enter(kGlidexFrontXFieldID, "-2.5");
  EXPECT_TRUE(panel->MoveOffset(kGlidexSideFront, kGlidexStepUp));
  EXPECT_EQ(" 5.00", TextOf(kGlidexBackYFieldID));

  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexAlignCheckBoxID)));
  EXPECT_TRUE(IsControlEnabled(Control(kGlidexBackXFieldID)));
  Enter(kGlidexFrontXFieldID, "0");
  Enter(kGlidexBackXFieldID, "2");
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexAlignCheckBoxID)));
  EXPECT_EQ("-2.00", TextOf(kGlidexFrontXFieldID));
}

TEST_F(PanelFixture, DefaultsButtonResetsOffsetsUnitsAndAlign) {
  GlidexPPDOptions o;
  o.unitDefault = "MM";
  o.range = "-3600;3600;1;720";  // default 7.2 points
  Build(o);
  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(kGlidexUnitsRadioGroupID), kGlidexUnitsPoints));
  Enter(kGlidexFrontXFieldID, "9");
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexAlignCheckBoxID)));
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexDefaultsButtonID)));
  EXPECT_EQ(kGlidexUnitsMillimetres, data->Units());
  EXPECT_EQ(kGlidexUnitsMillimetres, GetControl32BitValue(Control(kGlidexUnitsRadioGroupID)));
  EXPECT_FALSE(data->Align());
  EXPECT_EQ(0, GetControl32BitValue(Control(kGlidexAlignCheckBoxID)));
  EXPECT_EQ("2", TextOf(kGlidexFrontXFieldID));  // 7.2 pt is 2.54 mm, shown whole
  EXPECT_NEAR(2.54, *data->ValueSlot(kGlidexFrontX), 1e-6);
  EXPECT_EQ("-12.70", TextOf(kGlidexFrontMinLabelID));
  EXPECT_TRUE(IsControlEnabled(Control(kGlidexBackXFieldID)));
}

TEST_F(PanelFixture, PasteIntoAnOffsetField) {
  Build();
  struct Case {
    const char* paste;
    const char* shown;
    bool alert;
  } cases[] = {
      {"12", "12", false},
      {"-3.5", "-3.5", false},
      {"99", " 0.00", true},                                // out of the limits
      {"1x", " 0.00", true},                                // not a number
      {"123456789012345678901234567890", " 0.00", true},  // 30 bytes
  };
  for (const Case& c : cases) {
    Enter(kGlidexFrontYFieldID, "0");
    ZKIClearModalLog();
    ControlEditTextSelectionRec all = {0, 32000};
    SetControlData(Control(kGlidexFrontYFieldID), 0, kControlEditTextSelectionTag, sizeof(all), &all);
    ASSERT_EQ(noErr, ZKIPaste(Control(kGlidexFrontYFieldID), c.paste));
    EXPECT_EQ(c.shown, TextOf(kGlidexFrontYFieldID)) << c.paste;
    EXPECT_EQ(c.alert ? 1u : 0u, Alerts()) << c.paste;
  }
}

TEST_F(PanelFixture, InvalidEntrySwallowsThePrintClick) {
  Build();
  ZKIClearCommandLog();
  // Typed but still focused: the click on Print checks it first.
  ASSERT_EQ(noErr, ZKIType(Control(kGlidexBackXFieldID), "77"));
  ASSERT_EQ(noErr, ZKIClick(printButton));
  EXPECT_EQ(1u, Alerts());
  EXPECT_EQ("36.00", TextOf(kGlidexBackXFieldID));
  for (const ZKICommandRecord& r : ZKICommandLog()) EXPECT_NE((UInt32)kHICommandOK, r.commandID);

  ZKIClearModalLog();
  ASSERT_EQ(noErr, ZKIClick(printButton));
  EXPECT_EQ(0u, Alerts());
  bool printed = false;
  for (const ZKICommandRecord& r : ZKICommandLog()) printed |= r.commandID == (UInt32)kHICommandOK;
  EXPECT_TRUE(printed);
}

TEST_F(PanelFixture, HandlersGoWithHideAndWithThePanel) {
  Build();
  panel->Show();  // a second Show installs nothing more
  Enter(kGlidexFrontXFieldID, "99");
  EXPECT_EQ(1u, Alerts());

  panel->Hide();
  EXPECT_FALSE(panel->HandlersInstalled());
  ZKIClearModalLog();
  Enter(kGlidexFrontXFieldID, "88");
  EXPECT_EQ("88", TextOf(kGlidexFrontXFieldID));  // nobody checks a hidden panel
  EXPECT_EQ(0u, Alerts());

  panel->Show();
  panel.reset();
  Enter(kGlidexFrontXFieldID, "1.2.3");  // no handler of a panel that is gone runs
  EXPECT_EQ("1.2.3", TextOf(kGlidexFrontXFieldID));
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexFrontXArrowsID)));
  EXPECT_EQ(nullptr, GetControlAction(Control(kGlidexFrontXArrowsID)));
}

TEST_F(PanelFixture, PanelWithoutDataDoesNothing) {
  Build();
  Enter(kGlidexFrontXFieldID, "4");
  panel->ResetUI(nullptr);
  data.reset();
  Enter(kGlidexFrontXFieldID, "99");
  EXPECT_EQ("99", TextOf(kGlidexFrontXFieldID));
  ASSERT_EQ(noErr, ZKIClick(Control(kGlidexFrontUpID)));
  ASSERT_EQ(noErr, ZKIToggle(Control(kGlidexAlignCheckBoxID)));
  ASSERT_EQ(noErr, ZKIPaste(Control(kGlidexFrontXFieldID), "5"));
  panel->CommitUserChanges();
  panel->Hide();
  EXPECT_EQ(0u, Alerts());
}

TEST_F(PanelFixture, PicturesAndDirectionButtonsAroundThem) {
  Build();
  ZKIClearAllDrawOps();
  panel->SetIconsSEFOrLEF(false);
  panel->Show();
  std::vector<ZKIDrawOp> images = ZKIGetDrawOps(GetWindowPort(window), ZKI_FOURCC('i', 'm', 'a', 'g'));
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ("landscape_f.tif", images[0].text);
  Rect picture, up, down, left, right;
  GetControlBounds(Control(kGlidexFrontPictureID), &picture);
  EXPECT_EQ(44, picture.right - picture.left);
  EXPECT_EQ(34, picture.bottom - picture.top);
  GetControlBounds(Control(kGlidexFrontUpID), &up);
  GetControlBounds(Control(kGlidexFrontUpID + 1), &down);
  GetControlBounds(Control(kGlidexFrontUpID + 2), &left);
  GetControlBounds(Control(kGlidexFrontUpID + 3), &right);
  EXPECT_EQ(picture.top - 3, up.bottom);
  EXPECT_EQ(picture.bottom + 2, down.top);
  EXPECT_EQ(picture.left - 2, left.right);
  EXPECT_EQ(picture.right + 2, right.left);
  EXPECT_LE(std::abs((up.left + up.right) - (picture.left + picture.right)), 1);
}
