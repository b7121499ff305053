// Collection Manager: an ordered store of items keyed by (tag, id), each
// holding a byte string and a 32-bit attribute word.
//
// Items keep the order in which they were first added; adding an item under
// an existing key replaces its bytes in place (same index, attributes kept).
// Indexes are 1-based. A collection is not thread-safe; use one per thread
// or guard it.
//
// Flattened form (FlattenCollectionToHdl / UnflattenCollectionFromHdl), all
// numbers big-endian:
//   offset 0   4 bytes   magic 'ZKCo' (0x5A4B436F)
//   offset 4   4 bytes   format version, 1
//   offset 8   4 bytes   item count N
//   then N items, each:
//              4 bytes   tag
//              4 bytes   id (signed)
//              4 bytes   attributes
//              4 bytes   length L of the data
//              L bytes   data, copied as stored (no byte-order change)
// The block ends exactly after the last item. Only items whose attributes
// carry kCollectionPersistenceMask are written (every item added with the
// default attributes has it).
//
// Unflattening checks the magic, the version, every length against the end
// of the block, and that nothing follows the last item; a block that fails
// any check returns collectionFlattenErr (-5753) and adds nothing. A valid
// block's items are added to the collection as AddCollectionItem would add
// them (equal keys replaced, attributes taken from the block); when one of
// them would replace a locked item the call returns collectionItemLockedErr
// and adds nothing.
#pragma once

#include "CarbonCore/MacTypes.h"

typedef struct OpaqueCollection* Collection;
typedef FourCharCode CollectionTag;

enum {
  collectionItemLockedErr = -5750,
  collectionItemNotFoundErr = -5751,
  collectionIndexRangeErr = -5752,
  collectionVersionErr = -5753,
  // A flattened block that is malformed, truncated or of an unknown version.
  collectionFlattenErr = -5753
};

// Attribute bits.
enum {
  kCollectionNoAttributes = 0x00000000,
  kCollectionAllAttributes = (SInt32)0xFFFFFFFF,
  kCollectionUserAttributes = 0x0000FFFF,
  kCollectionDefaultAttributes = 0x40000000,
  kCollectionPersistenceBit = 30,
  kCollectionLockBit = 31,
  kCollectionPersistenceMask = 0x40000000,
  kCollectionLockMask = (SInt32)0x80000000
};

// dontWantTag / dontWantId / dontWantSize / dontWantAttributes / dontWantIndex
// stand for "not asked" in the info calls: pass null pointers.

ZKI_EXTERN_C_BEGIN

// Null when no memory.
ZKI_EXPORT Collection NewCollection(void);
// Null is ignored.
ZKI_EXPORT void DisposeCollection(Collection c);
// Makes dstCollection a copy of srcCollection (items and default
// attributes) and returns it; null when either is null.
ZKI_EXPORT Collection CopyCollection(Collection srcCollection, Collection dstCollection);
// A new collection holding a copy of c; null on failure.
ZKI_EXPORT Collection CloneCollection(Collection c);
// Removes every item, locked ones included.
ZKI_EXPORT void EmptyCollection(Collection c);
ZKI_EXPORT SInt32 CountCollectionOwners(Collection c);

ZKI_EXPORT SInt32 GetCollectionDefaultAttributes(Collection c);
ZKI_EXPORT void SetCollectionDefaultAttributes(Collection c, SInt32 whichAttributes, SInt32 newAttributes);

// Adds or replaces. paramErr for a null collection, a negative size, or a
// positive size with null data; collectionItemLockedErr when the existing
// item is locked; memFullErr.
ZKI_EXPORT OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                                   const void* itemData);
// With itemData null only the size is stored in *itemSize. With itemData,
// *itemSize (when itemSize is given) is the buffer size going in — at most
// that many bytes are copied — and the item's size coming out; itemSize null
// copies the whole item. collectionItemNotFoundErr when there is no such item.
ZKI_EXPORT OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize, void* itemData);
// The item's bytes where the collection keeps them, without a copy: *itemData
// (when given) points at *itemSize (when given) bytes that stay valid until
// the collection next changes; read them, never write them.
// collectionItemNotFoundErr when there is no such item.
ZKI_EXPORT OSErr GetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                                        const void** itemData);
ZKI_EXPORT OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id);
// Changes the attribute bits in whichAttributes to those of newAttributes.
ZKI_EXPORT OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32 whichAttributes,
                                       SInt32 newAttributes);
ZKI_EXPORT OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index,
                                       SInt32* itemSize, SInt32* attributes);

// By index (1-based); collectionIndexRangeErr outside 1..count.
ZKI_EXPORT OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize, const void* itemData);
ZKI_EXPORT OSErr GetIndexedCollectionItem(Collection c, SInt32 index, SInt32* itemSize, void* itemData);
ZKI_EXPORT OSErr RemoveIndexedCollectionItem(Collection c, SInt32 index);
ZKI_EXPORT OSErr SetIndexedCollectionItemInfo(Collection c, SInt32 index, SInt32 whichAttributes,
                                              SInt32 newAttributes);
ZKI_EXPORT OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag, SInt32* id,
                                              SInt32* itemSize, SInt32* attributes);

ZKI_EXPORT SInt32 CountCollectionItems(Collection c);
ZKI_EXPORT SInt32 CountCollectionTags(Collection c);
// The index-th distinct tag in order of first appearance.
ZKI_EXPORT OSErr GetIndexedCollectionTag(Collection c, SInt32 tagIndex, CollectionTag* tag);
ZKI_EXPORT SInt32 CountTaggedCollectionItems(Collection c, CollectionTag tag);
// The whichItem-th (1-based) item carrying the tag.
ZKI_EXPORT OSErr GetTaggedCollectionItem(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* itemSize,
                                         void* itemData);
ZKI_EXPORT OSErr GetTaggedCollectionItemInfo(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* id,
                                             SInt32* index, SInt32* itemSize, SInt32* attributes);
ZKI_EXPORT OSErr PurgeCollection(Collection c, SInt32 whichAttributes, SInt32 matchingAttributes);
ZKI_EXPORT OSErr PurgeCollectionTag(Collection c, CollectionTag tag);

// Replaces the handle's contents with the flattened form (see above).
// nilHandleErr for a null handle, memFullErr when it cannot grow.
ZKI_EXPORT OSErr FlattenCollectionToHdl(Collection c, Handle flattened);
// Adds the items of a flattened block (see above).
ZKI_EXPORT OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened);
// The same for a block in a pointer from NewPtr, which the collection takes
// (*flattened is null afterwards, whatever the result): an empty collection
// keeps the block and reads its items where they lie in it, so that reading
// a large store copies nothing item by item. paramErr for a null collection
// or block.
ZKI_EXPORT OSErr ZKIUnflattenCollectionFromPtr(Collection c, Ptr* flattened);
// Reads `total` bytes of a flattened block through `read` (a piece at a time,
// in order) and adds its items as ZKIUnflattenCollectionFromPtr does; an
// empty collection checks and indexes each piece as it arrives. An error of
// `read` ends the reading and is returned, the collection unchanged.
// paramErr for a null collection or proc, or a negative total.
typedef OSErr (*ZKIFlattenedReadProc)(void* buffer, Size length, void* refCon);
ZKI_EXPORT OSErr ZKIUnflattenCollectionFromProc(Collection c, Size total, ZKIFlattenedReadProc read, void* refCon);

ZKI_EXTERN_C_END
