// The driver of the headless toolbox: what a person does with the dialog
// (click, type, paste, choose a popup item, toggle, press a command), the
// clock, the event pump, scripted answers to modal loops and alerts, and the
// records tests read (drawing, alerts, modal loops). Main thread only.
//
// UI scripts (ZKIUIScript) are files of such steps, one a line, that the
// host applies to a pane after Open (`pdehost run ... --ui SCRIPT`; the
// user's guide, with every pane's controls, is docs/ui-scripts.md).
//
// Script format
// -------------
// One step a line; blank lines are skipped, and a word starting with '#'
// starts a comment, to the end of the line (a whole line, or after a step).
// Tokens are separated by blanks. A text is written in double quotes, with
// \" \\ \n \t escapes. A control signature is four characters: bare (paed)
// or in single quotes when it holds blanks ('ok  '); a number (0) is taken as
// is. A WINDOW is a window's nib name or title in double quotes (or bare
// when it is one word), or `front` for the frontmost window. Where WINDOW is
// optional, a step without it acts on the current window: the window the
// script was started on, or the one the last `window` step named (inside an
// `answer` block, the answered window).
//
//   window WINDOW                   make WINDOW the current window
//   click [WINDOW] SIG ID [part N] [hold MS] [outside] [double]
//                                   click the control (part: the part code;
//                                   hold: keep the button down MS ms of the
//                                   clock; outside: release outside; double:
//                                   a double click)
//   toggle [WINDOW] SIG ID          click a check box
//   choose [WINDOW] SIG ID ITEM     choose popup item ITEM (1-based number or
//                                   "item text")
//   set [WINDOW] SIG ID VALUE       give the control a value as a user does:
//                                   radio groups click their VALUE-th button,
//                                   check boxes are clicked when the value
//                                   differs, popups choose the item, other
//                                   controls take the value and get the hit
//                                   event and their command
//   type [WINDOW] SIG ID "text"     focus the field and type the text
//   key [WINDOW] SIG ID KEY [shift|cmd|option|control]...
//                                   one key: a character in double quotes or
//                                   tab, return, enter, escape, backspace,
//                                   delete, left, right, up, down, space, or
//                                   a number (the character code)
//   paste [WINDOW] SIG ID "text"    put the text on the scrap, focus the
//                                   field and send the paste command
//   focus [WINDOW] SIG ID           give the control the keyboard focus
//   clear [WINDOW] SIG ID           empty the field: focus it, select its
//                                   whole text and press the delete key
//                                   (fails when the field keeps text)
//   row [WINDOW] SIG ID ROW [column PROP] [double]
//                                   click row ROW (1-based) of a data browser
//                                   (in column PROP, a property id, when given)
//   command [WINDOW] CMD            send the command CMD ('abcd') to the
//                                   window's focus (its focused control, else
//                                   the window)
//   tick MS                         advance the clock by MS milliseconds,
//                                   firing timers and running events
//   pump                            run the pending events
//   wait MS                         run events as they come, MS ms of real
//                                   time (for worker threads)
//   waitcmd CMD MS                  run events until the command CMD has
//                                   been processed, at most MS ms of real
//                                   time; fails on time-out. A command
//                                   counts once: from where the runner
//                                   says (countCommandsFrom; else the
//                                   script's start) or, after a step that
//                                   acts in the dialog (click, toggle,
//                                   focus, clear, choose, set, type, paste,
//                                   key, row, command, sync), from that
//                                   step's start; or from after the one
//                                   the last waitcmd for CMD took
//   answer WINDOW BUTTON            the next modal loop (or alert) on WINDOW
//                                   is answered by pressing BUTTON: ok,
//                                   cancel (the window's default or cancel
//                                   button, or the command 'ok  ' / 'not!'),
//                                   other (alerts), SIG ID, or a number
//                                   (alerts: the item, 1 to 3); WINDOW
//                                   `alert` answers every alert (standard
//                                   alerts and windows of an alert class,
//                                   sheets too), `*` any window
//   answer WINDOW [BUTTON] {        the same with steps applied first, in the
//     STEP ...                      window, one a line, up to a line `}`;
//   }                               without BUTTON only the steps are applied
//   expect [WINDOW] SIG ID value N | text "T" | title "T" | visible |
//          hidden | enabled | disabled
//                                   check the control; fails when different
//                                   (text: what `list` shows, a popup's
//                                   chosen item among them)
//   expect alert "TEXT"             an alert whose message or explanation
//                                   holds TEXT was shown
//   expect window WINDOW visible | hidden | absent
//   sync pane                       the dialog syncs the pane from the
//                                   print settings, as when it shows the
//                                   pane again (the script's runner says
//                                   what that calls: setSyncHandler)
//   sync job                        the dialog syncs the pane towards the
//                                   print settings, as when the pane is
//                                   left
//   list                            list the controls of the current window,
//                                   one a line (the script's runner says
//                                   where to: setListHandler)
//   pane NAME                       the steps after it, up to the next such
//                                   line, are for the pane NAME only (what
//                                   NAME matches is the runner's choice;
//                                   steps before the first are for every pane)
//
// Times (MS, hold MS) are from 0 to 60000 milliseconds.
//
// The whole script is read and checked before any step runs: a line that
// cannot be read fails the parse with "SCRIPT:LINE: what is wrong" (SCRIPT:
// the file's name; "line LINE: ..." for a text without one). Messages name
// controls as the script writes them ('Cntl' 103).
//
// Answers are queued: a modal loop takes the first queued answer whose
// WINDOW matches it. A modal loop with no answer left follows the policy
// (ZKISetUnansweredModalPolicy): by default it is cancelled (the cancel
// button is pressed, else the command 'not!' is sent, else the loop is left).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HIToolbox/HIToolbox.h"
#include "Graphics/Graphics.h"

// Errors of the driver.
enum {
  kZKIDriverNoWindowErr = -30570,       // no such window
  kZKIDriverNoControlErr = -30571,      // no such control
  kZKIDriverNotClickableErr = -30572,   // hidden, disabled or inactive
  kZKIDriverWrongKindErr = -30573,      // the step does not fit the control's kind
  kZKIDriverTimeoutErr = -30574,        // waitcmd ran out of time
  kZKIDriverExpectationErr = -30575,    // an expect step failed
  kZKIDriverScriptSyntaxErr = -30576,   // a script line could not be read
  kZKIDriverUnansweredErr = -30577,     // a modal loop was left without an answer
  kZKIDriverNoDialogErr = -30578,       // a sync step with nothing to sync
  kZKIDriverRefusedErr = -30579,        // the pane refused the action (a row click that took no row)
  kZKIDriverCannotComeErr = -30580      // waitcmd for a command nothing can send any more
};

// Windows and controls.
ZKI_EXPORT WindowRef ZKIFindWindow(const std::string& nameOrTitle);
ZKI_EXPORT WindowRef ZKIFrontWindow();
// Every window that exists, front to back (visible first).
ZKI_EXPORT std::vector<WindowRef> ZKIAllWindows();
ZKI_EXPORT std::string ZKIWindowName(WindowRef window);  // nib name, else title
ZKI_EXPORT ControlRef ZKIFindControl(WindowRef window, OSType signature, SInt32 id);
// Every content rectangle the window was moved or resized to, in order.
ZKI_EXPORT std::vector<Rect> ZKIWindowBoundsHistory(WindowRef window);
// The text a person reads in the control, as a listing shows it: text data
// (edit, static); a popup's: its chosen item; a placard's: the text box
// last drawn within it and not erased since (what a person reads in a
// message area).
ZKI_EXPORT std::string ZKIControlText(ControlRef control);
ZKI_EXPORT std::string ZKIControlTitle(ControlRef control);  // UTF-8
// Whether a person could act on the control: visible, enabled, active, and
// in a visible window.
ZKI_EXPORT bool ZKIIsControlClickable(ControlRef control);
// Why a person could not act on it, in words ("it is hidden", "it is behind
// the modal window alert", ...); empty when one could.
ZKI_EXPORT std::string ZKIWhyNotClickable(ControlRef control);

// Actions. Each runs the events it causes before it returns, and answers the
// driver errors above or noErr.
struct ZKIClickOptions {
  ControlPartCode part = 0;       // 0: the kind's usual part
  UInt32 holdMilliseconds = 0;    // button held, in clock time
  bool releaseOutside = false;
  bool doubleClick = false;
  EventModifiers modifiers = 0;
};
ZKI_EXPORT OSStatus ZKIClick(ControlRef control, const ZKIClickOptions& options = ZKIClickOptions());
ZKI_EXPORT OSStatus ZKIToggle(ControlRef control);
ZKI_EXPORT OSStatus ZKIChoosePopupItem(ControlRef popup, MenuItemIndex item);
ZKI_EXPORT OSStatus ZKIChoosePopupItemText(ControlRef popup, const std::string& itemText);
ZKI_EXPORT OSStatus ZKISetValueAsUser(ControlRef control, SInt32 value);
ZKI_EXPORT OSStatus ZKIFocus(ControlRef control);
ZKI_EXPORT OSStatus ZKIType(ControlRef control, const std::string& utf8);
ZKI_EXPORT OSStatus ZKIKey(ControlRef control, UniChar character, EventModifiers modifiers = 0);
ZKI_EXPORT OSStatus ZKIPaste(ControlRef control, const std::string& utf8);
// Clicks a row of a data browser: kZKIDriverRefusedErr when the click did
// not take the row (the pane refused it).
ZKI_EXPORT OSStatus ZKIClickDataBrowserRow(ControlRef browser, UInt32 row,
                                           DataBrowserPropertyID property = 0,
                                           bool doubleClick = false);
// Sends kEventCommandProcess to the window's focused control, else to the
// window (window null: the user focus).
ZKI_EXPORT OSStatus ZKIPressCommand(WindowRef window, UInt32 commandID);
ZKI_EXPORT void ZKISetScrapText(const std::string& text);

// Clock and pump.
ZKI_EXPORT void ZKIAdvanceClock(UInt32 milliseconds);
ZKI_EXPORT EventTime ZKIClockNow();
// Runs every queued event, due timer, signalled run-loop source and pending
// window update; answers the number of events dispatched.
ZKI_EXPORT int ZKIRunPendingEvents();
// Runs events as they come until done() answers true (checked after each
// turn) or the real-time timeout passes; answers done()'s last answer.
ZKI_EXPORT bool ZKIRunEventsUntil(const std::function<bool()>& done, UInt32 timeoutMilliseconds);
// Whether an event can still come without anything more done on the main
// thread: a thread that may post one runs (ZKIEventPosterBegan), or an
// event, a signalled run-loop source or a due timer waits. Main thread.
ZKI_EXPORT bool ZKIEventsCanStillCome();
// Commands processed so far (every kEventCommandProcess dispatched, in
// order, with the window of its target or null), for tests and waitcmd.
struct ZKICommandRecord {
  UInt32 commandID;
  WindowRef window;
  OSStatus result;
};
ZKI_EXPORT std::vector<ZKICommandRecord> ZKICommandLog();
ZKI_EXPORT void ZKIClearCommandLog();

// Modal answers.
struct ZKIModalAnswer {
  std::string window;                     // nib name or title, "alert", "*"
  std::function<OSStatus(WindowRef)> steps;  // may be empty
  // The button: 'ok  ' / 'not!' for the default / cancel button (or that
  // command), 'othr' for an alert's third button, or a control ID.
  bool pressButton = true;
  UInt32 command = kHICommandOK;
  ControlID control = {0, 0};
  bool byControl = false;
  SInt16 alertItem = 0;  // alerts: the item, when not 0
};
ZKI_EXPORT void ZKIQueueModalAnswer(const ZKIModalAnswer& answer);
ZKI_EXPORT void ZKIAnswerNextModal(const std::string& window, UInt32 command);
ZKI_EXPORT void ZKIClearModalAnswers();
ZKI_EXPORT size_t ZKIPendingModalAnswers();
enum ZKIUnansweredPolicy { kZKIUnansweredCancel, kZKIUnansweredOK, kZKIUnansweredLeave };
ZKI_EXPORT void ZKISetUnansweredModalPolicy(ZKIUnansweredPolicy policy);
// Modal loops and alerts shown, in order.
struct ZKIModalRecord {
  std::string window;       // nib name or title; "alert" for standard alerts
  std::string text;         // alerts: message, a newline, explanation
  bool answered = false;    // a scripted answer ended it
  SInt32 result = 0;        // alerts: the item hit
};
ZKI_EXPORT std::vector<ZKIModalRecord> ZKIModalLog();
ZKI_EXPORT void ZKIClearModalLog();

// What the user met, in order: alerts and modal dialogs (with the button
// that ended them), beeps, and keys an edit field refused (typed, but the
// field's text did not take them: a key filter or a handler swallowed them).
struct ZKIUserEvent {
  std::string kind;         // "alert", "dialog", "beep" or "refused key"
  std::string window;       // its name (ZKIWindowName); "alert" for standard
                            // alerts; empty when there was none
  bool hasControl = false;  // control: the alert's button, the field that
  ControlID control = {0, 0};  // refused the key, the control acted on or
                            // focused when the beep came
  std::string text;         // alerts, dialogs: their texts (message, a
                            // newline, explanation); refused key: the key
  std::string button;       // alerts, dialogs: the title of the button that
                            // ended them, empty when none did
  UInt32 command = 0;       // alerts, dialogs: the command sent to end
                            // them when no button was there to press, else 0
  bool answered = false;    // alerts, dialogs: a scripted answer ended them
};
// Beeps are recorded from any thread (those off the main thread with no
// window); the rest on the main thread.
ZKI_EXPORT std::vector<ZKIUserEvent> ZKIUserEventLog();
ZKI_EXPORT void ZKIClearUserEventLog();

// Drawing records.
struct ZKIDrawOp {
  OSType kind = 0;          // 'fram' 'pain' 'eras' 'inve' 'line' 'text' 'thtx' 'tebx'
                            // 'ovfr' 'ovpa' 'ovpe' 'rrfr' 'rrpa' 'plpa' 'plfr' 'pler'
                            // 'pict' 'imag' 'ctrl' 'rgne'
  Rect rect = {0, 0, 0, 0}; // shape, box, image or control bounds; 'line': from
                            // (left, top) to (right, bottom)
  Point pen = {0, 0};       // 'text': where the text starts (baseline)
  std::string text;         // UTF-8; 'imag': the image file's name; 'ctrl': the
                            // control's title or text
  RGBColor fore = {0, 0, 0};
  RGBColor back = {0xFFFF, 0xFFFF, 0xFFFF};
  SInt32 foreColorIndex = -1;  // the ForeColor constant when set that way, else -1
  SInt32 backColorIndex = -1;
  SInt16 themeBrush = 0;    // the SetThemePen brush in force, 0 when none
  Point penSize = {1, 1};
  SInt16 penMode = 0;
  SInt16 font = 0;
  SInt16 size = 0;
  Style face = 0;
  SInt16 just = 0;          // theme text and text boxes
  SInt32 mode = 0;          // 'imag': the graphics mode; 'pict': the picture id
  ControlRef control = nullptr;  // 'ctrl', and the control whose draw procedure ran
  ControlID controlID = {0, 0};
  std::vector<Point> points;     // polygons
};
ZKI_EXPORT std::vector<ZKIDrawOp> ZKIGetDrawOps(CGrafPtr port);
ZKI_EXPORT std::vector<ZKIDrawOp> ZKIGetDrawOps(CGrafPtr port, OSType kind);
ZKI_EXPORT void ZKIClearDrawOps(CGrafPtr port);
ZKI_EXPORT void ZKIClearAllDrawOps();

// Resets the toolbox between tests: disposes of every window, menu, nib,
// handler, timer and queued event, empties the scrap and the logs, and sets
// the clock back to 1000 s.
ZKI_EXPORT void ZKIResetToolbox();

// UI scripts.
struct ZKIUIAction;  // a step as read, ready to run (UIScript.cpp)
struct ZKIUIStep {
  int line = 0;          // line number in the file
  std::string verb;      // click, type, ...
  std::string pane;      // the `pane NAME` section it is in; empty: every pane
  std::shared_ptr<const ZKIUIAction> action;
};
// An item of a popup's menu as a `list` step saw it.
struct ZKIMenuItemInfo {
  std::string text;         // UTF-8
  bool enabled = false;     // it can be chosen
};
// What a `list` step saw: the controls of a window, in embedding order
// (a control, then the controls embedded in it, one level deeper).
struct ZKIControlInfo {
  ControlID id = {0, 0};
  OSType kind = 0;          // 'push', 'cbox', 'popb', 'etxt', ...
  std::string title;        // UTF-8
  std::string text;         // edit and static text; popups: the chosen item;
                            // password fields: empty; placards: as
                            // ZKIControlText
  std::vector<ZKIMenuItemInfo> items;  // popups: their menu's items, in order
  SInt32 value = 0;
  bool visible = false;     // itself and every control it is embedded in
  bool enabled = false;
  int depth = 0;            // 0: embedded in the window's root control
  Rect bounds = {0, 0, 0, 0};  // in the window's coordinates
  bool outside = false;     // not wholly within the window's content and,
                            // deeper than depth 0, the bounds of the depth-0
                            // control that holds it (in the print dialog,
                            // the pane): a person sees it cut off, or not
                            // at all
  bool cut = false;         // a text of it (title, text, a popup's title
                            // or chosen item) does not fit where the
                            // control draws it (Controls.h, "Text of
                            // controls"; a placard's text, the lines of
                            // the box it was drawn in): a person sees it
                            // cut off
  std::vector<size_t> overlaps;  // visible controls only: the positions in
                            // the listing of the other visible controls
                            // whose bounds share an area with its own,
                            // leaving out those it is embedded in and
                            // those embedded in it (one of the two hides a
                            // part of the other), in listing order
};
ZKI_EXPORT std::vector<ZKIControlInfo> ZKIListControls(WindowRef window);
struct ZKIUIListing {
  int line = 0;             // of the `list` step
  std::string window;       // its name (ZKIWindowName)
  std::vector<ZKIControlInfo> controls;
};
// A `pane NAME` line of a script.
struct ZKIUIPaneLine {
  std::string name;
  int line = 0;
};
// A signature or command as a script writes it: 'abcd' when its four bytes
// are printable (and hold no quote), else the number.
ZKI_EXPORT std::string ZKISpellCode(OSType code);

class ZKI_EXPORT ZKIUIScript {
 public:
  // Reads a whole script; false with a message on the first line that cannot
  // be read ("SOURCE:N: ..." when a source name is given, else "line N: ...").
  // The source name also prefixes the messages of run().
  bool parse(const std::string& text, std::string* error, const std::string& source = std::string());
  // Reads and parses a file (the path is the source name); false with a
  // message when it cannot be read.
  bool load(const std::string& path, std::string* error);
  // Applies the steps in order, starting on the window; stops at the first
  // failing step and answers its error, with a message. With a pane filter,
  // only the steps of the sections it accepts run (those before any `pane`
  // line always do).
  OSStatus run(WindowRef startWindow, std::string* error) const;
  OSStatus run(WindowRef startWindow, std::string* error,
               const std::function<bool(const std::string& pane)>& paneFilter) const;
  const std::vector<ZKIUIStep>& steps() const { return steps_; }
  // Every `pane NAME` line, in order, so that a runner can check the names
  // before anything runs.
  const std::vector<ZKIUIPaneLine>& paneLines() const { return paneLines_; }
  // Where waitcmd starts looking in the command log (ZKICommandLog): at
  // this entry, so that a command handled before run() counts (the host
  // gives the log's size when it opened the pane). Without it, at the
  // log's end when run() starts.
  void countCommandsFrom(size_t logIndex) { commandsFrom_ = logIndex; }
  // The events waiting when run() starts (what opening the pane posted) are
  // run once the `answer` steps the script starts with are queued, before
  // its first other step (or at its end), so that those steps answer a
  // dialog the pane brings up as it opens.
  void runWaitingEventsAfterLeadingAnswers() { runWaitingEvents_ = true; }
  // What a `sync pane` or `sync job` step calls: the dialog's sync of the
  // pane (true: towards the pane, false: towards the print settings). A step fails with the handler's answer when it is not
  // noErr, and with kZKIDriverNoDialogErr when there is no handler.
  void setSyncHandler(std::function<OSStatus(bool towardsPane)> handler) { sync_ = std::move(handler); }
  // Where a `list` step's listing goes; without a handler it goes nowhere.
  void setListHandler(std::function<void(const ZKIUIListing&)> handler) { list_ = std::move(handler); }

 private:
  std::vector<ZKIUIStep> steps_;
  std::vector<ZKIUIPaneLine> paneLines_;
  std::optional<size_t> commandsFrom_;
  bool runWaitingEvents_ = false;
  std::string source_;
  std::function<OSStatus(bool)> sync_;
  std::function<void(const ZKIUIListing&)> list_;
};
// Loads and runs a script file in one call.
ZKI_EXPORT OSStatus ZKIRunUIScriptFile(const std::string& path, WindowRef startWindow,
                                       std::string* error);
