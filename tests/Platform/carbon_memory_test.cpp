// Memory Manager handles and pointers, and allocation-failure injection.
#include <gtest/gtest.h>

#include <cstring>

#include "CarbonCore/MacMemory.h"

namespace {

// Turns the failure hook off again whatever a test does.
struct FailHookGuard {
  // A threshold of 0 turns the hook off, and this destructor runs even when an ASSERT leaves the
  // test early.
  ~FailHookGuard() { ZKISetFailAllocationsOfSize(0); }
};

TEST(CarbonMemory, HandleResizeKeepsBytesAndMasterPointer) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 4096);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 4096);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  // Growing a handle zeros the added bytes, each from 4 to 4095 is checked. Shrinking keeps the
  // leading bytes.
  for (int i = 4; i < 4096; ++i) ASSERT_EQ((*h)[i], 0) << "grown bytes are zero at " << i;
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  DisposeHandle(h);
  EXPECT_EQ(MemError(), noErr);
}

TEST(CarbonMemory, LockedHandleDoesNotMove) {
  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  HLock(h);
  // HLock sets bit 0x80 of the handle state.
  EXPECT_EQ(HGetState(h) & 0x80, 0x80);
  Ptr before = *h;
  SetHandleSize(h, 8);  // shrinking is fine
  EXPECT_EQ(MemError(), noErr);
  SetHandleSize(h, 16);  // back within the block it has
  EXPECT_EQ(MemError(), noErr);
  // A locked handle may shrink and regrow within its block. Growth that would need a move fails
  // with memLockedErr, leaving the pointer and size unchanged. After HUnlock the same growth
  // succeeds.
  SetHandleSize(h, 1 << 20);
  EXPECT_EQ(MemError(), memLockedErr);
  EXPECT_EQ(*h, before);
  EXPECT_EQ(GetHandleSize(h), 16);
  HUnlock(h);
  SetHandleSize(h, 1 << 20);
  EXPECT_EQ(MemError(), noErr);
  DisposeHandle(h);
}

TEST(CarbonMemory, NullAndEmpty) {
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  // Disposing a null handle sets MemError to noErr.
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), noErr);
  DisposePtr(nullptr);
  Handle h = NewHandle(0);
  ASSERT_NE(h, nullptr);
  // A zero-size handle still has a non-null master pointer.
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandle(h);
  // A negative size is refused with paramErr.
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
}

TEST(CarbonMemory, PointersAndCopies) {
  Ptr p = NewPtrClear(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPtrSize(p), 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  BlockMoveData("hello", p, 5);
  // BlockMoveData copes with overlap: shifting "hello" right by one gives "hhello".
  BlockMoveData(p, p + 1, 5);  // overlapping
  EXPECT_EQ(std::memcmp(p, "hhello", 6), 0);
  DisposePtr(p);

  Handle h = nullptr;
  ASSERT_EQ(PtrToHand("xy", &h, 2), noErr);
  ASSERT_EQ(PtrAndHand("z", h, 1), noErr);
  // Appending h to itself turns "xyz" into "xyzxyz", size 6.
  ASSERT_EQ(HandAndHand(h, h), noErr);  // appending a handle to itself
  ASSERT_EQ(GetHandleSize(h), 6);
  EXPECT_EQ(std::memcmp(*h, "xyzxyz", 6), 0);
  Handle copy = h;
  // HandToHand replaces copy with a new handle holding the same bytes, so both handles are
  // disposed.
  ASSERT_EQ(HandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(std::memcmp(*copy, "xyzxyz", 6), 0);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(CarbonMemory, FailureInjectionBySize) {
  FailHookGuard guard;
  // The hook fails any request of at least the threshold size, for NewHandle, TempNewHandle and
  // NewPtr alike. Size 0 never fails.
  struct Case {
    Size threshold;
    Size size;
    bool fails;
  } cases[] = {
      {0, 1000, false},  // hook off
      {1000, 999, false}, {1000, 1000, true}, {1000, 5000, true},
      {1, 1, true},      {1, 0, false},  // empty blocks never fail
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " size " << c.size);
    ZKISetFailAllocationsOfSize(c.threshold);
    Handle h = NewHandle(c.size);
    EXPECT_EQ(h == nullptr, c.fails);
    EXPECT_EQ(MemError(), c.fails ? memFullErr : noErr);
    // tempErr is preset to 1 so that TempNewHandle must write its result.
    OSErr tempErr = 1;
    Handle t = TempNewHandle(c.size, &tempErr);
    EXPECT_EQ(t == nullptr, c.fails);
    EXPECT_EQ(tempErr, c.fails ? memFullErr : noErr);
    Ptr p = NewPtr(c.size);
    EXPECT_EQ(p == nullptr, c.fails);
    DisposeHandle(h);
    DisposeHandle(t);
    DisposePtr(p);
  }
  // Growing a handle past the threshold fails and leaves it as it was.
  ZKISetFailAllocationsOfSize(0);
  Handle h = NewHandle(10);
  std::memcpy(*h, "0123456789", 10);
  // At threshold 500, growing to 1000 fails with memFullErr and keeps the size and bytes. 499 is
  // below the threshold and succeeds.
  ZKISetFailAllocationsOfSize(500);
  SetHandleSize(h, 1000);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 10);
  EXPECT_EQ(std::memcmp(*h, "0123456789", 10), 0);
  SetHandleSize(h, 499);
  EXPECT_EQ(MemError(), noErr);
  DisposeHandle(h);
  // The getter returns the threshold last set.
  EXPECT_EQ(ZKIGetFailAllocationsOfSize(), 500);
}

}  // namespace
