// Helpers of the booklet pane tests: PPD texts with booklet options, parsed
// models, print sessions, a bundle with the pane's strings and CF values.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreFoundation/CoreFoundation.h"
#include "PrintCore/PrintCore.h"
#include "PDEBundle.h"
#include "ZKIPPD.h"

namespace foldana_test {

// A CF object released at the end of the scope.
template <typename T>
class Owned {
 public:
  explicit Owned(T ref = nullptr) : mRef(ref) {}
  ~Owned() {
    if (mRef) CFRelease(mRef);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T get() const { return mRef; }
  operator T() const { return mRef; }
  void reset(T ref) {
    if (mRef) CFRelease(mRef);
    mRef = ref;
  }

 private:
  T mRef;
};

inline CFStringRef Str(const std::string& text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

inline std::string Text(CFStringRef string) {
  if (!string) return "<null>";
  std::vector<char> buffer((size_t)CFStringGetLength(string) * 4 + 1);
  if (!CFStringGetCString(string, buffer.data(), (CFIndex)buffer.size(), kCFStringEncodingUTF8)) return "<bad>";
  return buffer.data();
}

inline std::string Bytes(CFDataRef data) {
  if (!data) return "<null>";
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), (size_t)CFDataGetLength(data));
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char templ[] = "/tmp/zki-foldana-XXXXXX";
    char* made = mkdtemp(templ);
    mPath = made ? made : "";
  }
  ~TempDir() {
    if (!mPath.empty())
      nftw(mPath.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

inline CFURLRef FileURL(const std::string& path, bool directory = false) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), directory);
}

// The head of every test PPD: a property page with a scroll pane, and the
// paper-source roll-down the item lists read.
inline std::string PPDHead(const std::string& pcFileName = "ZKFOLDNA.PPD") {
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"" + pcFileName + "\"\n"
         "*ModelName: \"ZKI Foldana Test\"\n"
         "*%ZKIPropPage Job/Job: \"True\"\n"
         "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
         "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
         "*%ZKIGroupName TPPaperSource/Paper Source: \"True\"\n"
         "*%ZKIParent TPPaperSource/JobOptions: \"True|Rolldown\"\n"
         "*%ZKIGroupName TPBooklet/Booklet: \"True\"\n"
         "*%ZKIParent TPBooklet/JobOptions: \"True|Rolldown\"\n";
}

// A range option (minimum;maximum;step;default) in a group, with flags.
inline std::string RangeOption(const std::string& keyword, const std::string& name, const std::string& range,
                               const std::string& flags = "Command", const std::string& group = "TPBooklet") {
  return "*%ZKIFlags *" + keyword + ": \"" + flags + "\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*%ZKIRange *" +
         keyword + "/" + name + ": (" + range + ") \"<</" + keyword + " <*" + keyword + ">>> setpagedevice\"\n";
}

// A pick-one option with "keyword/name" choices; the first is the default
// unless one is given.
inline std::string PopupOption(const std::string& keyword, const std::string& name,
                               const std::vector<std::string>& choices, const std::string& group,
                               std::string defaultChoice = std::string()) {
  std::string t = "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*OpenUI *" +
                  keyword + "/" + name + ": PickOne\n";
  if (defaultChoice.empty()) defaultChoice = choices.front().substr(0, choices.front().find('/'));
  t += "*Default" + keyword + ": " + defaultChoice + "\n";
  for (const std::string& c : choices) {
    std::string option = c.substr(0, c.find('/'));
    t += "*" + keyword + " " + c + ": \"<</" + keyword + " (" + option + ")>> setpagedevice\"\n";
  }
  return t + "*CloseUI: *" + keyword + "\n";
}

inline std::string BooleanOption(const std::string& keyword, const std::string& name, const std::string& group,
                                 const std::string& defaultValue = "False") {
  return "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*OpenUI *" + keyword +
         "/" + name + ": Boolean\n*Default" + keyword + ": " + defaultValue + "\n*" + keyword +
         " True/Yes: \"<</" + keyword + " true>> setpagedevice\"\n*" + keyword + " False/No: \"<</" + keyword +
         " false>> setpagedevice\"\n*CloseUI: *" + keyword + "\n";
}

inline std::string JobNoteOption(const std::string& keyword, const std::string& group) {
  return "*%ZKIFlags *" + keyword + ": \"MacNTV\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*%ZKIJobNote *" +
         keyword + "/Notes: 32|Alpha|Numeric|Space\n*%" + keyword + ": \"(<*" + keyword + ">) ZKNote\"\n";
}

// The booklet margin option, 0 to 50 mm in steps of 1, default 10.
inline std::string MarginOption(const std::string& range = "0;50;1;10") {
  return RangeOption("ZKBookMargin", "Booklet Margin", range);
}

// The units popup; its default proposes the units.
inline std::string UnitOption(const std::string& defaultChoice) {
  return PopupOption("ZKImageUnit", "Units", {"MM/Millimetres", "Inches/Inches", "Points/Points"}, "TPBooklet",
                     defaultChoice);
}

// A model parsed from a PPD text, held by one reference the way the pane
// holds its model.
class TestModel {
 public:
  explicit TestModel(const std::string& text) {
    mPath = mDir / "foldana.ppd";
    WriteFile(mPath, text);
    Owned<CFURLRef> url(FileURL(mPath));
    mModel = new ZKIPPD(url.get(), kParseAll, nullptr);
    mModel->Retain();
  }
  ~TestModel() { Drop(); }
  TestModel(const TestModel&) = delete;
  TestModel& operator=(const TestModel&) = delete;
  // Gives up this reference (the model goes when nothing else holds it).
  void Drop() {
    if (mModel) mModel->Release();
    mModel = nullptr;
  }
  ZKIPPD& operator*() const { return *mModel; }
  ZKIPPD* operator->() const { return mModel; }
  ZKIPPD* get() const { return mModel; }
  const std::string& path() const { return mPath; }

 private:
  TempDir mDir;
  std::string mPath;
  ZKIPPD* mModel = nullptr;
};

// A print session with its three tickets and, when given, a printer with
// the PPD.
class TestSession {
 public:
  explicit TestSession(const std::string& ppdPath = std::string()) {
    PMCreateSession(&mSession);
    if (!ppdPath.empty()) {
      Owned<CFStringRef> name(Str("Tovak Test"));
      ZKIPMSessionSetCurrentPrinter(mSession, name, ppdPath.c_str(), "lpd://127.0.0.1/print");
    }
    ZKIPMSessionCreateTickets(mSession);
  }
  ~TestSession() {
    if (mSession) PMRelease(mSession);
  }
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;
  PMPrintSession get() const { return mSession; }
  operator PMPrintSession() const { return mSession; }

 private:
  PMPrintSession mSession = nullptr;
};

// The fragments of a job ticket as (site, bytes) pairs.
struct Fragment {
  SInt32 site;
  std::string bytes;
};

inline std::vector<Fragment> FragmentsOf(CFArrayRef list) {
  std::vector<Fragment> out;
  if (!list) return out;
  for (CFIndex i = 0; i + 1 < CFArrayGetCount(list); i += 2) {
    SInt32 site = 0;
    CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(list, i), kCFNumberSInt32Type, &site);
    out.push_back({site, Bytes((CFDataRef)CFArrayGetValueAtIndex(list, i + 1))});
  }
  return out;
}

// The built Foldana bundle, registered with the platform and made the
// bundle of the plug-in support code (for its strings and nib).
inline CFBundleRef FoldanaBundle() {
  static CFBundleRef bundle = [] {
    Owned<CFURLRef> url(FileURL(FOLDANA_BUNDLE_DIR, true));
    return CFBundleCreate(kCFAllocatorDefault, url);
  }();
  PDEBundle::InitBundle(bundle);
  return bundle;
}

}  // namespace foldana_test
