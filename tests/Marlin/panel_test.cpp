// The server-address panel and the address dialog, played as a user would:
// the check box, the configure button, typing the address, alerts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarbonCore/Misc.h"
#include "HIToolbox/ZKITestDriver.h"
#include "PDEBundle.h"
#include "UI_DialogWait.h"
#include "UI_IPAddressPanel.h"
#include "UI_TwoWayCommDialog.h"
#include "marlin_support.h"

using marlin_test::Text;

namespace {

// The title by which modal answers and ZKIFindWindow pick out the address dialog.
const char kDialog[] = "Two Way Communcations";
// The one text for an address that is missing and for a server that does
// not answer at it (the printer-information pane's query shows it too).
const char kNoAnswer[] = "No server address was entered, or the server at that address does not answer.";

// Each test gets a reset toolbox and beep count, the standard bundle, and a shown window whose
// control-click and control-hit events go to whichever panel mPanel points to at the time.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKIResetToolbox();
    ZKIResetSysBeepCount();
    PDEBundle::InitBundle(marlin_test::StandardBundle());
    Rect bounds = {100, 100, 400, 600};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &mWindow), noErr);
    ShowWindow(mWindow);
    static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlClick},
                                            {kEventClassControl, kEventControlHit}};
    // this is passed as the handler's data, so Forward reads mPanel when each event arrives, and a
    // panel rebuilt by Make gets the events without a new handler.
    InstallEventHandler(GetWindowEventTarget(mWindow), NewEventHandlerUPP(&PanelTest::Forward), 2, kEvents,
                        this, nullptr);
  }
  void TearDown() override {
    // The panel is deleted before the toolbox is reset, while its window and controls still exist.
    delete mPanel;
    PDEBundle::Reset();
    ZKIResetToolbox();
  }

  // The pane's control-event handler: everything goes to the panel first.
  static OSStatus Forward(EventHandlerCallRef call, EventRef event, void* self) {
    UI_IPAddressPanel* panel = static_cast<PanelTest*>(self)->mPanel;
    // Before any panel is made, eventNotHandledErr lets the toolbox go on with its own handling.
    return panel ? panel->HandleIPAddressPanelEvent(call, event) : eventNotHandledErr;
  }

  // Deletes any earlier panel. The change bits are recorded as they stand right after
  // construction, then ResetState and ResetLogs clear them, so each test sees only what its own
  // actions cause. Rect fields are top, left, bottom, right.
  UI_IPAddressPanel* Make(const char* address, bool linkOn, bool withCheckBox = true,
                          Rect bounds = {10, 10, 110, 410}) {
    delete mPanel;
    mPanel = new UI_IPAddressPanel(mWindow, nullptr, bounds, address, CFSTR("Tovak 1"), linkOn, true,
                                   withCheckBox);
    mStartState = mPanel->ChangedState();
    mPanel->ResetState();
    ResetLogs();
    return mPanel;
  }
  void ResetLogs() {
    // Pending events run before the logs are cleared, so commands sent while the panel was being
    // built do not leak into a test.
    ZKIRunPendingEvents();
    ZKIClearCommandLog();
    ZKIClearModalLog();
  }
  ControlRef CheckBox() { return ZKIFindControl(mWindow, kBidiCheckBoxSignature, kIPAddressPanelControlID); }
  ControlRef Button() { return ZKIFindControl(mWindow, kConfigureButtonSignature, kIPAddressPanelControlID); }
  // The panel's commands seen so far ('IPcm', 'IPcb').
  std::vector<std::string> PanelCommands() {
    std::vector<std::string> out;
    for (const ZKICommandRecord& r : ZKICommandLog())
      if (r.commandID == kIPAddressCommand || r.commandID == kBidiCommand)
        out.push_back(r.commandID == kIPAddressCommand ? "IPcm" : "IPcb");
    return out;
  }
  // Answers the address dialog: types the text, then presses the button.
  void AnswerDialog(const std::string& text, UInt32 button, std::string* seen = nullptr) {
    ZKIModalAnswer answer;
    answer.window = kDialog;
    answer.command = button;
    answer.steps = [text, seen](WindowRef w) {
      ControlRef field = ZKIFindControl(w, kTwoWayAddressField, 0);
      if (!field) return OSStatus(kZKIDriverNoControlErr);
      if (seen) {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(w, &title);
        *seen = Text(title) + "|" + ZKIControlText(ZKIFindControl(w, kTwoWayPrinterField, 0)) + "|" +
                ZKIControlText(field) + "|" + ZKIControlText(ZKIFindControl(w, ZKI_FOURCC('p', 't', 'i', 't'), 0));
        if (title) CFRelease(title);
      }
      CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
      SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s);
      CFRelease(s);
      return OSStatus(noErr);
    };
    ZKIQueueModalAnswer(answer);
  }
  // Answers the next alert with the button, noting its first line.
  void AnswerAlert(UInt32 button, std::string* line1) {
    ZKIModalAnswer answer;
    answer.window = "Two Line Sheet";
    answer.command = button;
    answer.steps = [line1](WindowRef w) {
      *line1 = ZKIControlText(ZKIFindControl(w, ZKI_FOURCC('a', 'l', 'r', 't'), 1));
      return OSStatus(noErr);
    };
    ZKIQueueModalAnswer(answer);
  }

  WindowRef mWindow = nullptr;
  UI_IPAddressPanel* mPanel = nullptr;
  UInt32 mStartState = 0;  // the change bits the panel was built with
};

TEST_F(PanelTest, TheStripIsLaidOutFromItsBounds) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", true);
  ASSERT_TRUE(panel->isValid());
  EXPECT_TRUE(panel->isVisible());
  Rect pane, box, button, address;
  GetControlBounds(panel->getControlRef(), &pane);
  // The strip is inset 2 pixels on each side of its bounds: 10 becomes 12 at the top and left, 110
  // becomes 108, and 410 becomes 408.
  EXPECT_EQ(pane.top, 12);
  EXPECT_EQ(pane.left, 12);
  EXPECT_EQ(pane.bottom, 108);
  EXPECT_EQ(pane.right, 408);
  GetControlBounds(CheckBox(), &box);
  EXPECT_EQ(box.top, 12);
  EXPECT_EQ(box.left, 12);
  EXPECT_EQ(box.bottom, 32);
  EXPECT_EQ(ZKIControlTitle(CheckBox()), "Use two-way communication");
  GetControlBounds(Button(), &button);
  EXPECT_EQ(button.right, 408);
  EXPECT_EQ(button.top, 37);
  EXPECT_EQ(ZKIControlTitle(Button()), "Configure...");
  // The address, shown in its static text, ends 140 pixels before the right.
  UInt16 count = 0;
  CountSubControls(panel->getControlRef(), &count);
  EXPECT_EQ(count, 5);
  ControlRef addressText = nullptr;
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef c = nullptr;
    GetIndexedSubControl(panel->getControlRef(), i, &c);
    // The address text is found by its contents, since it has no control ID.
    if (ZKIControlText(c) == "10.0.0.7") addressText = c;
  }
  ASSERT_NE(addressText, nullptr);
  GetControlBounds(addressText, &address);
  EXPECT_EQ(address.right, 408 - 140);
  EXPECT_TRUE(panel->isBidiMode());
  EXPECT_STREQ(panel->getIPAddress(), "10.0.0.7");
  EXPECT_EQ(GetControl32BitValue(CheckBox()), 1);
  // Building applied the starting link state, without telling the window.
  EXPECT_EQ(mStartState, UInt32(kBidiSwitchedOn));
  EXPECT_TRUE(PanelCommands().empty());
  // Without an address the link starts off even when linkOn is true, and no bit is set.
  EXPECT_EQ(Make(nullptr, true)->isBidiMode(), false);
  EXPECT_EQ(mStartState, 0u);
}

// What the toolbox's listing says of a control of the panel (matched by
// kind and bounds: the strip's texts have no ControlID).
ZKIControlInfo Listed(WindowRef window, ControlRef control) {
  Rect bounds;
  GetControlBounds(control, &bounds);
  ControlKind kind = {0, 0};
  GetControlKind(control, &kind);
  for (const ZKIControlInfo& info : ZKIListControls(window))
    if (info.kind == kind.kind && EqualRect(&info.bounds, &bounds)) return info;
  ADD_FAILURE() << "not listed";
  return ZKIControlInfo();
}

// The caption "Server address:" is one line level with the address, inside
// the strip; an address too long for its text is shortened in its middle,
// so that its end (the domain) stays readable, in every script.
TEST_F(PanelTest, TheCaptionAndALongAddressFitTheStrip) {
  struct Case {
    const char* what;
    std::string address;
    std::string end;  // what stays at its end; empty: shown whole
  } cases[] = {
      {"short", "10.0.0.7", ""},
      {"Latin", "printserver-building-7.department.example.com", ".com"},
      {"Japanese", "\u30D7\u30EA\u30F3\u30C8\u30B5\u30FC\u30D0\u30FC\u30D7\u30EA\u30F3\u30C8\u30B5\u30FC"
                   "\u30D0\u30FC.\u7B2C\u4E03\u68DF.example.jp", ".jp"},
      {"Hebrew", "\u05E9\u05E8\u05EA-\u05D4\u05D3\u05E4\u05E1\u05D4-\u05D1\u05E0\u05D9\u05D9\u05DF-7."
                 "\u05DE\u05D7\u05DC\u05E7\u05D4.example.co.il", ".il"},
      {"Greek", "\u03B5\u03BA\u03C4\u03C5\u03C0\u03C9\u03C4\u03AE\u03C2-\u03BA\u03C4\u03AF\u03C1\u03B9"
                "\u03BF-7.\u03C4\u03BC\u03AE\u03BC\u03B1.example.gr", ".gr"},
      {"Cyrillic", "\u0441\u0435\u0440\u0432\u0435\u0440-\u043F\u0435\u0447\u0430\u0442\u0438-\u043A"
                   "\u043E\u0440\u043F\u0443\u0441-7.\u043E\u0442\u0434\u0435\u043B.example.ru", ".ru"},
      {"emoji", "\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8\U0001F5A8"
                "\U0001F5A8\U0001F5A8\U0001F5A8.print.example.com", ".com"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As wide as the printer-information pane's strip.
    UI_IPAddressPanel* panel = Make(c.address.c_str(), true, true, {10, 10, 66, 435});
    ASSERT_TRUE(panel->isValid());
    Rect strip, caption, address = {0, 0, 0, 0};
    GetControlBounds(panel->getControlRef(), &strip);
    ControlRef captionText = nullptr, addressText = nullptr;
    UInt16 count = 0;
    CountSubControls(panel->getControlRef(), &count);
    for (UInt16 i = 1; i <= count; ++i) {
      ControlRef control = nullptr;
      GetIndexedSubControl(panel->getControlRef(), i, &control);
      if (ZKIControlText(control) == "Server address:") captionText = control;
    }
    ASSERT_NE(captionText, nullptr);
    GetControlBounds(captionText, &caption);
    // The address: the static text right of the caption.
    for (UInt16 i = 1; i <= count; ++i) {
      ControlRef control = nullptr;
      GetIndexedSubControl(panel->getControlRef(), i, &control);
      ControlKind kind = {0, 0};
      GetControlKind(control, &kind);
      GetControlBounds(control, &address);
      // The address is the static text that starts 5 pixels right of the caption's right edge.
      if (kind.kind == kControlKindStaticText && address.left == caption.right + 5) addressText = control;
    }
    ASSERT_NE(addressText, nullptr);
    GetControlBounds(addressText, &address);
    EXPECT_EQ(caption.top, address.top);
    EXPECT_EQ(caption.bottom, address.bottom);
    EXPECT_LE(caption.bottom, strip.bottom);
    EXPECT_FALSE(Listed(mWindow, captionText).cut);
    // The address keeps its head and its end, an ellipsis between them.
    ZKIControlInfo shown = Listed(mWindow, addressText);
    EXPECT_FALSE(shown.cut) << shown.text;
    if (c.end.empty()) {
      EXPECT_EQ(shown.text, c.address);
    } else {
      const std::string ellipsis = "\u2026";
      // at is a byte offset into the UTF-8 text, so the head is compared byte for byte against the
      // address.
      std::string::size_type at = shown.text.find(ellipsis);
      ASSERT_NE(at, std::string::npos) << shown.text;
      EXPECT_EQ(c.address.substr(0, at), shown.text.substr(0, at));
      std::string tail = shown.text.substr(at + ellipsis.size());
      EXPECT_GE(tail.size(), c.end.size()) << shown.text;
      EXPECT_EQ(c.address.substr(c.address.size() - tail.size()), tail);
      // Being shorter than the address plus the ellipsis shows that something really was removed.
      EXPECT_LT(shown.text.size(), c.address.size() + ellipsis.size());
    }
    // The address itself is kept whole.
    EXPECT_EQ(panel->getIPAddress(), c.address);
  }
}

TEST_F(PanelTest, NoPanelOnSmallBoundsOrWithoutBundle) {
  // The limit, once inset, is 250 by 50: bounds 254 wide and 54 high just pass, while 253 (249
  // inset) or 53 (49 inset) fail.
  EXPECT_FALSE(Make("10.0.0.7", true, true, {0, 0, 100, 253})->isValid());  // 249 wide once inset
  EXPECT_FALSE(Make("10.0.0.7", true, true, {0, 0, 53, 400})->isValid());   // 49 high
  EXPECT_TRUE(Make("10.0.0.7", true, true, {0, 0, 54, 254})->isValid());
  PDEBundle::Reset();
  // Without a bundle the panel cannot be built at all.
  EXPECT_FALSE(Make("10.0.0.7", true)->isValid());
}

TEST_F(PanelTest, SwitchingOnWithoutAddressAsksForOne) {
  struct Case {
    const char* what;
    UInt32 button;
    bool linkOn;
    std::vector<std::string> commands;
    UInt32 bits;
  };
  // Cancel sends only IPcb and leaves the link off with no bits; OK sends IPcm, turns the link on
  // and sets both change bits.
  const Case cases[] = {
      {"cancelled", kHICommandCancel, false, {"IPcb"}, 0},
      {"confirmed", kHICommandOK, true, {"IPcm"}, kIPAddressChanged | kBidiSwitchedOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_IPAddressPanel* panel = Make(nullptr, true);
    ASSERT_TRUE(panel->isValid());
    EXPECT_FALSE(panel->isBidiMode());  // no address: off
    std::string seen;
    AnswerDialog("printer-7.example", c.button, &seen);
    ASSERT_EQ(ZKIClick(CheckBox()), noErr);
    EXPECT_EQ(ZKIPendingModalAnswers(), 0u);
    EXPECT_EQ(seen, "Print Server|Tovak 1||Enter the address of the print server for two-way communication.");
    EXPECT_EQ(panel->isBidiMode(), c.linkOn);
    EXPECT_EQ(GetControl32BitValue(CheckBox()), c.linkOn ? 1 : 0);
    EXPECT_EQ(PanelCommands(), c.commands);
    EXPECT_EQ(panel->ChangedState(), c.bits);
    char out[kServerNameSize] = "";
    // IPAddressHasChanged copies the address out and returns true only when the address changed,
    // and in both cases it clears the bits.
    EXPECT_EQ(panel->IPAddressHasChanged(out), c.linkOn);
    EXPECT_STREQ(out, c.linkOn ? "printer-7.example" : "");
    EXPECT_EQ(panel->ChangedState(), 0u);
  }
}

TEST_F(PanelTest, SwitchingOffOrOnWithAnAddressOnlyTellsTheWindow) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", true);
  // With an address already known, clicking only toggles the link and sends IPcb: no dialog opens,
  // and switching off sets no bit.
  ASSERT_EQ(ZKIClick(CheckBox()), noErr);
  EXPECT_FALSE(panel->isBidiMode());
  EXPECT_EQ(PanelCommands(), std::vector<std::string>{"IPcb"});
  EXPECT_EQ(panel->ChangedState(), 0u);
  EXPECT_EQ(ZKIModalLog().size(), 0u);

  // Setting the box from code sets the bit but sends no command.
  EXPECT_TRUE(panel->setCheckBoxState(true));
  EXPECT_TRUE(panel->isBidiMode());
  EXPECT_EQ(panel->ChangedState(), UInt32(kBidiSwitchedOn));
  char out[kServerNameSize] = "untouched";
  // A change of the link alone makes it return false and leave out as it was, but the bits are
  // still cleared, so a second call also returns false.
  EXPECT_FALSE(panel->IPAddressHasChanged(out));  // only the link: false, but cleared
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(panel->ChangedState(), 0u);
  EXPECT_FALSE(panel->IPAddressHasChanged(out));
}

TEST_F(PanelTest, TheConfigureButtonReplacesTheAddress) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", true);
  std::string seen;
  AnswerDialog("10.0.0.8", kHICommandOK, &seen);
  ASSERT_EQ(ZKIClick(Button()), noErr);
  // The dialog opens filled with the current address; OK replaces it.
  EXPECT_EQ(seen, "Print Server|Tovak 1|10.0.0.7|Enter the address of the print server for two-way communication.");
  EXPECT_STREQ(panel->getIPAddress(), "10.0.0.8");
  EXPECT_EQ(PanelCommands(), std::vector<std::string>{"IPcm"});
  // Only the address bit is set, because the link was already on.
  EXPECT_EQ(panel->ChangedState(), UInt32(kIPAddressChanged));
  // The dialog went after it was shown.
  EXPECT_EQ(ZKIFindWindow(kDialog), nullptr);
}

TEST_F(PanelTest, AReleaseOutsideTheControlChangesNothing) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", true);
  ZKIClickOptions outside;
  outside.releaseOutside = true;
  outside.holdMilliseconds = 100;
  // Releasing outside the control cancels the click: the value, the modal log and the commands all
  // stay unchanged, and the highlight is back to 0.
  ASSERT_EQ(ZKIClick(CheckBox(), outside), noErr);
  EXPECT_EQ(GetControl32BitValue(CheckBox()), 1);
  EXPECT_TRUE(panel->isBidiMode());
  ASSERT_EQ(ZKIClick(Button(), outside), noErr);
  EXPECT_EQ(ZKIModalLog().size(), 0u);
  EXPECT_TRUE(PanelCommands().empty());
  EXPECT_EQ(GetControlHilite(CheckBox()), 0);
}

TEST_F(PanelTest, TheDialogRefusesBadAddressesWithAnAlert) {
  struct Case {
    const char* what;
    std::string typed;
    UInt32 alertButton;  // 0: no alert
    const char* alert;
    UInt32 result;
    UInt32 beeps;
  };
  const std::string tooLong(256, 'a');
  // A refused address brings up the alert; pressing Cancel there ends the dialog with Cancel and
  // leaves out untouched. Only the empty address beeps, once, and it shows kNoAnswer instead of
  // the generic text.
  const Case cases[] = {
      {"blank", "printer 7", kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"underscore", "printer_7", kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"colon", "10.0.0.7:631", kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"too long", tooLong, kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"IPv4 number above 255", "999.1.2.300", kHICommandCancel, "The address is not valid.", kDialogResultCancel,
       0},
      {"empty labels", "...", kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"label begins with a hyphen", "-a-", kHICommandCancel, "The address is not valid.", kDialogResultCancel, 0},
      {"name of 255", std::string(255, 'a'), kHICommandCancel, "The address is not valid.", kDialogResultCancel,
       0},
      {"empty", "", kHICommandCancel, kNoAnswer, kDialogResultCancel, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKIResetSysBeepCount();
    UI_TwoWayCommDialog dialog(mWindow, "10.0.0.7", CFSTR("Tovak 1"), false);
    ASSERT_TRUE(dialog.isValid());
    AnswerDialog(c.typed, kHICommandOK);
    std::string line1;
    AnswerAlert(c.alertButton, &line1);
    char out[kServerNameSize] = "untouched";
    EXPECT_EQ(dialog.waitforResults(out), c.result);
    EXPECT_EQ(line1, c.alert);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(ZKIGetSysBeepCount(), c.beeps);
    EXPECT_EQ(ZKIPendingModalAnswers(), 0u);
  }
  // OK in the alert keeps the dialog open for a second try.
  UI_TwoWayCommDialog dialog(mWindow, nullptr, nullptr, false);
  AnswerDialog("bad name", kHICommandOK);
  std::string line1;
  // OK in the alert sends the third queued answer into the same dialog, and that address is
  // accepted and copied out.
  AnswerAlert(kHICommandOK, &line1);
  AnswerDialog("GOOD-Name.example", kHICommandOK);
  char out[kServerNameSize] = "";
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultOK);
  EXPECT_STREQ(out, "GOOD-Name.example");
  // With allow empty, an empty address is valid.
  UI_TwoWayCommDialog empty(mWindow, "10.0.0.7", nullptr, true);
  AnswerDialog("", kHICommandOK);
  EXPECT_EQ(empty.waitforResults(out), kDialogResultOK);
  EXPECT_STREQ(out, "");
}

// The printer's name in the dialog: shown whole when it fits its line, else
// its head with an ellipsis (never a line of it and nothing to tell).
TEST_F(PanelTest, ALongPrinterNameInTheDialogEndsWithAnEllipsis) {
  const std::string names[] = {
      "Tovak 1",
      "A very long printer name for the building seven department example",
      "\u5EFA\u7269\u4E03\u968E\u306E\u90E8\u7F72\u306E\u30D7\u30EA\u30F3\u30BF\u30FC\u3001\u3068\u3066"
      "\u3082\u9577\u3044\u540D\u524D\u306E\u30D7\u30EA\u30F3\u30BF\u30FC\u3067\u3059\u3002\u5EFA\u7269"
      "\u4E03\u968E\u306E\u90E8\u7F72\u306E\u30D7\u30EA\u30F3\u30BF\u30FC",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CFStringRef printer = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    UI_TwoWayCommDialog dialog(mWindow, "10.0.0.7", printer, false);
    CFRelease(printer);
    ASSERT_TRUE(dialog.isValid());
    ZKIControlInfo shown;
    ZKIModalAnswer answer;
    answer.window = kDialog;
    answer.command = kHICommandCancel;
    // Reads the printer field as the toolbox lists it while the dialog is up, then Cancel closes
    // the dialog.
    answer.steps = [&shown](WindowRef w) {
      for (const ZKIControlInfo& info : ZKIListControls(w))
        if (info.id.signature == kTwoWayPrinterField) shown = info;
      return OSStatus(noErr);
    };
    ZKIQueueModalAnswer(answer);
    char out[kServerNameSize] = "";
    EXPECT_EQ(dialog.waitforResults(out), kDialogResultCancel);
    EXPECT_FALSE(shown.cut) << shown.text;
    if (name == "Tovak 1") {
      EXPECT_EQ(shown.text, name);
    } else {
      const std::string ellipsis = "\u2026";
      ASSERT_GT(shown.text.size(), ellipsis.size());
      EXPECT_EQ(shown.text.substr(shown.text.size() - ellipsis.size()), ellipsis);
      // rfind with position 0 can match only at the start, so the check passes exactly when the
      // name begins with the part shown before the ellipsis.
      EXPECT_EQ(name.rfind(shown.text.substr(0, shown.text.size() - ellipsis.size()), 0), 0u) << shown.text;
    }
  }
}

// A DNS name or a dotted IPv4 address; what cannot be one is refused.
TEST_F(PanelTest, AddressCheckAcceptsNamesAndIPv4AddressesOnly) {
  const std::string label63(63, 'a');
  // 253 characters: three labels of 63, one of 61 and three dots.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a');
  // "7a.1.2.3" and "1-2.3" pass as names, while any all-number form must be exactly four numbers
  // from 0 to 255 with no leading zeros.
  const std::string good[] = {"10.0.0.7", "0.0.0.0", "255.255.255.255", "printer-7.example.com", "TOVAK1", "a",
                              "1-2.3", "7a.1.2.3", label63 + ".example", name253};
  for (const std::string& address : good)
    EXPECT_TRUE(UI_TwoWayCommDialog::validateAddress(address.c_str())) << address;
  struct Bad {
    const char* why;
    std::string address;
  } bad[] = {
      {"empty", ""},
      {"blank", "printer 7"},
      {"underscore", "printer_7"},
      {"colon", "10.0.0.7:631"},
      {"not a letter of the C library", "caf\xC3\xA9"},
      {"slash", "a/b"},
      {"IPv4 number above 255", "999.1.2.300"},
      {"IPv4 number above 255, last", "10.0.0.256"},
      {"IPv4 number of four digits", "10.0.0.0007"},
      {"IPv4 number with a leading zero, read as octal", "010.1.2.3"},
      {"IPv4 number of zeros", "10.00.0.7"},
      {"IPv4 address of three numbers", "10.0.7"},
      {"IPv4 address of five numbers", "10.0.0.0.7"},
      {"empty labels", "..."},
      {"empty first label", ".example.com"},
      {"empty label inside", "printer..example.com"},
      {"empty last label", "printer.example.com."},
      {"label begins with a hyphen", "-a-"},
      {"label ends with a hyphen", "printer-.example.com"},
      {"label of 64", std::string(64, 'a') + ".example"},
      {"name of 254", name253 + "a"},
      {"name of 255", std::string(255, 'a')},
  };
  for (const Bad& b : bad) EXPECT_FALSE(UI_TwoWayCommDialog::validateAddress(b.address.c_str())) << b.why;
  EXPECT_FALSE(UI_TwoWayCommDialog::validateAddress(nullptr));
}

TEST_F(PanelTest, WithoutCheckBoxTheLinkFollowsTheAddress) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", false, false);
  ASSERT_TRUE(panel->isValid());
  // Without the check box the link follows the address alone: it is on here even though linkOn is
  // false.
  EXPECT_EQ(CheckBox(), nullptr);
  EXPECT_TRUE(panel->isBidiMode());
  // setCheckBoxState answers false when there is no box to set.
  EXPECT_FALSE(panel->setCheckBoxState(false));
  bool shown = false;
  UInt16 count = 0;
  CountSubControls(panel->getControlRef(), &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef c = nullptr;
    GetIndexedSubControl(panel->getControlRef(), i, &c);
    // The check box's title is still shown, as text among the subcontrols.
    if (ZKIControlText(c) == "Use two-way communication") shown = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Make(nullptr, true, false)->isBidiMode());
}

TEST_F(PanelTest, ADialogThatCannotBeBuiltAnswersCancelEveryTime) {
  // This bundle lacks BidiUI.nib, so the address dialog cannot be built.
  PDEBundle::InitBundle(marlin_test::MakeBundle("com.zki.tests.NoBidiNib", "", false));
  UI_IPAddressPanel* panel = Make(nullptr, false);
  ASSERT_TRUE(panel->isValid());
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(ZKIClick(CheckBox()), noErr);
    EXPECT_FALSE(panel->isBidiMode());
    EXPECT_EQ(GetControl32BitValue(CheckBox()), 0);
  }
  // Each click still sends IPcb, but the dialog gives Cancel without ever showing, so the box
  // stays off.
  EXPECT_EQ(PanelCommands(), (std::vector<std::string>{"IPcb", "IPcb"}));
  EXPECT_EQ(panel->ShowTwoWayCommuncationsDialog(), kDialogResultCancel);
  EXPECT_EQ(ZKIModalLog().size(), 0u);
}

TEST_F(PanelTest, AddressesAreCopiedSafely) {
  UI_IPAddressPanel* panel = Make("10.0.0.7", true);
  // Passing the panel's own text back in must keep it, even though source and target are the same
  // buffer.
  panel->setIPAddress(panel->getIPAddress());  // its own text
  EXPECT_STREQ(panel->getIPAddress(), "10.0.0.7");
  panel->setIPAddress("");
  // An empty address is stored as no address, so the getter returns null.
  EXPECT_EQ(panel->getIPAddress(), nullptr);
  // The longest address the dialog takes, handed out whole.
  const std::string label63(63, 'p');
  const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'p');
  // An over-long address is set first, so that the later copy has to hand out the dialog's address
  // and not this one.
  panel->setIPAddress(std::string(300, 'p').c_str());
  AnswerDialog(longest, kHICommandOK);
  ASSERT_EQ(ZKIClick(Button()), noErr);
  // The buffer is 8 bytes larger than kServerNameSize and filled with 'z', so the last check shows
  // that nothing is written at or past kServerNameSize.
  char out[kServerNameSize + 8];
  memset(out, 'z', sizeof out);
  ASSERT_TRUE(panel->IPAddressHasChanged(out));
  EXPECT_EQ(std::string(out), longest);
  EXPECT_EQ(out[kServerNameSize], 'z');
}

}  // namespace
