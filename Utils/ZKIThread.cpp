#include "ZKIThread.h"

#include <cstdio>

ZKIThread::ZKIThread(void* arg, bool start)
    : mThread(), mArg(arg), mGate(), mGateHeld(false), mStarted(false), mRunning(false),
      mAbandoned(false) {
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
  if (mGate.lock() != 0) return;
  if (!mAbandoned.load()) {
    threadProc(mArg);
    threadDone(mArg);
  }
  // Give the gate back: the owner destroys it after the join, and a mutex
  // must not be destroyed while it is held.
  mGate.unlock();
}

int ZKIThread::run() {
  if (!mGateHeld) return 0;
  int result = mGate.unlock();
  if (result == 0) mGateHeld = false;
  return result;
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
