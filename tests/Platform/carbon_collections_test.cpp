// Collection Manager: the ordered store and its flattened form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CarbonCore/Collections.h"
#include "CarbonCore/MacMemory.h"

namespace {

// Two tags used by most tests; kFlag also keys the item that must survive a failed merge.
constexpr CollectionTag kName = ZKI_FOURCC('P', 'r', 'N', 'm');
constexpr CollectionTag kFlag = ZKI_FOURCC('L', 'c', 'C', 'F');

// Each test gets a fresh collection c, which the destructor disposes of.
struct CarbonCollections : testing::Test {
  Collection c = NewCollection();
  ~CarbonCollections() override { DisposeCollection(c); }

  // Asks first with a null buffer to learn the size, then reads into a string of that size; any
  // error on the first call gives "<missing>", so absent keys compare like values.
  std::string get(Collection from, CollectionTag tag, SInt32 id) {
    SInt32 size = 0;
    if (GetCollectionItem(from, tag, id, &size, nullptr) != noErr) return "<missing>";
    std::string out((size_t)size, '\0');
    EXPECT_EQ(GetCollectionItem(from, tag, id, &size, &out[0]), noErr);
    return out;
  }

  // Flattens into a handle that starts empty and is grown by the call, then copies its bytes out
  // and disposes of the handle.
  std::vector<UInt8> flatten(Collection from) {
    Handle h = NewHandle(0);
    EXPECT_EQ(FlattenCollectionToHdl(from, h), noErr);
    std::vector<UInt8> bytes(*h, *h + GetHandleSize(h));
    DisposeHandle(h);
    return bytes;
  }

  // Copies the bytes into a new handle, which is disposed of here after the merge, whatever its
  // result.
  OSErr unflatten(Collection into, const std::vector<UInt8>& bytes) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, (long)bytes.size()), noErr);
    OSErr err = UnflattenCollectionFromHdl(into, h);
    DisposeHandle(h);
    return err;
  }
};

TEST_F(CarbonCollections, AddReplaceGetAndOrder) {
  ASSERT_EQ(AddCollectionItem(c, kName, 5001, 5, "Alpha"), noErr);
  ASSERT_EQ(AddCollectionItem(c, kFlag, 5001, 1, "\1"), noErr);
  ASSERT_EQ(AddCollectionItem(c, kName, 5002, 4, "Beta"), noErr);
  // Same key: the bytes are replaced and the item keeps its first place, so the count stays 3 and
  // 5001 remains at index 1.
  ASSERT_EQ(AddCollectionItem(c, kName, 5001, 7, "Alpha 2"), noErr);  // replaces in place
  EXPECT_EQ(CountCollectionItems(c), 3);
  EXPECT_EQ(CountTaggedCollectionItems(c, kName), 2);
  EXPECT_EQ(get(c, kName, 5001), "Alpha 2");

  SInt32 index = 0, size = 0;
  ASSERT_EQ(GetCollectionItemInfo(c, kName, 5001, &index, &size, nullptr), noErr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(size, 7);
  CollectionTag tag = 0;
  SInt32 id = 0;
  // Indexes run from 1 to the count in order of first addition: kName 5001, kFlag 5001, kName
  // 5002, so index 3 is kName 5002, and 0 and 4 are out of range.
  ASSERT_EQ(GetIndexedCollectionItemInfo(c, 3, &tag, &id, &size, nullptr), noErr);
  EXPECT_EQ(tag, kName);
  EXPECT_EQ(id, 5002);
  EXPECT_EQ(GetIndexedCollectionItemInfo(c, 4, &tag, &id, &size, nullptr), collectionIndexRangeErr);
  EXPECT_EQ(GetIndexedCollectionItem(c, 0, &size, nullptr), collectionIndexRangeErr);
  char buf[8] = {};
  size = 8;
  // The tagged index counts only items of that tag, so the second kName item is "Beta".
  ASSERT_EQ(GetTaggedCollectionItem(c, kName, 2, &size, buf), noErr);
  EXPECT_EQ(std::string(buf, (size_t)size), "Beta");

  // A buffer smaller than the item takes only what fits; the size tells all.
  char small[3] = {};
  size = 3;
  ASSERT_EQ(GetCollectionItem(c, kName, 5001, &size, small), noErr);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(std::string(small, 3), "Alp");

  EXPECT_EQ(GetCollectionItem(c, kName, 9999, &size, nullptr), collectionItemNotFoundErr);
  EXPECT_EQ(RemoveCollectionItem(c, kName, 9999), collectionItemNotFoundErr);
  ASSERT_EQ(RemoveCollectionItem(c, kName, 5001), noErr);
  EXPECT_EQ(CountCollectionItems(c), 2);
  ASSERT_EQ(AddCollectionItem(c, kName, 7, 0, nullptr), noErr);  // empty items are allowed
  EXPECT_EQ(get(c, kName, 7), "");
}

TEST_F(CarbonCollections, LockedItemsResistChange) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 3, "old"), noErr);
  ASSERT_EQ(SetCollectionItemInfo(c, kName, 1, kCollectionLockMask, kCollectionLockMask), noErr);
  EXPECT_EQ(AddCollectionItem(c, kName, 1, 3, "new"), collectionItemLockedErr);
  EXPECT_EQ(RemoveCollectionItem(c, kName, 1), collectionItemLockedErr);
  EXPECT_EQ(get(c, kName, 1), "old");
  ASSERT_EQ(SetCollectionItemInfo(c, kName, 1, kCollectionLockMask, 0), noErr);
  EXPECT_EQ(AddCollectionItem(c, kName, 1, 3, "new"), noErr);
}

TEST_F(CarbonCollections, FlattenRoundTripMergesIntoExistingItems) {
  const SInt32 pages = 3;
  ASSERT_EQ(AddCollectionItem(c, 3000, 3002, 4, &pages), noErr);
  ASSERT_EQ(AddCollectionItem(c, kName, 5001, 5, "Alpha"), noErr);
  // An item with a negative id and no data.
  ASSERT_EQ(AddCollectionItem(c, kName, -1, 0, nullptr), noErr);
  std::vector<UInt8> bytes = flatten(c);
  // Documented layout: magic, version, count, then the first item's header.
  ASSERT_GE(bytes.size(), 12u + 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ZKCo");
  // Version and count are big-endian 32-bit fields, so only their last bytes are set here: version
  // 1 and three items.
  EXPECT_EQ(bytes[7], 1);
  EXPECT_EQ(bytes[11], 3);
  EXPECT_EQ(bytes[12 + 2], 0x0B);  // tag 3000 = 0x00000BB8, big-endian
  EXPECT_EQ(bytes[12 + 3], 0xB8);

  Collection other = NewCollection();
  ASSERT_EQ(AddCollectionItem(other, kName, 5001, 3, "old"), noErr);
  ASSERT_EQ(AddCollectionItem(other, kFlag, 1, 1, "k"), noErr);
  // The merge replaces the key both collections share, keeps the key only the target has and adds
  // the other two, giving 4.
  ASSERT_EQ(unflatten(other, bytes), noErr);
  EXPECT_EQ(CountCollectionItems(other), 4);
  EXPECT_EQ(get(other, kName, 5001), "Alpha");  // replaced
  EXPECT_EQ(get(other, kFlag, 1), "k");          // kept
  EXPECT_EQ(get(other, kName, -1), "");
  SInt32 readBack = 0, size = 4;
  ASSERT_EQ(GetCollectionItem(other, 3000, 3002, &size, &readBack), noErr);
  EXPECT_EQ(readBack, 3);  // numbers travel in the writer's byte order
  DisposeCollection(other);
}

TEST_F(CarbonCollections, MalformedBlocksMergeNothing) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 5, "Alpha"), noErr);
  ASSERT_EQ(AddCollectionItem(c, kName, 2, 4, "Beta"), noErr);
  const std::vector<UInt8> good = flatten(c);

  std::vector<std::pair<std::string, std::vector<UInt8>>> bad;
  // Every proper prefix of the good block, from empty to one byte short.
  for (size_t n = 0; n < good.size(); ++n) {
    bad.emplace_back("truncated to " + std::to_string(n), std::vector<UInt8>(good.begin(), good.begin() + n));
  }
  // Each variant below changes one field of the good block: the 12-byte header holds magic,
  // version and count, and each item starts with a 16-byte header of tag, id, attributes and
  // length.
  std::vector<UInt8> v = good;
  v[0] ^= 0xFF;
  bad.emplace_back("bad magic", v);
  v = good;
  v[7] = 2;
  bad.emplace_back("unknown version", v);
  v = good;
  // The block holds two items, so a count of 3 runs past them.
  v[11] = 3;
  bad.emplace_back("count beyond the items", v);
  v = good;
  // The top byte of the count, making it at least 0xFF000000.
  v[8] = 0xFF;
  bad.emplace_back("huge count", v);
  v = good;
  // The top byte of the first item's length at offset 24, making it at least 0x7F000000 bytes.
  v[12 + 12] = 0x7F;  // first item's length
  bad.emplace_back("length past the end", v);
  v = good;
  v[12 + 12] = 0xFF;
  bad.emplace_back("negative-looking length", v);
  v = good;
  v.push_back(0);
  bad.emplace_back("trailing byte", v);

  // Each bad block must fail with the flatten error and leave the target exactly as it was,
  // whether it held an item or was empty.
  for (const auto& entry : bad) {
    SCOPED_TRACE(entry.first);
    Collection target = NewCollection();
    ASSERT_EQ(AddCollectionItem(target, kFlag, 9, 1, "x"), noErr);
    EXPECT_EQ(unflatten(target, entry.second), collectionFlattenErr);
    EXPECT_EQ(CountCollectionItems(target), 1);
    EXPECT_EQ(get(target, kFlag, 9), "x");
    DisposeCollection(target);
    // An empty collection takes a good block as it is: a bad one leaves it
    // empty.
    Collection empty = NewCollection();
    EXPECT_EQ(unflatten(empty, entry.second), collectionFlattenErr);
    EXPECT_EQ(CountCollectionItems(empty), 0);
    EXPECT_EQ(get(empty, kName, 1), "<missing>");
    DisposeCollection(empty);
  }
}

TEST_F(CarbonCollections, BlockReadIntoAnEmptyCollectionBehavesAsItsItems) {
  // Blocks written by hand. An empty collection keeps a block as it is while
  // nothing changes it; one that gives a key twice (the later bytes win, the
  // place is the first one's) takes the usual form at once. Both must behave
  // the same.
  auto block = [](std::vector<std::pair<SInt32, std::string>> items, UInt32 lastAttributes) {
    // Builds a block by hand in the flattened layout: a positive id goes under kName and a
    // negative one under kFlag with its absolute value; every item but the last gets the default
    // attributes, the last gets lastAttributes.
    std::vector<UInt8> out = {'Z', 'K', 'C', 'o', 0, 0, 0, 1, 0, 0, 0, (UInt8)items.size()};
    for (size_t i = 0; i < items.size(); ++i) {
      CollectionTag tag = items[i].first < 0 ? kFlag : kName;
      UInt32 attributes = i + 1 == items.size() ? lastAttributes : (UInt32)kCollectionDefaultAttributes;
      const std::string& bytes = items[i].second;
      for (UInt32 v : {(UInt32)tag, (UInt32)std::abs(items[i].first), attributes, (UInt32)bytes.size()})
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back((UInt8)(v >> shift));
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  };
  // Attributes of 0 leave the persistence bit clear, so the last item is dropped when the block is
  // flattened again.
  const UInt32 notKept = 0;
  // In the second case kName 1 appears twice; the later "first" wins in the earlier place, so both
  // cases end with the same four keys in the same order.
  const struct {
    const char* what;
    std::vector<UInt8> bytes;
  } cases[] = {
      {"kept as it is", block({{1, "first"}, {2, ""}, {-1, "flag"}, {8, "temporary"}}, notKept)},
      {"a key twice", block({{1, "earlier"}, {2, ""}, {-1, "flag"}, {1, "first"}, {8, "temporary"}}, notKept)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collection read = NewCollection();
    ASSERT_EQ(unflatten(read, c.bytes), noErr);
    // Four distinct keys in both cases: kName 1, kName 2, kFlag 1 and kName 8.
    ASSERT_EQ(CountCollectionItems(read), 4);
    // Lookups in any order, and of keys that are not there.
    EXPECT_EQ(get(read, kFlag, 1), "flag");
    EXPECT_EQ(get(read, kName, 1), "first");
    EXPECT_EQ(get(read, kName, 3), "<missing>");
    EXPECT_EQ(get(read, kName, 2), "");
    EXPECT_EQ(get(read, kFlag, 2), "<missing>");
    SInt32 size = 0, attributes = 0;
    // The last item, "temporary", is nine bytes long and keeps the attributes it was given.
    ASSERT_EQ(GetCollectionItemInfo(read, kName, 8, nullptr, &size, &attributes), noErr);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(attributes, (SInt32)notKept);
    // Flattened again: without the item that is not to be kept.
    Collection again = NewCollection();
    ASSERT_EQ(unflatten(again, flatten(read)), noErr);
    EXPECT_EQ(CountCollectionItems(again), 3);
    EXPECT_EQ(get(again, kName, 8), "<missing>");
    DisposeCollection(again);

    // By position: in the order of the block.
    CollectionTag tag = 0;
    SInt32 id = 0, index = 0;
    // Block order puts kName 1 first and kFlag 1 third.
    ASSERT_EQ(GetIndexedCollectionItemInfo(read, 3, &tag, &id, nullptr, nullptr), noErr);
    EXPECT_EQ(tag, kFlag);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(GetCollectionItemInfo(read, kName, 1, &index, nullptr, nullptr), noErr);
    EXPECT_EQ(index, 1);

    // The items change as any others: in place, moved, added, removed, and
    // squeezed together once most of the buffer is unused.
    ASSERT_EQ(AddCollectionItem(read, kName, 1, 2, "F2"), noErr);
    ASSERT_EQ(AddCollectionItem(read, kFlag, 1, 13, "a longer flag"), noErr);
    ASSERT_EQ(AddCollectionItem(read, kFlag, 7, 3, "new"), noErr);
    ASSERT_EQ(RemoveCollectionItem(read, kName, 2), noErr);
    std::string big(6000, 'b');
    // Grows item 9 to 7000, 8000, 9000 and then 10000 bytes; the first character changes each
    // round so every value differs, and each replaced copy leaves unused room behind.
    for (int round = 0; round < 4; ++round) {
      big[0] = (char)('0' + round);
      big.append(1000, 'b');
      ASSERT_EQ(AddCollectionItem(read, kName, 9, (SInt32)big.size(), big.data()), noErr);
    }
    EXPECT_EQ(get(read, kName, 1), "F2");
    EXPECT_EQ(get(read, kFlag, 1), "a longer flag");
    EXPECT_EQ(get(read, kFlag, 7), "new");
    EXPECT_EQ(get(read, kName, 2), "<missing>");
    EXPECT_EQ(get(read, kName, 9), big);
    // Five: kName 1, kFlag 1, kName 8, kFlag 7 and kName 9, with kName 2 removed.
    EXPECT_EQ(CountCollectionItems(read), 5);
    DisposeCollection(read);
  }
}

TEST_F(CarbonCollections, ABlockInAPointerIsTaken) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 5, "Alpha"), noErr);
  const std::vector<UInt8> good = flatten(c);
  std::vector<UInt8> bad = good;
  bad.push_back(0);
  // Copies the bytes into a new pointer block, which the call takes over.
  auto pointer = [](const std::vector<UInt8>& bytes) {
    Ptr p = NewPtr((Size)bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
  };
  // Each case gives the block, whether the target starts empty or with one kFlag item, the result
  // expected and the item count afterwards.
  const struct {
    const char* what;
    const std::vector<UInt8>& bytes;
    bool intoEmpty;
    OSErr result;
    SInt32 count;
  } cases[] = {
      {"kept by an empty collection", good, true, noErr, 1},
      {"merged into items", good, false, noErr, 2},
      {"refused", bad, true, collectionFlattenErr, 0},
      {"refused by items", bad, false, collectionFlattenErr, 1},
  };
  // Every block is disposed of by the collection (ASan sees the rest).
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Collection target = NewCollection();
    if (!k.intoEmpty) {
      ASSERT_EQ(AddCollectionItem(target, kFlag, 9, 1, "x"), noErr);
    }
    Ptr p = pointer(k.bytes);
    // The call takes the block on every path and sets the caller's pointer to null, even when it
    // fails.
    EXPECT_EQ(ZKIUnflattenCollectionFromPtr(target, &p), k.result);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CountCollectionItems(target), k.count);
    EXPECT_EQ(get(target, kName, 1), k.result == noErr ? "Alpha" : "<missing>");
    DisposeCollection(target);
  }
  Ptr p = pointer(good);
  // A null collection is refused, yet the block is still taken; a null pointer to the block is
  // refused as well.
  EXPECT_EQ(ZKIUnflattenCollectionFromPtr(nullptr, &p), paramErr);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ZKIUnflattenCollectionFromPtr(c, nullptr), paramErr);
}

// A large block read a piece at a time: items, headers and runs of one tag
// cut by the pieces, ids of a tag out of order, lookups in any order.
TEST_F(CarbonCollections, ABlockReadInPiecesIsCheckedAndIndexedAsAWhole) {
  constexpr CollectionTag kTags[] = {kName, kFlag, ZKI_FOURCC('K', 'y', 'W', 'd'), ZKI_FOURCC('P', 'C', 'I', 'S')};
  constexpr SInt32 kPerTag = 6000;
  std::vector<std::string> values;
  for (SInt32 i = 0; i < kPerTag; ++i) {
    for (int t = 0; t < 4; ++t) {
      // Ids rising for every tag but the first, whose ids come scrambled.
      SInt32 id = t == 0 ? (SInt32)((i * 7919) % kPerTag) - 3000 : i;
      // Value lengths vary: the number i*4+t followed by 0 to 40 'v's.
      std::string value(std::to_string(i * 4 + t) + std::string((size_t)(i * 3 + t) % 41, 'v'));
      ASSERT_EQ(AddCollectionItem(c, kTags[t], id, (SInt32)value.size(), value.data()), noErr);
    }
  }
  const std::vector<UInt8> good = flatten(c);
  // Over 256 KiB of flattened data, so the reader below needs many pieces.
  ASSERT_GT(good.size(), (size_t)4 * 65536);

  // Reading state for the pieces callback: where the next piece starts, how many calls were made
  // and which call should fail.
  struct Source {
    const std::vector<UInt8>* bytes;
    size_t at = 0;
    int calls = 0;
    int failAt = 0;  // the call that fails, or 0
  };
  // Returns ioErr on call number failAt, eofErr when fewer bytes remain than asked for, and
  // otherwise copies the next length bytes and moves on.
  auto pieces = [](void* buffer, Size length, void* refCon) -> OSErr {
    Source* source = static_cast<Source*>(refCon);
    if (++source->calls == source->failAt) return ioErr;
    if (source->bytes->size() - source->at < (size_t)length) return eofErr;
    std::memcpy(buffer, source->bytes->data() + source->at, (size_t)length);
    source->at += (size_t)length;
    return noErr;
  };
  // The items of c, at their positions after `before` items.
  auto same = [&](Collection got, SInt32 before) {
    // Checks values by key from the last item of c to the first, then positions both ways, then
    // keys outside every id range: -3001 lies below kName's lowest id, and 6000 and above lie past
    // the other tags' 0 to 5999.
    ASSERT_EQ(CountCollectionItems(got), before + CountCollectionItems(c));
    // Every key from the last to the first, then by position in order.
    for (SInt32 index = CountCollectionItems(c); index >= 1; --index) {
      CollectionTag tag = 0;
      SInt32 id = 0;
      ASSERT_EQ(GetIndexedCollectionItemInfo(c, index, &tag, &id, nullptr, nullptr), noErr);
      ASSERT_EQ(get(got, tag, id), get(c, tag, id)) << index;
    }
    for (SInt32 index = 1; index <= CountCollectionItems(c); ++index) {
      CollectionTag tag = 0, readTag = 0;
      SInt32 id = 0, readId = 0, position = 0;
      ASSERT_EQ(GetIndexedCollectionItemInfo(c, index, &tag, &id, nullptr, nullptr), noErr);
      ASSERT_EQ(GetIndexedCollectionItemInfo(got, before + index, &readTag, &readId, nullptr, nullptr), noErr);
      ASSERT_EQ(readTag, tag);
      ASSERT_EQ(readId, id);
      ASSERT_EQ(GetCollectionItemInfo(got, tag, id, &position, nullptr, nullptr), noErr);
      ASSERT_EQ(position, before + index);
    }
    for (SInt32 id : {-3001, kPerTag, kPerTag + 1000, 123456})
      for (CollectionTag tag : kTags) EXPECT_EQ(get(got, tag, id), "<missing>");
    EXPECT_EQ(get(got, ZKI_FOURCC('n', 'o', 'n', 'e'), 1), "<missing>");
  };

  {
    SCOPED_TRACE("into an empty collection");
    Source source{&good};
    Collection got = NewCollection();
    ASSERT_EQ(ZKIUnflattenCollectionFromProc(got, (Size)good.size(), pieces, &source), noErr);
    // More than four calls shows the block arrived in pieces, and every byte of it was consumed.
    EXPECT_GT(source.calls, 4);
    EXPECT_EQ(source.at, good.size());
    same(got, 0);
    // Reading in order after a look elsewhere.
    for (SInt32 id : {10, 11})
      for (CollectionTag tag : {kFlag, kName, kTags[2], kFlag, kTags[3]}) EXPECT_EQ(get(got, tag, id), get(c, tag, id));
    DisposeCollection(got);
  }

  // An item far into the block given the key of an earlier one: the later
  // bytes win in the earlier place.
  std::vector<UInt8> twice = good;
  size_t late = 0;
  {
    size_t pos = 12;
    // Walks 20000 items from the end of the 12-byte header, each taking 16 header bytes plus its
    // big-endian length, so late becomes the offset of item 20001.
    for (SInt32 i = 0; i < 20000; ++i)
      pos += 16 + (((size_t)twice[pos + 12] << 24) | ((size_t)twice[pos + 13] << 16) | ((size_t)twice[pos + 14] << 8) |
                   twice[pos + 15]);
    late = pos;
    std::memcpy(&twice[late], &good[12], 8);  // the first item's tag and id
  }
  std::vector<UInt8> corrupt = good;
  // The top byte of item 20001's length, so the error shows only after many pieces have been read.
  corrupt[late + 12] = 0x7F;  // a length past the end

  // The non-empty target starts with tag 0 id 1, a tag in none of kTags, so a merge adds all 24000
  // items to it; a key given twice leaves one item fewer, 23999.
  const struct {
    const char* what;
    const std::vector<UInt8>& bytes;
    int failAt;
    bool intoEmpty;
    OSErr result;
    SInt32 count;  // items afterwards
  } cases[] = {
      {"merged into items", good, 0, false, noErr, 4 * kPerTag + 1},
      {"a read error", good, 3, true, ioErr, 0},
      {"a read error, into items", good, 3, false, ioErr, 1},
      {"a short block", std::vector<UInt8>(good.begin(), good.end() - 1), 0, true, eofErr, 0},
      {"a bad length far in", corrupt, 0, true, collectionFlattenErr, 0},
      {"a bad length far in, into items", corrupt, 0, false, collectionFlattenErr, 1},
      {"a key twice", twice, 0, true, noErr, 4 * kPerTag - 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Source source{&k.bytes};
    source.failAt = k.failAt;
    Collection target = NewCollection();
    if (!k.intoEmpty) {
      ASSERT_EQ(AddCollectionItem(target, 0, 1, 1, "x"), noErr);
    }
    // A short block is asked for in full.
    Size total = (Size)(k.result == eofErr ? good.size() : k.bytes.size());
    EXPECT_EQ(ZKIUnflattenCollectionFromProc(target, total, pieces, &source), k.result);
    // A failure at any point leaves the target with only what it held before.
    EXPECT_EQ(CountCollectionItems(target), k.count);
    if (!k.intoEmpty) {
      EXPECT_EQ(get(target, 0, 1), "x");
    }
    if (k.result == noErr && k.intoEmpty) {
      // The later bytes in the first place; the late item's own key is gone.
      CollectionTag firstTag = 0, lateTag = 0;
      SInt32 firstId = 0, lateId = 0, position = 0;
      ASSERT_EQ(GetIndexedCollectionItemInfo(c, 1, &firstTag, &firstId, nullptr, nullptr), noErr);
      // Index 20001 is the item whose tag and id were overwritten with the first item's.
      ASSERT_EQ(GetIndexedCollectionItemInfo(c, 20001, &lateTag, &lateId, nullptr, nullptr), noErr);
      EXPECT_EQ(get(target, firstTag, firstId), get(c, lateTag, lateId));
      ASSERT_EQ(GetCollectionItemInfo(target, firstTag, firstId, &position, nullptr, nullptr), noErr);
      EXPECT_EQ(position, 1);
      EXPECT_EQ(get(target, lateTag, lateId), "<missing>");
    } else if (k.result == noErr) {
      same(target, 1);
    }
    DisposeCollection(target);
  }
  Source source{&good};
  // A null collection or a null procedure is refused before the procedure is ever called.
  EXPECT_EQ(ZKIUnflattenCollectionFromProc(nullptr, (Size)good.size(), pieces, &source), paramErr);
  EXPECT_EQ(ZKIUnflattenCollectionFromProc(c, (Size)good.size(), nullptr, &source), paramErr);
  EXPECT_EQ(source.calls, 0);
}

// The locked item in the target blocks the whole merge, so the unlocked kName 2 is not added
// either.
TEST_F(CarbonCollections, UnflattenOverALockedItemMergesNothing) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 3, "new"), noErr);
  ASSERT_EQ(AddCollectionItem(c, kName, 2, 3, "two"), noErr);
  std::vector<UInt8> bytes = flatten(c);
  Collection target = NewCollection();
  ASSERT_EQ(AddCollectionItem(target, kName, 1, 3, "old"), noErr);
  ASSERT_EQ(SetCollectionItemInfo(target, kName, 1, kCollectionLockMask, kCollectionLockMask), noErr);
  EXPECT_EQ(unflatten(target, bytes), collectionItemLockedErr);
  EXPECT_EQ(CountCollectionItems(target), 1);
  EXPECT_EQ(get(target, kName, 1), "old");
  DisposeCollection(target);
}

TEST_F(CarbonCollections, OnlyPersistentItemsAreFlattened) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 1, "a"), noErr);
  ASSERT_EQ(AddCollectionItem(c, kName, 2, 1, "b"), noErr);
  // Clearing the persistence bit keeps the item in c but leaves it out of the flattened block.
  ASSERT_EQ(SetCollectionItemInfo(c, kName, 2, kCollectionPersistenceMask, 0), noErr);
  Collection target = NewCollection();
  ASSERT_EQ(unflatten(target, flatten(c)), noErr);
  EXPECT_EQ(CountCollectionItems(target), 1);
  EXPECT_EQ(get(target, kName, 2), "<missing>");
  DisposeCollection(target);
}

TEST_F(CarbonCollections, FlattenReportsAHandleThatCannotGrow) {
  std::string big(4000, 'z');
  ASSERT_EQ(AddCollectionItem(c, kName, 1, (SInt32)big.size(), big.data()), noErr);
  Handle h = NewHandle(0);
  // With allocation failure set for size 1000, growing the handle for the 4000-byte item fails
  // with memFullErr; passing 0 turns the setting off again.
  ZKISetFailAllocationsOfSize(1000);
  EXPECT_EQ(FlattenCollectionToHdl(c, h), memFullErr);
  ZKISetFailAllocationsOfSize(0);
  // A null handle is refused.
  EXPECT_EQ(FlattenCollectionToHdl(c, nullptr), nilHandleErr);
  DisposeHandle(h);
}

TEST_F(CarbonCollections, CopyAndEmpty) {
  ASSERT_EQ(AddCollectionItem(c, kName, 1, 1, "a"), noErr);
  // The clone is independent: emptying c leaves its item in the copy.
  Collection copy = CloneCollection(c);
  ASSERT_NE(copy, nullptr);
  EmptyCollection(c);
  EXPECT_EQ(CountCollectionItems(c), 0);
  EXPECT_EQ(get(copy, kName, 1), "a");
  DisposeCollection(copy);
}

}  // namespace
