/*
 * Implements cancellable progress reporting for workers, the link that passes a worker's reports
 * on to its owner's handler until the owner cuts it, and the posting of fetch-end commands that
 * can be taken back or held. ProgressHandler's reporting operations check the cancel flag and then
 * call the subclass's Imp hooks. ProgressLink overrides them to forward through withOwner under
 * its recursive mutex. FetchEndPost keeps the last posted 'ZKFe' event retained, so that retract
 * and holdBack can pull it from the main queue.
 */
#include "ProgressHandler.h"

#include <cstring>

#include "CoreFoundation/CFString.h"
#include "CustomCarbonEvent.h"
#include "PDEBundle.h"

ProgressHandler::ProgressHandler(WindowRef window, void* data)
    : mTimer(0), mWindow(window), mUserCancel(false), mAbort(false), mData(data) {}

ProgressHandler::~ProgressHandler() {}

void ProgressHandler::setTimer(unsigned long value) { mTimer = static_cast<UInt32>(value); }

void ProgressHandler::user_cancel() { mUserCancel.store(true); }

void ProgressHandler::abort() { mAbort.store(true); }

void ProgressHandler::reset() {
  mUserCancel.store(false);
  mAbort.store(false);
}

int ProgressHandler::initProgress() {
  // Only a cancel stops the start; an abort alone does not, and reset then clears it.
  if (isCancelled()) return kProgressCancelled;
  reset();
  return initImp();
}

int ProgressHandler::updateProgress(unsigned long id, void* data, int value) {
  if (isCancelled()) return kProgressCancelled;
  return updateImp(id, data, value);
}

int ProgressHandler::startProgress(unsigned long id, void* data, int value) {
  if (isCancelled()) return kProgressCancelled;
  return startImp(id, data, value);
}

int ProgressHandler::endProgress(unsigned long id, void* data, int value) {
  if (isCancelled()) return kProgressCancelled;
  return endImp(id, data, value);
}

int ProgressHandler::reportError(unsigned long code, unsigned long id, void* data, int value) {
  return errorImp(code, id, data, value);
}

// The base handler shares nothing with an owner, so the work runs at once.
bool ProgressHandler::forOwner(std::function<void()> const& work) {
  work();
  return true;
}

CFStringRef ProgressHandler::getProgressString(unsigned long id) {
  CFStringRef key = nullptr;
  switch (id) {
    case kProgressStepConnecting: key = CFSTR("kProgressConnecting"); break;
    case kProgressStepInitializing: key = CFSTR("kProgressInitializing"); break;
    case kProgressStepGettingFeatures: key = CFSTR("kProgressGettingFeatures"); break;
    case kProgressStepProcessingData: key = CFSTR("kProgressProcessingData"); break;
    case kProgressStepAborting: key = CFSTR("kProgressAborting"); break;
    case kProgressStepCleanUp: key = CFSTR("kProgressCleanUp"); break;
    case kProgressStepProcessingStatus: key = CFSTR("kProgressProcessingStatus"); break;
    // Ids without a text, such as 5, give null without consulting the bundle.
    default: return nullptr;
  }
  return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
}

// ---------------------------------------------------------------- ProgressLink

ProgressLink::ProgressLink(ProgressHandler* owner) : ProgressHandler(nullptr, nullptr), mOwner(owner), mCut(false) {}

void ProgressLink::cut() {
  // Taking the lock waits for any withOwner or forOwner call under way, so once cut returns, every
  // later call sees the null owner.
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mOwner = nullptr;
  mCut.store(true);
}

void ProgressLink::user_cancel() {
  // The link's own flag is set first, so its reports answer 1001 even when the owner's handler
  // later clears its flags.
  ProgressHandler::user_cancel();
  withOwner([](ProgressHandler* owner) { owner->user_cancel(); });
}

void ProgressLink::abort() {
  ProgressHandler::abort();
  withOwner([](ProgressHandler* owner) { owner->abort(); });
}

template <class Report>
int ProgressLink::pass(bool evenWhenCancelled, Report&& report) {
  // evenWhenCancelled lets reportError through after a cancel, but never after a cut.
  if (isCut() || (!evenWhenCancelled && isCancelled())) return kProgressCancelled;
  int result = 0;
  // withOwner answers false for a null owner or a cut; only the cut gives 1001, while a link built
  // without an owner answers 0. The second isCut catches a cut that came between the first check
  // and taking the lock.
  if (!withOwner([&](ProgressHandler* owner) { result = report(owner); }) && isCut()) return kProgressCancelled;
  return result;
}

int ProgressLink::initProgress() {
  return pass(false, [](ProgressHandler* owner) { return owner->initProgress(); });
}

int ProgressLink::updateProgress(unsigned long id, void* data, int value) {
  return pass(false, [&](ProgressHandler* owner) { return owner->updateProgress(id, data, value); });
}

int ProgressLink::startProgress(unsigned long id, void* data, int value) {
  return pass(false, [&](ProgressHandler* owner) { return owner->startProgress(id, data, value); });
}

int ProgressLink::endProgress(unsigned long id, void* data, int value) {
  return pass(false, [&](ProgressHandler* owner) { return owner->endProgress(id, data, value); });
}

int ProgressLink::reportError(unsigned long code, unsigned long id, void* data, int value) {
  return pass(true, [&](ProgressHandler* owner) { return owner->reportError(code, id, data, value); });
}

bool ProgressLink::forOwner(std::function<void()> const& work) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // mCut is read under the same lock that cut holds while setting it, so work cannot start after
  // cut has returned.
  if (mCut.load()) return false;
  work();
  return true;
}

// ---------------------------------------------------------------- FetchEndPost

EventRef PostFetchEnd(WindowRef window, EventPriority priority) {
  if (!window) return nullptr;
  HICommand command;
  // Zeroed, so every field other than commandID is 0.
  std::memset(&command, 0, sizeof(command));
  command.commandID = kFetchEndCommand;
  CustomCarbonEvent event(command, window, kEventClassCommand, kEventCommandProcess);
  if (event.send(nullptr, priority) != noErr || !event.getEvent()) return nullptr;
  // Retained, so the caller's reference stays valid until RetractFetchEnd or FetchEndPost releases
  // it.
  return RetainEvent(event.getEvent());
}

void RetractFetchEnd(EventRef& event) {
  if (!event) return;
  // Not in the queue any more when it was handled already.
  RemoveEventFromQueue(GetMainEventQueue(), event);
  // The reference is released whether or not the removal succeeded.
  ReleaseEvent(event);
  event = nullptr;
}

FetchEndPost::FetchEndPost(EventPriority priority)
    : mPriority(priority), mPosted(nullptr), mHolding(false), mOwed(false) {}

FetchEndPost::~FetchEndPost() {
  // The last end is only released here, not taken out of the queue, so it can still be delivered.
  if (mPosted) ReleaseEvent(mPosted);
}

void FetchEndPost::post(WindowRef window) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mHolding) {
    mOwed = true;
    return;
  }
  EventRef posted = PostFetchEnd(window, mPriority);
  // The previous end is released but not taken back, so it may still be delivered as well.
  if (mPosted) ReleaseEvent(mPosted);
  mPosted = posted;
}

void FetchEndPost::retract() {
  std::lock_guard<std::mutex> lock(mMutex);
  mOwed = false;
  RetractFetchEnd(mPosted);
}

void FetchEndPost::holdBack() {
  std::lock_guard<std::mutex> lock(mMutex);
  mHolding = true;
  // A successful removal means the end was still waiting; an end already handled is not owed
  // again.
  if (mPosted && RemoveEventFromQueue(GetMainEventQueue(), mPosted) == noErr) mOwed = true;
  if (mPosted) ReleaseEvent(mPosted);
  mPosted = nullptr;
}

void FetchEndPost::letCome(WindowRef window) {
  std::lock_guard<std::mutex> lock(mMutex);
  mHolding = false;
  // With nothing owed, this only ends the hold.
  if (!mOwed) return;
  mOwed = false;
  // mPosted is null here: holdBack cleared it, and neither post nor retract sets it during the
  // hold.
  mPosted = PostFetchEnd(window, mPriority);
}
