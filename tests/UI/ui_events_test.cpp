// Carbon events: handler order, the dispatch chain, CallNextEventHandler,
// deferred disposal, the standard click, keys and paste.

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

struct Trace {
  std::vector<std::string> seen;
  OSStatus answer = eventNotHandledErr;
  bool callNext = false;
};

// Per-handler data: a tag, the shared trace, the status to return, and whether to call the next
// handler first.
struct Probe {
  std::string name;
  Trace* trace;
  OSStatus answer;
  bool callNext;
};

// Logs "name:cmd CODE" for command events and "name:cntl KIND" for control events. If asked, it
// passes the event down the chain and then logs "name:after", and returns the probe's chosen
// status.
OSStatus ProbeHandler(EventHandlerCallRef call, EventRef e, void* data) {
  Probe* p = (Probe*)data;
  std::string tag = p->name;
  if (GetEventClass(e) == kEventClassCommand) {
    HICommand cmd = {};
    GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
    // Splits the four-character command ID high byte first, so its four letters come out in order,
    // followed by a terminator.
    char c[5] = {(char)(cmd.commandID >> 24), (char)(cmd.commandID >> 16), (char)(cmd.commandID >> 8),
                 (char)cmd.commandID, 0};
    tag += std::string(":cmd ") + c;
  } else if (GetEventClass(e) == kEventClassControl) {
    tag += ":cntl " + std::to_string(GetEventKind(e));
  }
  p->trace->seen.push_back(tag);
  if (p->callNext) {
    CallNextEventHandler(call, e);
    p->trace->seen.push_back(p->name + ":after");
  }
  return p->answer;
}

// The installs below pass a count of 1, so only the command spec is registered from this table.
const EventTypeSpec kAll[] = {{kEventClassCommand, kEventCommandProcess},
                              {kEventClassControl, kEventControlHit},
                              {kEventClassControl, kEventControlClick}};

}  // namespace

TEST_F(UITest, HandlersRunLastInstalledFirstAlongTheChain) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  Trace t;
  Probe first{"w1", &t, eventNotHandledErr, false}, second{"w2", &t, eventNotHandledErr, false};
  Probe pane{"pane", &t, eventNotHandledErr, false}, app{"app", &t, eventNotHandledErr, false};
  ControlRef push = find(w, "push", 1);
  InstallWindowEventHandler(w, ProbeHandler, 1, kAll, &first, nullptr);
  InstallWindowEventHandler(w, ProbeHandler, 1, kAll, &second, nullptr);
  InstallControlEventHandler(find(w, "UseR", 1000), ProbeHandler, 1, kAll, &pane, nullptr);
  EventHandlerRef appRef = nullptr;
  InstallApplicationEventHandler(ProbeHandler, 1, kAll, &app, &appRef);

  ASSERT_EQ(ZKIClick(push), noErr);
  // The pane handler sees the command first. The window handlers follow with the last installed
  // (w2) before w1, and the application handler comes last.
  std::vector<std::string> want = {"pane:cmd sett", "w2:cmd sett", "w1:cmd sett", "app:cmd sett"};
  EXPECT_EQ(t.seen, want);

  // A handler that answers stops the chain.
  t.seen.clear();
  // w2 now returns noErr, so w1 and the application handler are never reached.
  second.answer = noErr;
  ZKIClick(push);
  want = {"pane:cmd sett", "w2:cmd sett"};
  EXPECT_EQ(t.seen, want);

  // CallNextEventHandler runs the rest before the caller goes on.
  t.seen.clear();
  pane.callNext = true;
  ZKIClick(push);
  // The pane calls next and the chain stops at w2, which answers. Control then returns to the
  // pane, which logs "after".
  want = {"pane:cmd sett", "w2:cmd sett", "pane:after"};
  EXPECT_EQ(t.seen, want);
  RemoveEventHandler(appRef);
}

TEST_F(UITest, StandardClickHitsThenCommandsUnlessTheHitIsHandled) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  Trace t;
  Probe hits{"win", &t, eventNotHandledErr, false};
  EventTypeSpec both[] = {{kEventClassControl, kEventControlHit}, {kEventClassCommand, kEventCommandProcess}};
  // Only hit and command events are registered, so "cntl 1" in the trace can only be the hit
  // event.
  InstallWindowEventHandler(w, ProbeHandler, 2, both, &hits, nullptr);

  ControlRef check = find(w, "chk1", 1);
  ZKIClick(check);
  EXPECT_EQ(GetControl32BitValue(check), 1);
  std::vector<std::string> want = {"win:cntl 1", "win:cmd enab"};
  EXPECT_EQ(t.seen, want);

  // Radio buttons without a command send their group's.
  t.seen.clear();
  // The radio button has no command of its own, so the command comes from its group box.
  ZKIClick(find(w, "rad1", 3));
  EXPECT_EQ(GetControl32BitValue(find(w, "rgrp", 1)), 3);
  want = {"win:cntl 1", "win:cmd mode"};
  EXPECT_EQ(t.seen, want);

  // A popup without a command sends its item's.
  t.seen.clear();
  ControlRef popup = find(w, "pop1", 1);
  EXPECT_EQ(ZKIChoosePopupItem(popup, 2), noErr);
  EXPECT_EQ(GetControl32BitValue(popup), 2);
  want = {"win:cntl 1", "win:cmd inch"};
  EXPECT_EQ(t.seen, want);
  // Item 3 of the popup is disabled, so choosing it is refused.
  EXPECT_EQ(ZKIChoosePopupItem(popup, 3), kZKIDriverNotClickableErr);  // a disabled item

  // A handled hit sends no command; a release outside sends nothing.
  t.seen.clear();
  hits.answer = noErr;
  ZKIClick(check);
  // Because the hit was answered no command follows, but the click still toggled the check box
  // back to 0.
  EXPECT_EQ(t.seen, std::vector<std::string>{"win:cntl 1"});
  t.seen.clear();
  ZKIClickOptions outside;
  outside.releaseOutside = true;
  // Releasing outside sends no hit, so the value stays at the 0 the previous click left.
  ZKIClick(check, outside);
  EXPECT_TRUE(t.seen.empty());
  EXPECT_EQ(GetControl32BitValue(check), 0);

  // Hidden or disabled controls cannot be clicked.
  DisableControl(find(w, "UseR", 1000));
  EXPECT_EQ(ZKIClick(check), kZKIDriverNotClickableErr);
}

namespace {
int gActions = 0;
// Counts only calls for the up-button part, the part the held click below presses.
void CountAction(ControlRef, ControlPartCode part) {
  if (part == kControlUpButtonPart) ++gActions;
}
int gTicks = 0;
void CountTick(EventLoopTimerRef, void*) { ++gTicks; }
}  // namespace

TEST_F(UITest, HeldClickRunsTheActionAndTheClock) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ControlRef arrows = find(w, "larr", 1);
  SetControlAction(arrows, NewControlActionUPP(CountAction));
  EventLoopTimerRef timer = nullptr;
  // The timer first fires 0.5 s after install and then every 0.1 s.
  InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.1, NewEventLoopTimerUPP(CountTick), nullptr, &timer);
  gActions = gTicks = 0;
  EventTime start = GetCurrentEventTime();
  ZKIClickOptions hold;
  hold.part = kControlUpButtonPart;
  hold.holdMilliseconds = 1000;
  ZKIClick(arrows, hold);
  EXPECT_EQ(gActions, 61);  // at the press, then once a tick for 60 ticks
  EXPECT_EQ(gTicks, 6);     // 0.5, 0.6, ... 1.0
  // The driver moves the event clock forward by exactly the hold time.
  EXPECT_NEAR(GetCurrentEventTime() - start, 1.0, 1e-6);
  RemoveEventLoopTimer(timer);
  // After removal, advancing the clock a further second must fire no more ticks.
  ZKIAdvanceClock(1000);
  EXPECT_EQ(gTicks, 6);
}

namespace {
struct DisposeInHandler {
  WindowRef window;
  bool validDuring = false;
};
OSStatus DisposeOnCommand(EventHandlerCallRef, EventRef, void* data) {
  DisposeInHandler* d = (DisposeInHandler*)data;
  DisposeWindow(d->window);
  // Records, while the handler is still running, whether the just-disposed window and its port are
  // still usable.
  d->validDuring = ZKIIsValidWindow(d->window) && GetWindowPort(d->window) != nullptr;
  return noErr;
}
}  // namespace

TEST_F(UITest, DisposingAWindowFromItsOwnHandlerWaitsForTheHandler) {
  WindowRef w = nibWindow("Settings");
  ShowWindow(w);
  DisposeInHandler d{w};
  EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  InstallWindowEventHandler(w, DisposeOnCommand, 1, &cmd, &d, nullptr);
  EXPECT_EQ(ZKIClick(find(w, "ok  ", 0)), noErr);
  EXPECT_TRUE(d.validDuring);
  // Once the click returns, the deferred disposal has taken place.
  EXPECT_FALSE(ZKIIsValidWindow(w));
}

namespace {
// Passes digits, backspace (8) and tab (9); every other key is blocked.
ControlKeyFilterResult DigitsOnly(ControlRef, SInt16*, SInt16* charCode, EventModifiers*) {
  char c = (char)*charCode;
  return (c >= '0' && c <= '9') || c == 8 || c == 9 ? kControlKeyFilterPassKey
                                                     : kControlKeyFilterBlockKey;
}
}  // namespace

TEST_F(UITest, KeysGoThroughTheFilterToTheFocusedField) {
  WindowRef w = nibWindow("Settings");
  ShowWindow(w);
  ControlRef field = find(w, "paed", 0);
  ControlKeyFilterUPP filter = NewControlKeyFilterUPP(DigitsOnly);
  SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
  // The filter blocks a and b, so only 1, 2 and 3 reach the field.
  ASSERT_EQ(ZKIType(field, "1a2b3"), noErr);
  EXPECT_EQ(ZKIControlText(field), "123");
  ZKIKey(field, kBackspaceCharCode);
  EXPECT_EQ(ZKIControlText(field), "12");

  // Focusing selects all, so typing into an unfocused field replaces it.
  ClearKeyboardFocus(w);
  // Typing refocuses the field and selects all of it, so "12" is replaced by "9".
  ZKIType(field, "9");
  EXPECT_EQ(ZKIControlText(field), "9");

  // Paste replaces the selection with the scrap's text.
  ControlKeyFilterUPP none = nullptr;
  // The filter is removed so the '.' in the pasted text is not blocked.
  SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof none, &none);
  ControlEditTextSelectionRec end = {1, 1};
  // A caret at 1 sits after the "9", so the paste inserts there and gives "90.1".
  SetControlData(field, 0, kControlEditTextSelectionTag, sizeof end, &end);
  ASSERT_EQ(ZKIPaste(field, "0.1"), noErr);
  EXPECT_EQ(ZKIControlText(field), "90.1");

  // Return presses the default button.
  ZKIClearCommandLog();
  ZKIKey(field, kReturnCharCode);
  std::vector<ZKICommandRecord> log = ZKICommandLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].commandID, (UInt32)kHICommandOK);
}

TEST_F(UITest, FocusChangesAreAnnouncedToBothControls) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  std::vector<std::pair<ControlRef, ControlPartCode>> seen;
  auto handler = [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
    auto* v = (std::vector<std::pair<ControlRef, ControlPartCode>>*)data;
    ControlRef c = nullptr;
    // part starts at 99 so a missing parameter would show up in the log.
    ControlPartCode part = 99;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    v->push_back({c, part});
    return eventNotHandledErr;
  };
  EventTypeSpec focus = {kEventClassControl, kEventControlSetFocusPart};
  InstallWindowEventHandler(w, handler, 1, &focus, &seen, nullptr);
  ControlRef edit = find(w, "edit", 1);
  ControlRef pane = find(w, "UseR", 1000);
  // Focusing the edit field raises one event: the field gaining its edit-text part.
  SetKeyboardFocus(w, edit, kControlFocusNextPart);
  ControlRef other = nullptr;
  Rect r = {230, 20, 250, 120};
  CreateEditTextControl(w, &r, nullptr, false, false, nullptr, &other);
  EmbedControl(other, pane);
  // Reversing focus first takes focus from the edit field, giving the no-part event, and then
  // gives it to the new field.
  ReverseKeyboardFocus(w);  // from the first field back around to the last
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(edit, (ControlPartCode)kControlEditTextPart));
  EXPECT_EQ(seen[1], std::make_pair(edit, (ControlPartCode)kControlFocusNoPart));
  EXPECT_EQ(seen[2], std::make_pair(other, (ControlPartCode)kControlEditTextPart));
}
