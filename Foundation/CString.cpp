/*
 * Keeps a NUL-terminated C string on the heap together with a stored length. A borrowed flag marks
 * text owned elsewhere, which the destructor and Take() never free. Take() adopts a malloc'd
 * buffer, Borrow() points at outside text, and Own() copies borrowed text before Remove() writes
 * into it. Every other change builds a new buffer and hands it to Take().
 */
#include "CString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/CFString.h"
#include "CarbonCore/CarbonCore.h"

namespace {

// Copies length bytes and adds a NUL; returns null when malloc fails, and the caller frees the
// result with free().
char* HeapCopy(char const* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) {
    std::memcpy(copy, text, length);
    copy[length] = '\0';
  }
  return copy;
}

// Lets comparisons and searches treat a null text as empty.
char const* TextOrEmpty(char const* text) { return text ? text : ""; }

}  // namespace

CString::CString() : mText(nullptr), mLength(0), mBorrowed(false) {}

CString::CString(char const* text) : mText(nullptr), mLength(0), mBorrowed(false) {
  if (text) {
    size_t length = std::strlen(text);
    mText = HeapCopy(text, length);
    if (mText) mLength = static_cast<UInt32>(length);
  }
}

CString::CString(char const* bytes, size_t length) : mText(nullptr), mLength(0), mBorrowed(false) {
  if (!bytes) return;
  // Stops at the first NUL inside the range: "ab\0cd" with length 5 gives "ab" with length 2.
  if (char const* nul = static_cast<char const*>(std::memchr(bytes, 0, length))) length = (size_t)(nul - bytes);
  mText = HeapCopy(bytes, length);
  if (mText) mLength = static_cast<UInt32>(length);
}

// Always makes a heap copy, so even a borrowed source yields an owned string.
CString::CString(CString const& other) : CString(other.mText) {}

CString::CString(__CFString const* string) : mText(nullptr), mLength(0), mBorrowed(false) {
  if (!string) return;
  CFIndex count = CFStringGetLength(string);
  if (count < 0) return;
  // Room for the text in the system encoding at its widest.
  CFIndex maximum = CFStringGetMaximumSizeForEncoding(count, CFStringGetSystemEncoding());
  if (maximum < 0) return;
  size_t bufferSize = static_cast<size_t>(maximum) + 1;
  mText = static_cast<char*>(std::malloc(bufferSize));
  if (!mText) return;
  mText[0] = '\0';
  if (!CFStringGetCString(string, mText, static_cast<CFIndex>(bufferSize),
                          CFStringGetSystemEncoding())) {
    std::free(mText);
    mText = nullptr;
    return;
  }
  // The character count, as callers of this constructor have always seen it.
  mLength = static_cast<UInt32>(count);
}

CString::~CString() {
  if (!mBorrowed) std::free(mText);
}

// Frees the current owned text and adopts the new pointer, which must come from malloc because the
// destructor frees it; length is stored unchecked.
void CString::Take(char* text, UInt32 length) {
  if (mText && !mBorrowed) std::free(mText);
  mText = text;
  mLength = length;
  mBorrowed = false;
}

// Fails only when the copy cannot be allocated, and then leaves the text borrowed.
bool CString::Own() {
  if (!mBorrowed) return true;
  char* copy = HeapCopy(mText, std::strlen(mText));
  if (!copy) return false;
  mText = copy;
  mBorrowed = false;
  return true;
}

// Take() first frees any owned text; the flag is set afterwards so the outside text is never
// freed.
void CString::Borrow(char const* text, UInt32 length) {
  Take(const_cast<char*>(text), text ? length : 0);
  mBorrowed = text != nullptr;
}

// The copy is made before Take() frees the old text, so a pointer into the current text still
// copies correctly.
CString& CString::operator=(char const* text) {
  if (text == mText) return *this;
  char* copy = nullptr;
  size_t length = 0;
  if (text) {
    length = std::strlen(text);
    copy = HeapCopy(text, length);
    if (!copy) length = 0;
  }
  Take(copy, static_cast<UInt32>(length));
  return *this;
}

CString& CString::operator=(CString const& other) { return *this = other.mText; }

// A null string or a failed conversion leaves an empty heap string rather than null; the length is
// the byte count.
CString& CString::operator=(__CFString const* string) {
  char* text = nullptr;
  if (string) {
    CFIndex count = CFStringGetLength(string);
    // Room for the text in the application's encoding at its widest: a
    // buffer of one byte a character empties every text with a character
    // that takes more.
    CFIndex maximum = CFStringGetMaximumSizeForEncoding(count < 0 ? 0 : count, GetApplicationTextEncoding());
    size_t bufferSize = static_cast<size_t>(maximum < 0 ? 0 : maximum) + 1;
    char* buffer = static_cast<char*>(std::malloc(bufferSize));
    if (buffer) {
      if (CFStringGetCString(string, buffer, static_cast<CFIndex>(bufferSize),
                             GetApplicationTextEncoding())) {
        text = buffer;
      } else {
        std::free(buffer);
      }
    }
  }
  if (!text) text = HeapCopy("", 0);
  Take(text, text ? static_cast<UInt32>(std::strlen(text)) : 0);
  return *this;
}

// Appends in place and returns this string, not a new one: "ab" + "cd" gives "abcd", length 4. If
// allocation fails, or both sides are empty, the string stays unchanged.
CString& CString::operator+(char const* text) {
  size_t oldLength = mText ? std::strlen(mText) : 0;
  size_t addLength = text ? std::strlen(text) : 0;
  size_t newLength = oldLength + addLength;
  if (newLength == 0) return *this;
  char* buffer = static_cast<char*>(std::malloc(newLength + 1));
  if (!buffer) return *this;
  if (oldLength) std::memcpy(buffer, mText, oldLength);
  if (addLength) std::memcpy(buffer + oldLength, text, addLength);
  buffer[newLength] = '\0';
  Take(buffer, static_cast<UInt32>(newLength));
  return *this;
}

// A null text and "" compare equal.
bool CString::operator==(CString const& other) const {
  return std::strcmp(TextOrEmpty(mText), TextOrEmpty(other.mText)) == 0;
}

bool CString::operator==(char const* text) const {
  return std::strcmp(TextOrEmpty(mText), TextOrEmpty(text)) == 0;
}

bool CString::Empty() const { return !mText || mText[0] == '\0'; }

// at must point before the NUL, and n is cut to the rest of the text: "hello" with at at offset 1
// and n 10 removes 4 bytes, leaving "h". at is rebased because Own() may move the text.
void CString::Remove(char* at, unsigned long n) {
  if (!mText || !at || n == 0) return;
  size_t length = std::strlen(mText);
  if (at < mText || at >= mText + length) return;
  size_t offset = static_cast<size_t>(at - mText);
  if (!Own()) return;
  at = mText + offset;
  size_t count = n < length - offset ? static_cast<size_t>(n) : length - offset;
  // Move the tail and its NUL down.
  std::memmove(at, at + count, length - offset - count + 1);
  // Floored at zero, since the stored length may be a character count rather than the byte count.
  mLength = mLength > count ? mLength - static_cast<UInt32>(count) : 0;
}

// at may equal the end, which appends; "hllo" with "e" inserted at offset 1 gives "hello". A new
// buffer is always built, so borrowed text is left untouched.
void CString::Insert(char* at, char const* text) {
  if (!mText || !text || !*text || !at) return;
  size_t length = std::strlen(mText);
  if (at < mText || at > mText + length) return;
  size_t offset = static_cast<size_t>(at - mText);
  size_t addLength = std::strlen(text);
  char* buffer = static_cast<char*>(std::malloc(length + addLength + 1));
  if (!buffer) return;
  std::memcpy(buffer, mText, offset);
  std::memcpy(buffer + offset, text, addLength);
  std::memcpy(buffer + offset + addLength, mText + offset, length - offset + 1);
  Take(buffer, mLength + static_cast<UInt32>(addLength));
}

// Compares byte by byte after std::tolower; an empty needle matches every string, including an
// empty one.
bool CString::Contains(char const* text) const {
  char const* haystack = TextOrEmpty(mText);
  char const* needle = TextOrEmpty(text);
  size_t haystackLength = std::strlen(haystack);
  size_t needleLength = std::strlen(needle);
  if (needleLength > haystackLength) return false;
  for (size_t start = 0; start + needleLength <= haystackLength; ++start) {
    size_t i = 0;
    while (i < needleLength &&
           std::tolower(static_cast<unsigned char>(haystack[start + i])) ==
               std::tolower(static_cast<unsigned char>(needle[i])))
      ++i;
    if (i == needleLength) return true;
  }
  return false;
}

// Replaces only the first case-sensitive match. offset is kept because Remove() may move the text;
// an empty replacement just removes the match.
void CString::Replace(CString const& find, CString const& replacement) {
  if (!mText || find.Empty()) return;
  char* at = std::strstr(mText, find.mText);
  if (!at) return;
  size_t offset = static_cast<size_t>(at - mText);
  Remove(at, std::strlen(find.mText));
  if (!replacement.Empty()) Insert(mText + offset, replacement.mText);
}
