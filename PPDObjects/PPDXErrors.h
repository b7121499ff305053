// Parse errors of the PPD reader: one error object per problem found while
// parsing (code, the PPD keyword concerned, fatal flag, localized text), and
// the list that the reader keeps them in.
#pragma once

#include "CarbonCore/MacTypes.h"

#include "CError.h"
#include "CString.h"
#include "PointerList.h"

// Resource id of the string list holding the description of every parse
// error code (string number = code).
enum { kPPDXErrorStringsID = -8900 };

class PPDXErrorObj : public CError {
 public:
  // Code 0, not fatal, no keyword, no description.
  PPDXErrorObj();
  // The two coded constructors take the description from string number `code`
  // of the string list kPPDXErrorStringsID in the current resource chain; it
  // stays empty when the lookup fails.
  PPDXErrorObj(const short& code, const CString& keyword, const bool& fatal);
  PPDXErrorObj(const short& code, const bool& fatal);
  PPDXErrorObj(const PPDXErrorObj& other);
  PPDXErrorObj& operator=(const PPDXErrorObj& other);

  // The keyword, or null when the error concerns no keyword. Code,
  // description and fatal flag come from CError.
  const char* Keyword() const;

 private:
  void LoadDescription(short code);

  CString mKeyword;
};

// The errors of one parse, in the order recorded. The list does not own the
// errors: whoever holds the list deletes every error and then the list.
class PPDXErrors {
 public:
  PPDXErrors();
  virtual ~PPDXErrors();

  // Appends an error; a null error is not recorded.
  void Add(PPDXErrorObj* error);
  // Cursor on the first error; null for an empty list.
  PPDXErrorObj* First();
  // Advances the cursor; null at the end.
  PPDXErrorObj* Next();
  UInt32 Count() const;
  bool Empty() const;
  // True when any error in the list is fatal (the cursor is left as it is).
  bool AnyFatal() const;

 private:
  PPDXErrors(const PPDXErrors&) = delete;
  PPDXErrors& operator=(const PPDXErrors&) = delete;

  PointerList mErrors;
  PointerListItr mCursor;
};

// Flat accessors for callers that hold the list and its errors as untyped
// pointers. Each answers 0, null or "empty" when given null.
void* FirstError(void* list);
void* NextError(void* list);
bool ErrorListIsEmpty(void* list);
UInt32 ErrorCount(void* list);
const char* GetErrorKeyword(void* error);
const char* GetErrorDescription(void* error);
bool IsErrorFatal(void* error);
