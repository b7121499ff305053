// Memory Manager: relocatable handles and non-relocatable pointers.
//
// A Handle points at a master pointer that is allocated separately for each
// handle and never moves; the master pointer points at the block, which may
// move when the handle is resized (unless the handle is locked). Handles and
// pointers are 64-bit clean: nothing here stores an address in 32 bits.
//
// Every call that allocates or frees sets the result that MemError() returns
// (per thread): noErr, memFullErr (-108) when the memory cannot be had,
// nilHandleErr (-109) for a null handle, memWZErr (-111) for a handle or
// pointer that this layer did not hand out (or that was already disposed of,
// as far as that can be told), memLockedErr (-117) when a locked handle would
// have to move, paramErr (-50) for a negative size.
#pragma once

#include "CarbonCore/MacTypes.h"

ZKI_EXTERN_C_BEGIN

// Handles. NewHandle/NewHandleClear return null on failure (MemError tells
// why). TempNewHandle is the same allocator ("temporary memory" is not
// distinct here); its result code is also stored in *resultCode when given.
ZKI_EXPORT Handle NewHandle(Size byteCount);
ZKI_EXPORT Handle NewHandleClear(Size byteCount);
ZKI_EXPORT Handle TempNewHandle(Size logicalSize, OSErr* resultCode);
ZKI_EXPORT Handle NewEmptyHandle(void);
// Grows or shrinks the block; the bytes kept are preserved, new bytes are
// zero. A locked handle keeps its block: it may shrink, and it may grow only
// within the capacity it already has (otherwise memLockedErr).
ZKI_EXPORT void SetHandleSize(Handle h, Size newSize);
// 0 (and MemError set) for a null or unknown handle.
ZKI_EXPORT Size GetHandleSize(Handle h);
// Null is accepted and ignored (MemError noErr).
ZKI_EXPORT void DisposeHandle(Handle h);
ZKI_EXPORT void HLock(Handle h);
ZKI_EXPORT void HUnlock(Handle h);
ZKI_EXPORT void HLockHi(Handle h);
ZKI_EXPORT void HPurge(Handle h);
ZKI_EXPORT void HNoPurge(Handle h);
// Handle state byte: 0x80 locked, 0x40 purgeable, 0x20 resource.
ZKI_EXPORT SignedByte HGetState(Handle h);
ZKI_EXPORT void HSetState(Handle h, SignedByte flags);
// Copies a block into a new handle (PtrToHand), duplicates a handle in place
// (HandToHand replaces *theHndl by a new copy), appends bytes to a handle
// (PtrAndHand) or a handle's bytes to another handle (HandAndHand).
ZKI_EXPORT OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size);
ZKI_EXPORT OSErr HandToHand(Handle* theHndl);
ZKI_EXPORT OSErr PtrAndHand(const void* ptr1, Handle hand2, long size);
ZKI_EXPORT OSErr HandAndHand(Handle hand1, Handle hand2);

// Pointers. NewPtr/NewPtrClear return null on failure.
ZKI_EXPORT Ptr NewPtr(Size byteCount);
ZKI_EXPORT Ptr NewPtrClear(Size byteCount);
// Null is accepted and ignored.
ZKI_EXPORT void DisposePtr(Ptr p);
ZKI_EXPORT Size GetPtrSize(Ptr p);

// Byte moves (overlapping ranges allowed) and clearing.
ZKI_EXPORT void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
ZKI_EXPORT void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
ZKI_EXPORT void BlockZero(void* destPtr, Size byteCount);

// The result of the last Memory Manager call on this thread.
ZKI_EXPORT OSErr MemError(void);

// Test hook: every allocation of at least minSize bytes fails with
// memFullErr (NewHandle, NewHandleClear, TempNewHandle, growing a handle with
// SetHandleSize, PtrToHand and friends, NewPtr, NewPtrClear). 0 (or a
// negative value) turns the hook off. Zero-byte allocations never fail.
// Process-wide.
ZKI_EXPORT void ZKISetFailAllocationsOfSize(Size minSize);
// The current threshold (0 when off).
ZKI_EXPORT Size ZKIGetFailAllocationsOfSize(void);

ZKI_EXTERN_C_END
