// The nib-based modal dialogs and the common alert: sheet or dialog,
// validation that keeps a dialog open, nested alerts, and what an alert
// that cannot be built answers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ControlUtils.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "UI_DialogWait.h"
#include "UI_ZKIAlert.h"
#include "support_fixture.h"

using support_test::Text;
using support_test::UISupportTest;

namespace {

// Creates a CFString from UTF-8 text; under the Create rule the caller receives ownership of the
// returned string.
CFStringRef CF(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Looks the control up by signature and id in the given window and returns its text, the way
// validation reads the address field.
std::string FieldText(WindowRef window, OSType signature, SInt32 id) {
  return ZKIControlText(ZKIFindControl(window, signature, id));
}

// A dialog of the test nib whose validation answers from a script and may
// ask the user through an alert first, as the address dialog does.
class AddressDialog : public UI_DialogWait {
 public:
  // Loads the named window from the TestUI nib of the test bundle. If the nib cannot be opened,
  // the constructor returns before any window is set, which the test's assertion on getWindow()
  // catches. The event handler is installed on mWindow whether or not the window was created.
  AddressDialog(const char* windowName, WindowRef parent) : UI_DialogWait(parent) {
    if (CreateNibReferenceWithCFBundle(support_test::TestBundle(), CFSTR("TestUI"), &mNib) != noErr)
      return;
    CFStringRef name = CF(windowName);
    WindowRef window = nullptr;
    if (CreateWindowFromNib(mNib, name, &window) == noErr) setWindow(window);
    // Only the nib lookup needs the name, so the string created above is released right after it.
    CFRelease(name);
    installEventHandler(mWindow);
  }
  // Removes the handler before the window it is installed on is disposed. The nib goes last, after
  // the window made from it.
  ~AddressDialog() override {
    removeEventHandler();
    if (mWindow != nullptr) DisposeWindow(mWindow);
    if (mNib != nullptr) DisposeNibReference(mNib);
  }

  // Every call records the field's text, so validations.size() counts how often OK reached
  // validation. With askOnInvalid set, text containing a space raises a two-line alert parented to
  // the dialog: Cancel there gives -1 and any other answer gives 0. Otherwise the answer comes
  // from the front of the queue, and 1 once the queue is empty. The cases below expect 1 to end
  // with OK, 0 or 2 to keep the dialog open, and -1 to end with Cancel.
  int validateInput() override {
    validations.push_back(FieldText(mWindow, ZKI_FOURCC('p', 'a', 'e', 'd'), 1));
    if (askOnInvalid && validations.back().find(' ') != std::string::npos) {
      UInt32 answer = UI_ZKIAlert::TellUser("INVALID_IP_ADDRESS", "PRESS_OKAY", 514, mWindow);
      return answer == kDialogResultCancel ? -1 : 0;
    }
    if (answers.empty()) return 1;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  // Scripted results of validateInput, used front first.
  std::deque<int> answers;
  // When set, input with a space goes to the alert instead of the scripted answers.
  bool askOnInvalid = false;
  // Field text seen at each validation, in call order.
  std::vector<std::string> validations;

 private:
  // Held for the dialog's lifetime because the window was made from it; disposed in the
  // destructor.
  IBNibRef mNib = nullptr;
};

// Queues an answer for the window: type the text into the address field,
// then press the button.
void Answer(const std::string& window, const std::string& text, UInt32 command) {
  // The driver matches this answer to a modal window by name. It runs the steps on that window,
  // then sends command as the button press.
  ZKIModalAnswer answer;
  answer.window = window;
  answer.command = command;
  // Captures text by value because the step runs later, inside a modal loop, after Answer has
  // returned. A missing field returns kZKIDriverNoControlErr, so the step fails instead of writing
  // nowhere.
  answer.steps = [text](WindowRef w) {
    ControlRef field = ZKIFindControl(w, ZKI_FOURCC('p', 'a', 'e', 'd'), 1);
    if (field == nullptr) return OSStatus(kZKIDriverNoControlErr);
    // The edit-text tag takes raw bytes, so the size is the text's length without a terminator.
    SetControlData(field, kControlEntireControl, kControlEditTextTextTag, text.size(), text.data());
    return OSStatus(noErr);
  };
  ZKIQueueModalAnswer(answer);
}

// Window names in the order their modal loops were logged, so a test checks both which windows ran
// modally and how many times.
std::vector<std::string> ModalWindows() {
  std::vector<std::string> out;
  for (const ZKIModalRecord& record : ZKIModalLog()) out.push_back(record.window);
  return out;
}

class DialogsTest : public UISupportTest {};

// ------------------------------------------------------------- dialogs

TEST_F(DialogsTest, OKEndsTheDialogOnlyWhenTheInputValidates) {
  // One modal session. Each entry of presses is queued as its own answer, and each OK that
  // validation refuses leaves the dialog open for the next one. For example, "invalid, then valid"
  // answers 0 to the first OK and 1 to the second, ending with OK after two validations.
  struct Case {
    const char* what;
    std::deque<int> validation;  // successive answers of validateInput
    std::vector<UInt32> presses;
    UInt32 result;
    // Expected number of validateInput calls. Cancel never reaches validation, so that case
    // expects zero.
    size_t validations;
  };
  const std::vector<Case> cases = {
      {"valid", {1}, {kHICommandOK}, kDialogResultOK, 1},
      {"invalid, then valid", {0, 1}, {kHICommandOK, kHICommandOK}, kDialogResultOK, 2},
      {"give up", {-1}, {kHICommandOK}, kDialogResultCancel, 1},
      {"odd answers keep it open", {2, 1}, {kHICommandOK, kHICommandOK}, kDialogResultOK, 2},
      {"cancel skips validation", {1}, {kHICommandCancel}, kDialogResultCancel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset inside the loop because the fixture resets only once per test; each case then starts
    // with empty answer queues and logs.
    ZKIResetToolbox();
    AddressDialog dialog("Address Dialog", nullptr);
    ASSERT_NE(dialog.getWindow(), nullptr);
    dialog.answers = c.validation;
    for (UInt32 press : c.presses) Answer("Address Dialog", "10.0.0.7", press);
    // Before any modal loop has run, the result is zero.
    EXPECT_EQ(dialog.getResult(), 0u);
    dialog.show();
    EXPECT_TRUE(IsWindowVisible(dialog.getWindow()));
    EXPECT_EQ(dialog.waitForUser(), noErr);
    EXPECT_EQ(dialog.getResult(), c.result);
    EXPECT_EQ(dialog.validations.size(), c.validations);
    EXPECT_FALSE(dialog.isWaiting());
    EXPECT_FALSE(IsWindowVisible(dialog.getWindow()));
    // No answer left over shows that each queued press was used and no extra press was needed.
    EXPECT_EQ(ZKIPendingModalAnswers(), 0u);
  }
}

// Trace: the first OK validates "not an address", whose spaces raise the alert, and its OK makes
// validation answer 0, so the dialog stays open. The next answer types "still bad"; that alert's
// Cancel makes validation answer -1, and the dialog ends with Cancel. Each alert runs as a "Two
// Line Sheet" because its parent is the dialog, which is not a sheet.
TEST_F(DialogsTest, AnAlertInsideValidationRunsItsOwnModalLoop) {
  AddressDialog dialog("Address Dialog", nullptr);
  dialog.askOnInvalid = true;
  Answer("Address Dialog", "not an address", kHICommandOK);
  ZKIAnswerNextModal("Two Line Sheet", kHICommandOK);  // the alert: try again
  Answer("Address Dialog", "still bad", kHICommandOK);
  ZKIAnswerNextModal("Two Line Sheet", kHICommandCancel);  // the alert: give up
  dialog.show();
  dialog.waitForUser();
  EXPECT_EQ(dialog.getResult(), kDialogResultCancel);
  EXPECT_EQ(dialog.validations, (std::vector<std::string>{"not an address", "still bad"}));
  EXPECT_EQ(ModalWindows(), (std::vector<std::string>{"Address Dialog", "Two Line Sheet",
                                                      "Two Line Sheet"}));
}

// This answer sets no command; the test still expects the sheet to end with OK.
TEST_F(DialogsTest, ASheetDialogShowsOverItsParentAndHidesFromIt) {
  WindowRef parent = NewWindow();
  ShowWindow(parent);
  AddressDialog dialog("Address Sheet", parent);
  WindowRef sheetParent = nullptr;
  ZKIModalAnswer answer;
  answer.window = "Address Sheet";
  // Captures by reference; the step runs inside waitForUser while sheetParent is still in scope.
  answer.steps = [&](WindowRef w) { return GetSheetWindowParent(w, &sheetParent); };
  ZKIQueueModalAnswer(answer);
  dialog.show();
  dialog.waitForUser();
  EXPECT_EQ(sheetParent, parent);
  EXPECT_EQ(dialog.getResult(), kDialogResultOK);
  EXPECT_FALSE(IsWindowVisible(dialog.getWindow()));
  // The answer stays true after the sheet is hidden, while a document window and null both give
  // false.
  EXPECT_TRUE(UI_DialogWait::IsSheetWindow(dialog.getWindow()));
  EXPECT_FALSE(UI_DialogWait::IsSheetWindow(parent));
  EXPECT_FALSE(UI_DialogWait::IsSheetWindow(nullptr));
}

TEST_F(DialogsTest, ButtonsGetLocalizedTitlesAndFollowEnableRequests) {
  AddressDialog dialog("Address Dialog", nullptr);
  // OK and Cancel are found by their standard signatures with id 0; an unknown signature yields
  // null.
  ControlRef ok = dialog.getControlByID(kDialogOKSignature, 0);
  ControlRef cancel = dialog.getControlByID(kDialogCancelSignature, 0);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(dialog.getControlByID(ZKI_FOURCC('n', 'o', 'n', 'e'), 0), nullptr);

  // Titles come from the bundle's localized strings. A button whose title does not fit grows
  // leftwards with its right edge fixed, as the bounds checks below show.
  dialog.setStandardButtonTitles();
  EXPECT_EQ(ZKIControlTitle(ok), "Okay");
  EXPECT_EQ(ZKIControlTitle(cancel), "Abandon");
  Rect r = {0, 0, 0, 0};
  GetControlBounds(ok, &r);  // "Okay" needs 60 of its 80 pixels: unchanged
  EXPECT_EQ(r.left, 320);
  EXPECT_EQ(r.right, 400);
  GetControlBounds(cancel, &r);  // "Abandon" needs 84: grows left by 84 + 28
  EXPECT_EQ(r.left, 300 - 84 - 28);
  EXPECT_EQ(r.right, 300);

  // Enabling and disabling are checked in both directions so that each call is seen to take
  // effect.
  dialog.enableOK(false);
  dialog.enableCancel(false);
  EXPECT_FALSE(IsControlEnabled(ok));
  EXPECT_FALSE(IsControlEnabled(cancel));
  dialog.enableOK(true);
  dialog.enableCancel(true);
  EXPECT_TRUE(IsControlEnabled(ok));
  EXPECT_TRUE(IsControlEnabled(cancel));
}

// -------------------------------------------------------------- alerts

TEST_F(DialogsTest, AnAlertIsASheetOverAParentThatIsNotItselfASheet) {
  WindowRef document = NewWindow();
  ShowWindow(document);
  WindowRef sheet = NewWindow({120, 120, 200, 400}, kSheetWindowClass);
  ShowSheetWindow(sheet, document);
  struct Case {
    const char* what;
    WindowRef parent;
    bool twoLines;
    std::string window;
    WindowRef sheetParent;
  };
  const std::vector<Case> cases = {
      {"no parent, one line", nullptr, false, "One Line", nullptr},
      {"no parent, two lines", nullptr, true, "Two Line", nullptr},
      {"document parent", document, false, "One Line Sheet", document},
      {"document parent, two lines", document, true, "Two Line Sheet", document},
      {"sheet parent", sheet, true, "Two Line", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKIClearModalLog();
    // A non-null marker, distinct from both expected values (null and the document), so a case
    // whose step never ran fails.
    WindowRef shownOver = reinterpret_cast<WindowRef>(1);
    ZKIModalAnswer answer;
    answer.window = c.window;
    answer.steps = [&](WindowRef w) {
      // Cleared first so that, if the call leaves it unwritten for a window that is not a sheet,
      // the value read is null and not the marker.
      shownOver = nullptr;
      GetSheetWindowParent(w, &shownOver);
      return OSStatus(noErr);
    };
    ZKIQueueModalAnswer(answer);
    // Each overload runs its own modal loop and returns only after the queued answer has run. With
    // no command set on the answer, the case expects kDialogResultOK.
    UInt32 result = c.twoLines ? UI_ZKIAlert::TellUser(CF("Line one"), CF("Line two"), 0, c.parent,
                                                       nullptr, nullptr)
                               : UI_ZKIAlert::TellUser(CF("Line one"), 0, c.parent, nullptr);
    EXPECT_EQ(result, kDialogResultOK);
    // Exactly one modal window per case, the one named in the case.
    EXPECT_EQ(ModalWindows(), std::vector<std::string>{c.window});
    EXPECT_EQ(shownOver, c.sheetParent);
  }
}

// look builds a step that copies what the alert shows into a Seen: its lines, button titles,
// Cancel's visibility and the font size of each line. A size of 0 means the style did not set one
// (kControlUseSizeMask clear).
TEST_F(DialogsTest, AlertFlagsSetTextSizesAndHideCancel) {
  struct Seen {
    std::string line1, line2, ok, cancel;
    SInt16 size1 = 0, size2 = 0;
    bool cancelVisible = false;
  };
  auto look = [](Seen& seen) {
    // Captures the Seen by reference; it outlives the TellUser call during which the step runs.
    return [&seen](WindowRef w) {
      ControlRef t1 = ZKIFindControl(w, kAlertTextSignature, 1);
      ControlRef t2 = ZKIFindControl(w, kAlertTextSignature, 2);
      seen.line1 = ZKIControlText(t1);
      seen.line2 = ZKIControlText(t2);
      seen.ok = ZKIControlTitle(ZKIFindControl(w, kDialogOKSignature, 0));
      ControlRef cancel = ZKIFindControl(w, kDialogCancelSignature, 0);
      seen.cancel = ZKIControlTitle(cancel);
      seen.cancelVisible = HIViewIsLatentlyVisible(cancel);
      for (auto pair : {std::make_pair(t1, &seen.size1), std::make_pair(t2, &seen.size2)}) {
        ControlFontStyleRec style = {};
        Size actual = 0;
        GetControlData(pair.first, 0, kControlFontStyleTag, sizeof(style), &style, &actual);
        *pair.second = (style.flags & kControlUseSizeMask) ? style.size : 0;
      }
      return OSStatus(noErr);
    };
  };

  Seen twoLines;
  ZKIModalAnswer answer;
  answer.window = "Two Line";
  answer.steps = look(twoLines);
  answer.command = kHICommandCancel;
  ZKIQueueModalAnswer(answer);
  // "Retry" replaces the OK title, while a null cancel title leaves the localized "Abandon". With
  // flags 514, the test expects only the second line sized 11 and Cancel visible.
  EXPECT_EQ(UI_ZKIAlert::TellUser(CF("Invalid address"), CF("Press OK"), 514, nullptr,
                                  CFSTR("Retry"), nullptr),
            kDialogResultCancel);
  EXPECT_EQ(twoLines.line1, "Invalid address");
  EXPECT_EQ(twoLines.line2, "Press OK");
  EXPECT_EQ(twoLines.size1, 0);
  EXPECT_EQ(twoLines.size2, 11);
  EXPECT_EQ(twoLines.ok, "Retry");
  EXPECT_EQ(twoLines.cancel, "Abandon");
  EXPECT_TRUE(twoLines.cancelVisible);

  Seen oneLine;
  answer.window = "One Line";
  answer.steps = look(oneLine);
  answer.command = kHICommandOK;
  ZKIQueueModalAnswer(answer);
  // With flags 0x101, the test expects the single line sized 11 and Cancel hidden.
  EXPECT_EQ(UI_ZKIAlert::TellUser("No server", 0x101, nullptr), kDialogResultOK);
  EXPECT_EQ(oneLine.line1, "No server");
  EXPECT_EQ(oneLine.size1, 11);
  EXPECT_EQ(oneLine.ok, "Okay");
  EXPECT_FALSE(oneLine.cancelVisible);
}

// Null text, or a missing bundle after PDEBundle::Reset(), yields kAlertNotShown and an
// uninitialized alert. The empty modal log proves no loop was started.
TEST_F(DialogsTest, AnAlertThatCannotBeBuiltAnswersCancWithoutShowing) {
  EXPECT_EQ(UI_ZKIAlert::TellUser(static_cast<CFStringRef>(nullptr), 0, nullptr, nullptr),
            kAlertNotShown);
  EXPECT_EQ(UI_ZKIAlert::TellUser(nullptr, "second line only", 0, nullptr), kAlertNotShown);
  PDEBundle::Reset();
  EXPECT_EQ(UI_ZKIAlert::TellUser("No bundle", 0, nullptr), kAlertNotShown);
  UI_ZKIAlert alert(CF("No bundle"), nullptr, 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(alert.isInitialized());
  EXPECT_TRUE(ZKIModalLog().empty());
}

}  // namespace
