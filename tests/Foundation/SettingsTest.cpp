/*
 * Tests Settings, a store of byte items keyed by a four-character tag and a numeric id. Get copies
 * an item out and can swap its byte order, Save flattens the store into a stream, and Read merges
 * a flattened block back in. GetInt and Flattened wrap the common Get and Save calls. The
 * byte-order tests rest on one item, the count at kOrderTag and kOrderId. Swapping Gets reverse
 * numbers only while that count reads as a reversed positive number, and each change that adds,
 * replaces, removes or reads in the count is checked to update that decision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "CString.h"
#include "CarbonCore/Collections.h"
#include "CarbonCore/Files.h"
#include "CarbonCore/MacMemory.h"
#include "CoreFoundation/CFString.h"
#include "DataStream.h"
#include "MemoryStream.h"
#include "Settings.h"

namespace {


UInt32 const kTag = ZKI_FOURCC('T', 'e', 's', 't');

// Reads a 4-byte item into a zeroed SInt32 and hands back the error when asked; the value means
// something only when that error is 0.
SInt32 GetInt(Settings& settings, UInt32 tag, SInt32 id, bool swap, SInt32* result = nullptr) {
  SInt32 value = 0;
  SInt32 size = sizeof(value);
  SInt32 err = settings.Get(tag, id, &value, size, swap);
  if (result) *result = err;
  return value;
}

template <class T>
T Reversed(T value) {
  // Reverses the bytes of a plain value in a copy, giving what a store of the other byte order
  // holds; applying it twice gives back the original.
  UInt8* bytes = reinterpret_cast<UInt8*>(&value);
  std::reverse(bytes, bytes + sizeof(T));
  return value;
}

std::vector<UInt8> Flattened(Settings& settings) {
  MemoryStream stream;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_EQ(settings.Save(&stream), 0);
  return stream.bytes();
}

}  // namespace

TEST(Settings, AddGetAndReplace) {
  Settings settings;
  ASSERT_TRUE(settings.Valid());
  SInt32 value = 42;
  EXPECT_EQ(settings.Add(kTag, 5001, &value, sizeof(value)), 0);
  value = 43;
  EXPECT_EQ(settings.Add(kTag, 5002, &value, sizeof(value)), 0);
  value = 44;
  // Adding under an existing tag and id replaces the data, so the count stays at 2.
  EXPECT_EQ(settings.Add(kTag, 5001, &value, sizeof(value)), 0);  // replaces
  EXPECT_EQ(settings.Count(), 2);
  // Swap is requested, yet 44 comes back as stored, because this store has no order count.
  EXPECT_EQ(GetInt(settings, kTag, 5001, true), 44);
  EXPECT_EQ(GetInt(settings, kTag, 5002, false), 43);

  SInt32 size = -1;
  // A null buffer asks only for the size: size comes back as 4 and the call succeeds.
  EXPECT_EQ(settings.Get(kTag, 5001, nullptr, size, false), 0);
  EXPECT_EQ(size, 4);

  SInt32 err = 0;
  GetInt(settings, kTag, 9999, false, &err);
  EXPECT_EQ(err, collectionItemNotFoundErr);
  EXPECT_EQ(settings.LastError(), collectionItemNotFoundErr);
}

TEST(Settings, GetNeverWritesPastTheCallersBuffer) {
  Settings settings;
  UInt8 const eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  settings.Add(kTag, 1, eight, sizeof(eight));
  UInt8 const two[2] = {9, 9};
  settings.Add(kTag, 2, two, sizeof(two));

  std::unique_ptr<UInt8[]> buffer(new UInt8[4]);
  std::fill(buffer.get(), buffer.get() + 4, 0xAA);
  SInt32 size = 4;
  // The 8-byte item does not fit in 4 bytes: Get returns paramErr, writes nothing and sets size to
  // the 8 bytes needed.
  EXPECT_EQ(settings.Get(kTag, 1, buffer.get(), size, false), paramErr);
  EXPECT_EQ(size, 8);  // what it would take
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], 0xAA);

  size = 4;
  // The 2-byte item fits; size becomes 2 and only the first 2 bytes of the buffer are written.
  EXPECT_EQ(settings.Get(kTag, 2, buffer.get(), size, true), 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(buffer[2], 0xAA);

  size = -1;
  // A negative size is rejected with paramErr.
  EXPECT_EQ(settings.Get(kTag, 2, buffer.get(), size, false), paramErr);
}

TEST(Settings, SaveAndReadBack) {
  Settings source;
  SInt32 one = 1, two = 2;
  source.Add(kTag, 1, &one, sizeof(one));
  source.Add(kTag, 2, &two, sizeof(two));
  source.Add(ZKI_FOURCC('T', 'e', 'x', 't'), 7, "hello", 5);
  MemoryStream stream;
  ASSERT_EQ(source.Save(&stream), 0);
  EXPECT_EQ(stream.dataSize(), stream.bytes().size());
  EXPECT_TRUE(stream.dataExists());

  // The reader keeps what it had and takes equal keys from the block.
  Settings target;
  SInt32 old = 99, kept = 7;
  target.Add(kTag, 2, &old, sizeof(old));
  target.Add(kTag, 3, &kept, sizeof(kept));
  // A length of 0 reads the whole stream: ids 1 and 2 come from the block, with 2 replacing 99,
  // and id 3 stays, giving 4 items including the text.
  ASSERT_EQ(target.Read(&stream, 0), 0);
  EXPECT_EQ(target.Count(), 4);
  EXPECT_EQ(GetInt(target, kTag, 1, true), 1);
  EXPECT_EQ(GetInt(target, kTag, 2, true), 2);
  EXPECT_EQ(GetInt(target, kTag, 3, true), 7);
  // GetSettingsString returns a new CString that the caller owns, and unique_ptr frees it.
  std::unique_ptr<CString> text(GetSettingsString(target, ZKI_FOURCC('T', 'e', 'x', 't'), 7));
  ASSERT_TRUE(text);
  EXPECT_STREQ(static_cast<char const*>(*text), "hello");
  *text + " world";  // a string like any other (ASan sees how it goes)
  EXPECT_STREQ(static_cast<char const*>(*text), "hello world");

  MemoryStream empty;
  // An empty stream merges nothing and succeeds, leaving the count at 4.
  EXPECT_EQ(target.Read(&empty, 0), 0);
  EXPECT_EQ(target.Count(), 4);
}

TEST(Settings, StreamFailuresAreReported) {
  Settings settings;
  SInt32 value = 1;
  settings.Add(kTag, 1, &value, sizeof(value));

  EXPECT_EQ(settings.Save(nullptr), Settings::kStreamNotValid);
  MemoryStream notValid;
  notValid.SetValid(false);
  EXPECT_EQ(settings.Save(&notValid), Settings::kStreamNotValid);
  EXPECT_EQ(settings.Read(&notValid, 0), Settings::kStreamNotValid);
  EXPECT_EQ(settings.Read(nullptr, 0), Settings::kStreamNotValid);

  MemoryStream failing;
  failing.FailWrites(true);
  // A write failure inside the stream comes back from Save as ioErr.
  EXPECT_EQ(settings.Save(&failing), ioErr);

  OpaqueCollection* none = nullptr;
  // A store built on a null collection is not Valid, and each call shown returns kNoCollection.
  Settings withoutCollection(none);
  MemoryStream stream;
  EXPECT_FALSE(withoutCollection.Valid());
  EXPECT_EQ(withoutCollection.Save(&stream), Settings::kNoCollection);
  EXPECT_EQ(withoutCollection.Read(&stream, 0), Settings::kNoCollection);
  EXPECT_EQ(withoutCollection.Add(kTag, 1, &value, 4), Settings::kNoCollection);
  SInt32 size = 4;
  EXPECT_EQ(withoutCollection.Get(kTag, 1, &value, size, false), Settings::kNoCollection);
  EXPECT_EQ(withoutCollection.First(nullptr, nullptr, nullptr), Settings::kNoCollection);
}

TEST(Settings, MalformedBlocksLeaveTheStoreUnchanged) {
  Settings source;
  SInt32 value = 5;
  source.Add(kTag, 1, &value, sizeof(value));
  source.Add(kTag, 2, &value, sizeof(value));
  std::vector<UInt8> good = Flattened(source);
  ASSERT_GT(good.size(), 8u);

  std::vector<UInt8> truncated(good.begin(), good.end() - 3);
  std::vector<UInt8> oneItemShort(good.begin(), good.end() - 4);
  std::vector<UInt8> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'l', 'o', 'c', 'k'};
  std::vector<UInt8> trailing = good;
  trailing.push_back(0);
  for (auto const& block : {truncated, oneItemShort, garbage, trailing}) {
    Settings target;
    SInt32 mine = 77;
    target.Add(kTag, 1, &mine, sizeof(mine));
    MemoryStream stream(block);
    EXPECT_NE(target.Read(&stream, 0), 0);
    // A failed Read changes nothing: the earlier item keeps 77 and no item is added.
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(GetInt(target, kTag, 1, false), 77);
  }

  // Asking for more than the stream holds is a short read.
  Settings target;
  MemoryStream stream(good);
  // A length 10 bytes beyond the block is a short read, which fails and adds nothing.
  EXPECT_NE(target.Read(&stream, static_cast<UInt32>(good.size() + 10)), 0);
  EXPECT_EQ(target.Count(), 0);
}

TEST(Settings, ByteOrderFix) {
  // A store written in the other byte order carries its numbers reversed;
  // the property-page count (3000, 3002) tells which order a store is in.
  struct Case {
    char const* what;
    bool hasCount;
    SInt32 storedCount;  // the bytes as they lie in the store
    SInt32 countSize;
    bool fixed;
  } const cases[] = {
      {"three pages, other order", true, Reversed<SInt32>(3), 4, true},
      {"three pages, same order", true, 3, 4, false},
      {"no count", false, 0, 4, false},
      {"no pages", true, Reversed<SInt32>(0), 4, false},
      {"reversed count reads negative", true, Reversed<SInt32>(128), 4, false},
      {"count of the wrong size", true, Reversed<SInt32>(3), 2, false},
  };
  // Only a 4-byte count that reads as a positive number after reversal, like 3, turns the fix on.
  // Reversed 0 is still 0, reversed 128 sets the high bit and reads negative, and a 2-byte count
  // does not count.
  for (auto const& c : cases) {
    Settings writer;
    if (c.hasCount) writer.Add(Settings::kOrderTag, Settings::kOrderId, &c.storedCount, c.countSize);
    // Each number is stored already reversed, so once the fix applies Get returns the plain value.
    SInt32 number = Reversed<SInt32>(0x11223344);
    writer.Add(kTag, 4, &number, 4);
    SInt16 shortNumber = Reversed<SInt16>(0x1234);
    writer.Add(kTag, 2, &shortNumber, 2);
    FSSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    spec.vRefNum = Reversed<SInt16>(-100);
    spec.parID = Reversed<SInt32>(0x01020304);
    spec.name[0] = 2;
    spec.name[1] = 'A';
    spec.name[2] = 'B';
    // In the FSSpec item, vRefNum and parID are swapped while the name bytes stay as written.
    writer.Add(kTag, 70, &spec, sizeof(spec));
    writer.Add(kTag, 1, "x", 1);
    writer.Add(kTag, 3, "xyz", 3);

    // Through the flattened form, as a later dialog reads it.
    Settings reader;
    MemoryStream stream(Flattened(writer));
    ASSERT_EQ(reader.Read(&stream, 0), 0) << c.what;

    SInt32 err = -1;
    SInt32 value = GetInt(reader, kTag, 4, true, &err);
    EXPECT_EQ(err, 0) << c.what;
    EXPECT_EQ(value, c.fixed ? 0x11223344 : Reversed<SInt32>(0x11223344)) << c.what;

    SInt16 shortValue = 0;
    SInt32 size = 2;
    EXPECT_EQ(reader.Get(kTag, 2, &shortValue, size, true), 0) << c.what;
    EXPECT_EQ(shortValue, c.fixed ? 0x1234 : Reversed<SInt16>(0x1234)) << c.what;

    FSSpec specValue;
    size = sizeof(specValue);
    EXPECT_EQ(reader.Get(kTag, 70, &specValue, size, true), 0) << c.what;
    SInt16 const volume = specValue.vRefNum;  // packed fields: copy before comparing
    SInt32 const directory = specValue.parID;
    EXPECT_EQ(volume, c.fixed ? -100 : Reversed<SInt16>(-100)) << c.what;
    EXPECT_EQ(directory, c.fixed ? 0x01020304 : Reversed<SInt32>(0x01020304)) << c.what;
    EXPECT_EQ(specValue.name[1], 'A') << c.what;
    EXPECT_EQ(specValue.name[2], 'B') << c.what;

    char bytes[3] = {0, 0, 0};
    size = 1;
    // With swap requested, 1- and 3-byte items are still copied unchanged but Get returns
    // kNoCollection; without swap the same 3-byte item returns 0.
    EXPECT_EQ(reader.Get(kTag, 1, bytes, size, true), Settings::kNoCollection) << c.what;
    EXPECT_EQ(bytes[0], 'x') << c.what;
    size = 3;
    EXPECT_EQ(reader.Get(kTag, 3, bytes, size, true), Settings::kNoCollection) << c.what;
    EXPECT_EQ(std::string(bytes, 3), "xyz") << c.what;
    size = 3;
    EXPECT_EQ(reader.Get(kTag, 3, bytes, size, false), 0) << c.what;

    if (c.fixed) {
      EXPECT_EQ(GetInt(reader, Settings::kOrderTag, Settings::kOrderId, true), 3);
    }
  }

  // The order follows the count through every change of the store.
  Settings store;
  // seven is stored reversed, so a swapping Get returns 7 only while the store holds a reversed
  // count.
  SInt32 const seven = Reversed<SInt32>(7);
  store.Add(kTag, 4, &seven, 4);
  SInt32 const otherThree = Reversed<SInt32>(3), three = 3;
  struct Step {
    char const* what;
    std::function<void()> change;
    bool fixed;
  } const steps[] = {
      {"no count", [] {}, false},
      {"count added", [&] { store.Add(Settings::kOrderTag, Settings::kOrderId, &otherThree, 4); }, true},
      {"count replaced", [&] { store.Add(Settings::kOrderTag, Settings::kOrderId, &three, 4); }, false},
      {"count set by index", [&] { store.Set(2, &otherThree, 4); }, true},
      {"count removed", [&] { store.Remove(Settings::kOrderTag, Settings::kOrderId); }, false},
      {"count read in",
       [&] {
         Settings other;
         other.Add(Settings::kOrderTag, Settings::kOrderId, &otherThree, 4);
         MemoryStream stream(Flattened(other));
         // Reading in a block whose count is reversed merges that count into store and turns the
         // fix on.
         store.Read(&stream, 0);
       },
       true},
      {"store assigned", [&] { store = Settings(); store.Add(kTag, 4, &seven, 4); }, false},
  };
  // The steps run in order on one store; the count is its second item, after id 4, which is why
  // Set(2, ...) rewrites the count.
  for (auto const& step : steps) {
    step.change();
    EXPECT_EQ(GetInt(store, kTag, 4, true), step.fixed ? 7 : seven) << step.what;
  }
}

TEST(Settings, CFStringItems) {
  Settings settings;
  CFStringRef name = CFStringCreateWithCString(nullptr, "Gr\xC3\xBC\xC3\x9F" "e \xE3\x81\x82", kCFStringEncodingUTF8);
  ASSERT_NE(name, nullptr);
  SInt32 length = 0;
  // CFStringToExternal returns a new[] buffer and its length; deleting it right after Add shows
  // that Add copied the bytes.
  unsigned char* external = CFStringToExternal(name, &length);
  ASSERT_NE(external, nullptr);
  EXPECT_GT(length, 0);
  settings.Add(ZKI_FOURCC('L', 'c', 'C', 'F'), 5001, external, length);
  delete[] external;

  CFStringRef back = GetSettingsCFString(settings, ZKI_FOURCC('L', 'c', 'C', 'F'), 5001);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(CFEqual(back, name));
  CFRelease(back);
  CFRelease(name);

  // A missing id, an empty item and a missing string item all give null.
  EXPECT_EQ(GetSettingsCFString(settings, ZKI_FOURCC('L', 'c', 'C', 'F'), 5002), nullptr);
  settings.Add(kTag, 1, "", 0);
  EXPECT_EQ(GetSettingsCFString(settings, kTag, 1), nullptr);
  EXPECT_EQ(GetSettingsString(settings, kTag, 1), nullptr);
  EXPECT_EQ(GetSettingsString(settings, kTag, 2), nullptr);
  EXPECT_EQ(ExtenalToCFString(nullptr, 4), nullptr);
  length = 5;
  // A null string gives null and also sets length to 0.
  EXPECT_EQ(CFStringToExternal(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(Settings, WalkLockCopyAndHandles) {
  Settings settings;
  EXPECT_TRUE(settings.Empty());
  // On an empty store First returns kNoItem; once items exist, First and Next walk them in the
  // order added and end with kNoMoreItems.
  EXPECT_EQ(settings.First(nullptr, nullptr, nullptr), Settings::kNoItem);
  SInt32 value = 1;
  settings.Add(ZKI_FOURCC('A', 'A', 'A', 'A'), 1, &value, 4);
  settings.Add(ZKI_FOURCC('B', 'B', 'B', 'B'), 2, "ab", 2);

  UInt32 tag = 0;
  SInt32 id = 0, size = 0;
  EXPECT_EQ(settings.First(&tag, &id, &size), 0);
  EXPECT_EQ(tag, ZKI_FOURCC('A', 'A', 'A', 'A'));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(settings.Next(&tag, &id, &size), 0);
  EXPECT_EQ(tag, ZKI_FOURCC('B', 'B', 'B', 'B'));
  EXPECT_EQ(size, 2);
  EXPECT_EQ(settings.Next(&tag, &id, &size), Settings::kNoMoreItems);

  // Set counts indexes from 1, so 2 is the BBBB item, which now has 3 bytes; index 3 is past the
  // end and fails.
  EXPECT_EQ(settings.Set(2, "xyz", 3), 0);
  size = 0;
  settings.Get(ZKI_FOURCC('B', 'B', 'B', 'B'), 2, nullptr, size, false);
  EXPECT_EQ(size, 3);
  EXPECT_NE(settings.Set(3, "xyz", 3), 0);

  // A locked item cannot be replaced by Add until it is unlocked.
  EXPECT_EQ(settings.Lock(ZKI_FOURCC('A', 'A', 'A', 'A'), 1), 0);
  EXPECT_NE(settings.Add(ZKI_FOURCC('A', 'A', 'A', 'A'), 1, &value, 4), 0);
  EXPECT_EQ(settings.Unlock(ZKI_FOURCC('A', 'A', 'A', 'A'), 1), 0);
  EXPECT_EQ(settings.Add(ZKI_FOURCC('A', 'A', 'A', 'A'), 1, &value, 4), 0);

  Settings copy(settings);
  // Copies are separate: removing from copy leaves both items in settings.
  copy.Remove(ZKI_FOURCC('A', 'A', 'A', 'A'), 1);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_EQ(settings.Count(), 2);
  Settings assigned;
  assigned = settings;
  EXPECT_EQ(assigned.Count(), 2);

  Handle flat = settings.GetSettingsHandle();
  ASSERT_NE(flat, nullptr);
  Settings fromHandle(flat);
  // The handle is disposed right after construction, and fromHandle still has both items, so the
  // store does not depend on the handle.
  DisposeHandle(flat);
  EXPECT_EQ(fromHandle.LastError(), 0);
  EXPECT_EQ(fromHandle.Count(), 2);
  Settings fromNull(static_cast<char**>(nullptr));
  // A null handle leaves paramErr as LastError.
  EXPECT_EQ(fromNull.LastError(), paramErr);
}
