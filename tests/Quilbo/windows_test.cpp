// The mixed-media windows driven as a person does: the entry table, the
// page-range, blank-page and cover editors, the page list, and the
// window's end.
#include <gtest/gtest.h>

#include <memory>

#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "QBMainEntryController.h"
#include "QBViewControllers.h"
#include "UI_ZKIAlert.h"
#include "quilbo_support.h"

using namespace quilbo_test;

namespace {

// Completion is a plain function pointer registered with a null context, so the results it
// receives live in this function-local static rather than in the fixture; SetUp clears it so each
// test sees only its own results.
std::vector<UInt8>& Results() {
  static std::vector<UInt8> results;
  return results;
}
// Appends each completion result in arrival order; MainWindowTableAndButtons expects {1, 0} from
// pressing OK and then Cancel.
void Completion(void*, UInt8 result) { Results().push_back(result); }

class WindowsTest : public ::testing::Test {
 protected:
  // The toolbox is reset before the controller is built so no window or queued modal answer from
  // an earlier test can be found by ZKIFindWindow or answer this test's alerts.
  void SetUp() override {
    ZKIResetToolbox();
    Results().clear();
    controller.reset(new QBMainEntryController(model.get(), kQBOutputFeatureBlocks, QuilboBundle()));
    controller->SetCompletionCallback(Completion, nullptr);
  }
  // The controller is destroyed before the toolbox reset, so it tears down its windows while the
  // toolbox still holds them.
  void TearDown() override {
    controller.reset();
    ZKIResetToolbox();
  }

  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void; callers check the returned window for null themselves.
  WindowRef Open() {
    EXPECT_EQ(noErr, controller->OpenUI());
    WindowRef main = ZKIFindWindow("Quilbo");
    EXPECT_NE(nullptr, main);
    return main;
  }
  // Every control of these windows is looked up under kQBControlSignature with the given id.
  static ControlRef Control(WindowRef window, SInt32 id) { return ZKIFindControl(window, kQBControlSignature, id); }
  static OSStatus Click(WindowRef window, SInt32 id) { return ZKIClick(Control(window, id)); }
  // Sets the whole text at once, unlike ZKIType, which goes through per-key filtering: that is how
  // "1, 3-5,-2" with its space gets into a field that refuses typed spaces. The tag takes the
  // address of the CFStringRef and the size of that reference, and Owned releases the string when
  // it goes out of scope.
  static void SetText(WindowRef window, SInt32 id, const std::string& text) {
    Owned<CFStringRef> string(Str(text));
    CFStringRef value = string.get();
    SetControlData(Control(window, id), kControlEditTextPart, kControlEditTextCFStringTag, sizeof value, &value);
  }
  // Row n (from 1) of the entry table selected, the first row being the
  // body.
  void SelectRow(WindowRef main, UInt32 row) {
    // ASSERT is allowed here because this helper returns void.
    ASSERT_EQ(noErr, ZKIClickDataBrowserRow(Control(main, kQBEntryTable), row));
  }
  ItemCount Rows(WindowRef main) {
    ItemCount rows = 0;
    // Counts the table's items of any state directly under the root container
    // (kDataBrowserNoItem), not recursively; the body row is counted, so an empty list gives 1.
    GetDataBrowserItemCount(Control(main, kQBEntryTable), kDataBrowserNoItem, false, kDataBrowserItemAnyState, &rows);
    return rows;
  }

  // The next one-line alert sheet is answered, its text kept in `alerts`.
  void ExpectAlert() {
    // The answer must be queued before the action that shows the sheet. The tests check afterwards
    // that ZKIPendingModalAnswers is 0, which proves each queued answer was used by a sheet.
    ZKIModalAnswer answer;
    answer.window = "One Line Sheet";
    answer.steps = [this](WindowRef w) {
      // Records the text of the alert's control with kAlertTextSignature and id 1, then returns
      // noErr to dismiss the sheet.
      alerts.push_back(ZKIControlText(ZKIFindControl(w, kAlertTextSignature, 1)));
      return OSStatus(noErr);
    };
    ZKIQueueModalAnswer(answer);
  }

  // Declared before controller, so it is destroyed after it; the controller is given model.get()
  // and must not outlive it.
  TestModel model{FullPPD()};
  std::unique_ptr<QBMainEntryController> controller;
  std::vector<std::string> alerts;
};

}  // namespace

// Two rows are expected because the body row always exists and the front cover adds one; the test
// does not delete the cover itself.
TEST_F(WindowsTest, MainWindowTableAndButtons) {
  controller->SetChaptersString("3,8");
  controller->SetFinishingSeperate(1);
  QBCoverModel* cover = new QBCoverModel(model.get());
  cover->MakeFront();
  controller->AddRange(cover);
  WindowRef main = Open();
  ASSERT_NE(nullptr, main);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(2u, Rows(main));
  EXPECT_EQ("3,8", ZKIControlText(Control(main, kQBChaptersField)));
  EXPECT_EQ(1, GetControl32BitValue(Control(main, kQBFinishCheck)));
  UInt32 columns = 0;
  GetDataBrowserTableViewColumnCount(Control(main, kQBEntryTable), &columns);
  EXPECT_EQ(7u, columns);  // the page text and six options
  QBMainViewController* view = controller->MainView();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ((std::vector<std::string>{"Body", "A4", "Automatic", "Plain Paper", "White", "Tab Sheets", "Blank"}),
            view->FirstRowTexts());
  EXPECT_EQ("Front", view->CellText(1, kQBPageColumn));
  // kQBFirstRowID is the body row's item id, while the cover entry is item 1.
  EXPECT_EQ("Body", view->CellText(kQBFirstRowID, kQBPageColumn));

  // With a cover in the list no new cover can be made; removing it allows
  // one again. The body row is never removed.
  EXPECT_FALSE(IsControlEnabled(Control(main, kQBNewCoverButton)));
  // Row 1 is the body: Remove leaves it and the row count stays 2. Removing row 2, the cover,
  // leaves 1 row and no ranges, and that re-enables New Cover.
  SelectRow(main, 1);
  EXPECT_EQ(noErr, Click(main, kQBRemoveButton));
  EXPECT_EQ(2u, Rows(main));
  SelectRow(main, 2);
  EXPECT_EQ(noErr, Click(main, kQBRemoveButton));
  EXPECT_EQ(1u, Rows(main));
  EXPECT_EQ(0, controller->GetNumRanges());
  EXPECT_TRUE(IsControlEnabled(Control(main, kQBNewCoverButton)));

  // The checkbox writes through to the controller at once; the 1 set before opening becomes 0
  // without OK being pressed.
  EXPECT_EQ(noErr, ZKIToggle(Control(main, kQBFinishCheck)));
  EXPECT_EQ(0, controller->GetFinishingSeperate());
  SetText(main, kQBChaptersField, "1,4");
  // The chapters field is read into the controller on OK, which reports 1 to the completion
  // callback; Cancel then reports 0.
  EXPECT_EQ(noErr, ZKIPressCommand(main, kHICommandOK));
  EXPECT_EQ("1,4", controller->GetChaptersString());
  EXPECT_EQ(noErr, ZKIPressCommand(main, kHICommandCancel));
  EXPECT_EQ((std::vector<UInt8>{1, 0}), Results());
  controller->CloseUI();
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
}

TEST_F(WindowsTest, PageRangeEditorAddsAndChangesEntries) {
  WindowRef main = Open();
  ASSERT_EQ(noErr, Click(main, kQBNewRangeButton));
  WindowRef editor = ZKIFindWindow("Page Range");
  ASSERT_NE(nullptr, editor);
  EXPECT_FALSE(IsControlEnabled(Control(editor, kQBRangeModifyButton)));
  // One popup per option; the last item of each is the document default,
  // where a new entry's popups start.
  ControlRef size = Control(editor, kQBFirstPopupID);
  ASSERT_NE(nullptr, size);
  EXPECT_EQ(4, GetControl32BitMaximum(size));
  // Popups use consecutive ids from kQBFirstPopupID, and each one starts on its last item, the
  // document default.
  for (SInt32 i = 0; i < 5; ++i) {
    ControlRef popup = Control(editor, kQBFirstPopupID + i);
    ASSERT_NE(nullptr, popup) << i;
    EXPECT_EQ(GetControl32BitMaximum(popup), GetControl32BitValue(popup)) << i;
  }
  // Only digits and the separators can be typed.
  ASSERT_EQ(noErr, ZKIType(Control(editor, kQBRangeField), "1,3-5x"));
  // The trailing 'x' was dropped by the field's key filter.
  EXPECT_EQ("1,3-5", ZKIControlText(Control(editor, kQBRangeField)));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(size, 3));
  ASSERT_EQ(noErr, Click(editor, kQBRangeSaveButton));
  ASSERT_EQ(1, controller->GetQBArraySize());
  QBDataModel* entry = controller->GetNthRange(0);
  EXPECT_EQ("1,3-5", entry->GetPageRange());
  // Only the option chosen is sent.
  EXPECT_EQ((std::vector<SInt32>{3, -1, -1, -1, -1}), entry->Values());
  EXPECT_EQ(2u, Rows(main));
  // After the first save the editor is bound to the new entry, so Modify becomes available.
  EXPECT_TRUE(IsControlEnabled(Control(editor, kQBRangeModifyButton)));
  EXPECT_EQ(
      "%%BeginFeature: *RangeNum0 1,3-5\n%%EndFeature\n%%BeginFeature: *RangeProp0_0 PageSize:A3\n%%EndFeature\n",
      controller->GetOnePageRangeOuput(static_cast<QBPageRangeModel*>(entry), 0));

  // The editor closes through the main window.
  ASSERT_EQ(noErr, Click(editor, kQBRangeCloseButton));
  // The close is routed through the main window as a pending event, so the window exists until the
  // events are run.
  ZKIRunPendingEvents();
  EXPECT_EQ(nullptr, ZKIFindWindow("Page Range"));
  EXPECT_TRUE(controller->MainView()->Editors().empty());

  // An existing entry: 'save' adds a changed copy and leaves the entry,
  // 'mod ' changes the entry itself; closing without either keeps it.
  SelectRow(main, 2);
  ASSERT_EQ(noErr, Click(main, kQBEditButton));
  editor = ZKIFindWindow("Page Range");
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("1,3-5", ZKIControlText(Control(editor, kQBRangeField)));
  EXPECT_EQ(3, GetControl32BitValue(Control(editor, kQBFirstPopupID)));
  EXPECT_EQ(4, GetControl32BitValue(Control(editor, kQBFirstPopupID + 1)));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(Control(editor, kQBFirstPopupID), 2));
  SetText(editor, kQBRangeField, "1, 3-5,-2");
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandSave));
  // Save adds a copy with the new text and size 2 at index 1, while the original at index 0 keeps
  // "1,3-5" and 3; the spaces in the typed text are gone from the stored range.
  ASSERT_EQ(2, controller->GetQBArraySize());
  EXPECT_EQ("1,3-5", controller->GetNthRange(0)->GetPageRange());
  EXPECT_EQ(3, controller->GetNthRange(0)->GetControlValue(0));
  EXPECT_EQ("1,3-5,-2", controller->GetNthRange(1)->GetPageRange());
  EXPECT_EQ(2, controller->GetNthRange(1)->GetControlValue(0));
  // The copy is now the edited entry; an unchanged text is not parsed again.
  QBPageRangeModel* copy = static_cast<QBPageRangeModel*>(controller->GetNthRange(1));
  // The range is changed behind the editor's back; Modify with the field text unchanged keeps the
  // appended 99, which shows that the text was not parsed again.
  copy->AppendPage(99);
  ASSERT_EQ(noErr, ZKIChoosePopupItem(Control(editor, kQBFirstPopupID), 1));
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandModify));
  EXPECT_EQ(2, controller->GetQBArraySize());
  EXPECT_EQ(1, copy->GetControlValue(0));
  EXPECT_EQ("1,3-5,-2,99", copy->GetPageRange());
  ASSERT_EQ(noErr, ZKIChoosePopupItem(Control(editor, kQBFirstPopupID), 3));
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandClose));
  ZKIRunPendingEvents();
  // Choosing item 3 and then closing without Modify or Save leaves the entry at the value 1 that
  // Modify stored.
  EXPECT_EQ(1, copy->GetControlValue(0));
}

TEST_F(WindowsTest, BlankEditorPagesAndPlaces) {
  WindowRef main = Open();
  ASSERT_EQ(noErr, Click(main, kQBNewBlankButton));
  WindowRef editor = ZKIFindWindow("Insert Blank");
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(kQBWhichTyped, GetControl32BitValue(Control(editor, kQBBlankWhichGroup)));
  EXPECT_EQ(kQBBlankBefore, GetControl32BitValue(Control(editor, kQBBlankWhereGroup)));
  EXPECT_TRUE(IsControlEnabled(Control(editor, kQBBlankPageField)));
  ASSERT_EQ(noErr, ZKIType(Control(editor, kQBBlankPageField), "12"));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(Control(editor, kQBFirstPopupID + 2), 2));
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandSave));
  ASSERT_EQ(1, controller->GetQBArraySize());
  QBBlankModel* blank = static_cast<QBBlankModel*>(controller->GetNthRange(0));
  // The entry made with the typed page 12 and the before placing gives "^12", and only its third
  // popup carries a value.
  EXPECT_EQ("^12", blank->GetOuputText());
  EXPECT_EQ((std::vector<SInt32>{-1, -1, 2}), blank->Values());

  struct Case {
    SInt32 which, where;
    const char* output;
  } cases[] = {{kQBWhichLast, 2, "-1^"}, {kQBWhichFirst, 1, "^1"}};
  for (const Case& c : cases) {
    // Choosing the first or last page disables the page field and clears it. Modify then rewrites
    // the same entry: the last page with the where value 2 gives "-1^", and the first page with 1
    // gives "^1".
    ASSERT_EQ(noErr, ZKISetValueAsUser(Control(editor, kQBBlankWhichGroup), c.which));
    EXPECT_FALSE(IsControlEnabled(Control(editor, kQBBlankPageField)));
    EXPECT_EQ("", ZKIControlText(Control(editor, kQBBlankPageField)));
    ASSERT_EQ(noErr, ZKISetValueAsUser(Control(editor, kQBBlankWhereGroup), c.where));
    ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandModify));
    EXPECT_EQ(c.output, blank->GetOuputText());
  }
  EXPECT_EQ(1, controller->GetQBArraySize());
}

TEST_F(WindowsTest, CoverEditorSidesAndSameForBoth) {
  WindowRef main = Open();
  ASSERT_EQ(noErr, Click(main, kQBNewCoverButton));
  WindowRef editor = ZKIFindWindow("Cover Media");
  ASSERT_NE(nullptr, editor);
  ControlRef frontSize = Control(editor, kQBFirstPopupID);
  ControlRef backSize = Control(editor, kQBFirstBackPopupID);
  ControlRef frontCover = Control(editor, kQBFirstPopupID + 2);
  ASSERT_TRUE(frontSize && backSize && frontCover);
  // The cover option has no document-default item and starts at its second;
  // the others start at the document default.
  EXPECT_EQ(2, GetControl32BitMaximum(frontCover));
  EXPECT_EQ(2, GetControl32BitValue(frontCover));
  EXPECT_EQ(4, GetControl32BitValue(backSize));
  EXPECT_EQ(0, GetControl32BitValue(Control(editor, kQBCoverFrontCheck)));
  EXPECT_FALSE(IsControlEnabled(frontSize));

  ASSERT_EQ(noErr, ZKIToggle(Control(editor, kQBCoverFrontCheck)));
  EXPECT_TRUE(IsControlEnabled(frontSize));
  EXPECT_FALSE(IsControlEnabled(backSize));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(frontSize, 3));
  // Same for both: the back takes the front's values and follows it.
  ASSERT_EQ(noErr, ZKIToggle(Control(editor, kQBCoverSameCheck)));
  EXPECT_EQ(3, GetControl32BitValue(backSize));
  EXPECT_TRUE(IsControlEnabled(backSize));
  ASSERT_EQ(noErr, ZKIChoosePopupItem(frontSize, 2));
  EXPECT_EQ(2, GetControl32BitValue(backSize));
  ASSERT_EQ(noErr, ZKIToggle(Control(editor, kQBCoverBackCheck)));
  EXPECT_EQ(0, GetControl32BitValue(Control(editor, kQBCoverFrontCheck)));
  ASSERT_EQ(noErr, ZKIToggle(Control(editor, kQBCoverBackCheck)));

  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandSave));
  ZKIRunPendingEvents();
  EXPECT_EQ(nullptr, ZKIFindWindow("Cover Media"));
  // Saving produces two entries, front then back; the back carries size 2 and cover 2, copied from
  // the front.
  ASSERT_EQ(2, controller->GetQBArraySize());
  EXPECT_TRUE(static_cast<QBCoverModel*>(controller->GetNthRange(0))->isFrontCover());
  EXPECT_FALSE(static_cast<QBCoverModel*>(controller->GetNthRange(1))->isFrontCover());
  EXPECT_EQ((std::vector<SInt32>{2, -1, 2}), controller->GetNthRange(1)->Values());
  EXPECT_FALSE(IsControlEnabled(Control(main, kQBNewCoverButton)));

  // Editing one cover shows both sides, titled for a change.
  SelectRow(main, 3);
  ASSERT_EQ(noErr, Click(main, kQBEditButton));
  editor = ZKIFindWindow("Cover Media");
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("Modify", ZKIControlTitle(Control(editor, kQBCoverSaveButton)));
  EXPECT_EQ(1, GetControl32BitValue(Control(editor, kQBCoverFrontCheck)));
  EXPECT_EQ(2, GetControl32BitValue(Control(editor, kQBFirstBackPopupID)));
}

TEST_F(WindowsTest, EditorsGoWithTheirEntriesAndTheWindow) {
  QBPageRangeModel* range = new QBPageRangeModel(model.get());
  range->AppendPage(4);
  controller->AddRange(range);
  WindowRef main = Open();
  SelectRow(main, 2);
  ASSERT_EQ(noErr, Click(main, kQBEditButton));
  ASSERT_NE(nullptr, ZKIFindWindow("Page Range"));
  ASSERT_EQ(noErr, Click(main, kQBNewBlankButton));
  // One editor is open for the existing entry and one for a new blank, and the main view tracks
  // both.
  ASSERT_EQ(2u, controller->MainView()->Editors().size());
  // Removing the entry closes its editor; the other stays.
  SelectRow(main, 2);
  ASSERT_EQ(noErr, Click(main, kQBRemoveButton));
  EXPECT_EQ(nullptr, ZKIFindWindow("Page Range"));
  EXPECT_EQ(1u, controller->MainView()->Editors().size());
  // Restoring the set (a cancelled window) closes the rest.
  Store::Clear();
  controller->RestoreSettings(Store::Read, "foo");
  EXPECT_EQ(nullptr, ZKIFindWindow("Insert Blank"));
  EXPECT_EQ(1u, Rows(main));
  // A close event naming no editor of the window is ignored.
  EXPECT_FALSE(controller->MainView()->DeleteEditor(reinterpret_cast<QBViewController*>(range)));
  controller->CloseUI();
  EXPECT_EQ(nullptr, ZKIFindWindow("Quilbo"));
}

TEST(QuilboPageList, PiecesBetweenCommas) {
  struct Case {
    const char* text;
    const char* pages;
  } cases[] = {
      {"1, 3-5,-2", "1,3-5,-2"},
      // Empty pieces are no page 0.
      {"1,,3", "1,3"},
      {"1,3-5,", "1,3-5"},
      {",4", "4"},
      {" 6 , 7-8 ", "6,7-8"},
      {"", ""},
      {",,", ""},
      {" ", ""},
  };
  for (const Case& c : cases) {
    // Built with no model; each case turns the parsed pieces back into text, so it shows which
    // pieces survive parsing. Spaces are dropped, empty pieces are skipped, and input with no
    // digits gives "".
    QBPageRangeModel range(nullptr);
    for (const QBPageData& page : QBParsePageList(c.text)) range.AppendPageRange(page.Start(), page.End());
    EXPECT_EQ(c.pages, range.GetOuputText()) << '"' << c.text << '"';
  }
}

TEST_F(WindowsTest, ARangeWithoutPagesIsRefused) {
  QBPageRangeModel* existing = new QBPageRangeModel(model.get());
  existing->AppendPage(2);
  controller->AddRange(existing);
  WindowRef main = Open();

  // An entry keeps its pages when its field is emptied.
  SelectRow(main, 2);
  ASSERT_EQ(noErr, Click(main, kQBEditButton));
  WindowRef editor = ZKIFindWindow("Page Range");
  ASSERT_NE(nullptr, editor);
  ExpectAlert();
  SetText(editor, kQBRangeField, "");
  // Modify with an empty field shows the sheet and keeps the entry's page "2".
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandModify));
  EXPECT_EQ("2", existing->GetPageRange());
  EXPECT_EQ((std::vector<std::string>{"Enter the pages to print on this media, for example 1,3-5."}), alerts);
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandClose));
  ZKIRunPendingEvents();

  // A new entry whose field gives no page is not added.
  ASSERT_EQ(noErr, Click(main, kQBNewRangeButton));
  editor = ZKIFindWindow("Page Range");
  ASSERT_NE(nullptr, editor);
  ExpectAlert();
  ASSERT_EQ(noErr, ZKIType(Control(editor, kQBRangeField), ","));
  ASSERT_EQ(noErr, Click(editor, kQBRangeSaveButton));
  // A field of "," yields no page, so Save shows a second alert and adds nothing; the count stays
  // at the one existing entry.
  EXPECT_EQ(1, controller->GetQBArraySize());
  EXPECT_EQ(2u, alerts.size());
  EXPECT_EQ(0u, ZKIPendingModalAnswers());
}

TEST_F(WindowsTest, ABlankWithoutAPageIsRefused) {
  QBBlankModel* existing = new QBBlankModel(model.get());
  existing->SetBlankPageNum("6");
  existing->SetWhereBlankPage(kQBBlankBefore);
  controller->AddRange(existing);
  WindowRef main = Open();

  // An entry keeps its page when its field is emptied, by 'mod ' or 'save'.
  SelectRow(main, 2);
  ASSERT_EQ(noErr, Click(main, kQBEditButton));
  WindowRef editor = ZKIFindWindow("Insert Blank");
  ASSERT_NE(nullptr, editor);
  SetText(editor, kQBBlankPageField, "");
  // Both Modify and Save with the emptied field are refused, each with its own sheet; the entry
  // keeps "^6" and no copy is added.
  for (UInt32 command : {kQBCommandModify, kQBCommandSave}) {
    ExpectAlert();
    ASSERT_EQ(noErr, ZKIPressCommand(editor, command));
  }
  EXPECT_EQ("^6", existing->GetOuputText());
  EXPECT_EQ(1, controller->GetQBArraySize());
  ASSERT_EQ(2u, alerts.size());
  EXPECT_EQ("Enter the number of the page the blank page goes before or after.", alerts[0]);
  ASSERT_EQ(noErr, ZKIPressCommand(editor, kQBCommandClose));
  ZKIRunPendingEvents();

  // A new entry whose page field is left empty is not added; the first and
  // last page need no number.
  ASSERT_EQ(noErr, Click(main, kQBNewBlankButton));
  editor = ZKIFindWindow("Insert Blank");
  ASSERT_NE(nullptr, editor);
  ExpectAlert();
  // A typed page is required when the typed-page choice is selected: saving the empty new editor
  // is the third refusal.
  ASSERT_EQ(noErr, Click(editor, kQBBlankSaveButton));
  EXPECT_EQ(1, controller->GetQBArraySize());
  EXPECT_EQ(3u, alerts.size());
  ASSERT_EQ(noErr, ZKISetValueAsUser(Control(editor, kQBBlankWhichGroup), kQBWhichLast));
  ASSERT_EQ(noErr, Click(editor, kQBBlankSaveButton));
  ASSERT_EQ(2, controller->GetQBArraySize());
  // The new editor's where group starts at kQBBlankBefore, so the last page gives "^-1" with the
  // mark first, unlike the "-1^" from the where value 2 in the blank editor test. No alert is
  // added.
  EXPECT_EQ("^-1", static_cast<QBBlankModel*>(controller->GetNthRange(1))->GetOuputText());
  EXPECT_EQ(3u, alerts.size());
  EXPECT_EQ(0u, ZKIPendingModalAnswers());
}
