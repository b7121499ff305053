// Helpers of the control tests: CF values, PostScript as text, settings
// stores, and PPD texts written to temporary files and parsed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "PPDXControl.h"
#include "PPDXErrors.h"
#include "PointerList.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "zki_test_support.h"

namespace controls_test {

// A CFString made from UTF-8 text, released at the end of the scope.
class CF {
 public:
  explicit CF(const char* text)
      : mRef(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8)) {}
  explicit CF(CFStringRef adopted) : mRef(adopted) {}
  ~CF() {
    if (mRef) CFRelease(mRef);
  }
  CF(const CF&) = delete;
  CF& operator=(const CF&) = delete;
  CFStringRef get() const { return mRef; }
  operator CFStringRef() const { return mRef; }

 private:
  CFStringRef mRef;
};

// The text of a CFString in UTF-8, and that of a new one, released.
using zki_test::Take;
using zki_test::Text;

// Runs the two-pass PostScript protocol and returns the bytes written; a
// size query that disagrees with the bytes written shows as "<size>".
inline std::string PostScriptOf(PPDXControl* control) {
  long size = control->PostScript(nullptr);
  if (size <= 0) return "";
  std::vector<unsigned char> buffer((size_t)size + 8, 0xEE);
  long written = control->PostScript(buffer.data());
  if (written != size || buffer[(size_t)size] != 0xEE) return "<size>";
  return std::string((const char*)buffer.data(), (size_t)size);
}

// A malloc'd copy of the text (for code handed to a control).
inline unsigned char* Code(const std::string& text, long* length = nullptr) {
  unsigned char* bytes = (unsigned char*)malloc(text.size() + 1);
  memcpy(bytes, text.data(), text.size() + 1);
  if (length) *length = (long)text.size();
  return bytes;
}

// A list of new CString flag words.
inline void Flags(PointerList& list, std::initializer_list<const char*> words) {
  for (const char* w : words) list.PushBack(new CString(w));
}

inline std::string Str(const char* text) { return text ? text : "<null>"; }

// A temporary folder holding PPD texts written by a test.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zki-controls-XXXXXX";
    char* made = mkdtemp(pattern);
    mPath = made ? made : "/tmp";
  }
  ~TempDir() {
    for (const auto& f : mFiles) unlink(f.c_str());
    rmdir(mPath.c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = mPath + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
    mFiles.push_back(path);
    return path;
  }

 private:
  std::string mPath;
  std::vector<std::string> mFiles;
};

inline std::string DataPath(const std::string& name) {
  return std::string(ZKI_TEST_DATA_DIR) + "/PPDObjects/data/controls/" + name;
}

struct ModelDeleter {
  void operator()(ZKIPPD* model) const { delete model; }
};
typedef std::unique_ptr<ZKIPPD, ModelDeleter> Model;

inline Model ParsePath(const std::string& path, _PARSE_OPTIONS_ options = kParseAll) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                         (CFIndex)path.size(), false);
  Model model(new ZKIPPD(url, options, nullptr));
  if (url) CFRelease(url);
  return model;
}

// The head every inline PPD starts with: the first line, the language
// lines and a page, scroll pane and roll-down "Notes" to put controls in.
inline std::string Head() {
  return "*PPD-Adobe: \"4.3\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*%ZKIPropPage Page/Page One: \"True\"\n"
         "*%ZKIGroupName Pane/The Pane: \"True\"\n"
         "*%ZKIGroupName Notes/Job Notes: \"True\"\n"
         "*%ZKIGroupName Plain/Plain Group: \"True\"\n"
         "*%ZKIParent Pane: Page: \"True|Scrollpane\"\n"
         "*%ZKIParent Notes: Pane: \"True|Rolldown\"\n";
}

// Writes a PPD text to a temporary file and parses it.
class Inline {
 public:
  explicit Inline(const std::string& text, _PARSE_OPTIONS_ options = kParseAll) {
    mModel = ParsePath(mDir.Write("inline.ppd", text), options);
  }
  ZKIPPD* operator->() const { return mModel.get(); }
  ZKIPPD* get() const { return mModel.get(); }

 private:
  TempDir mDir;
  Model mModel;
};

// "code:keyword" of an error as Errors lists it, with "!" when it is fatal.
inline std::string ErrorText(PPDXErrorCode code, const std::string& keyword = "", bool fatal = false) {
  return std::to_string(code) + ":" + keyword + (fatal ? "!" : "");
}

// "code:keyword" of every recorded error, in order.
inline std::vector<std::string> Errors(ZKIPPD* model) {
  std::vector<std::string> out;
  PPDXErrors* errors = model ? model->GetErrors() : nullptr;
  if (!errors) return out;
  for (PPDXErrorObj* e = errors->First(); e; e = errors->Next())
    out.push_back(std::to_string(e->Code()) + ":" + (e->Keyword() ? e->Keyword() : "") +
                  (e->IsFatal() ? "!" : ""));
  return out;
}

}  // namespace controls_test
