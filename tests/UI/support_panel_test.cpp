// A nib window driven as a person would: typing and keys in a field, a
// button that opens a sheet dialog answered by a script, and a refresh that
// runs a query on a worker thread whose progress shows in chasing arrows.
// The panel below is built only from the support library's classes, the
// way the panes build theirs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CustomCarbonEvent.h"
#include "EventHack.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "ProgressHandler.h"
#include "UI_ChasingArrows.h"
#include "UI_DialogWait.h"
#include "ZKIThread.h"
#include "support_fixture.h"

using support_test::Text;

namespace {

// The class and kind of the panel's progress events. PanelProgress posts them and StatusPanel's
// handler registers for them, so the two must match.
const UInt32 kPanelEventClass = ZKI_FOURCC('Z', 'K', 'P', 'I');
const UInt32 kPanelEventKind = ZKI_FOURCC('Z', 'K', 'T', 'y');
const UInt32 kProgressCommand = ZKI_FOURCC('t', 'A', 'p', 'p');
// The completion command; the script waits for it as "waitcmd ZKFe".
const UInt32 kQueryDone = ZKI_FOURCC('Z', 'K', 'F', 'e');
// Used both as the command ID and as the button's signature (control(kRefresh, 1000)), so the
// script can "click cUpd 1000".
const UInt32 kRefresh = ZKI_FOURCC('c', 'U', 'p', 'd');
const UInt32 kConfigure = ZKI_FOURCC('c', 'o', 'n', 'f');
// Event parameter carrying the report's step id.
const UInt32 kStepParam = ZKI_FOURCC('k', 'c', 'o', 'd');

// Runs on the worker thread and turns each report into an event on the panel's window, so that
// StatusPanel handles it on the main thread.
class PanelProgress : public ProgressHandler {
 public:
  explicit PanelProgress(WindowRef window) : ProgressHandler(window, nullptr) {}
  // Sends the completion command as a command-process event to the same window.
  void done() {
    HICommand command = {0, kQueryDone, {nullptr, 0}};
    CustomCarbonEvent(command, getWindow(), kEventClassCommand, kEventCommandProcess)
        .send(nullptr, kEventPriorityHigh);
  }

 protected:
  int startImp(unsigned long id, void*, int) override { return post(kProgressStartCode, id); }
  int updateImp(unsigned long id, void*, int) override { return post(kProgressUpdateCode, id); }
  int endImp(unsigned long id, void*, int) override { return post(kProgressEndCode, id); }
  int errorImp(unsigned long, unsigned long id, void*, int) override {
    return post(kProgressErrorCode, id);
  }
  // Nothing to prepare.
  int initImp() override { return 0; }

 private:
  // The report kind travels in the HICommand's attributes and the step in kStepParam; progress()
  // reads both back. The call answers 0 whatever send returns.
  int post(UInt32 code, unsigned long id) {
    HICommand command = {code, kProgressCommand, {nullptr, 0}};
    CustomCarbonEvent event(command, getWindow(), kPanelEventClass, kPanelEventKind);
    UInt32 step = static_cast<UInt32>(id);
    event.addParameter(kStepParam, &step, sizeof(step), typeUInt32);
    event.send(nullptr, kEventPriorityHigh);
    return 0;
  }
};

// The query: connecting, processing the status, done; it fills the
// panel's result, which the main thread reads only after the completion
// command.
class QueryThread : public ZKIThread {
 public:
  // With start false the worker waits for run(); result is the argument handed to threadProc.
  QueryThread(std::string* result, PanelProgress* progress)
      : ZKIThread(result, false), mProgress(progress) {}
  ~QueryThread() override { cancel(); }
  // Four reports. Steps 5 and 0 have no progress string, so their captions read empty in the panel
  // test. The result is written before the end report and the completion command, and the main
  // thread reads it only on kQueryDone.
  void* threadProc(void* arg) override {
    mProgress->startProgress(kProgressStepConnecting, nullptr, 0);
    mProgress->updateProgress(kProgressStepProcessingStatus, nullptr, 0);
    *static_cast<std::string*>(arg) = "2 trays, 4 toners";
    mProgress->updateProgress(5, nullptr, 0);
    mProgress->endProgress(0, nullptr, 0);
    return nullptr;
  }
  // Marks the handler cancelled so that the worker's later reports answer cancelled.
  void cancelProc() override { mProgress->user_cancel(); }
  // Called on the worker after threadProc returns; posts the completion that copies the result.
  void threadDone(void*) override { mProgress->done(); }

 private:
  PanelProgress* mProgress;
};

// Answering 0 on an empty field keeps the sheet open, so OK takes effect only once an address has
// been typed.
class AddressSheet : public UI_DialogWait {
 public:
  // The window comes from the panel's nib, which the sheet does not own; the parent makes it a
  // sheet over the panel.
  AddressSheet(IBNibRef nib, WindowRef parent) : UI_DialogWait(parent) {
    WindowRef window = nullptr;
    if (CreateWindowFromNib(nib, CFSTR("Address Sheet"), &window) == noErr) setWindow(window);
    installEventHandler(mWindow);
    setStandardButtonTitles();
  }
  ~AddressSheet() override {
    removeEventHandler();
    if (mWindow != nullptr) DisposeWindow(mWindow);
  }
  int validateInput() override { return address().empty() ? 0 : 1; }
  std::string address() const {
    return ZKIControlText(getControlByID(ZKI_FOURCC('p', 'a', 'e', 'd'), 1));
  }
};

class StatusPanel {
 public:
  // The handler is installed before anything can post to the window. The chasing arrows take the
  // bounds of the 'arro' area control.
  StatusPanel() {
    CreateNibReferenceWithCFBundle(support_test::TestBundle(), CFSTR("TestUI"), &mNib);
    CreateWindowFromNib(mNib, CFSTR("Panel"), &mWindow);
    const EventTypeSpec events[] = {{kEventClassCommand, kEventCommandProcess},
                                    {kPanelEventClass, kPanelEventKind}};
    InstallWindowEventHandler(mWindow, NewEventHandlerUPP(&StatusPanel::Handle), 2, events, this,
                              &mHandler);
    mProgress = std::make_unique<PanelProgress>(mWindow);
    ControlRef area = control(ZKI_FOURCC('a', 'r', 'r', 'o'), 1);
    Rect bounds = {0, 0, 0, 0};
    GetControlBounds(area, &bounds);
    mArrows = std::make_unique<UI_ChasingArrows>(mWindow, bounds, false, area, true, nullptr);
    ShowWindow(mWindow);
  }
  // The query goes first so nothing more posts or writes mResult, then the arrows, the handler,
  // the window, and finally the nib the window came from.
  ~StatusPanel() {
    mThread.reset();  // joins a running query first
    mArrows.reset();
    RemoveEventHandler(mHandler);
    DisposeWindow(mWindow);
    DisposeNibReference(mNib);
  }

  ControlRef control(OSType signature, SInt32 id) const {
    return ZKIFindControl(mWindow, signature, id);
  }
  WindowRef window() const { return mWindow; }
  UI_ChasingArrows& arrows() { return *mArrows; }

  std::vector<std::string> captions;  // shown while the query ran
  std::string status;                 // the query's result, after it ended
  int queries = 0;

 private:
  // Panel-class events go to progress(); commands are dispatched by ID. Unknown commands answer
  // eventNotHandledErr so other handlers still see them.
  static OSStatus Handle(EventHandlerCallRef, EventRef event, void* data) {
    StatusPanel* panel = static_cast<StatusPanel*>(data);
    HICommand command = {};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command),
                      nullptr, &command);
    if (GetEventClass(event) == kPanelEventClass) return panel->progress(event, command);
    switch (command.commandID) {
      case kRefresh: panel->refresh(); return noErr;
      case kConfigure: panel->configure(); return noErr;
      case kQueryDone:
        // mResult is copied on the main thread only here, after the worker has finished writing
        // it; the refresh button comes back at the same time.
        panel->status = panel->mResult;
        EnableControl(panel->control(kRefresh, 1000));
        return noErr;
      default: return eventNotHandledErr;
    }
  }
  // A start report sets the caption and shows the arrows, and an update only changes the caption.
  // Any other kind (end or error) hides them. The caption shown after each report is logged, and
  // the string from getProgressString is released.
  OSStatus progress(EventRef event, HICommand const& command) {
    if (command.commandID != kProgressCommand) return eventNotHandledErr;
    UInt32 step = 0;
    GetEventParameter(event, kStepParam, typeUInt32, nullptr, sizeof(step), nullptr, &step);
    CFStringRef caption = ProgressHandler::getProgressString(step);
    if (command.attributes == kProgressStartCode) {
      mArrows->setCaption(caption, true);
      mArrows->show();
    } else if (command.attributes == kProgressUpdateCode) {
      mArrows->setCaption(caption, true);
    } else {
      mArrows->hide();
    }
    captions.push_back(ZKIControlText(mArrows->getCaptionControl()));
    if (caption != nullptr) CFRelease(caption);
    return noErr;
  }
  // Resetting the old thread joins it before a new one shares mResult and the handler, and
  // progress is reset before reuse. The button stays disabled until kQueryDone.
  void refresh() {
    mThread.reset();
    mProgress->reset();
    DisableControl(control(kRefresh, 1000));
    ++queries;
    mThread = std::make_unique<QueryThread>(&mResult, mProgress.get());
    mThread->run();
  }
  // Runs a modal sheet from within the click's handler; waitForUser returns once the sheet ends,
  // and only OK copies the address into the panel.
  void configure() {
    AddressSheet sheet(mNib, mWindow);
    sheet.show();
    sheet.waitForUser();
    if (sheet.getResult() == kDialogResultOK)
      ControlUtilsSetText(control(ZKI_FOURCC('a', 'd', 'd', 'r'), 1), sheet.address());
  }
  static void ControlUtilsSetText(ControlRef control, const std::string& text) {
    CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(s), &s);
    CFRelease(s);
  }

  IBNibRef mNib = nullptr;
  WindowRef mWindow = nullptr;
  EventHandlerRef mHandler = nullptr;
  std::unique_ptr<PanelProgress> mProgress;
  std::unique_ptr<UI_ChasingArrows> mArrows;
  std::unique_ptr<QueryThread> mThread;
  std::string mResult;
};

class WorkerPanel : public support_test::UISupportTest {
 protected:
  void SetUp() override {
    UISupportTest::SetUp();
    EventHack::shared().testHack();
  }
};

// Typing "hello!" and then a backspace leaves "hello". The sheet's first answer presses OK on an
// empty field, which validation refuses, and the second types the address.
TEST_F(WorkerPanel, APersonTypesConfiguresInASheetAndRefreshesThroughAWorker) {
  StatusPanel panel;

  ControlRef note = panel.control(ZKI_FOURCC('n', 'o', 't', 'e'), 1);
  ASSERT_EQ(ZKIType(note, "hello!"), noErr);
  ASSERT_EQ(ZKIKey(note, kBackspaceCharCode), noErr);
  EXPECT_EQ(ZKIControlText(note), "hello");

  // The sheet: OK with an empty field keeps it open; then an address.
  ZKIModalAnswer empty;
  empty.window = "Address Sheet";
  ZKIQueueModalAnswer(empty);
  ZKIModalAnswer typed;
  typed.window = "Address Sheet";
  typed.steps = [](WindowRef sheet) {
    return ZKIType(ZKIFindControl(sheet, ZKI_FOURCC('p', 'a', 'e', 'd'), 1), "printer.local");
  };
  ZKIQueueModalAnswer(typed);
  ASSERT_EQ(ZKIClick(panel.control(kConfigure, 10)), noErr);
  EXPECT_EQ(ZKIControlText(panel.control(ZKI_FOURCC('a', 'd', 'd', 'r'), 1)), "printer.local");
  EXPECT_EQ(ZKIPendingModalAnswers(), 0u);

  // The refresh: the worker's progress is shown, the button comes back at
  // the end.
  ControlRef refresh = panel.control(kRefresh, 1000);
  ASSERT_EQ(ZKIClick(refresh), noErr);
  EXPECT_EQ(panel.queries, 1);
  // Pumps main-thread events until the completion handler has filled status, with 10000 as the
  // bound.
  EXPECT_TRUE(ZKIRunEventsUntil([&] { return !panel.status.empty(); }, 10000));
  EXPECT_EQ(panel.status, "2 trays, 4 toners");
  // One caption per report: start, two updates and end, in that order.
  EXPECT_EQ(panel.captions, (std::vector<std::string>{"Connecting to the server...",
                                                      "Processing status...", "",
                                                      ""}));
  EXPECT_FALSE(IsControlVisible(panel.arrows().getArrowsControl()));
  EXPECT_TRUE(IsControlEnabled(refresh));
}

// The same steps as a script: "answer" queues the sheet's reply before "click conf 10" opens it,
// and "waitcmd ZKFe" waits for the completion command.
TEST_F(WorkerPanel, TheSameSessionRunsFromAUIScript) {
  StatusPanel panel;
  const std::string script =
      "# what a person does with the status panel\n"
      "type note 1 \"hello!\"\n"
      "key note 1 backspace\n"
      "expect note 1 text \"hello\"\n"
      "answer \"Address Sheet\" ok {\n"
      "  type paed 1 \"printer.local\"\n"
      "}\n"
      "click conf 10\n"
      "expect addr 1 text \"printer.local\"\n"
      "click cUpd 1000\n"
      "waitcmd ZKFe 10000\n"
      "expect cUpd 1000 enabled\n";
  ZKIUIScript ui;
  std::string error;
  ASSERT_TRUE(ui.parse(script, &error)) << error;
  EXPECT_EQ(ui.run(panel.window(), &error), noErr) << error;
  EXPECT_EQ(panel.status, "2 trays, 4 toners");
}

}  // namespace
