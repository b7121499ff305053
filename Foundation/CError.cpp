/*
 * Holds a code, a description and a fatal flag; copying and assignment copy the description
 * through CString.
 */
#include "CError.h"

CError::CError() : mCode(0), mDescription(), mFatal(false) {}

CError::CError(SInt16 code, char const* description, bool fatal)
    : mCode(code), mDescription(description), mFatal(fatal) {}

CError::CError(CError const& other)
    : mCode(other.mCode), mDescription(other.mDescription), mFatal(other.mFatal) {}

CError& CError::operator=(CError const& other) {
  // The guard keeps self-assignment from rebuilding the description out of its own text.
  if (this != &other) {
    mCode = other.mCode;
    mDescription = other.mDescription;
    mFatal = other.mFatal;
  }
  return *this;
}

char const* CError::Description() const {
  return mDescription.Empty() ? nullptr : static_cast<char const*>(mDescription);
}

void CError::Description(char const* text) { mDescription = text; }
