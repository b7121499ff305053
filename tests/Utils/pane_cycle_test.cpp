// The pane cycle every pane object runs, on a pane whose data object and
// panel only record what the cycle does with them: the printer check of
// initialize, and what a failed initialize or sync leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HIToolbox/HIToolbox.h"
#include "HIToolbox/ZKITestDriver.h"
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

// A panel on a data object, made as the cycle makes a panel by default;
// it counts the panels alive and how many were made.
struct CyclePanel {
  static inline int live = 0;
  static inline int made = 0;
  CyclePanel(IBNibRef, ControlRef, CycleData* aData) : data(aData) {
    ++live;
    ++made;
  }
  ~CyclePanel() { --live; }
  void CommitUserChanges() { ++commits; }
  void Show() { ++shows; }
  void Hide() {}
  OSStatus ResetUI(CycleData* newData) {
    data = newData;
    return noErr;
  }
  void DetachData() { data = nullptr; }
  CycleData* data;
  int commits = 0;
  int shows = 0;
};

// What a failed sync keeps in a test pane.
enum Keeps { kKeepsNothing, kKeepsContent, kKeepsAllWhenOnlyTheFileFailed };

// A pane whose panel lives as kLife says; its data object holds a
// reference of the model of its own when the pane keeps its content after a
// failed sync. parsedOnly: the model is never restored. movesDialogUp: Open
// moves the dialog up first.
template <PanelLife kLife>
class CyclePane : public PaneCycleOf<CycleData, CyclePanel, kLife> {
  using Base = PaneCycleOf<CycleData, CyclePanel, kLife>;
  using typename PaneCycle::PaneSetup;
  using typename PaneCycle::Step;

 public:
  explicit CyclePane(Keeps keeps = kKeepsContent, bool parsedOnly = false, bool movesDialogUp = false)
      : Base(Setup(keeps, parsedOnly, movesDialogUp)), fKeeps(keeps) {}

  OSStatus writeResult = noErr;  // what the pane's own job step answers
  bool lastRestored = false;     // whether the model of the last build was restored

 protected:
  CycleData* MakeData(Step& step) override {
    lastRestored = step.origin == PaneCycle::kModelRestored;
    return new CycleData(this->Model(), fKeeps == kKeepsContent);
  }
  OSStatus WriteJob(Step& step) override {
    if (writeResult != noErr) return writeResult;
    return step.jobTicket.Add(81, "%%Cycle\n", 8) ? noErr : memFullErr;
  }
  OSStatus AppendSummary(CFMutableArrayRef titles, CFMutableArrayRef values, bool& handOut) override {
    if (!this->fData) return noErr;
    CFIndex lines = 0;
    OSStatus status = this->AppendDataSummaryLines(titles, values, lines);
    handOut = lines > 0;
    return status;
  }

 private:
  static PaneSetup Setup(Keeps keeps, bool parsedOnly, bool movesDialogUp) {
    PaneSetup setup(gCycle);
    setup.opensNib = false;
    setup.opensResourceMap = false;
    setup.movesDialogUp = movesDialogUp;
    if (parsedOnly) setup.modelSource = &PaneCycle::Parsed();
    setup.afterFailedSync = keeps == kKeepsNothing    ? PaneCycle::kNothingKept
                            : keeps == kKeepsContent ? PaneCycle::kContentKept
                                                     : PaneCycle::kAllKeptWhenOnlyTheFileFailed;
    return setup;
  }

  Keeps fKeeps;
};

// The panes of most tests: the panel made once.
using OncePane = CyclePane<PanelLife::kMadeOnce>;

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
  OSStatus Initialize(PaneCycle& pane, Session* on) {
    unsigned long flags = 9;
    return pane.Initialize(&flags, 0, nullptr, on ? on->get() : nullptr);
  }
  // Whether the pane summarizes anything.
  bool Summarizes(PaneCycle& pane) {
    CFArrayRef titles = nullptr, values = nullptr;
    EXPECT_EQ(pane.GetSummaryText(&titles, &values), noErr);
    if (titles) CFRelease(titles);
    if (values) CFRelease(values);
    return titles != nullptr;
  }

  // Two builds of a pane whose panel lives as kLife says, then a sync
  // towards the pane of one whose initialize failed: it answers
  // withoutPanel, and builds (with a panel of its own when each build makes
  // one) when that is 0.
  template <PanelLife kLife>
  void ExpectPanelLife(bool newPanelPerBuild, OSStatus withoutPanel) {
    CyclePanel::made = 0;
    std::unique_ptr<CyclePane<kLife>> pane(new CyclePane<kLife>);
    ASSERT_EQ(Initialize(*pane, session.get()), noErr);
    ASSERT_NE(pane->Panel(), nullptr);
    EXPECT_EQ(pane->Panel()->data, pane->Data());
    ASSERT_EQ(pane->Sync(session->get(), true), noErr);
    ASSERT_NE(pane->Panel(), nullptr);
    EXPECT_EQ(pane->Panel()->data, pane->Data());
    EXPECT_EQ(CyclePanel::made, newPanelPerBuild ? 2 : 1);
    EXPECT_EQ(CyclePanel::live, 1);
    pane.reset();
    EXPECT_EQ(CyclePanel::live, 0);

    std::unique_ptr<Session> refused = NewSession(RefusedPPD());
    pane.reset(new CyclePane<kLife>);
    ASSERT_EQ(Initialize(*pane, refused.get()), 1);
    EXPECT_EQ(pane->Sync(session->get(), true), withoutPanel);
    bool built = withoutPanel == noErr;
    EXPECT_EQ(pane->Model() != nullptr, built);
    EXPECT_EQ(pane->Data() != nullptr, built);
    EXPECT_EQ(pane->Panel() != nullptr, built && newPanelPerBuild);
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
  OncePane pane;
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
// whichever model source it has.
TEST_F(PaneCycleTest, ASecondInitializeReadsTheNewPrintersPPD) {
  std::string other = dir / "other.ppd";
  WriteFile(other, ReadFile(DataPath("support.ppd")));
  std::unique_ptr<Session> second = NewSession(other);
  for (bool parsedOnly : {false, true}) {
    OncePane pane(kKeepsContent, parsedOnly);
    ASSERT_EQ(Initialize(pane, session.get()), noErr) << parsedOnly;
    ASSERT_TRUE(ModelReadFrom(pane.Model(), DataPath("support.ppd"))) << parsedOnly;
    EXPECT_EQ(Initialize(pane, second.get()), noErr) << parsedOnly;
    EXPECT_TRUE(ModelReadFrom(pane.Model(), other)) << parsedOnly;
    EXPECT_EQ(pane.Data()->model, pane.Model()) << parsedOnly;
    EXPECT_EQ(pane.Panel()->data, pane.Data()) << parsedOnly;
  }
}

// The model an earlier sync saved in the print settings is what a sync
// towards the pane builds on, unless the pane's model is always parsed.
TEST_F(PaneCycleTest, TheModelSourceSaysWhetherTheSavedModelIsUsed) {
  for (bool parsedOnly : {false, true}) {
    session = NewSession(DataPath("support.ppd"));
    OncePane pane(kKeepsContent, parsedOnly);
    ASSERT_EQ(Initialize(pane, session.get()), noErr) << parsedOnly;
    EXPECT_FALSE(pane.lastRestored) << parsedOnly;
    ASSERT_EQ(pane.Sync(session->get(), false), noErr) << parsedOnly;
    JobTicketPath(*session);
    ASSERT_TRUE(PMTicketContainsItem(session->Settings(), 0, 0, gCycle.bundleID)) << parsedOnly;
    ASSERT_EQ(pane.Sync(session->get(), true), noErr) << parsedOnly;
    EXPECT_EQ(pane.lastRestored, !parsedOnly) << parsedOnly;
    EXPECT_NE(pane.Model(), nullptr) << parsedOnly;
  }
}

// The panel of each life: made anew with each data object, or made by the
// first initialize and given each new data object. A sync towards the pane
// of a pane that has no panel (its initialize failed) makes one, builds
// without one, or fails, as the life says.
TEST_F(PaneCycleTest, ThePanelLivesAsThePaneSays) {
  {
    SCOPED_TRACE("per build");
    ExpectPanelLife<PanelLife::kPerBuild>(true, noErr);
  }
  {
    SCOPED_TRACE("made once");
    ExpectPanelLife<PanelLife::kMadeOnce>(false, noErr);
  }
  {
    SCOPED_TRACE("made once, required");
    ExpectPanelLife<PanelLife::kMadeOnceRequired>(false, memFullErr);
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
    OncePane pane;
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
// does not goes with it, and a pane may keep everything when only the
// job-ticket file could not be written. The next sync towards the pane
// builds them again.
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
    for (Keeps keeps : {kKeepsContent, kKeepsNothing, kKeepsAllWhenOnlyTheFileFailed}) {
      std::string name = std::string(c.name) + ", keeps " + std::to_string(keeps);
      session = NewSession(DataPath("support.ppd"));
      OncePane pane(keeps);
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
      if (keeps == kKeepsAllWhenOnlyTheFileFailed && c.failure == kNoRoomForTheFile) {
        // The model and the data object stay, and the next sync writes.
        ASSERT_NE(pane.Model(), nullptr) << name;
        EXPECT_EQ(pane.Data()->model, pane.Model()) << name;
        EXPECT_EQ(pane.Panel()->data, pane.Data()) << name;
        EXPECT_EQ(pane.Sync(session->get(), false), noErr) << name;
        EXPECT_NE(JobTicketPath(*session), "") << name;
        continue;
      }
      EXPECT_EQ(pane.Model(), nullptr) << name;
      if (keeps == kKeepsContent) {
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
  OncePane pane;
  ASSERT_EQ(Initialize(pane, session.get()), noErr);
  std::unique_ptr<Session> noPPD(new Session("Tovak"));
  EXPECT_EQ(pane.Sync(noPPD->get(), true), memFullErr);
  EXPECT_EQ(pane.Model(), nullptr);
  EXPECT_EQ(pane.Data(), nullptr);
  EXPECT_EQ(pane.Panel()->data, nullptr);
  EXPECT_EQ(pane.Sync(nullptr, true), 1);
}

// Open shows the panel; when the pane's setup says so it first moves the
// dialog's window up (a content top of 100 passes 99, 95, ..., 63), else the
// window stays where it is.
TEST_F(PaneCycleTest, OpenMovesTheDialogUpWhenThePaneSaysSo) {
  WindowRef window = nullptr;
  Rect bounds = {100, 100, 400, 700};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window), noErr);
  ControlRef userPane = nullptr;
  Rect paneBounds = {10, 10, 210, 535};
  ASSERT_EQ(CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &userPane), noErr);
  for (bool moves : {false, true}) {
    SetWindowBounds(window, kWindowContentRgn, &bounds);
    OncePane pane(kKeepsContent, false, moves);
    unsigned long flags = 0;
    ASSERT_EQ(pane.Initialize(&flags, 0, userPane, session->get()), noErr) << moves;
    size_t before = ZKIWindowBoundsHistory(window).size();
    ASSERT_EQ(pane.Open(), noErr) << moves;
    std::vector<Rect> history = ZKIWindowBoundsHistory(window);
    std::vector<SInt16> tops;
    for (size_t i = before; i < history.size(); ++i) tops.push_back(history[i].top);
    std::vector<SInt16> moved = {99, 95, 91, 87, 83, 79, 75, 71, 67, 63};
    EXPECT_EQ(tops, moves ? moved : std::vector<SInt16>()) << moves;
    EXPECT_EQ(pane.Panel()->shows, 1) << moves;
  }
  DisposeWindow(window);
}

}  // namespace
