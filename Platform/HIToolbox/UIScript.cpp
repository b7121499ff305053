// UI scripts: files of driver steps (the format is documented in
// ZKITestDriver.h).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <memory>

#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

namespace {

struct Token {
  std::string text;
  char quote = 0;  // 0, '"' or '\''
};

bool tokenize(const std::string& line, std::vector<Token>* out, std::string* err) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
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

bool isNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A signature or command as a decimal number.
bool code(const Token& t, std::string* out) {
  OSType v;
  if (t.quote == '\'' || (t.quote == 0 && t.text.size() == 4 && !isNumber(t.text))) {
    if (t.text.size() > 4 || t.text.empty()) return false;
    std::string s = t.text;
    while (s.size() < 4) s += ' ';
    v = ZKI_FOURCC((UInt8)s[0], (UInt8)s[1], (UInt8)s[2], (UInt8)s[3]);
  } else if (t.quote == 0 && isNumber(t.text)) {
    v = (OSType)strtoll(t.text.c_str(), nullptr, 10);
  } else {
    return false;
  }
  *out = std::to_string(v);
  return true;
}

bool number(const Token& t, std::string* out) {
  if (t.quote || !isNumber(t.text)) return false;
  *out = t.text;
  return true;
}

struct Parser {
  std::vector<std::string> lines;
  size_t next = 0;
  std::string error;

  bool fail(int line, const std::string& msg) {
    error = "line " + std::to_string(line) + ": " + msg;
    return false;
  }

  // Splits off an optional WINDOW: when the tokens before the options number
  // `withWindow`, the first is the window.
  static bool takeWindow(std::vector<Token>& pos, size_t withWindow, ZKIUIStep* s) {
    if (pos.size() == withWindow) {
      s->window = pos[0].text;
      pos.erase(pos.begin());
      return true;
    }
    return pos.size() + 1 == withWindow;
  }

  bool sigId(std::vector<Token>& pos, size_t at, ZKIUIStep* s, int line) {
    std::string sig, id;
    if (pos.size() < at + 2 || !code(pos[at], &sig) || !number(pos[at + 1], &id))
      return fail(line, "expected a signature and an id");
    s->args.push_back(sig);
    s->args.push_back(id);
    return true;
  }

  bool step(int line, std::vector<Token> tok, ZKIUIStep* s) {
    s->line = line;
    s->verb = tok[0].text;
    tok.erase(tok.begin());
    const std::string& v = s->verb;
    if (v == "window") {
      if (tok.size() != 1) return fail(line, "window takes one name");
      s->window = tok[0].text;
      return true;
    }
    if (v == "click") {
      std::vector<Token> pos, opt;
      size_t i = 0;
      static const std::set<std::string> kOpts = {"part", "hold", "outside", "double"};
      for (; i < tok.size() && !(tok[i].quote == 0 && kOpts.count(tok[i].text)); ++i) pos.push_back(tok[i]);
      if (!takeWindow(pos, 3, s)) return fail(line, "click [WINDOW] SIG ID [options]");
      if (!sigId(pos, 0, s, line)) return false;
      for (; i < tok.size(); ++i) {
        const std::string& o = tok[i].text;
        std::string n;
        if (o == "part" || o == "hold") {
          if (i + 1 >= tok.size() || !number(tok[i + 1], &n)) return fail(line, o + " needs a number");
          s->args.push_back(o);
          s->args.push_back(n);
          ++i;
        } else if (o == "outside" || o == "double") {
          s->args.push_back(o);
        } else {
          return fail(line, "unknown click option " + o);
        }
      }
      return true;
    }
    if (v == "toggle" || v == "focus") {
      if (!takeWindow(tok, 3, s)) return fail(line, v + " [WINDOW] SIG ID");
      return sigId(tok, 0, s, line);
    }
    if (v == "choose" || v == "set") {
      if (!takeWindow(tok, 4, s)) return fail(line, v + " [WINDOW] SIG ID VALUE");
      if (!sigId(tok, 0, s, line)) return false;
      std::string n;
      if (tok[2].quote == '"' && v == "choose") {
        s->args.push_back("text");
        s->args.push_back(tok[2].text);
      } else if (number(tok[2], &n)) {
        s->args.push_back("number");
        s->args.push_back(n);
      } else {
        return fail(line, "expected a number" + std::string(v == "choose" ? " or an item text" : ""));
      }
      return true;
    }
    if (v == "type" || v == "paste") {
      if (!takeWindow(tok, 4, s)) return fail(line, v + " [WINDOW] SIG ID \"text\"");
      if (!sigId(tok, 0, s, line)) return false;
      if (tok[2].quote != '"') return fail(line, "the text must be in double quotes");
      s->args.push_back(tok[2].text);
      return true;
    }
    if (v == "key") {
      static const std::set<std::string> kMods = {"shift", "cmd", "option", "control"};
      std::vector<Token> pos;
      std::vector<std::string> mods;
      for (const Token& t : tok) {
        if (t.quote == 0 && kMods.count(t.text) && pos.size() >= 3) mods.push_back(t.text);
        else pos.push_back(t);
      }
      if (!takeWindow(pos, 4, s)) return fail(line, "key [WINDOW] SIG ID KEY [shift|cmd|option]");
      if (!sigId(pos, 0, s, line)) return false;
      static const std::pair<const char*, int> kKeys[] = {
          {"tab", kTabCharCode},         {"return", kReturnCharCode},     {"enter", kEnterCharCode},
          {"escape", kEscapeCharCode},   {"backspace", kBackspaceCharCode},
          {"delete", kDeleteCharCode},   {"left", kLeftArrowCharCode},    {"right", kRightArrowCharCode},
          {"up", kUpArrowCharCode},      {"down", kDownArrowCharCode},    {"space", kSpaceCharCode}};
      const Token& k = pos[2];
      int ch = -1;
      if (k.quote == '"') {
        CFStringRef cs = ZKICFStringCreateWithUTF8(k.text);
        std::u16string u = zkiui::u16(cs);
        if (cs) CFRelease(cs);
        if (u.size() != 1) return fail(line, "a key is one character");
        ch = u[0];
      } else if (isNumber(k.text)) {
        ch = atoi(k.text.c_str());
      } else {
        for (auto& kk : kKeys)
          if (k.text == kk.first) ch = kk.second;
      }
      if (ch < 0 || ch > 0xFFFF) return fail(line, "unknown key " + k.text);
      s->args.push_back(std::to_string(ch));
      for (auto& m : mods) s->args.push_back(m);
      return true;
    }
    if (v == "row") {
      std::vector<Token> pos;
      std::string column, n;
      bool dbl = false;
      for (size_t i = 0; i < tok.size(); ++i) {
        if (tok[i].quote == 0 && tok[i].text == "column" && i + 1 < tok.size()) {
          if (!code(tok[i + 1], &column)) return fail(line, "column needs a property id");
          ++i;
        } else if (tok[i].quote == 0 && tok[i].text == "double") {
          dbl = true;
        } else {
          pos.push_back(tok[i]);
        }
      }
      if (!takeWindow(pos, 4, s)) return fail(line, "row [WINDOW] SIG ID ROW [column PROP] [double]");
      if (!sigId(pos, 0, s, line)) return false;
      if (!number(pos[2], &n)) return fail(line, "expected a row number");
      s->args.push_back(n);
      s->args.push_back(column.empty() ? "0" : column);
      s->args.push_back(dbl ? "double" : "single");
      return true;
    }
    if (v == "command") {
      if (!takeWindow(tok, 2, s)) return fail(line, "command [WINDOW] CMD");
      std::string c;
      if (!code(tok[0], &c)) return fail(line, "expected a command code");
      s->args.push_back(c);
      return true;
    }
    if (v == "tick" || v == "wait") {
      std::string n;
      if (tok.size() != 1 || !number(tok[0], &n)) return fail(line, v + " MS");
      s->args.push_back(n);
      return true;
    }
    if (v == "pump") {
      if (!tok.empty()) return fail(line, "pump takes nothing");
      return true;
    }
    if (v == "sync") {
      if (tok.size() != 1 || tok[0].quote != 0 || tok[0].text != "pane") return fail(line, "sync pane");
      s->args.push_back(tok[0].text);
      return true;
    }
    if (v == "waitcmd") {
      std::string c, n;
      if (tok.size() != 2 || !code(tok[0], &c) || !number(tok[1], &n)) return fail(line, "waitcmd CMD MS");
      s->args.push_back(c);
      s->args.push_back(n);
      return true;
    }
    if (v == "answer") {
      bool block = !tok.empty() && tok.back().quote == 0 && tok.back().text == "{";
      if (block) tok.pop_back();
      if (tok.empty()) return fail(line, "answer WINDOW BUTTON");
      s->window = tok[0].text;
      tok.erase(tok.begin());
      std::string a, b;
      if (tok.empty()) {
        if (!block) return fail(line, "answer needs a button or a block");
        s->args.push_back("none");
      } else if (tok.size() == 1 && tok[0].quote == 0 &&
                 (tok[0].text == "ok" || tok[0].text == "cancel" || tok[0].text == "other")) {
        s->args.push_back(tok[0].text);
      } else if (tok.size() == 1 && number(tok[0], &a)) {
        s->args.push_back("item");
        s->args.push_back(a);
      } else if (tok.size() == 2 && code(tok[0], &a) && number(tok[1], &b)) {
        s->args.push_back("control");
        s->args.push_back(a);
        s->args.push_back(b);
      } else {
        return fail(line, "the button is ok, cancel, other, an item number or SIG ID");
      }
      if (block) {
        for (;;) {
          if (next >= lines.size()) return fail(line, "the answer's block has no closing }");
          int l = (int)next + 1;
          std::string text = lines[next++];
          std::vector<Token> t;
          std::string err;
          if (!tokenize(text, &t, &err)) return fail(l, err);
          if (t.empty() || t[0].text[0] == '#') continue;
          if (t.size() == 1 && t[0].quote == 0 && t[0].text == "}") break;
          ZKIUIStep sub;
          if (!step(l, t, &sub)) return false;
          s->block.push_back(sub);
        }
      }
      return true;
    }
    if (v == "expect") {
      if (tok.size() == 2 && tok[0].quote == 0 && tok[0].text == "alert" && tok[1].quote == '"') {
        s->args = {"alert", tok[1].text};
        return true;
      }
      if (tok.size() == 3 && tok[0].quote == 0 && tok[0].text == "window") {
        const std::string& st = tok[2].text;
        if (st != "visible" && st != "hidden" && st != "absent")
          return fail(line, "expect window WINDOW visible|hidden|absent");
        s->window = tok[1].text;
        s->args = {"window", st};
        return true;
      }
      static const std::set<std::string> kProps = {"value", "text", "title", "visible",
                                                   "hidden", "enabled", "disabled"};
      size_t p = 0;
      while (p < tok.size() && !(p >= 2 && tok[p].quote == 0 && kProps.count(tok[p].text))) ++p;
      if (p >= tok.size()) return fail(line, "expect [WINDOW] SIG ID value|text|title|visible|...");
      std::vector<Token> pos(tok.begin(), tok.begin() + (long)p);
      if (!takeWindow(pos, 3, s)) return fail(line, "expect [WINDOW] SIG ID ...");
      if (!sigId(pos, 0, s, line)) return false;
      const std::string& prop = tok[p].text;
      s->args.push_back(prop);
      std::string n;
      if (prop == "value") {
        if (p + 2 != tok.size() || !number(tok[p + 1], &n)) return fail(line, "expect ... value N");
        s->args.push_back(n);
      } else if (prop == "text" || prop == "title") {
        if (p + 2 != tok.size() || tok[p + 1].quote != '"') return fail(line, "expect ... " + prop + " \"T\"");
        s->args.push_back(tok[p + 1].text);
      } else if (p + 1 != tok.size()) {
        return fail(line, "nothing may follow " + prop);
      }
      return true;
    }
    return fail(line, "unknown step " + v);
  }

  bool all(std::vector<ZKIUIStep>* out) {
    while (next < lines.size()) {
      int l = (int)next + 1;
      std::string text = lines[next++];
      std::vector<Token> t;
      std::string err;
      if (!tokenize(text, &t, &err)) return fail(l, err);
      if (t.empty() || (t[0].quote == 0 && t[0].text[0] == '#')) continue;
      ZKIUIStep s;
      if (!step(l, t, &s)) return false;
      out->push_back(s);
    }
    return true;
  }
};

OSType num(const std::string& s) { return (OSType)strtoll(s.c_str(), nullptr, 10); }

struct Runner {
  WindowRef current = nullptr;
  std::function<OSStatus(bool)> sync;
  size_t commandMark = 0;
  std::string* error = nullptr;
  // The first failure of an answer's steps (they run inside modal loops).
  std::shared_ptr<OSStatus> blockError = std::make_shared<OSStatus>(noErr);

  OSStatus fail(const ZKIUIStep& s, OSStatus code, const std::string& msg) {
    if (error) *error = "line " + std::to_string(s.line) + ": " + msg;
    return code;
  }

  WindowRef windowOf(const ZKIUIStep& s) {
    if (s.window.empty()) return ZKIIsValidWindow(current) ? current : nullptr;
    return ZKIFindWindow(s.window);
  }

  OSStatus control(const ZKIUIStep& s, ControlRef* out) {
    WindowRef w = windowOf(s);
    if (!w) return fail(s, kZKIDriverNoWindowErr, "no window " + (s.window.empty() ? std::string("(current)") : s.window));
    *out = ZKIFindControl(w, num(s.args[0]), (SInt32)num(s.args[1]));
    if (!*out) return fail(s, kZKIDriverNoControlErr, "no control " + s.args[0] + " " + s.args[1] + " in " + ZKIWindowName(w));
    return noErr;
  }

  OSStatus check(const ZKIUIStep& s, OSStatus r) {
    if (r == noErr) return r;
    const char* what = r == kZKIDriverNotClickableErr ? "the control cannot be used (hidden, disabled or behind a modal window)"
                       : r == kZKIDriverWrongKindErr ? "the step does not fit the control"
                                                     : "the step failed";
    return fail(s, r, std::string(what) + " (" + std::to_string(r) + ")");
  }

  OSStatus run(const std::vector<ZKIUIStep>& steps) {
    for (const ZKIUIStep& s : steps) {
      OSStatus r = one(s);
      if (r) return r;
      if (*blockError) return *blockError;
    }
    return noErr;
  }

  OSStatus one(const ZKIUIStep& s) {
    const std::string& v = s.verb;
    ControlRef c = nullptr;
    OSStatus r;
    if (v == "window") {
      WindowRef w = ZKIFindWindow(s.window);
      if (!w) return fail(s, kZKIDriverNoWindowErr, "no window " + s.window);
      current = w;
      return noErr;
    }
    if (v == "click") {
      if ((r = control(s, &c))) return r;
      ZKIClickOptions o;
      for (size_t i = 2; i < s.args.size(); ++i) {
        if (s.args[i] == "part") o.part = (ControlPartCode)atoi(s.args[++i].c_str());
        else if (s.args[i] == "hold") o.holdMilliseconds = (UInt32)atoi(s.args[++i].c_str());
        else if (s.args[i] == "outside") o.releaseOutside = true;
        else if (s.args[i] == "double") o.doubleClick = true;
      }
      return check(s, ZKIClick(c, o));
    }
    if (v == "toggle") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKIToggle(c));
    }
    if (v == "focus") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKIFocus(c));
    }
    if (v == "choose") {
      if ((r = control(s, &c))) return r;
      if (s.args[2] == "text") return check(s, ZKIChoosePopupItemText(c, s.args[3]));
      return check(s, ZKIChoosePopupItem(c, (MenuItemIndex)atoi(s.args[3].c_str())));
    }
    if (v == "set") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKISetValueAsUser(c, atoi(s.args[3].c_str())));
    }
    if (v == "type") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKIType(c, s.args[2]));
    }
    if (v == "paste") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKIPaste(c, s.args[2]));
    }
    if (v == "key") {
      if ((r = control(s, &c))) return r;
      EventModifiers m = 0;
      for (size_t i = 3; i < s.args.size(); ++i) {
        if (s.args[i] == "shift") m |= shiftKey;
        if (s.args[i] == "cmd") m |= cmdKey;
        if (s.args[i] == "option") m |= optionKey;
        if (s.args[i] == "control") m |= controlKey;
      }
      return check(s, ZKIKey(c, (UniChar)atoi(s.args[2].c_str()), m));
    }
    if (v == "row") {
      if ((r = control(s, &c))) return r;
      return check(s, ZKIClickDataBrowserRow(c, (UInt32)atoi(s.args[2].c_str()), num(s.args[3]),
                                             s.args[4] == "double"));
    }
    if (v == "command") {
      WindowRef w = windowOf(s);
      if (!s.window.empty() && !w) return fail(s, kZKIDriverNoWindowErr, "no window " + s.window);
      return check(s, ZKIPressCommand(w, num(s.args[0])));
    }
    if (v == "tick") {
      ZKIAdvanceClock((UInt32)atoi(s.args[0].c_str()));
      return noErr;
    }
    if (v == "pump") {
      ZKIRunPendingEvents();
      return noErr;
    }
    if (v == "sync") {
      if (!sync) return fail(s, kZKIDriverNoDialogErr, "no dialog to sync the pane");
      r = sync(true);
      ZKIRunPendingEvents();
      return r ? fail(s, r, "the sync failed (" + std::to_string(r) + ")") : (OSStatus)noErr;
    }
    if (v == "wait") {
      ZKIRunEventsUntil(nullptr, (UInt32)atoi(s.args[0].c_str()));
      return noErr;
    }
    if (v == "waitcmd") {
      OSType cmd = num(s.args[0]);
      bool ok = ZKIRunEventsUntil(
          [&] {
            std::vector<ZKICommandRecord> log = ZKICommandLog();
            for (size_t i = commandMark; i < log.size(); ++i)
              if (log[i].commandID == cmd) {
                commandMark = i + 1;
                return true;
              }
            return false;
          },
          (UInt32)atoi(s.args[1].c_str()));
      return ok ? (OSStatus)noErr : fail(s, kZKIDriverTimeoutErr, "the command did not come in time");
    }
    if (v == "answer") {
      ZKIModalAnswer a;
      a.window = s.window;
      const std::string& b = s.args[0];
      if (b == "none") a.pressButton = false;
      else if (b == "ok") a.command = kHICommandOK;
      else if (b == "cancel") a.command = kHICommandCancel;
      else if (b == "other") a.command = kHICommandOther;
      else if (b == "item") a.alertItem = (SInt16)atoi(s.args[1].c_str());
      else if (b == "control") {
        a.byControl = true;
        a.control = ControlID{num(s.args[1]), (SInt32)num(s.args[2])};
      }
      if (!s.block.empty()) {
        std::vector<ZKIUIStep> block = s.block;
        std::string* err = error;
        std::shared_ptr<OSStatus> failed = blockError;
        std::function<OSStatus(bool)> syncPane = sync;
        a.steps = [block, err, failed, syncPane](WindowRef w) -> OSStatus {
          if (*failed) return *failed;
          Runner inner;
          inner.current = w;
          inner.sync = syncPane;
          inner.error = err;
          inner.blockError = failed;
          inner.commandMark = ZKICommandLog().size();
          OSStatus rr = inner.run(block);
          if (rr && !*failed) *failed = rr;
          return rr;
        };
      }
      ZKIQueueModalAnswer(a);
      return noErr;
    }
    if (v == "expect") {
      if (s.args[0] == "alert") {
        for (const ZKIModalRecord& m : ZKIModalLog())
          if (m.text.find(s.args[1]) != std::string::npos) return noErr;
        return fail(s, kZKIDriverExpectationErr, "no alert showed \"" + s.args[1] + "\"");
      }
      if (s.args[0] == "window") {
        WindowRef w = ZKIFindWindow(s.window);
        const std::string& st = s.args[1];
        bool ok = st == "absent" ? !w : st == "visible" ? (w && IsWindowVisible(w)) : (w && !IsWindowVisible(w));
        return ok ? (OSStatus)noErr : fail(s, kZKIDriverExpectationErr, "window " + s.window + " is not " + st);
      }
      if ((r = control(s, &c))) return r;
      const std::string& prop = s.args[2];
      bool ok = false;
      std::string got;
      if (prop == "value") {
        ok = GetControl32BitValue(c) == atoi(s.args[3].c_str());
        got = std::to_string(GetControl32BitValue(c));
      } else if (prop == "text") {
        got = ZKIControlText(c);
        ok = got == s.args[3];
      } else if (prop == "title") {
        got = ZKIControlTitle(c);
        ok = got == s.args[3];
      } else if (prop == "visible") {
        ok = IsControlVisible(c);
      } else if (prop == "hidden") {
        ok = !IsControlVisible(c);
      } else if (prop == "enabled") {
        ok = IsControlEnabled(c);
      } else if (prop == "disabled") {
        ok = !IsControlEnabled(c);
      }
      if (ok) return noErr;
      return fail(s, kZKIDriverExpectationErr,
                  "expected " + prop + (s.args.size() > 3 ? " " + s.args[3] : std::string()) +
                      (got.empty() ? std::string() : ", got " + got));
    }
    return fail(s, kZKIDriverScriptSyntaxErr, "unknown step " + v);
  }
};

}  // namespace

bool ZKIUIScript::parse(const std::string& text, std::string* error) {
  Parser p;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) p.lines.push_back(line);
  std::vector<ZKIUIStep> steps;
  if (!p.all(&steps)) {
    if (error) *error = p.error;
    return false;
  }
  steps_ = steps;
  return true;
}

bool ZKIUIScript::load(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return parse(ss.str(), error);
}

OSStatus ZKIUIScript::run(WindowRef startWindow, std::string* error) const {
  Runner r;
  r.current = startWindow;
  r.sync = sync_;
  r.error = error;
  r.commandMark = ZKICommandLog().size();
  return r.run(steps_);
}

OSStatus ZKIRunUIScriptFile(const std::string& path, WindowRef startWindow, std::string* error) {
  ZKIUIScript script;
  if (!script.load(path, error)) return kZKIDriverScriptSyntaxErr;
  return script.run(startWindow, error);
}
