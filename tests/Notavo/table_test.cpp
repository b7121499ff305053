// The job-notes table and its panel driven as a person does, through the
// test driver: rows, key filtering and its warnings, the checks that keep
// the user in a field, password masks, the message area and the commit of
// the typed texts into the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CarbonCore/Misc.h"
#include "PPDXControls.h"
#include "PPDXJobNote.h"
#include "PPDXRangeControl.h"
#include "UI_EditControl.h"
#include "UI_JobNotesBrowser.h"
#include "UI_MessageBox.h"
#include "UI_Panel.h"
#include "ZKIControl.h"
#include "ZKIJobNote.h"
#include "ZKIJobNoteCrypt.h"
#include "ZKIRange.h"
#include "notavo_support.h"

using namespace notavo_test;

namespace {

std::string Fmt(std::string const& format, char const* title) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, format.c_str(), title);
  return buffer;
}
std::string Fmt(std::string const& format, char const* title, int n) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, format.c_str(), title, n);
  return buffer;
}
std::string RangeWarning(char const* title, long min, long max, long step) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, Localized("Range:Bad Range data").c_str(), title, min, max, step);
  return buffer;
}

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    NotavoBundle();
  }
  void TearDown() override {
    panel.reset();
    ranges.reset();
    notes.reset();
    model.reset();
    ZKIResetToolbox();
  }

  // The panel of the PPD's notes and ranges in a shown dialog window, with a
  // Print button and a Cancel button beside the user pane.
  void Build(std::string const& body) {
    model.reset(new TestModel(PPDText(body)));
    notes.reset(new ZKIJobNoteList(model->get(), true));
    ranges.reset(new ZKIRangeList(*model->get()));
    Rect windowBounds = {100, 100, 650, 700};
    Rect paneBounds = {10, 10, 460, 535};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &windowBounds, &window));
    ASSERT_EQ(noErr, CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &userPane));
    Rect print = {500, 400, 520, 480}, cancel = {500, 300, 520, 380};
    CreatePushButtonControl(window, &print, CFSTR("Print"), &printButton);
    SetControlCommandID(printButton, kHICommandOK);
    CreatePushButtonControl(window, &cancel, CFSTR("Cancel"), &cancelButton);
    SetControlCommandID(cancelButton, kHICommandCancel);
    panel.reset(new UI_Panel(userPane, notes.get(), ranges.get()));
    ASSERT_TRUE(panel->Built());
    ShowWindow(window);
    ZKIRunPendingEvents();
    ZKIResetSysBeepCount();
  }

  UI_JobNotesBrowser* table() { return panel->Table(); }
  ControlRef Browser() { return ZKIFindControl(window, kNotavoTableSignature, 1); }
  ControlRef Field(SInt32 row) { return ZKIFindControl(window, kNotavoEditSignature, row); }
  OSStatus ClickRow(UInt32 row) { return ZKIClickDataBrowserRow(Browser(), row, kJobNotesValueColumn); }
  // Makes the row's field current and types into it.
  void TypeInRow(UInt32 row, std::string const& text) {
    ASSERT_EQ(noErr, ClickRow(row));
    ASSERT_EQ(noErr, ZKIType(Field((SInt32)row), text));
  }
  std::string Message() { return panel->Message()->text(); }
  std::string FieldText(SInt32 row) { return ZKIControlText(Field(row)); }
  PPDXJobNote* Find(char const* keyword) { return model->get()->GetControls()->FindJobNote(keyword, true); }

  std::unique_ptr<TestModel> model;
  std::unique_ptr<ZKIJobNoteList> notes;
  std::unique_ptr<ZKIRangeList> ranges;
  std::unique_ptr<UI_Panel> panel;
  WindowRef window = nullptr;
  ControlRef userPane = nullptr;
  ControlRef printButton = nullptr;
  ControlRef cancelButton = nullptr;
};

}  // namespace

TEST_F(TableTest, PanelLayoutAndRows) {
  Build(Note("*Notes1", "Notes", "32") + Note("*Instruct", "Instructions", "64") +
        Range("*ZKDensity", "Density", "0;100;5;50", "<</D <*ZKDensity>>> setpagedevice"));
  Rect pane, browser, message;
  GetControlBounds(userPane, &pane);
  GetControlBounds(Browser(), &browser);
  GetControlBounds(panel->Message()->GetControl(), &message);
  EXPECT_EQ(30, browser.top);  // 20 below the user pane's top
  EXPECT_EQ(10, browser.left);
  EXPECT_EQ(535, browser.right);
  // Whole rows plus 9.
  EXPECT_EQ(table()->VisibleRows() * table()->RowHeight() + 9, browser.bottom - browser.top);
  EXPECT_LE(browser.bottom, 230);
  EXPECT_EQ(browser.bottom + 20, message.top);
  EXPECT_EQ(60, message.bottom - message.top);
  EXPECT_EQ(browser.bottom + 100, pane.bottom);

  // Notes first, then the range; each row a field with its value.
  EXPECT_EQ(3u, table()->RowCount());
  for (SInt32 row = 1; row <= 3; ++row) ASSERT_NE(nullptr, Field(row)) << row;
  EXPECT_EQ("50", FieldText(3));
  EXPECT_FALSE(IsControlActive(Field(1))) << "no field is being edited yet";
  EXPECT_EQ(nullptr, table()->CurrentField());
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(Browser(), focus) << "the table took the keyboard focus when it was set up";
}

TEST_F(TableTest, KeyWhileNoFieldIsEditedStartsInTheFirstRow) {
  Build(Note("*Notes1", "Notes", "32") + Note("*Notes2", "Second", "32") + Note("*Instruct", "Instructions", "64"));
  ASSERT_EQ(nullptr, table()->CurrentField());
  // A key reaching a field that is not being edited (the driver types only
  // into active fields, so it is sent as the platform would).
  UniChar key = 'R';
  EventRef event = nullptr;
  ASSERT_EQ(noErr, CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0,
                               kEventAttributeUserEvent, &event));
  SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, sizeof key, &key);
  SendEventToEventTarget(event, GetControlEventTarget(Field(3)));
  ReleaseEvent(event);
  ZKIRunPendingEvents();
  ASSERT_NE(nullptr, table()->CurrentField());
  EXPECT_EQ(Field(1), table()->CurrentField()->control());
  EXPECT_EQ("R", FieldText(1));
  EXPECT_EQ("", FieldText(3));
  // The following keys go to the field being edited.
  ASSERT_EQ(noErr, ZKIType(Field(1), "ush"));
  EXPECT_EQ("Rush", FieldText(1));
}

TEST_F(TableTest, EncryptedNoteTakesNoMoreThanItsCipherCanSend) {
  struct Case {
    std::string options;
    std::string limits;
    size_t limit;
  };
  std::vector<Case> cases = {
      {"", "200|Member|Encrypt", ZKIJobNoteCrypt::kMaxDESTextLength},
      {Special("*UseSpecialAlgorithm", "2"), "200|Member|Encrypt", ZKIJobNoteCrypt::kMaxAESTextLength},
      {Special("*UseSpecialAlgorithm", "2"), "0|Encrypt", ZKIJobNoteCrypt::kMaxAESTextLength},
      {"", "8|Member|Encrypt", 8},
      {"", "200|Member", 200},
  };
  for (Case const& c : cases) {
    Build(c.options + Note("*DeptPassword", "Department", c.limits) + Note("*Notes1", "Notes", "32"));
    TypeInRow(1, std::string(c.limit, '7'));
    ZKIResetSysBeepCount();
    ZKIKey(Field(1), '7');
    EXPECT_EQ(std::string(c.limit, '7'), FieldText(1)) << c.limits;
    EXPECT_EQ(1u, ZKIGetSysBeepCount()) << c.limits;
    EXPECT_EQ(Fmt(Localized("LimitChars"), "Department", (int)c.limit), Message()) << c.limits;
    // What an encrypted field holds can be sent.
    ASSERT_EQ(noErr, ClickRow(2));
    char out[ZKIJobNoteCrypt::kFieldSize];
    if (c.limits.find("Encrypt") != std::string::npos) {
      EXPECT_EQ(1, ZKIJobNoteCrypt::encryptNote(model->get(), nullptr, Find("*DeptPassword")->GetNotes(), out))
          << c.limits;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(TableTest, KeysAreFilteredByTheNoteAttributes) {
  Build(Note("*Notes1", "Digits", "20|Numeric") + Note("*Notes2", "Code", "20|Alpha|Numeric") +
        Note("*Notes3", "Amount", "20|Decimal|MultiSpace") + Note("*Remarks", "Short", "8"));
  struct Case {
    UInt32 row;
    UniChar key;
    bool accepted;
    std::string warning;  // shown when refused
  };
  std::vector<Case> cases = {
      {1, '7', true, ""},
      {1, 'a', false, Fmt(Localized("NumbersOnly"), "Digits")},
      {2, 'b', true, ""},
      {2, '#', false, Fmt(Localized("KeyNotValid"), "Code")},
      {3, '3', true, ""},
      {3, ',', true, ""},
      {3, '.', true, ""},
      {3, ' ', false, Fmt(Localized("KeyNotValid"), "Amount")},
      {4, '#', true, ""},
      // No control character enters a text, whatever the attributes.
      {4, kLineFeedCharCode, false, Fmt(Localized("KeyNotValid"), "Short")},
  };
  for (Case const& c : cases) {
    ASSERT_EQ(noErr, ClickRow(c.row));
    std::string before = FieldText((SInt32)c.row);
    UInt32 beeps = ZKIGetSysBeepCount();
    ASSERT_EQ(noErr, ZKIKey(Field((SInt32)c.row), c.key));
    std::string after = FieldText((SInt32)c.row);
    EXPECT_EQ(c.accepted, after.size() == before.size() + 1) << c.row << " '" << (char)c.key << "'";
    EXPECT_EQ(c.accepted ? 0u : 1u, ZKIGetSysBeepCount() - beeps) << c.row << " '" << (char)c.key << "'";
    EXPECT_EQ(c.warning, Message()) << c.row << " '" << (char)c.key << "'";
  }
}

TEST_F(TableTest, FullNoteFieldTakesAKeyOnlyOverASelection) {
  Build(Note("*Notes1", "Short", "8"));
  TypeInRow(1, "12345678");
  ASSERT_EQ("12345678", FieldText(1));
  ZKIResetSysBeepCount();
  ZKIKey(Field(1), '9');
  EXPECT_EQ("12345678", FieldText(1));
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  EXPECT_EQ(Fmt(Localized("LimitChars"), "Short", 8), Message());
  ControlEditTextSelectionRec all = {0, 8};
  SetControlData(Field(1), 0, kControlEditTextSelectionTag, sizeof all, &all);
  ZKIKey(Field(1), '9');
  EXPECT_EQ("9", FieldText(1));
}

TEST_F(TableTest, NoteWithoutMaximumLengthTakesText) {
  Build(Note("*Notes1", "Free", "0"));
  TypeInRow(1, "any text");
  EXPECT_EQ("any text", FieldText(1));
  EXPECT_EQ(0u, ZKIGetSysBeepCount());
}

TEST_F(TableTest, RangeFieldKeys) {
  Build(Note("*Notes1", "Notes", "32") + Range("*ZKPos", "Positive", "0;100;5;50", "<</P <*ZKPos>>> setpagedevice") +
        Range("*ZKNeg", "Signed", "-10;10;5;0", "<</N <*ZKNeg>>> setpagedevice"));
  // Minimum 0: no minus sign.
  ASSERT_EQ(noErr, ClickRow(2));
  ZKIKey(Field(2), '-');
  EXPECT_EQ("50", FieldText(2));
  EXPECT_EQ(Fmt(Localized("NumbersOnly"), "Positive"), Message());
  // The field's text is selected when it becomes current: typing replaces it.
  ZKIType(Field(2), "57");
  EXPECT_EQ("57", FieldText(2));
  // Leaving with a value off the step is refused with the range warning.
  ZKIResetSysBeepCount();
  ASSERT_EQ(kZKIDriverRefusedErr, ClickRow(3));
  EXPECT_EQ(Field(2), table()->CurrentField()->control());
  EXPECT_EQ(RangeWarning("Positive", 0, 100, 5), Message());
  EXPECT_GE(ZKIGetSysBeepCount(), 1u);

  ZKIKey(Field(2), kBackspaceCharCode);
  ASSERT_EQ(noErr, ClickRow(3));
  EXPECT_EQ(Field(3), table()->CurrentField()->control());
  // Minimum -10: a leading minus is taken; one after the first character
  // makes the value bad when leaving.
  ZKIKey(Field(3), kBackspaceCharCode);
  ZKIType(Field(3), "-5");
  EXPECT_EQ("-5", FieldText(3));
  ZKIType(Field(3), "-");
  EXPECT_EQ("-5-", FieldText(3));
  EXPECT_FALSE(table()->setCurrentEditControl(table()->FieldAtRow(1), false));
  EXPECT_EQ(RangeWarning("Signed", -10, 10, 5), Message());
}

// A key is refused when no further typing could bring the value within the
// limits; one that leaves a way there (a 0 first, a minus sign) is taken.
TEST_F(TableTest, RangeKeysThatGoBeyondTheLimitsAreRefused) {
  struct Case {
    char const* range;  // minimum;maximum;step;default
    char const* typed;  // into the emptied field
    char const* shown;
    unsigned refused;
  };
  Case const cases[] = {
      {"1;99;1;1", "250", "25", 1},     // the 0 would make 250
      {"1;99;1;1", "0", "0", 0},        // 05 is still to come
      {"1;99;1;1", "05", "05", 0},
      {"1;99;1;1", "100", "10", 1},
      {"0;100;5;50", "150", "15", 1},
      {"0;100;5;50", "1000", "100", 1},
      {"50;60;1;55", "7", "", 1},       // 7 and 70-79 both miss
      {"50;60;1;55", "5", "5", 0},
      {"-10;10;5;0", "-50", "-5", 1},
      {"-10;10;5;0", "50", "5", 1},     // neither 50 nor -50
      {"-10;10;5;0", "-", "-", 0},
      {"-10;-2;1;-5", "5", "5", 0},     // a minus sign can still come in front
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " " + c.typed);
    TearDown();
    SetUp();
    Build(Note("*Notes1", "Notes", "32") + Range("*ZKRange", "Amount", c.range, "<</A <*ZKRange>>> setpagedevice"));
    ASSERT_EQ(noErr, ClickRow(2));
    ZKIKey(Field(2), kBackspaceCharCode);
    ASSERT_EQ("", FieldText(2));
    ZKIResetSysBeepCount();
    ZKIType(Field(2), c.typed);
    EXPECT_EQ(c.shown, FieldText(2));
    EXPECT_EQ(c.refused, ZKIGetSysBeepCount());
    if (c.refused) {
      PPDXRangeControl* control = ranges->first() ? static_cast<ZKIRange*>(ranges->first())->control() : nullptr;
      ASSERT_NE(nullptr, control);
      EXPECT_EQ(RangeWarning("Amount", control->MinVal(), control->MaxVal(), control->Increment()), Message());
    }
  }

  // A key typed inside the number counts where it lands: 2|5 with a 0 at
  // the caret is 205.
  ControlEditTextSelectionRec caret = {1, 1};
  TearDown();
  SetUp();
  Build(Note("*Notes1", "Notes", "32") + Range("*ZKRange", "Amount", "1;99;1;1", "<</A <*ZKRange>>> setpagedevice"));
  ASSERT_EQ(noErr, ClickRow(2));
  ZKIType(Field(2), "25");
  SetControlData(Field(2), 0, kControlEditTextSelectionTag, sizeof caret, &caret);
  ZKIResetSysBeepCount();
  ZKIType(Field(2), "0");
  EXPECT_EQ("25", FieldText(2));
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  SetControlData(Field(2), 0, kControlEditTextSelectionTag, sizeof caret, &caret);
  ZKIKey(Field(2), kBackspaceCharCode);
  ZKIType(Field(2), "0");
  EXPECT_EQ("05", FieldText(2));
}

// After the commit of a sync every range field shows the value its option
// took: raised to the minimum, snapped to the step, or the option's own
// value for an emptied field.
TEST_F(TableTest, AfterTheCommitRangeFieldsShowTheValueTaken) {
  struct Case {
    char const* range;
    char const* typed;  // into the emptied field, which stays current
    char const* shown;
  };
  Case const cases[] = {
      {"1;99;1;1", "0", "1"},
      {"1;99;1;1", "007", "7"},
      {"0;100;5;50", "7", "5"},
      {"0;100;5;50", "", "50"},
      {"-10;10;5;0", "-", "0"},
      {"1;99;1;1", "42", "42"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " \"" + c.typed + "\"");
    TearDown();
    SetUp();
    Build(Note("*Notes1", "Notes", "32") + Range("*ZKRange", "Amount", c.range, "<</A <*ZKRange>>> setpagedevice"));
    ASSERT_EQ(noErr, ClickRow(2));
    ZKIKey(Field(2), kBackspaceCharCode);
    ZKIType(Field(2), c.typed);
    panel->CommitUserChanges();
    PPDXRangeControl* control = model->get()->GetControls()->FindRangeControl("*ZKRange", true);
    EXPECT_EQ(c.shown, std::to_string(control->GetValue()));
    EXPECT_EQ(c.shown, FieldText(2));
  }
}

TEST_F(TableTest, TabInAnEmptyRangeFieldStays) {
  Build(Note("*Notes1", "Notes", "32") + Range("*ZKPos", "Positive", "0;100;5;50", "<</P <*ZKPos>>> setpagedevice"));
  ASSERT_EQ(noErr, ClickRow(2));
  ZKIKey(Field(2), kBackspaceCharCode);
  ZKIKey(Field(2), kBackspaceCharCode);
  ASSERT_EQ("", FieldText(2));
  ZKIResetSysBeepCount();
  ZKIKey(Field(2), kTabCharCode);
  EXPECT_EQ(Field(2), table()->CurrentField()->control());
  EXPECT_EQ(RangeWarning("Positive", 0, 100, 5), Message());
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  // With a value, Tab moves on and wraps around to the first row.
  ZKIType(Field(2), "20");
  ZKIKey(Field(2), kTabCharCode);
  EXPECT_EQ(Field(1), table()->CurrentField()->control());
  EXPECT_TRUE(IsControlActive(Field(1)));
  EXPECT_FALSE(IsControlActive(Field(2)));
  // Shift-Tab goes back.
  ZKIKey(Field(1), kTabCharCode, shiftKey);
  EXPECT_EQ(Field(2), table()->CurrentField()->control());
}

TEST_F(TableTest, RequiredNoteKeepsTheUser) {
  Build(Note("*Notes1", "Account", "10|Required") + Note("*Notes2", "Other", "10"));
  ASSERT_EQ(noErr, ClickRow(1));
  ZKIResetSysBeepCount();
  // Tab does not move, nor a click on another row.
  ZKIKey(Field(1), kTabCharCode);
  EXPECT_EQ(Field(1), table()->CurrentField()->control());
  EXPECT_EQ(Fmt(Localized("NotBlank"), "Account"), Message());
  EXPECT_GE(ZKIGetSysBeepCount(), 1u);
  ASSERT_EQ(kZKIDriverRefusedErr, ClickRow(2));
  EXPECT_EQ(Field(1), table()->CurrentField()->control());
  // Nor does the dialog's Print button act; Cancel does.
  ZKIClearCommandLog();
  ASSERT_EQ(noErr, ZKIClick(printButton));
  ASSERT_EQ(noErr, ZKIClick(cancelButton));
  std::vector<UInt32> commands;
  for (ZKICommandRecord const& r : ZKICommandLog()) commands.push_back(r.commandID);
  EXPECT_EQ(std::vector<UInt32>{kHICommandCancel}, commands);
  // Filled in, the field can be left and Print acts.
  ZKIType(Field(1), "42");
  ASSERT_EQ(noErr, ClickRow(2));
  EXPECT_EQ(Field(2), table()->CurrentField()->control());
  EXPECT_STREQ("42", Find("*Notes1")->GetNotes()) << "leaving a field commits it";
  ZKIClearCommandLog();
  ZKIClick(printButton);
  ASSERT_EQ(1u, ZKICommandLog().size());
  EXPECT_EQ((UInt32)kHICommandOK, ZKICommandLog()[0].commandID);
}

TEST_F(TableTest, ClickOnAnotherRowIsSwallowedWhileTheFieldCannotBeLeft) {
  Build(Note("*Notes1", "Account", "10|Required") + Note("*Notes2", "Other", "10") +
        Range("*ZKPos", "Positive", "0;100;5;50", "<</P <*ZKPos>>> setpagedevice"));
  struct Case {
    UInt32 current;
    char const* text;  // typed after clearing the field
    std::string warning;
  };
  std::vector<Case> cases = {
      {1, "", Fmt(Localized("NotBlank"), "Account")},
      {3, "7", RangeWarning("Positive", 0, 100, 5)},
  };
  for (Case const& c : cases) {
    // Row 1: taken in the first case; in the next one it is still current
    // and empty, and its checks refuse even a click on its own row.
    ASSERT_EQ(c.current == 1 ? (OSStatus)noErr : (OSStatus)kZKIDriverRefusedErr, ClickRow(1));
    if (c.current != 1) {
      ZKIType(Field(1), "42");  // row 1 can be left now
      ASSERT_EQ(noErr, ClickRow(c.current));
      ZKIKey(Field((SInt32)c.current), kBackspaceCharCode);
      ZKIType(Field((SInt32)c.current), c.text);
    }
    ASSERT_EQ(Field((SInt32)c.current), table()->CurrentField()->control());
    DataBrowserItemID currentItem = ZKIGetDataBrowserItemAtRow(Browser(), c.current);
    DataBrowserItemID other = ZKIGetDataBrowserItemAtRow(Browser(), 2);
    ASSERT_TRUE(IsDataBrowserItemSelected(Browser(), currentItem)) << c.current;
    ASSERT_EQ(kZKIDriverRefusedErr, ClickRow(2)) << c.current;
    EXPECT_EQ(Field((SInt32)c.current), table()->CurrentField()->control()) << c.current;
    EXPECT_TRUE(IsDataBrowserItemSelected(Browser(), currentItem)) << c.current << ": the click did not reach the table";
    EXPECT_FALSE(IsDataBrowserItemSelected(Browser(), other)) << c.current;
    EXPECT_EQ(c.warning, Message()) << c.current;
  }
}

TEST_F(TableTest, LengthChecksWhenLeaving) {
  Build(Note("*Notes1", "Pin", "4|LengthReq") + Note("*Notes2", "Two", "10|TwoCharField") +
        Note("*Notes3", "Other", "10"));
  TypeInRow(1, "12");
  ClickRow(3);
  char fixed[256];
  snprintf(fixed, sizeof fixed, Localized("FixedLength").c_str(), 4);
  EXPECT_EQ(std::string("Pin: ") + fixed, Message());
  EXPECT_EQ(Field(1), table()->CurrentField()->control());
  ZKIType(Field(1), "34");
  TypeInRow(2, "1 234");
  ClickRow(3);
  EXPECT_EQ(Fmt(Localized("BadRange"), "Two"), Message());
  EXPECT_EQ(Field(2), table()->CurrentField()->control());
}

TEST_F(TableTest, PasswordFieldShowsAMaskWhileNotEdited) {
  Build(Note("*Notes1", "Notes", "32") + Note("*DeptPassword", "Department", "8|Numeric|Password|Member"));
  std::string const mask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
  TypeInRow(2, "123");
  EXPECT_EQ("123", FieldText(2));
  ClickRow(1);
  EXPECT_EQ(mask, FieldText(2)) << "ten bullets whatever the length";
  EXPECT_STREQ("123", Find("*DeptPassword")->GetNotes());
  UI_EditControl* field = table()->FieldAtRow(2);
  EXPECT_EQ(3u, field->getTextLen());
  EXPECT_EQ(3u, field->getGlyphCount());
  ClickRow(2);
  EXPECT_EQ("123", FieldText(2));
}

TEST_F(TableTest, PastingOnlyBeeps) {
  Build(Note("*Notes1", "Notes", "32"));
  ASSERT_EQ(noErr, ClickRow(1));
  ZKIResetSysBeepCount();
  ZKIPaste(Field(1), "pasted");
  EXPECT_EQ("", FieldText(1));
  EXPECT_EQ(1u, ZKIGetSysBeepCount());
  ZKIKey(Field(1), 'v', cmdKey);
  EXPECT_EQ("", FieldText(1));
  EXPECT_EQ(2u, ZKIGetSysBeepCount());
}

TEST_F(TableTest, CommitCopiesTheTextsIntoTheModel) {
  Build(Note("*Notes1", "Notes", "32") + Note("*Instruct", "Instructions", "64") +
        Range("*ZKPos", "Positive", "0;100;5;50", "<</P <*ZKPos>>> setpagedevice"));
  Find("*Instruct")->SetNotes("old");
  table()->ResetDataBrowser();
  ASSERT_EQ(noErr, panel->SyncUI(notes.get(), ranges.get()));
  ZKIRunPendingEvents();
  EXPECT_EQ("old", FieldText(2));
  TypeInRow(1, "Rush");
  TypeInRow(3, "");
  ZKIKey(Field(3), kBackspaceCharCode);
  ZKIType(Field(3), "35");
  EXPECT_STREQ("Rush", Find("*Notes1")->GetNotes()) << "committed when the field was left";
  panel->CommitUserChanges();
  EXPECT_EQ(35, model->get()->GetControls()->FindRangeControl("*ZKPos", true)->GetValue());
  EXPECT_STREQ("old", Find("*Instruct")->GetNotes());
  // An emptied note field clears the note when it is left.
  ClickRow(2);
  for (int i = 0; i < 3; ++i) ZKIKey(Field(2), kBackspaceCharCode);
  ClickRow(1);
  EXPECT_EQ(nullptr, Find("*Instruct")->GetNotes());
  // A click elsewhere in the table ends the editing.
  ASSERT_EQ(noErr, ZKIClick(Browser()));
  EXPECT_EQ(nullptr, table()->CurrentField());
}

TEST_F(TableTest, UserNameFieldStartsWithTheLoginName) {
  Build(Note("*ZKUserAuthName", "User", "32"));
  Owned<CFStringRef> login(CSCopyUserName(false));
  EXPECT_EQ(Text(login), FieldText(1));
}

TEST_F(TableTest, MessageAreaTakesTextsThatFit) {
  Build(Note("*Notes1", "Notes", "32"));
  UI_MessageBox* box = panel->Message();
  EXPECT_EQ(512, box->capacity());
  std::string fits(511, 'a'), tooLong(512, 'b');
  box->post(fits.c_str());
  EXPECT_EQ(fits, box->text());
  box->post(tooLong.c_str());
  EXPECT_EQ(fits, box->text()) << "a text without room for its NUL leaves the previous one";
  Rect frame = box->frame(), text = box->textRect();
  EXPECT_EQ(frame.top + 7, text.top);
  EXPECT_EQ(frame.right - 7, text.right);
  // The text is drawn wrapped into the text rectangle.
  ZKIClearAllDrawOps();
  box->post("Drawn");
  std::vector<ZKIDrawOp> boxes = ZKIGetDrawOps(GetWindowPort(window), ZKI_FOURCC('t', 'e', 'b', 'x'));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ("Drawn", boxes.back().text);
  // What a person reads in the area is its text, as listings show it.
  ControlRef area = ZKIFindControl(window, kNotavoMessageSignature, 1);
  EXPECT_EQ("Drawn", ZKIControlText(area));
  box->post(tooLong.c_str());
  EXPECT_EQ("Drawn", ZKIControlText(area));
  box->clear();
  EXPECT_EQ("", ZKIControlText(area));
}

TEST(ZKIControlTest, DefaultValueStaysWithinTheBounds) {
  ZKIResetToolbox();
  WindowRef window = nullptr;
  Rect bounds = {100, 100, 300, 300};
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window));
  struct Probe : ZKIControl {
    explicit Probe(WindowRef w) {
      Rect r = {10, 10, 30, 100};
      Str255 title = {0};
      mControl = NewControl(w, &r, title, true, 5, 0, 10, checkBoxProc, 0);
      mDisposeControl = true;
    }
  } probe(window);
  probe.SetDefaultValue(7);
  EXPECT_EQ(7, probe.GetDefaultValue());
  probe.SetDefaultValue(11);
  EXPECT_EQ(7, probe.GetDefaultValue());
  probe.Disable();
  EXPECT_FALSE(probe.IsEnabled());
  probe.Enable();
  EXPECT_TRUE(probe.IsEnabled());
  probe.Move(Point{50, 60}, false);
  Rect moved = probe.GetBounds();
  EXPECT_EQ(50, moved.top);
  EXPECT_EQ(60, moved.left);
  EXPECT_EQ(70, moved.bottom);
  ZKIResetToolbox();
}
