// The color pane's panel and its dialogs through the test driver: the
// color-mode buttons and the pane's option controls, the Settings button
// while the expert options are fetched, the expert dialog's Cancel, OK and
// Defaults, and the custom RGB dialog.
#include <gtest/gtest.h>

#include <string>

#include "CarbonCore/Misc.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "ExpertColorFeatures.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"
#include "UI_CustomRGBDialog.h"
#include "UI_ExpertColor.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "UI_ProgressDialog.h"
#include "ZKIPPD.h"
#include "zki_pane_dialog_test.h"

using namespace zki_test;

namespace {

// Returns the whole sample PPD text from the samples folder beside the test data; every test
// starts from this text and edits a copy of it.
std::string SamplePPD() { return ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"); }

// Only the first occurrence is replaced. If `from` is absent the text comes back unchanged, so a
// wrong pattern shows up as a failing expectation rather than an error; for example Replaced("a b
// a", "a", "c") gives "c b a".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class PrismarPanelTest : public PaneDialogTest<PrismarPDE> {
 protected:
  PrismarPanelTest() : PaneDialogTest(kPrismarIdentity.dataFileKey) {}
  // The toolbox is reset before anything else, so windows, controls and queued modal answers left
  // by an earlier test or loop case cannot leak in. The bundle is then registered before the
  // dialog window is made.
  void SetUp() override {
    ZKIResetToolbox();
    PaneBundle(PRISMAR_BUNDLE_DIR);
    // The first rectangle places the window and the second the user pane inside it; NewDialog uses
    // the same pair, so a rebuilt dialog has the same layout and the same control positions.
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
  }
  // The pane on the PPD text, opened, with its expert options fetched.
  void OpenPane(const std::string& ppd, bool fetch = true) {
    // The calls run in the order session, Initialize, Open. With fetch false the helper returns
    // right after Open, so CanHandle may still be false; tests that only need the PPD options skip
    // the wait this way.
    MakeSession(ppd);
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    if (fetch) {
      // CanHandle turns true only once the fetch's end has been handled through the event queue,
      // so events are run until then, for at most 5000 ms.
      ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
    }
  }
  // Controls of the pane and the color-mode radio buttons are looked up by signature and ID in the
  // dialog window; a missing control comes back as whatever the driver returns, which may be null.
  ControlRef Pane(SInt32 id) { return ZKIFindControl(window, kPrismarPaneControlSignature, id); }
  ControlRef Radio(SInt32 id) { return ZKIFindControl(window, kPrismarRadioSignature, id); }
  // The popup is taken from the PPD model's controls, not from the window, so checks through it
  // show what the job would get.
  PPDXPopupControl* Popup(const char* keyword) {
    return pane->Model()->GetControls()->FindPopup(keyword, true);
  }
  std::string Chosen(const char* keyword) {
    PPDXPopupControl* popup = Popup(keyword);
    if (!popup) return "<none>";
    for (const char* k : {"NONE", "SWOP", "EURO", "SRGB", "ADOBE", "OTHER", "G18", "G22", "D50", "D65", "CMYK", "GRAY",
                          "Expert"})
      if (popup->IsKeywordSelected(k)) return k;
    return "<other>";
  }
  // A new dialog on the same print settings: the pane restores what the
  // last one saved.
  void NewDialog() {
    // The pane is dropped before its window is disposed. The session is not rebuilt, so Initialize
    // and Open restore from the print settings the last dialog saved.
    pane.reset();
    DisposeWindow(window);
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 560, 700}, {10, 10, 350, 535}, &window, &userPane));
    ShowWindow(window);
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
  }
  // The summary's rows as "title: value".
  std::vector<std::string> SummaryRows() {
    // Both arrays are handed to Owned, so they are released on return. A null titles array yields
    // no rows. Values are indexed by the titles' count, so both arrays are expected to have the
    // same length.
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    Owned<CFArrayRef> t(titles), v(values);
    std::vector<std::string> rows;
    for (CFIndex i = 0; titles && i < CFArrayGetCount(titles); ++i)
      rows.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)) + ": " +
                     Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
    return rows;
  }
  // The expert dialog is found by window name and is null until the pane has created it.
  // ExpertControl maps a zero-based index to control ID index + 200, so ExpertControl(3) is ID
  // 203.
  WindowRef Expert() { return ZKIFindWindow("PrismarUI"); }
  ControlRef ExpertControl(SInt32 index) { return ZKIFindControl(Expert(), kExpertValueSignature, index + 200); }
};

}  // namespace

TEST_F(PrismarPanelTest, OptionSlotsFollowThePaneItems) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  // Popups first (brightness, smoothing), then the booleans.
  EXPECT_EQ("Brightness: ", ZKIControlTitle(Pane(103)));
  EXPECT_EQ("Image Smoothing: ", ZKIControlTitle(Pane(104)));
  EXPECT_EQ("Combine Separations", ZKIControlTitle(Pane(305)));
  EXPECT_EQ("Composite Overprint", ZKIControlTitle(Pane(306)));
  // Controls of the slots that show no option stay in place, disabled and
  // untitled; 108 is the Settings button, not an option.
  for (SInt32 id : {105, 106, 107, 109, 303, 304, 307, 308, 309}) {
    // This is asserted rather than expected, because the checks after it call into the same
    // control and must not run on null.
    ASSERT_NE(nullptr, Pane(id)) << id;
    EXPECT_TRUE(IsControlVisible(Pane(id))) << id;
    EXPECT_FALSE(ZKIIsControlClickable(Pane(id))) << id;
    EXPECT_EQ("", ZKIControlTitle(Pane(id))) << id;
  }
  EXPECT_TRUE(ZKIIsControlClickable(Pane(108)));
  EXPECT_EQ("Settings...", ZKIControlTitle(Pane(108)));
  // A choice goes into the PPD model at once.
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(103), "Lighter"));
  EXPECT_TRUE(Popup("*ZKBrightness")->IsKeywordSelected("Lighter"));
}

TEST_F(PrismarPanelTest, GrayscaleUnchecksAndDisablesCompositeOverprint) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  PPDXControls* controls = pane->Model()->GetControls();
  ASSERT_EQ(noErr, ZKIToggle(Pane(306)));
  // The check box is first set to 1, so the 0 that follows proves Grayscale unchecked it, rather
  // than it never having been checked.
  EXPECT_EQ(1, GetControl32BitValue(Pane(306)));
  ASSERT_EQ(noErr, ZKIClick(Radio(kPrismarGrayRadioID)));
  EXPECT_EQ(0, GetControl32BitValue(Pane(306)));
  EXPECT_FALSE(ZKIIsControlClickable(Pane(306)));
  EXPECT_EQ("GRAY", Chosen("*ZKColorMode"));
  EXPECT_EQ(1, GetControl32BitValue(Radio(kPrismarGrayRadioID)));
  EXPECT_EQ(0, GetControl32BitValue(Radio(kPrismarStandardRadioID)));
  (void)controls;
  // Standard enables it again without checking it.
  ASSERT_EQ(noErr, ZKIClick(Radio(kPrismarStandardRadioID)));
  EXPECT_TRUE(ZKIIsControlClickable(Pane(306)));
  EXPECT_EQ(0, GetControl32BitValue(Pane(306)));
  EXPECT_EQ("CMYK", Chosen("*ZKColorMode"));
  int value = 0;
  // Standard records 1 here, while Gray records 3 in ClosedPaneLeavesTheDialogsEventsAlone.
  pane->Data()->GetColorModeValue(value);
  EXPECT_EQ(1, value);
}

TEST_F(PrismarPanelTest, SettingsBeepsWhileTheExpertOptionsAreFetched) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  // A new fetch (as after a change of the server link) that has not
  // reported its end yet: the button is off and its command beeps.
  pane->Panel()->SettingsChanged();
  // SettingsChanged starts the new fetch, so CanHandle is false at once, before any event runs.
  EXPECT_FALSE(pane->Panel()->CanHandle());
  EXPECT_FALSE(ZKIIsControlClickable(Pane(108)));
  ZKIResetSysBeepCount();
  // The command is sent directly because the button itself can't be clicked now. The beep count
  // was reset first, so exactly one beep is expected.
  ASSERT_EQ(noErr, ZKIPressCommand(window, kPrismarSettingsCommand));
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  // The expert window may never have been created yet, or it exists but stays hidden; both count
  // as not opened.
  EXPECT_TRUE(Expert() == nullptr || !IsWindowVisible(Expert()));
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  ASSERT_NE(nullptr, Expert());
  EXPECT_TRUE(IsWindowVisible(Expert()));
  // Opening the expert dialog also selects the Expert radio button.
  EXPECT_EQ(1, GetControl32BitValue(Radio(kPrismarExpertRadioID)));
}

TEST_F(PrismarPanelTest, ExpertDialogCancelRestoresAndOKKeeps) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  ASSERT_NE(nullptr, Expert());
  // The control with ID 103 carries the title text, while ExpertControl(3) (ID 203) is the popup
  // the test changes.
  EXPECT_EQ("CMYK Simulation:", ZKIControlText(ZKIFindControl(Expert(), kExpertValueSignature, 103)));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(3), "Euroscale"));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(1), "Adobe RGB"));
  // A choice in the expert dialog reaches the model at once, so Cancel has to undo both changes:
  // the simulation goes back to SWOP and the RGB override back to SRGB.
  EXPECT_EQ("EURO", Chosen("*ZKSimulation"));
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertCancelCommand));
  EXPECT_EQ("SWOP", Chosen("*ZKSimulation"));
  EXPECT_EQ("SRGB", Chosen("*ZKRGBOverride"));
  EXPECT_FALSE(IsWindowVisible(Expert()));

  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(3), "None"));
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertOKCommand));
  EXPECT_EQ("NONE", Chosen("*ZKSimulation"));

  // Defaults puts the PPD's defaults back.
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  // Defaults brings back the PPD default SWOP even after OK stored NONE, and the popup's value 2
  // shows that the control follows the model.
  ASSERT_EQ(noErr, ZKIPressCommand(Expert(), kExpertRevertCommand));
  EXPECT_EQ("SWOP", Chosen("*ZKSimulation"));
  EXPECT_EQ(2, GetControl32BitValue(ExpertControl(3)));
}

TEST_F(PrismarPanelTest, CustomRGBCancelRestoresGammaAndOKMarksChanged) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  WindowRef expert = Expert();
  ASSERT_NE(nullptr, expert);
  ControlRef custom = ZKIFindControl(expert, kExpertCustomSignature, 0);
  // Custom... only for the "Other" RGB source.
  EXPECT_FALSE(ZKIIsControlClickable(custom));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(1), "Other"));
  ASSERT_TRUE(ZKIIsControlClickable(custom));

  UI_ExpertColor* dialog = pane->Panel()->ExpertDialog();
  // The changed flag is cleared first, so that the cancel case can show that Cancel leaves it
  // clear.
  dialog->setChanged(false);
  ZKIModalAnswer cancel;
  cancel.window = "RGBCustomSetup";
  // The steps run inside the modal dialog before its command is sent: 1.8 is chosen, then the
  // dialog is cancelled.
  cancel.steps = [](WindowRef w) {
    return ZKIChoosePopupItemText(ZKIFindControl(w, kCustomRGBSignature, kCustomRGBGammaValueID), "1.8");
  };
  cancel.command = kHICommandCancel;
  ZKIQueueModalAnswer(cancel);
  ASSERT_EQ(noErr, ZKIClick(custom));
  // After Cancel the gamma stays G22 although 1.8 was chosen inside the dialog.
  EXPECT_EQ("G22", Chosen("*ZKRGBOtherGamma"));
  EXPECT_FALSE(dialog->isChanged());

  // The copy keeps the same steps, so only the closing command differs between the two runs.
  ZKIModalAnswer ok = cancel;
  ok.command = kHICommandOK;
  ZKIQueueModalAnswer(ok);
  ASSERT_EQ(noErr, ZKIClick(custom));
  EXPECT_EQ("G18", Chosen("*ZKRGBOtherGamma"));
  EXPECT_TRUE(dialog->isChanged());
  // No answers are left, so both modal runs used up their queued answer.
  EXPECT_EQ(0u, ZKIPendingModalAnswers());
  // The expert dialog's own gamma control follows.
  EXPECT_EQ(1, GetControl32BitValue(ExpertControl(14)));
  EXPECT_EQ(2, GetControl32BitValue(ExpertControl(15)));
}

TEST_F(PrismarPanelTest, CustomRGBShowsOnlyThePairsOfThePPDsOptions) {
  struct Case {
    const char* removed;  // option left out of the PPD
    bool gamma, whitePoint;
  };
  // An empty name keeps the full PPD; each other case removes one option and expects its pair of
  // controls to be hidden.
  std::vector<Case> const cases = {{"", true, true}, {"ZKRGBOtherWtPt", true, false}, {"ZKRGBOtherGamma", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    std::string ppd = SamplePPD();
    if (*c.removed) {
      // The removed block runs from the option's ZKIFlags line through the end of its CloseUI
      // line, newline included; the flags line must be present, which the next assertion checks.
      std::string open = std::string("*%ZKIFlags *") + c.removed + ":", close = std::string("*CloseUI: *") + c.removed + "\n";
      size_t at = ppd.find(open);
      ASSERT_NE(std::string::npos, at);
      ppd.erase(at, ppd.find(close, at) + close.size() - at);
    }
    ASSERT_NO_FATAL_FAILURE(OpenPane(ppd));
    ASSERT_EQ(noErr, ZKIClick(Pane(108)));
    ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(1), "Other"));
    std::vector<bool> shown;
    ZKIModalAnswer look;
    look.window = "RGBCustomSetup";
    // Visibility is recorded in the order gamma title, gamma value, white-point title, white-point
    // value, matching the pairs in the expectation below.
    look.steps = [&](WindowRef w) {
      for (SInt32 id : {kCustomRGBGammaTitleID, kCustomRGBGammaValueID, kCustomRGBWhitePointTitleID,
                        kCustomRGBWhitePointValueID})
        shown.push_back(IsControlVisible(ZKIFindControl(w, kCustomRGBSignature, id)));
      return noErr;
    };
    look.command = kHICommandCancel;
    ZKIQueueModalAnswer(look);
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(Expert(), kExpertCustomSignature, 0)));
    EXPECT_EQ((std::vector<bool>{c.gamma, c.gamma, c.whitePoint, c.whitePoint}), shown);
    // The fixture's SetUp and TearDown run once per test, so they are called here by hand to give
    // each case a fresh toolbox and window.
    TearDown();
    SetUp();
  }
}

// The summary names the mode shown as its button does, and nothing is kept
// for it in the print settings: no button was chosen.
TEST_F(PrismarPanelTest, FreshDialogShowsTheGrayOptionOfThePPD) {
  // The default becomes GRAY and the option's display text is renamed. The summary still reads
  // "Grayscale", so it does not take its wording from the PPD.
  std::string ppd = Replaced(SamplePPD(), "*DefaultZKColorMode: CMYK", "*DefaultZKColorMode: GRAY");
  ASSERT_NO_FATAL_FAILURE(OpenPane(Replaced(ppd, "GRAY/Grayscale:", "GRAY/Black and White:"), false));
  EXPECT_EQ(1, GetControl32BitValue(Radio(kPrismarGrayRadioID)));
  EXPECT_EQ(0, GetControl32BitValue(Radio(kPrismarStandardRadioID)));
  std::vector<std::string> rows = SummaryRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ("Print Mode: Grayscale", rows[0]);
  // Nothing is stored for the mode, because no radio button was clicked.
  EXPECT_EQ(kColorModeValueUnset, pane->Data()->GetColorModeValue());
}

TEST_F(PrismarPanelTest, CTPPrinterOpensItsOwnWindowAndHidesCustom) {
  // Two special-option lines are appended: one makes this a CTP printer, the other hides the
  // Custom button.
  std::string ppd = SamplePPD() + "*%ZKISpecialOption *Prismar: CTP\n*%ZKISpecialOption *ZKHideClrCstm: true\n";
  ASSERT_NO_FATAL_FAILURE(OpenPane(ppd));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  WindowRef ctp = ZKIFindWindow("PrismarUICTP");
  ASSERT_NE(nullptr, ctp);
  EXPECT_TRUE(IsWindowVisible(ctp));
  EXPECT_FALSE(IsControlVisible(ZKIFindControl(ctp, kExpertCustomSignature, 0)));
}

TEST_F(PrismarPanelTest, LateFetchEndDoesNotCancelTheFetchOfARebuild) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  // A sync towards the pane starts a new fetch; the end of an earlier one
  // arrives meanwhile.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  // A stray end command is sent after the rebuild's fetch has started. The test then requires that
  // fetch still to finish and the Settings button to open the dialog without a beep.
  ASSERT_EQ(noErr, ZKIPressCommand(window, ZKI_FOURCC('Z', 'K', 'F', 'e')));
  ASSERT_TRUE(ZKIRunEventsUntil([&] { return pane->Panel()->CanHandle(); }, 5000));
  ZKIRunPendingEvents();
  // The expert options of the rebuilt data are there and the dialog opens.
  ASSERT_NE(nullptr, pane->Data()->GetExpertColorFeaturesList());
  ZKIResetSysBeepCount();
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
  ASSERT_NE(nullptr, Expert());
  EXPECT_TRUE(IsWindowVisible(Expert()));
}

TEST_F(PrismarPanelTest, TrappingOnTakesSeparationsOffAndLocksThem) {
  // The appended trapping option is a PickOne with Off and On and default False, placed in the
  // pane's group.
  std::string trapping =
      "*%ZKIFlags *ZKTrapping: \"Command\"\n*%ZKIGroup *ZKTrapping: TPPrismar\n"
      "*OpenUI *ZKTrapping/Trapping: PickOne\n*DefaultZKTrapping: False\n"
      "*ZKTrapping False/Off: \"<</ZKTrapping false>> setpagedevice\"\n"
      "*ZKTrapping True/On: \"<</ZKTrapping true>> setpagedevice\"\n*CloseUI: *ZKTrapping\n";
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD() + trapping));
  // Popups first: brightness, smoothing, trapping; then the booleans.
  ASSERT_EQ("Trapping: ", ZKIControlTitle(Pane(105)));
  ControlRef separations = Pane(306);
  ASSERT_EQ("Combine Separations", ZKIControlTitle(separations));
  ASSERT_EQ(noErr, ZKIToggle(separations));
  PPDXBooleanControl* boolean = pane->Model()->GetControls()->FindBoolean("*ZKSeparations", true);
  ASSERT_NE(nullptr, boolean);
  // Separations is true in the model before trapping is switched on, so its change to false is
  // caused by the switch.
  EXPECT_TRUE(boolean->IsTrue());
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(105), "On"));
  EXPECT_FALSE(boolean->IsTrue());
  EXPECT_EQ(0, GetControl32BitValue(separations));
  EXPECT_FALSE(ZKIIsControlClickable(separations));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(105), "Off"));
  EXPECT_TRUE(ZKIIsControlClickable(separations));
  // Switching trapping off unlocks the check box but does not check it again.
  EXPECT_EQ(0, GetControl32BitValue(separations));
}

TEST_F(PrismarPanelTest, ExpertDiagramDrawsLinesAndArrows) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  WindowRef expert = Expert();
  ASSERT_NE(nullptr, expert);
  // Draw operations are cleared first, so only those of the two controls drawn here are counted.
  ZKIClearAllDrawOps();
  // A line: a 5-pixel band centred in its pane; an arrow: shaft and head.
  ControlRef line = ZKIFindControl(expert, kExpertLineSignature, 1);
  ControlRef arrow = ZKIFindControl(expert, kExpertLineSignature, 17);
  ASSERT_TRUE(line && arrow);
  Draw1Control(line);
  Draw1Control(arrow);
  std::vector<ZKIDrawOp> bands = ZKIGetDrawOps(GetWindowPort(expert), ZKI_FOURCC('p', 'a', 'i', 'n'));
  ASSERT_GE(bands.size(), 2u);
  Rect bounds;
  GetControlBounds(line, &bounds);
  // The first band is the line's: 5 pixels wide, starting at the top of the control's bounds.
  EXPECT_EQ(5, bands[0].rect.right - bands[0].rect.left);
  EXPECT_EQ(bounds.top, bands[0].rect.top);
  EXPECT_EQ(1u, ZKIGetDrawOps(GetWindowPort(expert), ZKI_FOURCC('p', 'l', 'p', 'a')).size());
}

TEST_F(PrismarPanelTest, StoredColorModeComesBackWithItsSummaryAndRules) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIClick(Radio(kPrismarGrayRadioID)));
  // The sync towards the print settings stores Gray. The job ticket file is then removed so that
  // it does not carry into the syncs below.
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  unlink(JobTicketPath().c_str());

  // Rebuilt from the print settings by a sync towards the pane, and by a new
  // dialog on them.
  for (const char* how : {"sync towards the pane", "new dialog"}) {
    SCOPED_TRACE(how);
    // The first letter of the case name picks between a sync towards the pane and a new dialog.
    if (how[0] == 's') {
      ASSERT_EQ(noErr, pane->Sync(session->get(), true));
    } else {
      ASSERT_NO_FATAL_FAILURE(NewDialog());
    }
    EXPECT_EQ(1, GetControl32BitValue(Radio(kPrismarGrayRadioID)));
    EXPECT_EQ("Composite Overprint", ZKIControlTitle(Pane(306)));
    EXPECT_EQ(0, GetControl32BitValue(Pane(306)));
    EXPECT_FALSE(ZKIIsControlClickable(Pane(306)));
    std::vector<std::string> rows = SummaryRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ("Print Mode: Grayscale", rows[0]);
  }
}

// No print-mode button clicked: the summary still names the print mode and
// every option the job gets, the changed one included, also on the model
// the next dialog restores.
TEST_F(PrismarPanelTest, SummaryWithoutAPrintModeClickNamesEveryOptionSent) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(103), "Lighter"));
  for (const char* how : {"this dialog", "new dialog"}) {
    SCOPED_TRACE(how);
    if (how[0] == 'n') {
      ASSERT_NO_FATAL_FAILURE(NewDialog());
    }
    ASSERT_EQ(noErr, pane->Sync(session->get(), false));
    std::string path = JobTicketPath();
    size_t sent = 0;
    // The summary must have exactly one row per job-ticket fragment at site 81. The file is
    // removed afterwards, so the next case counts only its own fragments.
    for (const Fragment& f : JobTicketFragments(path)) sent += f.site == 81;
    unlink(path.c_str());
    std::vector<std::string> rows = SummaryRows();
    ASSERT_EQ(sent, rows.size());
    EXPECT_EQ("Print Mode: Standard Color", rows[0]);
    EXPECT_EQ("Brightness: Lighter", rows[1]);
    // Even after a sync, no color mode value is stored while no mode button was clicked.
    EXPECT_EQ(kColorModeValueUnset, pane->Data()->GetColorModeValue());
  }
}

TEST_F(PrismarPanelTest, OptionPopupHelpersAndReportsFollowTheDataModel) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD(), false));
  UI_Panel* panel = pane->Panel();
  PrismarData* data = pane->Data();
  // The brightness value is set in the model before SetupBrightness runs, so the popup must show
  // 3.
  Popup("*ZKBrightness")->SetValue(3);
  struct Case {
    const char* what;
    bool (UI_Panel::*setup)(ControlRef);
    bool (PrismarData::*report)(CFMutableStringRef, CFMutableStringRef);
    SInt32 slot;
    std::string title;  // empty: no such popup option
    SInt32 value, maximum;
    std::string line;
  };
  // Separation is a check box in this PPD and the PPD has no substitute-colors option, so both
  // slots stay untitled and their setup and report return false.
  std::vector<Case> const cases = {
      {"brightness", &UI_Panel::SetupBrightness, &PrismarData::ReportColorBrightness, 107, "Brightness: ", 3, 3,
       "Brightness=Darker"},
      {"smoothing", &UI_Panel::SetupImageSmoothing, &PrismarData::ReportImageSmoothing, 109, "Image Smoothing: ", 1, 2,
       "Image Smoothing=Off"},
      {"separation, a check box here", &UI_Panel::SetupColorSeparation, &PrismarData::ReportColorSeparation, 105, "",
       0, 0, ""},
      {"substitute colors, none", &UI_Panel::SetupSubstColor, &PrismarData::ReportColorSubst, 106, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef popup = Pane(c.slot);
    ASSERT_NE(nullptr, popup);
    bool has = !c.title.empty();
    // Setup returns whether the option exists as a popup, and only then titles and enables the
    // slot.
    EXPECT_EQ(has, (panel->*c.setup)(popup));
    EXPECT_EQ(c.title, ZKIControlTitle(popup));
    EXPECT_EQ(has, ZKIIsControlClickable(popup));
    if (has) {
      EXPECT_EQ(c.value, GetControl32BitValue(popup));
      EXPECT_EQ(c.maximum, GetControl32BitMaximum(popup));
    }
    Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
    EXPECT_EQ(has, (data->*c.report)(title.get(), value.get()));
    // A report that finds no option must also leave the line empty; otherwise the line is
    // "title=value".
    EXPECT_EQ(c.line, has ? Text(title.get()) + "=" + Text(value.get()) : "");
  }
}

TEST_F(PrismarPanelTest, ProgressDialogShowsItsCaption) {
  {
    UI_ProgressDialog dialog(window, CFSTR("Contacting server ..."));
    ASSERT_TRUE(dialog.isValid());
    WindowRef progress = ZKIFindWindow("Progress Dialog");
    ASSERT_EQ(dialog.getWindow(), progress);
    ControlRef caption = ZKIFindControl(progress, kProgressCaptionSignature, kProgressCaptionID);
    EXPECT_EQ("Contacting server ...", ZKIControlText(caption));
    dialog.show();
    EXPECT_TRUE(IsWindowVisible(progress));
    dialog.setCaption(CFSTR("Getting features..."));
    EXPECT_EQ("Getting features...", ZKIControlText(caption));
    // A null caption clears the text rather than keeping the old one.
    dialog.setCaption(nullptr);
    EXPECT_EQ("", ZKIControlText(caption));
    // Run modally, its Cancel button ends it.
    ZKIAnswerNextModal("Progress Dialog", kHICommandCancel);
    EXPECT_EQ(noErr, dialog.waitForUser());
    EXPECT_EQ((UInt32)kDialogResultCancel, dialog.getResult());
  }
  EXPECT_EQ(nullptr, ZKIFindWindow("Progress Dialog"));
}

TEST_F(PrismarPanelTest, NoRGBSourceDrawsThePathAroundIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  ASSERT_EQ(noErr, ZKIClick(Pane(108)));
  ASSERT_NE(nullptr, Expert());
  auto shown = [&](std::initializer_list<SInt32> lines) {
    std::vector<bool> out;
    for (SInt32 n : lines) out.push_back(IsControlVisible(ZKIFindControl(Expert(), kExpertLineSignature, n)));
    return out;
  };
  std::vector<bool> const all(5, true), none(5, false);
  for (const char* source : {"sRGB", "None", "Adobe RGB"}) {
    SCOPED_TRACE(source);
    // sRGB is the initial choice, so nothing is chosen for it.
    if (std::string(source) != "sRGB") {
      ASSERT_EQ(noErr, ZKIChoosePopupItemText(ExpertControl(1), source));
    }
    bool without = std::string(source) == "None";
    EXPECT_EQ(without ? none : all, shown({1, 2, 3, 4, 23}));
    EXPECT_EQ(without ? all : none, shown({5, 6, 7, 101, 102}));
  }
}

TEST_F(PrismarPanelTest, ClosedPaneLeavesTheDialogsEventsAlone) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  // Once the pane is closed, the clicks below must reach neither the data model nor the PPD model.
  ASSERT_EQ(noErr, pane->Close());
  ASSERT_EQ(noErr, ZKIClick(Radio(kPrismarGrayRadioID)));
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(103), "Lighter"));
  ASSERT_EQ(noErr, ZKIToggle(Pane(306)));
  EXPECT_EQ(-1, pane->Data()->GetColorModeValue());
  EXPECT_EQ("CMYK", Chosen("*ZKColorMode"));
  EXPECT_TRUE(Popup("*ZKBrightness")->IsKeywordSelected("Normal"));
  EXPECT_FALSE(pane->Model()->GetControls()->FindBoolean("*ZKCompOverprint", true)->IsTrue());
  // Opened again, it acts on them.
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_EQ(noErr, ZKIClick(Radio(kPrismarGrayRadioID)));
  // After reopening, the same click is handled: Gray records 3.
  EXPECT_EQ(3, pane->Data()->GetColorModeValue());
  ASSERT_EQ(noErr, ZKIChoosePopupItemText(Pane(103), "Darker"));
  EXPECT_TRUE(Popup("*ZKBrightness")->IsKeywordSelected("Darker"));
}

TEST_F(PrismarPanelTest, ErrorEventArrivingLateIsNotTheErrorOfANewerFetch) {
  ASSERT_NO_FATAL_FAILURE(OpenPane(SamplePPD()));
  // A fetch reported error 4 and ended; a newer one has started (its error
  // cleared) before the first one's event is handled.
  PrismarProgressHandler handler(window, nullptr);
  ASSERT_NE(nullptr, handler.getArrows());
  // Reset clears the handler before the event is handled. The error 4 that the event carries, for
  // step 2, belongs to a fetch that is no longer current and must not be recorded.
  handler.reset();
  HICommand command = {0, 0, {nullptr, 0}};
  command.commandID = kPrismarProgressCommand;
  command.attributes = kProgressErrorCode;
  EventRef event = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kPrismarEventClass, kPrismarEventKind, 0, 0, &event));
  UInt32 step = 2, code = 4;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  SetEventParameter(event, kPrismarEventParamCode, typeUInt32, sizeof step, &step);
  SetEventParameter(event, kPrismarEventParamError, typeUInt32, sizeof code, &code);
  EXPECT_EQ(noErr, handler.HandleProgressEvent(event));
  ReleaseEvent(event);
  EXPECT_EQ(0u, handler.getError());
}

// The fetch the pane starts when it is initialized may be over before the
// pane shows; its end, which nobody heard, still comes as 'ZKFe' once the
// pane shows its options, so that whoever waits for it (a script's
// waitcmd) is not left waiting. The pane itself takes it in its stride.
TEST_F(PrismarPanelTest, AFetchOverBeforeThePaneShowsStillEndsWithItsCommand) {
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ExpertColorFeatures* features = pane->Data()->GetExpertColorFeatures();
  ASSERT_NE(nullptr, features);
  // The initial fetch must be over before Open, so its end was posted while no pane was shown to
  // hear it.
  ASSERT_TRUE(WaitUntil([&] { return !features->fetchIsRunning(); }));
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, pane->Open());
  ZKIRunPendingEvents();
  size_t ends = 0;
  // The end commands are counted straight from the command log; exactly one must come once the
  // pane shows.
  for (const ZKICommandRecord& r : ZKICommandLog()) ends += r.commandID == kPrismarFetchDoneCommand;
  EXPECT_EQ(1u, ends);
  EXPECT_TRUE(pane->Panel()->CanHandle());
  // There is nothing left to wait for, so the panel has no progress handler.
  EXPECT_EQ(nullptr, pane->Panel()->ProgressHandler());
}
