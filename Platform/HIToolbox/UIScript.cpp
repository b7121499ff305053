// UI scripts: files of driver steps (the format is documented in
// ZKITestDriver.h).
//
// Each verb is one row of a table: its name and the function that reads its
// line into a step of its own type, which knows how to run itself. The whole
// script is read before anything runs.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

namespace zkiuiscript {
class Runner;
}

// A step as read from its line.
struct ZKIUIAction {
  virtual ~ZKIUIAction() = default;
  virtual OSStatus run(zkiuiscript::Runner& r) const = 0;
  // An `answer` step: it only queues an answer for a dialog to come.
  virtual bool queuesAnswer() const { return false; }
};

// The script's parts have a namespace of their own rather than an anonymous
// one, since ZKIUIAction (declared in the header) names the runner.
namespace zkiuiscript {

struct Token {
  std::string text;
  char quote = 0;  // 0, '"' or '\''
  bool bare(const char* word) const { return quote == 0 && text == word; }
};
using Tokens = std::vector<Token>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line's words. A word that starts with '#' starts a comment, as in a
// shell: the rest of the line is skipped (a '#' inside a word, a text or a
// quoted code is no comment).
bool tokenize(const std::string& line, Tokens* out, std::string* err) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (isBlank(c)) {
      ++i;
      continue;
    }
    // The rest of the line is a comment.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quote = '"';
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          if (e != 'n' && e != 't' && e != '"' && e != '\\') {
            *err = std::string("unknown escape \\") + e + " in a text (the escapes are \\\" \\\\ \\n \\t)";
            return false;
          }
          t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          t.text += d;
        }
      }
      if (!closed) {
        *err = "unterminated text";
        return false;
      }
    } else if (c == '\'') {
      t.quote = '\'';
      size_t end = line.find('\'', i + 1);
      if (end == std::string::npos) {
        *err = "unterminated code";
        return false;
      }
      t.text = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      t.text = line.substr(i, end - i);
      i = end;
    }
    out->push_back(t);
  }
  return true;
}

// A text as a script writes it, in double quotes with its escapes, so that
// a message shows blanks and line ends: "0.12" and " 0.12" differ.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
  }
  return out + "\"";
}

bool isNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A bare decimal number that fits 32 bits (signed, or unsigned for codes).
bool number(const Token& t, long long* out, long long min = INT32_MIN, long long max = INT32_MAX) {
  if (t.quote || !isNumber(t.text) || t.text.size() > 12) return false;
  long long v = strtoll(t.text.c_str(), nullptr, 10);
  if (v < min || v > max) return false;
  *out = v;
  return true;
}

// A time in milliseconds: waits, clock advances and held buttons take at
// most a minute, so that a mistyped time cannot hold a run for hours.
const long long kMaxMilliseconds = 60000;
const char kTimeRange[] = "the time is a number of milliseconds from 0 to 60000";
bool milliseconds(const Token& t, UInt32* out) {
  long long v;
  if (!number(t, &v, 0, kMaxMilliseconds)) return false;
  *out = (UInt32)v;
  return true;
}

bool number32(const Token& t, SInt32* out) {
  long long v;
  if (!number(t, &v)) return false;
  *out = (SInt32)v;
  return true;
}

// A signature or command: four characters (bare, or quoted when shorter or
// holding blanks, padded with blanks), or a number.
const char kCodeForm[] =
    "four characters, such as ZKFe (in single quotes when it holds blanks: 'ok  '), or a number";
bool code(const Token& t, OSType* out) {
  if (t.quote == '\'' || (t.quote == 0 && t.text.size() == 4 && !isNumber(t.text))) {
    if (t.text.size() > 4 || t.text.empty()) return false;
    std::string s = t.text;
    while (s.size() < 4) s += ' ';
    *out = ZKI_FOURCC((UInt8)s[0], (UInt8)s[1], (UInt8)s[2], (UInt8)s[3]);
    return true;
  }
  long long v;
  if (!number(t, &v, INT32_MIN, UINT32_MAX)) return false;
  *out = (OSType)v;
  return true;
}

// A control as the script names it: [WINDOW] SIG ID.
struct Target {
  std::string window;  // empty: the current window
  ControlID id = {0, 0};
  std::string spelled() const { return ZKISpellCode(id.signature) + " " + std::to_string(id.id); }
};

// Reading one line's words (after the verb) into a step.
struct Reader {
  Tokens tok;
  std::string error;
  // For answer blocks: the lines after this one.
  class Parser* parser = nullptr;
  int line = 0;

  std::nullptr_t fail(const std::string& msg) {
    if (error.empty()) error = msg;
    return nullptr;
  }
  // A WINDOW word: a name or title, never empty (an empty one would name
  // the current window unnoticed).
  bool windowName(const Token& t, std::string* window) {
    if (t.text.empty()) {
      fail("a window is named by its name or title, not an empty text");
      return false;
    }
    *window = t.text;
    return true;
  }
  // Splits off an optional WINDOW from the positional words: when they
  // number `withWindow`, the first is the window. False with the usage when
  // they number neither.
  bool takeWindow(Tokens& pos, size_t withWindow, std::string* window, const std::string& usage) {
    if (pos.size() == withWindow) {
      if (!windowName(pos[0], window)) return false;
      pos.erase(pos.begin());
      return true;
    }
    if (pos.size() + 1 == withWindow) return true;
    fail(usage);
    return false;
  }
  // [WINDOW] SIG ID followed by `rest` positional words.
  bool target(Tokens& pos, size_t rest, Target* t, const std::string& usage) {
    SInt32 id;
    if (!takeWindow(pos, 3 + rest, &t->window, usage)) return false;
    if (pos.size() < 2 || !code(pos[0], &t->id.signature) || !number32(pos[1], &id)) {
      fail("expected a signature and an id");
      return false;
    }
    t->id.id = id;
    pos.erase(pos.begin(), pos.begin() + 2);
    return true;
  }
};

using Action = ZKIUIAction;
using ActionPtr = std::unique_ptr<Action>;

class Parser {
 public:
  std::vector<std::string> lines;
  size_t next = 0;
  std::string error;
  int errorLine = 0;
  std::vector<ZKIUIPaneLine> paneLines;

  bool fail(int line, const std::string& msg) {
    errorLine = line;
    error = msg;
    return false;
  }
  // The next line that holds a step, tokenized; false at the end or on an
  // error (error set).
  bool nextLine(int* line, Tokens* tok) {
    while (next < lines.size()) {
      *line = (int)next + 1;
      tok->clear();
      std::string err;
      if (!tokenize(lines[next++], tok, &err)) return fail(*line, err);
      if (tok->empty()) continue;
      return true;
    }
    return false;
  }
  bool step(int line, Tokens tok, ZKIUIStep* s);
  bool block(int line, std::vector<ZKIUIStep>* out);
  bool all(std::vector<ZKIUIStep>* out);
};

// "SOURCE:LINE: " or, without a source name, "line LINE: ".
std::string where(const std::string& source, int line) {
  return source.empty() ? "line " + std::to_string(line) + ": " : source + ":" + std::to_string(line) + ": ";
}

// The first failure of an answer's steps. They run inside a modal loop,
// which may come after the run that queued them has returned: the failure
// is kept here, with the answers, and the run reports it if it is still
// going.
struct BlockFailure {
  OSStatus status = noErr;
  std::string message;
};

// Running steps.
class Runner {
 public:
  WindowRef current = nullptr;
  std::function<OSStatus(bool)> sync;
  std::function<void(const ZKIUIListing&)> list;
  std::string source;
  // waitcmd takes commands from the command log: each command from the
  // entry after the one the last waitcmd for it took, else from this one
  // (where the pane opened, or where the last step that acts in the
  // dialog began).
  size_t commandMark = 0;
  std::map<UInt32, size_t> commandTaken;
  std::string* error = nullptr;
  std::shared_ptr<BlockFailure> blockFailure = std::make_shared<BlockFailure>();
  const ZKIUIStep* step = nullptr;  // the one running
  bool eventsWaiting = false;  // events to run once the leading answers are queued

  OSStatus fail(OSStatus code, const std::string& msg) {
    if (error) *error = where(source, step ? step->line : 0) + msg;
    return code;
  }

  WindowRef windowOf(const std::string& window) {
    if (window.empty()) return ZKIIsValidWindow(current) ? current : nullptr;
    return ZKIFindWindow(window);
  }
  OSStatus find(const Target& t, ControlRef* out) {
    WindowRef w = windowOf(t.window);
    if (!w) return fail(kZKIDriverNoWindowErr, "no window " + (t.window.empty() ? std::string("(current)") : t.window));
    *out = ZKIFindControl(w, t.id.signature, t.id.id);
    if (!*out) return fail(kZKIDriverNoControlErr, "no control " + t.spelled() + " in " + ZKIWindowName(w));
    return noErr;
  }
  // What a driver action on the control c answered, as the step's result.
  OSStatus check(const Target& t, OSStatus r, ControlRef c) {
    if (r == noErr) return r;
    if (r == kZKIDriverNotClickableErr) {
      // Which of hidden, disabled or behind a modal window; a control a
      // person could use has a part the step acts on that is disabled.
      std::string why = ZKIWhyNotClickable(c);
      return fail(r, "the control " + t.spelled() + " cannot be used: " +
                         (why.empty() ? std::string("the part of it the step acts on is disabled") : why));
    }
    if (r == kZKIDriverWrongKindErr) return fail(r, "the step does not fit the control " + t.spelled());
    return fail(r, "the step failed on " + t.spelled() + " (" + std::to_string(r) + ")");
  }
  // An item a popup that can be used does not have, or has disabled, fails
  // the step with what is wrong (noErr otherwise: the action says the rest).
  OSStatus popupItem(const Target& t, ControlRef c, SInt32 item) {
    if (c->kind != kControlKindPopupButton || !ZKIIsControlClickable(c)) return noErr;
    MenuRef menu = GetControlPopupMenuHandle(c);
    SInt32 count = menu ? CountMenuItems(menu) : 0;
    if (item < 1 || item > count)
      return fail(kZKIDriverNoControlErr,
                  "the popup " + t.spelled() + " has no item " + std::to_string(item) +
                      (count ? " (its items are 1 to " + std::to_string(count) + ")" : " (it has none)"));
    if (!IsMenuItemEnabled(menu, (MenuItemIndex)item))
      return fail(kZKIDriverNotClickableErr,
                  "item " + std::to_string(item) + " of the popup " + t.spelled() + " is disabled");
    return noErr;
  }
  // Finds the target and applies the action to it.
  template <class F>
  OSStatus on(const Target& t, F action) {
    ControlRef c = nullptr;
    if (OSStatus r = find(t, &c)) return r;
    return check(t, action(c), c);
  }

  OSStatus run(const std::vector<ZKIUIStep>& steps, const std::function<bool(const std::string&)>& paneFilter) {
    for (const ZKIUIStep& s : steps) {
      if (!s.pane.empty() && paneFilter && !paneFilter(s.pane)) continue;
      // The events waiting when the script starts (what opening the pane
      // posted) run after the answers the script starts with are queued,
      // so that those answer a dialog the pane brings up as it opens.
      if (eventsWaiting && !s.action->queuesAnswer()) runWaitingEvents();
      // A waitcmd after a step that acts in the dialog waits for what that
      // step started: the commands handled before it no longer count.
      if (actsInDialog(s.verb)) {
        commandMark = ZKICommandLog().size();
        commandTaken.clear();
      }
      step = &s;
      OSStatus r = s.action->run(*this);
      step = nullptr;
      if (r) return r;
      if (blockFailure->status) {
        if (error && error != &blockFailure->message) *error = blockFailure->message;
        return blockFailure->status;
      }
    }
    if (eventsWaiting) runWaitingEvents();
    return noErr;
  }
  static bool actsInDialog(const std::string& verb) {
    static const std::set<std::string> kActs = {"click", "toggle", "focus", "clear", "choose", "set",
                                                "type",  "paste",  "key",   "row",   "command", "sync"};
    return kActs.count(verb) != 0;
  }
  void runWaitingEvents() {
    eventsWaiting = false;
    ZKIRunPendingEvents();
  }
  // A runner for an answer's steps, sharing this one's settings; its
  // messages go to the block failure.
  Runner inner(WindowRef window) const {
    Runner r = *this;
    r.current = window;
    r.step = nullptr;
    r.error = &blockFailure->message;
    r.commandMark = ZKICommandLog().size();
    r.commandTaken.clear();
    r.eventsWaiting = false;
    return r;
  }
};

// ---------------------------------------------------------------------------
// The verbs

struct WindowStep : Action {
  std::string window;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<WindowStep>();
    if (in.tok.size() != 1) return in.fail("window takes one name");
    if (!in.windowName(in.tok[0], &s->window)) return nullptr;
    return s;
  }
  OSStatus run(Runner& r) const override {
    WindowRef w = ZKIFindWindow(window);
    if (!w) return r.fail(kZKIDriverNoWindowErr, "no window " + window);
    r.current = w;
    return noErr;
  }
};

const char kClickOptions[] = " (the options are part N, hold MS, outside and double)";

struct ClickStep : Action {
  Target target;
  ZKIClickOptions options;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<ClickStep>();
    static const std::set<std::string> kOpts = {"part", "hold", "outside", "double"};
    Tokens pos;
    size_t i = 0;
    for (; i < in.tok.size() && !(in.tok[i].quote == 0 && kOpts.count(in.tok[i].text)); ++i) pos.push_back(in.tok[i]);
    // A word after [WINDOW] SIG ID is an option the step does not know,
    // rather than words that do not read as WINDOW SIG ID.
    for (size_t at = 0; at < 2 && at + 2 < pos.size(); ++at) {
      OSType sig;
      SInt32 id;
      if (pos.size() == 3 && at == 0 && code(pos[1], &sig) && number32(pos[2], &id)) break;
      if (code(pos[at], &sig) && number32(pos[at + 1], &id))
        return in.fail("unknown click option " + pos[at + 2].text + kClickOptions);
    }
    if (!in.target(pos, 0, &s->target, "click [WINDOW] SIG ID [options]")) return nullptr;
    for (; i < in.tok.size(); ++i) {
      const std::string& o = in.tok[i].text;
      if (o == "part") {
        long long n;
        // A part code is one byte wide (0 none, 1 to 253 a part).
        if (i + 1 >= in.tok.size() || !number(in.tok[i + 1], &n) || n < 1 || n > 253)
          return in.fail("part needs a part number from 1 to 253");
        s->options.part = (ControlPartCode)n;
        ++i;
      } else if (o == "hold") {
        if (i + 1 >= in.tok.size() || !milliseconds(in.tok[i + 1], &s->options.holdMilliseconds))
          return in.fail(std::string("hold needs a time: ") + kTimeRange);
        ++i;
      } else if (o == "outside") {
        s->options.releaseOutside = true;
      } else if (o == "double") {
        s->options.doubleClick = true;
      } else {
        return in.fail("unknown click option " + o + kClickOptions);
      }
    }
    return s;
  }
  OSStatus run(Runner& r) const override {
    return r.on(target, [&](ControlRef c) { return ZKIClick(c, options); });
  }
};

// toggle and focus: a control and nothing else.
template <OSStatus (*Act)(ControlRef)>
struct ControlStep : Action {
  Target target;
  static ActionPtr read(Reader& in, const char* verb) {
    auto s = std::make_unique<ControlStep>();
    if (!in.target(in.tok, 0, &s->target, std::string(verb) + " [WINDOW] SIG ID")) return nullptr;
    return s;
  }
  OSStatus run(Runner& r) const override { return r.on(target, Act); }
};
OSStatus toggle(ControlRef c) { return ZKIToggle(c); }
OSStatus focus(ControlRef c) { return ZKIFocus(c); }

// Empties a field as a person does: it gets the focus, its whole text is
// selected and the delete key pressed. The pane sees the key and may refuse
// it: the step fails when the field still holds text.
struct ClearStep : Action {
  Target target;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<ClearStep>();
    if (!in.target(in.tok, 0, &s->target, "clear [WINDOW] SIG ID")) return nullptr;
    return s;
  }
  OSStatus run(Runner& r) const override {
    ControlRef c = nullptr;
    if (OSStatus e = r.find(target, &c)) return e;
    if (OSStatus e = r.check(target, selectAllAndDelete(c), c)) return e;
    std::string left = ZKIControlText(c);
    if (!left.empty())
      return r.fail(kZKIDriverExpectationErr, "the field " + target.spelled() + " still holds " + quoted(left));
    return noErr;
  }
  static OSStatus selectAllAndDelete(ControlRef c) {
    if (c->kind != kControlKindEditText && c->kind != kControlKindEditUnicodeText) return kZKIDriverWrongKindErr;
    if (OSStatus e = ZKIFocus(c)) return e;
    if (!zkiui::liveControl(c)) return kZKIDriverNoControlErr;
    ControlEditTextSelectionRec all = {0, 32767};
    SetControlData(c, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
    return ZKIKey(c, kBackspaceCharCode, 0);
  }
};

struct ChooseStep : Action {
  Target target;
  bool byText = false;
  std::string text;
  SInt32 item = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<ChooseStep>();
    if (!in.target(in.tok, 1, &s->target, "choose [WINDOW] SIG ID VALUE")) return nullptr;
    SInt32 n;
    if (in.tok[0].quote == '"') {
      s->byText = true;
      s->text = in.tok[0].text;
    } else if (number32(in.tok[0], &n)) {
      s->item = n;
    } else {
      return in.fail("expected a number or an item text");
    }
    return s;
  }
  OSStatus run(Runner& r) const override {
    if (!byText) {
      ControlRef c = nullptr;
      if (OSStatus e = r.find(target, &c)) return e;
      if (OSStatus e = r.popupItem(target, c, item)) return e;
      return r.check(target, ZKIChoosePopupItem(c, (MenuItemIndex)item), c);
    }
    ControlRef c = nullptr;
    if (OSStatus e = r.find(target, &c)) return e;
    OSStatus e = ZKIChoosePopupItemText(c, text);
    if (e == kZKIDriverNoControlErr) return r.fail(e, "no item " + quoted(text) + " in the popup " + target.spelled());
    if (e == kZKIDriverNotClickableErr && ZKIIsControlClickable(c))
      return r.fail(e, "the item " + quoted(text) + " of the popup " + target.spelled() + " is disabled");
    return r.check(target, e, c);
  }
};

struct SetStep : Action {
  Target target;
  SInt32 value = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<SetStep>();
    if (!in.target(in.tok, 1, &s->target, "set [WINDOW] SIG ID VALUE")) return nullptr;
    if (!number32(in.tok[0], &s->value)) return in.fail("expected a number");
    return s;
  }
  OSStatus run(Runner& r) const override {
    ControlRef c = nullptr;
    if (OSStatus e = r.find(target, &c)) return e;
    if (OSStatus e = r.popupItem(target, c, value)) return e;
    return r.check(target, ZKISetValueAsUser(c, value), c);
  }
};

// type and paste: a control and a text.
template <OSStatus (*Act)(ControlRef, const std::string&)>
struct TextStep : Action {
  Target target;
  std::string text;
  static ActionPtr read(Reader& in, const char* verb) {
    auto s = std::make_unique<TextStep>();
    if (!in.target(in.tok, 1, &s->target, std::string(verb) + " [WINDOW] SIG ID \"text\"")) return nullptr;
    if (in.tok[0].quote != '"') return in.fail("the text must be in double quotes");
    s->text = in.tok[0].text;
    return s;
  }
  OSStatus run(Runner& r) const override {
    return r.on(target, [&](ControlRef c) { return Act(c, text); });
  }
};

struct KeyStep : Action {
  Target target;
  UniChar key = 0;
  EventModifiers modifiers = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<KeyStep>();
    static const std::pair<const char*, EventModifiers> kMods[] = {
        {"shift", shiftKey}, {"cmd", cmdKey}, {"option", optionKey}, {"control", controlKey}};
    Tokens pos;
    for (const Token& t : in.tok) {
      bool mod = false;
      for (auto& m : kMods)
        if (t.bare(m.first) && pos.size() >= 3) {
          s->modifiers |= m.second;
          mod = true;
        }
      if (!mod) pos.push_back(t);
    }
    if (!in.target(pos, 1, &s->target, "key [WINDOW] SIG ID KEY [shift|cmd|option]")) return nullptr;
    static const std::pair<const char*, int> kKeys[] = {
        {"tab", kTabCharCode},         {"return", kReturnCharCode},     {"enter", kEnterCharCode},
        {"escape", kEscapeCharCode},   {"backspace", kBackspaceCharCode},
        {"delete", kDeleteCharCode},   {"left", kLeftArrowCharCode},    {"right", kRightArrowCharCode},
        {"up", kUpArrowCharCode},      {"down", kDownArrowCharCode},    {"space", kSpaceCharCode}};
    const Token& k = pos[0];
    long long ch = -1;
    if (k.quote == '"') {
      CFStringRef cs = ZKICFStringCreateWithUTF8(k.text);
      std::u16string u = zkiui::u16(cs);
      if (cs) CFRelease(cs);
      if (u.size() != 1) return in.fail("a key is one character");
      ch = u[0];
    } else if (isNumber(k.text)) {
      if (!number(k, &ch)) ch = -1;
    } else {
      for (auto& kk : kKeys)
        if (k.text == kk.first) ch = kk.second;
    }
    if (ch < 0 || ch > 0xFFFF) return in.fail("unknown key " + k.text);
    s->key = (UniChar)ch;
    return s;
  }
  OSStatus run(Runner& r) const override {
    return r.on(target, [&](ControlRef c) { return ZKIKey(c, key, modifiers); });
  }
};

struct RowStep : Action {
  Target target;
  UInt32 row = 0;
  DataBrowserPropertyID column = 0;
  bool doubleClick = false;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<RowStep>();
    Tokens pos;
    for (size_t i = 0; i < in.tok.size(); ++i) {
      if (in.tok[i].bare("column") && i + 1 < in.tok.size()) {
        if (!code(in.tok[i + 1], &s->column)) return in.fail("column needs a property id");
        ++i;
      } else if (in.tok[i].bare("double")) {
        s->doubleClick = true;
      } else {
        pos.push_back(in.tok[i]);
      }
    }
    if (!in.target(pos, 1, &s->target, "row [WINDOW] SIG ID ROW [column PROP] [double]")) return nullptr;
    SInt32 n;
    if (!number32(pos[0], &n)) return in.fail("expected a row number");
    s->row = (UInt32)n;
    return s;
  }
  OSStatus run(Runner& r) const override {
    ControlRef c = nullptr;
    if (OSStatus e = r.find(target, &c)) return e;
    WindowRef window = GetControlOwner(c);
    OSStatus e = ZKIClickDataBrowserRow(c, row, column, doubleClick);
    if (e != kZKIDriverRefusedErr) return r.check(target, e, c);
    // What the window's message areas (placards) say is the pane's reason.
    std::string said;
    for (const ZKIControlInfo& i : ZKIListControls(window))
      if (i.kind == kControlKindPlacard && i.visible && !i.text.empty())
        said += (said.empty() ? ": " : "; ") + quoted(i.text);
    return r.fail(e, "row " + std::to_string(row) + " of " + target.spelled() + " was refused" +
                         (said.empty() ? std::string(" (the row was not taken)") : said));
  }
};

struct CommandStep : Action {
  std::string window;
  UInt32 command = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<CommandStep>();
    if (!in.takeWindow(in.tok, 2, &s->window, "command [WINDOW] CMD")) return nullptr;
    if (!code(in.tok[0], &s->command)) return in.fail(std::string("a command is ") + kCodeForm);
    return s;
  }
  OSStatus run(Runner& r) const override {
    WindowRef w = r.windowOf(window);
    if (!window.empty() && !w) return r.fail(kZKIDriverNoWindowErr, "no window " + window);
    OSStatus e = ZKIPressCommand(w, command);
    return e ? r.fail(e, "the command " + ZKISpellCode(command) + " failed (" + std::to_string(e) + ")") : e;
  }
};

// tick and wait: a time.
template <void (*Act)(UInt32)>
struct TimeStep : Action {
  UInt32 ms = 0;
  static ActionPtr read(Reader& in, const char* verb) {
    auto s = std::make_unique<TimeStep>();
    if (in.tok.size() != 1) return in.fail(std::string(verb) + " MS");
    if (!milliseconds(in.tok[0], &s->ms)) return in.fail(std::string(verb) + " MS: " + kTimeRange);
    return s;
  }
  OSStatus run(Runner&) const override {
    Act(ms);
    return noErr;
  }
};
void tick(UInt32 ms) { ZKIAdvanceClock(ms); }
void wait(UInt32 ms) { ZKIRunEventsUntil(nullptr, ms); }

struct PumpStep : Action {
  static ActionPtr read(Reader& in) {
    if (!in.tok.empty()) return in.fail("pump takes nothing");
    return std::make_unique<PumpStep>();
  }
  OSStatus run(Runner&) const override {
    ZKIRunPendingEvents();
    return noErr;
  }
};

// sync pane: the dialog syncs the pane from the print settings (showing
// the pane again); sync job: towards the print settings (leaving it).
struct SyncStep : Action {
  bool towardsPane = true;
  static ActionPtr read(Reader& in) {
    if (in.tok.size() != 1 || !(in.tok[0].bare("pane") || in.tok[0].bare("job"))) return in.fail("sync pane|job");
    auto s = std::make_unique<SyncStep>();
    s->towardsPane = in.tok[0].bare("pane");
    return s;
  }
  OSStatus run(Runner& r) const override {
    if (!r.sync) return r.fail(kZKIDriverNoDialogErr, "no dialog to sync the pane");
    OSStatus e = r.sync(towardsPane);
    ZKIRunPendingEvents();
    return e ? r.fail(e, "the sync failed (" + std::to_string(e) + ")") : (OSStatus)noErr;
  }
};

struct WaitCommandStep : Action {
  UInt32 command = 0;
  UInt32 ms = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<WaitCommandStep>();
    if (in.tok.size() != 2) return in.fail("waitcmd CMD MS");
    if (!code(in.tok[0], &s->command)) return in.fail(std::string("waitcmd CMD MS: a command is ") + kCodeForm);
    if (!milliseconds(in.tok[1], &s->ms)) return in.fail(std::string("waitcmd CMD MS: ") + kTimeRange);
    return s;
  }
  OSStatus run(Runner& r) const override {
    auto taken = r.commandTaken.find(command);
    size_t from = taken == r.commandTaken.end() ? r.commandMark : taken->second;
    // A command comes only from an event: one waiting, or one a worker
    // still running may post. When neither is left, nothing can send the
    // command any more, and the wait ends at once.
    bool cannotCome = false;
    bool ok = ZKIRunEventsUntil(
        [&] {
          std::vector<ZKICommandRecord> log = ZKICommandLog();
          for (size_t i = from; i < log.size(); ++i)
            if (log[i].commandID == command) {
              r.commandTaken[command] = i + 1;
              return true;
            }
          cannotCome = !ZKIEventsCanStillCome();
          return cannotCome;
        },
        ms);
    if (cannotCome)
      return r.fail(kZKIDriverCannotComeErr, "the command " + ZKISpellCode(command) +
                                                 " cannot come: no worker of the pane is running and no event "
                                                 "waits, so nothing is left that could send it");
    if (ok) return noErr;
    return r.fail(kZKIDriverTimeoutErr, "the command " + ZKISpellCode(command) + " did not come in time");
  }
};

struct AnswerStep : Action {
  ZKIModalAnswer answer;  // without its steps
  std::vector<ZKIUIStep> block;
  bool hasBlock = false;
  bool queuesAnswer() const override { return true; }
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<AnswerStep>();
    Tokens& tok = in.tok;
    s->hasBlock = !tok.empty() && tok.back().bare("{");
    if (s->hasBlock) tok.pop_back();
    if (tok.empty()) return in.fail("answer WINDOW BUTTON");
    ZKIModalAnswer& a = s->answer;
    if (!in.windowName(tok[0], &a.window)) return nullptr;
    tok.erase(tok.begin());
    SInt32 n;
    OSType sig;
    if (tok.empty()) {
      if (!s->hasBlock) return in.fail("answer needs a button or a block");
      a.pressButton = false;
    } else if (tok.size() == 1 && tok[0].bare("ok")) {
      a.command = kHICommandOK;
    } else if (tok.size() == 1 && tok[0].bare("cancel")) {
      a.command = kHICommandCancel;
    } else if (tok.size() == 1 && tok[0].bare("other")) {
      a.command = kHICommandOther;
    } else if (tok.size() == 1 && number32(tok[0], &n)) {
      // An alert has three buttons at most: 1 the default, 2 cancel, 3 the
      // other; item 0 would be no answer at all.
      if (n < 1 || n > 3) return in.fail("an alert's item is 1 (its default button), 2 (cancel) or 3 (other)");
      a.alertItem = (SInt16)n;
    } else if (tok.size() == 2 && code(tok[0], &sig) && number32(tok[1], &n)) {
      a.byControl = true;
      a.control = ControlID{sig, n};
    } else {
      return in.fail("the button is ok, cancel, other, an item number or SIG ID");
    }
    if (s->hasBlock && !in.parser->block(in.line, &s->block)) return nullptr;
    return s;
  }
  OSStatus run(Runner& r) const override {
    ZKIModalAnswer a = answer;
    if (hasBlock && !block.empty()) {
      // The steps run inside the modal loop, after this step has returned.
      Runner inner = r.inner(nullptr);
      std::vector<ZKIUIStep> steps = block;
      a.steps = [inner, steps](WindowRef w) mutable -> OSStatus {
        if (inner.blockFailure->status) return inner.blockFailure->status;
        Runner run = inner.inner(w);
        OSStatus rr = run.run(steps, nullptr);
        if (rr && !run.blockFailure->status) run.blockFailure->status = rr;
        return rr;
      };
    }
    ZKIQueueModalAnswer(a);
    return noErr;
  }
};

struct ExpectStep : Action {
  enum What { kAlert, kWindow, kValue, kText, kTitle, kVisible, kHidden, kEnabled, kDisabled } what = kAlert;
  Target target;  // target.window: also the window of `expect window`
  std::string text;
  SInt32 value = 0;
  static ActionPtr read(Reader& in) {
    auto s = std::make_unique<ExpectStep>();
    Tokens& tok = in.tok;
    if (tok.size() == 2 && tok[0].bare("alert") && tok[1].quote == '"') {
      s->what = kAlert;
      s->text = tok[1].text;
      return s;
    }
    if (tok.size() == 3 && tok[0].bare("window")) {
      const std::string& st = tok[2].text;
      if (st != "visible" && st != "hidden" && st != "absent")
        return in.fail("expect window WINDOW visible|hidden|absent");
      s->what = kWindow;
      if (!in.windowName(tok[1], &s->target.window)) return nullptr;
      s->text = st;
      return s;
    }
    static const std::pair<const char*, What> kProps[] = {
        {"value", kValue},     {"text", kText},       {"title", kTitle},      {"visible", kVisible},
        {"hidden", kHidden},   {"enabled", kEnabled}, {"disabled", kDisabled}};
    size_t p = 0;
    const char* prop = nullptr;
    for (; p < tok.size() && !prop; ++p)
      for (auto& k : kProps)
        if (p >= 2 && tok[p].bare(k.first)) {
          prop = k.first;
          s->what = k.second;
        }
    if (!prop) return in.fail("expect [WINDOW] SIG ID value|text|title|visible|...");
    --p;  // the property word
    Tokens pos(tok.begin(), tok.begin() + (long)p);
    if (!in.target(pos, 0, &s->target, "expect [WINDOW] SIG ID ...")) return nullptr;
    if (s->what == kValue) {
      if (p + 2 != tok.size() || !number32(tok[p + 1], &s->value)) return in.fail("expect ... value N");
    } else if (s->what == kText || s->what == kTitle) {
      if (p + 2 != tok.size() || tok[p + 1].quote != '"')
        return in.fail("expect ... " + std::string(prop) + " \"T\"");
      s->text = tok[p + 1].text;
    } else if (p + 1 != tok.size()) {
      return in.fail("nothing may follow " + std::string(prop));
    }
    return s;
  }
  OSStatus run(Runner& r) const override {
    if (what == kAlert) {
      for (const ZKIModalRecord& m : ZKIModalLog())
        if (m.text.find(text) != std::string::npos) return noErr;
      return r.fail(kZKIDriverExpectationErr, "no alert showed " + quoted(text));
    }
    if (what == kWindow) {
      WindowRef w = ZKIFindWindow(target.window);
      std::string state = !w ? "absent" : IsWindowVisible(w) ? "visible" : "hidden";
      if (state == text) return noErr;
      return r.fail(kZKIDriverExpectationErr, "window " + target.window + " is " + state + ", not " + text);
    }
    ControlRef c = nullptr;
    if (OSStatus e = r.find(target, &c)) return e;
    bool ok = false;
    std::string got, wanted;
    switch (what) {
      case kValue:
        ok = GetControl32BitValue(c) == value;
        got = std::to_string(GetControl32BitValue(c));
        wanted = "value " + std::to_string(value);
        break;
      case kText:
      case kTitle:
        got = what == kText ? ZKIControlText(c) : ZKIControlTitle(c);
        ok = got == text;
        wanted = (what == kText ? "text " : "title ") + quoted(text);
        got = quoted(got);
        break;
      case kVisible:
      case kHidden:
        ok = (bool)IsControlVisible(c) == (what == kVisible);
        wanted = what == kVisible ? "visible" : "hidden";
        got = IsControlVisible(c) ? "visible" : "hidden";
        break;
      default:
        ok = (bool)IsControlEnabled(c) == (what == kEnabled);
        wanted = what == kEnabled ? "enabled" : "disabled";
        got = IsControlEnabled(c) ? "enabled" : "disabled";
        break;
    }
    if (ok) return noErr;
    return r.fail(kZKIDriverExpectationErr, "expected " + wanted + ", got " + got);
  }
};

struct ListStep : Action {
  static ActionPtr read(Reader& in) {
    if (!in.tok.empty()) return in.fail("list takes nothing");
    return std::make_unique<ListStep>();
  }
  OSStatus run(Runner& r) const override {
    WindowRef w = r.windowOf(std::string());
    if (!w) return r.fail(kZKIDriverNoWindowErr, "no window (current) to list");
    if (r.list) r.list(ZKIUIListing{r.step ? r.step->line : 0, ZKIWindowName(w), ZKIListControls(w)});
    return noErr;
  }
};

// The table of verbs.
struct Verb {
  const char* name;
  ActionPtr (*read)(Reader&);
};
const Verb kVerbs[] = {
    {"window", WindowStep::read},
    {"click", ClickStep::read},
    {"toggle", [](Reader& in) { return ControlStep<toggle>::read(in, "toggle"); }},
    {"focus", [](Reader& in) { return ControlStep<focus>::read(in, "focus"); }},
    {"clear", ClearStep::read},
    {"choose", ChooseStep::read},
    {"set", SetStep::read},
    {"type", [](Reader& in) { return TextStep<ZKIType>::read(in, "type"); }},
    {"paste", [](Reader& in) { return TextStep<ZKIPaste>::read(in, "paste"); }},
    {"key", KeyStep::read},
    {"row", RowStep::read},
    {"command", CommandStep::read},
    {"tick", [](Reader& in) { return TimeStep<tick>::read(in, "tick"); }},
    {"wait", [](Reader& in) { return TimeStep<wait>::read(in, "wait"); }},
    {"pump", PumpStep::read},
    {"sync", SyncStep::read},
    {"waitcmd", WaitCommandStep::read},
    {"answer", AnswerStep::read},
    {"expect", ExpectStep::read},
    {"list", ListStep::read},
};

bool Parser::step(int line, Tokens tok, ZKIUIStep* s) {
  s->line = line;
  s->verb = tok[0].text;
  for (const Verb& v : kVerbs) {
    if (tok[0].quote != 0 || s->verb != v.name) continue;
    Reader in;
    in.tok.assign(tok.begin() + 1, tok.end());
    in.parser = this;
    in.line = line;
    s->action = v.read(in);
    if (!s->action) return error.empty() ? fail(line, in.error) : false;
    return true;
  }
  return fail(line, "unknown step " + s->verb);
}

// An answer's steps, up to a line "}".
bool Parser::block(int line, std::vector<ZKIUIStep>* out) {
  int l;
  Tokens t;
  for (;;) {
    if (!nextLine(&l, &t)) return error.empty() ? fail(line, "the answer's block has no closing }") : false;
    if (t.size() == 1 && t[0].bare("}")) return true;
    if (t[0].bare("pane")) return fail(l, "a pane line cannot be inside an answer's block");
    ZKIUIStep sub;
    if (!step(l, t, &sub)) return false;
    out->push_back(sub);
  }
}

bool Parser::all(std::vector<ZKIUIStep>* out) {
  int l;
  Tokens t;
  std::string pane;
  while (nextLine(&l, &t)) {
    if (t[0].bare("pane")) {
      // The name is the rest of the line up to a comment, or one text in
      // double quotes.
      const std::string& text = lines[(size_t)l - 1];
      size_t at = text.find("pane") + 4;
      bool quoted = t.size() == 2 && t[1].quote == '"';
      pane = quoted ? t[1].text : text.substr(at);
      if (!quoted)
        for (size_t i = 0; i < pane.size(); ++i)
          if (pane[i] == '#' && (i == 0 || isBlank(pane[i - 1]))) {
            pane.erase(i);
            break;
          }
      pane.erase(0, pane.find_first_not_of(" \t"));
      pane.erase(pane.find_last_not_of(" \t\r") + 1);
      if (pane.empty()) return fail(l, "pane NAME");
      paneLines.push_back({pane, l});
      continue;
    }
    ZKIUIStep s;
    if (!step(l, t, &s)) return false;
    s.pane = pane;
    out->push_back(s);
  }
  return error.empty();
}

std::string readFile(const std::string& path, std::string* error) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read the UI script '" + path + "': " + strerror(errno);
    return text;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read the UI script '" + path + "': " + strerror(errno);
      break;
    }
    if (n == 0) break;
    text.append(buffer, (size_t)n);
  }
  close(fd);
  return text;
}

}  // namespace zkiuiscript

using namespace zkiuiscript;

std::string ZKISpellCode(OSType v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = (char)((v >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E || c == '\'') return std::to_string(v);
    s += c;
  }
  return "'" + s + "'";
}

bool ZKIUIScript::parse(const std::string& text, std::string* error, const std::string& source) {
  Parser p;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) p.lines.push_back(line);
  std::vector<ZKIUIStep> steps;
  if (!p.all(&steps)) {
    if (error) *error = where(source, p.errorLine) + p.error;
    return false;
  }
  steps_ = steps;
  paneLines_ = p.paneLines;
  source_ = source;
  return true;
}

bool ZKIUIScript::load(const std::string& path, std::string* error) {
  std::string readError;
  std::string text = readFile(path, &readError);
  if (!readError.empty()) {
    if (error) *error = readError;
    return false;
  }
  return parse(text, error, path);
}

OSStatus ZKIUIScript::run(WindowRef startWindow, std::string* error) const { return run(startWindow, error, nullptr); }

OSStatus ZKIUIScript::run(WindowRef startWindow, std::string* error,
                          const std::function<bool(const std::string&)>& paneFilter) const {
  Runner r;
  r.current = startWindow;
  r.sync = sync_;
  r.list = list_;
  r.source = source_;
  r.error = error;
  // Commands handled before the script started count when the runner said
  // where to count from (the host: when the pane was opened).
  size_t logged = ZKICommandLog().size();
  r.commandMark = commandsFrom_ ? std::min(*commandsFrom_, logged) : logged;
  r.eventsWaiting = runWaitingEvents_;
  return r.run(steps_, paneFilter);
}

OSStatus ZKIRunUIScriptFile(const std::string& path, WindowRef startWindow, std::string* error) {
  ZKIUIScript script;
  if (!script.load(path, error)) return kZKIDriverScriptSyntaxErr;
  return script.run(startWindow, error);
}
