// Progress and error reporting of a worker, with cancellation.
//
// The worker calls the public reporting operations; each answers 1001 once
// the owner has cancelled, so that the work stops at its next report.
// Subclasses supply the reactions (the Imp operations), typically posting a
// custom event to the pane's window. The cancel and abort flags are set by
// the owner's thread and read by the worker, so they are atomic.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIToolboxTypes.h"

enum {
  kProgressCancelled = 1001,
  // Progress codes carried by the workers' events.
  kProgressStartCode = 100,
  kProgressEndCode = 101,
  kProgressUpdateCode = 102,
  kProgressErrorCode = 103
};

// The command that tells a pane's window that a worker's fetch has ended
// (FetchEndPost).
enum : UInt32 { kFetchEndCommand = ZKI_FOURCC('Z', 'K', 'F', 'e') };

// Steps with a localized progress text (getProgressString).
enum {
  kProgressStepConnecting = 1,
  kProgressStepInitializing = 2,
  kProgressStepGettingFeatures = 3,
  kProgressStepProcessingData = 4,
  kProgressStepAborting = 6,
  kProgressStepCleanUp = 7,
  kProgressStepProcessingStatus = 8
};

class ProgressHandler {
 public:
  ProgressHandler(WindowRef window, void* data);
  virtual ~ProgressHandler();

  ProgressHandler(const ProgressHandler&) = delete;
  ProgressHandler& operator=(const ProgressHandler&) = delete;

  virtual void setTimer(unsigned long value);
  virtual void user_cancel();
  virtual void abort();
  // 1001 when cancelled; else reset() and the result of initImp().
  virtual int initProgress();
  // 1001 when cancelled; else the result of the matching Imp operation.
  virtual int updateProgress(unsigned long id, void* data, int value);
  virtual int startProgress(unsigned long id, void* data, int value);
  virtual int endProgress(unsigned long id, void* data, int value);
  // errorImp's result, also when cancelled.
  virtual int reportError(unsigned long code, unsigned long id, void* data, int value);
  // Clears the cancel and abort flags.
  virtual void reset();
  // Runs work that touches what a worker shares with its owner (the owner's
  // PPD model): here at once (true). A ProgressLink runs it under its lock,
  // and not at all once it is cut (false): an owner that has cut the link
  // knows that no such work is under way and that none will start.
  virtual bool forOwner(std::function<void()> const& work);

  bool isCancelled() const { return mUserCancel.load(); }
  bool isAborted() const { return mAbort.load(); }
  UInt32 getTimer() const { return mTimer; }
  WindowRef getWindow() const { return mWindow; }
  void* getData() const { return mData; }

  // The localized text of a progress step from the strings table
  // "BidiStrings" of the plug-in's bundle; null for other steps or without
  // a bundle. The caller releases it.
  static CFStringRef getProgressString(unsigned long id);

 protected:
  virtual int updateImp(unsigned long id, void* data, int value) = 0;
  virtual int startImp(unsigned long id, void* data, int value) = 0;
  virtual int endImp(unsigned long id, void* data, int value) = 0;
  virtual int errorImp(unsigned long code, unsigned long id, void* data, int value) = 0;
  virtual int initImp() = 0;

 private:
  UInt32 mTimer;
  WindowRef mWindow;
  std::atomic<bool> mUserCancel;
  std::atomic<bool> mAbort;
  void* mData;
};

// A worker's progress handler that passes each report on to its owner's
// handler for as long as the owner keeps the link. An owner that lets its
// worker go (ZKIThread::letGo) cuts the link first: from then on no report
// reaches the owner's handler, nor the window it posts to, and every report
// answers 1001, so the worker stops at its next report and touches nothing
// of its owner's. A cancel marks the link as well as the owner's handler:
// the reports answer 1001 once either is marked, and a later initProgress
// of the owner's handler does not undo the link's mark. What the worker
// does on its owner's data (forOwner) runs under the link's lock and stops
// with the cut as well, so that the owner may use that data again at once.
class ProgressLink : public ProgressHandler {
 public:
  // owner may be null: the reports then reach nothing and answer 0 until
  // the link is cancelled or cut.
  explicit ProgressLink(ProgressHandler* owner);

  // The owner's side: returns once no report can reach the owner's handler
  // any more and no work of forOwner() is under way (a report under way is
  // waited for, it posts an event at most; such work touches memory only).
  void cut();
  bool isCut() const { return mCut.load(); }
  // The worker's side: f(owner's handler) under the link's lock; false, and
  // f not called, once cut or without an owner's handler.
  template <class F>
  bool withOwner(F&& f) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!mOwner) return false;
    f(mOwner);
    return true;
  }

  void user_cancel() override;
  void abort() override;
  int initProgress() override;
  int updateProgress(unsigned long id, void* data, int value) override;
  int startProgress(unsigned long id, void* data, int value) override;
  int endProgress(unsigned long id, void* data, int value) override;
  int reportError(unsigned long code, unsigned long id, void* data, int value) override;
  // work under the link's lock unless the link is cut (false, work not run).
  bool forOwner(std::function<void()> const& work) override;

 protected:
  // Not used: every report goes to the owner's handler.
  int updateImp(unsigned long, void*, int) override { return 0; }
  int startImp(unsigned long, void*, int) override { return 0; }
  int endImp(unsigned long, void*, int) override { return 0; }
  int errorImp(unsigned long, unsigned long, void*, int) override { return 0; }
  int initImp() override { return 0; }

 private:
  // The owner's report, or 1001 once cut or cancelled (0 without owner).
  template <class Report>
  int pass(bool evenWhenCancelled, Report&& report);

  // Taken again by the worker that holds it: work of forOwner() may report.
  std::recursive_mutex mMutex;
  ProgressHandler* mOwner;  // not owned; null once cut
  std::atomic<bool> mCut;
};

// The end of a worker's fetch: the command 'ZKFe' posted to the pane's
// window. The last end posted is kept, so that it can be taken back while it
// still waits in the queue (the end of a fetch that something newer
// replaced is not the pane's), and ends can be held back while a dialog is
// up and posted when it closes. The worker posts, the main thread takes
// back, holds and lets come, under one lock.
class FetchEndPost {
 public:
  explicit FetchEndPost(EventPriority priority);
  ~FetchEndPost();
  FetchEndPost(const FetchEndPost&) = delete;
  FetchEndPost& operator=(const FetchEndPost&) = delete;

  // Posts the end to the window; while ends are held back it is owed instead.
  void post(WindowRef window);
  // Takes the last end posted out of the queue when it has not been handled
  // yet, and forgets one owed.
  void retract();
  // From now on an end is owed instead of posted; the last end posted, when
  // it still waits in the queue, is taken back and owed.
  void holdBack();
  // Ends are posted again; one owed is posted now.
  void letCome(WindowRef window);

 private:
  std::mutex mMutex;
  EventPriority mPriority;
  EventRef mPosted;  // retained
  bool mHolding;
  bool mOwed;
};

// Posts the command 'ZKFe' to the window at the priority; the event posted,
// retained for the caller (null when none was posted), so that it can be
// taken back (RetractFetchEnd).
EventRef PostFetchEnd(WindowRef window, EventPriority priority);
// Takes a 'ZKFe' that has not been handled yet out of the queue; releases
// the event and clears it.
void RetractFetchEnd(EventRef& event);
