// The expert color dialog's dependency rules through the test driver: the
// option keywords found in the PPD, RGB separation through the simulation,
// the simulation method against paper simulation, pure blacks against the
// black overprint control, and the black overprint style; long choice names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HIToolbox/Menus.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"
#include "PropertyListFile.h"
#include "TesselSDK/TesselSimulator.h"
#include "UI_ExpertColor.h"
#include "UI_IPAddressPanel.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "ZKIPPD.h"
#include "core_support.h"
#include "zki_pane_dialog_test.h"

using namespace zki_test;
using prismar_core_test::BooleanOption;
using prismar_core_test::ColorHead;
using prismar_core_test::ColorMode;

namespace {

// Replaces only the first occurrence of from. If from is absent, the text comes back unchanged, so
// a test that counts on the swap must check its effect afterwards, as the paper simulation test
// does right after its replacement.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Wraps prismar_core_test::Popup with the group "TPPrismar". Each choice is given as
// "keyword/name", as in "SEPOUT/Output". An empty defaultChoice is passed on as it is.
std::string Choice(const std::string& keyword, const std::string& name, const std::vector<std::string>& choices,
                   const std::string& defaultChoice = std::string()) {
  return prismar_core_test::Popup(keyword, name, choices, "TPPrismar", defaultChoice);
}

// The expert options the rules work on; the option keywords of RGB
// separation, simulation method and black overprint control are given.
std::string RulesPPD(const std::vector<std::string>& separation = {"SEPOUT/Output", "SEPSIM/Simulation"},
                     const std::vector<std::string>& speed = {"S4X4/Full Output", "FAST/Quick", "BETR/Full Source"},
                     const std::vector<std::string>& overprint = {"ZKBlkOvpCtrlDEF/Printer Default", "OFF/Off",
                                                                  "TEXTONLY/Text Only",
                                                                  "TEXTGRAPHICS/Text and Graphics"}) {
  // The options are built in a fixed order.
  // ChoiceButtonsShareTheirGroupAndLongNamesEndWithAnEllipsis finds the overprint style block by
  // rebuilding this exact Choice call, so its arguments here and there must stay identical or that
  // replacement finds nothing.
  return ColorHead() + ColorMode() + BooleanOption("ZKSeparations", "Combine Separations") +
         Choice("ZKRGBOverride", "RGB Source", {"SRGB/sRGB", "ADOBE/Adobe RGB"}) +
         Choice("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated", "NONE/None"}) +
         Choice("ZKRGBSep", "RGB Separation", separation) + Choice("ZKSimSpeed", "Simulation Method", speed) +
         Choice("ZKPureBlack", "Pure Black", {"ZKPureBlackDEF/Printer Default", "BLACKRICHON/Rich Black",
                                              "BLACKNORMAL/Normal Black", "BLACKOFF/Process Black"}) +
         Choice("ZKSpotColors", "Spot Colors", {"ZKSpotColorsDEF/Printer Default", "OFF/Off", "ON/On"}) +
         Choice("ZKBlkOvpStyle", "Overprint Style", {"KNOCKOUT/Knockout", "MERGE/Merge"}) +
         Choice("ZKPaperSim", "Paper Simulation", {"OFF/Off", "ON/On"}) + Choice("ZKBlkOvpCtrl", "Black Overprint", overprint) +
         Choice("ZKKOnlyGrayRGB", "RGB Gray as Black", {"OFF/Off", "ON/On"});
}

// Holds a dialog window with the pane but no simulated server environment, so every option comes
// from the PPD text alone. Tests that loop over cases call TearDown and SetUp themselves, to get a
// new pane and window for each PPD.
class ExpertRulesTest : public PaneDialogTest<PrismarPDE> {
 protected:
  ExpertRulesTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  // Runs again after TearDown in the looping tests, so each case starts from a reset toolbox, a
  // reloaded bundle and a new dialog window.
  void SetUp() override {
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  // The pane on the PPD text with its expert options fetched, and the expert
  // dialog open.
  void OpenExpert(const std::string& ppd) {
    // Builds the session from the PPD text before Initialize and Open, which work on that session.
    MakeSession(ppd);
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    // Waits, with 5000 as the limit, until the pane can handle input before it clicks. A pane that
    // never gets ready fails the test here rather than at the click.
    ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
    // Control 108 of the pane is the button that shows the expert dialog: the two assertions below
    // check that a visible "PrismarUI" window follows the click.
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, 108)));
    ASSERT_NE(nullptr, Expert());
    ASSERT_TRUE(IsWindowVisible(Expert()));
  }
  UI_ExpertColor* Dialog() { return pane->Panel()->ExpertDialog(); }
  // Looks the dialog up by its window name each time; gives nullptr while no such window exists.
  WindowRef Expert() { return ZKIFindWindow("PrismarUI"); }
  // Value controls carry the id index + 200, so index 11 is control 211. Their titles use index +
  // 100 (see OptionTitlesAreSmallAndFitTheirText).
  ControlRef ExpertControl(SInt32 index) { return ZKIFindControl(Expert(), kExpertValueSignature, index + 200); }
  // Reads the model rather than the dialog. A keyword with no popup reads as not selected instead
  // of failing the test.
  bool Selected(const char* keyword, const char* option) {
    PPDXPopupControl* popup = pane->Model()->GetControls()->FindPopup(keyword, true);
    return popup && popup->IsKeywordSelected(option);
  }
  // Only the choice "ON" counts, so a popup on "ABSOLUTE" reads as off.
  bool IsOn(const char* keyword) { return Selected(keyword, "ON"); }
  // Sets the model's boolean directly, bypassing the dialog and its rules.
  void SetBoolean(const char* keyword, bool on) {
    PPDXBooleanControl* control = pane->Model()->GetControls()->FindBoolean(keyword, true);
    ASSERT_NE(nullptr, control);
    control->SetValue(on);
  }
  // Menu items are 1-based. The result has one entry per item in menu order, so {false, true,
  // false, false} means only the second item can be chosen.
  std::vector<bool> EnabledItems(ControlRef popup) {
    std::vector<bool> enabled;
    MenuRef menu = GetControlPopupMenuHandle(popup);
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) enabled.push_back(IsMenuItemEnabled(menu, i));
    return enabled;
  }
};

}  // namespace

// Each expected list is indexed by OptionKeyword and must have kOptionKeywordCount entries. A
// keyword that is not found is expected as an empty string; a null is reported as "<null>" and
// never matches.
TEST_F(ExpertRulesTest, OptionKeywordsTakeTheFirstNameElseTheSecond) {
  struct Case {
    std::vector<std::string> separation, speed, overprint;
    std::vector<std::string> expected;  // in the order of OptionKeyword
  };
  // Case one fixes the order: output and simulation separation, quick, full source, full output,
  // text only, text and graphics. In case three the PPD lists Output before SEPOUT, yet SEPOUT is
  // expected. The preferred name therefore wins over the PPD's order.
  std::vector<Case> const cases = {
      {{"SEPOUT/Output", "SEPSIM/Simulation"},
       {"S4X4/Full Output", "FAST/Quick", "BETR/Full Source"},
       {"OFF/Off", "TEXTONLY/Text", "TEXTGRAPHICS/Text and Graphics"},
       {"SEPOUT", "SEPSIM", "FAST", "BETR", "S4X4", "TEXTONLY", "TEXTGRAPHICS"}},
      {{"Output/Output", "Simulation/Simulation"},
       {"FullOutput/Full Output", "Quick/Quick", "FullSource/Full Source"},
       {"OFF/Off", "TextOnly/Text", "TextGraphics/Text and Graphics"},
       {"Output", "Simulation", "Quick", "FullSource", "FullOutput", "TextOnly", "TextGraphics"}},
      // Both names: the first wins; neither: nothing is found.
      {{"Output/Output", "SEPOUT/Output", "OTHER/Other"},
       {"S4X4/Full Output", "FAST/Quick", "Quick/Quick"},
       {"OFF/Off"},
       {"SEPOUT", "", "FAST", "", "S4X4", "", ""}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.expected.front());
    ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD(c.separation, c.speed, c.overprint)));
    // The cast walks every OptionKeyword value from 0 up to kOptionKeywordCount.
    for (int i = 0; i < UI_ExpertColor::kOptionKeywordCount; ++i) {
      char const* keyword = Dialog()->optionKeyword(static_cast<UI_ExpertColor::OptionKeyword>(i));
      EXPECT_EQ(c.expected[i], keyword ? keyword : "<null>") << i;
    }
    // Cancels before tearing down, then rebuilds the fixture so the next case opens on its own
    // PPD.
    ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
    TearDown();
    SetUp();
  }
}

TEST_F(ExpertRulesTest, QuickOrFullSourceSwitchesPaperSimulationOff) {
  struct Case {
    std::vector<std::string> speed;
    std::string choice;
    bool paperAllowed;
  };
  // Index 6 is the simulation method popup and 11 the paper simulation check box. The third case
  // uses the plain names (FullOutput, Quick, FullSource) and chooses by the item's text.
  std::vector<Case> const cases = {
      {{"S4X4/Full Output", "FAST/Quick", "BETR/Full Source"}, "Quick", false},
      {{"S4X4/Full Output", "FAST/Quick", "BETR/Full Source"}, "Full Source", false},
      {{"FullOutput/Full Output", "Quick/Quick", "FullSource/Full Source"}, "Full Source", false},
      {{"S4X4/Full Output", "FAST/Quick", "BETR/Full Source"}, "Full Output", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.choice);
    std::string ppd = RulesPPD({"SEPOUT/Output", "SEPSIM/Simulation"}, c.speed);
    // The PPD's default is turned on so that switching it off can be seen. If the pattern were
    // missing, the IsOn check below would fail instead of the test passing silently.
    ppd = Replaced(ppd, "*DefaultZKPaperSim: OFF", "*DefaultZKPaperSim: ON");
    ASSERT_NO_FATAL_FAILURE(OpenExpert(ppd));
    // The default method (full output) allows paper simulation.
    EXPECT_TRUE(IsOn("*ZKPaperSim"));
    EXPECT_EQ(1, GetControl32BitValue(ExpertControl(11)));
    EXPECT_TRUE(ZKIIsControlClickable(ExpertControl(11)));
    ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(6), c.choice));
    EXPECT_EQ(c.paperAllowed, IsOn("*ZKPaperSim"));
    EXPECT_EQ(c.paperAllowed ? 1 : 0, GetControl32BitValue(ExpertControl(11)));
    EXPECT_EQ(c.paperAllowed, ZKIIsControlClickable(ExpertControl(11)));
    // Back to full output: allowed again, left off.
    ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(6), "Full Output"));
    EXPECT_TRUE(ZKIIsControlClickable(ExpertControl(11)));
    EXPECT_EQ(c.paperAllowed, IsOn("*ZKPaperSim"));
    ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertOKCommand));
    TearDown();
    SetUp();
  }
}

TEST_F(ExpertRulesTest, RGBSeparationThroughSimulationResetsRGBGrayAsBlack) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  // Index 17 is the RGB-gray-as-black check box. It is switched on first so that the reset can be
  // seen.
  ControlRef gray = ExpertControl(17);
  ASSERT_TRUE(ZKIIsControlClickable(gray));
  ASSERT_EQ(noErr, ZKIToggle(gray));
  EXPECT_TRUE(IsOn("*ZKKOnlyGrayRGB"));
  // The simulation button of the RGB separation group.
  ASSERT_EQ(noErr, ZKISetValueAsUser(ExpertControl(5), 2));
  EXPECT_TRUE(Selected("*ZKRGBSep", "SEPSIM"));
  EXPECT_FALSE(IsOn("*ZKKOnlyGrayRGB"));
  EXPECT_EQ(0, GetControl32BitValue(gray));
  EXPECT_FALSE(ZKIIsControlClickable(gray));
  // Back to SEPOUT, the check box can be clicked again but stays off.
  ASSERT_EQ(noErr, ZKISetValueAsUser(ExpertControl(5), 1));
  EXPECT_TRUE(Selected("*ZKRGBSep", "SEPOUT"));
  EXPECT_TRUE(ZKIIsControlClickable(gray));
  EXPECT_FALSE(IsOn("*ZKKOnlyGrayRGB"));
}

TEST_F(ExpertRulesTest, PureBlacksLeaveTheBlackOverprintControlItsOffValue) {
  struct Case {
    std::string pureBlack;
    bool restricted;
  };
  // The cases run in order on one dialog. Process Black and Printer Default start from the OFF
  // value the first two cases forced, so for them only the enabled items are checked.
  std::vector<Case> const cases = {
      {"Rich Black", true}, {"Normal Black", true}, {"Process Black", false}, {"Printer Default", false}};
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  ControlRef overprint = ExpertControl(12);
  // Index 12 is the black overprint control and index 8 is pure black. "Text Only" is chosen first
  // so that the forced switch to OFF can be seen.
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(overprint, "Text Only"));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.pureBlack);
    ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(8), c.pureBlack));
    if (c.restricted) {
      EXPECT_TRUE(Selected("*ZKBlkOvpCtrl", "OFF"));
      // Value 2 is OFF, the second of the control's four items (printer default, off, text only,
      // text and graphics).
      EXPECT_EQ(2, GetControl32BitValue(overprint));
      EXPECT_EQ((std::vector<bool>{false, true, false, false}), EnabledItems(overprint));
      // Black overprint off: no overprint style.
      EXPECT_FALSE(ZKIIsControlClickable(ExpertControl(9)));
    } else {
      EXPECT_EQ((std::vector<bool>{true, true, true, true}), EnabledItems(overprint));
    }
  }
  // Lifting the restriction keeps "OFF"; a choice made afterwards stays.
  EXPECT_TRUE(Selected("*ZKBlkOvpCtrl", "OFF"));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(overprint, "Text and Graphics"));
  EXPECT_TRUE(Selected("*ZKBlkOvpCtrl", "TEXTGRAPHICS"));
  EXPECT_TRUE(ZKIIsControlClickable(ExpertControl(9)));
  // Cancel gives back the values saved at show time.
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
  EXPECT_TRUE(Selected("*ZKBlkOvpCtrl", "ZKBlkOvpCtrlDEF"));
  EXPECT_TRUE(Selected("*ZKPureBlack", "ZKPureBlackDEF"));
}

TEST_F(ExpertRulesTest, CombinedSeparationsRestrictTheBlackOverprintControl) {
  // Separations on by default, so the restriction is in force when the dialog first shows.
  std::string ppd = Replaced(RulesPPD(), "*DefaultZKSeparations: False", "*DefaultZKSeparations: True");
  ASSERT_NO_FATAL_FAILURE(OpenExpert(ppd));
  EXPECT_TRUE(Selected("*ZKBlkOvpCtrl", "OFF"));
  EXPECT_EQ((std::vector<bool>{false, true, false, false}), EnabledItems(ExpertControl(12)));
  // Spot colors: their default and on values only.
  EXPECT_EQ((std::vector<bool>{true, false, true}), EnabledItems(ExpertControl(7)));
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
  // Separations off again: the next show offers every choice.
  ASSERT_NO_FATAL_FAILURE(SetBoolean("*ZKSeparations", false));
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, 108)));
  EXPECT_EQ((std::vector<bool>{true, true, true, true}), EnabledItems(ExpertControl(12)));
  EXPECT_EQ((std::vector<bool>{true, true, true}), EnabledItems(ExpertControl(7)));
}

TEST_F(ExpertRulesTest, BlackOverprintOnLocksCombinedSeparationsAsItsControlDoes) {
  // Adds a black overprint popup, which the dialog shows as the check box at index 10.
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD() + Choice("ZKBlkOverprint", "Black Overprint", {"OFF/Off", "ON/On"})));
  // The pane's own combined-separations control, outside the expert dialog.
  ControlRef separations = pane->Panel()->PaneControls()->ControlForKeyword("*ZKSeparations");
  ASSERT_NE(nullptr, separations);
  EXPECT_TRUE(IsControlEnabled(separations));
  struct Case {
    SInt32 index;
    std::string choice;  // check box: "on" / "off"
    bool locked;
  };
  // The cases run in order on one dialog, each starting from the state the last one left. Text
  // Only and Text and Graphics lock the control; Off and Printer Default free it, as the check box
  // does when switched off.
  std::vector<Case> const cases = {
      {10, "on", true},         {10, "off", false},          {12, "Text Only", true},
      {12, "Off", false},       {12, "Text and Graphics", true}, {12, "Printer Default", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.choice);
    ControlRef control = ExpertControl(c.index);
    if (c.index == 10) {
      // The check box is set through the user path with 1 for "on" and 0 for "off". The model's
      // popup must follow with ON.
      ASSERT_EQ(noErr, ZKISetValueAsUser(control, c.choice == "on" ? 1 : 0));
      EXPECT_EQ(c.choice == "on", IsOn("*ZKBlkOverprint"));
    } else {
      ASSERT_EQ(noErr, ZKIChoosePopupItemText(control, c.choice));
    }
    EXPECT_EQ(!c.locked, IsControlEnabled(separations));
  }
}

TEST_F(ExpertRulesTest, OptionTitlesAreSmallAndFitTheirText) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  // Indexes of option titles; each title's control id is index + 100.
  for (SInt32 index : {1, 3, 6, 8, 12}) {
    SCOPED_TRACE(index);
    ControlRef title = ZKIFindControl(Expert(), kExpertValueSignature, index + 100);
    ASSERT_NE(nullptr, title);
    ControlFontStyleRec style = {};
    ASSERT_EQ(noErr, GetControlData(title, kControlEntireControl, kControlFontStyleTag, sizeof style, &style, nullptr));
    // The size is honoured only when kControlUseSizeMask is set in the flags, so both are checked.
    EXPECT_TRUE(style.flags & kControlUseSizeMask);
    EXPECT_EQ(11, style.size);
    // Narrower than the nib's 320 pixels: fitted to the text.
    Rect bounds;
    GetControlBounds(title, &bounds);
    EXPECT_GT(bounds.right - bounds.left, 28);
    // Bounds narrower than 320 show that the title was fitted to its text; wider than 28 shows
    // that the text is not cut to nothing.
    EXPECT_LT(bounds.right - bounds.left, 320);
  }
  // Title 103 belongs to index 3, simulation. Its text is the PPD's name for the option followed
  // by a colon.
  EXPECT_EQ("CMYK Simulation:", ZKIControlText(ZKIFindControl(Expert(), kExpertValueSignature, 103)));
}

TEST_F(ExpertRulesTest, OutputProfileTitleHeadsTheProfileChoice) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(
      RulesPPD() + Choice("ZKOutProfile", "Output Profile",
                          {"DEFAULT_MEDIA/Media Default", "ZKOutProfileDEF/Server Default", "PROF1/Profile 1"})));
  ControlRef group = ZKIFindControl(Expert(), kExpertProfileChoiceSignature, kExpertProfileChoiceID);
  ControlRef title = ZKIFindControl(Expert(), kExpertValueSignature, 104);
  ASSERT_TRUE(group && title);
  EXPECT_TRUE(IsControlVisible(group));
  EXPECT_EQ("Output Profile:", ZKIControlText(title));
  // The layout is checked on two shows, with OK and a reshow between them. The second pass catches
  // a title that moves on a reshow: its top must stay 18 above the group's top and its height 16.
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show);
    Rect g, t;
    GetControlBounds(group, &g);
    GetControlBounds(title, &t);
    EXPECT_EQ(g.top - 18, t.top);
    EXPECT_EQ(16, t.bottom - t.top);
    ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertOKCommand));
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, 108)));
  }
}

TEST_F(ExpertRulesTest, GrayAsBlackControlsOnlyForThePPDsPopups) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  // RulesPPD has a ZKKOnlyGrayRGB popup, so control 17 and its title 117 show; control 18 and its
  // title 118 stay hidden.
  EXPECT_TRUE(IsControlVisible(ExpertControl(17)));
  EXPECT_TRUE(IsControlVisible(ZKIFindControl(Expert(), kExpertValueSignature, 117)));
  EXPECT_FALSE(IsControlVisible(ExpertControl(18)));
  EXPECT_FALSE(IsControlVisible(ZKIFindControl(Expert(), kExpertValueSignature, 118)));
}

TEST_F(ExpertRulesTest, AbsolutePaperSimulationSwapsTheCheckBoxForAPopup) {
  struct Case {
    std::string paper;  // the option's text, or none
    bool popup;
  };
  // Case one has a third, absolute choice; case two has only off and on; case three removes the
  // option altogether.
  std::vector<Case> const cases = {
      {Choice("ZKPaperSim", "Paper Simulation", {"OFF/Off", "ON/On", "ABSOLUTE/Absolute"}), true},
      {Choice("ZKPaperSim", "Paper Simulation", {"OFF/Off", "ON/On"}), false},
      {"", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.paper);
    std::string ppd = RulesPPD();
    // Cuts the whole option from its "*%ZKIFlags" line through its CloseUI line and puts the
    // case's text in its place. Both markers must be in the text: a missing start leaves at as
    // npos and replace throws std::out_of_range.
    size_t at = ppd.find("*%ZKIFlags *ZKPaperSim");
    ppd.replace(at, ppd.find("*CloseUI: *ZKPaperSim\n") + strlen("*CloseUI: *ZKPaperSim\n") - at, c.paper);
    ASSERT_NO_FATAL_FAILURE(OpenExpert(ppd));
    ControlRef paper = ExpertControl(11);
    // The controls with id 2111 and signature 'bye1' mirror each other. With the popup, the first
    // is absent and the second present but hidden; with the check box, the reverse.
    ControlRef spare = ZKIFindControl(Expert(), kExpertValueSignature, 2111);
    ControlRef gone = ZKIFindControl(Expert(), ZKI_FOURCC('b', 'y', 'e', '1'), 0);
    ControlKind kind = {0, 0};
    ASSERT_NE(nullptr, paper);
    GetControlKind(paper, &kind);
    if (c.popup) {
      EXPECT_EQ(kControlKindPopupButton, kind.kind);
      EXPECT_TRUE(IsControlVisible(paper));
      // Maximum 3: one item for each of the three choices.
      EXPECT_EQ(3, GetControl32BitMaximum(paper));
      EXPECT_EQ(nullptr, spare);
      ASSERT_NE(nullptr, gone);
      EXPECT_FALSE(IsControlVisible(gone));
      ASSERT_EQ(noErr, ZKIChoosePopupItemText(paper, "Absolute"));
      EXPECT_TRUE(Selected("*ZKPaperSim", "ABSOLUTE"));
      // The method rule reaches the popup.
      ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(6), "Quick"));
      EXPECT_TRUE(Selected("*ZKPaperSim", "OFF"));
      EXPECT_EQ(1, GetControl32BitValue(paper));
      EXPECT_FALSE(ZKIIsControlClickable(paper));
      // A second show keeps the popup.
      ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertOKCommand));
      ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, 108)));
      // Reshowing must reuse the same popup control at index 11 rather than build a check box
      // again.
      EXPECT_EQ(paper, ExpertControl(11));
      EXPECT_TRUE(IsControlVisible(paper));
    } else {
      EXPECT_EQ(kControlKindCheckBox, kind.kind);
      // With no option text at all the check box stays hidden; with a two-choice option it shows.
      EXPECT_EQ(c.paper.empty() ? false : true, IsControlVisible(paper));
      ASSERT_NE(nullptr, spare);
      EXPECT_FALSE(IsControlVisible(spare));
      EXPECT_EQ(nullptr, gone);
    }
    ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
    TearDown();
    SetUp();
  }
}

TEST_F(ExpertRulesTest, ActivationRedrawsTheVisibleLinesOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  ControlRef hidden = ZKIFindControl(Expert(), kExpertLineSignature, 1);
  ASSERT_NE(nullptr, hidden);
  SetControlVisibility(hidden, false, false);
  // Each event kind gets its own pass, and the draw ops are cleared first so only that event's
  // drawing is counted.
  for (EventKind kind : {EventKind(kEventWindowActivated), EventKind(kEventWindowDeactivated)}) {
    SCOPED_TRACE(kind);
    ZKIClearDrawOps(GetWindowPort(Expert()));
    EventRef event = nullptr;
    ASSERT_EQ(noErr, CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event));
    SendEventToEventTarget(event, GetWindowEventTarget(Expert()));
    ReleaseEvent(event);
    int lines = 0, first = 0;
    for (const ZKIDrawOp& op : ZKIGetDrawOps(GetWindowPort(Expert()))) {
      if (op.controlID.signature != kExpertLineSignature) continue;
      ++lines;
      if (op.controlID.id == 1) ++first;
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(0, first);
  }
  // A hidden window draws nothing.
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertOKCommand));
  // After OK the window is hidden, so a direct redrawLines call must record no draw op at all.
  ZKIClearDrawOps(GetWindowPort(Expert()));
  Dialog()->redrawLines();
  EXPECT_TRUE(ZKIGetDrawOps(GetWindowPort(Expert())).empty());
}

TEST_F(ExpertRulesTest, OverprintStyleTakesTheChosenButton) {
  ASSERT_NO_FATAL_FAILURE(OpenExpert(RulesPPD()));
  // Text Only makes the style group at index 9 clickable; with the control off, style is not
  // clickable (see PureBlacksLeaveTheBlackOverprintControlItsOffValue).
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(12), "Text Only"));
  ControlRef style = ExpertControl(9);
  ASSERT_TRUE(ZKIIsControlClickable(style));
  // Clears the flag first so that isChanged reports only the button click.
  Dialog()->setChanged(false);
  ASSERT_EQ(noErr, ZKISetValueAsUser(style, 2));
  EXPECT_TRUE(Selected("*ZKBlkOvpStyle", "MERGE"));
  EXPECT_TRUE(Dialog()->isChanged());
  ASSERT_EQ(noErr, ZKISetValueAsUser(style, 1));
  EXPECT_TRUE(Selected("*ZKBlkOvpStyle", "KNOCKOUT"));
}

namespace {

const char kProfileServers[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
    "<dict><key>Names</key><array><string>127.0.0.9</string></array>"
    "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string>"
    "</dict></array><key>Localization</key><dict><key>Strings</key><dict><key>en_US</key><dict><key>Keys</key>"
    "<dict><key>*ZKSimulation</key><string>Press Simulation</string></dict></dict></dict></dict>"
    "<key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
    "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>"
    "<dict><key>Key</key><string>*ZKSimulation</string><key>Default</key><string>SWOP</string>"
    "<key>Values</key><array><string>NONE</string><string>SWOP</string></array></dict>"
    "<dict><key>Key</key><string>*ZKOutProfile</string><key>Default</key><string>GLOSS</string>"
    "<key>Values</key><array><string>PLAIN</string><string>GLOSS</string><string>MATTE</string></array></dict>"
    "<dict><key>Key</key><string>*ZKSimSpeed</string><key>Default</key><string>S4X4</string>"
    "<key>Values</key><array><string>FAST</string><string>BETR</string><string>S4X4</string></array></dict>"
    "</array></dict></array></dict></array></dict></plist>";

class ExpertTwoWayProfileTest : public PaneDialogTest<PrismarPDE> {
 protected:
  ExpertTwoWayProfileTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  // The old values are saved before they are overwritten. An empty string stands for unset, so a
  // variable that was set to an empty string is unset after TearDown.
  void SetUp() override {
    for (const char* name : {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS", "HOME"}) {
      const char* value = getenv(name);
      mOldEnv.push_back(value ? value : "");
    }
    WriteFile(mDir / "servers.plist", kProfileServers);
    setenv("ZKI_TESSEL_SERVERS", (mDir / "servers.plist").c_str(), 1);
    setenv("ZKI_TESSEL_TIMEOUT_MS", "200", 1);
    setenv("HOME", mDir.path().c_str(), 1);
    // The saved profile choice is kept by UI_ExpertColor itself and not by a pane. It is reset
    // here and in TearDown so that no choice carries over between tests.
    UI_ExpertColor::resetProfileChoice();
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  void TearDown() override {
    // Connections are counted after the base TearDown has taken the pane down, then the
    // environment is restored in the order the names were saved.
    PaneDialogTest::TearDown();
    EXPECT_EQ(0, TesselSimOpenConnections());
    const char* names[] = {"ZKI_TESSEL_SERVERS", "ZKI_TESSEL_TIMEOUT_MS", "HOME"};
    for (size_t i = 0; i < mOldEnv.size(); ++i) {
      if (mOldEnv[i].empty()) unsetenv(names[i]);
      else setenv(names[i], mOldEnv[i].c_str(), 1);
    }
    UI_ExpertColor::resetProfileChoice();
  }
  // The sample printer, with an output-profile option of its own unless
  // told otherwise, two-way on with the test server.
  void OpenTwoWay(bool ppdProfile = true) {
    ZKITesselPrinterPList list;
    Owned<CFStringRef> name(Str("Tovak Test")), server(Str("127.0.0.9"));
    ASSERT_TRUE(list.Add(name, server, true));
    ASSERT_TRUE(list.Save());
    std::string ppd = ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd");
    // The output-profile popup is appended to the sample PPD; its three choices are what the
    // group's buttons 1 to 3 map onto.
    if (ppdProfile)
      ppd += prismar_core_test::Popup("ZKOutProfile", "Output Profile",
                                      {"DEFAULT_MEDIA/Media Default", "ZKOutProfileDEF/Server Default",
                                       "PROF1/Profile 1"});
    MakeSession(ppd);
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    // Waits, with 5000 as the limit, for the fetch to have put a two-way list in place as well as
    // for the pane to be ready. Otherwise the expert dialog could show before the server's options
    // exist.
    ASSERT_TRUE(ZKIRunEventsUntil(
        [&] {
          PrismarData* data = pane->Data();
          return pane->Panel()->CanHandle() && data &&
                 dynamic_cast<PrismarBIDIItemList*>(data->GetExpertColorFeaturesList()) != nullptr;
        },
        5000));
  }
  void ShowExpert() {
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, kPrismarSettingsButtonID)));
    ASSERT_NE(nullptr, ZKIFindWindow("PrismarUI"));
    // Fails early if the dialog did not open in two-way mode, since every check that follows
    // assumes the server's profile control.
    ASSERT_TRUE(pane->Panel()->ExpertDialog()->isBidiMode());
  }
  ControlRef Group() { return ZKIFindControl(ZKIFindWindow("PrismarUI"), kExpertProfileChoiceSignature, 100); }
  // Index 4 is taken from the two-way control when there is one and from the PPD value control
  // otherwise. Either way the id is 204.
  ControlRef Profile() {
    WindowRef expert = ZKIFindWindow("PrismarUI");
    ControlRef control = ZKIFindControl(expert, kExpertBidiSignature, 204);
    return control ? control : ZKIFindControl(expert, kExpertValueSignature, 204);
  }
  // Dereferences the popup without a check, so it is to be called only when the PPD has the
  // output-profile option. The value is 1-based: 1 is DEFAULT_MEDIA and 3 is PROF1.
  long PPDProfile() { return pane->Model()->GetControls()->FindPopup("*ZKOutProfile", true)->GetValue(); }
  // The summary's values by their titles.
  std::map<std::string, std::string> SummaryRows() {
    std::map<std::string, std::string> rows;
    CFArrayRef titles = nullptr, values = nullptr;
    // Owned takes over both arrays, so they are released on return. A title seen twice keeps its
    // last value, and a null titles array gives an empty map.
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    Owned<CFArrayRef> t(titles), v(values);
    EXPECT_NE(nullptr, titles);
    for (CFIndex i = 0; titles && i < CFArrayGetCount(titles); ++i)
      rows[Text((CFStringRef)CFArrayGetValueAtIndex(titles, i))] = Text((CFStringRef)CFArrayGetValueAtIndex(values, i));
    return rows;
  }
  // Syncs towards the job: the feature-code fragments that name the keyword.
  std::vector<std::string> SentFeatures(const char* keyword) {
    std::vector<std::string> sent;
    // Each call writes a new job ticket and then deletes it, so the next call reads only its own
    // fragments. Only fragments at site 81 that contain the keyword are kept.
    EXPECT_EQ(noErr, pane->Sync(session->get(), false));
    std::string path = JobTicketPath();
    EXPECT_NE("", path);
    for (const Fragment& f : JobTicketFragments(path))
      if (f.site == 81 && f.bytes.find(keyword) != std::string::npos) sent.push_back(f.bytes);
    unlink(path.c_str());
    return sent;
  }

  TempDir mDir;
  std::vector<std::string> mOldEnv;
};

}  // namespace

TEST_F(ExpertTwoWayProfileTest, ChoiceIsKeptBetweenDialogsAndWrittenToThePPD) {
  ASSERT_NO_FATAL_FAILURE(OpenTwoWay());
  ASSERT_NO_FATAL_FAILURE(ShowExpert());
  // No choice yet: the server's profiles, the PPD on its third option.
  ASSERT_NE(nullptr, Group());
  EXPECT_TRUE(IsControlVisible(Group()));
  // With no saved choice the group starts on button 3, and the saved choice and the PPD popup
  // agree with it.
  EXPECT_EQ(3, GetControl32BitValue(Group()));
  EXPECT_EQ(3, UI_ExpertColor::savedProfileChoice());
  EXPECT_EQ(3, PPDProfile());
  ControlRef profile = Profile();
  ASSERT_NE(nullptr, profile);
  EXPECT_TRUE(ZKIIsControlClickable(profile));
  // The server's list keeps all its entries.
  EXPECT_EQ(2, GetControl32BitValue(profile));
  EXPECT_EQ(3, GetControl32BitMaximum(profile));

  // Media-defined: the PPD popup follows, the profile control is off.
  ASSERT_EQ(noErr, ZKISetValueAsUser(Group(), 1));
  EXPECT_EQ(1, PPDProfile());
  EXPECT_FALSE(ZKIIsControlClickable(profile));
  EXPECT_EQ(1, UI_ExpertColor::savedProfileChoice());
  ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));

  // The next dialog shows the saved choice.
  ASSERT_NO_FATAL_FAILURE(ShowExpert());
  EXPECT_EQ(1, GetControl32BitValue(Group()));
  EXPECT_FALSE(ZKIIsControlClickable(Profile()));
  // The disabled profile control shows value 1 in the next dialog, not the GLOSS it showed before.
  EXPECT_EQ(1, GetControl32BitValue(Profile()));

  // Back to the output profile: the PPD's third option, the profile chosen
  // in the control goes to the item.
  ASSERT_EQ(noErr, ZKISetValueAsUser(Group(), 3));
  EXPECT_EQ(3, PPDProfile());
  EXPECT_TRUE(ZKIIsControlClickable(Profile()));
  EXPECT_EQ(3, UI_ExpertColor::savedProfileChoice());
  // Choosing a server profile leaves the PPD popup on its third option; only the item takes MATTE,
  // item 3 of the server's list.
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Profile(), "MATTE"));
  EXPECT_EQ(3, PPDProfile());
  EXPECT_EQ(3, GetControl32BitValue(Profile()));
}

// The media-defined and server-default choices write the PPD's own code,
// the output-profile choice the server's profile; the summary names what
// the job sends. A two-way row is titled with the server's name for the
// option, else the PPD's, never with the keyword's asterisk.
TEST_F(ExpertTwoWayProfileTest, ProfileChoiceIsWhatTheJobSendsAndTheSummaryNames) {
  ASSERT_NO_FATAL_FAILURE(OpenTwoWay());
  struct Case {
    SInt32 button;
    const char* profile;  // chosen in the profile control, or none
    std::string block;    // in the output-profile fragment
    bool dynamic;
    std::string shown;  // in the summary
  };
  // Buttons 1 and 2 send the PPD's own code for DEFAULT_MEDIA and ZKOutProfileDEF; button 3 with
  // MATTE sends the server's profile as a dynamic option.
  std::vector<Case> const cases = {
      {1, nullptr, "%%BeginFeature: *ZKOutProfile DEFAULT_MEDIA\n<</ZKOutProfile (DEFAULT_MEDIA)>> setpagedevice", false,
       "Media Default"},
      {2, nullptr, "%%BeginFeature: *ZKOutProfile ZKOutProfileDEF\n<</ZKOutProfile (ZKOutProfileDEF)>> setpagedevice",
       false, "Server Default"},
      {3, "MATTE", "{ pop (*ZKOutProfile) (MATTE) XJXsetDynamicOption } if", true, "MATTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NO_FATAL_FAILURE(ShowExpert());
    ASSERT_EQ(noErr, ZKISetValueAsUser(Group(), c.button));
    if (c.profile) {
      ASSERT_EQ(noErr, ZKIChoosePopupItemText(Profile(), c.profile));
    }
    ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));
    std::map<std::string, std::string> rows = SummaryRows();
    EXPECT_EQ(c.shown, rows["Output Profile"]);
    // The server's default SWOP, titled by the server's localized name and not by the PPD's.
    EXPECT_EQ("SWOP", rows["Press Simulation"]) << "the server's name";
    for (auto const& row : rows) EXPECT_NE('*', row.first[0]) << row.first << ": " << row.second;
    std::vector<std::string> profiles = SentFeatures("*ZKOutProfile");
    // Exactly one output-profile fragment must go out, so the PPD code and the dynamic option are
    // never both sent.
    ASSERT_EQ(1u, profiles.size());
    EXPECT_NE(std::string::npos, profiles[0].find(c.block)) << profiles[0];
    EXPECT_EQ(c.dynamic, profiles[0].find("XJXsetDynamicOption") != std::string::npos) << profiles[0];
  }
}

// An option that is not one of the four special ones goes out as the PPD's
// own code: for the server's choice when the PPD has it, else for the PPD's
// choice. The summary names that option.
TEST_F(ExpertTwoWayProfileTest, SummaryOfAServerOptionNamesThePPDOptionSent) {
  ASSERT_NO_FATAL_FAILURE(OpenTwoWay());
  // Switches the pane to its expert settings before the two-way item is read.
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarRadioSignature, kPrismarExpertRadioID)));
  PrismarItem* speed = pane->Data()->GetExpertColorFeaturesList()->findByKeyword("*ZKSimSpeed");
  ASSERT_NE(nullptr, dynamic_cast<PrismarBIDIItem*>(speed));
  struct Case {
    const char* server;  // the server's option chosen
    std::string shown, sent;
  };
  // Choosing S4X4 on the server still sends the PPD's own FAST, shown as Quick. BETR goes out as
  // it is and is shown as Full Source.
  std::vector<Case> const cases = {
      {"S4X4", "Quick", "FAST"},  // not in the PPD: the PPD's own choice
      {"BETR", "Full Source", "BETR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    speed->setValue(speed->getValueByKeyword(c.server));
    ASSERT_STREQ(c.server, speed->getValueKeyword());
    EXPECT_EQ(c.shown, SummaryRows()["Simulation Method"]);
    std::vector<std::string> sent = SentFeatures("*ZKSimSpeed");
    ASSERT_EQ(1u, sent.size());
    // rfind with position 0 checks that the fragment starts with this line.
    EXPECT_EQ(0u, sent[0].rfind("%%BeginFeature: *ZKSimSpeed " + std::string(c.sent) + "\n", 0)) << sent[0];
  }
}

// A server option is named alike in the expert dialog's label and in the
// summary's title: the server's name for it, else the PPD's, else its
// keyword without the asterisk.
TEST_F(ExpertTwoWayProfileTest, ServerOptionsHaveOneNameInTheDialogAndTheSummary) {
  struct Case {
    bool ppdProfile;  // the PPD has an output-profile option
    SInt32 index;
    std::string name;
  };
  // Index 3 is simulation and 4 output profile. Without the PPD option and without a server name,
  // the keyword without its asterisk is used.
  Case const cases[] = {
      {true, 3, "Press Simulation"},  // the server's name
      {true, 4, "Output Profile"},    // the server has none: the PPD's
      {false, 4, "ZKOutProfile"},     // neither has one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old pane goes first and the saved choice is reset, so each case opens a new pane on its
    // own PPD with no choice carried over.
    pane.reset();
    UI_ExpertColor::resetProfileChoice();
    ASSERT_NO_FATAL_FAILURE(OpenTwoWay(c.ppdProfile));
    ASSERT_NO_FATAL_FAILURE(ShowExpert());
    EXPECT_EQ(c.name + ":", ZKIControlText(pane->Panel()->ExpertDialog()->titleControl(c.index)));
    ASSERT_EQ(noErr, ZKIPressCommand(ZKIFindWindow("PrismarUI"), kExpertOKCommand));
    EXPECT_EQ(1u, SummaryRows().count(c.name));
  }
}

// The choices shown as radio buttons (RGB separation, overprint style)
// share their group's width: the same width for each when every name fits
// it, else each as wide as its name needs when they all fit together;
// longer names end with an ellipsis. No text of the dialog is cut off in
// the middle of a character, and the buttons stay within their group.
TEST_F(ExpertRulesTest, ChoiceButtonsShareTheirGroupAndLongNamesEndWithAnEllipsis) {
  // Appended to names to push them past what a button can show.
  const std::string longer = " as the maker translates it, at length";
  struct Case {
    const char* what;
    std::vector<std::string> separation, style;
    std::vector<std::string> buttons;
  } const cases[] = {
      {"two names that fit half the group",
       {"SEPOUT/Output", "SEPSIM/Simulation"},
       {"TEXT/Text Only", "TEXTGRAPHICS/Text and Graphics"},
       {"Output", "Simulation", "Text Only", "Text and Graphics"}},
      {"three names that fit by what each needs",
       {"SEPOUT/Output", "SEPSIM/Simulation", "SEPBOTH/Both Together"},
       {"KNOCKOUT/Knockout", "MERGE/Merge"},
       {"Output", "Simulation", "Both Together", "Knockout", "Merge"}},
      {"long names",
       {"SEPOUT/Output" + longer, "SEPSIM/Simulation" + longer},
       {"KNOCKOUT/Knockout" + longer, "MERGE/Merge"},
       {"Output as the ma\u2026", "Simulation as th\u2026", "Knockout as the\u2026", "Merge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string ppd = RulesPPD(c.separation);
    // Swaps the overprint style block by rebuilding the exact Choice text that RulesPPD wrote.
    ppd = Replaced(ppd, Choice("ZKBlkOvpStyle", "Overprint Style", {"KNOCKOUT/Knockout", "MERGE/Merge"}),
                   Choice("ZKBlkOvpStyle", "Overprint Style", c.style));
    ASSERT_NO_FATAL_FAILURE(OpenExpert(ppd));
    std::vector<std::string> buttons;
    for (const ZKIControlInfo& info : ZKIListControls(Expert())) {
      // No visible control of the dialog may be reported as cut, whatever its kind.
      EXPECT_FALSE(info.visible && info.cut) << info.title << info.text;
      // Visible radio buttons are collected in list order, leaving out those with the 'mdrb'
      // signature.
      if (info.visible && info.kind == kControlKindRadioButton && info.id.signature != ZKI_FOURCC('m', 'd', 'r', 'b'))
        buttons.push_back(info.title);
    }
    EXPECT_EQ(buttons, c.buttons);
    for (SInt32 index : {5, 9}) {
      ControlRef group = ExpertControl(index);
      // previous starts as an empty rectangle, so the first visible button is checked only against
      // the group's left edge.
      Rect area, previous = {0, 0, 0, 0};
      GetControlBounds(group, &area);
      UInt16 count = 0;
      CountSubControls(group, &count);
      for (UInt16 i = 1; i <= count; ++i) {
        ControlRef button = nullptr;
        GetIndexedSubControl(group, i, &button);
        Rect r;
        GetControlBounds(button, &r);
        // Hidden buttons are skipped and do not move previous, so the visible ones must not
        // overlap one another and must stay within their group.
        if (!IsControlVisible(button)) continue;
        EXPECT_GE(r.left, std::max(area.left, previous.right)) << index << " " << i;
        EXPECT_LE(r.right, area.right) << index << " " << i;
        previous = r;
      }
    }
    ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
    TearDown();
    SetUp();
  }
}
