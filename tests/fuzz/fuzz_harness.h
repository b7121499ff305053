// What the fuzz targets do with one input, shared with the regression test
// that replays the seed corpus and every input that once crashed:
//   ParseInput    the bytes are a PPD file: parse it as a pane does, walk
//                 and use the model, save it, flatten, read back, rebuild.
//   RebuildInput  the bytes are a flattened settings store: read it and
//                 rebuild a model from it, walk and use it, save it again.
// Nothing here checks results: the model must simply never crash, leak or
// read out of bounds, whatever the bytes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zki_test_support.h"
#include "CoreFoundation/CoreFoundation.h"

#include "MemoryStream.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXProperties.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXJobNote.h"
#include "Controls/PPDXPopupControl.h"
#include "Controls/PPDXRangeControl.h"
#include "Controls/PPDXSpecialOption.h"

namespace zki_fuzz {

using ::MemoryStream;

// *PCFileName of the PPD the rebuild target checks the printer against.
inline const char* AcceptedName() { return "FUZZ0001.PPD"; }


// Holds a Core Foundation object and releases it.
template <class T>
using CFHold = zki_test::Owned<T>;

// A private scratch folder for the files an input is written to; removed
// with what it holds when the process ends normally.
class Scratch {
 public:
  Scratch() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zkifuzz.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) fDir = buffer.data();
  }
  ~Scratch() {
    for (const std::string& f : fFiles) unlink(f.c_str());
    if (!fDir.empty()) rmdir(fDir.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Writes the bytes as the file `name` and returns its path ("" on failure).
  std::string Write(const char* name, const uint8_t* data, size_t size) {
    if (fDir.empty()) return std::string();
    std::string path = fDir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return std::string();
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    bool known = false;
    for (const std::string& p : fFiles) known = known || p == path;
    if (!known) fFiles.push_back(path);
    return ok ? path : std::string();
  }

 private:
  std::string fDir;
  std::vector<std::string> fFiles;
};

inline CFURLRef MakeURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                 reinterpret_cast<const UInt8*>(path.c_str()),
                                                 (CFIndex)path.size(), false);
}

// A one-name array of accepted printers, or null (accept every printer).
inline CFArrayRef MakeNames(const char* name) {
  if (!name) return nullptr;
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
  if (!s) return nullptr;
  const void* values[1] = {s};
  CFArrayRef names = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
  CFRelease(s);
  return names;
}

// Touches what an element hands out, its parent's included: a parent link
// that outlived its parent shows up here under the address sanitizer.
inline size_t TouchElement(PPDXElement* e) {
  size_t n = 0;
  if (!e) return n;
  if (const char* k = e->Keyword()) n += strlen(k);
  if (const char* u = e->UserName()) n += strlen(u);
  if (CFStringRef name = e->CFStringUserName()) n += (size_t)CFStringGetLength(name);
  n += e->IsVisible() ? 1 : 0;
  if (PPDXElement* parent = e->GetParent())
    if (const char* k = parent->Keyword()) n += strlen(k);
  return n;
}

// The control's PostScript into a buffer of exactly the announced size.
inline size_t TouchPostScript(PPDXControl* control) {
  long size = control->PostScript(nullptr);
  if (size <= 0 || size > (1L << 24)) return 0;
  std::vector<unsigned char> buffer((size_t)size);
  long written = control->PostScript(buffer.data());
  return written > 0 ? (size_t)written : 0;
}

inline void TouchConstraints(ZKIPPD& model, PPDXControl* control, long value) {
  SharedConstraintRec* records = nullptr;
  model.GetConstraintList(control, value, &records);
  ZKIPPD::ReleaseConstraintList(records);
  model.GetRequiresList(control, &records);
  ZKIPPD::ReleaseRequiresList(records);
}

// Sets values a user could give and reads back the code each one writes.
inline void TouchControl(ZKIPPD& model, PPDXControl* control) {
  TouchElement(control);
  TouchPostScript(control);
  if (CFStringRef value = control->GetCurrentControlValueString()) {
    control->SetCurrentControlWithCFString(value);
    CFRelease(value);
  }
  if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
    long count = 0;
    for (_PopupItem* item = popup->FirstItem(); item && count < 4096; item = popup->NextItem()) ++count;
    for (long i = 0; i <= count + 1; ++i) TouchConstraints(model, control, i);
    if (count > 0) {
      popup->SetValue(count);
      TouchPostScript(control);
    }
    popup->SetValue(count + 1);
    popup->SetKeywordSelect("", true);
  } else if (auto* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
    TouchConstraints(model, control, 0);
    TouchConstraints(model, control, 1);
    boolean->SetValue(!boolean->IsTrue());
    TouchPostScript(control);
  } else if (auto* range = dynamic_cast<PPDXRangeControl*>(control)) {
    TouchConstraints(model, control, 0);
    // Just outside the range, computed wide so that extreme bounds do not overflow.
    range->SetValue((long)range->MaxVal() + 1);
    TouchPostScript(control);
    range->SetValue((long)range->MinVal() - 1);
  } else if (auto* note = dynamic_cast<PPDXJobNote*>(control)) {
    TouchConstraints(model, control, 0);
    note->SetNotes("a (note)\\ with\r\nbreaks");
    TouchPostScript(control);
  } else if (auto* special = dynamic_cast<PPDXSpecialOption*>(control)) {
    special->SetValue("v");
  }
  TouchPostScript(control);
  control->ResetToDefaultValue();
  TouchPostScript(control);
}

// Walks everything the model holds, as the panes and the host do.
inline void Exercise(ZKIPPD& model) {
  DisplayOptionsScope all(kDisplayAll);
  if (PPDXErrors* errors = model.GetErrors())
    for (PPDXErrorObj* e = errors->First(); e; e = errors->Next()) {
      if (const char* k = e->Keyword()) (void)strlen(k);
      if (const char* d = e->Description()) (void)strlen(d);
    }
  if (PPDXProperties* pages = model.GetProperties())
    for (PPDXProperty* page = pages->First(); page; page = pages->Next()) {
      TouchElement(page);
      TouchElement(page->GetScrollDown());
    }
  if (PPDXGroups* groups = model.GetGroups())
    for (PPDXGroup* group = groups->First(); group; group = groups->Next()) {
      TouchElement(group);
      if (auto* pane = dynamic_cast<PPDXScrollPane*>(group)) {
        if (PPDXGroups* rolls = pane->RollDowns()) {
          PointerList& members = rolls->AllGroups();
          for (PointerListItr it = members.Begin(); it != members.End(); ++it)
            TouchElement(static_cast<PPDXGroup*>(const_cast<void*>(*it)));
        }
      } else if (auto* roll = dynamic_cast<PPDXRollDown*>(group)) {
        if (PPDXControls* controls = roll->Controls()) {
          PointerList& members = controls->AllControls();
          for (PointerListItr it = members.Begin(); it != members.End(); ++it)
            TouchElement(static_cast<PPDXControl*>(const_cast<void*>(*it)));
        }
      }
    }
  if (PPDXControls* controls = model.GetControls()) {
    PointerList& all = controls->AllControls();
    for (PointerListItr it = all.Begin(); it != all.End(); ++it)
      if (auto* control = static_cast<PPDXControl*>(const_cast<void*>(*it))) TouchControl(model, control);
    controls->Recount();
    (void)controls->ControlCount();
  }
  if (PPDXShortcuts* shortcuts = model.GetShortcuts())
    for (PPDXPopupControl* p = shortcuts->First(); p; p = shortcuts->Next()) TouchElement(p);
}

// Saves the model, flattens the store, reads it back and rebuilds a model
// from it (accepting `accepted`, or every printer when null), which is then
// walked and saved again.
inline void RoundTrip(ZKIPPD& model, CFURLRef url, const char* accepted) {
  Settings saved;
  model.Save(saved);
  MemoryStream flat;
  saved.Save(&flat);
  MemoryStream in(flat.bytes().data(), flat.bytes().size());
  Settings back;
  back.Read(&in, 0);
  CFHold<CFArrayRef> names(MakeNames(accepted));
  ZKIPPD rebuilt(back, url, names.get());
  Exercise(rebuilt);
  Settings again;
  rebuilt.Save(again);
}

// One PPD input: parsed as the panes parse (orphans and hidden elements
// kept), used, saved and rebuilt while the first model still lives; then
// parsed once more with no parse options.
inline void ParseInput(Scratch& scratch, const uint8_t* data, size_t size) {
  std::string path = scratch.Write("input.ppd", data, size);
  if (path.empty()) return;
  CFHold<CFURLRef> url(MakeURL(path));
  {
    ZKIPPD model(url.get(), kParseAll, nullptr);
    Exercise(model);
    RoundTrip(model, url.get(), model.PCFileName());
  }
  ZKIPPD plain(url.get(), 0, nullptr);
  Exercise(plain);
}

// The PPD the rebuild target's models point at: a printer it accepts.
inline std::string ReferencePPD(Scratch& scratch) {
  std::string text = std::string(
      "*PPD-Adobe: \"4.3\"\n"
      "*FormatVersion: \"4.3\"\n"
      "*PCFileName: \"") + AcceptedName() + "\"\n"
      "*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n";
  return scratch.Write("reference.ppd", reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One settings input: read as a flattened store and rebuilt into a model
// for the reference printer, used, then saved, flattened and rebuilt again.
inline void RebuildInput(Scratch& scratch, const std::string& referencePath, const uint8_t* data,
                         size_t size) {
  MemoryStream in(data, size);
  Settings store;
  store.Read(&in, 0);
  CFHold<CFURLRef> url(MakeURL(referencePath));
  CFHold<CFArrayRef> names(MakeNames(AcceptedName()));
  ZKIPPD model(store, url.get(), names.get());
  Exercise(model);
  RoundTrip(model, url.get(), AcceptedName());
  (void)scratch;
}

}  // namespace zki_fuzz
