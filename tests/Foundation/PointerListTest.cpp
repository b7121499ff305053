#include <gtest/gtest.h>

#include <vector>

#include "PointerList.h"

namespace {

std::vector<int> Values(PointerList const& list) {
  std::vector<int> values;
  for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it)
    values.push_back(*static_cast<int const*>(*it));
  return values;
}

}  // namespace

TEST(PointerList, InsertIterateAndEnds) {
  int a = 1, b = 2, c = 3, d = 4;
  PointerList list;
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Front(), nullptr);
  EXPECT_EQ(list.Back(), nullptr);
  EXPECT_EQ(list.Begin(), list.End());

  list.PushBack(&b);
  EXPECT_EQ(list.Front(), &b);
  EXPECT_EQ(list.Back(), &b);
  list.PushBack(&d);
  list.PushFront(&a);
  PointerListItr at = list.Begin();
  ++at;
  ++at;  // on d
  PointerListItr inserted = list.InsertBefore(at, &c);
  EXPECT_EQ(*inserted, &c);
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));

  PointerListItr last = list.End();
  --last;  // decrementing End reaches the last element
  EXPECT_EQ(*last, &d);
  PointerListItr post = last--;
  EXPECT_EQ(*post, &d);
  EXPECT_EQ(*last, &c);
  EXPECT_EQ(*PointerListItr(), nullptr);
}

TEST(PointerList, EraseKeepsTheSentinels) {
  int a = 1, b = 2, c = 3;
  PointerList list;
  list.PushBack(&a);
  list.PushBack(&b);
  list.PushBack(&c);

  PointerListItr middle = list.Begin();
  ++middle;
  PointerListItr next = list.Erase(middle);
  EXPECT_EQ(*next, &c);
  EXPECT_EQ(middle.Node(), nullptr);  // the given iterator is cleared
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));

  // Erasing at End() does nothing.
  EXPECT_EQ(list.Erase(list.End()), list.End());
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.Back(), &c);

  // An iterator without node gives Begin().
  EXPECT_EQ(list.Erase(PointerListItr()), list.Begin());
  EXPECT_EQ(list.Size(), 2u);

  list.PushBack(&a);
  PointerListItr first = list.Begin();
  PointerListItr stop = list.End();
  --stop;
  EXPECT_EQ(list.Erase(first, stop), stop);
  EXPECT_EQ(Values(list), (std::vector<int>{1}));

  list.PopBack();
  list.PopBack();
  list.PopFront();
  EXPECT_TRUE(list.Empty());
  list.PushBack(&b);  // the list still works
  EXPECT_EQ(Values(list), (std::vector<int>{2}));
}

TEST(PointerList, CopiesShareThePointeesAndDestructionLeavesThemAlive) {
  int* a = new int(1);
  int* b = new int(2);
  {
    PointerList list;
    list.PushBack(a);
    list.PushBack(b);
    PointerList copy(list);
    EXPECT_EQ(copy.Front(), a);
    EXPECT_EQ(copy.Back(), b);

    PointerList assigned;
    assigned.PushBack(b);
    assigned = list;
    EXPECT_EQ(Values(assigned), (std::vector<int>{1, 2}));
    assigned = assigned;
    EXPECT_EQ(assigned.Size(), 2u);

    list.MakeEmpty();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(copy.Size(), 2u);
  }
  EXPECT_EQ(*a, 1);  // still ours to free
  EXPECT_EQ(*b, 2);
  delete a;
  delete b;
}

TEST(PointerList, SwapMovesTheNodes) {
  int a = 1, b = 2, c = 3;
  PointerList one, other;
  one.PushBack(&a);
  one.PushBack(&b);
  PointerListItr onB = ++one.Begin();
  other.PushBack(&c);
  one.Swap(other);
  EXPECT_EQ(Values(one), (std::vector<int>{3}));
  EXPECT_EQ(Values(other), (std::vector<int>{1, 2}));
  EXPECT_EQ(*onB, &b);  // the iterator went along with its node
  EXPECT_EQ(++onB, other.End());  // up to the end of the list it is in now
  PointerListItr oneEnd = one.End();
  one.PushBack(&a);  // before its own end, which stayed its own
  EXPECT_EQ(Values(one), (std::vector<int>{3, 1}));
  EXPECT_EQ(oneEnd, one.End());
  one.Swap(one);
  EXPECT_EQ(Values(one), (std::vector<int>{3, 1}));
  PointerList empty;
  other.Swap(empty);
  EXPECT_TRUE(other.Empty());
  EXPECT_EQ(other.Begin(), other.End());
  EXPECT_EQ(Values(empty), (std::vector<int>{1, 2}));
  other.PushBack(&a);  // the swapped-in sentinels work
  EXPECT_EQ(Values(other), (std::vector<int>{1}));

  // Nodes that went over outlive the list they were made in.
  {
    PointerList gone;
    for (int* p : {&a, &b, &c}) gone.PushBack(p);
    gone.PopFront();
    other.Swap(gone);
  }
  other.PushBack(&a);  // into a node the other list had erased
  EXPECT_EQ(Values(other), (std::vector<int>{2, 3, 1}));
}
