// `pdehost model`: parses a PPD as a pane does and prints the model.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CFReleaser.h"
#include "Commands.h"
#include "Carbon/Carbon.h"
#include "MemoryStream.h"
#include "PPDXConstraints.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXProperties.h"
#include "PPDXShortcuts.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXFloatRangeControl.h"
#include "Controls/PPDXJobNote.h"
#include "Controls/PPDXPopupControl.h"
#include "Controls/PPDXRangeControl.h"
#include "Controls/PPDXSpecialOption.h"

using nlohmann::json;

namespace {

// Gives an empty string both for a null reference and for a string that fails to convert, so
// callers never check for null.
std::string Utf8(CFStringRef s) {
  if (!s) return std::string();
  CFIndex length = CFStringGetLength(s);
  // The largest UTF-8 byte count the string's length can need, plus one byte for the terminating
  // zero that CFStringGetCString writes.
  CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer((size_t)size);
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return std::string();
  return std::string(buffer.data());
}

// Turns a null C string into an empty one, so every model getter can be passed straight in.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Keeps a missing header value as JSON null rather than an empty string; PrintText shows it as
// "(none)".
json OrNull(const char* s) { return s ? json(s) : json(nullptr); }

// Empty when there is no element or it has no parent. PrintText then leaves out the " in PARENT"
// part.
std::string ParentKeyword(PPDXElement* element) {
  PPDXElement* parent = element ? element->GetParent() : nullptr;
  return parent ? Text(parent->Keyword()) : std::string();
}

// One control type covers both integer and float ranges. The dynamic_cast tells them apart.
const char* KindName(PPDXControl* control) {
  switch (control->Type()) {
    case kBooleanControl: return "boolean";
    case kPopupControl: return "popup";
    case kRangeControl:
      return dynamic_cast<PPDXFloatRangeControl*>(control) ? "floatrange" : "range";
    case kJobNoteControl: return "jobnote";
    case kSpecialOptionControl: return "special";
    default: return "unknown";
  }
}

// %g keeps six significant digits and drops trailing zeros, e.g. 0.5 gives "0.5" and 1000000 gives
// "1e+06". RangeNote compares values in this text form.
std::string FloatText(float value) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%g", (double)value);
  return buffer;
}

// Every record gets keyword, name, kind, group and an options array. Only booleans and popups fill
// the array. The float range is tested before the integer range, so the integer branch gets only
// what the float cast refused.
json DescribeControl(PPDXControl* control) {
  json c;
  c["keyword"] = Text(control->Keyword());
  c["name"] = Utf8(control->CFStringUserName());
  c["kind"] = KindName(control);
  c["group"] = ParentKeyword(control);
  c["options"] = json::array();
  if (auto* b = dynamic_cast<PPDXBooleanControl*>(control)) {
    c["value"] = b->IsTrue() ? "True" : "False";
    c["default"] = b->DefaultState() ? "True" : "False";
    // A boolean always lists exactly two options, True and False, with the display texts from the
    // PPD and the current state marked.
    c["options"].push_back({{"keyword", "True"}, {"name", Text(b->TrueDisplayText())}, {"selected", b->IsTrue()}});
    c["options"].push_back({{"keyword", "False"}, {"name", Text(b->FalseDisplayText())}, {"selected", !b->IsTrue()}});
  } else if (auto* p = dynamic_cast<PPDXPopupControl*>(control)) {
    // The value is empty when no item is current or the current item has no keyword.
    _PopupItem* current = p->CurrentItem();
    c["value"] = current && current->keyword ? Text(*current->keyword) : std::string();
    c["default"] = Text(p->GetDefaultKeyword());
    // The pickMany key is added only for multiple-selection popups, so its absence means a single
    // choice.
    if (p->CanSelectMultipleItems()) c["pickMany"] = true;
    // Walks the items with the control's own FirstItem/NextItem cursor until NextItem returns
    // null.
    for (_PopupItem* item = p->FirstItem(); item; item = p->NextItem()) {
      c["options"].push_back({{"keyword", item->keyword ? Text(*item->keyword) : std::string()},
                              {"name", Utf8(item->Name())},
                              {"selected", item->selected != 0}});
    }
  } else if (auto* f = dynamic_cast<PPDXFloatRangeControl*>(control)) {
    c["value"] = FloatText(f->GetValue());
    c["default"] = FloatText(f->DefaultValue());
    c["minimum"] = FloatText(f->MinVal());
    c["maximum"] = FloatText(f->MaxVal());
    c["step"] = FloatText(f->Increment());
  } else if (auto* r = dynamic_cast<PPDXRangeControl*>(control)) {
    // Integer ranges are written with std::to_string, so they show no decimals.
    c["value"] = std::to_string(r->GetValue());
    c["default"] = std::to_string(r->DefaultValue());
    c["minimum"] = std::to_string(r->MinVal());
    c["maximum"] = std::to_string(r->MaxVal());
    c["step"] = std::to_string(r->Increment());
  } else if (auto* n = dynamic_cast<PPDXJobNote*>(control)) {
    c["value"] = Text(n->GetNotes());
    c["default"] = Text(n->GetDefaultNotes());
  } else if (auto* s = dynamic_cast<PPDXSpecialOption*>(control)) {
    // A special option has no default in the model, so its default is written as an empty string.
    CString* value = s->GetValue();
    c["value"] = value ? Text(*value) : std::string();
    c["default"] = "";
  }
  return c;
}

// What a range took of the value asked for, when it is not that value: a
// value beyond the limits is limited, one between two steps is taken to a
// step. Empty when the range took it as it was.
template <class T>
std::string RangeNote(const std::string& assignment, T asked, T taken, T minimum, T maximum, T step,
                      std::string (*text)(T)) {
  // A float taken to a step may differ from the one asked in its last bits.
  if (taken == asked || text(taken) == text(asked)) return std::string();
  // Worked example: "--set Copies=0" on a range of 1 to 99 that took 1 gives "--set Copies=0: 0 is
  // outside the range 1 to 99; limited to 1". A value inside the limits but off the step gives
  // "... is not a step of STEP; taken as TAKEN".
  std::string note = "--set " + assignment + ": ";
  if (asked < minimum || asked > maximum)
    note += text(asked) + " is outside the range " + text(minimum) + " to " + text(maximum) + "; limited to ";
  else
    note += text(asked) + " is not a step of " + text(step) + "; taken as ";
  return note + text(taken);
}
// Gives RangeNote<long> a function of the exact type std::string(long), which the overloaded
// std::to_string cannot supply directly.
std::string LongText(long value) { return std::to_string(value); }

// Sets one option; false with a message when the keyword or value is unknown.
// A range that could not take the value as asked says what it took in note.
bool SetOption(ZKIPPD& model, const std::string& assignment, std::string& problem, std::string& note) {
  size_t eq = assignment.find('=');
  // A missing '=' or an empty keyword ("=x") is refused. "KEY=" passes with an empty value, and
  // the control's own check then decides.
  if (eq == std::string::npos || eq == 0) {
    problem = "--set wants KEYWORD=VALUE, got '" + assignment + "'";
    return false;
  }
  std::string keyword = assignment.substr(0, eq);
  std::string value = assignment.substr(eq + 1);
  PPDXControls* controls = model.GetControls();
  CNTL_TYPE kind = kUnknownControl;
  // Every control the model holds: hidden ones (special options among
  // them) and orphans too.
  DisplayOptionsScope all(kDisplayAll);
  // The keyword is looked up as written first, then with a leading '*' added, so "Duplex" also
  // finds "*Duplex". keyword[0] is safe because eq > 0 guarantees a non-empty keyword.
  PPDXControl* control = controls ? controls->Find(keyword.c_str(), kind, true) : nullptr;
  if (!control && keyword[0] != '*' && controls) control = controls->Find(("*" + keyword).c_str(), kind, true);
  if (!control) {
    problem = "no option with keyword '" + keyword + "'";
    return false;
  }
  if (auto* b = dynamic_cast<PPDXBooleanControl*>(control)) {
    // Boolean values are matched case-sensitively; "true" is refused.
    if (value != "True" && value != "False") {
      problem = "boolean " + keyword + " takes True or False, not '" + value + "'";
      return false;
    }
    b->SetValue(value == "True");
  } else if (auto* p = dynamic_cast<PPDXPopupControl*>(control)) {
    // SetKeywordSelect returns false when the popup has no option of that keyword, and that is
    // reported as unknown.
    if (!p->SetKeywordSelect(value.c_str(), true)) {
      problem = "popup " + keyword + " has no option '" + value + "'";
      return false;
    }
  } else if (auto* f = dynamic_cast<PPDXFloatRangeControl*>(control)) {
    char* end = nullptr;
    // strtof accepts leading blanks and stops at the first character it cannot use. A non-zero
    // *end means trailing text, as in "12abc". An empty value parses as 0 with end at the
    // terminator, which is why it is refused by its own test.
    float number = strtof(value.c_str(), &end);
    if (value.empty() || *end) {
      problem = "range " + keyword + " takes a number, not '" + value + "'";
      return false;
    }
    // The value is set first and then read back, so the note reports what the range actually kept.
    f->SetValue(number);
    note = RangeNote<float>(assignment, number, f->GetValue(), f->MinVal(), f->MaxVal(), f->Increment(), FloatText);
  } else if (auto* r = dynamic_cast<PPDXRangeControl*>(control)) {
    char* end = nullptr;
    // Base 10 only, so "0x10" stops at 'x' and is refused as not a whole number.
    long number = strtol(value.c_str(), &end, 10);
    if (value.empty() || *end) {
      problem = "range " + keyword + " takes a whole number, not '" + value + "'";
      return false;
    }
    r->SetValue(number);
    note = RangeNote<long>(assignment, number, r->GetValue(), r->MinVal(), r->MaxVal(), r->Increment(), LongText);
  } else if (auto* n = dynamic_cast<PPDXJobNote*>(control)) {
    // A job note takes the text as given, with no check.
    n->SetNotes(value.c_str());
  } else if (auto* s = dynamic_cast<PPDXSpecialOption*>(control)) {
    s->SetValue(value.c_str());
  } else {
    // Reached for any control kind not handled above, even though Find located it.
    problem = "option '" + keyword + "' cannot be set";
    return false;
  }
  return true;
}

std::string PostScriptOf(PPDXControl* control) {
  // The first call, with a null buffer, asks for the size. The second call writes into a buffer
  // one byte larger and zero-filled.
  long size = control->PostScript(nullptr);
  if (size <= 0) return std::string();
  std::vector<unsigned char> buffer((size_t)size + 1, 0);
  long written = control->PostScript(buffer.data());
  if (written <= 0) return std::string();
  // At most the announced size is taken, even if the second call reports more.
  if (written > size) written = size;
  return std::string(reinterpret_cast<char*>(buffer.data()), (size_t)written);
}

// Entries hold indices into the model's constraint string table, not texts. A negative option
// index means the rule names the keyword only, and it is written as an empty option. Nothing is
// added without both a forest and the table.
void AddConstraintRecords(ZKIPPD& model, ConstraintForest* forest, const char* kind, json& out) {
  CStringSoup* strings = model.GetConstraintStrings();
  if (!forest || !strings) return;
  for (const ConstraintEntry& entry : forest->Entries()) {
    const ConstraintPair& pair = entry.pair;
    out.push_back({{"kind", kind},
                   {"keyword", Text(strings->Find((long)entry.keyword))},
                   {"option", entry.option >= 0 ? Text(strings->Find((long)entry.option)) : std::string()},
                   {"otherKeyword", Text(strings->Find((long)pair.first))},
                   {"otherOption", pair.second >= 0 ? Text(strings->Find((long)pair.second)) : std::string()}});
  }
}

// nlohmann::json objects keep their keys sorted, so the dumped JSON and the header lines come out
// in alphabetical key order, not in the order they are assigned here.
json DescribeModel(ZKIPPD& model, bool withPostScript) {
  json doc;
  doc["valid"] = model.IsValidPPD();
  doc["errors"] = json::array();
  // Errors are listed in the order the error list's own cursor gives them.
  if (PPDXErrors* errors = model.GetErrors()) {
    for (PPDXErrorObj* e = errors->First(); e; e = errors->Next()) {
      doc["errors"].push_back({{"code", e->Code()},
                               {"keyword", Text(e->Keyword())},
                               {"fatal", e->IsFatal()},
                               {"description", Text(e->Description())}});
    }
  }
  doc["header"] = {{"FormatVersion", OrNull(model.FormatVersion())},
                   {"FileVersion", OrNull(model.FileVersion())},
                   {"PCFileName", OrNull(model.PCFileName())},
                   {"LanguageVersion", OrNull(model.LanguageVersion())},
                   {"LanguageEncoding", OrNull(model.LanguageEncoding())},
                   {"ModelName", OrNull(model.ModelName())},
                   {"ZKFileVersion", OrNull(model.ZKFileVersion())},
                   {"ZKVersion", OrNull(model.ZKVersion())}};

  // The whole layout, with the elements a pane shows only when it asks for
  // them marked: groups without a parent (orphans: the installable options'
  // roll-down, plain groups, groups made for names no control used) and
  // hidden ones.
  doc["groups"] = json::array();
  // Property pages are listed first among the groups, never marked as orphans, and marked hidden
  // when not visible.
  if (PPDXProperties* pages = model.GetProperties()) {
    for (PPDXProperty* page = pages->First(); page; page = pages->Next())
      doc["groups"].push_back({{"keyword", Text(page->Keyword())},
                               {"name", Utf8(page->CFStringUserName())},
                               {"kind", "page"},
                               {"parent", ParentKeyword(page)},
                               {"orphan", false},
                               {"hidden", !page->IsVisible()}});
  }
  if (PPDXGroups* groups = model.GetGroups()) {
    DisplayOptionsScope all(kDisplayAll);
    for (PPDXGroup* group = groups->First(); group; group = groups->Next()) {
      // A group that is a scroll pane is reported as such even if it would also count as a
      // roll-down, because the scroll-pane test comes first.
      const char* kind = IsScrollPane(group) ? "scrollpane" : IsRollDown(group) ? "rolldown" : "group";
      doc["groups"].push_back({{"keyword", Text(group->Keyword())},
                               {"name", Utf8(group->CFStringUserName())},
                               {"kind", kind},
                               {"parent", ParentKeyword(group)},
                               {"orphan", group->GetParent() == nullptr},
                               {"hidden", !group->IsVisible()}});
    }
  }

  doc["controls"] = json::array();
  std::string postscript;
  if (PPDXControls* controls = model.GetControls()) {
    // Controls come in the order of the model's full control list. Null slots are skipped, and the
    // PostScript is concatenated in that same order.
    PointerList& all = controls->AllControls();
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
      // The list stores const void pointers, so each one is cast back to the control it holds.
      auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it));
      if (!control) continue;
      doc["controls"].push_back(DescribeControl(control));
      if (withPostScript) postscript += PostScriptOf(control);
    }
  }

  doc["shortcuts"] = json::array();
  if (PPDXShortcuts* shortcuts = model.GetShortcuts()) {
    // Shortcuts are reported by their popup's keyword only.
    for (PPDXPopupControl* p = shortcuts->First(); p; p = shortcuts->Next())
      doc["shortcuts"].push_back(Text(p->Keyword()));
  }

  doc["constraints"] = json::array();
  // Constraints and requirements share one array, told apart by their kind field.
  AddConstraintRecords(model, model.GetConstraints(), "constraint", doc["constraints"]);
  AddConstraintRecords(model, model.GetRequires(), "requires", doc["constraints"]);

  // The postscript key exists only when asked for; PrintText tests for it with contains.
  if (withPostScript) doc["postscript"] = postscript;
  return doc;
}

// Names are the PPD's translation strings, decoded by its
// *LanguageEncoding; keywords, values and PostScript are its bytes as they
// stand, and what of them is not UTF-8 is written as U+FFFD, so that the
// JSON document (and a quoted text) stays valid whatever the file holds.
std::string Dump(const json& value, int indent = -1) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// Writes the text as a JSON string literal with quotes and escapes, e.g. a"b becomes "a\"b", so
// names with spaces or control characters print unambiguously.
std::string Quote(const std::string& s) { return Dump(json(s)); }

void PrintText(const json& doc, std::ostream& out) {
  out << "valid: " << (doc["valid"].get<bool>() ? "yes" : "no") << "\n";
  out << "header:\n";
  for (auto& [key, value] : doc["header"].items())
    out << "  " << key << ": " << (value.is_null() ? std::string("(none)") : Quote(value.get<std::string>())) << "\n";
  out << "errors: " << doc["errors"].size() << "\n";
  for (auto& e : doc["errors"])
    out << "  " << e["code"].get<int>() << (e["fatal"].get<bool>() ? " fatal" : "") << " "
        << e["keyword"].get<std::string>() << ": " << e["description"].get<std::string>() << "\n";
  out << "layout: " << doc["groups"].size() << "\n";
  for (auto& g : doc["groups"]) {
    out << "  " << g["kind"].get<std::string>() << " " << g["keyword"].get<std::string>() << " "
        << Quote(g["name"].get<std::string>());
    if (!g["parent"].get<std::string>().empty()) out << " in " << g["parent"].get<std::string>();
    if (g["orphan"].get<bool>()) out << " (orphan)";
    if (g["hidden"].get<bool>()) out << " (hidden)";
    out << "\n";
  }
  out << "controls: " << doc["controls"].size() << "\n";
  for (auto& c : doc["controls"]) {
    out << "  " << c["kind"].get<std::string>() << " " << c["keyword"].get<std::string>() << " "
        << Quote(c["name"].get<std::string>());
    if (!c["group"].get<std::string>().empty()) out << " in " << c["group"].get<std::string>();
    out << " = " << Quote(c["value"].get<std::string>()) << " (default " << Quote(c["default"].get<std::string>()) << ")";
    // Only range controls carry minimum, maximum and step, so only they print the bracketed
    // limits.
    if (c.contains("minimum"))
      out << " [" << c["minimum"].get<std::string>() << ".." << c["maximum"].get<std::string>() << " step "
          << c["step"].get<std::string>() << "]";
    out << "\n";
    // Only popups list their options, with "* " in front of each selected one.
    if (c["kind"] == "popup")
      for (auto& o : c["options"])
        out << "    " << (o["selected"].get<bool>() ? "* " : "  ") << o["keyword"].get<std::string>() << " "
            << Quote(o["name"].get<std::string>()) << "\n";
  }
  out << "shortcuts:";
  for (auto& s : doc["shortcuts"]) out << " " << s.get<std::string>();
  out << "\n";
  out << "constraints: " << doc["constraints"].size() << "\n";
  for (auto& r : doc["constraints"])
    out << "  " << r["kind"].get<std::string>() << " " << r["keyword"].get<std::string>() << " "
        << r["option"].get<std::string>() << " -> " << r["otherKeyword"].get<std::string>() << " "
        << r["otherOption"].get<std::string>() << "\n";
  // The PostScript is printed as raw bytes. The U+FFFD replacement happens only when Dump
  // serialises, not here.
  if (doc.contains("postscript")) out << "postscript:\n" << doc["postscript"].get<std::string>();
}

// Opens the parse-error texts that lie next to the program, so that errors
// come with their descriptions. Their reference number, or -1.
SInt16 OpenParseErrorTexts() {
  char self[PATH_MAX];
  // The program's own path comes from the Linux /proc link. readlink does not add a terminator,
  // hence the buffer left one byte short and self[n] = 0.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = 0;
  std::string dir(self);
  // Keeps the folder with its trailing slash. With no slash, rfind's npos plus one wraps to 0, the
  // whole string is erased, and the file is looked for in the current folder.
  dir.erase(dir.rfind('/') + 1);
  std::string path = dir + "ParseErrors.rsrc";
  // The resource file is opened only when readable. Otherwise the parse goes on, with errors
  // lacking their descriptions.
  return access(path.c_str(), R_OK) == 0 ? ZKIOpenResFileAtPath(path.c_str()) : -1;
}

ZKIPPD* ParsePPD(const std::string& path) {
  CFReleaser<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), (CFIndex)path.size(), false));
  // The model is created with kParseAll and retained once here. Each caller balances that with
  // Release.
  ZKIPPD* model = new ZKIPPD(url.get(), kParseAll, nullptr);
  model->Retain();
  return model;
}

// What a file holds when it holds no line for the parser: "empty", "only
// blanks" (spaces, tabs, line ends), or empty text when it holds more.
std::string NothingIn(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char chunk[4096];
  bool any = false;
  // read fails on the last short chunk but still sets gcount, so the loop also handles the file's
  // tail.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // strchr also finds the terminating zero, so without the explicit test a NUL byte would
      // count as a blank. Any other byte means the file has content. A file that cannot be opened
      // reads as empty.
      if (!strchr(" \t\r\n", chunk[i]) || chunk[i] == 0) return std::string();
      any = true;
    }
  }
  return any ? "the file holds only blanks" : "the file is empty";
}

// Empty when the parsed PPD can be used, else why not: "not a usable PPD"
// with the first fatal parse error or, without one, with what the file
// holds when it holds nothing, else with the first error the parse met.
std::string UnusablePPD(ZKIPPD& model, const std::string& path) {
  PPDXErrors* errors = model.GetErrors();
  // Usable only when the parse calls it valid and no error is fatal.
  if (model.IsValidPPD() && !(errors && errors->AnyFatal())) return std::string();
  std::string why = "not a usable PPD";
  auto with = [&why](PPDXErrorObj* e) {
    // An error of the whole file (not a PPD at all) has no keyword.
    std::string keyword = Text(e->Keyword());
    // Worked example: a fatal error of code 12 at *PageSize gives "not a usable PPD (error 12 at
    // *PageSize: DESCRIPTION)". Without a keyword, the " at" part is left out.
    return why + " (error " + std::to_string(e->Code()) + (keyword.empty() ? "" : " at " + keyword) + ": " +
           Text(e->Description()) + ")";
  };
  if (errors)
    for (PPDXErrorObj* e = errors->First(); e; e = errors->Next())
      if (e->IsFatal()) return with(e);
  // Reached only when no error is fatal. An empty or blank-only file is explained by its content
  // before any non-fatal error is used.
  std::string nothing = NothingIn(path);
  if (!nothing.empty()) return why + " (" + nothing + ")";
  if (errors && errors->First()) return with(errors->First());
  return why;
}

struct ModelOptions {
  std::string path;
  std::vector<std::string> sets;
  bool postscript = false, roundtrip = false, asJson = false, help = false;
};

// 0 when parsed, else the exit status of a usage error (the message written).
int ParseModelOptions(const std::vector<std::string>& args, ModelOptions& o, std::ostream& err) {
  // Arguments are read in order. --set takes the next argument or the text after "--set=", and it
  // may repeat. The first word not starting with '-' is the PPD path. A lone "-" counts as an
  // unknown option.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--set") {
      if (i + 1 >= args.size()) {
        err << "pdehost model: --set needs KEYWORD=VALUE\n";
        return 2;
      }
      o.sets.push_back(args[++i]);
    } else if (a.rfind("--set=", 0) == 0) {
      o.sets.push_back(a.substr(6));
    } else if (a == "--postscript") {
      o.postscript = true;
    } else if (a == "--roundtrip") {
      o.roundtrip = true;
    } else if (a == "--json") {
      o.asJson = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
      // --help returns at once, so later arguments go unchecked and no path is needed.
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      err << "pdehost model: unknown option '" << a << "'\n";
      return 2;
    } else if (o.path.empty()) {
      o.path = a;
    } else {
      err << "pdehost model: one PPD file only\n";
      return 2;
    }
  }
  if (o.path.empty()) {
    err << "pdehost model: no PPD file given (pdehost model FILE.ppd)\n";
    return 2;
  }
  return 0;
}

// Whether a line of the file starts with one of the maker's extension
// keywords (*%ZKIGroup, *%ZKIFlags, *%ZKShortcut, ... or *OpenUIZKI).
bool HasMakerKeywords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the first bytes of each line are tested, with CR and LF both ending a line. "*%ZK" covers
  // every *%ZK... keyword. An unreadable file reads as empty and gives false.
  for (size_t at = 0; at < bytes.size();) {
    for (const char* keyword : {"*%ZK", "*OpenUIZKI", "*ZKOpenUI"})
      if (bytes.compare(at, strlen(keyword), keyword) == 0) return true;
    at = bytes.find_first_of("\r\n", at);
    if (at == std::string::npos) break;
    ++at;
  }
  return false;
}

}  // namespace

std::string PPDFileProblem(const std::string& path) {
  std::string problem = "cannot read the PPD '" + path + "': ";
  struct stat st;
  // stat runs first so that a missing file, a folder or a special file gets its own words. errno
  // comes from the call that failed.
  if (stat(path.c_str(), &st) != 0) return problem + strerror(errno);
  if (S_ISDIR(st.st_mode)) return problem + "it is a folder";
  if (!S_ISREG(st.st_mode)) return problem + "it is not a regular file";
  // Opening the file for reading and closing it again checks read permission, which stat alone
  // does not.
  FILE* probe = fopen(path.c_str(), "rb");
  if (!probe) return problem + strerror(errno);
  fclose(probe);
  return std::string();
}

PPDCheck CheckPPDFile(const std::string& path) {
  PPDCheck check;
  // The current resource file is saved and restored around the parse, so opening the error texts
  // does not change which resource file is current for the caller.
  SInt16 saved = CurResFile();
  SInt16 texts = OpenParseErrorTexts();
  ZKIPPD* model = ParsePPD(path);
  check.unusable = UnusablePPD(*model, path);
  check.pcFileName = Text(model->PCFileName());
  model->Release();
  // CloseResFile runs only when the texts really opened. The maker keyword scan then reads the raw
  // file and does not depend on the parse.
  if (texts > 0) CloseResFile(texts);
  UseResFile(saved);
  check.makerKeywords = HasMakerKeywords(path);
  return check;
}

int RunModelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ModelOptions o;
  if (int usage = ParseModelOptions(args, o, err)) return usage;
  if (o.help) {
    out << ModelCommandUsage();
    return 0;
  }
  const std::string& path = o.path;
  const std::vector<std::string>& sets = o.sets;
  const bool postscript = o.postscript, roundtrip = o.roundtrip, asJson = o.asJson;
  // Unreadable paths are refused with status 1 before any parse.
  std::string problem = PPDFileProblem(path);
  if (!problem.empty()) {
    err << "pdehost model: " << problem << "\n";
    return 1;
  }

  OpenParseErrorTexts();
  ZKIPPD* model = ParsePPD(path);

  // An unusable PPD sets status 1 but does not stop the command. The options are still applied and
  // the model is still printed.
  int status = 0;
  std::string unusable = UnusablePPD(*model, path);
  if (!unusable.empty()) {
    err << "pdehost model: " << path << ": " << unusable << "\n";
    status = 1;
  }

  for (const std::string& assignment : sets) {
    std::string problem, note;
    // The first failing --set ends the command with status 2, after releasing the model. Notes
    // from earlier assignments have already been written.
    if (!SetOption(*model, assignment, problem, note)) {
      err << "pdehost model: " << problem << "\n";
      model->Release();
      return 2;
    }
    // A note that a range changed the value is only a warning and leaves the status alone.
    if (!note.empty()) err << "pdehost model: " << note << "\n";
  }

  // The round trip runs only for a usable PPD. The model is saved into a settings store, that
  // store is flattened into a memory stream, and the stream is read into a second store.
  if (roundtrip && status == 0) {
    Settings saved;
    MemoryStream stream;
    if (!model->Save(saved) || saved.Save(&stream) != 0) {
      err << "pdehost model: the model could not be saved\n";
      model->Release();
      return 1;
    }
    Settings restored;
    if (restored.Read(&stream, 0) != 0) {
      err << "pdehost model: the saved model could not be read back\n";
      model->Release();
      return 1;
    }
    // Rebuilt for the PPD just parsed, which is accepted as the parse
    // accepted it: no list of accepted printer names to check against.
    CFReleaser<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), (CFIndex)path.size(), false));
    // The rebuilt model replaces the parsed one, which is released, so everything printed
    // afterwards describes the rebuilt model.
    ZKIPPD* rebuilt = new ZKIPPD(restored, url.get(), nullptr);
    rebuilt->Retain();
    model->Release();
    model = rebuilt;
    // A rebuilt model that fails either check still gets printed, with status 1.
    if (!model->IsValidPPD() || !model->IsValidPrinterName()) {
      err << "pdehost model: the rebuilt model is not valid\n";
      status = 1;
    }
  }

  json doc = DescribeModel(*model, postscript);
  if (asJson)
    out << Dump(doc, 2) << "\n";
  else
    PrintText(doc, out);
  model->Release();
  return status;
}

const char* HostUsage() {
  // CommandUsage relies on this layout: each command's part starts with a line of two spaces, its
  // name and a space, and ends at the next blank line.
  return "usage: pdehost COMMAND [ARGS]\n"
         "\n"
         "Commands:\n"
         "  model FILE.ppd [--set KEYWORD=VALUE ...] [--postscript] [--roundtrip] [--json]\n"
         "      Parse a PPD as a pane does and print the model: header values, parse\n"
         "      errors, property pages, groups, roll-downs and scroll panes, every\n"
         "      control with its value, default and options, shortcuts and constraints.\n"
         "      --set        set an option first: a popup or boolean by option keyword\n"
         "                   (True/False for booleans), a range by number, a job note\n"
         "                   by text, a special option by value (repeatable)\n"
         "      --postscript also print the feature code every control writes\n"
         "      --roundtrip  save the model into a settings store, flatten it, read it\n"
         "                   back, rebuild the model and print the rebuilt one\n"
         "      --json       print one JSON document instead of text\n"
         "      Exit status: 0 done, 1 a missing, unreadable or unusable PPD, 2 bad usage.\n"
         "\n"
         "  run --ppd FILE BUNDLE... [--printer NAME] [--settings FILE] [--home DIR]\n"
         "      [--no-compiled-ppd] [--json] [--ui SCRIPT] [--keep-job-tickets]\n"
         "      Play the print dialog for each pane bundle in turn, in one process, on a\n"
         "      print session whose current printer has the PPD: factory, interface,\n"
         "      Retain, GetAPIVersion, Prologue, Initialize (with a dialog window and a\n"
         "      user pane to embed into), Open, Sync towards the job, GetSummaryText,\n"
         "      Close, Terminate, the Releases. Prints the prologue values, every\n"
         "      entry's result, the summary and the job-ticket file the sync wrote.\n"
         "      --printer    the printer's name (default: the PPD's file name)\n"
         "      --settings   load the print settings from this plist file first and\n"
         "                   write them back at the end (missing: start empty)\n"
         "      --home       the user's home folder for the run: its printer list\n"
         "                   (Library/Preferences/ZKI.TesselPrinter.plist) gives the\n"
         "                   color and printer-information panes their print server's\n"
         "                   address (scripts/demo: a copy of samples/home)\n"
         "      --no-compiled-ppd  leave the compiled-PPD item out of the printer info\n"
         "      --json       print one JSON document instead of text\n"
         "      --ui SCRIPT  after Open, act on the pane's controls as a person would,\n"
         "                   one step a line (every step, and every pane's controls:\n"
         "                   docs/ui-scripts.md); steps after a line 'pane NAME' apply\n"
         "                   only to the bundle of that name (its folder name, in any\n"
         "                   case, with or without .plugin, or its identifier)\n"
         "      --keep-job-tickets  leave the job-ticket files the syncs wrote in /tmp\n"
         "                   (the PostScript the print filter would insert in the\n"
         "                   job); without it the run removes those it made once\n"
         "                   it has shown them\n"
         "      Environment: ZKI_TESSEL_SERVERS names the list of simulated print\n"
         "      servers (docs/server-sdk.md; scripts/demo: samples/tovak-servers.plist);\n"
         "      without it no server answers the panes that ask one.\n"
         "      Exit status: 0 done, 1 a missing or unusable PPD, an unreadable or\n"
         "      unwritable settings file, a failing UI script or a bundle that could\n"
         "      not be played (no such bundle, no factory, ...), 2 bad usage.\n"
         "\n"
         "  --help   this text (COMMAND --help: that command's part)\n";
}

namespace {

// A command's own usage: its part of the host's text, from its line to the
// blank line after it.
std::string CommandUsage(const std::string& command) {
  std::string all = HostUsage();
  // Worked example: for "model", from is the line end before "  model FILE.ppd" and to is the
  // first line end of the blank line after its exit-status line.
  size_t from = all.find("\n  " + command + " ");
  size_t to = all.find("\n\n", from + 1);
  // The text starts after the line end and the two spaces (from + 3) and ends at index to
  // inclusive, so it carries exactly one final line end after "usage: pdehost " and the command's
  // lines.
  return "usage: pdehost " + all.substr(from + 3, to - from - 2);
}

}  // namespace

// The model command's part of HostUsage, cut out by CommandUsage.
std::string ModelCommandUsage() { return CommandUsage("model"); }

// The dialog command is named "run" in the usage text, so that is the name looked up.
std::string DialogCommandUsage() { return CommandUsage("run"); }
