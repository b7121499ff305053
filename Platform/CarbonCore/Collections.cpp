// Collection Manager: an ordered vector of items, with the flattened form
// described in Collections.h.
#include <unordered_map>
#include "CarbonCore/Collections.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CarbonCore/MacMemory.h"

namespace {

constexpr UInt32 kFlatMagic = 0x5A4B436F;  // 'ZKCo'
constexpr UInt32 kFlatVersion = 1;
constexpr size_t kFlatHeaderSize = 12;
constexpr size_t kFlatItemHeaderSize = 16;

struct Item {
  CollectionTag tag;
  SInt32 id;
  UInt32 attributes;
  std::string data;
};

}  // namespace

struct OpaqueCollection {
  std::vector<Item> items;
  std::unordered_map<UInt64, size_t> index;  // (tag, id) -> position in items
  void reindex() {
    index.clear();
    for (size_t i = 0; i < items.size(); ++i) index.emplace(((UInt64)items[i].tag << 32) | (UInt32)items[i].id, i);
  }
  UInt32 defaultAttributes = (UInt32)kCollectionDefaultAttributes;
};

namespace {

constexpr UInt32 kLock = (UInt32)kCollectionLockMask;

Item* findItem(Collection c, CollectionTag tag, SInt32 id, SInt32* index = nullptr) {
  auto it = c->index.find(((UInt64)tag << 32) | (UInt32)id);
  if (it == c->index.end()) return nullptr;
  if (index != nullptr) *index = (SInt32)(it->second + 1);
  return &c->items[it->second];
}

Item* itemAt(Collection c, SInt32 index) {
  if (index < 1 || (size_t)index > c->items.size()) return nullptr;
  return &c->items[(size_t)index - 1];
}

Item* taggedItem(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* index) {
  if (whichItem < 1) return nullptr;
  SInt32 n = 0;
  for (size_t i = 0; i < c->items.size(); ++i) {
    if (c->items[i].tag == tag && ++n == whichItem) {
      if (index != nullptr) *index = (SInt32)(i + 1);
      return &c->items[i];
    }
  }
  return nullptr;
}

// Copies the item's bytes as GetCollectionItem documents.
OSErr readItem(const Item& item, SInt32* itemSize, void* itemData) {
  SInt32 size = (SInt32)item.data.size();
  if (itemData != nullptr) {
    SInt32 n = size;
    if (itemSize != nullptr && *itemSize >= 0 && *itemSize < n) n = *itemSize;
    if (n > 0) std::memcpy(itemData, item.data.data(), (size_t)n);
  }
  if (itemSize != nullptr) *itemSize = size;
  return noErr;
}

OSErr setBytes(Item& item, SInt32 itemSize, const void* itemData) {
  if (itemSize < 0 || (itemSize > 0 && itemData == nullptr)) return paramErr;
  if (item.attributes & kLock) return collectionItemLockedErr;
  try {
    item.data.assign(static_cast<const char*>(itemData), (size_t)itemSize);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

void putBE32(std::string& out, UInt32 v) {
  char b[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  out.append(b, 4);
}

UInt32 getBE32(const UInt8* p) {
  return ((UInt32)p[0] << 24) | ((UInt32)p[1] << 16) | ((UInt32)p[2] << 8) | (UInt32)p[3];
}

}  // namespace

extern "C" {

Collection NewCollection(void) { return new (std::nothrow) OpaqueCollection(); }

void DisposeCollection(Collection c) { delete c; }

Collection CopyCollection(Collection srcCollection, Collection dstCollection) {
  if (srcCollection == nullptr || dstCollection == nullptr) return nullptr;
  if (srcCollection == dstCollection) return dstCollection;
  try {
    dstCollection->items = srcCollection->items;
    dstCollection->index = srcCollection->index;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  dstCollection->defaultAttributes = srcCollection->defaultAttributes;
  return dstCollection;
}

Collection CloneCollection(Collection c) {
  if (c == nullptr) return nullptr;
  Collection copy = NewCollection();
  if (copy == nullptr) return nullptr;
  if (CopyCollection(c, copy) == nullptr) {
    DisposeCollection(copy);
    return nullptr;
  }
  return copy;
}

void EmptyCollection(Collection c) {
  if (c != nullptr) { c->items.clear(); c->index.clear(); }
}

SInt32 CountCollectionOwners(Collection c) { return c != nullptr ? 1 : 0; }

SInt32 GetCollectionDefaultAttributes(Collection c) { return c != nullptr ? (SInt32)c->defaultAttributes : 0; }

void SetCollectionDefaultAttributes(Collection c, SInt32 whichAttributes, SInt32 newAttributes) {
  if (c == nullptr) return;
  c->defaultAttributes = (c->defaultAttributes & ~(UInt32)whichAttributes) |
                         ((UInt32)newAttributes & (UInt32)whichAttributes);
}

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize, const void* itemData) {
  if (c == nullptr || itemSize < 0 || (itemSize > 0 && itemData == nullptr)) return paramErr;
  if (Item* existing = findItem(c, tag, id)) return setBytes(*existing, itemSize, itemData);
  try {
    Item item{tag, id, c->defaultAttributes, std::string(static_cast<const char*>(itemData), (size_t)itemSize)};
    c->items.push_back(std::move(item));
    c->index.emplace(((UInt64)tag << 32) | (UInt32)id, c->items.size() - 1);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize, void* itemData) {
  if (c == nullptr) return paramErr;
  Item* item = findItem(c, tag, id);
  if (item == nullptr) return collectionItemNotFoundErr;
  return readItem(*item, itemSize, itemData);
}

OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id) {
  if (c == nullptr) return paramErr;
  SInt32 index = 0;
  Item* item = findItem(c, tag, id, &index);
  if (item == nullptr) return collectionItemNotFoundErr;
  return RemoveIndexedCollectionItem(c, index);
}

OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32 whichAttributes,
                            SInt32 newAttributes) {
  if (c == nullptr) return paramErr;
  SInt32 index = 0;
  if (findItem(c, tag, id, &index) == nullptr) return collectionItemNotFoundErr;
  return SetIndexedCollectionItemInfo(c, index, whichAttributes, newAttributes);
}

OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index, SInt32* itemSize,
                            SInt32* attributes) {
  if (c == nullptr) return paramErr;
  SInt32 i = 0;
  Item* item = findItem(c, tag, id, &i);
  if (item == nullptr) return collectionItemNotFoundErr;
  if (index != nullptr) *index = i;
  if (itemSize != nullptr) *itemSize = (SInt32)item->data.size();
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize, const void* itemData) {
  if (c == nullptr) return paramErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  return setBytes(*item, itemSize, itemData);
}

OSErr GetIndexedCollectionItem(Collection c, SInt32 index, SInt32* itemSize, void* itemData) {
  if (c == nullptr) return paramErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  return readItem(*item, itemSize, itemData);
}

OSErr RemoveIndexedCollectionItem(Collection c, SInt32 index) {
  if (c == nullptr) return paramErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  if (item->attributes & kLock) return collectionItemLockedErr;
  c->items.erase(c->items.begin() + (index - 1));
  c->reindex();
  return noErr;
}

OSErr SetIndexedCollectionItemInfo(Collection c, SInt32 index, SInt32 whichAttributes, SInt32 newAttributes) {
  if (c == nullptr) return paramErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  item->attributes = (item->attributes & ~(UInt32)whichAttributes) |
                     ((UInt32)newAttributes & (UInt32)whichAttributes);
  return noErr;
}

OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag, SInt32* id, SInt32* itemSize,
                                   SInt32* attributes) {
  if (c == nullptr) return paramErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  if (tag != nullptr) *tag = item->tag;
  if (id != nullptr) *id = item->id;
  if (itemSize != nullptr) *itemSize = (SInt32)item->data.size();
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

SInt32 CountCollectionItems(Collection c) { return c != nullptr ? (SInt32)c->items.size() : 0; }

SInt32 CountCollectionTags(Collection c) {
  if (c == nullptr) return 0;
  std::vector<CollectionTag> tags;
  for (const Item& item : c->items) {
    bool seen = false;
    for (CollectionTag t : tags) seen = seen || t == item.tag;
    if (!seen) tags.push_back(item.tag);
  }
  return (SInt32)tags.size();
}

OSErr GetIndexedCollectionTag(Collection c, SInt32 tagIndex, CollectionTag* tag) {
  if (c == nullptr) return paramErr;
  std::vector<CollectionTag> tags;
  for (const Item& item : c->items) {
    bool seen = false;
    for (CollectionTag t : tags) seen = seen || t == item.tag;
    if (!seen) tags.push_back(item.tag);
  }
  if (tagIndex < 1 || (size_t)tagIndex > tags.size()) return collectionIndexRangeErr;
  if (tag != nullptr) *tag = tags[(size_t)tagIndex - 1];
  return noErr;
}

SInt32 CountTaggedCollectionItems(Collection c, CollectionTag tag) {
  if (c == nullptr) return 0;
  SInt32 n = 0;
  for (const Item& item : c->items) n += item.tag == tag ? 1 : 0;
  return n;
}

OSErr GetTaggedCollectionItem(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* itemSize,
                              void* itemData) {
  if (c == nullptr) return paramErr;
  Item* item = taggedItem(c, tag, whichItem, nullptr);
  if (item == nullptr) return collectionIndexRangeErr;
  return readItem(*item, itemSize, itemData);
}

OSErr GetTaggedCollectionItemInfo(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* id, SInt32* index,
                                  SInt32* itemSize, SInt32* attributes) {
  if (c == nullptr) return paramErr;
  SInt32 i = 0;
  Item* item = taggedItem(c, tag, whichItem, &i);
  if (item == nullptr) return collectionIndexRangeErr;
  if (id != nullptr) *id = item->id;
  if (index != nullptr) *index = i;
  if (itemSize != nullptr) *itemSize = (SInt32)item->data.size();
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

OSErr PurgeCollection(Collection c, SInt32 whichAttributes, SInt32 matchingAttributes) {
  if (c == nullptr) return paramErr;
  UInt32 which = (UInt32)whichAttributes;
  UInt32 match = (UInt32)matchingAttributes & which;
  std::vector<Item> kept;
  for (Item& item : c->items) {
    bool purge = (item.attributes & which) == match && !(item.attributes & kLock);
    if (!purge) kept.push_back(std::move(item));
  }
  c->items.swap(kept);
  c->reindex();
  return noErr;
}

OSErr PurgeCollectionTag(Collection c, CollectionTag tag) {
  if (c == nullptr) return paramErr;
  std::vector<Item> kept;
  for (Item& item : c->items) {
    if (item.tag != tag || (item.attributes & kLock)) kept.push_back(std::move(item));
  }
  c->items.swap(kept);
  c->reindex();
  return noErr;
}

OSErr FlattenCollectionToHdl(Collection c, Handle flattened) {
  if (c == nullptr) return paramErr;
  if (flattened == nullptr) return nilHandleErr;
  std::string out;
  try {
    UInt32 count = 0;
    for (const Item& item : c->items) count += (item.attributes & (UInt32)kCollectionPersistenceMask) ? 1 : 0;
    putBE32(out, kFlatMagic);
    putBE32(out, kFlatVersion);
    putBE32(out, count);
    for (const Item& item : c->items) {
      if (!(item.attributes & (UInt32)kCollectionPersistenceMask)) continue;
      putBE32(out, item.tag);
      putBE32(out, (UInt32)item.id);
      putBE32(out, item.attributes);
      putBE32(out, (UInt32)item.data.size());
      out += item.data;
    }
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  SetHandleSize(flattened, (Size)out.size());
  OSErr err = MemError();
  if (err != noErr) return err;
  std::memcpy(*flattened, out.data(), out.size());
  return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) {
  if (c == nullptr) return paramErr;
  if (flattened == nullptr) return nilHandleErr;
  Size total = GetHandleSize(flattened);
  if (MemError() != noErr) return MemError();
  const UInt8* p = reinterpret_cast<const UInt8*>(*flattened);
  size_t size = (size_t)total;
  if (size < kFlatHeaderSize || getBE32(p) != kFlatMagic || getBE32(p + 4) != kFlatVersion)
    return collectionFlattenErr;
  UInt32 count = getBE32(p + 8);
  // Each item needs at least its header: a count that cannot fit is corrupt.
  if ((size - kFlatHeaderSize) / kFlatItemHeaderSize < count) return collectionFlattenErr;

  std::vector<Item> parsed;
  try {
    parsed.reserve(count);
    size_t pos = kFlatHeaderSize;
    for (UInt32 i = 0; i < count; ++i) {
      if (size - pos < kFlatItemHeaderSize) return collectionFlattenErr;
      Item item;
      item.tag = getBE32(p + pos);
      item.id = (SInt32)getBE32(p + pos + 4);
      item.attributes = getBE32(p + pos + 8);
      UInt32 length = getBE32(p + pos + 12);
      pos += kFlatItemHeaderSize;
      if (length > 0x7FFFFFFF || size - pos < length) return collectionFlattenErr;
      item.data.assign(reinterpret_cast<const char*>(p + pos), length);
      pos += length;
      parsed.push_back(std::move(item));
    }
    if (pos != size) return collectionFlattenErr;

    // Nothing is merged when any item would replace a locked one.
    for (const Item& item : parsed) {
      Item* existing = findItem(c, item.tag, item.id);
      if (existing != nullptr && (existing->attributes & kLock)) return collectionItemLockedErr;
    }
    // Build the merged list aside, then swap it in, so that a failed
    // allocation also leaves the collection as it was.
    std::vector<Item> merged;
    std::unordered_map<UInt64, size_t> mergedIndex;
    if (c->items.empty()) {
      merged.reserve(parsed.size());
      mergedIndex.reserve(parsed.size());
    } else {
      merged = c->items;
      mergedIndex = c->index;
    }
    for (Item& item : parsed) {
      UInt64 key = ((UInt64)item.tag << 32) | (UInt32)item.id;
      auto found = mergedIndex.find(key);
      if (found != mergedIndex.end()) {
        merged[found->second].data.swap(item.data);
        merged[found->second].attributes = item.attributes;
      } else {
        mergedIndex.emplace(key, merged.size());
        merged.push_back(std::move(item));
      }
    }
    c->items.swap(merged);
    c->index.swap(mergedIndex);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // extern "C"
