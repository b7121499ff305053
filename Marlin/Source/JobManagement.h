// The server's job queue: only its length.
#pragma once

#include "SessionBasedClass.h"

class JobManagement : public SessionBasedClass {
 public:
  explicit JobManagement(Marlin* connection);
  // Closes the session when it is open.
  ~JobManagement() override;

  // The open's result, waited for; 0 when no ticket could be made.
  SInt16 OpenSession() override;
  AsyncTicket* OpenSessionAsync() override;
  SInt16 CloseSession() override;
  void AsyncCompletion(AsyncTicket* ticket) override { SessionBasedClass::AsyncCompletion(ticket); }

  // The number of jobs; 0 when the server tells none.
  SInt32 GetJobCount();
};
