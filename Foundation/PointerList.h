// PointerList: doubly linked list of untyped pointers with a head and a tail
// sentinel, both part of the list object (an empty list allocates nothing).
// The list never owns what its elements point to; it frees only its nodes.
// Nodes come from blocks the list allocates a few at a time (more as it
// grows); an erased node is kept for the next insertion, and the blocks go
// with the list.
#pragma once

#include "CarbonCore/MacTypes.h"

class PNode {
public:
  explicit PNode(void const* data = nullptr);
  virtual ~PNode();  // clears the links, never frees the carried pointer

  void const* mData;
  PNode* mPrev;
  PNode* mNext;
};

class PointerListItr {
public:
  PointerListItr() : mNode(nullptr) {}
  explicit PointerListItr(PNode* node) : mNode(node) {}

  // The carried pointer, or null for an iterator without node.
  void* operator*() const;
  PointerListItr& operator++();
  PointerListItr operator++(int);
  PointerListItr& operator--();
  PointerListItr operator--(int);
  bool operator==(PointerListItr const& other) const { return mNode == other.mNode; }
  bool operator!=(PointerListItr const& other) const { return mNode != other.mNode; }

  PNode* Node() const { return mNode; }
  void Clear() { mNode = nullptr; }

private:
  PNode* mNode;
};

class ConstPointerListItr {
public:
  ConstPointerListItr() : mNode(nullptr) {}
  explicit ConstPointerListItr(PNode const* node) : mNode(node) {}
  ConstPointerListItr(PointerListItr const& other) : mNode(other.Node()) {}

  void const* operator*() const;
  ConstPointerListItr& operator++();
  ConstPointerListItr operator++(int);
  ConstPointerListItr& operator--();
  ConstPointerListItr operator--(int);
  bool operator==(ConstPointerListItr const& other) const { return mNode == other.mNode; }
  bool operator!=(ConstPointerListItr const& other) const { return mNode != other.mNode; }

  PNode const* Node() const { return mNode; }

private:
  PNode const* mNode;
};

class PointerList {
public:
  PointerList();
  // Appends every pointer of the other list; the pointees are shared.
  PointerList(PointerList const& other);
  PointerList& operator=(PointerList const& other);
  ~PointerList();

  PointerListItr Begin();
  PointerListItr End();
  ConstPointerListItr Begin() const;
  ConstPointerListItr End() const;

  UInt32 Size() const { return mCount; }
  bool Empty() const { return mCount == 0; }

  // First or last carried pointer, null when empty.
  void* Front() const;
  void* Back() const;

  // A new node before the iterator's node; returns an iterator on it (End()
  // and an unchanged count when the node cannot be made or the iterator has
  // no node).
  PointerListItr InsertBefore(PointerListItr where, void const* data);
  PointerListItr PushBack(void const* data);
  PointerListItr PushFront(void const* data);

  // Unlinks and deletes the node, clears the given iterator and returns an
  // iterator on the following node. An iterator without node returns
  // Begin(); End() (or the head sentinel) is left alone and gives End().
  PointerListItr Erase(PointerListItr& where);
  PointerListItr Erase(PointerListItr&& where);
  // Erases up to but not including `last`; returns `last`.
  PointerListItr Erase(PointerListItr first, PointerListItr last);

  void PopFront();
  void PopBack();
  void MakeEmpty();
  // Exchanges the contents of the two lists (their nodes move, nothing is
  // allocated); iterators follow their nodes into the other list, End()
  // stays each list's own.
  void Swap(PointerList& other);

private:
  struct NodeBlock;
  // A node for the data, or null when none can be had.
  PNode* NewNode(void const* data);
  void FreeBlocks();

  UInt32 mCount;
  PNode* mHead;  // the sentinels below
  PNode* mTail;
  PNode mEnds[2];
  PNode* mSpare;        // erased nodes, linked through mNext
  NodeBlock* mBlocks;   // the blocks of nodes, the newest first
  UInt32 mBlockUsed;    // nodes of the newest block handed out
  UInt32 mBlockSize;    // nodes in the newest block
};
