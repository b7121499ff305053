/*
 * Implements the intrusive list, its iterator and a set of C and length-prefixed string helpers.
 * The list keeps head, tail and count: add links at the tail, index walks from the head, and the
 * destructor deletes elements by following next links, so the chain must end in null at the tail.
 * The iterator only follows an element's own links, so it moves over any chain the list built.
 * Most helpers treat a null pointer as empty text or do nothing.
 */
#include "PtrLinkList.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/CFString.h"

LinkElementDualIterator::LinkElementDualIterator(PtrLinkList& list) : mCurrent(list.first()) {}

// At null the iterator stays null, so stepping past either end never dereferences anything.
LinkElementDualIterator& LinkElementDualIterator::operator++() {
  if (mCurrent) mCurrent = mCurrent->getNext();
  return *this;
}

LinkElementDualIterator& LinkElementDualIterator::operator--() {
  if (mCurrent) mCurrent = mCurrent->getPrev();
  return *this;
}

LinkElementDualIterator& LinkElementDualIterator::operator++(int) { return ++*this; }

LinkElementDualIterator& LinkElementDualIterator::operator--(int) { return --*this; }

PtrLinkList::PtrLinkList(LinkElement_Dual* first)
    : mHead(nullptr), mTail(nullptr), mCount(0), mValid(true) {
  // add fails only for a null element, which this branch excludes, so a list built with a first
  // element comes out valid.
  if (first) mValid = add(first);
}

PtrLinkList::~PtrLinkList() {
  LinkElement_Dual* element = mHead;
  while (element) {
    // The next link is read before the delete, because the element's memory is gone afterwards.
    LinkElement_Dual* next = element->getNext();
    delete element;
    element = next;
  }
  mHead = mTail = nullptr;
  mCount = 0;
}

void PtrLinkList::dumpEntireList(char*) {}

bool PtrLinkList::add(LinkElement_Dual* element) {
  if (!element) return false;
  // A non-empty list always has a tail, so the new element follows it and points back to it.
  if (mHead) {
    mTail->setNext(element);
    element->setPrev(mTail);
  } else {
    // Links left from an earlier life of the element would make the
    // destructor walk into elements this list does not own.
    element->setPrev(nullptr);
    mHead = element;
  }
  // Clearing next on the new tail makes the destructor and iterators stop here, even if the
  // element was linked elsewhere before.
  element->setNext(nullptr);
  mTail = element;
  ++mCount;
  return true;
}

LinkElement_Dual* PtrLinkList::index(unsigned short n) const {
  // Bounds are checked before walking: with 3 elements, n = 3 returns null at once, while n = 2
  // follows two links to the tail.
  if (static_cast<SInt32>(n) >= mCount) return nullptr;
  LinkElement_Dual* element = mHead;
  for (unsigned short i = 0; i < n && element; ++i) element = element->getNext();
  return element;
}

unsigned char* ctoPStr(char const* c, unsigned char* p) {
  if (!p) return p;
  size_t length = c ? strlen(c) : 0;
  // The length byte holds at most 255, so a 300-byte text keeps only its first 255 bytes.
  if (length > 255) length = 255;
  p[0] = static_cast<unsigned char>(length);
  // memmove, unlike memcpy, stays correct when c and p + 1 overlap.
  if (length) memmove(p + 1, c, length);
  return p;
}

char* ptoCStr(unsigned char const* p, char* c) {
  if (!c) return c;
  if (!p) {
    c[0] = '\0';
    return c;
  }
  // A length byte of up to 255 means up to 255 characters plus the NUL, so c is written with as
  // many as 256 bytes.
  size_t length = p[0];
  memmove(c, p + 1, length);
  c[length] = '\0';
  return c;
}

char* num2String(long n, char* s) {
  // 21 bytes hold the longest 64-bit long, -9223372036854775808 (20 characters), and its NUL.
  if (s) snprintf(s, 21, "%ld", n);
  return s;
}

SInt32 string2Number(char const* s) {
  if (!s) return 0;
  // CFStringGetIntValue reads the integer at the start of the text and gives 0 when there is none.
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, s, kCFStringEncodingMacRoman);
  if (!text) return 0;
  SInt32 value = CFStringGetIntValue(text);
  CFRelease(text);
  return value;
}

void deleteCharRangeInStr(char* s, short start, short end) {
  if (!s) return;
  long length = static_cast<long>(strlen(s));
  long from = start < 0 ? 0 : start;
  // Example: s = "abcdef", start 2, end 4 gives from 2 and to 4; moving "ef" and its NUL (3 bytes)
  // to position 2 leaves "abef".
  long to = end > length ? length : end;
  if (from >= to) return;
  memmove(s + from, s + to, static_cast<size_t>(length - to + 1));
}

char* findChar(char* s, char c) {
  if (!s) return nullptr;
  for (; *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

char* newInitalizedCString(unsigned long n, char c) {
  // n equal to the largest unsigned long is refused, because n + 1 would wrap to 0.
  if (n == static_cast<unsigned long>(-1)) return nullptr;
  char* s = static_cast<char*>(malloc(n + 1));
  if (!s) return nullptr;
  memset(s, c, n);
  s[n] = '\0';
  return s;
}

UInt32 copyCountedCString(char const* text, char* dst) {
  if (!text) {
    if (dst) *dst = '\0';
    return 0;
  }
  size_t length = strlen(text);
  if (dst) memcpy(dst, text, length + 1);
  // The count includes the NUL: "abc" gives 4, which is the size dst needs.
  return static_cast<UInt32>(length) + 1;
}

bool validateRangeValues(char const* s, long max) {
  if (!s) return true;
  long run = 0;
  for (; *s; ++s) {
    if (isdigit(static_cast<unsigned char>(*s))) {
      // run counts consecutive digits and restarts at any other character; with max 3, "a1234" is
      // rejected and "12 345" accepted.
      if (++run > max) return false;
    } else {
      run = 0;
    }
  }
  return true;
}
