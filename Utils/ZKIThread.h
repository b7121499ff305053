// A worker thread whose start is held back by a gate until its owner runs
// it.
//
// The owner (the thread that builds the object) holds the gate from the
// constructor on; the worker's first act is to take the gate, so it waits
// until the owner calls run(). It then runs threadProc(arg) and
// threadDone(arg), gives the gate back and ends. The owner ends the worker
// with cancel() (or teardown()), which lets the subclass mark its work as
// cancelled (cancelProc()) and then joins the worker. Cancelling never
// forces the worker: a worker that does not look at its cancel mark runs to
// its end before join returns.
//
// A worker that was never run is let through the gate by cancel(),
// teardown() or the destructor; it then does no work at all (neither
// threadProc nor threadDone) and ends at once.
//
// An owner that must not wait for its worker (a pane that goes while its
// worker waits on a server) lets it go instead (letGo()): the worker is
// marked cancelled, cut off from everything of its owner's, and ends on its
// own; the object goes to the plug-in's let-go workers, which join and
// delete it once it has ended. Whatever such a worker touches must be its
// own (or shared with it): the subclass cuts its ties in cutOwner().
//
// From run() to its last act (or until it is let go) a worker counts with
// the event loop as a thread that may still post events
// (ZKIEventPosterBegan): a wait for an event that only a worker could post
// knows whether one may still come.
//
// run(), cancel(), teardown(), join() and letGo() belong to the owner's
// thread, which is also the one that deletes let-go workers: the dialog's
// main thread.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "ZKIMutex.h"

class ZKIThread {
 public:
  // Builds the gate (held by the calling thread) and the worker; with start
  // true the worker is run at once. When the worker cannot be created the
  // object stays not started. A subclass passes false and calls run() once
  // its own construction is done: a worker run from here may reach
  // threadProc before the subclass exists.
  ZKIThread(void* arg, bool start);

  // Opens the gate; the POSIX result. Opening it a second time does nothing
  // and answers 0.
  virtual int run();
  virtual void* threadProc(void* arg) = 0;
  virtual void cancelProc() = 0;
  // teardown(true).
  virtual void cancel();
  virtual void threadDone(void* arg) = 0;
  // Waits for the worker's end when started; then both flags are cleared.
  // Called on the worker itself it returns at once and leaves the worker
  // started: only its owner's join waits for it.
  virtual void join(void* result);
  // Nothing when not started; when cancelling and isRunning() is false,
  // cancelProc(); then join(0).
  virtual void teardown(bool cancelling);
  // Destroys the gate. Subclasses cancel their worker in their own
  // destructor; a worker still alive here (a subclass that did not) is
  // joined without any call into the subclass, and a worker never run is
  // let through the gate without doing any work.
  virtual ~ZKIThread();

  // Ends the owner's part without waiting for the worker: cancelProc()
  // (unless isRunning(), as cancel() does), then cutOwner(); the object
  // then belongs to the plug-in's let-go workers and the owner must not use
  // it again. A worker never run is let through the gate and deleted at
  // once; any other is joined and deleted by a later letGo() or
  // reapLetGoWorkers() once it has ended, and at the latest when the
  // plug-in is unloaded or the process exits, which wait for it: the worker
  // runs the plug-in's code until its very end. Null does nothing.
  static void letGo(ZKIThread* thread);
  // Joins and deletes the let-go workers that have ended (with wait: all of
  // them, waiting for each); answers how many are left.
  static size_t reapLetGoWorkers(bool wait);

  ZKIThread(const ZKIThread&) = delete;
  ZKIThread& operator=(const ZKIThread&) = delete;

  // The running flag: cleared by the constructor and by join, set only by
  // subclasses (setRunning); while it is set, cancel() skips cancelProc().
  bool isRunning() const { return mRunning.load(); }
  bool isStarted() const { return mStarted.load(); }
  // The worker has done its last act: a join no longer waits, and a let-go
  // worker goes at the next letGo() or reap.
  bool hasEnded() const { return mFinished.load(); }

 protected:
  void setRunning(bool running) { mRunning.store(running); }
  void* getArg() const { return mArg; }
  // letGo's second step, on the owner's thread: from here on the worker
  // must reach nothing its owner keeps (its progress handler, window, data).
  // Nothing by default.
  virtual void cutOwner();

 private:
  class LetGoWorkers;
  static LetGoWorkers& letGoWorkers();
  static void* start(void* self);
  // The worker's side of the gate protocol.
  void threadInit();
  // Lets a never-run worker through the gate without work and joins a
  // started worker; touches no virtual member.
  void joinWorker();
  // The worker posts nothing more: it no longer counts with the event loop.
  void stopPosting();

  pthread_t mThread;
  void* mArg;
  ZKIMutex mGate;
  // The owner still holds the gate (run() has not opened it yet).
  bool mGateHeld;
  std::atomic<bool> mStarted;
  std::atomic<bool> mRunning;
  // Set before a never-run worker is let through the gate: it then skips
  // threadProc and threadDone.
  std::atomic<bool> mAbandoned;
  // Set by the worker as its last act: a join no longer waits.
  std::atomic<bool> mFinished;
  // Counted with the event loop as a thread that may still post events.
  std::atomic<bool> mPosting;
};
