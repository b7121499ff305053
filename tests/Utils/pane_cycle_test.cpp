// The pane cycle every pane object runs, on a pane whose data object and
// panel only record what the cycle does with them: the printer check of
// initialize, and what a failed initialize or sync leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JobTicket.h"
#include "PDEBundle.h"
#include "PaneIdentity.h"
#include "PDEUtils.h"
#include "PaneCycle.h"
#include "ZKIJobTicket.h"
#include "ZKIPPD.h"
#include "support_test_util.h"
#include "zki_pane_cycle_test.h"

using namespace support_test;

namespace {

// Identity of the pane whose cycle the tests run: the bundle the test makes.
Owned<CFStringRef> gCycleBundleID, gCycleDataFileKey;
PaneIdentity gCycle = {nullptr, nullptr, CFSTR("Cycle"), ZKI_FOURCC('Z', 'K', 'T', 'C'), CFSTR("PDE Panel Title")};

// A data object on the model; with holdsModel it keeps a reference of its
// own. Its one summary line names the printer's PPD.
struct CycleData {
  CycleData(ZKIPPD* aModel, bool holdsModel) : model(aModel), holds(holdsModel) {
    if (holds) model->Retain();
  }
  ~CycleData() {
    if (holds) model->Release();
  }
  bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& shown) {
    if (summarized) return summarized = false;
    CFStringAppend(title, CFSTR("PPD"));
    CFStringAppendCString(value, model->PCFileName(), kCFStringEncodingUTF8);
    return shown = summarized = true;
  }
  ZKIPPD* model;
  bool holds;
  bool summarized = false;
};

// A panel made once, pointed at each new data object.
struct CyclePanel {
  void CommitUserChanges() { ++commits; }
  void Show() {}
  void Hide() {}
  CycleData* data = nullptr;
  int commits = 0;
};

class CyclePane : public PaneCycleOf<CycleData, CyclePanel> {
 public:
  // keepsItsModel: a model the pane still holds is the one it builds on, as
  // in the printer-information pane.
  explicit CyclePane(bool holdsModel, bool keepsItsModel = false)
      : PaneCycleOf(Setup()),
        fHoldsModel(holdsModel),
        fKeepsItsModel(keepsItsModel) {}

  OSStatus writeResult = noErr;  // what the pane's own job step answers

 protected:
  bool BuildContent(Step&) override {
    fData = new CycleData(Model(), fHoldsModel);
    if (!fPanel) fPanel = new CyclePanel;
    fPanel->data = fData;
    return true;
  }
  void DropContent() override {
    if (fPanel) fPanel->data = nullptr;
    delete fData;
    fData = nullptr;
  }
  bool ContentHoldsModel() const override { return fHoldsModel; }
  bool TakeModel(Step& step) override { return (fKeepsItsModel && Model()) || PaneCycleOf::TakeModel(step); }
  OSStatus WriteJob(Step& step) override {
    if (writeResult != noErr) return writeResult;
    return step.jobTicket.Add(81, "%%Cycle\n", 8) ? noErr : memFullErr;
  }
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override {
    if (!fData) return noErr;
    CFIndex lines = 0;
    OSStatus status = AppendDataSummaryLines(titles, values, lines);
    handOut = lines > 0;
    return status;
  }

 private:
  static PaneSetup Setup() {
    PaneSetup setup(gCycle);
    setup.opensNib = false;
    setup.opensResourceMap = false;
    return setup;
  }

  bool fHoldsModel;
  bool fKeepsItsModel;
};

class PaneCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MyFreeBundle();
    gCycleBundleID.reset(Str(MakeBundle(dir, AcceptList("<string>ZKSUPPRT.PPD</string>"))));
    gCycleDataFileKey.reset(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("ZKI.PSData.%@"), gCycleBundleID.get()));
    gCycle.bundleID = gCycleBundleID;
    gCycle.dataFileKey = gCycleDataFileKey;
    key.reset(gCycle.CreatePostscriptDataFileKey());
    session = NewSession(DataPath("support.ppd"));
  }
  void TearDown() override {
    MyFreeBundle();
    if (!written.empty()) unlink(written.c_str());
  }

  // A session on a printer with the PPD; compiled: the printer-info ticket
  // holds the compiled-PPD item.
  std::unique_ptr<Session> NewSession(const std::string& ppd, bool compiled = true) {
    std::unique_ptr<Session> made(new Session("Tovak", ppd.c_str()));
    if (compiled) PMTicketSetItem(made->Info(), CFSTR("c"), kZKICompiledPPDKey, kCFBooleanTrue, false);
    return made;
  }
  // The support PPD under another PCFileName, which the bundle refuses.
  std::string RefusedPPD() {
    std::string text = ReadFile(DataPath("support.ppd"));
    text.replace(text.find("ZKSUPPRT.PPD"), 12, "ZKOTHER1.PPD");
    std::string path = dir / "refused.ppd";
    WriteFile(path, text);
    return path;
  }
  std::string JobTicketPath(Session& s) {
    CFTypeRef path = nullptr;
    PMTicketGetItem(s.Settings(), 0, 0, key, &path);
    std::string text = path && CFGetTypeID(path) == CFStringGetTypeID() ? Text((CFStringRef)path) : std::string();
    if (!text.empty()) written = text;
    return text;
  }
  OSStatus Initialize(CyclePane& pane, Session* on) {
    unsigned long flags = 9;
    return pane.Initialize(&flags, 0, nullptr, on ? on->get() : nullptr);
  }
  // Whether the pane summarizes anything.
  bool Summarizes(CyclePane& pane) {
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(pane.GetSummaryText(&titles, &values), noErr);
    if (titles) CFRelease(titles);
    if (values) CFRelease(values);
    return titles != nullptr;
  }

  TempDir dir;
  Owned<CFStringRef> key;
  std::unique_ptr<Session> session;
  std::string written;
};

// Printer info check of initialize: a session without compiled PPD gets no
// model and keeps its job-ticket path; with it the same printer is served.
TEST_F(PaneCycleTest, PrinterWithoutCompiledPPDIsNotServed) {
  std::unique_ptr<Session> plain = NewSession(DataPath("support.ppd"), false);
  PMTicketSetCFString(plain->Settings(), CFSTR("c"), key, CFSTR("/tmp/Tovak.tempA"), false);
  CyclePane pane(true);
  EXPECT_EQ(Initialize(pane, plain.get()), 1);
  EXPECT_FALSE(pane.Initialized());
  EXPECT_EQ(pane.Model(), nullptr);
  EXPECT_TRUE(PMTicketContainsItem(plain->Settings(), 0, 0, key));

  PMTicketSetItem(plain->Info(), CFSTR("c"), kZKICompiledPPDKey, kCFBooleanTrue, false);
  EXPECT_EQ(Initialize(pane, plain.get()), noErr);
  EXPECT_TRUE(pane.Initialized());
  EXPECT_NE(pane.Model(), nullptr);
  EXPECT_NE(pane.Data(), nullptr);
}

// A pane initialized again on another printer builds on that printer's PPD,
// also one that builds on a model it still holds.
TEST_F(PaneCycleTest, ASecondInitializeReadsTheNewPrintersPPD) {
  std::string other = dir / "other.ppd";
  WriteFile(other, ReadFile(DataPath("support.ppd")));
  std::unique_ptr<Session> second = NewSession(other);
  for (bool keepsItsModel : {false, true}) {
    CyclePane pane(true, keepsItsModel);
    ASSERT_EQ(Initialize(pane, session.get()), noErr) << keepsItsModel;
    ASSERT_TRUE(ModelReadFrom(pane.Model(), DataPath("support.ppd"))) << keepsItsModel;
    EXPECT_EQ(Initialize(pane, second.get()), noErr) << keepsItsModel;
    EXPECT_TRUE(ModelReadFrom(pane.Model(), other)) << keepsItsModel;
    EXPECT_EQ(pane.Data()->model, pane.Model()) << keepsItsModel;
    EXPECT_EQ(pane.Panel()->data, pane.Data()) << keepsItsModel;
  }
}

// A pane that served one printer and then fails to initialize keeps
// nothing of it: no model, no data object (the panel has let go of it), no
// summary, nothing written; a refused printer also loses its job-ticket path.
TEST_F(PaneCycleTest, AFailedInitializeLeavesNothingOfTheLastOne) {
  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
    bool withSession;
  } cases[] = {
      {"printer not accepted", RefusedPPD(), true, true},
      {"no compiled PPD", DataPath("support.ppd"), false, true},
      {"no session", DataPath("support.ppd"), true, false},
  };
  for (const Case& c : cases) {
    CyclePane pane(true);
    ASSERT_EQ(Initialize(pane, session.get()), noErr) << c.name;
    ASSERT_TRUE(Summarizes(pane)) << c.name;
    std::unique_ptr<Session> other = NewSession(c.ppd, c.compiled);
    PMTicketSetCFString(other->Settings(), CFSTR("c"), key, CFSTR("/tmp/Tovak.tempOLD"), false);
    EXPECT_EQ(Initialize(pane, c.withSession ? other.get() : nullptr), 1) << c.name;
    EXPECT_FALSE(pane.Initialized()) << c.name;
    EXPECT_EQ(pane.Model(), nullptr) << c.name;
    EXPECT_EQ(pane.Data(), nullptr) << c.name;
    ASSERT_NE(pane.Panel(), nullptr) << c.name;
    EXPECT_EQ(pane.Panel()->data, nullptr) << c.name;
    EXPECT_FALSE(Summarizes(pane)) << c.name;
    EXPECT_EQ(pane.Sync(other->get(), false), noErr) << c.name;
    EXPECT_EQ(pane.Panel()->commits, 0) << c.name;
    EXPECT_EQ(JobTicketPath(*other), std::string(c.name) == "printer not accepted" ? "" : "/tmp/Tovak.tempOLD")
        << c.name;
  }
}

// Every failed sync towards the job gives up the model, so that nothing more
// is saved; a data object that holds the model itself stays usable, one that
// does not goes with it. The next sync towards the pane builds them again.
TEST_F(PaneCycleTest, AFailedSyncGivesUpTheModel) {
  enum Failure { kPaneStep, kNoRoomForTheFile, kNoPrintSettings };
  struct Case {
    const char* name;
    Failure failure;
    OSStatus answer;
  } cases[] = {
      {"the pane's step fails", kPaneStep, -50},
      {"the job-ticket file cannot be written", kNoRoomForTheFile, 1},
      {"no print settings", kNoPrintSettings, 1},
  };
  for (const Case& c : cases) {
    for (bool holdsModel : {true, false}) {
      std::string name = std::string(c.name) + (holdsModel ? ", data holds the model" : "");
      session = NewSession(DataPath("support.ppd"));
      CyclePane pane(holdsModel);
      ASSERT_EQ(Initialize(pane, session.get()), noErr) << name;
      ASSERT_EQ(pane.Sync(session->get(), false), noErr) << name;
      ASSERT_NE(JobTicketPath(*session), "") << name;
      unlink(written.c_str());

      OSStatus result = noErr;
      if (c.failure == kPaneStep) {
        pane.writeResult = -50;
        result = pane.Sync(session->get(), false);
        pane.writeResult = noErr;
        // The earlier sync's file is not named any more: it holds options
        // the user has changed since.
        EXPECT_EQ(JobTicketPath(*session), "") << name;
      } else if (c.failure == kNoRoomForTheFile) {
        FileSizeLimit full;
        result = pane.Sync(session->get(), false);
        // Nor when the new file cannot be written.
        EXPECT_EQ(JobTicketPath(*session), "") << name;
      } else {
        ZKIPMSessionSetTicket(session->get(), kZKIPMPrintSettingsTicketKey, nullptr);
        result = pane.Sync(session->get(), false);
        ZKIPMSessionCreateTickets(session->get());
      }
      EXPECT_EQ(result, c.answer) << name;
      EXPECT_EQ(pane.Model(), nullptr) << name;
      if (holdsModel) {
        ASSERT_NE(pane.Data(), nullptr) << name;
        EXPECT_TRUE(Summarizes(pane)) << name;  // reads the model it holds
      } else {
        EXPECT_EQ(pane.Data(), nullptr) << name;
        EXPECT_EQ(pane.Panel()->data, nullptr) << name;
      }
      // Without a model a sync towards the job writes nothing.
      std::string left = JobTicketPath(*session);
      EXPECT_EQ(pane.Sync(session->get(), false), noErr) << name;
      EXPECT_EQ(JobTicketPath(*session), left) << name;

      ASSERT_EQ(pane.Sync(session->get(), true), noErr) << name;
      ASSERT_NE(pane.Model(), nullptr) << name;
      EXPECT_EQ(pane.Panel()->data, pane.Data()) << name;
      EXPECT_EQ(pane.Sync(session->get(), false), noErr) << name;
      EXPECT_NE(JobTicketPath(*session), "") << name;
    }
  }
}

// A sync towards the pane that finds no model drops what was built and
// answers the failure; the panel no longer points at the data object.
TEST_F(PaneCycleTest, ASyncTowardsThePaneWithoutAModelFails) {
  CyclePane pane(true);
  ASSERT_EQ(Initialize(pane, session.get()), noErr);
  std::unique_ptr<Session> noPPD(new Session("Tovak"));
  EXPECT_EQ(pane.Sync(noPPD->get(), true), memFullErr);
  EXPECT_EQ(pane.Model(), nullptr);
  EXPECT_EQ(pane.Data(), nullptr);
  EXPECT_EQ(pane.Panel()->data, nullptr);
  EXPECT_EQ(pane.Sync(nullptr, true), 1);
}

}  // namespace
