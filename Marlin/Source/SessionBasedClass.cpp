/*
 * Runs the SDK's non-blocking requests for the sessions. IsDone polls the session's own embedded
 * ticket, while AsyncTicket wraps a separately allocated SDK ticket for one request and calls its
 * owner's AsyncCompletion once the request is finished. AwaitAndDelete blocks on such a ticket and
 * frees it. The shared state is mState, mLastError and mOpen: a request's completion ends the
 * opening state and decides whether the session is open.
 */
#include "SessionBasedClass.h"

#include "Marlin.h"

SessionBasedClass::SessionBasedClass(Marlin* connection)
    : mConnection(connection), mTicket{0}, mSession(0), mLastError(0), mOpen(false),
      mState(kSessionIdle) {}

SessionBasedClass::~SessionBasedClass() { mOpen = false; }

// Without a connection there is no handle, and the SDK calls get null.
TesselHandle SessionBasedClass::Handle() const {
  return mConnection ? mConnection->GetServerHandle() : nullptr;
}

bool SessionBasedClass::IsDone(float* percent, long* status) {
  float p = 0.0f;
  if (mState == kSessionIdle) {
    if (percent) *percent = 100.0f;
    if (status) *status = mLastError;
    return true;
  }
  UInt32 word = 0;
  UInt16 result = 0;
  TesselStatus check = NB_checkTicket(&mTicket, &p, &word, &result);
  if (check != kTesselNoErr) {
    if (percent) *percent = 0.0f;
    if (status) *status = check;
    return false;
  }
  if (percent) *percent = p;
  if (status) *status = result;
  // A request still running changes nothing, so the state stays opening.
  if (p < 100.0f) return false;
  // The completion must still see the opening state, which it ends.
  mLastError = static_cast<SInt16>(result);
  // With a null ticket the completion reads mLastError, so the result must be stored just above,
  // before this call.
  AsyncCompletion(nullptr);
  mState = kSessionIdle;
  return true;
}

void SessionBasedClass::AsyncCompletion(AsyncTicket* ticket) {
  SInt16 result = ticket ? ticket->GetLastResult() : mLastError;
  // A completion outside the opening state leaves the open flag as it was.
  if (mState == kSessionOpening) mOpen = result == 0;
  mState = kSessionIdle;
}

SInt16 SessionBasedClass::OpenSynchronously() { return AwaitAndDelete(OpenSessionAsync(), -1); }

SInt16 SessionBasedClass::AwaitAndDelete(AsyncTicket* ticket, SInt16 withoutTicket) {
  if (!ticket) return withoutTicket;
  // BlockUntilDone ends in IsDone, so the owner's AsyncCompletion has already run when the result
  // is read.
  ticket->BlockUntilDone();
  SInt16 result = ticket->GetLastResult();
  delete ticket;
  return result;
}

AsyncTicket::AsyncTicket(SessionBasedClass* owner)
    : mTicket(static_cast<TesselTicket*>(tessel_malloc(sizeof(TesselTicket)))),
      mLastResult(0),
      mOwner(owner) {
  // The ticket starts with no request on it.
  if (mTicket) mTicket->request = 0;
}

AsyncTicket::~AsyncTicket() {
  if (mTicket) NB_destroy(mTicket);
}

bool AsyncTicket::IsDone(float* percent) {
  float p = 0.0f;
  UInt32 word = 0;
  UInt16 status = 0;
  TesselStatus check = NB_checkTicket(mTicket, &p, &word, &status);
  if (percent) *percent = check == kTesselNoErr ? p : 0.0f;
  // A failed check does not call the owner, so the session stays in its current state.
  if (check != kTesselNoErr) {
    mLastResult = static_cast<SInt16>(check);
    return false;
  }
  if (p < 100.0f) return false;
  mLastResult = static_cast<SInt16>(status);
  if (mOwner) mOwner->AsyncCompletion(this);
  return true;
}

void AsyncTicket::BlockUntilDone() {
  NB_block(mTicket);
  IsDone(nullptr);
}
