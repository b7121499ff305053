// The mixed-media pane object through its entries: initialize against the
// accepted printers, the paper-source popups, the mixed-media window opened
// from the pane and its undo, two panes in one process, sync in both
// directions with the presets and the job ticket, failed initializes and
// syncs, the handlers, the summary and the dialog's place on open.
#include <gtest/gtest.h>

#include <memory>

#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PPDItemWrappers.h"
#include "PPDXPopupControl.h"
#include "PPDXControls.h"
#include "ProjectPDE.h"
#include "QBMainEntryController.h"
#include "QBViewControllers.h"
#include "QuilboData.h"
#include "QuilboIdentity.h"
#include "UI_Panel.h"
#include "ZKIPPD.h"
#include "quilbo_support.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_entry_test.h"
#include "zki_pane_cycle_test.h"
#include "zki_pane_identity_test.h"

// The plug-in factory that the identity test and the glue test hand to their helpers; it is
// declared with C linkage so the tests can call the pane through its factory entry.
extern "C" void* PDEProjectPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

using namespace quilbo_test;

namespace {

// A fixture for one ProjectPDE in a dialog window. Its data-file key is the settings key that
// JobTicketPath reads back: InitializeRefusals plants a path under kQuilboIdentity.dataFileKey and
// then sees that path from JobTicketPath.
class PaneTest : public PaneDialogTest<ProjectPDE> {
 protected:
  PaneTest() : PaneDialogTest<ProjectPDE>(kQuilboIdentity.dataFileKey) {}
  // Each test starts from a reset toolbox, so windows, handlers and command logs of earlier tests
  // are gone. The user pane spans 10..110 by 10..535, which is 100 tall and 525 wide, the size
  // PaneSize reports.
  void SetUp() override {
    ZKIResetToolbox();
    QuilboBundle();
    MakeDialogWindow({100, 100, 400, 700}, {10, 10, 110, 535}, &window, &userPane);
    ShowWindow(window);
  }

  // Searches the whole dialog window by signature and id, so it would also find another pane's
  // control with the same id, as DefineIsThePanelsOwnButton sets up.
  ControlRef PaneControl(OSType signature, SInt32 id) { return ZKIFindControl(window, signature, id); }
  // Returns null both when no presets were stored and when the stored item is not a dictionary, so
  // callers never read a wrong type as presets.
  CFDictionaryRef Presets() {
    Owned<CFMutableStringRef> key(kQuilboIdentity.CreateClientIdentifier(kQuilboPresetsKeySuffix));
    CFTypeRef item = SettingsItem(key);
    return item && CFGetTypeID(item) == CFDictionaryGetTypeID() ? (CFDictionaryRef)item : nullptr;
  }
  std::string Preset(const char* key) {
    CFDictionaryRef presets = Presets();
    Owned<CFStringRef> k(Str(key));
    CFTypeRef value = presets ? CFDictionaryGetValue(presets, k) : nullptr;
    return value ? Text((CFStringRef)value) : "<none>";
  }
  // Reads and then deletes the job-ticket file, so the next sync is checked against a fresh file.
  // It returns the bytes only when there is exactly one fragment at site 81; otherwise it returns
  // the count, such as "<0>" when no file was written.
  std::string SyncedText() {
    std::string path = JobTicketPath();
    std::vector<Fragment> fragments = JobTicketFragments(path);
    if (!path.empty()) unlink(path.c_str());
    return fragments.size() == 1 && fragments[0].site == 81 ? fragments[0].bytes : "<" + std::to_string(fragments.size()) + ">";
  }
  // Adds a page range of the pages in the mixed-media window opened from the
  // pane, with its first option at the item, and ends the window.
  void AddRangeThroughWindow(const std::string& pages, MenuItemIndex item, UInt32 end) {
    // Pressing the pane's Define button is what opens the main window named "Quilbo".
    ASSERT_EQ(noErr, ZKIClick(PaneControl(kQuilboControlSignature, kQuilboDefineID)));
    WindowRef main = ZKIFindWindow("Quilbo");
    ASSERT_NE(nullptr, main);
    // New Range opens the "Page Range" editor on top of the main window.
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(main, kQBControlSignature, kQBNewRangeButton)));
    WindowRef editor = ZKIFindWindow("Page Range");
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(noErr, ZKIType(ZKIFindControl(editor, kQBControlSignature, kQBRangeField), pages));
    // The item indexes the first option's choices. With FullPPD that option is PageSize (A4,
    // Letter, A3), so item 3 picks A3, as the job text in
    // EntriesFromTheWindowReachTheJobAndComeBack shows.
    ASSERT_EQ(noErr, ZKIChoosePopupItem(ZKIFindControl(editor, kQBControlSignature, kQBFirstPopupID), item));
    // Saving the range closes the editor and adds the entry to the main window's list.
    ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(editor, kQBControlSignature, kQBRangeSaveButton)));
    // The end command decides the outcome: kHICommandOK keeps the entries, and kHICommandCancel
    // puts back the entries held before the window opened.
    ASSERT_EQ(noErr, ZKIPressCommand(main, end));
    // Ending the main window must close the editor with it.
    EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
    EXPECT_EQ(nullptr, ZKIFindWindow("Page Range"));
  }
};

// The job-ticket text of a sync with no entries: SubsetFinishing off and an empty Chapters
// feature, with no RangeNum lines.
const char kEmptyText[] = "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n%%BeginFeature: *Chapters \n%%EndFeature\n";

}  // namespace

TEST_F(PaneTest, InitializeBindsThePaperSourcePopups) {
  // FullPPD has every paper-source and entry option, so Initialize accepts it.
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  EXPECT_TRUE(pane->Initialized());
  ASSERT_NE(nullptr, pane->Model());
  ASSERT_NE(nullptr, pane->Data());
  ASSERT_NE(nullptr, pane->Panel());
  EXPECT_TRUE(pane->Panel()->Built());
  EXPECT_TRUE(pane->Panel()->Controls()->Merged());
  // A resource map of -1 would mean the pane's resources were not opened.
  EXPECT_NE(-1, pane->ResourceMap());
  EXPECT_EQ("Mixed Media", Text(pane->GetTitle()));
  unsigned long width = 0, height = 0;
  // PaneSize is static and answers without a pane. Its 525 by 100 matches the user pane made in
  // SetUp.
  ProjectPDE::PaneSize(width, height);
  EXPECT_EQ(525u, width);
  EXPECT_EQ(100u, height);

  ControlRef size = PaneControl(kQuilboControlSignature, kQuilboPageSizeID);
  ASSERT_NE(nullptr, size);
  // Three PageSize choices give a maximum of 3. The value 1 is the first choice, A4, which is the
  // PPD default because no other default is given.
  EXPECT_EQ(3, GetControl32BitMaximum(size));
  EXPECT_EQ(1, GetControl32BitValue(size));
  EXPECT_EQ("Page Size", ZKIControlText(PaneControl(kQuilboTitleSignature, kQuilboPageSizeID)));
  EXPECT_EQ("Define...", ZKIControlTitle(PaneControl(kQuilboControlSignature, kQuilboDefineID)));
  // Initialize by itself writes no job-ticket path; only a sync towards the ticket does.
  EXPECT_EQ("", JobTicketPath());

  // A popup change reaches the PPD option at once.
  ASSERT_EQ(noErr, pane->Open());
  // Item 3 of InputSlot is Tray2. The PPD item takes the popup index 3 directly, without a Sync.
  ASSERT_EQ(noErr, ZKIChoosePopupItem(PaneControl(kQuilboControlSignature, kQuilboInputSlotID), 3));
  EXPECT_EQ(3, pane->Data()->ItemList()->inputSlotItem()->getValue());
  // After the change no control is left current in the merged control list.
  EXPECT_EQ(nullptr, pane->Panel()->Controls()->CurrentControl());
}

// Each case makes the pane refuse: the PPD is not compiled, the PCFileName is another printer's,
// ZKMediaType is missing, or a range option sits in the paper-source group.
TEST_F(PaneTest, InitializeRefusals) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
  } cases[] = {
      {"no compiled PPD", FullPPD(), false},
      {"printer not accepted", FullPPD("ZKOTHER1.PPD"), true},
      {"no media type", PPDText({PageSize(), InputSlot(), MediaColor()}), true},
      {"a range in the paper sources",
       FullPPD() + "*%ZKIFlags *ZKCount: \"Quilbo\"\n*%ZKIGroup *ZKCount: TPPaperSource\n"
                   "*%ZKIRange *ZKCount/Count: (1;9;1;1) \"<</ZKCount <*ZKCount>>> setpagedevice\"\n",
       true},
  };
  // Every case builds a new session, so no case sees the settings of the one before.
  for (const Case& c : cases) {
    MakeSession(c.ppd, c.compiled);
    // An old job-ticket path is planted first, to see which refusals clear it.
    Owned<CFStringRef> old(Str("/tmp/Tovak.tempOLD"));
    PMTicketSetItem(Settings(), CFSTR("test"), kQuilboIdentity.dataFileKey, old, false);
    // A refusal returns 1, not noErr, and leaves the pane with no model and no data object.
    EXPECT_EQ(1, Initialize()) << c.name;
    EXPECT_FALSE(pane->Initialized()) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Data()) << c.name;
    // Only the refused printer loses its job-ticket path.
    EXPECT_EQ(std::string(c.name) == "printer not accepted" ? "" : "/tmp/Tovak.tempOLD", JobTicketPath()) << c.name;
    // Without a model there is nothing to sync or summarize.
    EXPECT_EQ(noErr, pane->Sync(session->get(), false)) << c.name;
    CFArrayRef titles = nullptr, values = nullptr;
    // With no model the summary still answers noErr, but it gives no arrays.
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    EXPECT_EQ(nullptr, titles);
  }
  // A null session fails the sync with 1, even on a pane with no model.
  EXPECT_EQ(1, pane->Sync(nullptr, false));
}

TEST_F(PaneTest, SyncWithoutEntriesWritesPresetsAndTheFrame) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  // A sync with false goes from the pane to the print settings and the job ticket.
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  // Presets are stored as strings under the SaveNum0 prefix, so a count of zero reads "0".
  EXPECT_EQ("0", Preset("SaveNum0.NumDataModels"));
  EXPECT_EQ("", Preset("SaveNum0.ChapterString"));
  EXPECT_EQ("0", Preset("SaveNum0.FinishSeperately"));
  // With no entries the file holds only the frame text.
  EXPECT_EQ(kEmptyText, SyncedText());
  // The model state is saved under the bundle identifier.
  EXPECT_NE(nullptr, SettingsItem(kQuilboIdentity.bundleID));
}

TEST_F(PaneTest, EntriesFromTheWindowReachTheJobAndComeBack) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // This adds pages 2 to 3 with item 3, which is A3.
  AddRangeThroughWindow("2-3", 3, kHICommandOK);
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ("1", Preset("SaveNum0.NumDataModels"));
  EXPECT_EQ("2-3", Preset("SaveNum0.0.PageRangeString").empty() ? Preset("SaveNum0.0.PageRangeStart.0") + "-" +
                                                                     Preset("SaveNum0.0.PageRangeEnd.0")
                                                               : "?");
  std::string text = SyncedText();
  // The entry reaches the job as RangeNum0 with its page string and as RangeProp0_0 with the A3
  // chosen for its first option.
  EXPECT_NE(std::string::npos, text.find("%%BeginFeature: *RangeNum0 2-3\n%%EndFeature\n"
                                         "%%BeginFeature: *RangeProp0_0 PageSize:A3\n%%EndFeature\n"))
      << text;

  // A second dialog on the same print settings restores the entries.
  std::unique_ptr<ProjectPDE> first(pane.release());
  first.reset();
  // The pane pointer is null after release, so the fixture's Initialize is what gives the new pane
  // used below.
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(1, pane->Data()->Controller()->GetNumRanges());
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  // Byte-identical job text shows that the restored entry round-trips exactly.
  EXPECT_EQ(text, SyncedText());

  // Sync towards the pane rebuilds everything; the pane's controls are
  // there once.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  EXPECT_EQ(1, pane->Data()->Controller()->GetNumRanges());
  UInt16 count = 0;
  // Exactly one control sits directly in the user pane. A rebuild that embedded the panel again
  // would count two.
  CountSubControls(userPane, &count);
  EXPECT_EQ(1, count);
  EXPECT_TRUE(pane->Panel()->Controls()->Merged());
}

TEST_F(PaneTest, CancellingTheWindowPutsBackTheEntries) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // Item 2 is Letter, and the range is the single page 4.
  AddRangeThroughWindow("4", 2, kHICommandOK);
  QBMainEntryController* controller = pane->Data()->Controller();
  // The chapters are set on the controller, not in the window, so they are part of the snapshot
  // taken when the window opens.
  controller->SetChaptersString("7");
  // This is the output that a cancel must reproduce exactly.
  std::string before = controller->GetCompleteOutput();
  // Cancel: the entry added, the chapters and the flag changed in the
  // window are all undone.
  ASSERT_EQ(noErr, ZKIPressCommand(window, kQuilboDefineCommand));
  WindowRef main = ZKIFindWindow("Quilbo");
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(noErr, ZKIToggle(ZKIFindControl(main, kQBControlSignature, kQBFinishCheck)));
  // A blank page inserted at page 3 brings the entries to two.
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(main, kQBControlSignature, kQBNewBlankButton)));
  WindowRef blank = ZKIFindWindow("Insert Blank");
  ASSERT_EQ(noErr, ZKIType(ZKIFindControl(blank, kQBControlSignature, kQBBlankPageField), "3"));
  ASSERT_EQ(noErr, ZKIPressCommand(blank, kQBCommandSave));
  EXPECT_EQ(2, controller->GetNumRanges());
  // "Define..." pressed again while the window is open changes nothing.
  ASSERT_EQ(noErr, ZKIPressCommand(window, kQuilboDefineCommand));
  // While the window is open, a second Define finds it and opens no other.
  EXPECT_EQ(main, ZKIFindWindow("Quilbo"));
  // The cancel undoes the finish flag and the blank page, and it closes the blank-page editor too.
  ASSERT_EQ(noErr, ZKIPressCommand(main, kHICommandCancel));
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
  EXPECT_EQ(nullptr, ZKIFindWindow("Insert Blank"));
  EXPECT_EQ(before, controller->GetCompleteOutput());
  // The snapshot is dropped once it has been used.
  EXPECT_FALSE(pane->Data()->HasCachedQBSettings());
  // A cancel with no snapshot to go back to leaves the entries alone.
  UI_Panel::CompletionCallback(pane->Panel(), kQBResultCancel);
  EXPECT_EQ(before, controller->GetCompleteOutput());
}

TEST_F(PaneTest, TwoPanesKeepTheirOwnEntries) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  AddRangeThroughWindow("4", 2, kHICommandOK);
  QBMainEntryController* controller = pane->Data()->Controller();
  std::string before = controller->GetCompleteOutput();
  ASSERT_EQ(noErr, ZKIPressCommand(window, kQuilboDefineCommand));
  WindowRef main = ZKIFindWindow("Quilbo");
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(main, kQBControlSignature, kQBNewBlankButton)));
  WindowRef blank = ZKIFindWindow("Insert Blank");
  ASSERT_EQ(noErr, ZKIType(ZKIFindControl(blank, kQBControlSignature, kQBBlankPageField), "3"));
  ASSERT_EQ(noErr, ZKIPressCommand(blank, kQBCommandSave));

  // Meanwhile a second pane comes, opens its own window, cancels it and
  // goes.
  WindowRef otherWindow = nullptr;
  ControlRef otherPane = nullptr;
  // A second dialog window with the same geometry, for a second pane.
  MakeDialogWindow({100, 100, 400, 700}, {10, 10, 110, 535}, &otherWindow, &otherPane);
  {
    // The second pane lives only in this block. Its destructor runs before the first pane cancels.
    ProjectPDE second;
    unsigned long flags = 0;
    // The second pane is initialized on the same session as the first.
    ASSERT_EQ(noErr, second.Initialize(&flags, 0, otherPane, session->get()));
    ASSERT_EQ(noErr, second.Open());
    ASSERT_EQ(noErr, ZKIPressCommand(otherWindow, kQuilboDefineCommand));
    WindowRef secondMain = nullptr;
    // The second main window is found as the "Quilbo" window that is not the first one.
    for (WindowRef w : ZKIAllWindows())
      if (w != main && ZKIWindowName(w) == "Quilbo") secondMain = w;
    ASSERT_NE(nullptr, secondMain);
    ASSERT_EQ(noErr, ZKIPressCommand(secondMain, kHICommandCancel));
    // The second pane's cancel does not touch the first pane's two entries.
    EXPECT_EQ(2, controller->GetNumRanges());
  }

  // The first pane's cancel still goes back to its own entries, and its
  // texts still come from its table.
  ASSERT_EQ(noErr, ZKIPressCommand(main, kHICommandCancel));
  EXPECT_EQ(before, controller->GetCompleteOutput());
  CFArrayRef titles = nullptr, values = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  ASSERT_NE(nullptr, titles);
  Owned<CFArrayRef> t(titles), v(values);
  // The last summary title still comes from the first pane's text table after the second pane is
  // destroyed.
  EXPECT_EQ("Finish Separately:", Text((CFStringRef)CFArrayGetValueAtIndex(titles, CFArrayGetCount(titles) - 1)));
}

TEST_F(PaneTest, AFailedInitializeLeavesNothingOfTheLastOne) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
    bool withSession;
  } cases[] = {
      {"printer not accepted", FullPPD("ZKOTHER1.PPD"), true, true},
      {"no compiled PPD", FullPPD(), false, true},
      {"no session", FullPPD(), true, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a successful Initialize, so there is state to lose.
    MakeSession(FullPPD());
    ASSERT_EQ(noErr, Initialize()) << c.name;
    // An added cover gives the earlier model an entry that must not survive.
    pane->Data()->Controller()->AddRange(new QBCoverModel(pane->Model()));
    // The dialog moves to another printer, or loses its session.
    MakeSession(c.ppd, c.compiled);
    unsigned long flags = 0;
    // Initialize is called again on the same pane object, not on a new one.
    EXPECT_EQ(1, pane->Initialize(&flags, 0, userPane, c.withSession ? session->get() : nullptr)) << c.name;
    EXPECT_EQ(nullptr, pane->Model()) << c.name;
    EXPECT_EQ(nullptr, pane->Data()) << c.name;
    EXPECT_EQ(nullptr, pane->Panel()) << c.name;
    // The count starts at 99, so reading 0 proves that the call wrote it and that the panel's
    // controls were removed.
    UInt16 count = 99;
    CountSubControls(userPane, &count);
    EXPECT_EQ(0, count) << c.name;
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(noErr, pane->GetSummaryText(&titles, &values));
    EXPECT_EQ(nullptr, titles) << c.name;
    EXPECT_EQ(noErr, pane->Sync(session->get(), false)) << c.name;
    // A sync without a model records no job-ticket path.
    EXPECT_EQ("", JobTicketPath()) << c.name;
  }
}

TEST_F(PaneTest, DefineIsThePanelsOwnButton) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ControlRef define = PaneControl(kQuilboControlSignature, kQuilboDefineID);
  ASSERT_NE(nullptr, define);
  // Another pane's button of the same id on the dialog's window.
  ControlRef other = nullptr;
  // The button gets the same signature and id as the pane's Define button, in the same window.
  Rect bounds = {200, 10, 220, 100};
  ASSERT_EQ(noErr, CreatePushButtonControl(window, &bounds, CFSTR("Other"), &other));
  ControlID id = {kQuilboControlSignature, kQuilboDefineID};
  SetControlID(other, &id);
  // Clicking the look-alike opens nothing, because the pane reacts only to its own control and not
  // to a matching id.
  ASSERT_EQ(noErr, ZKIClick(other));
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
  ASSERT_EQ(noErr, ZKIClick(define));
  EXPECT_NE(nullptr, ZKIFindWindow("Quilbo"));
}

TEST_F(PaneTest, HandlersGoOnCloseAndWithThePane) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ControlRef define = PaneControl(kQuilboControlSignature, kQuilboDefineID);
  // Close removes the pane's handlers, so neither the click nor the command below opens the
  // window.
  ASSERT_EQ(noErr, pane->Close());
  ASSERT_EQ(noErr, ZKIClick(define));
  ASSERT_EQ(noErr, ZKIPressCommand(window, kQuilboDefineCommand));
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));

  // Open installs the handlers again.
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_EQ(noErr, ZKIClick(define));
  WindowRef main = ZKIFindWindow("Quilbo");
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(noErr, ZKIPressCommand(main, kHICommandCancel));

  // Destroying the pane must remove its command handler as well.
  pane.reset();
  // The log is cleared so that only the next command is recorded.
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIPressCommand(window, kQuilboDefineCommand));
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
  std::vector<ZKICommandRecord> log = ZKICommandLog();
  // The single record shows eventNotHandledErr, so no handler took the Define command.
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(eventNotHandledErr, log[0].result);
}

TEST_F(PaneTest, StoredPresetsOfOtherTypesAreMissingValues) {
  MakeSession(FullPPD());
  // The presets declare three entries, but their values are of the wrong types. Entry 0's Type is
  // a number, entry 1 is a blank with an array and data in place of strings, and entry 2 is a
  // cover with a CFBoolean flag.
  Owned<CFMutableDictionaryRef> presets(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  SInt32 one = 1;
  Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
  Owned<CFArrayRef> list(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFDataRef> bytes(CFDataCreate(nullptr, (const UInt8*)"7", 1));
  struct Pair {
    const char* key;
    CFTypeRef value;
  } pairs[] = {
      {"SaveNum0.NumDataModels", CFSTR("3")},
      {"SaveNum0.0.Type", number.get()},
      {"SaveNum0.1.Type", CFSTR("Blank")},
      {"SaveNum0.1.ControlValue.*InputSlot", list.get()},
      {"SaveNum0.1.BlankPageNumber", bytes.get()},
      {"SaveNum0.1.blankWhere", CFSTR("1")},
      {"SaveNum0.2.Type", CFSTR("Cover")},
      {"SaveNum0.2.isFrontCover", kCFBooleanTrue},
      {"SaveNum0.ChapterString", number.get()},
      {"SaveNum0.FinishSeperately", number.get()},
  };
  for (const Pair& pair : pairs) {
    Owned<CFStringRef> key(Str(pair.key));
    CFDictionarySetValue(presets, key, pair.value);
  }
  Owned<CFMutableStringRef> key(kQuilboIdentity.CreateClientIdentifier(kQuilboPresetsKeySuffix));
  // The presets are stored where Sync writes them, before Initialize reads them.
  PMTicketSetItem(Settings(), CFSTR("test"), key, presets, false);

  ASSERT_EQ(noErr, Initialize());
  QBMainEntryController* controller = pane->Data()->Controller();
  // Entry 0, whose Type is not a string, is dropped, which leaves two of the three declared.
  ASSERT_EQ(2, controller->GetQBArraySize());
  QBBlankModel* blank = static_cast<QBBlankModel*>(controller->GetNthRange(0));
  ASSERT_EQ(kQBBlankModelType, blank->GetDataType());
  EXPECT_EQ("^1", blank->GetOuputText());
  // The control value stored as an array is not read, so it stays at 0.
  EXPECT_EQ(0, blank->GetControlValue(0));
  QBCoverModel* cover = static_cast<QBCoverModel*>(controller->GetNthRange(1));
  ASSERT_EQ(kQBCoverModelType, cover->GetDataType());
  // The CFBoolean true is not read as a front cover, so the flag stays false.
  EXPECT_FALSE(cover->isFrontCover());
  EXPECT_EQ("", controller->GetChaptersString());
  // Chapters and finishing stored as numbers fall back to "" and 0.
  EXPECT_EQ(0, controller->GetFinishingSeperate());
}

TEST_F(PaneTest, AJobTicketFileThatCannotBeWrittenFailsTheSync) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  // The first sync writes a job-ticket file, whose path is kept for the cleanup below.
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  std::string earlier = JobTicketPath();
  ASSERT_FALSE(earlier.empty());
  {
    // While the limit is in scope the job file cannot be written, and the sync returns 1.
    FileSizeLimit full;
    EXPECT_EQ(1, pane->Sync(session->get(), false));
  }
  // The earlier file is removed here, since the failed sync no longer records its path.
  unlink(earlier.c_str());
  // A failed write drops the model.
  EXPECT_EQ(nullptr, pane->Model());
  // The print filter does not find the earlier sync's file either.
  EXPECT_EQ("", JobTicketPath());
  // A sync towards the pane builds the model again, and the next sync writes the frame as before.
  ASSERT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ(kEmptyText, SyncedText());
}

TEST_F(PaneTest, AFailedSyncLeavesThePaneUsable) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  // Without print settings the job ticket is not valid: the model goes.
  ZKIPMSessionSetTicket(session->get(), kZKIPMPrintSettingsTicketKey, nullptr);
  EXPECT_EQ(1, pane->Sync(session->get(), false));
  EXPECT_EQ(nullptr, pane->Model());
  // The data object and the popups still work on the model they hold.
  ASSERT_NE(nullptr, pane->Data());
  // The popups still set the PPD item the data object holds, here page size 2.
  ASSERT_EQ(noErr, ZKIChoosePopupItem(PaneControl(kQuilboControlSignature, kQuilboPageSizeID), 2));
  EXPECT_EQ(2, pane->Data()->ItemList()->pageSizeItem()->getValue());
  EXPECT_EQ(1, pane->Sync(session->get(), false));  // still no print settings
  // With tickets created again, a sync towards the pane restores the model.
  ZKIPMSessionCreateTickets(session->get());
  EXPECT_EQ(noErr, pane->Sync(session->get(), true));
  ASSERT_NE(nullptr, pane->Model());
  EXPECT_EQ(noErr, pane->Sync(session->get(), false));
  EXPECT_EQ(kEmptyText, SyncedText());
}

TEST_F(PaneTest, SummaryHasPaperSourcesThenEntries) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  QuilboData* data = pane->Data();
  // One cover entry follows the three paper-source lines in the summary.
  data->Controller()->AddRange(new QBCoverModel(pane->Model()));
  CFArrayRef titles = nullptr, values = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  ASSERT_NE(nullptr, titles);
  Owned<CFArrayRef> t(titles), v(values);
  // The minimum is three paper-source lines plus the cover's title and value rows. The "Finish
  // Separately:" line closes the list, as TwoPanesKeepTheirOwnEntries checks.
  ASSERT_GE(CFArrayGetCount(titles), 5);
  EXPECT_EQ("Page Size", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 0)));
  // A4 is the PageSize default in FullPPD.
  EXPECT_EQ("A4", Text((CFStringRef)CFArrayGetValueAtIndex(values, 0)));
  EXPECT_EQ("Paper Source", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 1)));
  EXPECT_EQ("Media Type", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 2)));
  // Entry titles are numbered from 1 and carry a leading space.
  EXPECT_EQ(" Item 1", Text((CFStringRef)CFArrayGetValueAtIndex(titles, 3)));
  EXPECT_EQ("Cover", Text((CFStringRef)CFArrayGetValueAtIndex(values, 3)));
  EXPECT_EQ(0, gQuilboSummaryCount);

  // No paper-source line shown: no arrays, whatever the entries hold.
  for (PPDItem* item = data->ItemList()->getFirstFeature(); item; item = data->ItemList()->getNextFeature())
    item->setFeatureDisabled();
  titles = values = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  EXPECT_EQ(nullptr, titles);
  EXPECT_EQ(nullptr, values);
}

TEST_F(PaneTest, OpenMovesTheDialogUpUnlessItIsASheet) {
  MakeSession(FullPPD());
  ASSERT_EQ(noErr, Initialize());
  struct Case {
    SInt16 top;
    std::vector<SInt16> tops;
  } cases[] = {{100, {99, 95, 91, 87, 83, 79, 75, 71, 67, 63}}, {62, {61}}, {61, {}}, {40, {}}};
  for (const Case& c : cases) {
    // Each case places the window 300 tall at the given top.
    Rect bounds = {c.top, 100, static_cast<SInt16>(c.top + 300), 700};
    SetWindowBounds(window, kWindowContentRgn, &bounds);
    // Only the bounds changes made by this Open are counted.
    size_t before = ZKIWindowBoundsHistory(window).size();
    ASSERT_EQ(noErr, pane->Open());
    std::vector<Rect> history = ZKIWindowBoundsHistory(window);
    std::vector<SInt16> tops;
    for (size_t i = before; i < history.size(); ++i) tops.push_back(history[i].top);
    EXPECT_EQ(c.tops, tops) << c.top;
    // Close ends the Open, so each case opens afresh.
    ASSERT_EQ(noErr, pane->Close());
  }

  // A sheet stays where it is.
  WindowRef sheet = nullptr;
  Rect sheetBounds = {100, 100, 300, 700};
  // The pane below is embedded in a sheet attached to the dialog window.
  ASSERT_EQ(noErr, CreateNewWindow(kSheetWindowClass, 0, &sheetBounds, &sheet));
  ASSERT_EQ(noErr, ShowSheetWindow(sheet, window));
  ControlRef sheetPane = nullptr;
  Rect paneBounds = {10, 10, 110, 535};
  ASSERT_EQ(noErr, CreateUserPaneControl(sheet, &paneBounds, kControlSupportsEmbedding, &sheetPane));
  ProjectPDE onSheet;
  unsigned long flags = 0;
  ASSERT_EQ(noErr, onSheet.Initialize(&flags, 0, sheetPane, session->get()));
  size_t before = ZKIWindowBoundsHistory(sheet).size();
  ASSERT_EQ(noErr, onSheet.Open());
  // Open on a sheet makes no bounds change.
  EXPECT_EQ(before, ZKIWindowBoundsHistory(sheet).size());
}

TEST_F(PaneTest, FactoryAndPrologueReportTheBundleIdentity) {
  // The factory, the prologue and the built bundle must all report the Quilbo identity.
  ExpectPaneIdentity("Quilbo", PDEProjectPluginFactory, kQuilboIdentity, PaneBundle(QUILBO_BUNDLE_DIR));
}

// The pane played through its glue entries, as the print dialog does.
TEST_F(PaneTest, GlueAnswersThroughTheFactory) {
  MakeSession(FullPPD());
  PaneEntries entries;
  ASSERT_NO_FATAL_FAILURE(OpenPaneEntries(PDEProjectPluginFactory, &entries));
  PDEPlugInTable* table = entries.table;
  // Retain adds a reference next to the one from the query; both are given back by
  // ReleasePaneEntries.
  ASSERT_EQ(noErr, table->header.Retain(entries.pde));
  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 h = 0, v = 0;
  // Prologue yields the context the later entries take, and the kind string the test owns and
  // releases.
  ASSERT_EQ(noErr, table->Prologue(&context, &creator, &kind, &title, &h, &v));
  Owned<CFStringRef> kindOwner(kind);
  PMPDEFlags flags = 0;
  EXPECT_EQ(noErr, table->Initialize(context, &flags, 0, userPane, session->get()));
  EXPECT_EQ(noErr, table->Open(context));
  EXPECT_EQ(noErr, table->Sync(context, session->get(), false));
  // Sync through the table must write a job file, which is removed here so it does not stay
  // behind.
  std::string path = JobTicketPath();
  EXPECT_FALSE(path.empty());
  unlink(path.c_str());
  EXPECT_EQ(noErr, table->Close(context));
  // Close comes before Terminate, as in the dialog's own order.
  EXPECT_EQ(noErr, table->Terminate(context));
  // The query's reference and the Retain's.
  ReleasePaneEntries(&entries);
}

// A second initialize follows the printer; a failed one keeps nothing of the
// earlier printer.
TEST_F(PaneTest, InitializeFollowsThePrinter) {
  // The shared check is run with ProjectPDE's data and panel as the content that must follow the
  // printer.
  ExpectInitializeFollowsThePrinter<ProjectPDE>(userPane, DataAndPanelContent<ProjectPDE>());
}
