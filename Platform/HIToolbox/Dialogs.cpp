// Modal loops, sheets' modality, standard alerts and the scripted answers of
// the headless toolbox.

#include <algorithm>
#include <deque>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {

// State of one running modal loop. Its address sits in frames() only while runModal runs. quit
// ends the loop, item is the alert item chosen, and pressed, pressedControl, control and command
// feed the user event reported when the loop ends.
struct Frame {
  WindowRef window = nullptr;
  DialogRef alert = nullptr;
  bool quit = false;
  DialogItemIndex item = 0;
  // What was last pressed in the window: a control, or a command sent.
  std::string pressed;  // the control's title
  bool pressedControl = false;
  ControlID control = {0, 0};
  UInt32 command = 0;
};

// Stack of running modal loops, innermost last. It is allocated once and never deleted, so it
// stays usable during static destruction.
std::vector<Frame*>& frames() {
  static auto* v = new std::vector<Frame*>();
  return *v;
}
// Scripted answers in queue order; takeAnswer consumes the first one that matches a loop.
std::deque<ZKIModalAnswer>& answers() {
  static auto* d = new std::deque<ZKIModalAnswer>();
  return *d;
}
// One record per runModal call, in the order the loops started.
std::vector<ZKIModalRecord>& modalLog() {
  static auto* v = new std::vector<ZKIModalRecord>();
  return *v;
}
// What an unanswered loop does; resetModal restores Cancel.
ZKIUnansweredPolicy gPolicy = kZKIUnansweredCancel;

// The innermost modal loop still running on the window, or null.
Frame* frameOf(WindowRef w) {
  auto& v = frames();
  // Searching from the back picks the newest of nested loops on the same window. Frames already
  // marked quit are skipped because they are finishing.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->window == w && !(*it)->quit) return *it;
  return nullptr;
}

// False for a dead window as well as for other classes.
bool isAlertClass(WindowRef w) {
  return liveWindow(w) && (w->windowClass == kAlertWindowClass || w->windowClass == kMovableAlertWindowClass ||
                           w->windowClass == kSheetAlertWindowClass);
}

// Prefers the nib name over the title; this is the name answers are matched against and the name
// logged.
std::string windowName(WindowRef w) {
  if (!liveWindow(w)) return std::string();
  return w->nibName.empty() ? utf8(w->title) : w->nibName;
}

// "*" matches any loop. For a standard alert, "alert" matches, or a non-empty text found inside
// the message or explanation: "Save" matches the message "Save changes?". For a window, the text
// must equal the nib name or the title.
bool matches(const ZKIModalAnswer& a, WindowRef w, DialogRef alert) {
  if (a.window == "*") return true;
  if (alert) {
    if (a.window == "alert") return true;
    std::string m = utf8(alert->message), e = utf8(alert->explanation);
    return !a.window.empty() &&
           (m.find(a.window) != std::string::npos || e.find(a.window) != std::string::npos);
  }
  // `alert` answers a pane's own alerts too: windows of an alert class
  // (sheets among them).
  if (a.window == "alert" && isAlertClass(w)) return true;
  return liveWindow(w) && (a.window == w->nibName || a.window == utf8(w->title));
}

// Answers meant for other loops stay queued in order; on no match the queue is untouched.
bool takeAnswer(WindowRef w, DialogRef alert, ZKIModalAnswer* out) {
  auto& q = answers();
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (matches(*it, w, alert)) {
      *out = *it;
      q.erase(it);
      return true;
    }
  }
  return false;
}

// Depth-first, parent before children. The root control is skipped even when its command matches.
ControlRef findByCommand(ControlRef c, UInt32 cmd) {
  if (!c) return nullptr;
  if (c->command == cmd && c->kind != kControlKindRoot) return c;
  for (ControlRef k : c->children) {
    ControlRef f = findByCommand(k, cmd);
    if (f) return f;
  }
  return nullptr;
}

// Visible, non-empty static texts in tree order, joined by newlines; runModal logs them as a
// window loop's text.
void collectTexts(ControlRef c, std::string* out) {
  if (!c) return;
  if (c->kind == kControlKindStaticText && visibleInTree(c) && !c->text.empty()) {
    if (!out->empty()) *out += "\n";
    *out += utf8(c->text);
  }
  for (ControlRef k : c->children) collectTexts(k, out);
}

// Presses a window's button for a command: its default or cancel button, or
// a clickable control carrying the command, else the command itself.
void pressCommand(WindowRef w, UInt32 cmd) {
  if (!liveWindow(w)) return;
  ControlRef b = nullptr;
  if (cmd == kHICommandOK) b = w->defaultButton;
  if (cmd == kHICommandCancel) b = w->cancelButton;
  // Falls back to a tree search when the default or cancel button is missing, dead or not
  // clickable, and for every other command.
  if (!liveControl(b) || !ZKIIsControlClickable(b)) b = findByCommand(w->root, cmd);
  if (liveControl(b) && ZKIIsControlClickable(b)) {
    clickControl(b, ZKIClickOptions());
  } else {
    // With no control pressed, the loop records the bare command and clears any earlier control,
    // so the user event reports the command.
    if (Frame* f = frameOf(w)) {
      f->pressed.clear();
      f->pressedControl = false;
      f->command = cmd;
    }
    sendCommand(&w->target, cmd, kHICommandFromWindow, nullptr, nullptr, 0);
  }
}

// An explicit alertItem wins. Otherwise Cancel maps to the alert's cancel button, or the standard
// cancel item when that is 0; Other maps to the other item; anything else maps to the default
// button, or OK when that is 0.
DialogItemIndex alertItemFor(DialogRef a, const ZKIModalAnswer& ans) {
  if (ans.alertItem) return ans.alertItem;
  if (ans.command == kHICommandCancel)
    return a->cancelButton ? a->cancelButton : (DialogItemIndex)kAlertStdAlertCancelButton;
  if (ans.command == kHICommandOther) return kAlertStdAlertOtherButton;
  return a->defaultButton ? a->defaultButton : (DialogItemIndex)kAlertStdAlertOKButton;
}

}  // namespace

namespace zkiui {

// Runs until the frame is quit: an answer, a quitModal call or the policy ends it. Result is
// userCanceledErr when the policy could not end a window loop or the guard runs out.
OSStatus runModal(WindowRef w, DialogRef alert, DialogItemIndex* itemHit) {
  Frame f;
  f.window = w;
  f.alert = alert;
  frames().push_back(&f);
  // The depth lets QuitAppModalLoopForWindow accept this window.
  if (liveWindow(w)) w->modalDepth++;
  ZKIModalRecord rec;
  if (alert) {
    rec.window = "alert";
    rec.text = utf8(alert->message) + "\n" + utf8(alert->explanation);
  } else {
    rec.window = windowName(w);
    collectTexts(w->root, &rec.text);
  }
  modalLog().push_back(rec);
  // Kept as an index because a nested runModal inside ZKIRunPendingEvents can push to the log and
  // move its elements.
  size_t logIndex = modalLog().size() - 1;
  ZKIUserEvent shown;
  shown.kind = alert || isAlertClass(w) ? "alert" : "dialog";
  shown.window = rec.window;
  shown.text = alert ? utf8(alert->message) + (alert->explanation.empty() ? "" : "\n" + utf8(alert->explanation))
                     : rec.text;
  UserEventMark mark = noteUserEvent(shown);
  OSStatus result = noErr;
  // The guard caps the loop at 10000 passes so a window that never quits cannot hang; running out
  // leaves quit false.
  for (int guard = 0; guard < 10000 && !f.quit; ++guard) {
    ZKIRunPendingEvents();
    // A window loop also ends when its window was disposed during the events.
    if (f.quit || (!alert && !liveWindow(w))) break;
    ZKIModalAnswer a;
    if (takeAnswer(w, alert, &a)) {
      modalLog()[logIndex].answered = true;
      // An answered alert ends at once with its chosen item; nothing is clicked.
      if (alert) {
        f.item = alertItemFor(alert, a);
        f.quit = true;
        break;
      }
      // Steps run first and their events are drained. Pressing is skipped when they closed or quit
      // the window, or when the answer asks for no press.
      if (a.steps) a.steps(w);
      ZKIRunPendingEvents();
      if (f.quit || !liveWindow(w) || !a.pressButton) continue;
      if (a.byControl) {
        ControlRef c = ZKIFindControl(w, a.control.signature, a.control.id);
        // A control not found presses nothing, and the loop goes on looking for answers.
        if (c) ZKIClick(c);
      } else if (a.alertItem) {
        // An alert's items in a window of its own: 1 its default button, 2
        // its cancel button, 3 the other.
        pressCommand(w, a.alertItem == 1 ? kHICommandOK : a.alertItem == 2 ? kHICommandCancel : kHICommandOther);
      } else {
        pressCommand(w, a.command);
      }
      continue;
    }
    // Nothing answers this loop.
    if (alert) {
      // The Cancel policy picks the cancel button when there is one; every other case takes the
      // default button.
      f.item = gPolicy == kZKIUnansweredCancel && alert->cancelButton ? alert->cancelButton
                                                                      : alert->defaultButton;
      f.quit = true;
      break;
    }
    // Leave presses nothing. If the press did not quit the loop, it is ended anyway as canceled.
    if (gPolicy != kZKIUnansweredLeave)
      pressCommand(w, gPolicy == kZKIUnansweredOK ? kHICommandOK : kHICommandCancel);
    ZKIRunPendingEvents();
    if (!f.quit) {
      f.quit = true;
      result = userCanceledErr;
    }
  }
  if (!f.quit) result = userCanceledErr;
  // The frame lives on this stack, so its pointer must leave frames() before returning.
  frames().erase(std::remove(frames().begin(), frames().end(), &f), frames().end());
  if (liveWindow(w)) w->modalDepth--;
  if (alert) modalLog()[logIndex].result = f.item;
  bool answered = modalLog()[logIndex].answered;
  // For items 1–3 that exist, the reported button is the alert button's title.
  if (alert && f.item >= 1 && f.item <= 3 && alert->hasButton[f.item - 1]) f.pressed = utf8(alert->buttons[f.item - 1]);
  updateUserEvent(mark, [&](ZKIUserEvent& e) {
    e.button = f.pressed;
    e.hasControl = f.pressedControl;
    e.control = f.control;
    // A command is reported only when no control was recorded.
    e.command = f.pressedControl ? 0 : f.command;
    e.answered = answered;
  });
  if (itemHit) *itemHit = f.item;
  return result;
}

// Called for a clicked control. It records the click on the innermost running loop of the
// control's window and clears any command.
void noteModalClick(ControlRef c) {
  if (!liveControl(c)) return;
  if (Frame* f = frameOf(c->window)) {
    f->pressed = utf8(c->title);
    f->pressedControl = true;
    f->control = c->id;
    f->command = 0;
  }
}

// Marks only the innermost running loop; that loop sees the flag after its current step.
void quitModal(WindowRef w) {
  auto& v = frames();
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    if ((*it)->window == w && !(*it)->quit) {
      (*it)->quit = true;
      return;
    }
  }
}

// Frames stay in frames() until their runModal calls return; they only stop looping.
void resetModal() {
  for (Frame* f : frames()) f->quit = true;
  answers().clear();
  modalLog().clear();
  gPolicy = kZKIUnansweredCancel;
}

// The window whose modal loop is innermost, or null.
WindowRef topModalWindow() {
  auto& v = frames();
  // Alert frames are skipped, so a standard alert over a window yields the running window loop
  // beneath it.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (!(*it)->alert && !(*it)->quit) return (*it)->window;
  return nullptr;
}

void resetDialogs() {}

}  // namespace zkiui

// Blocks until the loop ends; no item is reported for a window loop.
OSStatus RunAppModalLoopForWindow(WindowRef window) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  return runModal(window, nullptr, nullptr);
}
OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  if (!liveWindow(window)) return errInvalidWindowRef;
  // errWindowNotModal when no loop is running on the window.
  if (window->modalDepth <= 0) return errWindowNotModal;
  quitModal(window);
  return noErr;
}
OSStatus BeginAppModalStateForWindow(WindowRef window) {
  // Only checks the window; no modal state is kept.
  return liveWindow(window) ? (OSStatus)noErr : (OSStatus)errInvalidWindowRef;
}
OSStatus EndAppModalStateForWindow(WindowRef window) {
  return liveWindow(window) ? (OSStatus)noErr : (OSStatus)errInvalidWindowRef;
}
Boolean ZKIIsWindowInModalLoop(WindowRef window) { return liveWindow(window) && window->modalDepth > 0; }

// ---------------------------------------------------------------------------
// Standard alerts

namespace {
std::u16string buttonText(CFStringRef given, const char16_t* standard) {
  // Null or the pointer value -1 selects the standard title.
  if (given == (CFStringRef)(intptr_t)-1 || !given) return standard;
  return u16(given);
}
}  // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamPtr param, UInt32 version) {
  // paramErr for a null record or any other version. The record is zeroed, then made movable with
  // OK as default.
  if (!param || version != kStdCFStringAlertVersionOne) return paramErr;
  *param = AlertStdCFStringAlertParamRec{};
  param->version = version;
  param->movable = true;
  param->defaultButton = kAlertStdAlertOKButton;
  param->position = kWindowDefaultPosition;
  return noErr;
}
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
  if (!outAlert) return paramErr;
  *outAlert = nullptr;
  DialogRef a = new OpaqueDialogPtr();
  a->type = alertType;
  a->message = u16(error);
  a->explanation = u16(explanation);
  // The OK slot always exists. Cancel and other buttons appear only when their text is non-null;
  // -1 gives the standard title.
  a->buttons[0] = buttonText(param ? param->defaultText : nullptr, u"OK");
  a->hasButton[0] = true;
  if (param && param->cancelText) {
    a->buttons[1] = buttonText(param->cancelText, u"Cancel");
    a->hasButton[1] = true;
  }
  if (param && param->otherText) {
    a->buttons[2] = buttonText(param->otherText, u"Don't Save");
    a->hasButton[2] = true;
  }
  // A default of 0 falls back to OK; a cancel of 0 means no cancel button.
  a->defaultButton =
      param && param->defaultButton ? param->defaultButton : (SInt16)kAlertStdAlertOKButton;
  a->cancelButton = param ? param->cancelButton : (SInt16)0;
  Rect r = {100, 100, 220, 520};
  CreateNewWindow(kMovableAlertWindowClass, 0, &r, &a->window);
  // The nib name "alert" lets answers naming "alert" match the alert's window by name too.
  a->window->nibName = "alert";
  *outAlert = a;
  return noErr;
}
// Disposes the alert, so the caller must not use it afterwards. Returns noErr even when the loop
// was canceled.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP, DialogItemIndex* outItemHit) {
  if (!alert) return paramErr;
  ShowWindow(alert->window);
  DialogItemIndex item = 0;
  runModal(alert->window, alert, &item);
  if (outItemHit) *outItemHit = item;
  DisposeDialog(alert);
  return noErr;
}
OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit) {
  // A Pascal string is a length byte followed by that many bytes in the system encoding.
  auto pstr = [](ConstStr255Param p) -> CFStringRef {
    if (!p) return nullptr;
    return ZKICFStringCreateWithUTF8(zkigfx::systemBytesToUTF8(p + 1, p[0]));
  };
  AlertStdCFStringAlertParamRec rec;
  GetStandardAlertDefaultParams(&rec, kStdCFStringAlertVersionOne);
  CFStringRef e = pstr(error), x = pstr(explanation), d = nullptr, c = nullptr, o = nullptr;
  if (param) {
    // -1 is passed through as the standard-title marker instead of being converted.
    d = param->defaultText == (ConstStringPtr)(intptr_t)-1 ? (CFStringRef)(intptr_t)-1 : pstr(param->defaultText);
    c = param->cancelText == (ConstStringPtr)(intptr_t)-1 ? (CFStringRef)(intptr_t)-1 : pstr(param->cancelText);
    o = param->otherText == (ConstStringPtr)(intptr_t)-1 ? (CFStringRef)(intptr_t)-1 : pstr(param->otherText);
    rec.defaultText = d;
    rec.cancelText = c;
    rec.otherText = o;
    rec.defaultButton = param->defaultButton;
    rec.cancelButton = param->cancelButton;
  }
  DialogRef a = nullptr;
  CreateStandardAlert(alertType, e, x, &rec, &a);
  DialogItemIndex item = 0;
  RunStandardAlert(a, nullptr, &item);
  if (outItemHit) *outItemHit = item;
  // Releases only the strings created here; -1 markers and nulls are skipped.
  for (CFStringRef s : {e, x, d, c, o})
    if (s && s != (CFStringRef)(intptr_t)-1) CFRelease(s);
  return noErr;
}
WindowRef GetDialogWindow(DialogRef dialog) { return dialog ? dialog->window : nullptr; }
void DisposeDialog(DialogRef dialog) {
  if (!dialog) return;
  // The window is disposed before the dialog that holds it.
  DisposeWindow(dialog->window);
  delete dialog;
}

// ---------------------------------------------------------------------------
// Answers and logs

void ZKIQueueModalAnswer(const ZKIModalAnswer& answer) { answers().push_back(answer); }
// Matched by name per matches(); the loop then presses this command.
void ZKIAnswerNextModal(const std::string& window, UInt32 command) {
  ZKIModalAnswer a;
  a.window = window;
  a.command = command;
  answers().push_back(a);
}
void ZKIClearModalAnswers() { answers().clear(); }
size_t ZKIPendingModalAnswers() { return answers().size(); }
// Applies to every loop that finds no matching answer.
void ZKISetUnansweredModalPolicy(ZKIUnansweredPolicy policy) { gPolicy = policy; }
// Returns a copy, so later loops do not change it.
std::vector<ZKIModalRecord> ZKIModalLog() { return modalLog(); }
void ZKIClearModalLog() { modalLog().clear(); }
