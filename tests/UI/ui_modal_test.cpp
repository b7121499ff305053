// Modal loops, sheets and standard alerts, answered by scripted answers.

#include <thread>

#include "ui_fixture.h"

namespace {

// A small dialog: OK quits when the address field passes the check, else an
// alert (itself modal) explains why and the dialog stays.
struct AddressDialog {
  WindowRef window = nullptr;
  UInt32 result = 0;
  int alerts = 0;
};

OSStatus AddressHandler(EventHandlerCallRef, EventRef e, void* data) {
  AddressDialog* d = (AddressDialog*)data;
  HICommand cmd = {};
  GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
  if (cmd.commandID == kHICommandOK) {
    ControlID id = {FCC("paed"), 0};
    ControlRef field = nullptr;
    GetControlByID(d->window, &id, &field);
    if (ZKIControlText(field).empty()) {
      ++d->alerts;
      SysBeep(1);
      CFStringRef msg = UIStr("IP_NOT_CONFIG");
      DialogRef alert = nullptr;
      CreateStandardAlert(kAlertCautionAlert, msg, nullptr, nullptr, &alert);
      DialogItemIndex item = 0;
      RunStandardAlert(alert, nullptr, &item);
      CFRelease(msg);
      return noErr;
    }
  } else if (cmd.commandID != kHICommandCancel) {
    return eventNotHandledErr;
  }
  d->result = cmd.commandID;
  HideWindow(d->window);
  QuitAppModalLoopForWindow(d->window);
  return noErr;
}

void Attach(AddressDialog* d, WindowRef window) {
  d->window = window;
  EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  InstallWindowEventHandler(window, AddressHandler, 1, &cmd, d, nullptr);
}

}  // namespace

TEST_F(UITest, ModalLoopTakesItsAnswerAndNestedAlertsTheirs) {
  AddressDialog d;
  Attach(&d, nibWindow("Settings"));

  // First OK with an empty field: the alert is answered, then the user types
  // an address and presses OK again.
  ZKIAnswerNextModal("Settings", kHICommandOK);
  ZKIAnswerNextModal("alert", kHICommandOK);
  ZKIModalAnswer second;
  second.window = "Settings";
  second.steps = [](WindowRef w) {
    ControlID id = {FCC("paed"), 0};
    ControlRef f = nullptr;
    GetControlByID(w, &id, &f);
    return ZKIType(f, "10.0.0.7");
  };
  ZKIQueueModalAnswer(second);

  ShowWindow(d.window);
  EXPECT_EQ(RunAppModalLoopForWindow(d.window), noErr);
  EXPECT_EQ(d.result, (UInt32)kHICommandOK);
  EXPECT_EQ(d.alerts, 1);
  EXPECT_EQ(ZKIPendingModalAnswers(), 0u);
  std::vector<ZKIModalRecord> log = ZKIModalLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].window, "Settings");
  EXPECT_EQ(log[0].text, "Enter the address");
  EXPECT_EQ(log[1].window, "alert");
  EXPECT_EQ(log[1].text, "IP_NOT_CONFIG\n");
  EXPECT_EQ(log[1].result, kAlertStdAlertOKButton);
}

TEST_F(UITest, UnansweredModalIsCancelled) {
  AddressDialog d;
  Attach(&d, nibWindow("Settings"));
  ShowWindow(d.window);
  EXPECT_EQ(RunAppModalLoopForWindow(d.window), noErr);
  EXPECT_EQ(d.result, (UInt32)kHICommandCancel);
  EXPECT_FALSE(ZKIModalLog()[0].answered);

  // A window nothing quits is left with an error, not a hang.
  WindowRef stuck = nibWindow("Sheet");
  EXPECT_EQ(RunAppModalLoopForWindow(stuck), userCanceledErr);
  EXPECT_EQ(QuitAppModalLoopForWindow(stuck), errWindowNotModal);
}

TEST_F(UITest, SheetsBlockTheirParentAndKnowIt) {
  WindowRef parent = nibWindow("PDEMain");
  WindowRef sheet = nibWindow("Sheet");
  WindowRef plain = nibWindow("Settings");
  ShowWindow(parent);
  WindowRef p = (WindowRef)0x1;
  EXPECT_EQ(GetSheetWindowParent(plain, &p), paramErr);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ShowSheetWindow(plain, parent), paramErr);
  ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
  EXPECT_EQ(GetSheetWindowParent(sheet, &p), noErr);
  EXPECT_EQ(p, parent);
  EXPECT_EQ(ZKIClick(find(parent, "push", 1)), kZKIDriverNotClickableErr);
  HideSheetWindow(sheet);
  EXPECT_EQ(ZKIClick(find(parent, "push", 1)), noErr);
}

TEST_F(UITest, StandardAlertButtons) {
  AlertStdCFStringAlertParamRec param;
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.cancelText = kAlertDefaultCancelText;
  param.cancelButton = kAlertStdAlertCancelButton;
  CFStringRef msg = UIStr("PDE Panel Title:Value is out of range.");
  for (auto c : {std::make_pair(kHICommandCancel, kAlertStdAlertCancelButton),
                 std::make_pair(kHICommandOK, kAlertStdAlertOKButton)}) {
    ZKIAnswerNextModal("out of range", c.first);
    DialogRef a = nullptr;
    ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert, msg, nullptr, &param, &a), noErr);
    DialogItemIndex item = 0;
    RunStandardAlert(a, nullptr, &item);
    EXPECT_EQ(item, c.second);
  }
  CFRelease(msg);
  EXPECT_TRUE(ZKIAllWindows().empty());  // RunStandardAlert disposed of them
}

namespace {
ControlKeyFilterResult NoLetters(ControlRef, SInt16*, SInt16* charCode, EventModifiers*) {
  char c = (char)*charCode;
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
}

std::string Describe(const ZKIUserEvent& e) {
  std::string s = e.kind + " [" + e.window + "]";
  if (e.hasControl) s += " " + ZKISpellCode(e.control.signature) + " " + std::to_string(e.control.id);
  if (!e.text.empty()) s += " \"" + e.text + "\"";
  if (!e.button.empty()) s += " button " + e.button;
  if (e.command) s += " command " + ZKISpellCode(e.command);
  if (e.kind == "alert" || e.kind == "dialog") s += e.answered ? " answered" : " unanswered";
  return s;
}
std::vector<std::string> UserEvents() {
  std::vector<std::string> v;
  for (const ZKIUserEvent& e : ZKIUserEventLog()) v.push_back(Describe(e));
  return v;
}
}  // namespace

// What the user met reaches the log in order: the dialog when it is shown
// (with the button that ended it, filled in when it ends), the beep and the
// alert the first OK caused, the key the field refused.
TEST_F(UITest, UserEventsRecordDialogsAlertsBeepsAndRefusedKeys) {
  AddressDialog d;
  Attach(&d, nibWindow("Settings"));
  ControlRef field = find(d.window, "paed", 0);
  ControlKeyFilterUPP filter = NewControlKeyFilterUPP(NoLetters);
  SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter);

  ZKIAnswerNextModal("Settings", kHICommandOK);
  ZKIAnswerNextModal("alert", kHICommandOK);
  ZKIModalAnswer typed;
  typed.window = "Settings";
  typed.steps = [field](WindowRef) { return ZKIType(field, "1x"); };
  ZKIQueueModalAnswer(typed);
  ShowWindow(d.window);
  ASSERT_EQ(RunAppModalLoopForWindow(d.window), noErr);
  EXPECT_EQ(ZKIControlText(field), "1");
  EXPECT_EQ(UserEvents(), (std::vector<std::string>{
                              "dialog [Settings] 'ok  ' 0 \"Enter the address\" button OK answered",
                              "beep [Settings] 'ok  ' 0",
                              "alert [alert] \"IP_NOT_CONFIG\" button OK answered",
                              "refused key [Settings] 'paed' 0 \"x\"",
                          }));

  // Unanswered: the policy's button, or its command when there is none; a
  // window of an alert class is an alert. A beep off the main thread has no
  // window.
  ZKIClearUserEventLog();
  ShowWindow(d.window);
  RunAppModalLoopForWindow(d.window);
  Rect r = {100, 100, 200, 300};
  WindowRef bare = nullptr;
  ASSERT_EQ(CreateNewWindow(kMovableAlertWindowClass, 0, &r, &bare), noErr);
  ShowWindow(bare);
  RunAppModalLoopForWindow(bare);
  std::thread([] { SysBeep(1); }).join();
  std::vector<std::string> events = UserEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "dialog [Settings] 'canc' 0 \"Enter the address\" button Cancel unanswered");
  EXPECT_EQ(events[1].substr(0, 7), "alert [");
  EXPECT_NE(events[1].find(" command 'not!' unanswered"), std::string::npos) << events[1];
  EXPECT_EQ(events[2], "beep []");
}
