// UI scripts: the format's errors, and a pane driven as a person would:
// clicks, keys, a modal dialog and a worker's progress events.

#include <algorithm>
#include <map>
#include <thread>

#include <unistd.h>

#include "ui_fixture.h"

TEST(UIScriptParse, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"click paed", "line 1: click [WINDOW] SIG ID [options]"},
      {"toggle Pane abcdef 1", "line 1: expected a signature and an id"},
      {"\n# comment\ntype paed 0 text", "line 3: the text must be in double quotes"},
      // A comment starts with a word; a '#' inside one is part of it.
      {"tick 10 # ten\ntick 10#5", "line 2: tick MS: the time is a number of milliseconds from 0 to 60000"},
      {"type paed 0 \"open", "line 1: unterminated text"},
      {"answer \"Settings\" ok {\n  click 'ok  ' 0\n", "line 1: the answer's block has no closing }"},
      {"answer \"Settings\" maybe", "line 1: the button is ok, cancel, other, an item number or SIG ID"},
      {"frobnicate", "line 1: unknown step frobnicate"},
      {"key edit 1 \"ab\"", "line 1: a key is one character"},
      {"expect edit 1 value", "line 1: expect ... value N"},
      {"set edit 1 99999999999", "line 1: expected a number"},
      {"click edit 4294967296", "line 1: expected a signature and an id"},
      {"list now", "line 1: list takes nothing"},
      {"pane\ntick 1", "line 1: pane NAME"},
      {"answer Settings {\n  pane Other\n}", "line 2: a pane line cannot be inside an answer's block"},
      // A negative time once reached an unsigned wait: the run hung.
      {"wait -5", "line 1: wait MS: the time is a number of milliseconds from 0 to 60000"},
      {"waitcmd ZKFe -1", "line 1: waitcmd CMD MS: the time is a number of milliseconds from 0 to 60000"},
      {"tick 60001", "line 1: tick MS: the time is a number of milliseconds from 0 to 60000"},
      {"click push 1 hold -1", "line 1: hold needs a time: the time is a number of milliseconds from 0 to 60000"},
      {"click push 1 part 65556", "line 1: part needs a part number from 1 to 253"},
      {"click push 1 part 0", "line 1: part needs a part number from 1 to 253"},
      {"clear edit", "line 1: clear [WINDOW] SIG ID"},
      // An alert has three buttons; a number beyond them answered nothing.
      {"answer alert 99", "line 1: an alert's item is 1 (its default button), 2 (cancel) or 3 (other)"},
      {"answer alert -1", "line 1: an alert's item is 1 (its default button), 2 (cancel) or 3 (other)"},
      {"answer alert 0 {\n}", "line 1: an alert's item is 1 (its default button), 2 (cancel) or 3 (other)"},
      // An escape that is not one of the four once typed its letter.
      {"type edit 1 \"2\\q5\"", "line 1: unknown escape \\q in a text (the escapes are \\\" \\\\ \\n \\t)"},
      {"\nexpect alert \"a\\x41\"", "line 2: unknown escape \\x in a text (the escapes are \\\" \\\\ \\n \\t)"},
      // An empty window name once meant the current window.
      {"window \"\"", "line 1: a window is named by its name or title, not an empty text"},
      {"click \"\" push 1", "line 1: a window is named by its name or title, not an empty text"},
      {"command \"\" 'ok  '", "line 1: a window is named by its name or title, not an empty text"},
      {"expect window \"\" absent", "line 1: a window is named by its name or title, not an empty text"},
      {"answer \"\" ok", "line 1: a window is named by its name or title, not an empty text"},
      // A word after SIG ID is an option the step does not know, not a
      // signature gone wrong.
      {"click Cntl 103 sideways",
       "line 1: unknown click option sideways (the options are part N, hold MS, outside and double)"},
      {"click Print Cntl 103 sideways",
       "line 1: unknown click option sideways (the options are part N, hold MS, outside and double)"},
      {"click Cntl 103 part 2 sideways",
       "line 1: unknown click option sideways (the options are part N, hold MS, outside and double)"},
      // A command of three characters.
      {"waitcmd ZKF 100",
       "line 1: waitcmd CMD MS: a command is four characters, such as ZKFe (in single quotes when it holds "
       "blanks: 'ok  '), or a number"},
      {"command 'ok   '",
       "line 1: a command is four characters, such as ZKFe (in single quotes when it holds blanks: 'ok  '), or a "
       "number"},
  };
  for (const Case& c : cases) {
    ZKIUIScript s;
    std::string err;
    EXPECT_FALSE(s.parse(c.text, &err)) << c.text;
    EXPECT_EQ(err, c.error) << c.text;
  }
  std::string err0;
  // The four escapes and the three items of an alert are taken.
  ZKIUIScript escapes;
  EXPECT_TRUE(escapes.parse("type edit 1 \"a\\\"b\\\\c\\nd\\te\"\nanswer alert 1\nanswer alert 3\n", &err0)) << err0;
  // With a source name, messages read as a compiler's do.
  ZKIUIScript named;
  std::string err;
  EXPECT_FALSE(named.parse("tick 1\n\nfrobnicate\n", &err, "demo.ui"));
  EXPECT_EQ(err, "demo.ui:3: unknown step frobnicate");

  ZKIUIScript ok;
  ASSERT_TRUE(ok.parse("window \"Two Way\"\nclick 'ok  ' 0 hold 500 outside\nrow tabl 1 2 column onex double\n"
                       "answer \"Settings\" {\n  type paed 0 \"x\"\n}\nset \"Pane\" rgrp 1 3\n"
                       "wait 60000\ntick 0\n",
                       &err))
      << err;
  std::vector<std::string> verbs;
  std::vector<int> lines;
  for (const ZKIUIStep& s : ok.steps()) {
    verbs.push_back(s.verb);
    lines.push_back(s.line);
  }
  EXPECT_EQ(verbs, (std::vector<std::string>{"window", "click", "row", "answer", "set", "wait", "tick"}));
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 7, 8, 9}));
}

namespace {

// A small pane: its check box starts a worker that reports progress to the
// window; its Settings button runs a modal dialog whose address it shows.
struct Pane {
  WindowRef window = nullptr;
  IBNibRef nib = nullptr;
  std::thread worker;
  int progress = 0;
};

const EventClass kProgressClass = ZKI_FOURCC('Z', 'K', 'P', 'I');
const EventKind kProgressKind = ZKI_FOURCC('Z', 'K', 'T', 'y');
const UInt32 kDone = ZKI_FOURCC('Z', 'K', 'F', 'e');

void PostFromWorker(WindowRef w, EventClass cls, EventKind kind, UInt32 command) {
  EventRef e = nullptr;
  CreateEvent(nullptr, cls, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &e);
  HICommand cmd = {};
  cmd.commandID = command;
  SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
  EventTargetRef t = GetWindowEventTarget(w);
  SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof t, &t);
  PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
  ReleaseEvent(e);
  CFRunLoopWakeUp(CFRunLoopGetMain());
}

ControlRef Ctl(WindowRef w, const char* sig, SInt32 id) {
  return ZKIFindControl(w, FCC(sig), id);
}
void SetText(ControlRef c, const char* s) {
  CFStringRef t = UIStr(s);
  SetControlData(c, 0, kControlStaticTextCFStringTag, sizeof t, &t);
  CFRelease(t);
}

OSStatus DialogHandler(EventHandlerCallRef, EventRef e, void*) {
  HICommand cmd = {};
  GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
  if (cmd.commandID != kHICommandOK && cmd.commandID != kHICommandCancel) return eventNotHandledErr;
  WindowRef w = ZKIFindWindow("Settings");
  SetWRefCon(w, (SRefCon)(uintptr_t)cmd.commandID);
  QuitAppModalLoopForWindow(w);
  return noErr;
}

OSStatus PaneHandler(EventHandlerCallRef, EventRef e, void* data) {
  Pane* p = (Pane*)data;
  if (GetEventClass(e) == kProgressClass) {
    ++p->progress;
    SetText(Ctl(p->window, "stxt", 1), ("step " + std::to_string(p->progress)).c_str());
    return noErr;
  }
  HICommand cmd = {};
  GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
  if (cmd.commandID == FCC("enab")) {
    if (p->worker.joinable()) p->worker.join();
    WindowRef w = p->window;
    // A worker tells the event loop that it may post, until its last post.
    ZKIEventPosterBegan();
    p->worker = std::thread([w] {
      for (int i = 0; i < 3; ++i) PostFromWorker(w, kProgressClass, kProgressKind, FCC("tApp"));
      PostFromWorker(w, kEventClassCommand, kEventCommandProcess, kDone);
      ZKIEventPosterEnded();
    });
    return noErr;
  }
  if (cmd.commandID == kDone) {
    p->worker.join();
    SetText(Ctl(p->window, "stxt", 1), "done");
    return noErr;
  }
  if (cmd.commandID == FCC("sett")) {
    WindowRef d = nullptr;
    CFStringRef name = UIStr("Settings");
    CreateWindowFromNib(p->nib, name, &d);
    CFRelease(name);
    EventTypeSpec t = {kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(d, DialogHandler, 1, &t, nullptr, nullptr);
    ShowWindow(d);
    RunAppModalLoopForWindow(d);
    if ((UInt32)(uintptr_t)GetWRefCon(d) == kHICommandOK)
      SetText(Ctl(p->window, "stxt", 1), ZKIControlText(Ctl(d, "paed", 0)).c_str());
    DisposeWindow(d);
    return noErr;
  }
  return eventNotHandledErr;
}

}  // namespace

TEST_F(UITest, ScriptDrivesAPaneThroughClicksKeysADialogAndAWorker) {
  Pane p;
  p.nib = nib;
  p.window = nibWindow("PDEMain");
  EventTypeSpec types[] = {{kProgressClass, kProgressKind}, {kEventClassCommand, kEventCommandProcess}};
  InstallWindowEventHandler(p.window, PaneHandler, 2, types, &p, nullptr);
  ShowWindow(p.window);

  const char* text =
      "# a person at the pane\n"
      "click chk1 1\n"
      "waitcmd 'ZKFe' 5000\n"
      "expect stxt 1 text \"done\"\n"
      "answer \"Settings\" ok {\n"
      "  type paed 0 \"10.1.2.3\"\n"
      "  expect paed 0 text \"10.1.2.3\"\n"
      "}\n"
      "click push 1\n"
      "expect stxt 1 text \"10.1.2.3\"\n"
      "expect window Settings absent\n"
      "choose pop1 1 \"Inches\"\n"
      "expect pop1 1 value 2\n"
      "set rgrp 1 3\n"
      "expect rad1 3 value 1\n"
      "type edit 1 \"42\"\n"
      "key edit 1 backspace\n"
      "expect edit 1 text \"4\"\n"
      "answer Settings cancel\n"
      "click \"Pane\" push 1\n"
      "expect stxt 1 text \"10.1.2.3\"\n";
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse(text, &err)) << err;
  EXPECT_EQ(script.run(p.window, &err), noErr) << err;
  EXPECT_EQ(p.progress, 3);

  // A failing expectation names its line; a click behind the modal dialog
  // fails too.
  ZKIUIScript bad;
  ASSERT_TRUE(bad.parse("expect chk1 1 value 1\nexpect stxt 1 text \"nope\"\n", &err));
  EXPECT_EQ(bad.run(p.window, &err), kZKIDriverExpectationErr);
  EXPECT_EQ(err, "line 2: expected text \"nope\", got \"10.1.2.3\"");
  ZKIUIScript blocked;
  ASSERT_TRUE(blocked.parse("answer Settings {\n  click Pane chk1 1\n}\nclick push 1\n", &err));
  EXPECT_EQ(blocked.run(p.window, &err), kZKIDriverNotClickableErr);
  EXPECT_EQ(err, "line 2: the control 'chk1' 1 cannot be used: it is behind the modal window Settings");
  if (p.worker.joinable()) p.worker.join();
}

TEST_F(UITest, ScriptFileRunsFromDisk) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  // A name of this process's own: copies of the test program may run at once.
  std::string path = ::testing::TempDir() + "/ui_script_test-" + std::to_string(getpid()) + ".ui";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("toggle chk1 1\nexpect chk1 1 value 1\n", f);
  fclose(f);
  std::string err;
  EXPECT_EQ(ZKIRunUIScriptFile(path, w, &err), noErr) << err;
  EXPECT_EQ(ZKIRunUIScriptFile(path + ".missing", w, &err), kZKIDriverScriptSyntaxErr);
  remove(path.c_str());
}

TEST_F(UITest, SyncStepCallsTheDialogsSyncOrFailsWithoutOne) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("sync pane\ntoggle chk1 1\n", &err)) << err;
  ControlRef check = ZKIFindControl(w, ZKI_FOURCC('c', 'h', 'k', '1'), 1);
  ASSERT_NE(check, nullptr);

  // No dialog behind the script: the step says so and nothing after it runs.
  EXPECT_EQ(script.run(w, &err), kZKIDriverNoDialogErr);
  EXPECT_EQ(err.substr(0, 7), "line 1:");
  EXPECT_EQ(GetControl32BitValue(check), 0);

  std::vector<bool> calls;
  script.setSyncHandler([&](bool towardsPane) {
    calls.push_back(towardsPane);
    return noErr;
  });
  EXPECT_EQ(script.run(w, &err), noErr) << err;
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_EQ(GetControl32BitValue(check), 1);

  // Leaving the pane and coming back: towards the job, then the pane.
  calls.clear();
  ASSERT_TRUE(script.parse("sync job\nsync pane\n", &err)) << err;
  script.setSyncHandler([&](bool towardsPane) {
    calls.push_back(towardsPane);
    return noErr;
  });
  EXPECT_EQ(script.run(w, &err), noErr) << err;
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
  EXPECT_FALSE(script.parse("sync\n", &err));
  EXPECT_EQ(err, "line 1: sync pane|job");
  EXPECT_FALSE(script.parse("sync printer\n", &err));
  EXPECT_EQ(err, "line 1: sync pane|job");

  // The dialog's answer is the step's.
  script.setSyncHandler([](bool) { return OSStatus(-108); });
  EXPECT_EQ(script.run(w, &err), -108);
}

// A signature as a script writes it.
TEST(UIScriptParse, CodesAreSpelledAsAScriptWritesThem) {
  struct Case {
    OSType code;
    const char* spelled;
  } cases[] = {
      {FCC("Cntl"), "'Cntl'"},
      {FCC("ok  "), "'ok  '"},
      {0, "0"},
      {ZKI_FOURCC('a', '\'', 'b', 'c'), "1629971043"},
      {ZKI_FOURCC(0xA5, 'b', 'c', 'd'), "2774688612"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZKISpellCode(c.code), c.spelled);
}

// Runtime messages name controls as the script does; steps after a line
// "pane NAME" run only for the panes the runner's filter accepts.
TEST_F(UITest, ScriptPaneSectionsAndMessages) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ControlRef check = find(w, "chk1", 1);
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("toggle chk1 1\npane A\ntoggle chk1 1\npane \"B two\"\ntoggle chk1 1\ntoggle chk1 1\n",
                           &err, "s.ui"))
      << err;
  struct Case {
    const char* pane;
    SInt32 toggles;
  } cases[] = {{"none", 1}, {"A", 2}, {"B two", 3}};
  for (const Case& c : cases) {
    SetControl32BitValue(check, 0);
    std::string pane = c.pane;
    EXPECT_EQ(script.run(w, &err, [&](const std::string& p) { return p == pane; }), noErr) << err;
    EXPECT_EQ(GetControl32BitValue(check), c.toggles % 2) << c.pane;
  }

  ZKIUIScript missing;
  ASSERT_TRUE(missing.parse("tick 1\nclick Cntl 9999\n", &err, "s.ui"));
  EXPECT_EQ(missing.run(w, &err), kZKIDriverNoControlErr);
  EXPECT_EQ(err, "s.ui:2: no control 'Cntl' 9999 in PDEMain");
  ZKIUIScript hidden;
  HideControl(find(w, "push", 1));
  ASSERT_TRUE(hidden.parse("click push 1\n", &err));
  EXPECT_EQ(hidden.run(w, &err), kZKIDriverNotClickableErr);
  EXPECT_EQ(err, "line 1: the control 'push' 1 cannot be used: it is hidden");

  // A popup that can be used, asked for an item it lacks: the message says
  // so, with its items; a popup that cannot be used says that first.
  struct Item {
    const char* step;
    OSStatus status;
    const char* error;
  } items[] = {
      {"choose pop1 1 4", kZKIDriverNoControlErr, "line 1: the popup 'pop1' 1 has no item 4 (its items are 1 to 3)"},
      {"choose pop1 1 0", kZKIDriverNoControlErr, "line 1: the popup 'pop1' 1 has no item 0 (its items are 1 to 3)"},
      {"set pop1 1 -2", kZKIDriverNoControlErr, "line 1: the popup 'pop1' 1 has no item -2 (its items are 1 to 3)"},
      {"choose pop1 1 70001", kZKIDriverNoControlErr,
       "line 1: the popup 'pop1' 1 has no item 70001 (its items are 1 to 3)"},
      {"choose pop1 1 3", kZKIDriverNotClickableErr, "line 1: item 3 of the popup 'pop1' 1 is disabled"},
      {"choose pop1 1 \"MM\"", kZKIDriverNotClickableErr, "line 1: the item \"MM\" of the popup 'pop1' 1 is disabled"},
  };
  for (const Item& c : items) {
    ZKIUIScript step;
    ASSERT_TRUE(step.parse(c.step, &err)) << err;
    EXPECT_EQ(step.run(w, &err), c.status) << c.step;
    EXPECT_EQ(err, c.error);
  }
  ZKIUIScript two;
  ASSERT_TRUE(two.parse("choose pop1 1 2\n", &err));
  EXPECT_EQ(two.run(w, &err), noErr) << err;
  EXPECT_EQ(GetControl32BitValue(find(w, "pop1", 1)), 2);
  DisableControl(find(w, "pop1", 1));
  ZKIUIScript disabled;
  ASSERT_TRUE(disabled.parse("choose pop1 1 4\n", &err));
  EXPECT_EQ(disabled.run(w, &err), kZKIDriverNotClickableErr);
  EXPECT_EQ(err, "line 1: the control 'pop1' 1 cannot be used: it is disabled");

  // A control in a hidden or disabled one cannot be used either.
  ControlRef pane = find(w, "UseR", 1000);
  ZKIUIScript inside;
  ASSERT_TRUE(inside.parse("toggle chk1 1\n", &err));
  DisableControl(pane);
  EXPECT_EQ(inside.run(w, &err), kZKIDriverNotClickableErr);
  EXPECT_EQ(err, "line 1: the control 'chk1' 1 cannot be used: it is disabled (inside a disabled control)");
  EnableControl(pane);
  HideControl(pane);
  EXPECT_EQ(inside.run(w, &err), kZKIDriverNotClickableErr);
  EXPECT_EQ(err, "line 1: the control 'chk1' 1 cannot be used: it is hidden (inside a hidden control)");
}

// `list` hands the current window's controls to the list handler, in
// embedding order; visibility and enabling are those a person sees.
TEST_F(UITest, ListStepListsTheCurrentWindowsControls) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  DisableControl(find(w, "rgrp", 1));
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("choose pop1 1 2\nlist\nanswer Settings {\n  list\n}\nclick push 1\n", &err)) << err;
  std::vector<ZKIUIListing> listings;
  script.setListHandler([&](const ZKIUIListing& l) { listings.push_back(l); });
  // The Settings button runs no dialog here: the answer stays queued.
  EXPECT_EQ(script.run(w, &err), noErr) << err;
  ZKIClearModalAnswers();
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].line, 2);
  EXPECT_EQ(listings[0].window, "PDEMain");
  std::vector<std::string> lines;
  for (const ZKIControlInfo& c : listings[0].controls) {
    char line[200];
    snprintf(line, sizeof line, "%d %s %d %s \"%s\" \"%s\" %d %s %s", c.depth, ZKISpellCode(c.id.signature).c_str(),
             (int)c.id.id, ZKISpellCode(c.kind).c_str(), c.title.c_str(), c.text.c_str(), (int)c.value,
             c.visible ? "visible" : "hidden", c.enabled ? "enabled" : "disabled");
    lines.push_back(line);
  }
  std::vector<std::string> expected = {
      "0 'UseR' 1000 'upan' \"\" \"\" 0 visible enabled",
      "1 'chk1' 1 'cbox' \"Enable\" \"\" 0 visible enabled",
      "1 'rgrp' 1 'rgrp' \"\" \"\" 2 visible disabled",
      "2 'rad1' 1 'rdbt' \"Standard\" \"\" 0 visible disabled",
      "2 'rad1' 2 'rdbt' \"Expert\" \"\" 1 visible disabled",
      "2 'rad1' 3 'rdbt' \"Gray\" \"\" 0 visible disabled",
      "1 'pop1' 1 'popb' \"Units:\" \"Inches\" 2 visible enabled",
      "1 'edit' 1 'etxt' \"\" \"abc\" 0 visible enabled",
  };
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // A popup's items, each with whether it can be chosen; other controls
  // have none.
  for (const ZKIControlInfo& c : listings[0].controls) {
    std::string items;
    for (const ZKIMenuItemInfo& item : c.items) items += item.text + (item.enabled ? " " : " (disabled) ");
    EXPECT_EQ(items, c.id.signature == FCC("pop1") ? "Points Inches MM (disabled) " : "")
        << ZKISpellCode(c.id.signature);
  }

  // A password field's text is not listed.
  Rect r = {230, 20, 250, 120};
  ControlRef secret = nullptr;
  CFStringRef text = UIStr("hunter2");
  ASSERT_EQ(CreateEditTextControl(w, &r, text, true, false, nullptr, &secret), noErr);
  CFRelease(text);
  ControlID id = {FCC("secr"), 1};
  SetControlID(secret, &id);
  bool seen = false;
  for (const ZKIControlInfo& c : ZKIListControls(w)) {
    if (c.id.signature != id.signature) continue;
    seen = true;
    EXPECT_EQ(c.text, "");
  }
  EXPECT_TRUE(seen);
}

// A listing gives each control's bounds in the window and marks one that a
// person does not see whole: beyond the window's content, or, embedded in a
// control at the window's top level (the print dialog's pane), beyond it.
TEST_F(UITest, ListingsGiveBoundsAndMarkWhatLiesOutsideThePane) {
  Rect frame = {50, 50, 250, 450};  // content 200 x 400
  WindowRef w = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &frame, &w), noErr);
  Rect paneBounds = {20, 20, 120, 320};
  ControlRef pane = nullptr;
  ASSERT_EQ(CreateUserPaneControl(w, &paneBounds, kControlSupportsEmbedding, &pane), noErr);
  ControlID paneID = {FCC("pane"), 0};
  SetControlID(pane, &paneID);
  struct Case {
    SInt32 id;
    Rect bounds;
    bool inPane;  // embedded in the pane, else at the window's top level
    bool outside;
  } cases[] = {
      {1, {30, 30, 46, 130}, true, false},      // inside
      {2, {20, 20, 120, 320}, true, false},     // the pane's whole room
      {3, {110, 30, 126, 130}, true, true},     // cut off at the pane's bottom
      {4, {130, 30, 146, 130}, true, true},     // below the pane, in the window
      {5, {30, 310, 46, 330}, true, true},      // across its right side
      {6, {150, 30, 166, 130}, false, false},   // below the pane, at the top level
      {7, {190, 30, 206, 130}, false, true},    // beyond the window's content
      {8, {-10, 30, 6, 130}, false, true},      // above it
  };
  for (const Case& c : cases) {
    ControlRef control = nullptr;
    ASSERT_EQ(CreateStaticTextControl(w, &c.bounds, nullptr, nullptr, &control), noErr);
    ControlID id = {FCC("capt"), c.id};
    SetControlID(control, &id);
    if (c.inPane) {
      ASSERT_EQ(EmbedControl(control, pane), noErr);
    }
  }
  // A control in a box inside the pane is seen where the pane has room,
  // whatever the box's own bounds.
  Rect boxBounds = {30, 150, 60, 250}, inBoxBounds = {70, 150, 86, 250};
  ControlRef box = nullptr, inBox = nullptr;
  ASSERT_EQ(CreateUserPaneControl(w, &boxBounds, kControlSupportsEmbedding, &box), noErr);
  ASSERT_EQ(EmbedControl(box, pane), noErr);
  ASSERT_EQ(CreateStaticTextControl(w, &inBoxBounds, nullptr, nullptr, &inBox), noErr);
  ControlID inBoxID = {FCC("capt"), 9};
  SetControlID(inBox, &inBoxID);
  ASSERT_EQ(EmbedControl(inBox, box), noErr);

  std::map<SInt32, ZKIControlInfo> seen;
  for (const ZKIControlInfo& c : ZKIListControls(w))
    if (c.id.signature == FCC("capt")) seen[c.id.id] = c;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(seen.count(c.id));
    const Rect& b = seen[c.id].bounds;
    EXPECT_EQ(std::vector<int>({b.top, b.left, b.bottom, b.right}),
              std::vector<int>({c.bounds.top, c.bounds.left, c.bounds.bottom, c.bounds.right}));
    EXPECT_EQ(seen[c.id].outside, c.outside);
  }
  ASSERT_TRUE(seen.count(9));
  EXPECT_FALSE(seen[9].outside);
  DisposeWindow(w);
}

// A listing names, for each visible control, the other visible controls
// whose bounds share an area with its own, but for those it is embedded in
// (at any depth) and those embedded in it: one of the two hides a part of
// the other.
TEST_F(UITest, ListingsNameWhatEachVisibleControlOverlaps) {
  Rect frame = {50, 50, 250, 450};
  WindowRef w = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &frame, &w), noErr);
  struct Case {
    SInt32 id;
    Rect bounds;
    SInt32 in;    // the control it is embedded in, 0: the window's top level
    bool hidden;
    std::vector<SInt32> overlaps;
  } cases[] = {
      {1, {20, 20, 120, 320}, 0, false, {6}},     // the pane, under 6 at its corner
      {2, {30, 30, 80, 150}, 1, false, {4}},      // a box in it, under 4
      {3, {40, 40, 56, 140}, 2, false, {}},       // in the box: its holders do not count
      {7, {42, 42, 50, 100}, 3, false, {}},       // in 3, inside the box and the pane too
      {4, {70, 100, 86, 200}, 1, false, {2}},     // misplaced over the box's bottom
      {5, {86, 100, 100, 200}, 1, false, {}},     // touching 4's bottom edge: no area shared
      {8, {70, 100, 86, 200}, 1, true, {}},       // hidden, over 4: counts for neither
      {6, {10, 10, 25, 40}, 0, false, {1}},       // at the top level, over the pane's corner
  };
  std::map<SInt32, ControlRef> made;
  for (const Case& c : cases) {
    ControlRef control = nullptr;
    ASSERT_EQ(CreateUserPaneControl(w, &c.bounds, kControlSupportsEmbedding, &control), noErr);
    ControlID id = {FCC("ovlp"), c.id};
    SetControlID(control, &id);
    if (c.in) {
      ASSERT_EQ(EmbedControl(control, made[c.in]), noErr);
    }
    if (c.hidden) HideControl(control);
    made[c.id] = control;
  }
  std::vector<ZKIControlInfo> listing = ZKIListControls(w);
  std::map<SInt32, std::vector<SInt32>> seen;
  for (const ZKIControlInfo& c : listing)
    for (size_t at : c.overlaps) {
      ASSERT_LT(at, listing.size());
      seen[c.id.id].push_back(listing[at].id.id);
    }
  for (const Case& c : cases) EXPECT_EQ(seen[c.id], c.overlaps) << c.id;
  DisposeWindow(w);
}

// An answer's steps run when its dialog comes, which may be after the run
// that queued them has returned: their failure stays with them.
TEST_F(UITest, AnswerStepsMayRunAfterTheScript) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("answer Settings {\n  click nope 1\n}\n", &err)) << err;
  auto error = std::make_unique<std::string>();
  EXPECT_EQ(script.run(w, error.get()), noErr) << *error;
  error.reset();
  WindowRef dialog = nibWindow("Settings");
  ShowWindow(dialog);
  RunAppModalLoopForWindow(dialog);
  EXPECT_EQ(ZKIPendingModalAnswers(), 0u);
  // The script's next run starts afresh.
  EXPECT_EQ(script.run(w, &err), noErr) << err;
  ZKIClearModalAnswers();
}

// waitcmd takes each command once, from where the runner says to count:
// one handled before the script started counts, a second waitcmd needs a
// second command, and waiting for one command skips no other.
TEST_F(UITest, WaitcmdCountsEachCommandOnce) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  auto handle = [&](const char* command) {
    PostFromWorker(w, kEventClassCommand, kEventCommandProcess, FCC(command));
    ZKIRunPendingEvents();
  };
  std::string err;
  ZKIUIScript once, twice, other;
  ASSERT_TRUE(once.parse("waitcmd ZKFe 50\n", &err)) << err;
  ASSERT_TRUE(twice.parse("waitcmd ZKFe 50\nwaitcmd ZKFe 50\n", &err)) << err;
  ASSERT_TRUE(other.parse("waitcmd Othr 50\nwaitcmd ZKFe 50\nwaitcmd ZKFe 50\n", &err)) << err;

  size_t opened = ZKICommandLog().size();
  handle("ZKFe");
  // Counted from the script's start, the command is missed; with no worker
  // left to send another, the wait fails at once.
  const std::string cannotCome =
      "the command 'ZKFe' cannot come: no worker of the pane is running and no event waits, so nothing is left "
      "that could send it";
  EXPECT_EQ(once.run(w, &err), kZKIDriverCannotComeErr);
  EXPECT_EQ(err, "line 1: " + cannotCome);
  for (ZKIUIScript* s : {&once, &twice, &other}) s->countCommandsFrom(opened);
  EXPECT_EQ(once.run(w, &err), noErr) << err;
  EXPECT_EQ(twice.run(w, &err), kZKIDriverCannotComeErr);
  EXPECT_EQ(err, "line 2: " + cannotCome);
  // While a worker runs that may still send it, the wait takes its time.
  ZKIEventPosterBegan();
  EXPECT_EQ(twice.run(w, &err), kZKIDriverTimeoutErr);
  EXPECT_EQ(err, "line 2: the command 'ZKFe' did not come in time");
  ZKIEventPosterEnded();

  handle("Othr");
  handle("ZKFe");
  EXPECT_EQ(twice.run(w, &err), noErr) << err;
  EXPECT_EQ(other.run(w, &err), noErr) << err;
}

// A waitcmd after a step that acts in the dialog waits for what that step
// started: a command handled before the step no longer counts, one handled
// during or after it does, once. Before the first such step, what came
// since the pane opened counts; looking (list, expect) changes nothing.
TEST_F(UITest, WaitcmdAfterAStepThatActsCountsWhatCameSinceTheStep) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  struct Case {
    const char* script;
    OSStatus result;
  } cases[] = {
      {"list\nexpect edit 1 visible\nwaitcmd ZKFe 0\n", noErr},
      {"focus edit 1\nwaitcmd ZKFe 0\n", kZKIDriverCannotComeErr},
      {"waitcmd ZKFe 0\ntype edit 1 \"4\"\nwaitcmd ZKFe 0\n", kZKIDriverCannotComeErr},
      {"focus edit 1\ncommand 'ZKFe'\nwaitcmd ZKFe 0\n", noErr},
      {"command 'ZKFe'\nexpect edit 1 visible\nwaitcmd ZKFe 0\nwaitcmd ZKFe 0\n", kZKIDriverCannotComeErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The pane opened, and a command handled before the script started.
    size_t opened = ZKICommandLog().size();
    PostFromWorker(w, kEventClassCommand, kEventCommandProcess, FCC("ZKFe"));
    ZKIRunPendingEvents();
    ZKIUIScript script;
    std::string err;
    ASSERT_TRUE(script.parse(c.script, &err)) << err;
    script.countCommandsFrom(opened);
    EXPECT_EQ(script.run(w, &err), c.result) << err;
  }
}

// clear empties a field as a person does, with the delete key the pane
// sees; a field whose pane refuses the key keeps its text and the step
// fails.
TEST_F(UITest, ClearStepEmptiesAField) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ZKIUIScript script;
  std::string err;
  // A field that has the focus takes typing after its text: clear first.
  ASSERT_TRUE(script.parse("type edit 1 \"42\"\ntype edit 1 \"7\"\nexpect edit 1 text \"427\"\n"
                           "clear edit 1\nexpect edit 1 text \"\"\ntype edit 1 \"7\"\nexpect edit 1 text \"7\"\n",
                           &err))
      << err;
  EXPECT_EQ(script.run(w, &err), noErr) << err;

  ZKIUIScript wrongKind;
  ASSERT_TRUE(wrongKind.parse("clear chk1 1\n", &err)) << err;
  EXPECT_EQ(wrongKind.run(w, &err), kZKIDriverWrongKindErr);
  EXPECT_EQ(err, "line 1: the step does not fit the control 'chk1' 1");

  ControlKeyFilterUPP noDelete = [](ControlRef, SInt16*, SInt16* charCode, EventModifiers*) -> ControlKeyFilterResult {
    return *charCode == kBackspaceCharCode ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
  };
  ControlRef edit = find(w, "edit", 1);
  SetControlData(edit, kControlEditTextPart, kControlEditTextKeyFilterTag, sizeof noDelete, &noDelete);
  ZKIUIScript refused;
  ASSERT_TRUE(refused.parse("clear edit 1\n", &err)) << err;
  EXPECT_EQ(refused.run(w, &err), kZKIDriverExpectationErr);
  EXPECT_EQ(err, "line 1: the field 'edit' 1 still holds \"7\"");
}

// A long text typed key by key lands in order, past the 32767 units the
// selection record can tell: the caret moves on, arrows move it, and
// `clear` (which selects 0 to 32767, the whole text) empties it whole.
TEST_F(UITest, ALongTextIsTypedInOrderAndClearedWhole) {
  WindowRef w = nibWindow("PDEMain");
  ShowWindow(w);
  ControlRef edit = find(w, "edit", 1);
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) text += std::to_string(i) + ",";
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("type edit 1 \"" + text + "\"\ntype edit 1 \"!\"\nkey edit 1 left\ntype edit 1 \"?\"\n",
                           &err))
      << err;
  EXPECT_EQ(script.run(w, &err), noErr) << err;
  std::string typed = ZKIControlText(edit);
  EXPECT_EQ(typed.size(), text.size() + 2);
  std::string wanted = text + "?!";
  EXPECT_TRUE(typed == wanted) << "from unit "
                               << std::mismatch(typed.begin(), typed.end(), wanted.begin(), wanted.end()).first -
                                      typed.begin();
  // The selection record tells no more than 32767.
  ControlEditTextSelectionRec selection = {0, 0};
  ASSERT_EQ(GetControlData(edit, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection,
                           nullptr),
            noErr);
  EXPECT_EQ(selection.selStart, 32767);
  EXPECT_EQ(selection.selEnd, 32767);

  ZKIUIScript clear;
  ASSERT_TRUE(clear.parse("clear edit 1\n", &err)) << err;
  EXPECT_EQ(clear.run(w, &err), noErr) << err.substr(0, 80);
  EXPECT_EQ(ZKIControlText(edit).size(), 0u);
}
