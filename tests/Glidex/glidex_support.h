// Helpers of the image-shift pane tests: PPD texts with the image-shift
// options, parsed models, print sessions and CF values.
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

namespace glidex_test {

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
    char templ[] = "/tmp/zki-glidex-XXXXXX";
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

inline CFURLRef FileURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                 (CFIndex)path.size(), false);
}

// What the image-shift part of a test PPD holds.
struct GlidexPPDOptions {
  std::string group = "TPGlidex";       // group of the four range options
  bool rollDown = true;                 // the group is a roll-down
  bool flag = true;                     // *ZKImageFlag
  std::string flagDefault = "True";
  bool align = true;                    // *ZKImageAlign
  bool unit = true;                     // *ZKImageUnit
  std::string unitDefault = "Points";
  std::string range = "-3600;3600;1;0"; // minimum;maximum;step;default, 1/100 point
  bool ranges = true;                   // the four range options
  std::string extra;                    // more lines before the options
};

inline std::string GlidexPPDText(const GlidexPPDOptions& o) {
  std::string g = o.group;
  std::string t =
      "*PPD-Adobe: \"4.3\"\n"
      "*FormatVersion: \"4.3\"\n"
      "*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n"
      "*PCFileName: \"ZKGLIDEX.PPD\"\n"
      "*ModelName: \"ZKI Glidex Test\"\n"
      "*%ZKIPropPage Job/Job: \"True\"\n"
      "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
      "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
      "*%ZKIGroupName " + g + "/Image Shift: \"True\"\n";
  if (o.rollDown) t += "*%ZKIParent " + g + "/JobOptions: \"True|Rolldown\"\n";
  t += o.extra;
  if (o.flag)
    t += "*%ZKIFlags *ZKImageFlag: \"Command\"\n*%ZKIGroup *ZKImageFlag: " + g +
         "\n*OpenUI *ZKImageFlag/Shift Image: Boolean\n*DefaultZKImageFlag: " + o.flagDefault +
         "\n*ZKImageFlag True/On: \"<</ZKImageShift true>> setpagedevice\"\n"
         "*ZKImageFlag False/Off: \"<</ZKImageShift false>> setpagedevice\"\n*CloseUI: *ZKImageFlag\n";
  if (o.unit)
    t += "*%ZKIFlags *ZKImageUnit: \"Command\"\n*%ZKIGroup *ZKImageUnit: " + g +
         "\n*OpenUI *ZKImageUnit/Units: PickOne\n*DefaultZKImageUnit: " + o.unitDefault +
         "\n*ZKImageUnit MM/Millimetres: \"<</ZKImageUnit 1>> setpagedevice\"\n"
         "*ZKImageUnit Inches/Inches: \"<</ZKImageUnit 2>> setpagedevice\"\n"
         "*ZKImageUnit Points/Points: \"<</ZKImageUnit 3>> setpagedevice\"\n*CloseUI: *ZKImageUnit\n";
  if (o.align)
    t += "*%ZKIFlags *ZKImageAlign: \"Command\"\n*%ZKIGroup *ZKImageAlign: " + g +
         "\n*OpenUI *ZKImageAlign/Align: Boolean\n*DefaultZKImageAlign: False\n"
         "*ZKImageAlign True/On: \"<</ZKImageAlign true>> setpagedevice\"\n"
         "*ZKImageAlign False/Off: \"<</ZKImageAlign false>> setpagedevice\"\n*CloseUI: *ZKImageAlign\n";
  if (o.ranges) {
    for (const char* k : {"ZKImageFrontX", "ZKImageFrontY", "ZKImageBackX", "ZKImageBackY"}) {
      std::string key = k;
      t += "*%ZKIFlags *" + key + ": \"Command\"\n*%ZKIGroup *" + key + ": " + g + "\n*%ZKIRange *" + key +
           "/" + key + ": (" + o.range + ") \"<</" + key + " <*" + key + ">>> setpagedevice\"\n";
    }
  }
  return t;
}

// A model parsed from a PPD text, held by one reference the way the pane
// holds its model.
class TestModel {
 public:
  explicit TestModel(const GlidexPPDOptions& options) : TestModel(GlidexPPDText(options)) {}
  explicit TestModel(const std::string& text) {
    mPath = mDir / "glidex.ppd";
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
  PMTicketRef Ticket(CFStringRef key) const {
    PMTicketRef ticket = nullptr;
    ZKIPMSessionGetTicket(mSession, key, &ticket);
    return ticket;
  }
  PMTicketRef Settings() const { return Ticket(kZKIPMPrintSettingsTicketKey); }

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

// The built Glidex bundle, registered with the platform and made the bundle
// of the plug-in support code (for its strings, nib and pictures).
inline CFBundleRef GlidexBundle() {
  static CFBundleRef bundle = [] {
    std::string path = GLIDEX_BUNDLE_DIR;
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, (const UInt8*)path.c_str(), (CFIndex)path.size(), true));
    CFBundleRef made = CFBundleCreate(kCFAllocatorDefault, url);
    PDEBundle::InitBundle(made);
    return made;
  }();
  PDEBundle::InitBundle(bundle);
  return bundle;
}

}  // namespace glidex_test
