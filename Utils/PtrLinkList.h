// Intrusive doubly linked lists for the panes' item lists, and the small C
// string helpers of the panes' text fields.
//
// Every item derives from LinkElement_Dual and carries its own links; a
// PtrLinkList owns its items and deletes them when it goes, so an item
// belongs to one list only.
#pragma once

#include "CarbonCore/MacTypes.h"

class PtrLinkList;

class LinkElement_Dual {
public:
  LinkElement_Dual() : mNext(nullptr), mPrev(nullptr) {}
  virtual ~LinkElement_Dual() {}

  LinkElement_Dual* getNext() const { return mNext; }
  LinkElement_Dual* getPrev() const { return mPrev; }
  void setNext(LinkElement_Dual* next) { mNext = next; }
  void setPrev(LinkElement_Dual* prev) { mPrev = prev; }

private:
  LinkElement_Dual(LinkElement_Dual const&) = delete;
  LinkElement_Dual& operator=(LinkElement_Dual const&) = delete;

  LinkElement_Dual* mNext;
  LinkElement_Dual* mPrev;
};

// Position in a list; null at either end.
class LinkElementDualIterator {
public:
  LinkElementDualIterator() : mCurrent(nullptr) {}
  explicit LinkElementDualIterator(PtrLinkList& list);
  explicit LinkElementDualIterator(LinkElement_Dual* element) : mCurrent(element) {}

  LinkElement_Dual* current() const { return mCurrent; }
  LinkElement_Dual* operator*() const { return mCurrent; }

  // Moves to the next or previous element; an iterator at null stays there.
  // The postfix forms also return the moved iterator, not the old position.
  LinkElementDualIterator& operator++();
  LinkElementDualIterator& operator--();
  LinkElementDualIterator& operator++(int);
  LinkElementDualIterator& operator--(int);

  bool operator==(LinkElementDualIterator const& other) const { return mCurrent == other.mCurrent; }
  bool operator!=(LinkElementDualIterator const& other) const { return mCurrent != other.mCurrent; }

private:
  LinkElement_Dual* mCurrent;
};

class PtrLinkList {
public:
  // An empty list; a first element is added at once, and the list is valid
  // when that succeeded (always valid without one).
  explicit PtrLinkList(LinkElement_Dual* first = nullptr);
  // Deletes every element, head first.
  virtual ~PtrLinkList();
  // Debug hook of the item lists; does nothing.
  virtual void dumpEntireList(char* title);

  // Appends at the tail and takes ownership; false for null. An element
  // added to an empty list has its old links cleared.
  bool add(LinkElement_Dual* element);
  LinkElement_Dual* first() const { return mHead; }
  LinkElement_Dual* last() const { return mTail; }
  SInt32 count() const { return mCount; }
  // The element at 0-based position n, or null when n >= count().
  LinkElement_Dual* index(unsigned short n) const;
  bool isValid() const { return mValid; }

private:
  PtrLinkList(PtrLinkList const&) = delete;
  PtrLinkList& operator=(PtrLinkList const&) = delete;

  LinkElement_Dual* mHead;
  LinkElement_Dual* mTail;
  SInt32 mCount;
  bool mValid;
};

// Length-prefixed copy of a C string, cut at 255 bytes; returns p.
unsigned char* ctoPStr(char const* c, unsigned char* p);
// C copy of a length-prefixed string (c holds 256 bytes); returns c.
char* ptoCStr(unsigned char const* p, char* c);
// n in decimal; returns s (which holds at least 21 bytes).
char* num2String(long n, char* s);
// Integer value of the text (read as Mac Roman); 0 when it cannot be read.
SInt32 string2Number(char const* s);
// Removes the characters from start up to but not including end; the range
// is clamped to the text, and an empty range removes nothing.
void deleteCharRangeInStr(char* s, short start, short end);
// First position of c in s, or null.
char* findChar(char* s, char c);
// n copies of c and a NUL in a malloc'd block (free it), or null.
char* newInitalizedCString(unsigned long n, char c);
// The text's length plus one, 0 for null. With a buffer (of at least that
// size) the text is copied, or the empty text for null.
UInt32 copyCountedCString(char const* text, char* dst);
// False when s holds a run of more than max consecutive decimal digits.
bool validateRangeValues(char const* s, long max);
