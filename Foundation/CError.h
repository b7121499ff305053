// CError: an error record (code, description, fatal flag).
#pragma once

#include "CString.h"

class CError {
public:
  CError();
  CError(SInt16 code, char const* description, bool fatal);
  CError(CError const& other);
  CError& operator=(CError const& other);

  bool operator==(short const& code) const { return mCode == code; }
  bool operator!=(short const& code) const { return mCode != code; }

  SInt16 Code() const { return mCode; }
  void Code(SInt16 code) { mCode = code; }
  // The text, or null when it is empty.
  char const* Description() const;
  void Description(char const* text);
  bool IsFatal() const { return mFatal; }
  void Fatal(bool fatal) { mFatal = fatal; }

protected:
  SInt16 mCode;
  CString mDescription;
  bool mFatal;
};
