/*
 * Builds parse-error objects whose description text is looked up by code in a string-list
 * resource, and keeps them in a list that does not own them and is walked by a single cursor.
 * First resets that cursor and Next advances it, so only one walk over a list can be in progress
 * at a time. AnyFatal uses its own iterator and leaves the cursor alone. The flat functions at the
 * end take untyped pointers and answer null, 0, false or empty when given null.
 */
#include "PPDXErrors.h"

#include <cstring>

#include "CarbonCore/Resources.h"

// ---------------------------------------------------------------------------
// PPDXErrorObj

PPDXErrorObj::PPDXErrorObj() : CError() {}

// The keyword is copied into mKeyword; an empty one makes Keyword answer null rather than an empty
// text.
PPDXErrorObj::PPDXErrorObj(const short& code, const CString& keyword, const bool& fatal)
    : CError(code, nullptr, fatal), mKeyword(keyword) {
  LoadDescription(code);
}

PPDXErrorObj::PPDXErrorObj(const short& code, const bool& fatal) : CError(code, nullptr, fatal) {
  LoadDescription(code);
}

PPDXErrorObj::PPDXErrorObj(const PPDXErrorObj& other) : CError(other), mKeyword(other.mKeyword) {}

PPDXErrorObj& PPDXErrorObj::operator=(const PPDXErrorObj& other) {
  if (this != &other) {
    CError::operator=(other);
    mKeyword = other.mKeyword;
  }
  return *this;
}

const char* PPDXErrorObj::Keyword() const {
  if (mKeyword.Empty()) return nullptr;
  return mKeyword;
}

// Reads the Pascal string at index `code`: byte 0 holds the length, at most 255, and the bytes
// follow it, so the 256-byte buffer always has room for the terminating NUL.
void PPDXErrorObj::LoadDescription(short code) {
  // String numbers start at 1; no code below that has a text.
  if (code < 1) return;
  SInt16 saved = CurResFile();
  Str255 text;
  // Preset to length 0 so that a failed lookup reads as no text and the description stays unset.
  text[0] = 0;
  GetIndString(text, kPPDXErrorStringsID, code);
  // Puts the caller's current resource file back once the lookup is done.
  UseResFile(saved);
  if (text[0] == 0) return;
  char description[256];
  std::memcpy(description, text + 1, text[0]);
  description[text[0]] = 0;
  Description(description);
}

// ---------------------------------------------------------------------------
// PPDXErrors

PPDXErrors::PPDXErrors() {}

PPDXErrors::~PPDXErrors() {}

void PPDXErrors::Add(PPDXErrorObj* error) {
  if (error) mErrors.PushBack(error);
}

// Also resets the cursor that Next advances, so calling First during a walk restarts it.
PPDXErrorObj* PPDXErrors::First() {
  mCursor = mErrors.Begin();
  if (mCursor == mErrors.End()) return nullptr;
  return static_cast<PPDXErrorObj*>(*mCursor);
}

PPDXErrorObj* PPDXErrors::Next() {
  // A cursor that never started, or that already reached the end, stays there.
  if (mCursor.Node() == nullptr || mCursor == mErrors.End()) return nullptr;
  ++mCursor;
  if (mCursor == mErrors.End()) return nullptr;
  return static_cast<PPDXErrorObj*>(*mCursor);
}

UInt32 PPDXErrors::Count() const { return mErrors.Size(); }

bool PPDXErrors::Empty() const { return mErrors.Empty(); }

bool PPDXErrors::AnyFatal() const {
  for (ConstPointerListItr it = mErrors.Begin(); it != mErrors.End(); ++it) {
    const PPDXErrorObj* error = static_cast<const PPDXErrorObj*>(*it);
    if (error && error->IsFatal()) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Flat accessors

void* FirstError(void* list) { return list ? static_cast<PPDXErrors*>(list)->First() : nullptr; }

void* NextError(void* list) { return list ? static_cast<PPDXErrors*>(list)->Next() : nullptr; }

bool ErrorListIsEmpty(void* list) { return list ? static_cast<PPDXErrors*>(list)->Empty() : true; }

UInt32 ErrorCount(void* list) { return list ? static_cast<PPDXErrors*>(list)->Count() : 0; }

// The pointer must be a PPDXErrorObj and not the list; nothing checks which one it is.
const char* GetErrorKeyword(void* error) {
  return error ? static_cast<PPDXErrorObj*>(error)->Keyword() : nullptr;
}

const char* GetErrorDescription(void* error) {
  return error ? static_cast<PPDXErrorObj*>(error)->Description() : nullptr;
}

bool IsErrorFatal(void* error) { return error ? static_cast<PPDXErrorObj*>(error)->IsFatal() : false; }
