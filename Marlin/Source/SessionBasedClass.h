// The base of every session of a server connection, and the wrapper of one
// non-blocking SDK request.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "TesselSDK/k10.h"

class Marlin;
class AsyncTicket;

// Session states.
enum {
  kSessionIdle = -1,
  kSessionOpening = 2  // a request is out whose completion opens the session
};

class SessionBasedClass {
 public:
  explicit SessionBasedClass(Marlin* connection);
  // Clears the open flag; closing the SDK session is each subclass's job.
  virtual ~SessionBasedClass();

  virtual SInt16 OpenSession() = 0;
  virtual AsyncTicket* OpenSessionAsync() = 0;
  // The SDK status of the close.
  virtual SInt16 CloseSession() = 0;
  // Idle: percent 100, status the last error, true. Otherwise the session's
  // own ticket tells: a failed check gives percent 0, its status and false;
  // once done (percent >= 100) the ticket's result becomes the last error,
  // the completion runs and the answer is true.
  virtual bool IsDone(float* percent, long* status);
  // The end of an asynchronous open (ticket null: the session's own ticket,
  // whose result is the last error): an opening session becomes open when
  // the request succeeded, and idle in any case.
  virtual void AsyncCompletion(AsyncTicket* ticket);

  bool IsOpen() const { return mOpen; }
  SInt16 GetLastError() const { return mLastError; }
  SInt32 GetState() const { return mState; }
  Marlin* GetConnection() const { return mConnection; }

  SessionBasedClass(SessionBasedClass const&) = delete;
  SessionBasedClass& operator=(SessionBasedClass const&) = delete;

 protected:
  // Opens through OpenSessionAsync and waits for it: -1 without a ticket,
  // else the request's result.
  SInt16 OpenSynchronously();
  // Waits for the ticket's request and deletes the ticket: the request's
  // result, withoutTicket for a null ticket.
  static SInt16 AwaitAndDelete(AsyncTicket* ticket, SInt16 withoutTicket);
  TesselHandle Handle() const;

  Marlin* mConnection;  // not owned
  TesselTicket mTicket;
  TesselSession mSession;
  SInt16 mLastError;
  bool mOpen;
  SInt32 mState;
};

class AsyncTicket {
 public:
  // The SDK ticket comes from tessel_malloc(8).
  explicit AsyncTicket(SessionBasedClass* owner);
  // NB_destroy frees the ticket.
  virtual ~AsyncTicket();
  // Null when the ticket could not be allocated.
  virtual TesselTicket* GetTicket() { return mTicket; }
  virtual SInt16 GetLastResult() { return mLastResult; }

  // Whether the request is done; once it is, its result becomes the last
  // result and the owner's AsyncCompletion(this) runs. A check that fails
  // (no request on the ticket) leaves the last result at the check's status.
  bool IsDone(float* percent);
  // Waits for the request, then IsDone. The outcome is GetLastResult().
  void BlockUntilDone();

  AsyncTicket(AsyncTicket const&) = delete;
  AsyncTicket& operator=(AsyncTicket const&) = delete;

 private:
  TesselTicket* mTicket;
  SInt16 mLastResult;
  SessionBasedClass* mOwner;  // not owned
};
