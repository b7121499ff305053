// The booklet pane object and its bundle entry: initialize against the
// accepted printers, sync in both directions with the job-ticket file, the
// units setting and the saved model, failed syncs and the summary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CarbonCore/Misc.h"
#include "FoldanaData.h"
#include "FoldanaIdentity.h"
#include "FoldanaPDE.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDXRangeControl.h"
#include "UI_Panel.h"
#include "foldana_support.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_identity_test.h"
#include "zki_pane_cycle_test.h"

extern "C" void* FoldanaPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace foldana_test;

namespace {

std::string MarginPPD(const std::string& units = "MM") { return PPDHead() + UnitOption(units) + MarginOption(); }

// A print dialog for the booklet pane, with a field elsewhere in the window
// to move the focus to.
class PaneFixture : public PaneDialogTest<FoldanaPDE> {
 protected:
  PaneFixture() : PaneDialogTest(kFoldanaIdentity.dataFileKey) {}
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(NewDialog()); }
  // A new window with nothing of an earlier pane in it.
  void NewDialog() {
    pane.reset();
    session.reset();
    ZKIResetToolbox();
    ZKIResetSysBeepCount();
    FoldanaBundle();
    ASSERT_NO_FATAL_FAILURE(MakeDialogWindow({100, 100, 400, 700}, {10, 10, 110, 510}, &window, &userPane));
    Rect other = {200, 10, 216, 100};
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(window, &other, nullptr, false, nullptr, &elsewhere));
    ControlID otherID = {ZKI_FOURCC('o', 't', 'h', 'r'), 1};
    SetControlID(elsewhere, &otherID);
    ShowWindow(window);
  }

  ControlRef Field(SInt32 id = kFoldanaFirstRangeID) { return ZKIFindControl(window, kRangeFieldSignature, id); }
  ControlRef UnitsPopup() { return ZKIFindControl(window, kFoldanaUnitsSignature, kFoldanaUnitsPopupID); }
  void TypeInto(ControlRef field, const std::string& text) {
    ASSERT_EQ(noErr, ZKIFocus(field));
    ControlEditTextSelectionRec all = {0, 32767};
    SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
    ASSERT_EQ(noErr, ZKIType(field, text));
  }
  // Plays the UI script on the dialog window; `sync pane` syncs the pane
  // from the print settings.
  void Play(const std::string& script) {
    ZKIUIScript steps;
    std::string error;
    ASSERT_TRUE(steps.parse(script, &error)) << error;
    steps.setSyncHandler([this](bool towardsPane) { return pane->Sync(session->get(), towardsPane); });
    ASSERT_EQ(noErr, steps.run(window, &error)) << error;
  }
  // The one summary line's value.
  std::string SummaryValue() {
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    Owned<CFArrayRef> t(titles), v(values);
    if (!values || CFArrayGetCount(values) != 1) return "no summary";
    return Text((CFStringRef)CFArrayGetValueAtIndex(values, 0));
  }
  // The margin the job-ticket file sends, in millimetres (-1: none).
  int JobMargin() {
    std::string path = JobTicketPath();
    std::vector<Fragment> fragments = JobTicketFragments(path);
    unlink(path.c_str());
    const std::string key = "%%BeginFeature: *ZKBookMargin ";
    if (fragments.size() != 1 || fragments[0].bytes.compare(0, key.size(), key) != 0) return -1;
    return atoi(fragments[0].bytes.c_str() + key.size());
  }

  ControlRef elsewhere = nullptr;
};

}  // namespace

TEST_F(PaneFixture, InitializeBuildsModelDataAndPanel) {
  MakeSession(MarginPPD("Inches"));
  EXPECT_EQ(noErr, Initialize());
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_NE(-1, pane->ResourceMap());
  EXPECT_EQ("Booklet", Text(pane->GetTitle()));
  // The PPD proposes inches.
  EXPECT_EQ(kFoldanaUnitsInches, pane->Data()->Units());
  EXPECT_EQ(2, GetControl32BitValue(UnitsPopup()));
  EXPECT_EQ(" 0.40", ZKIControlText(Field()));
  EXPECT_EQ("", JobTicketPath());
}

TEST_F(PaneFixture, InitializeRefusals) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
  };
  std::string refused = MarginPPD();
  refused.replace(refused.find("ZKFOLDNA.PPD"), 12, "ZKOTHER1.PPD");
  std::vector<Case> cases = {
      {"no compiled PPD", MarginPPD(), false},
      {"printer not accepted", refused, true},
      {"no booklet options", PPDHead() + UnitOption("MM") + RangeOption("ZKPlain", "Plain", "0;9;1;0"), true},
  };
  for (const Case& c : cases) {
    MakeSession(c.ppd, c.compiled);
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    PMTicketSetCFString(Settings(), CFSTR("c"), kFoldanaIdentity.dataFileKey, old, false);
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    EXPECT_EQ(c.name == std::string("printer not accepted") ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
  }
}

TEST_F(PaneFixture, SyncTowardsTheJobWritesTheMarginInMillimetres) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_EQ(noErr, ZKIChoosePopupItem(UnitsPopup(), 2));  // inches
  TypeInto(Field(), "0.5");
  // The sync commits the entry still in the field.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));

  std::string path = JobTicketPath();
  ASSERT_EQ(0u, path.find("/tmp/Tovak.temp")) << path;
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  ASSERT_EQ(1u, fragments.size());
  EXPECT_EQ(81, fragments[0].site);
  EXPECT_EQ("%%BeginFeature: *ZKBookMargin 12\n<</ZKBookMargin 12>> setpagedevice\n%%EndFeature\n",
            fragments[0].bytes);
  CFTypeRef units = SettingsItem(kFoldanaUnitsKey);
  ASSERT_NE(nullptr, units);
  SInt32 stored = 0;
  CFNumberGetValue((CFNumberRef)units, kCFNumberSInt32Type, &stored);
  EXPECT_EQ(2, stored);
  EXPECT_NE(nullptr, SettingsItem(kFoldanaIdentity.bundleID));  // the saved model

  // Towards the pane: the saved model and units come back.
  EXPECT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Data());
  EXPECT_EQ(pane->Data(), pane->Panel()->Data());
  EXPECT_TRUE(pane->Data()->UnitsRestored());
  EXPECT_EQ(kFoldanaUnitsInches, pane->Data()->Units());
  EXPECT_EQ(12, pane->Data()->MarginControl()->GetValue());
  EXPECT_EQ(" 0.48", ZKIControlText(Field()));
  EXPECT_EQ(pane->Data()->MarginControl(), pane->Panel()->MarginBinder()->Range());

  // A sync with nothing typed keeps 12 mm, though the field shows 0.48 in.
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  unlink(JobTicketPath().c_str());
  EXPECT_EQ(12, pane->Data()->MarginControl()->GetValue());
}

// Whatever way the user's value is taken, the field then shows what the
// summary shows and the job sends: whole millimetres, in the units shown.
// Every way but the sync takes it while the pane is in use, and the script
// then checks the field at once.
TEST_F(PaneFixture, FieldSummaryAndJobAgree) {
  const std::string typed = "type Edit 1010 \"0.5\"\n", up = "click Arro 1010 part 20\n",
                    down = "click Arro 1010 part 21\n";
  const std::string inMillimetres = "choose Cntl 1020 1\n", inInches = "choose Cntl 1020 2\n";
  const std::string tab = "key Edit 1010 tab\n";
  struct Case {
    const char* name;
    std::string margin;  // minimum;maximum;step;default
    std::string script;  // played in inches unless it chooses millimetres
    const char* field;
    int job;
    bool beep;
  } cases[] = {
      {"typed, field left", "0;50;1;10", typed + "focus othr 1\n", " 0.48", 12, false},
      {"typed, tab", "0;50;1;10", typed + tab, " 0.48", 12, false},
      {"typed, return", "0;50;1;10", typed + "key Edit 1010 return\n", " 0.48", 12, false},
      {"typed, units switched", "0;50;1;10", typed + inMillimetres, "12.00", 12, false},
      {"typed in millimetres", "0;50;1;10", inMillimetres + "type Edit 1010 \"12.7\"\n" + tab, "12.00", 12, false},
      {"typed in millimetres, units switched", "0;50;1;10", inMillimetres + "type Edit 1010 \"12.7\"\n" + inInches,
       " 0.48", 12, false},
      {"two arrow steps", "0;50;1;10", up + up, " 0.63", 16, false},
      {"a step down and one up", "0;50;1;10", down + up, " 0.40", 10, false},
      {"three steps up and one down", "0;50;1;10", up + up + up + down, " 0.63", 16, false},
      {"typed, then a step up", "0;50;1;10", typed + up, " 0.60", 15, false},
      {"negative, typed", "-20;20;1;0", "type Edit 1010 \"-0.2\"\n" + tab, "-0.20", -5, false},
      {"negative, a step down and one up", "-20;20;1;-5", down + up, "-0.20", -5, false},
      {"arrows held to the maximum", "0;50;1;10", "click Arro 1010 part 20 hold 500\n", " 1.97", 50, true},
      {"arrow below the minimum", "0;50;1;10", "type Edit 1010 \"0\"\n" + tab + "click Arro 1010 part 21\n", " 0.00",
       0, true},
      {"arrows over a step of 5 mm", "0;50;5;10", up + up, " 0.79", 20, false},
      {"typed beyond the maximum", "0;50;1;10", "type Edit 1010 \"2.5\"\n" + tab, " 1.97", 50, true},
      {"typed at the maximum shown", "0;50;1;10", "type Edit 1010 \"1.97\"\n" + tab, " 1.97", 50, false},
      // Taken by the sync: the script cannot see the field before.
      {"typed, taken by the sync", "0;50;1;10", typed, " 0.48", 12, false},
      {"typed beyond the maximum, taken by the sync", "0;50;1;10", "type Edit 1010 \"2.5\"\n", " 1.97", 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(NewDialog());
    MakeSession(PPDHead() + UnitOption("Inches") + MarginOption(c.margin));
    ASSERT_EQ(noErr, Initialize());
    ASSERT_EQ(noErr, pane->Open());
    bool bySync = std::string(c.name).find("by the sync") != std::string::npos;
    EXPECT_NO_FATAL_FAILURE(
        Play(c.script + (bySync ? "" : "expect Edit 1010 text \"" + std::string(c.field) + "\"\n")));
    EXPECT_EQ(noErr, pane->Sync(session->get(), false));
    bool inches = pane->Data()->Units() == kFoldanaUnitsInches;
    std::string field = ZKIControlText(Field());
    EXPECT_EQ(c.field, field);
    EXPECT_EQ(c.job, JobMargin());
    EXPECT_EQ(FoldanaValueText(inches ? FoldanaShownHundredths(c.job / 25.4) : c.job), field);
    EXPECT_EQ(field + (inches ? "  Inches" : "  mm"), SummaryValue());
    EXPECT_EQ(c.beep, ZKIGetSysBeepCount() > 0);
    // Shown again from the print settings, the field keeps the value.
    EXPECT_EQ(noErr, pane->Sync(session->get(), true));
    EXPECT_EQ(field, ZKIControlText(Field()));
  }
}

// Return and tab take the entry. An entry beyond a limit is refused with the
// key: the field shows the limit and keeps the focus, Print is not pressed
// and nothing is taken, so the user sees what the job would get before it
// is taken; the key pressed again takes the limit shown.
TEST_F(PaneFixture, ReturnAndTabAfterAnEntryBeyondALimitStayInTheField) {
  Rect bounds = {250, 400, 270, 480};
  ControlRef print = nullptr;
  ASSERT_EQ(noErr, CreatePushButtonControl(window, &bounds, CFSTR("Print"), &print));
  SetControlCommandID(print, kHICommandOK);
  SetWindowDefaultButton(window, print);
  auto printed = [] {
    for (const ZKICommandRecord& r : ZKICommandLog())
      if (r.commandID == (UInt32)kHICommandOK) return true;
    return false;
  };
  auto focus = [this] {
    ControlRef control = nullptr;
    GetKeyboardFocus(window, &control);
    return control;
  };
  MakeSession(MarginPPD("Inches"));
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  PPDXRangeControl* margin = pane->Data()->MarginControl();
  for (UniChar key : {kReturnCharCode, kEnterCharCode, kTabCharCode}) {
    SCOPED_TRACE(key);
    margin->SetValue(10);
    ZKIResetSysBeepCount();
    TypeInto(Field(), "2.5");
    ZKIClearCommandLog();
    ASSERT_EQ(noErr, ZKIKey(Field(), key));
    EXPECT_EQ(" 1.97", ZKIControlText(Field()));
    EXPECT_EQ(10, margin->GetValue()) << "nothing taken yet";
    EXPECT_EQ(Field(), focus());
    EXPECT_FALSE(printed());
    EXPECT_GE(ZKIGetSysBeepCount(), 1u);

    // Again: the limit the field shows is taken, and the key goes on.
    ASSERT_EQ(noErr, ZKIKey(Field(), key));
    EXPECT_EQ(50, margin->GetValue());
    EXPECT_EQ(" 1.97", ZKIControlText(Field()));
    EXPECT_EQ(key != kTabCharCode, printed());
    EXPECT_EQ(key == kTabCharCode ? elsewhere : Field(), focus());
  }
}

TEST_F(PaneFixture, UIScriptSetsTheMarginInInches) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  std::string error;
  ASSERT_EQ(noErr, ZKIRunUIScriptFile(std::string(ZKI_TEST_DATA_DIR) + "/Foldana/data/booklet-inches.ui", window,
                                      &error))
      << error;
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  std::string path = JobTicketPath();
  std::vector<Fragment> fragments = JobTicketFragments(path);
  unlink(path.c_str());
  ASSERT_EQ(1u, fragments.size());
  EXPECT_NE(std::string::npos, fragments[0].bytes.find("<</ZKBookMargin 12>> setpagedevice"));
}

TEST_F(PaneFixture, FailedSyncLeavesNoModelButAUsablePanel) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // The settings step fails: a locked item cannot be replaced.
  PMTicketSetSInt32(Settings(), CFSTR("other"), kFoldanaUnitsKey, 1, true);
  EXPECT_NE(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ(nullptr, pane->Model());
  EXPECT_EQ("", JobTicketPath());

  // The data object and the panel still work on the model they hold.
  TypeInto(Field(), "30");
  ASSERT_EQ(noErr, ZKIFocus(elsewhere));
  EXPECT_EQ(30, pane->Data()->MarginControl()->GetValue());
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  ASSERT_NE(nullptr, titles);
  EXPECT_EQ(1, CFArrayGetCount(titles));
  EXPECT_EQ("Booklet Margin", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 0)));
  EXPECT_EQ("30.00  mm", Text((CFStringRef)CFArrayGetValueAtIndex(values, 0)));
  CFRelease(titles);
  CFRelease(values);

  // A sync towards the pane whose PPD lost the options leaves the panel
  // without data: its binders let go of their options.
  WriteFile(ppdPath, PPDHead() + UnitOption("MM"));
  PMTicketReleaseItem(Settings(), kFoldanaIdentity.bundleID);
  EXPECT_EQ(memFullErr, pane->Sync(session->get(), true));
  EXPECT_EQ(nullptr, pane->Data());
  EXPECT_EQ(nullptr, pane->Panel()->Data());
  EXPECT_EQ(nullptr, pane->Panel()->MarginBinder()->Range());
  EXPECT_EQ(noErr, pane->Open());
  EXPECT_EQ(noErr, pane->Close());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
}

// A job-ticket file that cannot be written (a full /tmp) fails the sync.
TEST_F(PaneFixture, SyncWhoseJobTicketCannotBeWrittenFails) {
  MakeSession(MarginPPD());
  ASSERT_EQ(noErr, Initialize());
  ExpectSyncWithoutRoomFailsAndRecovers(1u);
}

TEST_F(PaneFixture, SyncWithoutSessionAndSummaryWithoutData) {
  FoldanaPDE fresh;
  EXPECT_EQ(1, fresh.Sync(nullptr, false));
  EXPECT_EQ(1, fresh.Sync(nullptr, true));
  CFArrayRef titles = (CFArrayRef)1, values = (CFArrayRef)1;
  EXPECT_EQ(noErr, fresh.GetSummaryText(&titles, &values));
  EXPECT_EQ(nullptr, titles);
  EXPECT_EQ(nullptr, values);
  EXPECT_EQ(noErr, fresh.Open());
  EXPECT_EQ(noErr, fresh.Close());
}

TEST_F(PaneFixture, FactoryAndPrologueReportTheBundleIdentity) {
  ExpectPaneIdentity("Foldana", FoldanaPluginFactory, kFoldanaIdentity, PaneBundle(FOLDANA_BUNDLE_DIR));
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(PaneFixture, InitializeFollowsThePrinter) {
  ExpectInitializeFollowsThePrinter<FoldanaPDE>(userPane, DataAndPanelContent<FoldanaPDE>());
}
