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

// The codes of parse errors. The numbers are fixed: they index the
// description texts, and stored and compared values carry them. Codes 2, 3,
// 13, 17, 20, 22, 24 and 30 do not occur; 10 and 34 are reserved and never
// raised.
enum PPDXErrorCode : SInt16 {
  // The model's containers are missing when parsing starts (fatal), or a
  // control could not be allocated (fatal for a boolean only).
  kPPDXErrorNotAllocated = 1,
  kPPDXErrorPageWithoutName = 4,
  // A *%ZKIGroup line without keyword, or not followed by a job note, range
  // or open-UI line.
  kPPDXErrorBadGroupLine = 5,
  // A job note without name, or a grouped one named otherwise than its
  // *%ZKIFlags keyword.
  kPPDXErrorBadJobNoteName = 6,
  kPPDXErrorBadRangeLine = 7,
  kPPDXErrorOpenUIWithoutKeyword = 8,
  // A boolean option word other than "True" or "False".
  kPPDXErrorBadBooleanOption = 9,
  kPPDXErrorReserved10 = 10,
  // A popup block not closed before the end of the file, or a second default
  // (fatal).
  kPPDXErrorBadPopupBlock = 11,
  kPPDXErrorGroupNameWithoutName = 12,
  // A *%ZKIParent whose parent is not of the kind it needs.
  kPPDXErrorWrongParentKind = 14,
  kPPDXErrorParentWithoutName = 15,
  // A *%ZKIFlags line without keyword, or not followed by *%ZKIGroup or an
  // open-UI line.
  kPPDXErrorBadFlagsLine = 16,
  kPPDXErrorUnreadableFile = 18,  // fatal
  // A shortcut to a reserved keyword, or to one no control has.
  kPPDXErrorBadShortcutTarget = 19,
  // A control without group while orphans are not parsed.
  kPPDXErrorControlWithoutGroup = 21,
  // A property page, group or control defined twice.
  kPPDXErrorDefinedTwice = 23,
  kPPDXErrorNoPropertyPage = 25,
  kPPDXErrorNoGroup = 26,
  kPPDXErrorNoControl = 27,
  // The first line is not "*PPD-Adobe" with "4.3" (fatal).
  kPPDXErrorNotAdobe43 = 28,
  kPPDXErrorControlWithoutRollDown = 29,
  // A UI type missing or not one of "Boolean", "PickOne", "PickMany".
  kPPDXErrorBadUIType = 31,
  // A job-note attribute word beyond the extension level.
  kPPDXErrorJobNoteAttributeTooNew = 32,
  // A boolean or popup block without a default.
  kPPDXErrorNoDefault = 33,
  kPPDXErrorReserved34 = 34,
  kPPDXErrorRangeWithoutTemplate = 35,
  // A constraint line without its second keyword.
  kPPDXErrorConstraintWithoutSecondKeyword = 36
};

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
