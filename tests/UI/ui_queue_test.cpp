// The main event queue from worker threads, the run loop's wake-up, and
// event-loop timers on the driven clock. Also run under ThreadSanitizer.

#include <atomic>
#include <thread>
#include <vector>

#include "ui_fixture.h"

namespace {

// The handler fills this record, so it is touched only on the main thread while events are
// dispatched; workers never write it.
struct Progress {
  std::vector<UInt32> codes;
  int done = 0;
};

const EventClass kProgressClass = ZKI_FOURCC('Z', 'K', 'P', 'I');
const EventKind kProgressKind = ZKI_FOURCC('Z', 'K', 'T', 'y');

OSStatus ProgressHandler(EventHandlerCallRef, EventRef e, void* data) {
  Progress* p = (Progress*)data;
  HICommand cmd = {};
  GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
  // Command events carry no code. Only the finishing command 'ZKFe' is counted, and other commands
  // are passed on.
  if (GetEventClass(e) == kEventClassCommand) {
    if (cmd.commandID != ZKI_FOURCC('Z', 'K', 'F', 'e')) return eventNotHandledErr;
    ++p->done;
    return noErr;
  }
  UInt32 code = 0;
  GetEventParameter(e, ZKI_FOURCC('k', 'c', 'o', 'd'), ZKI_FOURCC('m', 'a', 'g', 'n'), nullptr,
                    sizeof code, nullptr, &code);
  // The phase and the number are packed into one value, e.g. attributes 102 with step 7 gives
  // 102007, and start 100 of worker 3 gives 100003.
  p->codes.push_back(cmd.attributes * 1000 + code);
  return noErr;
}

// What a worker does: build an event for the window, post it to the main
// queue and wake the main loop.
void Post(WindowRef window, EventClass cls, EventKind kind, UInt32 attributes, UInt32 commandID,
          UInt32 code) {
  EventRef e = nullptr;
  CreateEvent(nullptr, cls, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &e);
  HICommand cmd = {};
  cmd.attributes = attributes;
  cmd.commandID = commandID;
  SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof cmd, &cmd);
  SetEventParameter(e, ZKI_FOURCC('k', 'c', 'o', 'd'), ZKI_FOURCC('m', 'a', 'g', 'n'), sizeof code, &code);
  EventTargetRef target = GetWindowEventTarget(window);
  // The post target sends the event to the window's handlers when the main queue dispatches it.
  SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
  ReleaseEvent(e);
  // Posting alone does not rouse a sleeping main run loop; the wake-up lets it see the new event.
  CFRunLoopWakeUp((CFRunLoopRef)GetCFRunLoopFromEventLoop(GetMainEventLoop()));
}

}  // namespace

TEST_F(UITest, WorkersPostProgressToTheMainQueue) {
  WindowRef w = nibWindow("PDEMain");
  Progress p;
  EventTypeSpec types[] = {{kProgressClass, kProgressKind}, {kEventClassCommand, kEventCommandProcess}};
  InstallWindowEventHandler(w, ProgressHandler, 2, types, &p, nullptr);

  const int kWorkers = 4, kSteps = 50;
  std::vector<std::thread> workers;
  // Each worker posts a start event, 50 step events and one finishing command, in that order.
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([w, t] {
      Post(w, kProgressClass, kProgressKind, 100, ZKI_FOURCC('t', 'A', 'p', 'p'), (UInt32)t);
      for (int i = 0; i < kSteps; ++i)
        Post(w, kProgressClass, kProgressKind, 102, ZKI_FOURCC('t', 'A', 'p', 'p'), (UInt32)i);
      Post(w, kEventClassCommand, kEventCommandProcess, 0, ZKI_FOURCC('Z', 'K', 'F', 'e'), 0);
    });
  }
  // The main loop runs until all four finishing commands have been handled, or gives up at the
  // 10000 limit.
  bool finished = ZKIRunEventsUntil([&] { return p.done == kWorkers; }, 10000);
  for (auto& th : workers) th.join();
  // Anything still queued after the joins is drained, so the queue can be checked empty.
  ZKIRunPendingEvents();
  EXPECT_TRUE(finished);
  // Each worker adds 1 + 50 progress codes, so the total is 4 × 51 = 204; finishing commands add
  // none.
  EXPECT_EQ(p.codes.size(), (size_t)(kWorkers * (kSteps + 1)));
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

// Events a worker posted to a window that goes before they are handled go
// with it, out of the queue: a window made later, perhaps at the same
// address (as the next pane's in one host run), never gets them. Their
// target is no window any more either way.
TEST_F(UITest, EventsForADisposedWindowAreDropped) {
  WindowRef w = nibWindow("PDEMain");
  Progress p;
  EventTypeSpec t = {kProgressClass, kProgressKind};
  InstallWindowEventHandler(w, ProgressHandler, 1, &t, &p, nullptr);
  std::thread worker([w] {
    Post(w, kProgressClass, kProgressKind, 101, 0, 7);
    Post(w, kEventClassCommand, kEventCommandProcess, 0, ZKI_FOURCC('Z', 'K', 'F', 'e'), 0);
  });
  worker.join();
  // Nothing has run the loop yet, so both posts are still waiting in the queue.
  ASSERT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 2u);
  DisposeWindow(w);
  // Disposing the window takes its queued events out of the main queue with it.
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);

  WindowRef next = nibWindow("PDEMain");
  Progress later;
  EventTypeSpec types[] = {{kProgressClass, kProgressKind}, {kEventClassCommand, kEventCommandProcess}};
  InstallWindowEventHandler(next, ProgressHandler, 2, types, &later, nullptr);
  EXPECT_EQ(ZKIRunPendingEvents(), 0);
  EXPECT_TRUE(p.codes.empty());
  EXPECT_TRUE(later.codes.empty());
  EXPECT_EQ(later.done, 0);
}

namespace {
std::atomic<int> gPerformed{0};
void Perform(void*) { gPerformed.fetch_add(1); }
}  // namespace

TEST_F(UITest, SignalledSourceRunsOnTheMainThreadAndWakesTheLoop) {
  CFRunLoopSourceContext ctx = {};
  ctx.perform = Perform;
  CFRunLoopSourceRef src = CFRunLoopSourceCreate(nullptr, 0, &ctx);
  // The source lives on the main thread's run loop; the worker only signals it, so perform runs on
  // the main thread.
  CFRunLoopAddSource(CFRunLoopGetCurrent(), src, kCFRunLoopCommonModes);
  gPerformed = 0;
  std::thread worker([src] {
    CFRunLoopSourceSignal(src);
    // Signalling only marks the source; the wake-up makes a loop sleeping in RunCurrentEventLoop
    // return early.
    CFRunLoopWakeUp(CFRunLoopGetMain());
  });
  EXPECT_NE(RunCurrentEventLoop(30.0), eventLoopTimedOutErr);
  worker.join();
  ZKIRunPendingEvents();
  EXPECT_EQ(gPerformed.load(), 1);
  // With the source handled and nothing left, a short run now times out.
  EXPECT_EQ(RunCurrentEventLoop(0.01), eventLoopTimedOutErr);
  CFRunLoopSourceInvalidate(src);
  CFRelease(src);
}

namespace {
struct TimerLog {
  std::vector<EventTime> fired;
  int stopAfter = 0;
};
void Tick(EventLoopTimerRef timer, void* data) {
  TimerLog* log = (TimerLog*)data;
  log->fired.push_back(GetCurrentEventTime());
  // A timer with stopAfter 0 never matches, because the size is at least 1 after the push; the
  // one-shot timer ends on its own.
  if ((int)log->fired.size() == log->stopAfter) RemoveEventLoopTimer(timer);
}
}  // namespace

TEST_F(UITest, TimersFireOnTheDrivenClockAndMayRemoveThemselves) {
  TimerLog once, repeating;
  repeating.stopAfter = 3;
  EventTime t0 = GetCurrentEventTime();
  InstallEventLoopTimer(GetMainEventLoop(), 0.25, 0, Tick, &once, nullptr);
  // The repeating timer fires at 0.5, 0.6 and 0.7, then removes itself on its third firing.
  InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.1, Tick, &repeating, nullptr);
  ZKIRunPendingEvents();
  EXPECT_TRUE(once.fired.empty());
  // The driven clock moves 2000 forward, 2.0 seconds of event time, and every timer that falls due
  // on the way fires at its own time.
  ZKIAdvanceClock(2000);
  ASSERT_EQ(once.fired.size(), 1u);
  EXPECT_NEAR(once.fired[0] - t0, 0.25, 1e-6);
  ASSERT_EQ(repeating.fired.size(), 3u);
  // The third firing comes at 0.5 + 2 × 0.1 = 0.7, not at the clock's end.
  EXPECT_NEAR(repeating.fired[2] - t0, 0.7, 1e-6);
  EXPECT_NEAR(GetCurrentEventTime() - t0, 2.0, 1e-6);
}
