// Memory Manager handles and pointers.
//
// A handle is the address of the first member of a HandleRecord: the master
// pointer. The record is allocated once per handle and stays where it is;
// the block it points to is reallocated on resize. A pointer from NewPtr is
// preceded by a PtrHeader holding its size. Both records carry a magic word
// so that foreign or disposed addresses are mostly caught (memWZErr) instead
// of being followed blindly.
#include "CarbonCore/MacMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UInt32 kHandleMagic = 0x5A4B4844;  // 'ZKHD'
constexpr UInt32 kPtrMagic = 0x5A4B5054;     // 'ZKPT'
// Written into a record just before it is freed, so that record no longer matches kHandleMagic or
// kPtrMagic.
constexpr UInt32 kDeadMagic = 0xDEADDEAD;

// size is the logical byte count and capacity the allocated bytes of master. capacity is never
// below size and never below 1.
struct HandleRecord {
  Ptr master;  // must stay first: the Handle is &master
  Size size;
  Size capacity;
  UInt32 magic;
  // Bit 0x80 (locked) is the only bit resize looks at; 0x40 (purgeable) and any other bits set by
  // HSetState are stored but not acted on.
  SignedByte state;
};

// alignas(16) makes the header a multiple of 16 bytes, so the pointer handed out (hdr + 1) sits a
// whole number of 16-byte steps past the start of the malloc block.
struct alignas(16) PtrHeader {
  Size size;
  UInt32 magic;
};

// Per thread: a call on one thread never changes what MemError reports on another.
thread_local OSErr tMemError = noErr;
std::atomic<Size> gFailAtSize{0};

inline OSErr setErr(OSErr e) {
  tMemError = e;
  return e;
}

// 0 turns the hook off, and zero-byte requests always pass. With a limit of 100, a size of 100
// fails and 99 succeeds.
bool allocationFails(Size size) {
  Size limit = gFailAtSize.load(std::memory_order_relaxed);
  return limit > 0 && size > 0 && size >= limit;
}

// The magic is read through h itself, so h must point at readable memory at least the size of a
// HandleRecord.
HandleRecord* recordOf(Handle h) {
  if (h == nullptr) {
    setErr(nilHandleErr);
    return nullptr;
  }
  HandleRecord* r = reinterpret_cast<HandleRecord*>(h);
  if (r->magic != kHandleMagic) {
    setErr(memWZErr);
    return nullptr;
  }
  return r;
}

PtrHeader* headerOf(Ptr p) {
  if (p == nullptr) {
    setErr(nilHandleErr);
    return nullptr;
  }
  // The header lies directly before the address NewPtr returned.
  PtrHeader* hdr = reinterpret_cast<PtrHeader*>(p) - 1;
  if (hdr->magic != kPtrMagic) {
    setErr(memWZErr);
    return nullptr;
  }
  return hdr;
}

Handle newHandle(Size size, bool clear) {
  if (size < 0) {
    setErr(paramErr);
    return nullptr;
  }
  if (allocationFails(size)) {
    setErr(memFullErr);
    return nullptr;
  }
  // The record and the block are separate allocations. The record never moves, so the Handle stays
  // valid across every resize.
  HandleRecord* r = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
  if (r == nullptr) {
    setErr(memFullErr);
    return nullptr;
  }
  // Never a zero-byte malloc: an empty handle still has a (1-byte) block so
  // that *h is not null and the block can be grown in place later.
  Size cap = size > 0 ? size : 1;
  r->master = static_cast<Ptr>(clear ? std::calloc(1, (size_t)cap) : std::malloc((size_t)cap));
  if (r->master == nullptr) {
    std::free(r);
    setErr(memFullErr);
    return nullptr;
  }
  r->size = size;
  r->capacity = cap;
  r->magic = kHandleMagic;
  r->state = 0;
  setErr(noErr);
  // Returning &r->master works because master is the first member, which lets recordOf cast the
  // Handle straight back to the record.
  return &r->master;
}

Ptr newPtr(Size size, bool clear) {
  if (size < 0) {
    setErr(paramErr);
    return nullptr;
  }
  if (allocationFails(size)) {
    setErr(memFullErr);
    return nullptr;
  }
  size_t total = sizeof(PtrHeader) + (size_t)size;
  PtrHeader* hdr = static_cast<PtrHeader*>(clear ? std::calloc(1, total) : std::malloc(total));
  if (hdr == nullptr) {
    setErr(memFullErr);
    return nullptr;
  }
  hdr->size = size;
  hdr->magic = kPtrMagic;
  setErr(noErr);
  return reinterpret_cast<Ptr>(hdr + 1);
}

// Grows or shrinks; new bytes are zero.
OSErr resize(HandleRecord* r, Size newSize) {
  if (newSize < 0) return setErr(paramErr);
  // No reallocation happens within capacity, so a locked handle may grow here too. Shrinking keeps
  // the capacity. For example, with capacity 10 and size 4, a resize to 8 zeroes bytes 4..7 and
  // does not move the block.
  if (newSize <= r->capacity) {
    if (newSize > r->size) std::memset(r->master + r->size, 0, (size_t)(newSize - r->size));
    r->size = newSize;
    return setErr(noErr);
  }
  if (r->state & (SignedByte)0x80) return setErr(memLockedErr);
  if (allocationFails(newSize)) return setErr(memFullErr);
  // When realloc fails, the old block is still owned by the record, so the handle keeps its bytes
  // and size.
  Ptr p = static_cast<Ptr>(std::realloc(r->master, (size_t)newSize));
  if (p == nullptr) return setErr(memFullErr);
  std::memset(p + r->size, 0, (size_t)(newSize - r->size));
  r->master = p;
  r->size = newSize;
  // Capacity is set to exactly newSize with no slack, so any later growth past it reallocates
  // again.
  r->capacity = newSize;
  return setErr(noErr);
}

}  // namespace

extern "C" {

Handle NewHandle(Size byteCount) { return newHandle(byteCount, false); }

Handle NewHandleClear(Size byteCount) { return newHandle(byteCount, true); }

Handle TempNewHandle(Size logicalSize, OSErr* resultCode) {
  Handle h = newHandle(logicalSize, false);
  // newHandle sets tMemError on success as well as on failure, so *resultCode always reflects this
  // allocation.
  if (resultCode != nullptr) *resultCode = tMemError;
  return h;
}

Handle NewEmptyHandle(void) { return newHandle(0, false); }

void SetHandleSize(Handle h, Size newSize) {
  HandleRecord* r = recordOf(h);
  if (r != nullptr) resize(r, newSize);
}

Size GetHandleSize(Handle h) {
  HandleRecord* r = recordOf(h);
  if (r == nullptr) return 0;
  setErr(noErr);
  return r->size;
}

void DisposeHandle(Handle h) {
  // A null handle is accepted with noErr here, whereas recordOf would have set nilHandleErr.
  if (h == nullptr) {
    setErr(noErr);
    return;
  }
  HandleRecord* r = recordOf(h);
  if (r == nullptr) return;
  r->magic = kDeadMagic;
  std::free(r->master);
  r->master = nullptr;
  std::free(r);
  setErr(noErr);
}

void HLock(Handle h) {
  if (HandleRecord* r = recordOf(h)) {
    r->state = (SignedByte)(r->state | 0x80);
    setErr(noErr);
  }
}

void HUnlock(Handle h) {
  if (HandleRecord* r = recordOf(h)) {
    r->state = (SignedByte)(r->state & 0x7F);
    setErr(noErr);
  }
}

void HLockHi(Handle h) { HLock(h); }

void HPurge(Handle h) {
  if (HandleRecord* r = recordOf(h)) {
    r->state = (SignedByte)(r->state | 0x40);
    setErr(noErr);
  }
}

void HNoPurge(Handle h) {
  if (HandleRecord* r = recordOf(h)) {
    r->state = (SignedByte)(r->state & ~0x40);
    setErr(noErr);
  }
}

SignedByte HGetState(Handle h) {
  HandleRecord* r = recordOf(h);
  if (r == nullptr) return 0;
  setErr(noErr);
  return r->state;
}

void HSetState(Handle h, SignedByte flags) {
  if (HandleRecord* r = recordOf(h)) {
    r->state = flags;
    setErr(noErr);
  }
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size) {
  if (dstHndl == nullptr || size < 0 || (size > 0 && srcPtr == nullptr)) return setErr(paramErr);
  *dstHndl = nullptr;
  Handle h = newHandle(size, false);
  if (h == nullptr) return tMemError;
  if (size > 0) std::memcpy(*h, srcPtr, (size_t)size);
  *dstHndl = h;
  return setErr(noErr);
}

OSErr HandToHand(Handle* theHndl) {
  if (theHndl == nullptr) return setErr(paramErr);
  HandleRecord* r = recordOf(*theHndl);
  if (r == nullptr) return tMemError;
  Handle copy = newHandle(r->size, false);
  if (copy == nullptr) return tMemError;
  if (r->size > 0) std::memcpy(*copy, r->master, (size_t)r->size);
  *theHndl = copy;
  return setErr(noErr);
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, long size) {
  if (size < 0 || (size > 0 && ptr1 == nullptr)) return setErr(paramErr);
  HandleRecord* r = recordOf(hand2);
  if (r == nullptr) return tMemError;
  Size old = r->size;
  // If hand2 is locked and the new size exceeds its capacity, memLockedErr is returned and nothing
  // is appended.
  if (resize(r, old + size) != noErr) return tMemError;
  if (size > 0) std::memmove(r->master + old, ptr1, (size_t)size);
  return setErr(noErr);
}

OSErr HandAndHand(Handle hand1, Handle hand2) {
  HandleRecord* a = recordOf(hand1);
  if (a == nullptr) return tMemError;
  HandleRecord* b = recordOf(hand2);
  if (b == nullptr) return tMemError;
  // Both sizes are read before the resize. When a is b, add is the original size, so a 4-byte
  // handle becomes 8 bytes holding its bytes twice.
  Size add = a->size;
  Size old = b->size;
  if (resize(b, old + add) != noErr) return tMemError;
  // a may be b: its block may have moved, so read through the record.
  if (add > 0) std::memmove(b->master + old, a->master, (size_t)add);
  return setErr(noErr);
}

Ptr NewPtr(Size byteCount) { return newPtr(byteCount, false); }

Ptr NewPtrClear(Size byteCount) { return newPtr(byteCount, true); }

void DisposePtr(Ptr p) {
  if (p == nullptr) {
    setErr(noErr);
    return;
  }
  PtrHeader* hdr = headerOf(p);
  if (hdr == nullptr) return;
  hdr->magic = kDeadMagic;
  std::free(hdr);
  setErr(noErr);
}

Size GetPtrSize(Ptr p) {
  PtrHeader* hdr = headerOf(p);
  if (hdr == nullptr) return 0;
  setErr(noErr);
  return hdr->size;
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount) { BlockMoveData(srcPtr, destPtr, byteCount); }

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
  // A null pointer or a non-positive count moves nothing and still sets noErr.
  if (byteCount > 0 && srcPtr != nullptr && destPtr != nullptr) std::memmove(destPtr, srcPtr, (size_t)byteCount);
  setErr(noErr);
}

void BlockZero(void* destPtr, Size byteCount) {
  // Unlike BlockMoveData, this leaves MemError untouched.
  if (byteCount > 0 && destPtr != nullptr) std::memset(destPtr, 0, (size_t)byteCount);
}

OSErr MemError(void) { return tMemError; }

// Negative values are stored as 0, which turns the hook off.
void ZKISetFailAllocationsOfSize(Size minSize) { gFailAtSize.store(minSize > 0 ? minSize : 0); }

Size ZKIGetFailAllocationsOfSize(void) { return gFailAtSize.load(); }

}  // extern "C"
