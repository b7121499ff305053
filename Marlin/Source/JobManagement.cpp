/*
 * Keeps a job-management session on the connection's handle to read the server's queue length;
 * OpenSession simply waits on the async open.
 */
#include "JobManagement.h"

#include "Marlin.h"

JobManagement::JobManagement(Marlin* connection) : SessionBasedClass(connection) {}

JobManagement::~JobManagement() {
  if (mOpen) CloseSession();
}

SInt16 JobManagement::OpenSession() {
  // Unlike the other sessions, no ticket to wait on is no failure here.
  return AwaitAndDelete(OpenSessionAsync(), 0);
}

AsyncTicket* JobManagement::OpenSessionAsync() {
  AsyncTicket* ticket = new AsyncTicket(this);
  TesselStatus status = JOBM_openSession(Handle(), &mSession, ticket->GetTicket());
  if (status == kTesselNoErr) mState = kSessionOpening;
  else mLastError = static_cast<SInt16>(status);
  return ticket;
}

SInt16 JobManagement::CloseSession() {
  // Closes without checking mOpen; the destructor makes that check before calling.
  SInt16 status = static_cast<SInt16>(JOBM_closeSession(&mSession, 0));
  mOpen = false;
  return status;
}

SInt32 JobManagement::GetJobCount() {
  SInt32 count = 0;
  // A failed call also yields 0, so an empty queue and an error look alike.
  if (JOBM_getNumJobs(&mSession, &count, 0) != kTesselNoErr) return 0;
  return count;
}
