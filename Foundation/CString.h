// CString: the heap string the PPD model and the support library are
// written in. A malloc'ed, NUL-terminated buffer (or none at all) and a
// length field. Nothing here throws: a failed allocation leaves the string
// as it was (appending, inserting) or empty (construction, CFString
// assignment).
//
// A string may also stand over text it does not own (Borrow): the text
// stays its owner's and must outlive the string, which never frees it and
// never writes into it (a change in place first makes a heap copy).
#pragma once

#include <cstddef>

#include "CoreFoundation/CFBase.h"

class CString {
public:
  // Empty, without buffer.
  CString();
  // Heap copy of the text; null gives the empty string without buffer.
  CString(char const* text);
  // Heap copy of the text in `length` bytes, up to the first NUL among them.
  CString(char const* bytes, size_t length);
  CString(CString const& other);
  // Text of the CFString in the system encoding. The length field keeps the
  // CFString's character count (see Size()); everything else works on the
  // NUL-terminated text. A failed conversion leaves the string empty.
  CString(__CFString const* string);
  virtual ~CString();

  // Replace the text with a heap copy; assigning the string's own buffer
  // does nothing.
  CString& operator=(char const* text);
  CString& operator=(CString const& other);
  // Text of the CFString in the application text encoding, converted through
  // a buffer of character count + 1 bytes. Null, a failed conversion or a
  // failed allocation give "" (a one-byte buffer).
  CString& operator=(__CFString const* string);

  // Appends in place and returns this string (not a copy), so that
  // `key + "a" + "b"` grows `key` itself.
  CString& operator+(char const* text);

  // strcmp equality. A string without buffer compares as "".
  bool operator==(CString const& other) const;
  bool operator==(char const* text) const;
  bool operator!=(CString const& other) const { return !(*this == other); }
  bool operator!=(char const* text) const { return !(*this == text); }

  // The buffer, or null when there is none.
  operator char const*() const { return mText; }
  char const* c_str() const { return mText; }

  // True without buffer or for "".
  bool Empty() const;
  // The length field (the character count after construction from a
  // CFString, the byte count otherwise).
  UInt32 Size() const { return mLength; }

  // Removes n bytes at `at` (a position inside the buffer) by moving the
  // tail down. Positions outside the text are ignored; n is cut to the bytes
  // that follow `at`.
  void Remove(char* at, unsigned long n);
  // Inserts `text` before `at` (a position inside the buffer, the NUL
  // included). Nothing happens without buffer, for an empty text or for a
  // position outside the buffer.
  void Insert(char* at, char const* text);
  // Stands over `text` (NUL-terminated, `length` bytes before the NUL)
  // instead of a heap copy; what the string held before is freed.
  void Borrow(char const* text, UInt32 length);
  // Whether the text is borrowed rather than the string's own.
  bool Borrowed() const { return mBorrowed; }

  // Case-insensitive substring test.
  bool Contains(char const* text) const;
  // Replaces the first occurrence of `find` with `replacement`.
  void Replace(CString const& find, CString const& replacement);

private:
  // Frees the text unless it is borrowed, and takes the new buffer.
  void Take(char* text, UInt32 length);
  // A heap copy in place of borrowed text; false when it cannot be made.
  bool Own();

  char* mText;
  UInt32 mLength;
  bool mBorrowed;
};
