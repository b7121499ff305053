// Which optional features the server offers.
#pragma once

#include "SessionBasedClass.h"

class ServerFeatures : public SessionBasedClass {
 public:
  explicit ServerFeatures(Marlin* connection);
  // Frees the feature arrays.
  ~ServerFeatures() override;

  // The list is fetched without a session: these do nothing.
  SInt16 OpenSession() override { return 0; }
  AsyncTicket* OpenSessionAsync() override;
  SInt16 CloseSession() override { return 0; }
  void AsyncCompletion(AsyncTicket* ticket) override { SessionBasedClass::AsyncCompletion(ticket); }

  // Fetches the list once: true when it is there. A failed fetch is asked
  // again on the next call.
  bool GetFeaturesList();
  // The number of features (fetching the list first); -1 without a list.
  SInt32 GetFeatureCount();
  // The first feature of that name decides: true when its value is exactly
  // "1". False without a list.
  bool SupportsNamedFeature(char const* name);
  bool SupportsPrismar() { return SupportsNamedFeature("Prismar"); }
  // The i-th name and value, or two nulls.
  void GetFeatureNameAndValue(int i, char*& name, char*& value);

 private:
  char** mNames;
  char** mValues;
  SInt32 mCount;
};
