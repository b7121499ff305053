/*
 * Fetches the server's list of feature names and values once and answers lookups from the kept
 * arrays. A count of -1 marks that no list is held. A successful fetch keeps the SDK's two arrays
 * until the destructor frees them with tessel_free.
 */
#include "ServerFeatures.h"

#include <cstring>

#include "Marlin.h"

ServerFeatures::ServerFeatures(Marlin* connection)
    : SessionBasedClass(connection), mNames(nullptr), mValues(nullptr), mCount(-1) {}

ServerFeatures::~ServerFeatures() {
  tessel_free(mNames);
  tessel_free(mValues);
}

AsyncTicket* ServerFeatures::OpenSessionAsync() { return new AsyncTicket(this); }

bool ServerFeatures::GetFeaturesList() {
  if (mCount != -1) return true;
  char** names = nullptr;
  char** values = nullptr;
  SInt32 count = -1;
  mLastError = static_cast<SInt16>(FEAT_getFeatureList(Handle(), &names, &values, &count, 0));
  // A call that reports 0 but gives no arrays or a negative count is recorded as error -1.
  if (mLastError != 0 || !names || !values || count < 0) {
    // Nothing of a failed fetch is kept: the next call asks again.
    tessel_free(names);
    tessel_free(values);
    if (mLastError == 0) mLastError = -1;
    return false;
  }
  mNames = names;
  mValues = values;
  mCount = count;
  return true;
}

SInt32 ServerFeatures::GetFeatureCount() {
  if (mCount == -1) GetFeaturesList();
  return mCount;
}

bool ServerFeatures::SupportsNamedFeature(char const* name) {
  // This does not fetch; without an earlier GetFeaturesList or GetFeatureCount, mCount is -1 and
  // the answer is false. An empty list also gives false.
  if (mCount < 1 || !name) return false;
  for (SInt32 i = 0; i < mCount; ++i) {
    if (!mNames[i] || strcmp(mNames[i], name) != 0) continue;
    // Only the exact text "1" counts: "true" or "01" give false.
    return mValues[i] && strcmp(mValues[i], "1") == 0;
  }
  return false;
}

void ServerFeatures::GetFeatureNameAndValue(int i, char*& name, char*& value) {
  name = nullptr;
  value = nullptr;
  if (mCount < 0 || i < 0 || i >= mCount) return;
  // The returned pointers stay owned by this object and last until it is destroyed.
  name = mNames[i];
  value = mValues[i];
}
