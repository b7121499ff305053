/*
 * Tests the PtrLinkList container of LinkElement_Dual items and the C-string helpers. Item raises
 * a global live count when built and lowers it when destroyed, so each list test can check that
 * leaving a scope deletes every element the list held, and that index, first, last and the
 * prev/next links agree. The iterator test walks both ways past the ends to a null element. The
 * string tests check Pascal conversion at its 255-byte cap, number formatting and parsing, clamped
 * range deletion, search, filled buffers and digit runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PtrLinkList.h"

namespace {

// Live Item count; tests that read it reset it to zero first.
int gAlive = 0;

struct Item : LinkElement_Dual {
  explicit Item(int v) : value(v) { ++gAlive; }
  ~Item() override { --gAlive; }
  int value;
};

// Gives -1 when index finds no element; stored values are never negative, so -1 cannot be confused
// with an item.
int ValueAt(PtrLinkList& list, unsigned short n) {
  LinkElement_Dual* e = list.index(n);
  return e ? static_cast<Item*>(e)->value : -1;
}

TEST(SupportItemList, AddIndexAndOwnership) {
  gAlive = 0;
  {
    PtrLinkList list;
    EXPECT_TRUE(list.isValid());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.index(0), nullptr);
    EXPECT_FALSE(list.add(nullptr));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.add(new Item(i)));
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(ValueAt(list, 0), 0);
    EXPECT_EQ(ValueAt(list, 3), 3);
    EXPECT_EQ(list.index(3), list.last());
    EXPECT_EQ(list.index(4), nullptr);
    // 60000 still fits an unsigned short and must give null rather than walking past the end.
    EXPECT_EQ(list.index(60000), nullptr);
    EXPECT_EQ(list.first()->getPrev(), nullptr);
    EXPECT_EQ(list.last()->getNext(), nullptr);
    EXPECT_EQ(list.index(2)->getPrev(), list.index(1));
    EXPECT_EQ(gAlive, 4);
  }
  EXPECT_EQ(gAlive, 0);

  {
    PtrLinkList list(new Item(9));
    EXPECT_TRUE(list.isValid());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(ValueAt(list, 0), 9);
  }
  EXPECT_EQ(gAlive, 0);
}

// An element that once sat in another list keeps no stale links when it
// heads a new one; otherwise the new list would delete the old list's items.
TEST(SupportItemList, ElementAddedToAnEmptyListLosesItsOldLinks) {
  gAlive = 0;
  Item* stranger = new Item(1);
  Item* moved = new Item(2);
  // These stale links point at an item outside any list; if add kept them, the list's destructor
  // would also delete stranger, and gAlive would end at 0 instead of 1.
  moved->setNext(stranger);
  moved->setPrev(stranger);
  {
    PtrLinkList list;
    list.add(moved);
    EXPECT_EQ(moved->getNext(), nullptr);
    EXPECT_EQ(moved->getPrev(), nullptr);
    EXPECT_EQ(list.index(1), nullptr);
  }
  // Only stranger is left, because moved was deleted along with the list.
  EXPECT_EQ(gAlive, 1);
  delete stranger;
}

TEST(SupportItemList, IteratorWalksBothWaysAndStopsAtTheEnds) {
  PtrLinkList list;
  for (int i = 0; i < 3; ++i) list.add(new Item(i));
  LinkElementDualIterator it(list);
  EXPECT_EQ(*it, list.first());
  // Unlike the standard postfix form, this returns a reference to the iterator itself after it has
  // moved.
  LinkElementDualIterator& moved = it++;
  EXPECT_EQ(&moved, &it);  // the postfix form gives the moved iterator
  EXPECT_EQ(*it, list.index(1));
  ++it;
  EXPECT_EQ(*it, list.last());
  --it;
  it--;
  EXPECT_EQ(*it, list.first());
  // Stepping back before the first element gives null, and stepping forward from null stays null
  // rather than restarting.
  --it;
  EXPECT_EQ(*it, nullptr);
  ++it;
  EXPECT_EQ(*it, nullptr);
  EXPECT_TRUE(it == LinkElementDualIterator());

  int sum = 0;
  // The values 0 + 1 + 2 add up to 3.
  for (LinkElementDualIterator i(list); *i; ++i) sum += static_cast<Item*>(*i)->value;
  EXPECT_EQ(sum, 3);
}

TEST(SupportCStrings, PascalStringsAreCutAt255Bytes) {
  unsigned char p[256];
  EXPECT_EQ(ctoPStr("abc", p), p);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(memcmp(p + 1, "abc", 3), 0);

  std::string longText(300, 'x');
  // Text bytes 0..254 fill p[1..255], so the 'y' at byte 254 is the last one kept.
  longText[254] = 'y';
  ctoPStr(longText.c_str(), p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[255], 'y');

  char c[256];
  EXPECT_EQ(ptoCStr(p, c), c);
  EXPECT_EQ(strlen(c), 255u);
  EXPECT_EQ(c[254], 'y');
  ctoPStr("", p);
  EXPECT_STREQ(ptoCStr(p, c), "");
}

TEST(SupportCStrings, Numbers) {
  char s[32];
  EXPECT_STREQ(num2String(0, s), "0");
  EXPECT_STREQ(num2String(-42, s), "-42");
  // These limits assume a 64-bit long.
  EXPECT_STREQ(num2String(LONG_MAX, s), "9223372036854775807");
  EXPECT_STREQ(num2String(LONG_MIN, s), "-9223372036854775808");
  EXPECT_EQ(string2Number("123"), 123);
  EXPECT_EQ(string2Number("  -7"), -7);
  EXPECT_EQ(string2Number("abc"), 0);
  EXPECT_EQ(string2Number(nullptr), 0);
}

TEST(SupportCStrings, DeleteCharRangeClampsToTheText) {
  struct Case {
    const char* text;
    short start, end;
    const char* result;
  };
  // An end past the text clamps to 6; a start beyond the text or after the end leaves the text
  // unchanged; a negative start counts from 0, so -3..2 removes "ab".
  const Case cases[] = {
      {"abcdef", 1, 3, "adef"},  {"abcdef", 0, 6, ""},      {"abcdef", 2, 2, "abcdef"},
      {"abcdef", 4, 100, "abcd"}, {"abcdef", 7, 9, "abcdef"}, {"abcdef", -3, 2, "cdef"},
      {"abcdef", 4, 1, "abcdef"}, {"", 0, 3, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    strcpy(buffer, c.text);
    deleteCharRangeInStr(buffer, c.start, c.end);
    EXPECT_STREQ(buffer, c.result) << c.text << " " << c.start << ".." << c.end;
  }
  // A null buffer must be accepted.
  deleteCharRangeInStr(nullptr, 0, 1);
}

TEST(SupportCStrings, FindAndFill) {
  char text[] = "a=b=c";
  EXPECT_EQ(findChar(text, '='), text + 1);
  EXPECT_EQ(findChar(text, 'z'), nullptr);
  EXPECT_EQ(findChar(nullptr, 'a'), nullptr);
  char* filled = newInitalizedCString(4, '*');
  ASSERT_NE(filled, nullptr);
  EXPECT_STREQ(filled, "****");
  free(filled);
  filled = newInitalizedCString(0, '*');
  ASSERT_NE(filled, nullptr);
  EXPECT_STREQ(filled, "");
  free(filled);
}

TEST(SupportCStrings, DigitRuns) {
  struct Case {
    const char* text;
    long max;
    bool ok;
  };
  // "12a345" has a longest digit run of 3, so it passes with max 3 and fails with 2. "\xE9" "12"
  // is split so the hex escape does not absorb the digits.
  const Case cases[] = {
      {"12a345", 3, true}, {"12a345", 2, false}, {"", 0, true},         {"a", 0, true},
      {"1", 0, false},     {"\xB2\xB3\xB9", 0, true},  // high-bit bytes are no digits
      {"\xE9" "12", 2, true}, {"99\xFF" "99", 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(validateRangeValues(c.text, c.max), c.ok) << c.text << " " << c.max;
}

}  // namespace
