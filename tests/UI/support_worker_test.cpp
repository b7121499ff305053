// Worker threads, their start gate and progress reporting, workers let go
// by their owner, and the custom events through which a worker reports to
// the main thread. These tests also run under ThreadSanitizer (suites named
// Worker*).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CustomCarbonEvent.h"
#include "EventHack.h"
#include "ProgressHandler.h"
#include "ZKIMutex.h"
#include "HIToolbox/ZKITestDriver.h"
#include "ZKIThread.h"
#include "support_fixture.h"
#include "zki_test_support.h"

using namespace std::chrono_literals;
using support_test::Text;

namespace {

// ---------------------------------------------------------------- mutex

TEST(WorkerMutex, FlagFollowsLockAndUnlockOfTheHolderOnly) {
  ZKIMutex mutex;
  EXPECT_FALSE(mutex.islocked());
  ASSERT_EQ(mutex.lock(), 0);
  EXPECT_TRUE(mutex.islocked());

  int otherTry = -1, otherUnlock = -1;
  bool lockedSeenByOther = false;
  std::thread other([&] {
    otherTry = mutex.trylock();
    otherUnlock = mutex.unlock();  // not the holder
    lockedSeenByOther = mutex.islocked();
  });
  other.join();
  EXPECT_EQ(otherTry, EBUSY);
  EXPECT_EQ(otherUnlock, EPERM);
  EXPECT_TRUE(lockedSeenByOther);

  EXPECT_EQ(mutex.unlock(), 0);
  EXPECT_FALSE(mutex.islocked());
  EXPECT_NE(mutex.unlock(), 0);  // unlocking an unlocked mutex is refused
  // trylock takes the mutex without touching the flag.
  EXPECT_EQ(mutex.trylock(), 0);
  EXPECT_FALSE(mutex.islocked());
  EXPECT_EQ(mutex.unlock(), 0);
}

// A holder that locks again is told so (EDEADLK) instead of waiting for
// itself for ever; the mutex stays its, held once.
TEST(WorkerMutex, ASecondLockByTheHolderAnswersEDEADLK) {
  // On a thread of its own, so that a lock that blocks fails the test
  // instead of hanging it (the mutex is then left to the stuck thread).
  ZKIMutex* mutex = new ZKIMutex;
  std::promise<std::vector<int>> results;
  std::future<std::vector<int>> answer = results.get_future();
  std::thread holder([mutex, &results] {
    std::vector<int> r;
    r.push_back(mutex->lock());
    r.push_back(mutex->lock());
    r.push_back(mutex->islocked());
    r.push_back(mutex->unlock());
    r.push_back(mutex->islocked());
    r.push_back(mutex->unlock());
    results.set_value(r);
  });
  if (answer.wait_for(30s) != std::future_status::ready) {
    holder.detach();
    FAIL() << "a second lock by the holder blocked";
  }
  holder.join();
  EXPECT_EQ(answer.get(), (std::vector<int>{0, EDEADLK, 1, 0, 0, EPERM}));
  delete mutex;
}

// --------------------------------------------------------------- thread

// What a worker did; written by the worker, read by the test after the
// join (which orders the two) or through atomics while it runs.
struct WorkLog {
  std::atomic<int> procCalls{0};
  std::atomic<int> doneCalls{0};
  std::atomic<int> cancelCalls{0};
  std::atomic<bool> cancelled{false};
  std::atomic<int> steps{0};
  std::vector<std::string> order;
  std::thread::id worker;
};

class TestThread : public ZKIThread {
 public:
  // steps: units of work of 1 ms; honourCancel: whether the work looks at
  // the cancel mark; cancelOnDestroy: whether the destructor cancels, as
  // subclasses are meant to.
  TestThread(WorkLog& log, int steps, bool honourCancel, bool cancelOnDestroy = true)
      : ZKIThread(&log, false),
        mLog(log),
        mSteps(steps),
        mHonourCancel(honourCancel),
        mCancelOnDestroy(cancelOnDestroy) {}
  ~TestThread() override {
    if (mCancelOnDestroy) cancel();
  }

  void* threadProc(void* arg) override {
    WorkLog* log = static_cast<WorkLog*>(arg);
    log->procCalls++;
    log->order.push_back("proc");
    log->worker = std::this_thread::get_id();
    for (int i = 0; i < mSteps; ++i) {
      if (mHonourCancel && log->cancelled) break;
      log->steps++;
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
  void cancelProc() override {
    mLog.cancelCalls++;
    mLog.cancelled = true;
  }
  void threadDone(void* arg) override {
    WorkLog* log = static_cast<WorkLog*>(arg);
    log->doneCalls++;
    log->order.push_back("done");
  }

 private:
  WorkLog& mLog;
  int mSteps;
  bool mHonourCancel;
  bool mCancelOnDestroy;
};

TEST(WorkerThread, StartFalseWaitsForRunThenRunsProcAndDoneOnTheWorker) {
  WorkLog log;
  TestThread thread(log, 1, false);
  ASSERT_TRUE(thread.isStarted());
  EXPECT_FALSE(thread.isRunning());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.procCalls, 0);

  EXPECT_EQ(thread.run(), 0);
  EXPECT_EQ(thread.run(), 0);  // the gate is open already
  thread.join(nullptr);
  EXPECT_FALSE(thread.isStarted());
  EXPECT_EQ(log.order, (std::vector<std::string>{"proc", "done"}));
  EXPECT_NE(log.worker, std::this_thread::get_id());
}

// A worker that was never run is let through its gate with nothing to do,
// whichever way its owner ends it; before, these waited for ever.
TEST(WorkerThread, EndingAThreadThatNeverRanReturnsAtOnceWithoutWork) {
  struct Case {
    const char* how;
    int cancelProcs;
  };
  for (const Case& c : {Case{"cancel", 1}, Case{"teardown", 0}, Case{"join", 0},
                        Case{"destroy", 0}}) {
    SCOPED_TRACE(c.how);
    WorkLog log;
    auto thread = std::make_unique<TestThread>(log, 1, false, /*cancelOnDestroy=*/false);
    ASSERT_TRUE(thread->isStarted());
    std::string how = c.how;
    if (how == "cancel") thread->cancel();
    if (how == "teardown") thread->teardown(false);
    if (how == "join") thread->join(nullptr);
    if (how != "destroy") {
      EXPECT_FALSE(thread->isStarted());
    }
    thread.reset();
    EXPECT_EQ(log.procCalls, 0);
    EXPECT_EQ(log.doneCalls, 0);
    EXPECT_EQ(log.cancelCalls, c.cancelProcs);
  }
}

TEST(WorkerThread, CancelMarksTheWorkAndWaitsForItsEnd) {
  WorkLog log;
  TestThread thread(log, 10000, /*honourCancel=*/true);
  thread.run();
  while (log.steps == 0) std::this_thread::sleep_for(1ms);
  thread.cancel();
  EXPECT_FALSE(thread.isStarted());
  EXPECT_EQ(log.cancelCalls, 1);
  EXPECT_LT(log.steps, 10000);
  EXPECT_EQ(log.doneCalls, 1);  // threadDone still comes, before cancel returns

  thread.cancel();  // joined already: nothing more
  EXPECT_EQ(log.cancelCalls, 1);
}

TEST(WorkerThread, CancelNeverForcesAWorkerThatDoesNotLookAtTheMark) {
  WorkLog log;
  TestThread thread(log, 40, /*honourCancel=*/false);
  thread.run();
  thread.cancel();
  EXPECT_EQ(log.steps, 40);
  EXPECT_EQ(log.doneCalls, 1);
}

// A worker that ends itself from its threadDone (a join or a cancel of its
// own) cannot wait for its own end: the call returns, and the owner's join
// is what still waits for the worker to finish, so that the object never
// goes while its worker runs.
class SelfEndingThread : public ZKIThread {
 public:
  SelfEndingThread(bool cancelIt) : ZKIThread(nullptr, false), mCancel(cancelIt) {}
  ~SelfEndingThread() override { cancel(); }
  void* threadProc(void*) override { return nullptr; }
  void cancelProc() override {}
  void threadDone(void*) override {
    if (mCancel)
      cancel();
    else
      join(nullptr);
    returned = true;
    startedAfterwards = isStarted();
    std::this_thread::sleep_for(30ms);
    finished = true;
  }
  std::atomic<bool> returned{false};
  std::atomic<bool> startedAfterwards{false};
  std::atomic<bool> finished{false};

 private:
  bool mCancel;
};

TEST(WorkerThread, AWorkerEndingItselfLeavesTheJoinToItsOwner) {
  for (bool cancelIt : {false, true}) {
    SCOPED_TRACE(cancelIt ? "cancel" : "join");
    SelfEndingThread thread(cancelIt);
    thread.run();
    while (!thread.returned) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(thread.startedAfterwards);
    thread.cancel();
    EXPECT_TRUE(thread.finished);
    EXPECT_FALSE(thread.isStarted());
  }
}

TEST(WorkerThread, ManyShortLivedThreadsStartAndEndCleanly) {
  for (int i = 0; i < 40; ++i) {
    WorkLog log;
    {
      TestThread thread(log, i % 3, true);
      if (i % 2 == 0) thread.run();  // odd ones are never run
    }
    EXPECT_EQ(log.procCalls, i % 2 == 0 ? 1 : 0);
  }
}

// --------------------------------------------------------------- let go

// The reports a worker makes besides errors, each as a call on a handler.
using ReportCall = int (*)(ProgressHandler&);
const std::vector<std::pair<const char*, ReportCall>>& ReportCalls() {
  static const std::vector<std::pair<const char*, ReportCall>> calls = {
      {"init", [](ProgressHandler& p) { return p.initProgress(); }},
      {"update", [](ProgressHandler& p) { return p.updateProgress(1, nullptr, 0); }},
      {"start", [](ProgressHandler& p) { return p.startProgress(1, nullptr, 0); }},
      {"end", [](ProgressHandler& p) { return p.endProgress(1, nullptr, 0); }}};
  return calls;
}


// What a worker that is let go did, shared with it: the test keeps its own
// reference, the thread object another (it goes when the object goes).
struct LetGoLog {
  std::atomic<bool> release{false};  // set by the test: the blocking call returns
  std::atomic<bool> ranOut{false};   // the call returned without it, after a long while
  std::atomic<int> cancelCalls{0};
  std::atomic<int> cutCalls{0};
  std::atomic<bool> cutAfterCancel{false};
  std::atomic<bool> worked{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> destroyed{false};
  std::thread::id destroyedOn;
};

// A worker blocked in one call it cannot leave early (as a connect to a
// server that does not answer) until the test releases it, then looking at
// its cancel mark. Should nobody release it, the call returns after 30 s
// (ranOut): a test whose owner waits for it then fails instead of hanging.
class BlockedThread : public ZKIThread {
 public:
  explicit BlockedThread(std::shared_ptr<LetGoLog> log) : ZKIThread(nullptr, false), mLog(std::move(log)) {}
  ~BlockedThread() override {
    cancel();
    mLog->destroyedOn = std::this_thread::get_id();
    mLog->destroyed = true;
  }
  void* threadProc(void*) override {
    mLog->worked = true;
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!mLog->release) {
      if (std::chrono::steady_clock::now() > end) {
        mLog->ranOut = true;
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
  void cancelProc() override { mLog->cancelCalls++; }
  void threadDone(void*) override { mLog->finished = true; }

 protected:
  void cutOwner() override {
    mLog->cutAfterCancel = mLog->cancelCalls > 0;
    mLog->cutCalls++;
  }

 private:
  std::shared_ptr<LetGoLog> mLog;
};

TEST(WorkerLetGo, TheOwnerNeverWaitsAndTheWorkerIsJoinedAndDeletedOnceItHasEnded) {
  auto log = std::make_shared<LetGoLog>();
  BlockedThread* thread = new BlockedThread(log);
  ASSERT_EQ(thread->run(), 0);
  while (!log->worked) std::this_thread::sleep_for(1ms);

  ZKIThread::letGo(thread);
  // Back while the worker is still blocked: it was not waited for.
  EXPECT_FALSE(log->finished);
  EXPECT_EQ(log->cancelCalls, 1);
  EXPECT_EQ(log->cutCalls, 1);
  EXPECT_TRUE(log->cutAfterCancel);
  // Still running: kept, not deleted.
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(false), 1u);
  EXPECT_FALSE(log->destroyed);

  // Once it has ended, the next reap joins and deletes it, on the reaping
  // thread.
  log->release = true;
  while (!log->finished) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(log->ranOut);
  auto reaped = std::chrono::steady_clock::now();
  while (ZKIThread::reapLetGoWorkers(false) != 0 && std::chrono::steady_clock::now() - reaped < 30s)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(log->destroyed);
  EXPECT_EQ(log->destroyedOn, std::this_thread::get_id());
  EXPECT_EQ(log->cancelCalls, 1);  // the destructor's cancel found it joined
}

TEST(WorkerLetGo, AReapThatWaitsEndsEveryWorkerAndOneNeverRunGoesAtOnce) {
  auto running = std::make_shared<LetGoLog>();
  auto idle = std::make_shared<LetGoLog>();
  BlockedThread* busy = new BlockedThread(running);
  busy->run();
  while (!running->worked) std::this_thread::sleep_for(1ms);
  ZKIThread::letGo(busy);
  ZKIThread::letGo(new BlockedThread(idle));  // never run
  EXPECT_TRUE(idle->destroyed);
  EXPECT_FALSE(idle->worked);
  EXPECT_FALSE(idle->finished);
  ZKIThread::letGo(nullptr);
  EXPECT_FALSE(running->finished);
  running->release = true;
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  EXPECT_TRUE(running->finished);
  EXPECT_TRUE(running->destroyed);
}

// A worker let go runs the plug-in's code to its end: the process's exit
// (as the plug-in's unloading) waits for it. Here its last act, after the
// exit began, leaves a mark in a file.
class MarkingThread : public ZKIThread {
 public:
  explicit MarkingThread(std::string marker) : ZKIThread(nullptr, false), mMarker(std::move(marker)) {}
  ~MarkingThread() override { cancel(); }
  void* threadProc(void*) override {
    started = true;
    std::this_thread::sleep_for(300ms);
    return nullptr;
  }
  void cancelProc() override {}
  void threadDone(void*) override { zki_test::WriteFile(mMarker, "ended"); }
  std::atomic<bool> started{false};

 private:
  std::string mMarker;
};

TEST(WorkerLetGo, TheProcessExitWaitsForAWorkerLetGo) {
  zki_test::TempDir dir;
  std::string marker = dir / "ended";
  // The death test's child is forked (gtest's default style): it writes
  // where this process looks.
  EXPECT_EXIT(
      {
        MarkingThread* thread = new MarkingThread(marker);
        thread->run();
        while (!thread->started) std::this_thread::sleep_for(1ms);
        ZKIThread::letGo(thread);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(zki_test::ReadFile(marker), "ended");
}

// An owner's handler that counts what reaches it.
class OwnerProgress : public ProgressHandler {
 public:
  OwnerProgress() : ProgressHandler(nullptr, nullptr) {}
  std::atomic<int> calls{0};

 protected:
  int updateImp(unsigned long, void*, int) override { return ++calls, 0; }
  int startImp(unsigned long, void*, int) override { return ++calls, 0; }
  int endImp(unsigned long, void*, int) override { return ++calls, 0; }
  int errorImp(unsigned long, unsigned long, void*, int) override { return ++calls, 7; }
  int initImp() override { return ++calls, 0; }
};

TEST(WorkerLetGo, AProgressLinkPassesReportsOnUntilItIsCut) {
  for (const auto& report : ReportCalls()) {
    SCOPED_TRACE(report.first);
    OwnerProgress owner;
    ProgressLink link(&owner);
    EXPECT_EQ(report.second(link), 0);
    EXPECT_EQ(link.reportError(5, 1, nullptr, 0), 7);
    EXPECT_EQ(owner.calls, 2);

    // A cancel marks both; the owner's initProgress clears only its own.
    link.user_cancel();
    EXPECT_TRUE(owner.isCancelled());
    owner.initProgress();
    EXPECT_EQ(report.second(link), kProgressCancelled);
    EXPECT_EQ(link.reportError(5, 1, nullptr, 0), 7);  // errors still go through

    link.cut();
    int calls = owner.calls;
    EXPECT_TRUE(link.isCut());
    EXPECT_EQ(report.second(link), kProgressCancelled);
    EXPECT_EQ(link.reportError(5, 1, nullptr, 0), kProgressCancelled);
    EXPECT_FALSE(link.withOwner([](ProgressHandler*) {}));
    EXPECT_EQ(owner.calls, calls);
  }
  ProgressLink alone(nullptr);
  EXPECT_EQ(alone.updateProgress(1, nullptr, 0), 0);
  EXPECT_FALSE(alone.withOwner([](ProgressHandler*) {}));
  alone.user_cancel();
  EXPECT_EQ(alone.updateProgress(1, nullptr, 0), kProgressCancelled);
}

// The work a worker does on its owner's data runs until the link is cut,
// never after: the cut waits for work under way, so the owner may use the
// data as soon as it returns. The work may report (the lock is taken
// again), and a plain handler runs it at once.
TEST(WorkerLetGo, WorkOnTheOwnersDataEndsWithTheCut) {
  OwnerProgress owner;
  EXPECT_TRUE(owner.forOwner([] {}));
  ProgressLink link(&owner);
  int data = 0;  // the owner's, written by the work and by the owner
  std::atomic<bool> inside{false}, release{false}, cutDone{false};
  std::thread worker([&] {
    EXPECT_TRUE(link.forOwner([&] {
      EXPECT_EQ(link.updateProgress(1, nullptr, 0), 0);
      inside = true;
      while (!release) std::this_thread::sleep_for(1ms);
      data = 1;
    }));
  });
  while (!inside) std::this_thread::sleep_for(1ms);
  std::thread owners([&] {
    link.cut();
    cutDone = true;
    data = 2;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(cutDone);  // the work is under way
  release = true;
  worker.join();
  owners.join();
  EXPECT_EQ(data, 2);
  bool ran = false;
  EXPECT_FALSE(link.forOwner([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(owner.calls, 1);
}

// A worker let go that has ended goes when the next one is let go, without
// anyone reaping: workers let go at every refresh never pile up until the
// plug-in is unloaded.
class HeldThread : public ZKIThread {
 public:
  HeldThread(std::atomic<int>& alive, std::atomic<bool>& release)
      : ZKIThread(nullptr, false), mAlive(alive), mRelease(release) {
    ++mAlive;
  }
  ~HeldThread() override {
    cancel();
    --mAlive;
  }
  void* threadProc(void*) override {
    while (!mRelease) std::this_thread::sleep_for(1ms);
    return nullptr;
  }
  void cancelProc() override {}
  void threadDone(void*) override {}

 private:
  std::atomic<int>& mAlive;
  std::atomic<bool>& mRelease;
};

TEST(WorkerLetGo, AWorkerThatHasEndedGoesWhenTheNextIsLetGo) {
  ZKIThread::reapLetGoWorkers(true);
  std::atomic<int> alive{0};
  std::atomic<bool> releaseA{false}, releaseB{false};
  HeldThread* a = new HeldThread(alive, releaseA);
  a->run();
  ZKIThread::letGo(a);
  releaseA = true;
  // Only a reap (on this thread) deletes it: looking at it meanwhile is
  // safe.
  while (!a->hasEnded()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(alive, 1);
  HeldThread* b = new HeldThread(alive, releaseB);
  b->run();
  ZKIThread::letGo(b);
  EXPECT_EQ(alive, 1);  // a is gone, b still runs
  releaseB = true;
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  EXPECT_EQ(alive, 0);
}

TEST(WorkerLetGo, WorkersLetGoOneAfterAnotherNeverPileUp) {
  ZKIThread::reapLetGoWorkers(true);
  std::atomic<int> alive{0};
  std::atomic<bool> released{false};
  int most = 0;
  for (int i = 0; i < 100; ++i) {
    released = false;
    HeldThread* thread = new HeldThread(alive, released);
    thread->run();
    ZKIThread::letGo(thread);
    most = std::max(most, alive.load());
    // Held until here, so that this letGo could not delete it.
    released = true;
    while (!thread->hasEnded()) std::this_thread::sleep_for(1ms);
  }
  // The one let go last, at most, waits for the next letGo.
  EXPECT_LE(most, 1);
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(false), 0u);
  EXPECT_EQ(alive, 0);
}

// ------------------------------------------------------------- progress

class TestProgress : public ProgressHandler {
 public:
  explicit TestProgress(WindowRef window = nullptr) : ProgressHandler(window, nullptr) {}
  std::atomic<int> calls{0};
  int answer = 0;

 protected:
  int updateImp(unsigned long, void*, int) override { return record(); }
  int startImp(unsigned long, void*, int) override { return record(); }
  int endImp(unsigned long, void*, int) override { return record(); }
  int errorImp(unsigned long, unsigned long, void*, int) override { return record(); }
  int initImp() override { return record(); }

 private:
  int record() {
    calls++;
    return answer;
  }
};

TEST(WorkerProgress, ReportsAnswer1001AfterACancelExceptErrors) {
  TestProgress progress;
  progress.answer = 7;
  for (const auto& report : ReportCalls()) {
    SCOPED_TRACE(report.first);
    progress.reset();
    progress.calls = 0;
    EXPECT_EQ(report.second(progress), 7);
    progress.user_cancel();
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_EQ(report.second(progress), kProgressCancelled);
    EXPECT_EQ(progress.calls, 1);
    EXPECT_EQ(progress.reportError(5, 1, nullptr, 0), 7);  // errors still go through
    EXPECT_EQ(progress.calls, 2);
  }
  progress.reset();
  progress.abort();
  EXPECT_TRUE(progress.isAborted());
  EXPECT_EQ(progress.initProgress(), 7);  // init resets both flags
  EXPECT_FALSE(progress.isAborted());
  progress.setTimer(30);
  EXPECT_EQ(progress.getTimer(), 30u);
}

TEST(WorkerProgress, ACancelFromTheOwnerStopsAWorkerAtItsNextReport) {
  TestProgress progress;
  std::atomic<int> reports{0};
  int last = 0;
  std::thread worker([&] {
    while ((last = progress.updateProgress(2, nullptr, 0)) == 0) {
      reports++;
      std::this_thread::sleep_for(1ms);
    }
  });
  while (reports < 3) std::this_thread::sleep_for(1ms);
  progress.user_cancel();
  worker.join();
  EXPECT_EQ(last, kProgressCancelled);
}

TEST(WorkerProgress, ProgressStringsComeFromTheBidiStringsTable) {
  PDEBundle::InitBundle(support_test::TestBundle());
  const std::vector<std::pair<unsigned long, const char*>> cases = {
      {1, "Connecting to the server..."}, {2, "Initializing..."},
      {3, "Getting features..."},         {4, "Processing data..."},
      {5, "(null)"},                      {6, "Aborting..."},
      {7, "Cleaning up..."},              {8, "Processing status..."},
      {0, "(null)"},                      {9, "(null)"}};
  for (const auto& c : cases) {
    CFStringRef text = ProgressHandler::getProgressString(c.first);
    EXPECT_EQ(Text(text), c.second) << "step " << c.first;
    if (text != nullptr) CFRelease(text);
  }
  PDEBundle::Reset();
  EXPECT_EQ(ProgressHandler::getProgressString(1), nullptr);
}

// --------------------------------------------------------------- events

const UInt32 kTestEventClass = ZKI_FOURCC('Z', 'K', 'P', 'I');
const UInt32 kTestEventKind = ZKI_FOURCC('Z', 'K', 'T', 'y');
const UInt32 kProgressCommand = ZKI_FOURCC('t', 'A', 'p', 'p');
const UInt32 kFetchEndCommand = ZKI_FOURCC('Z', 'K', 'F', 'e');
const UInt32 kStepParam = ZKI_FOURCC('k', 'c', 'o', 'd');
const UInt32 kErrorParam = ZKI_FOURCC('k', 'e', 'r', 'c');

// Reports progress the way the panes do: one custom event per report,
// posted to the window, and the completion command at the end.
class EventProgress : public ProgressHandler {
 public:
  explicit EventProgress(WindowRef window) : ProgressHandler(window, nullptr) {}
  void done() {
    HICommand command = {0, kFetchEndCommand, {nullptr, 0}};
    CustomCarbonEvent event(command, getWindow(), kEventClassCommand, kEventCommandProcess);
    event.send(nullptr, kEventPriorityHigh);
  }

 protected:
  int updateImp(unsigned long id, void*, int) override { return post(kProgressUpdateCode, id, 0); }
  int startImp(unsigned long id, void*, int) override { return post(kProgressStartCode, id, 0); }
  int endImp(unsigned long id, void*, int) override { return post(kProgressEndCode, id, 0); }
  int errorImp(unsigned long code, unsigned long id, void*, int) override {
    return post(kProgressErrorCode, id, static_cast<UInt32>(code));
  }
  int initImp() override { return 0; }

 private:
  int post(UInt32 code, unsigned long id, UInt32 error) {
    HICommand command = {code, kProgressCommand, {nullptr, 0}};
    CustomCarbonEvent event(command, getWindow(), kTestEventClass, kTestEventKind);
    UInt32 step = static_cast<UInt32>(id);
    event.addParameter(kStepParam, &step, sizeof(step), typeUInt32);
    if (code == kProgressErrorCode) event.addParameter(kErrorParam, &error, sizeof(error), typeUInt32);
    return event.send(nullptr, kEventPriorityHigh) == noErr ? 0 : 1;
  }
};

class QueryThread : public ZKIThread {
 public:
  QueryThread(EventProgress* progress) : ZKIThread(progress, false) {}
  ~QueryThread() override { cancel(); }
  void* threadProc(void* arg) override {
    EventProgress* progress = static_cast<EventProgress*>(arg);
    progress->startProgress(1, nullptr, 0);
    progress->updateProgress(8, nullptr, 0);
    progress->reportError(4, 0, nullptr, 0);
    progress->endProgress(0, nullptr, 0);
    return nullptr;
  }
  void cancelProc() override { static_cast<EventProgress*>(getArg())->user_cancel(); }
  void threadDone(void* arg) override { static_cast<EventProgress*>(arg)->done(); }
};

struct Received {
  std::vector<std::string> log;
  std::thread::id handlerThread;
  bool finished = false;
};

OSStatus RecordEvent(EventHandlerCallRef, EventRef event, void* data) {
  Received* received = static_cast<Received*>(data);
  received->handlerThread = std::this_thread::get_id();
  HICommand command = {};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command),
                    nullptr, &command);
  if (command.commandID == kFetchEndCommand) {
    received->log.push_back("end of fetch");
    received->finished = true;
    return noErr;
  }
  if (command.commandID != kProgressCommand) return eventNotHandledErr;
  UInt32 step = 0, error = 0;
  GetEventParameter(event, kStepParam, typeUInt32, nullptr, sizeof(step), nullptr, &step);
  GetEventParameter(event, kErrorParam, typeUInt32, nullptr, sizeof(error), nullptr, &error);
  received->log.push_back(std::to_string(command.attributes) + " step " + std::to_string(step) +
                          " error " + std::to_string(error));
  return noErr;
}

class WorkerEvents : public support_test::UISupportTest {};

TEST_F(WorkerEvents, AWorkerReportsThroughEventsHandledOnTheMainThread) {
  EXPECT_NE(EventHack::shared().testHack(), -5);  // 0 the first time, -1 after
  EXPECT_EQ(EventHack::shared().testHack(), -1);

  WindowRef window = NewWindow();
  Received received;
  const EventTypeSpec events[] = {{kTestEventClass, kTestEventKind},
                                  {kEventClassCommand, kEventCommandProcess}};
  ASSERT_EQ(InstallWindowEventHandler(window, NewEventHandlerUPP(RecordEvent), 2, events,
                                      &received, nullptr),
            noErr);
  EventProgress progress(window);
  QueryThread thread(&progress);
  EXPECT_EQ(thread.run(), 0);
  EXPECT_TRUE(ZKIRunEventsUntil([&] { return received.finished; }, 10000));
  thread.cancel();
  EXPECT_EQ(received.log,
            (std::vector<std::string>{"100 step 1 error 0", "102 step 8 error 0",
                                      "103 step 0 error 4", "101 step 0 error 0",
                                      "end of fetch"}));
  EXPECT_EQ(received.handlerThread, std::this_thread::get_id());
}

// A worker posting through a link for as long as it runs: once it is let
// go, not one more event reaches the window (a post under way is waited
// for by the cut), though the worker keeps posting until it has been
// refused a few times.
struct PostLog {
  std::atomic<int> passed{0};
  std::atomic<int> refused{0};
};

class PostingThread : public ZKIThread {
 public:
  PostingThread(EventProgress* progress, std::shared_ptr<PostLog> log)
      : ZKIThread(nullptr, false), mLink(progress), mLog(std::move(log)) {}
  ~PostingThread() override { cancel(); }
  void* threadProc(void*) override {
    // Should the cut never come, it stops after 30 s.
    auto end = std::chrono::steady_clock::now() + 30s;
    while (mLog->refused < 3 && std::chrono::steady_clock::now() < end) {
      if (mLink.updateProgress(2, nullptr, 0) == 0)
        mLog->passed++;
      else
        mLog->refused++;
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
  void cancelProc() override {}
  void threadDone(void*) override {
    mLink.withOwner([](ProgressHandler* owner) { static_cast<EventProgress*>(owner)->done(); });
  }

 protected:
  void cutOwner() override { mLink.cut(); }

 private:
  ProgressLink mLink;
  std::shared_ptr<PostLog> mLog;
};

TEST_F(WorkerEvents, AWorkerLetGoPostsNothingMoreToTheWindow) {
  WindowRef window = NewWindow();
  auto progress = std::make_unique<EventProgress>(window);
  auto log = std::make_shared<PostLog>();
  PostingThread* thread = new PostingThread(progress.get(), log);
  thread->run();
  while (log->passed < 5) std::this_thread::sleep_for(1ms);
  ZKIThread::letGo(thread);
  ItemCount posted = GetNumEventsInQueue(GetMainEventQueue());
  progress.reset();  // the owner's handler goes at once
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  EXPECT_GT(log->refused, 0);  // it ran on after the cut
  // Neither a report nor the end of the work was posted after the cut.
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), posted);
  EXPECT_GE(posted, 5u);
}

// Waits, running no event, until done() answers true; the time is only a
// bound for a failing test.
bool WaitUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A worker held on a promise the test keeps, then posting the end of its
// work through a link to its owner's handler.
class ReportingHeldThread : public ZKIThread {
 public:
  ReportingHeldThread(EventProgress* progress, std::shared_future<void> release)
      : ZKIThread(nullptr, false), mLink(progress), mRelease(std::move(release)) {}
  ~ReportingHeldThread() override { cancel(); }
  void* threadProc(void*) override {
    mHeld.store(true);
    mRelease.wait();
    return nullptr;
  }
  void cancelProc() override {}
  void threadDone(void*) override {
    mLink.withOwner([](ProgressHandler* owner) { static_cast<EventProgress*>(owner)->done(); });
  }
  bool held() const { return mHeld.load(); }

 protected:
  void cutOwner() override { mLink.cut(); }

 private:
  ProgressLink mLink;
  std::shared_future<void> mRelease;
  std::atomic<bool> mHeld{false};
};

// The event loop knows whether an event can still come: from a worker its
// owner has run and not let go, or from the queue. A worker not run yet, or
// let go, posts nothing; one that has ended left what it posted in the
// queue.
TEST_F(WorkerEvents, TheEventLoopKnowsWhetherAWorkerMayStillPost) {
  WindowRef window = NewWindow();
  EventProgress progress(window);
  ZKIRunPendingEvents();
  EXPECT_FALSE(ZKIEventsCanStillCome());

  std::promise<void> release;
  auto thread = std::make_unique<ReportingHeldThread>(&progress, release.get_future().share());
  EXPECT_FALSE(ZKIEventsCanStillCome());  // its gate is closed
  ASSERT_EQ(thread->run(), 0);
  EXPECT_TRUE(ZKIEventsCanStillCome());
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return thread->hasEnded(); }));
  EXPECT_TRUE(ZKIEventsCanStillCome());  // its end waits in the queue
  ZKIRunPendingEvents();
  EXPECT_FALSE(ZKIEventsCanStillCome());
  thread.reset();

  std::promise<void> later;
  ReportingHeldThread* letGo = new ReportingHeldThread(&progress, later.get_future().share());
  ASSERT_EQ(letGo->run(), 0);
  ASSERT_TRUE(WaitUntil([letGo] { return letGo->held(); }));
  EXPECT_TRUE(ZKIEventsCanStillCome());
  ZKIThread::letGo(letGo);
  EXPECT_FALSE(ZKIEventsCanStillCome());
  later.set_value();
  EXPECT_EQ(ZKIThread::reapLetGoWorkers(true), 0u);
  EXPECT_FALSE(ZKIEventsCanStillCome());
}

// A script's wait for a command: while a worker that may send it runs, the
// wait lasts until it comes; when nothing is left that could send it, the
// wait fails at once, saying so, whatever time it was given.
TEST_F(WorkerEvents, AWaitForACommandNothingCanSendFailsAtOnce) {
  WindowRef window = NewWindow();
  EventProgress progress(window);
  ZKIRunPendingEvents();
  ZKIUIScript script;
  std::string err;
  ASSERT_TRUE(script.parse("waitcmd ZKFe 60000\n", &err)) << err;

  std::promise<void> release;
  ReportingHeldThread thread(&progress, release.get_future().share());
  // Held until the script waits; let on by a thread of the test's.
  std::thread releaser([&] {
    WaitUntil([&] { return thread.held(); });
    release.set_value();
  });
  ASSERT_EQ(thread.run(), 0);
  EXPECT_EQ(script.run(window, &err), noErr) << err;
  releaser.join();
  thread.cancel();

  ZKIRunPendingEvents();
  EXPECT_EQ(script.run(window, &err), kZKIDriverCannotComeErr);
  EXPECT_EQ(err, "line 1: the command 'ZKFe' cannot come: no worker of the pane is running and no event waits, so "
                 "nothing is left that could send it");
}

TEST_F(WorkerEvents, AnEventWithoutWindowIsNeverMadeNorSent) {
  HICommand command = {0, kProgressCommand, {nullptr, 0}};
  CustomCarbonEvent orphan(command, nullptr, kTestEventClass, kTestEventKind);
  UInt32 step = 1;
  EXPECT_FALSE(orphan.isReady());
  EXPECT_EQ(orphan.addParameter(kStepParam, &step, sizeof(step), typeUInt32), paramErr);
  EXPECT_EQ(orphan.setEventTarget(GetApplicationEventTarget()), paramErr);
  EXPECT_EQ(orphan.send(nullptr, kEventPriorityHigh), paramErr);

  CustomCarbonEvent ready(command, NewWindow(), kTestEventClass, kTestEventKind);
  ASSERT_TRUE(ready.isReady());
  EXPECT_EQ(ready.setEventTarget(nullptr), paramErr);
  EXPECT_EQ(GetEventAttributes(ready.getEvent()) & kEventAttributeUserEvent,
            static_cast<EventAttributes>(kEventAttributeUserEvent));
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
  EXPECT_EQ(ready.send(nullptr, kEventPriorityHigh), noErr);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
}

}  // namespace
