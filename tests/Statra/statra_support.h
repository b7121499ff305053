// Shared set-up of the Statra tests: the simulated servers of
// data/servers.plist, a home folder of the test's own (for the user's
// printer list), the built bundle, PPD texts of accepted printers, and a
// print dialog with the pane's panel in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CarbonCore/Misc.h"
#include "HIToolbox/ZKITestDriver.h"
#include "ProjectPDE.h"
#include "PropertyListFile.h"
#include "StatraIdentity.h"
#include "StatraThread.h"
#include "TesselSDK/TesselSimulator.h"
#include "UI_Panel.h"
#include "UI_Statra.h"
#include "zki_debug_lines.h"
#include "zki_pane_dialog_test.h"
#include "zki_pane_test_support.h"

namespace statra_test {

using namespace zki_test;

inline std::string DataPath(const std::string& name) { return std::string(ZKI_TEST_DATA_DIR) + "/Statra/data/" + name; }

inline std::string SamplePPD() { return ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd"); }

// The sample PPD as the Statra test printer, with special option lines.
inline std::string StatraPPD(const std::string& extraLines = std::string()) {
  std::string text = SamplePPD();
  std::string::size_type at = text.find("ZKTOVAK1.PPD");
  if (at != std::string::npos) text.replace(at, 12, "ZKSTATRA.PPD");
  return text + "\n" + extraLines;
}

inline std::string RefusedPPD() {
  std::string text = SamplePPD();
  std::string::size_type at = text.find("ZKTOVAK1.PPD");
  if (at != std::string::npos) text.replace(at, 12, "OTHER123.PPD");
  return text;
}

const char kHideToner[] = "*%ZKISpecialOption *ZKConsumableHideToner: True\n";
const char kBinPaperLevel[] = "*%ZKISpecialOption *ZKConsumableBinPaperLevel: True\n";

// Writes the user's printer list: printer name -> server address.
inline void StorePrinterAddress(const char* printer, const char* address) {
  ZKITesselPrinterPList list;
  Owned<CFStringRef> name(Str(printer));
  Owned<CFStringRef> server(Str(address));
  ASSERT_TRUE(list.Add(name, server, false));
  ASSERT_TRUE(list.Save());
}

// Every test: the fixture's servers, short time-outs, its own home folder
// and the bundle.
class StatraEnvironment {
 public:
  StatraEnvironment() {
    const char* home = getenv("HOME");
    if (home) mOldHome = home;
    setenv("HOME", mHome.path().c_str(), 1);
    setenv("ZKI_TESSEL_SERVERS", DataPath("servers.plist").c_str(), 1);
    setenv("ZKI_TESSEL_TIMEOUT_MS", "100", 1);
    PaneBundle(STATRA_BUNDLE_DIR);
    ZKIResetSysBeepCount();
  }
  ~StatraEnvironment() {
    if (!mOldHome.empty()) setenv("HOME", mOldHome.c_str(), 1);
  }
  const TempDir& home() const { return mHome; }

 private:
  TempDir mHome;
  std::string mOldHome;
};

// The progress events posted to a window, as their attributes and codes,
// in order (seen before the pane's own handler, which still gets them).
class ProgressRecorder {
 public:
  explicit ProgressRecorder(WindowRef window) {
    mProc = NewEventHandlerUPP(&ProgressRecorder::Record);
    EventTypeSpec spec = {kStatraEventClass, kStatraEventKind};
    InstallEventHandler(GetWindowEventTarget(window), mProc, 1, &spec, this, &mRef);
  }
  ~ProgressRecorder() {
    if (mRef) RemoveEventHandler(mRef);
    DisposeEventHandlerUPP(mProc);
  }
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;

  struct Event {
    UInt32 attributes;
    UInt32 code;
    UInt32 error;
    bool hasError;
  };
  std::vector<Event> events;

 private:
  static OSStatus Record(EventHandlerCallRef, EventRef event, void* self) {
    HICommand command = {};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr, &command);
    Event e = {command.attributes, 0, 0, false};
    GetEventParameter(event, kStatraCodeParam, typeUInt32, nullptr, sizeof(e.code), nullptr, &e.code);
    e.hasError = GetEventParameter(event, kStatraErrorParam, typeUInt32, nullptr, sizeof(e.error), nullptr,
                                   &e.error) == noErr;
    static_cast<ProgressRecorder*>(self)->events.push_back(e);
    return eventNotHandledErr;
  }
  EventHandlerUPP mProc = nullptr;
  EventHandlerRef mRef = nullptr;
};

inline size_t CommandCount(UInt32 command) {
  size_t n = 0;
  for (const ZKICommandRecord& r : ZKICommandLog())
    if (r.commandID == command) ++n;
  return n;
}

// Runs events until the n-th 'ZKFe' was processed.
inline bool WaitForFetches(size_t n, UInt32 timeoutMs = 10000) {
  return ZKIRunEventsUntil([n] { return CommandCount(kStatraFetchDoneCommand) >= n; }, timeoutMs);
}

// A print dialog with the Statra panel built in its user pane on a data
// object of a session whose printer ("Tovak Test") has the PPD.
class StatraPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.reset(new StatraEnvironment);
    // The dialog gives the pane its size, 525 x 314.
    MakeDialogWindow(Rect{100, 100, 450, 700}, Rect{10, 20, 324, 545}, &window, &userPane);
    ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(PaneBundle(STATRA_BUNDLE_DIR), kStatraIdentity.nibName, &nib));
  }
  void TearDown() override {
    panel.reset();
    data.reset();
    model.reset();
    session.reset();
    if (nib) DisposeNibReference(nib);
    ZKIResetToolbox();
    env.reset();
  }
  // The data object and the panel; the printer's address, when given, is
  // stored first.
  void Build(const std::string& ppdText, const char* address) {
    if (address) StorePrinterAddress("Tovak Test", address);
    ppdPath = dir / "printer.ppd";
    WriteFile(ppdPath, ppdText);
    session.reset(new TestSession(ppdPath));
    model.reset(new TestModel(ppdText));
    data.reset(new PDEData(session->get(), model->get(), nullptr));
    ASSERT_TRUE(data->Valid());
    panel.reset(new UI_Panel(nib, userPane, data.get()));
    ASSERT_TRUE(panel->Statra());
    ShowControl(userPane);
    ShowWindow(window);
  }
  // Shows the panel and waits for the query it starts.
  void ShowAndWait() {
    ZKIClearCommandLog();
    panel->Show();
    ASSERT_TRUE(WaitForFetches(1));
  }
  ControlRef Control(OSType signature, SInt32 id) { return ZKIFindControl(window, signature, id); }
  // Whether the toolbox's listing marks the control's text cut.
  bool ListedCut(ControlRef control) {
    ControlID id = {0, 0};
    GetControlID(control, &id);
    for (const ZKIControlInfo& info : ZKIListControls(window))
      if (info.id.signature == id.signature && info.id.id == id.id) return info.cut;
    ADD_FAILURE() << "not listed";
    return false;
  }
  std::vector<ZKIDrawOp> Ops(OSType kind) { return ZKIGetDrawOps(GetWindowPort(window), kind); }

  std::unique_ptr<StatraEnvironment> env;
  TempDir dir;
  std::string ppdPath;
  WindowRef window = nullptr;
  ControlRef userPane = nullptr;
  IBNibRef nib = nullptr;
  std::unique_ptr<TestSession> session;
  std::unique_ptr<TestModel> model;
  std::unique_ptr<PDEData> data;
  std::unique_ptr<UI_Panel> panel;
};

}  // namespace statra_test
