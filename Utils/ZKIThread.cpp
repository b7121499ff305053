#include "ZKIThread.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "HIToolbox/CarbonEvents.h"

ZKIThread::ZKIThread(void* arg, bool start)
    : mThread(), mArg(arg), mGate(), mGateHeld(false), mStarted(false), mRunning(false),
      mAbandoned(false), mFinished(false), mPosting(false) {
  mGateHeld = mGate.lock() == 0;
  if (!mGateHeld) {
    // Without a gate the worker could not be held back: make none.
    fprintf(stderr, " pthread not created!!\n");
    return;
  }
  if (pthread_create(&mThread, nullptr, &ZKIThread::start, this) != 0) {
    fprintf(stderr, " pthread not created!!\n");
    return;
  }
  mRunning.store(false);
  mStarted.store(true);
  if (start) run();
}

void* ZKIThread::start(void* self) {
  static_cast<ZKIThread*>(self)->threadInit();
  return nullptr;
}

void ZKIThread::threadInit() {
  if (mGate.lock() != 0) {
    stopPosting();
    return;
  }
  if (!mAbandoned.load()) {
    threadProc(mArg);
    threadDone(mArg);
  }
  // Its last event is posted.
  stopPosting();
  // Give the gate back: the owner destroys it after the join, and a mutex
  // must not be destroyed while it is held.
  mGate.unlock();
  mFinished.store(true);
}

int ZKIThread::run() {
  if (!mGateHeld) return 0;
  // From here on the worker may post events to the main queue: the event
  // loop knows that one may still come.
  bool posting = mStarted.load() && !mPosting.exchange(true);
  if (posting) ZKIEventPosterBegan();
  int result = mGate.unlock();
  if (result == 0)
    mGateHeld = false;
  else if (posting)
    stopPosting();
  return result;
}

void ZKIThread::stopPosting() {
  if (mPosting.exchange(false)) ZKIEventPosterEnded();
}

void ZKIThread::cancel() { teardown(true); }

void ZKIThread::join(void*) {
  joinWorker();
  mRunning.store(false);
}

void ZKIThread::teardown(bool cancelling) {
  if (!mStarted.load()) return;
  if (cancelling && !mRunning.load()) cancelProc();
  join(nullptr);
}

void ZKIThread::joinWorker() {
  // The worker cannot wait for its own end: a join from the worker itself
  // (its threadDone ending it) leaves it started, for its owner's join,
  // which alone tells when the object may go.
  if (mStarted.load() && pthread_equal(mThread, pthread_self())) return;
  if (!mStarted.exchange(false)) return;
  if (mGateHeld) {
    // Never run: the worker would wait at the gate for ever. Let it through
    // with nothing to do.
    mAbandoned.store(true);
    run();
  }
  pthread_join(mThread, nullptr);
}

ZKIThread::~ZKIThread() {
  joinWorker();
  // A gate still held (no worker was made) is opened before it goes.
  run();
}

void ZKIThread::cutOwner() {}

// The let-go workers of this plug-in (each plug-in carries its own copy of
// this library). Made by the first letGo, so that it goes before the
// plug-in's objects made earlier, which a worker still running may use.
class ZKIThread::LetGoWorkers {
 public:
  LetGoWorkers() = default;
  LetGoWorkers(const LetGoWorkers&) = delete;
  LetGoWorkers& operator=(const LetGoWorkers&) = delete;
  // The plug-in is being unloaded or the process exits: a worker still
  // running runs the plug-in's code, so it is waited for here (it was
  // cancelled when let go, and ends at its next look at its cancel mark).
  ~LetGoWorkers() { reap(true); }

  void add(ZKIThread* thread) {
    std::lock_guard<std::mutex> lock(mMutex);
    mThreads.push_back(thread);
  }

  size_t reap(bool wait) {
    for (;;) {
      std::vector<ZKIThread*> ended;
      size_t left = 0;
      {
        std::lock_guard<std::mutex> lock(mMutex);
        auto gone = std::stable_partition(mThreads.begin(), mThreads.end(), [wait](ZKIThread* thread) {
          return !wait && !thread->mFinished.load();
        });
        ended.assign(gone, mThreads.end());
        mThreads.erase(gone, mThreads.end());
        left = mThreads.size();
      }
      if (ended.empty()) return left;
      // Outside the lock: a subclass's destructor may let go of more.
      for (ZKIThread* thread : ended) {
        thread->joinWorker();
        delete thread;
      }
    }
  }

 private:
  std::mutex mMutex;
  std::vector<ZKIThread*> mThreads;
};

ZKIThread::LetGoWorkers& ZKIThread::letGoWorkers() {
  static LetGoWorkers workers;
  return workers;
}

void ZKIThread::letGo(ZKIThread* thread) {
  if (!thread) return;
  if (thread->mStarted.load() && !thread->mRunning.load()) thread->cancelProc();
  thread->cutOwner();
  // Cut off from its owner, it posts nothing more.
  thread->stopPosting();
  if (!thread->mStarted.load() || thread->mGateHeld) {
    // Its worker never ran (or was never made): it ends at once, without
    // work.
    delete thread;
    return;
  }
  LetGoWorkers& workers = letGoWorkers();
  workers.add(thread);
  workers.reap(false);
}

size_t ZKIThread::reapLetGoWorkers(bool wait) { return letGoWorkers().reap(wait); }
