/*
 * Implements a doubly linked list of untyped pointers whose two sentinel nodes live inside the
 * list object, with forward and backward iterators that stop moving once they hold no node.
 * Insertions go through InsertBefore and removals through the iterator Erase, and these keep
 * mCount and the links together; the push, pop, empty and copy operations are built on them. Nodes
 * are placement-constructed in blocks chained from mBlocks. Erased nodes go onto the mSpare chain
 * for NewNode to hand out again, so node memory is returned only when FreeBlocks runs in the
 * destructor.
 */
#include "PointerList.h"

#include <utility>

#include <new>

// A node starts unlinked; only InsertBefore, or the list constructor for the sentinels, gives it
// neighbours.
PNode::PNode(void const* data) : mData(data), mPrev(nullptr), mNext(nullptr) {}

PNode::~PNode() {
  mPrev = nullptr;
  mNext = nullptr;
}

// --- iterators ---------------------------------------------------------------

void* PointerListItr::operator*() const {
  // The const_cast only drops the pointer's constness. A sentinel yields its mData, which the list
  // leaves null, so dereferencing End() gives null.
  return mNode ? const_cast<void*>(mNode->mData) : nullptr;
}

PointerListItr& PointerListItr::operator++() {
  // The tail's mNext stays null, so stepping past End() leaves the iterator without a node, and it
  // stays there.
  if (mNode) mNode = mNode->mNext;
  return *this;
}

PointerListItr PointerListItr::operator++(int) {
  PointerListItr old = *this;
  ++*this;
  return old;
}

PointerListItr& PointerListItr::operator--() {
  // Stepping back from Begin() lands on the head sentinel; stepping back once more gives a null
  // node, because the head's mPrev is never set.
  if (mNode) mNode = mNode->mPrev;
  return *this;
}

PointerListItr PointerListItr::operator--(int) {
  PointerListItr old = *this;
  --*this;
  return old;
}

void const* ConstPointerListItr::operator*() const { return mNode ? mNode->mData : nullptr; }

ConstPointerListItr& ConstPointerListItr::operator++() {
  if (mNode) mNode = mNode->mNext;
  return *this;
}

ConstPointerListItr ConstPointerListItr::operator++(int) {
  ConstPointerListItr old = *this;
  ++*this;
  return old;
}

ConstPointerListItr& ConstPointerListItr::operator--() {
  if (mNode) mNode = mNode->mPrev;
  return *this;
}

ConstPointerListItr ConstPointerListItr::operator--(int) {
  ConstPointerListItr old = *this;
  --*this;
  return old;
}

// --- list --------------------------------------------------------------------

struct PointerList::NodeBlock {
  NodeBlock* next;
  UInt32 size;
  // Nodes() points just past the header, where NewNode places the block's size nodes; the
  // static_assert in NewNode keeps that address aligned for PNode.
  PNode* Nodes() { return reinterpret_cast<PNode*>(this + 1); }
};

namespace {
// Block capacities double from 4 up to 64. A list growing from empty gets blocks of 4, 8, 16, 32,
// 64, 64 and so on, so 124 nodes fit in the first five blocks.
const UInt32 kFirstBlockSize = 4;
const UInt32 kLargestBlockSize = 64;
}  // namespace

PointerList::PointerList()
    : mCount(0),
      mHead(&mEnds[0]),
      mTail(&mEnds[1]),
      mSpare(nullptr),
      mBlocks(nullptr),
      mBlockUsed(0),
      mBlockSize(0) {
  // An empty list is the two sentinels linked to each other; nothing is allocated until the first
  // insertion.
  mHead->mNext = mTail;
  mTail->mPrev = mHead;
}

PNode* PointerList::NewNode(void const* data) {
  // The spare chain is used before any block space. Erase already cleared the node's mPrev, and
  // mNext, which held the chain link, is cleared below.
  if (PNode* node = mSpare) {
    // An erased node, kept for this.
    mSpare = node->mNext;
    node->mData = data;
    node->mNext = nullptr;
    return node;
  }
  // A new block is taken only when the newest one is full. Older blocks are never scanned again;
  // their freed nodes come back only through mSpare.
  if (!mBlocks || mBlockUsed == mBlockSize) {
    UInt32 size = mBlockSize ? mBlockSize * 2 : kFirstBlockSize;
    if (size > kLargestBlockSize) size = kLargestBlockSize;
    static_assert(sizeof(NodeBlock) % alignof(PNode) == 0, "nodes follow the block header");
    void* memory = ::operator new(sizeof(NodeBlock) + size * sizeof(PNode), std::nothrow);
    // An allocation failure returns null, which InsertBefore turns into End() with the count
    // unchanged.
    if (!memory) return nullptr;
    NodeBlock* block = static_cast<NodeBlock*>(memory);
    block->next = mBlocks;
    block->size = size;
    mBlocks = block;
    mBlockSize = size;
    mBlockUsed = 0;
  }
  return new (mBlocks->Nodes() + mBlockUsed++) PNode(data);
}

void PointerList::FreeBlocks() {
  // A node needs nothing done when it goes: its storage goes with its block.
  while (mBlocks) {
    NodeBlock* next = mBlocks->next;
    ::operator delete(mBlocks);
    mBlocks = next;
  }
  // The spare nodes lived inside the freed blocks, so the chain and the counters are reset too;
  // the next NewNode starts again with a 4-node block.
  mSpare = nullptr;
  mBlockUsed = 0;
  mBlockSize = 0;
}

// Delegating to the default constructor sets up the sentinels before PushBack links to them.
PointerList::PointerList(PointerList const& other) : PointerList() {
  for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it) PushBack(*it);
}

PointerList& PointerList::operator=(PointerList const& other) {
  if (this == &other) return *this;
  // MakeEmpty keeps the blocks: the erased nodes go to mSpare, and the PushBack calls below reuse
  // them.
  MakeEmpty();
  for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it) PushBack(*it);
  return *this;
}

// MakeEmpty clears the count and links first; then each node's storage goes with its block, and
// node destructors never run.
PointerList::~PointerList() {
  MakeEmpty();
  FreeBlocks();
}

PointerListItr PointerList::Begin() {
  return PointerListItr(mHead ? mHead->mNext : nullptr);
}

PointerListItr PointerList::End() { return PointerListItr(mTail); }

ConstPointerListItr PointerList::Begin() const {
  return ConstPointerListItr(mHead ? mHead->mNext : nullptr);
}

ConstPointerListItr PointerList::End() const { return ConstPointerListItr(mTail); }

void* PointerList::Front() const {
  return mCount ? const_cast<void*>(mHead->mNext->mData) : nullptr;
}

void* PointerList::Back() const {
  return mCount ? const_cast<void*>(mTail->mPrev->mData) : nullptr;
}

PointerListItr PointerList::InsertBefore(PointerListItr where, void const* data) {
  PNode* next = where.Node();
  // Nothing goes before the head sentinel or into a list without sentinels.
  if (!next || !mHead || !mTail || next == mHead || !next->mPrev) return End();
  PNode* node = NewNode(data);
  if (!node) return End();
  // Example: inserting before End() in a list A<->B links B, the new node and the tail in that
  // order, so PushBack appends.
  PNode* prev = next->mPrev;
  node->mPrev = prev;
  node->mNext = next;
  prev->mNext = node;
  next->mPrev = node;
  ++mCount;
  return PointerListItr(node);
}

PointerListItr PointerList::PushBack(void const* data) { return InsertBefore(End(), data); }

PointerListItr PointerList::PushFront(void const* data) { return InsertBefore(Begin(), data); }

PointerListItr PointerList::Erase(PointerListItr& where) {
  PNode* node = where.Node();
  if (!node) return Begin();
  // The sentinels stay where they are.
  if (node == mTail || node == mHead || !node->mPrev || !node->mNext) return End();
  PNode* next = node->mNext;
  node->mPrev->mNext = next;
  next->mPrev = node->mPrev;
  // The node is not destroyed: its data and mPrev are cleared and it becomes the head of the spare
  // chain for NewNode.
  node->mData = nullptr;
  node->mPrev = nullptr;
  node->mNext = mSpare;
  mSpare = node;
  --mCount;
  where.Clear();
  // The caller's iterator was cleared above, so it does not stay on a node that now sits in the
  // spare chain; the result points at the node that followed.
  return PointerListItr(next);
}

// Lets a temporary such as Erase(Begin()) reach the lvalue overload; clearing the local copy has
// no further effect.
PointerListItr PointerList::Erase(PointerListItr&& where) {
  PointerListItr it = where;
  return Erase(it);
}

PointerListItr PointerList::Erase(PointerListItr first, PointerListItr last) {
  // The loop stops at last, at an iterator without a node, or at the tail, so a last that is never
  // reached still ends at End().
  while (first != last && first.Node() && first.Node() != mTail) {
    PointerListItr next = Erase(first);
    first = next;
  }
  return last;
}

void PointerList::PopFront() {
  if (mCount) Erase(Begin());
}

void PointerList::PopBack() {
  // mTail->mPrev is the last real node because mCount is nonzero.
  if (mCount) Erase(PointerListItr(mTail->mPrev));
}

void PointerList::Swap(PointerList& other) {
  if (this == &other) return;
  // An empty list gives null ends, which link treats as joining the sentinels directly.
  PNode* first = mCount ? mHead->mNext : nullptr;
  PNode* last = mCount ? mTail->mPrev : nullptr;
  PNode* otherFirst = other.mCount ? other.mHead->mNext : nullptr;
  PNode* otherLast = other.mCount ? other.mTail->mPrev : nullptr;
  // Each list's chain of nodes goes between the other's sentinels.
  auto link = [](PNode* head, PNode* tail, PNode* from, PNode* to) {
    if (from) {
      head->mNext = from;
      from->mPrev = head;
      tail->mPrev = to;
      to->mNext = tail;
    } else {
      head->mNext = tail;
      tail->mPrev = head;
    }
  };
  link(mHead, mTail, otherFirst, otherLast);
  link(other.mHead, other.mTail, first, last);
  std::swap(mCount, other.mCount);
  // The nodes' blocks go with them.
  std::swap(mSpare, other.mSpare);
  // After the swap, every linked or spare node belongs to a block owned by the same list, so each
  // destructor frees exactly the nodes it holds.
  std::swap(mBlocks, other.mBlocks);
  std::swap(mBlockUsed, other.mBlockUsed);
  std::swap(mBlockSize, other.mBlockSize);
}

// Pops one node at a time, so every node ends up in the spare chain and the blocks stay for reuse.
void PointerList::MakeEmpty() {
  while (mCount) PopFront();
}
