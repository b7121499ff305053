// Helpers the tests of the panes share: parsed models, sessions on a test
// printer, the fragments of a job ticket, the built bundles and waits for a
// worker's server calls. The print dialog a pane or its panel is driven in
// is in zki_pane_dialog_test.h.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PDEBundle.h"
#include "TesselSDK/TesselSimulator.h"
#include "ZKIPPD.h"
#include "zki_test_support.h"

namespace zki_test {

// A session whose printer "Tovak Test" has the PPD at ppdPath; without a
// path, a session with its tickets and no printer.
class TestSession : public Session {
 public:
  explicit TestSession(const std::string& ppdPath = std::string())
      : Session(ppdPath.empty() ? nullptr : "Tovak Test", ppdPath.empty() ? nullptr : ppdPath.c_str(),
                "lpd://127.0.0.1/print") {}
};

// A model parsed from a PPD text, held by one reference the way the pane
// holds its model.
class TestModel {
 public:
  explicit TestModel(const std::string& text) {
    mPath = mDir / "model.ppd";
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

// The built bundle in the folder, registered with the platform on the first
// call and made the bundle of the plug-in support code (for its strings, nib
// and pictures) on every call.
inline CFBundleRef PaneBundle(const std::string& folder) {
  static std::map<std::string, CFBundleRef> opened;
  CFBundleRef& bundle = opened[folder];
  if (!bundle) {
    Owned<CFURLRef> url(FolderURL(folder));
    bundle = CFBundleCreate(kCFAllocatorDefault, url);
  }
  PDEBundle::InitBundle(bundle);
  return bundle;
}

// Waits in real time, running no event, until done() answers true or the
// time passes; answers done()'s last answer. The time is only a bound for a
// failing test, wide enough for a busy machine under the sanitizers.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMilliseconds = 30000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits, running no event, until the simulated servers have seen a call of
// the SDK function (a worker is in it or past it).
inline bool WaitForCall(const char* function, int timeoutMilliseconds = 30000) {
  return WaitUntil([function] { return TesselSimCallCount(function) > 0; }, timeoutMilliseconds);
}

}  // namespace zki_test
