// Helpers of the job-notes pane tests: PPD texts with job notes, range
// fields and special options, parsed models, print sessions with their
// tickets, job tickets and their fragments, and the built bundle.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
#include "JobTicket.h"
#include "PDEBundle.h"
#include "PrintCore/PrintCore.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "zki_test_support.h"

namespace notavo_test {

using namespace zki_test;

// The header of a test PPD (printer ZKNOTAVO.PPD, accepted by the bundle)
// with the job-notes roll-down, followed by the given lines.
inline std::string PPDText(std::string const& body, std::string const& pcFileName = "ZKNOTAVO.PPD") {
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"" +
         pcFileName +
         "\"\n"
         "*ModelName: \"ZKI Notavo Test\"\n"
         "*%ZKIPropPage Job/Job: \"True\"\n"
         "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
         "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
         "*%ZKIGroupName TPZKNotes/Job Notes: \"True\"\n"
         "*%ZKIParent TPZKNotes/JobOptions: \"True|Rolldown\"\n" +
         body;
}

// A grouped job note: its keyword (with '*'), title, length and attribute
// words, and an optional PostScript template.
inline std::string Note(std::string const& keyword, std::string const& title, std::string const& limits,
                        std::string const& templ = std::string()) {
  std::string t = "*%ZKIFlags " + keyword + ": \"MacNTV\"\n*%ZKIGroup " + keyword + ": TPZKNotes\n*%ZKIJobNote " +
                  keyword + "/" + title + ": " + limits + "\n";
  if (!templ.empty()) t += "*%" + keyword.substr(1) + ": \"" + templ + "\"\n";
  return t;
}

// A range option: keyword (with '*'), title, "min;max;step;default",
// template, and the flag words.
inline std::string Range(std::string const& keyword, std::string const& title, std::string const& values,
                         std::string const& templ, std::string const& flags = "Command") {
  return "*%ZKIFlags " + keyword + ": \"" + flags + "\"\n*%ZKIGroup " + keyword + ": TPZKNotes\n*%ZKIRange " +
         keyword + "/" + title + ": (" + values + ") \"" + templ + "\"\n";
}

inline std::string Special(std::string const& keyword, std::string const& value) {
  return "*%ZKISpecialOption " + keyword + ": " + value + "\n";
}

// A model parsed from a PPD text, held by one reference.
class TestModel {
 public:
  explicit TestModel(std::string const& text) {
    mPath = mDir / "model.ppd";
    WriteFile(mPath, text);
    Owned<CFURLRef> url(FileURL(mPath));
    mModel = new ZKIPPD(url.get(), kParseAll, nullptr);
    mModel->Retain();
  }
  ~TestModel() {
    if (mModel) mModel->Release();
  }
  TestModel(TestModel const&) = delete;
  TestModel& operator=(TestModel const&) = delete;
  ZKIPPD* get() const { return mModel; }
  ZKIPPD* operator->() const { return mModel; }
  std::string const& path() const { return mPath; }

 private:
  TempDir mDir;
  std::string mPath;
  ZKIPPD* mModel = nullptr;
};

// A fragment of a job ticket.
struct Fragment {
  SInt32 site;
  std::string bytes;
  bool operator==(Fragment const& o) const { return site == o.site && bytes == o.bytes; }
};
inline std::ostream& operator<<(std::ostream& out, Fragment const& f) {
  return out << "{" << f.site << ", \"" << f.bytes << "\"}";
}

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

inline std::vector<Fragment> JobTicketFileFragments(std::string const& path) {
  std::string xml = ReadFile(path);
  Owned<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)xml.data(), (CFIndex)xml.size()));
  Owned<CFPropertyListRef> list(
      CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr));
  if (!list.get() || CFGetTypeID(list.get()) != CFArrayGetTypeID()) return {};
  return FragmentsOf((CFArrayRef)list.get());
}

// A print session whose printer has the PPD at path, with its tickets, the
// compiled-PPD item (unless compiled is false) and portrait orientation.
class PrinterSession : public Session {
 public:
  explicit PrinterSession(std::string const& ppdPath, bool compiled = true)
      : Session("Tovak Notes", ppdPath.c_str(), "lpd://127.0.0.1/print") {
    if (compiled)
      PMTicketSetItem(Info(), CFSTR("test"), CFSTR("com.apple.print.Statra.PMCompiledPPD"), kCFBooleanTrue, false);
    SetOrientation(1);
  }
  void SetOrientation(SInt32 orientation) {
    Owned<CFNumberRef> n(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &orientation));
    PMTicketSetCFNumber(Ticket(kZKIPMPageFormatTicketKey), CFSTR("test"),
                        CFSTR("com.apple.print.PageFormat.PMOrientation"), n, false);
  }
  void SetLayout(SInt32 rows, SInt32 columns) {
    Owned<CFNumberRef> r(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &rows));
    Owned<CFNumberRef> c(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &columns));
    PMTicketSetCFNumber(Settings(), CFSTR("test"), CFSTR("com.apple.print.PrintSettings.PMLayoutRows"), r, false);
    PMTicketSetCFNumber(Settings(), CFSTR("test"), CFSTR("com.apple.print.PrintSettings.PMLayoutColumns"), c,
                        false);
  }
};

// The built bundle, registered with the platform on the first call and
// made the plug-in's bundle (for its strings) on every call.
inline CFBundleRef NotavoBundle() {
  static CFBundleRef bundle = nullptr;
  if (!bundle) {
    Owned<CFURLRef> url(FolderURL(NOTAVO_BUNDLE_DIR));
    bundle = CFBundleCreate(kCFAllocatorDefault, url);
  }
  PDEBundle::InitBundle(bundle);
  return bundle;
}

// The localized text of the key in the bundle's default table.
inline std::string Localized(char const* key) {
  Owned<CFStringRef> k(Str(key));
  Owned<CFStringRef> s(PDEBundle::GetLocalizedCFString(k, NotavoBundle()));
  return Text(s);
}

}  // namespace notavo_test
