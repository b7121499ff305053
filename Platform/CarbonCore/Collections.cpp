// Collection Manager: an ordered vector of items over one byte buffer, with
// an open-addressing index by (tag, id), and the flattened form described in
// Collections.h.
//
// Every item's bytes live in the collection's single buffer (offset and
// length in the item), so that a store of many small items costs a few
// allocations rather than one per item. Replacing an item with bytes that
// fit reuses its place; larger bytes go to the end of the buffer. Bytes no
// item refers to any more are counted and squeezed out once they are more
// than half of the buffer.
//
// A flattened block read into an empty collection is kept as it is, and its
// items are read where they lie in it: the collection keeps the offset of
// each item's header and an index of them by key, and nothing else per item.
// Such a collection takes the usual form above the first time anything
// changes it.
//
// Lookups by key first try the items after the one found last: a store is
// mostly read in the order it was written, and those lookups then need no
// hashing.
#include "CarbonCore/Collections.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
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
  UInt32 length;
  size_t offset;  // of the bytes in the collection's buffer
};

inline UInt64 keyOf(CollectionTag tag, SInt32 id) { return ((UInt64)tag << 32) | (UInt32)id; }

// Ids of one tag that differ only in their low three bits hash to
// neighbouring slots: a store is mostly read in runs of consecutive ids, so
// the lookups of a run share cache lines. The runs themselves are spread.
inline size_t hashOf(UInt64 key) {
  UInt64 run = key >> 3;
  run ^= run >> 33;
  run *= 0xff51afd7ed558ccdULL;
  run ^= run >> 33;
  return (size_t)((run << 3) | (key & 7));
}

// Open addressing with linear probing; a slot holds the key and the item's
// position + 1 (0: empty). Kept at most 70% full; removals rebuild it.
struct Index {
  struct Slot {
    UInt32 keyHigh;  // the tag
    UInt32 keyLow;   // the id
    UInt32 position;  // + 1
    UInt64 key() const { return ((UInt64)keyHigh << 32) | keyLow; }
  };
  std::vector<Slot> slots;
  size_t used = 0;

  size_t find(UInt64 key) const {  // position + 1, or 0
    if (slots.empty()) return 0;
    size_t mask = slots.size() - 1;
    for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.position == 0) return 0;
      if (s.key() == key) return s.position;
    }
  }
  void clear() {
    slots.clear();
    used = 0;
  }
  // Room for `count` keys without growing.
  void reserve(size_t count) {
    size_t want = 16;
    while (want * 7 < count * 10) want <<= 1;
    if (want <= slots.size()) return;
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(want, Slot{0, 0, 0});
    used = 0;
    for (const Slot& s : old)
      if (s.position != 0) place(s.key(), s.position);
  }
  // Adds a key known to be absent.
  void insert(UInt64 key, size_t position) {
    if ((used + 1) * 10 > slots.size() * 7) reserve((used + 1) * 2);
    place(key, position + 1);
  }
  // Adds the key at `position` unless it is there already; returns the
  // position + 1 it has then, or 0 when it was added.
  size_t insertOrFind(UInt64 key, size_t position) {
    if ((used + 1) * 10 > slots.size() * 7) reserve((used + 1) * 2);
    size_t mask = slots.size() - 1;
    size_t i = hashOf(key) & mask;
    for (; slots[i].position != 0; i = (i + 1) & mask)
      if (slots[i].key() == key) return slots[i].position;
    slots[i] = Slot{(UInt32)(key >> 32), (UInt32)key, (UInt32)(position + 1)};
    ++used;
    return 0;
  }

 private:
  void place(UInt64 key, size_t position1) {
    size_t mask = slots.size() - 1;
    size_t i = hashOf(key) & mask;
    while (slots[i].position != 0) i = (i + 1) & mask;
    slots[i] = Slot{(UInt32)(key >> 32), (UInt32)key, (UInt32)position1};
    ++used;
  }
};

UInt32 getBE32(const UInt8* p);

// The index of a flattened block kept as it was read: the items' ids and
// positions grouped by tag, each tag's run sorted by id, and the runs found
// by tag through a small hash table. Built in one pass over the headers
// (which checks them) and one over a compact copy of the keys; a store
// mostly saves the ids of each tag in rising order, so that the runs seldom
// need sorting. Lookups touch the runs of the tags asked for only.
class BlockIndex {
 public:
  struct Entry {
    SInt32 id;
    UInt32 position;
  };

  void Clear() {
    entries_.reset();
    keys_.reset();
    runs_.clear();
    slots_.clear();
  }

  // Building: Begin for `count` items (false when memory ran out), Add for
  // each item in stored order, then Finish (false when two items have the
  // same key, or memory ran out: `err` memFullErr).
  bool Begin(UInt32 count);
  bool Add(UInt32 position, CollectionTag tag, SInt32 id) {
    // The runs of the last few tags first: a store mostly cycles through the
    // few tags of one kind of record.
    UInt32 run = 0;
    int seen = 0;
    while (seen < kRecent && !(recentRun_[seen] != 0 && recentTag_[seen] == tag)) ++seen;
    if (seen < kRecent) {
      run = recentRun_[seen] - 1;
    } else {
      if (!runOf(tag, run)) return false;
      recentTag_[recentNext_] = tag;
      recentRun_[recentNext_] = run + 1;
      recentNext_ = (recentNext_ + 1) % kRecent;
    }
    ++runs_[run].end;
    keys_[position] = ((UInt64)run << 32) | (UInt32)id;
    return true;
  }
  bool Finish(UInt32 count);

  // The position of the item of that key, or -1.
  SInt64 Find(CollectionTag tag, SInt32 id) const {
    if (slots_.empty()) return -1;
    size_t mask = slots_.size() - 1;
    for (size_t i = tagSlot(tag) & mask; slots_[i] != 0; i = (i + 1) & mask) {
      const Run& run = runs_[slots_[i] - 1];
      if (run.tag != tag) continue;
      const Entry* first = entries_.get() + run.begin;
      size_t n = run.end - run.begin;
      while (n > 0) {  // lower bound of id
        size_t half = n / 2;
        if (first[half].id < id) {
          first += half + 1;
          n -= half + 1;
        } else {
          n = half;
        }
      }
      if (first != entries_.get() + run.end && first->id == id) return first->position;
      return -1;
    }
    return -1;
  }

 private:
  struct Run {
    CollectionTag tag;
    UInt32 begin;  // in entries_
    UInt32 end;
    bool sorted;
  };
  static size_t tagSlot(CollectionTag tag) { return (size_t)(((UInt64)tag * 0x9E3779B97F4A7C15ULL) >> 40); }
  // The run of a tag, added when new (then false when memory ran out).
  bool runOf(CollectionTag tag, UInt32& run);

  std::unique_ptr<Entry[]> entries_;
  std::unique_ptr<UInt64[]> keys_;  // while building: each item's run and id
  static constexpr int kRecent = 4;
  CollectionTag recentTag_[kRecent] = {};
  UInt32 recentRun_[kRecent] = {};  // run + 1, 0: none
  int recentNext_ = 0;
  std::vector<Run> runs_;
  std::vector<UInt32> slots_;  // run + 1, 0: empty
};

bool BlockIndex::runOf(CollectionTag tag, UInt32& run) {
  if (!slots_.empty()) {
    size_t mask = slots_.size() - 1;
    for (size_t i = tagSlot(tag) & mask; slots_[i] != 0; i = (i + 1) & mask) {
      if (runs_[slots_[i] - 1].tag == tag) {
        run = slots_[i] - 1;
        return true;
      }
    }
  }
  try {
    if ((runs_.size() + 1) * 2 > slots_.size()) {
      std::vector<UInt32> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
      size_t mask = slots.size() - 1;
      for (UInt32 r = 0; r < (UInt32)runs_.size(); ++r) {
        size_t i = tagSlot(runs_[r].tag) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = r + 1;
      }
      slots_.swap(slots);
    }
    runs_.push_back(Run{tag, 0, 0, true});
  } catch (const std::bad_alloc&) {
    return false;
  }
  run = (UInt32)runs_.size() - 1;
  size_t mask = slots_.size() - 1;
  size_t i = tagSlot(tag) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = run + 1;
  return true;
}

bool BlockIndex::Begin(UInt32 count) {
  Clear();
  for (int i = 0; i < kRecent; ++i) recentRun_[i] = 0;
  recentNext_ = 0;
  keys_.reset(new (std::nothrow) UInt64[count ? count : 1]);
  entries_.reset(new (std::nothrow) Entry[count ? count : 1]);
  return keys_ && entries_;
}

bool BlockIndex::Finish(UInt32 count) {
  std::unique_ptr<UInt64[]> keys = std::move(keys_);
  UInt32 at = 0;
  for (Run& run : runs_) {
    UInt32 n = run.end;
    run.begin = at;
    run.end = at;
    at += n;
  }
  for (UInt32 i = 0; i < count; ++i) {
    Run& run = runs_[(size_t)(keys[i] >> 32)];
    SInt32 id = (SInt32)(UInt32)keys[i];
    if (run.end != run.begin && entries_[run.end - 1].id >= id) run.sorted = false;
    entries_[run.end++] = Entry{id, i};
  }
  for (Run& run : runs_) {
    Entry* first = entries_.get() + run.begin;
    Entry* last = entries_.get() + run.end;
    if (!run.sorted) {
      std::sort(first, last, [](const Entry& a, const Entry& b) { return a.id < b.id; });
      for (Entry* e = first + 1; e < last; ++e)
        if (e[-1].id == e->id) return false;  // given twice
    }
  }
  return true;
}

}  // namespace

struct OpaqueCollection {
  std::vector<Item> items;
  std::vector<char> bytes;  // every item's bytes
  size_t unused = 0;        // bytes of the buffer no item refers to (besides the headers of a block read in)
  Index index;              // (tag, id) -> position in items
  size_t hint = 0;          // position of the item a lookup tries first
  UInt32 defaultAttributes = (UInt32)kCollectionDefaultAttributes;

  // A flattened block kept as it was read (then items, bytes and index are
  // empty): its items are those of the block, its keys all different.
  Ptr block = nullptr;               // from NewPtr
  size_t blockSize = 0;
  UInt32 blockCount = 0;
  std::unique_ptr<UInt32[]> blockOffsets;  // of each item's header, in order
  BlockIndex blockIndex;             // by key
  size_t blockHint = 0;              // position of the item a lookup tries first,
  size_t blockHintOffset = 0;        // and the offset of its header
  // Where the hint was before a lookup through the index moved it (position
  // + 1, 0: none): a reader that looked ahead for one item mostly goes on
  // from there.
  size_t blockResume = 0;
  size_t blockResumeOffset = 0;

  OpaqueCollection() = default;
  OpaqueCollection(const OpaqueCollection&) = delete;
  OpaqueCollection& operator=(const OpaqueCollection&) = delete;
  ~OpaqueCollection() { dropBlock(); }

  void dropBlock() {
    DisposePtr(block);
    block = nullptr;
    blockSize = 0;
    blockCount = 0;
    blockOffsets.reset();
    blockIndex.Clear();
    blockHint = 0;
    blockHintOffset = 0;
    blockResume = 0;
    blockResumeOffset = 0;
  }

  void reindex() {
    index.clear();
    index.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) index.insert(keyOf(items[i].tag, items[i].id), i);
  }
  // Squeezes out the unused bytes once they are more than half the buffer.
  void compactIfWasteful() {
    if (unused < 4096 || unused * 2 < bytes.size()) return;
    std::vector<char> kept;
    try {
      kept.reserve(bytes.size() - unused);
    } catch (const std::bad_alloc&) {
      return;  // keep the buffer as it is
    }
    for (Item& item : items) {
      size_t at = kept.size();
      kept.insert(kept.end(), bytes.data() + item.offset, bytes.data() + item.offset + item.length);
      item.offset = at;
    }
    bytes.swap(kept);
    unused = 0;
  }
};

namespace {

constexpr UInt32 kLock = (UInt32)kCollectionLockMask;

Item* findItem(Collection c, CollectionTag tag, SInt32 id, SInt32* index = nullptr) {
  // The item after the one found last, or the one after that (a reader may
  // skip an item it does not need).
  size_t count = c->items.size();
  for (size_t at = c->hint; at < count && at < c->hint + 2; ++at) {
    Item& item = c->items[at];
    if (item.tag == tag && item.id == id) {
      c->hint = at + 1;
      if (index != nullptr) *index = (SInt32)(at + 1);
      return &item;
    }
  }
  size_t position = c->index.find(keyOf(tag, id));
  if (position == 0) return nullptr;
  c->hint = position;
  if (index != nullptr) *index = (SInt32)position;
  return &c->items[position - 1];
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

// Copies an item's bytes as GetCollectionItem documents.
OSErr readBytes(const void* bytes, UInt32 length, SInt32* itemSize, void* itemData) {
  SInt32 size = (SInt32)length;
  if (itemData != nullptr) {
    SInt32 n = size;
    if (itemSize != nullptr && *itemSize >= 0 && *itemSize < n) n = *itemSize;
    if (n > 0) std::memcpy(itemData, bytes, (size_t)n);
  }
  if (itemSize != nullptr) *itemSize = size;
  return noErr;
}

OSErr readItem(Collection c, const Item& item, SInt32* itemSize, void* itemData) {
  return readBytes(c->bytes.data() + item.offset, item.length, itemSize, itemData);
}

// Appends bytes to the buffer (which may be where they come from) and
// returns their offset.
size_t appendBytes(Collection c, const void* data, size_t length) {
  size_t at = c->bytes.size();
  if (length == 0) return at;
  const char* from = static_cast<const char*>(data);
  const char* base = c->bytes.data();
  if (from >= base && from < base + c->bytes.size()) {
    size_t source = (size_t)(from - base);
    c->bytes.resize(at + length);
    std::memmove(c->bytes.data() + at, c->bytes.data() + source, length);
  } else {
    c->bytes.insert(c->bytes.end(), from, from + length);
  }
  return at;
}

OSErr setBytes(Collection c, Item& item, SInt32 itemSize, const void* itemData) {
  if (itemSize < 0 || (itemSize > 0 && itemData == nullptr)) return paramErr;
  if (item.attributes & kLock) return collectionItemLockedErr;
  size_t length = (size_t)itemSize;
  if (length <= item.length) {
    if (length > 0) std::memmove(c->bytes.data() + item.offset, itemData, length);
    c->unused += item.length - length;
    item.length = (UInt32)length;
    return noErr;
  }
  try {
    item.offset = appendBytes(c, itemData, length);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  c->unused += item.length;
  item.length = (UInt32)length;
  c->compactIfWasteful();
  return noErr;
}

void putBE32(char* out, UInt32 v) {
  out[0] = (char)(v >> 24);
  out[1] = (char)(v >> 16);
  out[2] = (char)(v >> 8);
  out[3] = (char)v;
}

UInt32 getBE32(const UInt8* p) {
  return ((UInt32)p[0] << 24) | ((UInt32)p[1] << 16) | ((UInt32)p[2] << 8) | (UInt32)p[3];
}

// Drops the items for which `drop` is true, then rebuilds the index.
template <class Drop>
void removeItems(Collection c, Drop drop) {
  size_t kept = 0;
  for (size_t i = 0; i < c->items.size(); ++i) {
    if (drop(c->items[i])) {
      c->unused += c->items[i].length;
    } else {
      c->items[kept++] = c->items[i];
    }
  }
  c->items.resize(kept);
  c->hint = 0;
  if (c->items.empty()) {
    c->bytes.clear();
    c->unused = 0;
  }
  c->reindex();
  c->compactIfWasteful();
}

// Reads a flattened block into an empty collection, checking it as
// UnflattenCollectionFromHdl describes: the block becomes the buffer, and
// each item refers to its bytes in it. A block that fails a check leaves the
// collection empty.
OSErr adoptBlock(Collection c, const UInt8* p, size_t size, UInt32 count) {
  try {
    OpaqueCollection fresh;
    fresh.bytes.assign(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p) + size);
    fresh.items.reserve(count);
    fresh.index.reserve(count);
    size_t pos = kFlatHeaderSize;
    for (UInt32 i = 0; i < count; ++i) {
      if (size - pos < kFlatItemHeaderSize) return collectionFlattenErr;
      const UInt8* header = p + pos;
      CollectionTag tag = getBE32(header);
      SInt32 id = (SInt32)getBE32(header + 4);
      UInt32 attributes = getBE32(header + 8);
      UInt32 length = getBE32(header + 12);
      pos += kFlatItemHeaderSize;
      if (length > 0x7FFFFFFF || size - pos < length) return collectionFlattenErr;
      size_t found = fresh.index.insertOrFind(keyOf(tag, id), fresh.items.size());
      if (found != 0) {
        // A key given twice: the later bytes replace the earlier ones.
        Item& item = fresh.items[found - 1];
        fresh.unused += item.length;
        item.offset = pos;
        item.length = length;
        item.attributes = attributes;
      } else {
        fresh.items.push_back(Item{tag, id, attributes, length, pos});
      }
      pos += length;
    }
    if (pos != size) return collectionFlattenErr;
    c->items.swap(fresh.items);
    c->bytes.swap(fresh.bytes);
    std::swap(c->index, fresh.index);
    c->unused = fresh.unused;
    c->hint = 0;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

// ---- a block kept as it was read ----

inline UInt64 blockKey(const UInt8* header) { return keyOf(getBE32(header), (SInt32)getBE32(header + 4)); }

// Checks the headers of a flattened block as UnflattenCollectionFromHdl
// describes and indexes its items, as its bytes arrive: a block read a piece
// at a time is walked while each piece is still in the cache.
class BlockWalk {
 public:
  BlockWalk(const UInt8* p, size_t size) : p_(p), size_(size) {}
  // For a block of `count` items (its header checked): false when it cannot
  // be kept (err noErr) or memory ran out (memFullErr).
  bool Start(UInt32 count, OSErr& err) {
    err = noErr;
    count_ = count;
    if (size_ > 0xFFFFFFFFu) return false;  // offsets are kept in 32 bits
    offsets_.reset(new (std::nothrow) UInt32[count ? count : 1]);
    if (!offsets_ || !index_.Begin(count)) {
      err = memFullErr;
      return false;
    }
    return true;
  }
  // Walks the headers that lie in the first `available` bytes.
  void Walk(size_t available) {
    while (err_ == noErr && i_ < count_ && pos_ + kFlatItemHeaderSize <= available) {
      const UInt8* header = p_ + pos_;
      UInt32 length = getBE32(header + 12);
      if (length > 0x7FFFFFFF || size_ - pos_ - kFlatItemHeaderSize < length) {
        err_ = collectionFlattenErr;
        return;
      }
      if (!index_.Add(i_, getBE32(header), (SInt32)getBE32(header + 4))) {
        err_ = memFullErr;
        return;
      }
      offsets_[i_++] = (UInt32)pos_;
      pos_ += kFlatItemHeaderSize + length;
    }
  }
  // Once the whole block was walked: true when it can be kept; false with
  // `err` set for a block that fails a check or memory that ran out, noErr
  // for a block that gives a key twice (the collection must then take the
  // usual form).
  bool Finish(OSErr& err) {
    err = err_;
    if (err != noErr) return false;
    if (i_ < count_ || pos_ != size_) {
      err = collectionFlattenErr;
      return false;
    }
    return index_.Finish(count_);
  }
  // Makes the empty collection keep the block (data, which it takes).
  void Keep(Collection c, Ptr data);

 private:
  const UInt8* p_;
  size_t size_;
  UInt32 count_ = 0;
  UInt32 i_ = 0;
  size_t pos_ = kFlatHeaderSize;
  OSErr err_ = noErr;
  std::unique_ptr<UInt32[]> offsets_;
  BlockIndex index_;
};

void BlockWalk::Keep(Collection c, Ptr data) {
  c->block = data;
  c->blockSize = size_;
  c->blockCount = count_;
  c->blockOffsets = std::move(offsets_);
  c->blockIndex = std::move(index_);
  c->blockHint = 0;
  c->blockHintOffset = kFlatHeaderSize;
  c->blockResume = 0;
  c->blockResumeOffset = 0;
}

// Checks a flattened block and, when its keys are all different, keeps it in
// the empty collection with an index of its items: true. False otherwise, as
// BlockWalk::Finish.
bool keepBlock(Collection c, Ptr data, size_t size, UInt32 count, OSErr& err) {
  BlockWalk walk(reinterpret_cast<const UInt8*>(data), size);
  if (!walk.Start(count, err)) return false;
  walk.Walk(size);
  if (!walk.Finish(err)) return false;
  walk.Keep(c, data);
  return true;
}

const UInt8* blockSearch(Collection c, CollectionTag tag, SInt32 id);

// The header of the block's item of that key, or null; its position is
// then blockHint - 1.
inline const UInt8* blockFind(Collection c, CollectionTag tag, SInt32 id) {
  const UInt8* base = reinterpret_cast<const UInt8*>(c->block);
  // The item after the one found last, or the one after that.
  size_t offset = c->blockHintOffset;
  for (size_t at = c->blockHint; at < c->blockCount && at < c->blockHint + 2; ++at) {
    const UInt8* header = base + offset;
    offset += kFlatItemHeaderSize + getBE32(header + 12);
    if (getBE32(header) == tag && getBE32(header + 4) == (UInt32)id) {
      c->blockHint = at + 1;
      c->blockHintOffset = offset;
      return header;
    }
  }
  return blockSearch(c, tag, id);
}

// blockFind through the resume point, then the index.
__attribute__((noinline)) const UInt8* blockSearch(Collection c, CollectionTag tag, SInt32 id) {
  const UInt8* base = reinterpret_cast<const UInt8*>(c->block);
  if (c->blockResume != 0) {
    const UInt8* header = base + c->blockResumeOffset;
    if (getBE32(header) == tag && getBE32(header + 4) == (UInt32)id) {
      c->blockHint = c->blockResume;
      c->blockHintOffset = c->blockResumeOffset + kFlatItemHeaderSize + getBE32(header + 12);
      c->blockResume = 0;
      return header;
    }
  }
  SInt64 at = c->blockIndex.Find(tag, id);
  if (at < 0) return nullptr;
  if (c->blockHint < c->blockCount) {
    c->blockResume = c->blockHint + 1;
    c->blockResumeOffset = c->blockHintOffset;
  }
  const UInt8* header = base + c->blockOffsets[(size_t)at];
  c->blockHint = (size_t)at + 1;
  c->blockHintOffset = c->blockOffsets[(size_t)at] + kFlatItemHeaderSize + getBE32(header + 12);
  return header;
}

inline const UInt8* blockHeader(Collection c, size_t at) {
  return reinterpret_cast<const UInt8*>(c->block) + c->blockOffsets[at];
}

// Gives a collection that keeps a block the usual form; false (the block
// kept) when memory runs out.
bool usualForm(Collection c) {
  if (c->block == nullptr) return true;
  const UInt8* p = reinterpret_cast<const UInt8*>(c->block);
  if (adoptBlock(c, p, c->blockSize, c->blockCount) != noErr) return false;
  c->dropBlock();
  return true;
}

// Reads a block into an empty collection: kept as it is when it can be, else
// in the usual form (then disposed of). Takes the block.
OSErr readBlockIntoEmpty(Collection c, Ptr data, size_t size, UInt32 count) {
  OSErr err = noErr;
  if (keepBlock(c, data, size, count, err)) return noErr;
  if (err == noErr) err = adoptBlock(c, reinterpret_cast<const UInt8*>(data), size, count);
  DisposePtr(data);
  return err;
}

// The header checks of a flattened block; false for a block that cannot be
// one. Its item count in `count`.
bool plausibleBlock(const UInt8* p, size_t size, UInt32& count) {
  if (size < kFlatHeaderSize || getBE32(p) != kFlatMagic || getBE32(p + 4) != kFlatVersion) return false;
  count = getBE32(p + 8);
  // Each item needs at least its header: a count that cannot fit is corrupt.
  return (size - kFlatHeaderSize) / kFlatItemHeaderSize >= count;
}

bool isEmpty(Collection c) { return c->block == nullptr && c->items.empty(); }

// The flattened form of a collection that keeps a block: the block itself,
// less the items not to be kept.
OSErr flattenBlock(Collection c, Handle flattened) {
  const UInt8* p = reinterpret_cast<const UInt8*>(c->block);
  UInt32 count = 0;
  size_t total = kFlatHeaderSize;
  for (size_t pos = kFlatHeaderSize; pos < c->blockSize;) {
    UInt32 length = getBE32(p + pos + 12);
    if (getBE32(p + pos + 8) & (UInt32)kCollectionPersistenceMask) {
      ++count;
      total += kFlatItemHeaderSize + length;
    }
    pos += kFlatItemHeaderSize + length;
  }
  SetHandleSize(flattened, (Size)total);
  OSErr err = MemError();
  if (err != noErr) return err;
  char* out = *flattened;
  if (count == c->blockCount) {
    std::memcpy(out, p, total);
    return noErr;
  }
  std::memcpy(out, p, kFlatHeaderSize);
  putBE32(out + 8, count);
  out += kFlatHeaderSize;
  for (size_t pos = kFlatHeaderSize; pos < c->blockSize;) {
    size_t length = kFlatItemHeaderSize + getBE32(p + pos + 12);
    if (getBE32(p + pos + 8) & (UInt32)kCollectionPersistenceMask) {
      std::memcpy(out, p + pos, length);
      out += length;
    }
    pos += length;
  }
  return noErr;
}

OSErr mergeBlock(Collection c, const UInt8* p, size_t size, UInt32 count);

}  // namespace

extern "C" {

Collection NewCollection(void) { return new (std::nothrow) OpaqueCollection(); }

void DisposeCollection(Collection c) { delete c; }

Collection CopyCollection(Collection srcCollection, Collection dstCollection) {
  if (srcCollection == nullptr || dstCollection == nullptr) return nullptr;
  if (srcCollection == dstCollection) return dstCollection;
  if (!usualForm(srcCollection)) return nullptr;
  try {
    std::vector<Item> items = srcCollection->items;
    std::vector<char> bytes = srcCollection->bytes;
    Index index = srcCollection->index;
    dstCollection->items.swap(items);
    dstCollection->bytes.swap(bytes);
    std::swap(dstCollection->index, index);
    dstCollection->unused = srcCollection->unused;
    dstCollection->hint = 0;
    dstCollection->dropBlock();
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
  if (c == nullptr) return;
  c->dropBlock();
  c->items.clear();
  c->bytes.clear();
  c->unused = 0;
  c->index.clear();
  c->hint = 0;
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
  if (!usualForm(c)) return memFullErr;
  if (Item* existing = findItem(c, tag, id)) return setBytes(c, *existing, itemSize, itemData);
  size_t bytesBefore = c->bytes.size();
  try {
    c->index.reserve(c->items.size() + 1);
    size_t offset = appendBytes(c, itemData, (size_t)itemSize);
    c->items.push_back(Item{tag, id, c->defaultAttributes, (UInt32)itemSize, offset});
    c->index.insert(keyOf(tag, id), c->items.size() - 1);
  } catch (const std::bad_alloc&) {
    c->bytes.resize(bytesBefore);
    return memFullErr;
  }
  return noErr;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize, void* itemData) {
  if (c == nullptr) return paramErr;
  if (c->block != nullptr) {
    const UInt8* header = blockFind(c, tag, id);
    if (header == nullptr) return collectionItemNotFoundErr;
    return readBytes(header + kFlatItemHeaderSize, getBE32(header + 12), itemSize, itemData);
  }
  Item* item = findItem(c, tag, id);
  if (item == nullptr) return collectionItemNotFoundErr;
  return readItem(c, *item, itemSize, itemData);
}

OSErr GetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                             const void** itemData) {
  if (c == nullptr) return paramErr;
  if (c->block != nullptr) {
    const UInt8* header = blockFind(c, tag, id);
    if (header == nullptr) return collectionItemNotFoundErr;
    if (itemSize != nullptr) *itemSize = (SInt32)getBE32(header + 12);
    if (itemData != nullptr) *itemData = header + kFlatItemHeaderSize;
    return noErr;
  }
  Item* item = findItem(c, tag, id);
  if (item == nullptr) return collectionItemNotFoundErr;
  if (itemSize != nullptr) *itemSize = (SInt32)item->length;
  if (itemData != nullptr) *itemData = c->bytes.data() + item->offset;
  return noErr;
}

OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  SInt32 index = 0;
  Item* item = findItem(c, tag, id, &index);
  if (item == nullptr) return collectionItemNotFoundErr;
  return RemoveIndexedCollectionItem(c, index);
}

OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32 whichAttributes,
                            SInt32 newAttributes) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  SInt32 index = 0;
  if (findItem(c, tag, id, &index) == nullptr) return collectionItemNotFoundErr;
  return SetIndexedCollectionItemInfo(c, index, whichAttributes, newAttributes);
}

OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index, SInt32* itemSize,
                            SInt32* attributes) {
  if (c == nullptr) return paramErr;
  if (c->block != nullptr) {
    const UInt8* header = blockFind(c, tag, id);
    if (header == nullptr) return collectionItemNotFoundErr;
    if (index != nullptr) *index = (SInt32)c->blockHint;
    if (itemSize != nullptr) *itemSize = (SInt32)getBE32(header + 12);
    if (attributes != nullptr) *attributes = (SInt32)getBE32(header + 8);
    return noErr;
  }
  SInt32 i = 0;
  Item* item = findItem(c, tag, id, &i);
  if (item == nullptr) return collectionItemNotFoundErr;
  if (index != nullptr) *index = i;
  if (itemSize != nullptr) *itemSize = (SInt32)item->length;
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize, const void* itemData) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  return setBytes(c, *item, itemSize, itemData);
}

OSErr GetIndexedCollectionItem(Collection c, SInt32 index, SInt32* itemSize, void* itemData) {
  if (c == nullptr) return paramErr;
  if (c->block != nullptr) {
    if (index < 1 || (UInt32)index > c->blockCount) return collectionIndexRangeErr;
    const UInt8* header = blockHeader(c, (size_t)index - 1);
    return readBytes(header + kFlatItemHeaderSize, getBE32(header + 12), itemSize, itemData);
  }
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  return readItem(c, *item, itemSize, itemData);
}

OSErr RemoveIndexedCollectionItem(Collection c, SInt32 index) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  if (item->attributes & kLock) return collectionItemLockedErr;
  size_t at = (size_t)index - 1;
  removeItems(c, [&, i = (size_t)0](const Item&) mutable { return i++ == at; });
  return noErr;
}

OSErr SetIndexedCollectionItemInfo(Collection c, SInt32 index, SInt32 whichAttributes, SInt32 newAttributes) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  item->attributes = (item->attributes & ~(UInt32)whichAttributes) |
                     ((UInt32)newAttributes & (UInt32)whichAttributes);
  return noErr;
}

OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag, SInt32* id, SInt32* itemSize,
                                   SInt32* attributes) {
  if (c == nullptr) return paramErr;
  if (c->block != nullptr) {
    if (index < 1 || (UInt32)index > c->blockCount) return collectionIndexRangeErr;
    const UInt8* header = blockHeader(c, (size_t)index - 1);
    if (tag != nullptr) *tag = getBE32(header);
    if (id != nullptr) *id = (SInt32)getBE32(header + 4);
    if (itemSize != nullptr) *itemSize = (SInt32)getBE32(header + 12);
    if (attributes != nullptr) *attributes = (SInt32)getBE32(header + 8);
    return noErr;
  }
  Item* item = itemAt(c, index);
  if (item == nullptr) return collectionIndexRangeErr;
  if (tag != nullptr) *tag = item->tag;
  if (id != nullptr) *id = item->id;
  if (itemSize != nullptr) *itemSize = (SInt32)item->length;
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

SInt32 CountCollectionItems(Collection c) {
  if (c == nullptr) return 0;
  return c->block != nullptr ? (SInt32)c->blockCount : (SInt32)c->items.size();
}

SInt32 CountCollectionTags(Collection c) {
  if (c == nullptr || !usualForm(c)) return 0;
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
  if (!usualForm(c)) return memFullErr;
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
  if (c == nullptr || !usualForm(c)) return 0;
  SInt32 n = 0;
  for (const Item& item : c->items) n += item.tag == tag ? 1 : 0;
  return n;
}

OSErr GetTaggedCollectionItem(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* itemSize,
                              void* itemData) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  Item* item = taggedItem(c, tag, whichItem, nullptr);
  if (item == nullptr) return collectionIndexRangeErr;
  return readItem(c, *item, itemSize, itemData);
}

OSErr GetTaggedCollectionItemInfo(Collection c, CollectionTag tag, SInt32 whichItem, SInt32* id, SInt32* index,
                                  SInt32* itemSize, SInt32* attributes) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  SInt32 i = 0;
  Item* item = taggedItem(c, tag, whichItem, &i);
  if (item == nullptr) return collectionIndexRangeErr;
  if (id != nullptr) *id = item->id;
  if (index != nullptr) *index = i;
  if (itemSize != nullptr) *itemSize = (SInt32)item->length;
  if (attributes != nullptr) *attributes = (SInt32)item->attributes;
  return noErr;
}

OSErr PurgeCollection(Collection c, SInt32 whichAttributes, SInt32 matchingAttributes) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  UInt32 which = (UInt32)whichAttributes;
  UInt32 match = (UInt32)matchingAttributes & which;
  removeItems(c, [&](const Item& item) { return (item.attributes & which) == match && !(item.attributes & kLock); });
  return noErr;
}

OSErr PurgeCollectionTag(Collection c, CollectionTag tag) {
  if (c == nullptr) return paramErr;
  if (!usualForm(c)) return memFullErr;
  removeItems(c, [&](const Item& item) { return item.tag == tag && !(item.attributes & kLock); });
  return noErr;
}

OSErr FlattenCollectionToHdl(Collection c, Handle flattened) {
  if (c == nullptr) return paramErr;
  if (flattened == nullptr) return nilHandleErr;
  if (c->block != nullptr) return flattenBlock(c, flattened);
  UInt32 count = 0;
  size_t total = kFlatHeaderSize;
  for (const Item& item : c->items) {
    if (!(item.attributes & (UInt32)kCollectionPersistenceMask)) continue;
    ++count;
    total += kFlatItemHeaderSize + item.length;
  }
  SetHandleSize(flattened, (Size)total);
  OSErr err = MemError();
  if (err != noErr) return err;
  char* out = *flattened;
  putBE32(out, kFlatMagic);
  putBE32(out + 4, kFlatVersion);
  putBE32(out + 8, count);
  out += kFlatHeaderSize;
  const char* bytes = c->bytes.data();
  for (const Item& item : c->items) {
    if (!(item.attributes & (UInt32)kCollectionPersistenceMask)) continue;
    putBE32(out, item.tag);
    putBE32(out + 4, (UInt32)item.id);
    putBE32(out + 8, item.attributes);
    putBE32(out + 12, item.length);
    out += kFlatItemHeaderSize;
    if (item.length > 0) std::memcpy(out, bytes + item.offset, item.length);
    out += item.length;
  }
  return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) {
  if (c == nullptr) return paramErr;
  if (flattened == nullptr) return nilHandleErr;
  Size total = GetHandleSize(flattened);
  if (MemError() != noErr) return MemError();
  const UInt8* p = reinterpret_cast<const UInt8*>(*flattened);
  size_t size = (size_t)total;
  UInt32 count = 0;
  if (!plausibleBlock(p, size, count)) return collectionFlattenErr;
  if (isEmpty(c)) {
    Ptr copy = NewPtr(total);
    if (copy == nullptr) return memFullErr;
    std::memcpy(copy, p, size);
    return readBlockIntoEmpty(c, copy, size, count);
  }
  return mergeBlock(c, p, size, count);
}

OSErr ZKIUnflattenCollectionFromPtr(Collection c, Ptr* flattened) {
  Ptr block = flattened != nullptr ? *flattened : nullptr;
  if (flattened != nullptr) *flattened = nullptr;
  if (c == nullptr || block == nullptr) {
    DisposePtr(block);
    return paramErr;
  }
  size_t size = (size_t)GetPtrSize(block);
  UInt32 count = 0;
  if (!plausibleBlock(reinterpret_cast<const UInt8*>(block), size, count)) {
    DisposePtr(block);
    return collectionFlattenErr;
  }
  if (isEmpty(c)) return readBlockIntoEmpty(c, block, size, count);
  OSErr err = mergeBlock(c, reinterpret_cast<const UInt8*>(block), size, count);
  DisposePtr(block);
  return err;
}

OSErr ZKIUnflattenCollectionFromProc(Collection c, Size total, ZKIFlattenedReadProc read, void* refCon) {
  if (c == nullptr || read == nullptr || total < 0) return paramErr;
  Ptr block = NewPtr(total);
  if (block == nullptr) return memFullErr;
  const UInt8* p = reinterpret_cast<const UInt8*>(block);
  size_t size = (size_t)total;
  constexpr size_t kPiece = 64 * 1024;
  BlockWalk walk(p, size);
  UInt32 count = 0;
  bool started = false;
  bool walking = false;
  for (size_t done = 0; done < size;) {
    size_t n = size - done < kPiece ? size - done : kPiece;
    OSErr err = read(block + done, (Size)n, refCon);
    if (err != noErr) {
      DisposePtr(block);
      return err;
    }
    done += n;
    if (!started && done >= kFlatHeaderSize) {
      started = true;
      walking = isEmpty(c) && plausibleBlock(p, size, count) && walk.Start(count, err);
    }
    if (walking) walk.Walk(done);
  }
  if (!walking) return ZKIUnflattenCollectionFromPtr(c, &block);
  OSErr err = noErr;
  if (walk.Finish(err)) {
    walk.Keep(c, block);
    return noErr;
  }
  if (err == noErr) err = adoptBlock(c, p, size, count);
  DisposePtr(block);
  return err;
}

}  // extern "C"

namespace {

// Adds a block's items to a collection that has items.
OSErr mergeBlock(Collection c, const UInt8* p, size_t size, UInt32 count) {
  if (!usualForm(c)) return memFullErr;
  // Check the whole block, and that no item would replace a locked one,
  // before anything changes.
  size_t pos = kFlatHeaderSize;
  size_t dataBytes = 0;
  for (UInt32 i = 0; i < count; ++i) {
    if (size - pos < kFlatItemHeaderSize) return collectionFlattenErr;
    UInt32 length = getBE32(p + pos + 12);
    pos += kFlatItemHeaderSize;
    if (length > 0x7FFFFFFF || size - pos < length) return collectionFlattenErr;
    pos += length;
    dataBytes += length;
  }
  if (pos != size) return collectionFlattenErr;
  if (!c->items.empty()) {
    pos = kFlatHeaderSize;
    for (UInt32 i = 0; i < count; ++i) {
      Item* existing = findItem(c, getBE32(p + pos), (SInt32)getBE32(p + pos + 4));
      if (existing != nullptr && (existing->attributes & kLock)) return collectionItemLockedErr;
      pos += kFlatItemHeaderSize + getBE32(p + pos + 12);
    }
  }

  try {
    // Merge into a copy, then swap it in, so that a failed allocation also
    // leaves the collection as it was. Merged bytes always go to the end of
    // the buffer; replaced ones are counted as unused.
    OpaqueCollection merged;
    if (!c->items.empty()) {
      merged.items = c->items;
      merged.index = c->index;
      merged.unused = c->unused;
    }
    merged.items.reserve(merged.items.size() + count);
    merged.index.reserve(merged.items.size() + count);
    merged.bytes.reserve(c->bytes.size() + dataBytes);
    if (!c->items.empty()) merged.bytes = c->bytes;
    pos = kFlatHeaderSize;
    for (UInt32 i = 0; i < count; ++i) {
      CollectionTag tag = getBE32(p + pos);
      SInt32 id = (SInt32)getBE32(p + pos + 4);
      UInt32 attributes = getBE32(p + pos + 8);
      UInt32 length = getBE32(p + pos + 12);
      pos += kFlatItemHeaderSize;
      size_t offset = merged.bytes.size();
      merged.bytes.insert(merged.bytes.end(), reinterpret_cast<const char*>(p + pos),
                          reinterpret_cast<const char*>(p + pos + length));
      pos += length;
      UInt64 key = keyOf(tag, id);
      size_t found = merged.index.find(key);
      if (found != 0) {
        Item& item = merged.items[found - 1];
        merged.unused += item.length;
        item.offset = offset;
        item.length = length;
        item.attributes = attributes;
      } else {
        merged.index.insert(key, merged.items.size());
        merged.items.push_back(Item{tag, id, attributes, length, offset});
      }
    }
    merged.compactIfWasteful();
    c->items.swap(merged.items);
    c->bytes.swap(merged.bytes);
    std::swap(c->index, merged.index);
    c->unused = merged.unused;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // namespace
