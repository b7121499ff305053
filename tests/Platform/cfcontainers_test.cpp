// CFData, CFArray, CFDictionary and CFUUID.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFUUID.h"

namespace {

// Releases the reference it holds.
template <typename T>
struct Owned {
  // ref may be null, and the destructor releases only a non-null reference.
  T ref;
  explicit Owned(T r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  // Copying is disabled so each reference is released exactly once.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  // The conversion lets an Owned be passed straight to CF calls while ownership stays with the
  // Owned.
  operator T() const { return ref; }
};

// Returns a created string that the caller must release, which is usually done by wrapping it in
// Owned.
CFStringRef Str(const char* s) {
  return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// Copies the current bytes, so later edits to d do not change the returned string.
std::string Bytes(CFDataRef d) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                     (size_t)CFDataGetLength(d));
}

// Copies strlen(s) bytes, which leaves out the terminating NUL.
CFDataRef DataOf(const char* s) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s), (CFIndex)strlen(s));
}

// --- CFData -------------------------------------------------------------------------

TEST(CFContainersData, MutableEditsGiveTheExpectedBytes) {
  struct Case {
    const char* name;
    void (*edit)(CFMutableDataRef);
    std::string expected;
  };
  // Example: "replace grows" replaces range (1,2), that is "bc", with four bytes to give
  // "a1234def"; "append own bytes" reads from the buffer being grown and still yields "abc";
  // deleting (4,3) would end at 7, past the length of 6, so it is ignored.
  const Case cases[] = {
      {"append", [](CFMutableDataRef d) { CFDataAppendBytes(d, (const UInt8*)"XYZ", 3); },
       "abcdefXYZ"},
      {"replace grows",
       [](CFMutableDataRef d) {
         CFDataReplaceBytes(d, CFRangeMake(1, 2), (const UInt8*)"1234", 4);
       },
       "a1234def"},
      {"replace shrinks",
       [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(0, 5), (const UInt8*)"Z", 1); },
       "Zf"},
      {"delete", [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(2, 3)); }, "abf"},
      {"set length cuts", [](CFMutableDataRef d) { CFDataSetLength(d, 2); }, "ab"},
      {"set length zero-fills", [](CFMutableDataRef d) { CFDataSetLength(d, 8); },
       std::string("abcdef\0\0", 8)},
      {"increase length", [](CFMutableDataRef d) { CFDataIncreaseLength(d, 1); },
       std::string("abcdef\0", 7)},
      {"append own bytes", [](CFMutableDataRef d) { CFDataAppendBytes(d, CFDataGetBytePtr(d), 3); },
       "abcdefabc"},
      {"range past the end is ignored",
       [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(4, 3)); }, "abcdef"},
      {"negative range is ignored",
       [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(-1, 2), (const UInt8*)"x", 1); },
       "abcdef"},
  };
  // Each case starts from a fresh six-byte buffer so that edits never carry over; Owned releases
  // it at the end of the iteration.
  for (const Case& c : cases) {
    Owned<CFMutableDataRef> d(CFDataCreateMutable(nullptr, 0));
    CFDataAppendBytes(d, (const UInt8*)"abcdef", 6);
    c.edit(d);
    EXPECT_EQ(Bytes(d), c.expected) << c.name;
  }
}

TEST(CFContainersData, CopiesAreIndependentAndImmutableDataRefusesEdits) {
  Owned<CFDataRef> original(DataOf("hello"));
  // The mutable copy takes its own bytes, so appending to it leaves original untouched.
  Owned<CFMutableDataRef> copy(CFDataCreateMutableCopy(nullptr, 0, original));
  CFDataAppendBytes(copy, (const UInt8*)"!", 1);
  EXPECT_EQ(Bytes(original), "hello");
  EXPECT_EQ(Bytes(copy), "hello!");

  // Mutating calls on an immutable buffer change nothing.
  CFMutableDataRef notMutable = (CFMutableDataRef)original.ref;
  CFDataAppendBytes(notMutable, (const UInt8*)"x", 1);
  CFDataSetLength(notMutable, 0);
  EXPECT_EQ(Bytes(original), "hello");
  EXPECT_EQ(CFDataGetMutableBytePtr(notMutable), nullptr);

  // CFDataCreateCopy captures copy as it is now, so the "?" appended next is not seen in same.
  Owned<CFDataRef> same(CFDataCreateCopy(nullptr, copy));
  CFDataAppendBytes(copy, (const UInt8*)"?", 1);
  EXPECT_EQ(Bytes(same), "hello!");
  Owned<CFDataRef> other(DataOf("hello!"));
  // Equality and hash follow the bytes rather than identity; "hello" differs from "hello!" by
  // length alone.
  EXPECT_TRUE(CFEqual(same, other));
  EXPECT_EQ(CFHash(same), CFHash(other));
  EXPECT_FALSE(CFEqual(same, original));

  UInt8 buf[3] = {0, 0, 0};
  // Range (1,3) fits inside the five bytes; (3,3) would end at 6, past 5, and buf stays zero.
  CFDataGetBytes(original, CFRangeMake(1, 3), buf);
  EXPECT_EQ(std::string((char*)buf, 3), "ell");
  memset(buf, 0, 3);
  CFDataGetBytes(original, CFRangeMake(3, 3), buf);  // past the end: nothing copied
  EXPECT_EQ(buf[0], 0);
}

TEST(CFContainersData, EmptyDataHasAUsablePointerAndNoCopyCreationCopies) {
  // Zero-length data made from a null pointer is valid and still gives a non-null byte pointer,
  // but a null pointer with length 4 is refused.
  Owned<CFDataRef> empty(CFDataCreate(nullptr, nullptr, 0));
  ASSERT_NE(empty.ref, nullptr);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  EXPECT_NE(CFDataGetBytePtr(empty), nullptr);
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 4), nullptr);

  char stackBytes[] = "abc";
  // Changing stackBytes afterwards leaves "abc", so the bytes were copied even though the call was
  // told not to copy.
  Owned<CFDataRef> d(
      CFDataCreateWithBytesNoCopy(nullptr, (const UInt8*)stackBytes, 3, kCFAllocatorNull));
  stackBytes[0] = 'X';
  EXPECT_EQ(Bytes(d), "abc");

  // With a deallocator the buffer is handed back at once (no leak, no
  // double free under the sanitizer).
  UInt8* heap = (UInt8*)malloc(2);
  heap[0] = 'h';
  heap[1] = 'i';
  Owned<CFDataRef> d2(CFDataCreateWithBytesNoCopy(nullptr, heap, 2, kCFAllocatorMalloc));
  EXPECT_EQ(Bytes(d2), "hi");
}

// --- CFArray ------------------------------------------------------------------------

TEST(CFContainersArray, TypeCallBacksRetainAndReleaseValues) {
  Owned<CFDataRef> value(DataOf("v"));
  // Counts are checked relative to base because value's absolute retain count is not assumed.
  CFIndex base = CFGetRetainCount(value);
  {
    // Type callbacks retain on insert and release on removal; when the block ends, a and copy are
    // destroyed and their references go, bringing the count back to base.
    Owned<CFMutableArrayRef> a(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(a, value);
    CFArrayAppendValue(a, value);
    EXPECT_EQ(CFGetRetainCount(value), base + 2);
    CFArrayRemoveValueAtIndex(a, 0);
    EXPECT_EQ(CFGetRetainCount(value), base + 1);
    // The copy retains each value again, so the count rises by one.
    Owned<CFArrayRef> copy(CFArrayCreateCopy(nullptr, a));
    EXPECT_EQ(CFGetRetainCount(value), base + 2);
    CFArraySetValueAtIndex(a, 0, value);  // replacing a value by itself keeps it alive
    EXPECT_EQ(CFGetRetainCount(value), base + 2);
  }
  EXPECT_EQ(CFGetRetainCount(value), base);

  // Without callbacks values are raw pointers: not retained, compared by
  // identity.
  int x = 1, y = 1;
  const void* raw[] = {&x, &y};
  Owned<CFArrayRef> rawArray(CFArrayCreate(nullptr, raw, 2, nullptr));
  // x and y both hold 1, but with null callbacks lookup compares addresses, so &y matches only at
  // index 1.
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(rawArray, CFRangeMake(0, 2), &y), 1);
  Owned<CFMutableArrayRef> dataArray(CFArrayCreateMutable(nullptr, 0, nullptr));
  // dataArray stores value without retaining it; it was declared after value, so it is destroyed
  // first and never holds a released object.
  CFArrayAppendValue(dataArray, value);
  EXPECT_EQ(CFGetRetainCount(value), base);
}

TEST(CFContainersArray, EditsSearchAndSort) {
  Owned<CFMutableArrayRef> a(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  const char* words[] = {"pear", "apple", "fig", "apple"};
  for (const char* w : words) {
    // The Owned releases its reference when the iteration ends, and the array's retain keeps the
    // string alive.
    Owned<CFStringRef> s(Str(w));
    CFArrayAppendValue(a, s);
  }
  Owned<CFStringRef> apple(Str("apple"));  // a different object of equal text
  // apple is a separate object, yet it matches at indexes 1 and 3 because the type callbacks
  // compare with CFEqual; range (2,1) covers only "fig".
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 4), apple), 1);
  EXPECT_EQ(CFArrayGetLastIndexOfValue(a, CFRangeMake(0, 4), apple), 3);
  EXPECT_EQ(CFArrayGetCountOfValue(a, CFRangeMake(0, 4), apple), 2);
  EXPECT_FALSE(CFArrayContainsValue(a, CFRangeMake(2, 1), apple));

  // The comparator captures nothing, so it converts to the plain function pointer
  // CFArraySortValues takes; the context argument is unused.
  CFArraySortValues(
      a, CFRangeMake(0, 4),
      [](const void* x, const void* y, void*) {
        return CFStringCompare((CFStringRef)x, (CFStringRef)y, 0);
      },
      nullptr);
  // Joins the array's strings with commas; 32 bytes hold every word used here.
  auto text = [&]() {
    std::string out;
    for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
      char buf[32];
      CFStringGetCString((CFStringRef)CFArrayGetValueAtIndex(a, i), buf, sizeof buf,
                         kCFStringEncodingUTF8);
      out += std::string(out.empty() ? "" : ",") + buf;
    }
    return out;
  };
  EXPECT_EQ(text(), "apple,apple,fig,pear");

  Owned<CFStringRef> kiwi(Str("kiwi"));
  // Trace: sorted [apple,apple,fig,pear] becomes [kiwi,apple,apple,fig,pear]; swapping 0 and 4
  // gives [pear,apple,apple,fig,kiwi], and setting at index 5, equal to the count, appends a
  // second kiwi.
  CFArrayInsertValueAtIndex(a, 0, kiwi);
  CFArrayExchangeValuesAtIndices(a, 0, 4);
  CFArraySetValueAtIndex(a, 5, kiwi);  // at the count: appends
  EXPECT_EQ(text(), "pear,apple,apple,fig,kiwi,kiwi");
  // The two values taken are pear and apple, as they were before the append, which makes a count
  // of 8.
  CFArrayAppendArray(a, a, CFRangeMake(0, 2));  // from itself
  EXPECT_EQ(text(), "pear,apple,apple,fig,kiwi,kiwi,pear,apple");

  // Indexes outside the array change nothing and read NULL.
  CFArrayRemoveValueAtIndex(a, 8);
  CFArrayInsertValueAtIndex(a, 9, kiwi);
  CFArraySetValueAtIndex(a, -1, kiwi);
  CFArrayExchangeValuesAtIndices(a, 0, 8);
  EXPECT_EQ(CFArrayGetCount(a), 8);
  EXPECT_EQ(CFArrayGetValueAtIndex(a, 8), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(a, -1), nullptr);

  // The mutable copy holds its own references, so emptying a leaves copy with all 8 values.
  Owned<CFMutableArrayRef> copy(CFArrayCreateMutableCopy(nullptr, 0, a));
  CFArrayRemoveAllValues(a);
  EXPECT_EQ(CFArrayGetCount(a), 0);
  EXPECT_EQ(CFArrayGetCount(copy), 8);

  int calls = 0;
  // Range (1,3) visits three values, and the context pointer is the counter.
  CFArrayApplyFunction(
      copy, CFRangeMake(1, 3), [](const void*, void* ctx) { ++*(int*)ctx; }, &calls);
  EXPECT_EQ(calls, 3);
}

TEST(CFContainersArray, ImmutableArraysRefuseEditsAndCompareByValue) {
  Owned<CFStringRef> one(Str("one")), two(Str("two"));
  const void* values[] = {one.ref, two.ref};
  Owned<CFArrayRef> a(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
  // Mutating calls made through casts on an immutable array are ignored, so the count stays 2.
  CFArrayAppendValue((CFMutableArrayRef)a.ref, one);
  CFArrayRemoveAllValues((CFMutableArrayRef)a.ref);
  EXPECT_EQ(CFArrayGetCount(a), 2);

  Owned<CFMutableArrayRef> b(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFStringRef> one2(Str("one")), two2(Str("two"));
  CFArrayAppendValue(b, one2);
  // Equality goes by value: b with one element differs, and once it holds distinct strings equal
  // to a's in the same order, CFEqual is true.
  EXPECT_FALSE(CFEqual(a, b));
  CFArrayAppendValue(b, two2);
  EXPECT_TRUE(CFEqual(a, b));
}

// --- CFDictionary -------------------------------------------------------------------

TEST(CFContainersDictionary, AddSetReplaceRemoveFollowTheirRules) {
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFStringRef> key(Str("key")), sameKey(Str("key")), missing(Str("missing"));
  Owned<CFDataRef> first(DataOf("1")), second(DataOf("2"));
  // base is first's retain count before it goes into the dictionary.
  CFIndex base = CFGetRetainCount(first);

  CFDictionaryAddValue(d, key, first);
  // sameKey equals key by text, so AddValue leaves the existing entry alone and first gains only
  // the one retain from its own insertion.
  CFDictionaryAddValue(d, sameKey, second);  // no replace
  EXPECT_EQ(CFDictionaryGetValue(d, sameKey), first.ref);
  EXPECT_EQ(CFGetRetainCount(first), base + 1);

  // ReplaceValue changes only keys that already exist.
  CFDictionaryReplaceValue(d, missing, second);  // absent: nothing added
  EXPECT_FALSE(CFDictionaryContainsKey(d, missing));

  // The single entry now holds second, and first is released back to base.
  CFDictionarySetValue(d, sameKey, second);  // replaces and releases the old value
  EXPECT_EQ(CFDictionaryGetValue(d, key), second.ref);
  EXPECT_EQ(CFGetRetainCount(first), base);
  EXPECT_EQ(CFDictionaryGetCount(d), 1);

  CFDictionaryReplaceValue(d, key, first);
  const void* out = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, key, &out));
  EXPECT_EQ(out, first.ref);
  EXPECT_TRUE(CFDictionaryContainsValue(d, first));
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, missing, &out));
  EXPECT_EQ(CFDictionaryGetValue(d, missing), nullptr);

  // Removing with a key equal by text releases first, leaving the dictionary empty and first's
  // count at base.
  CFDictionaryRemoveValue(d, sameKey);
  EXPECT_EQ(CFDictionaryGetCount(d), 0);
  EXPECT_EQ(CFGetRetainCount(first), base);
}

TEST(CFContainersDictionary, ManyKeysKeepInsertionOrderAndCopiesAreIndependent) {
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // Keys k0 to k199 map to numbers 0 to 199; the temporaries are released each pass and the
  // dictionary's retains keep the entries alive.
  for (int i = 0; i < 200; ++i) {
    Owned<CFStringRef> k(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("k%d"), i));
    Owned<CFNumberRef> v(CFNumberCreate(nullptr, kCFNumberIntType, &i));
    CFDictionarySetValue(d, k, v);
  }
  ASSERT_EQ(CFDictionaryGetCount(d), 200);
  std::vector<const void*> keys(200), values(200);
  // The arrays are filled in parallel, and values[i] holding i shows the keys come back in
  // insertion order.
  CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
  for (int i = 0; i < 200; ++i) {
    int v = -1;
    CFNumberGetValue((CFNumberRef)values[(size_t)i], kCFNumberIntType, &v);
    EXPECT_EQ(v, i);
    EXPECT_EQ(CFDictionaryGetValue(d, keys[(size_t)i]), values[(size_t)i]);
  }

  // frozen is an immutable copy and copy a mutable one; both keep their 200 entries after d is
  // emptied.
  Owned<CFDictionaryRef> frozen(CFDictionaryCreateCopy(nullptr, d));
  Owned<CFMutableDictionaryRef> copy(CFDictionaryCreateMutableCopy(nullptr, 0, d));
  EXPECT_TRUE(CFEqual(frozen, d));
  CFDictionaryRemoveAllValues(d);
  EXPECT_EQ(CFDictionaryGetCount(frozen), 200);
  EXPECT_TRUE(CFEqual(frozen, copy));
  CFDictionarySetValue((CFMutableDictionaryRef)frozen.ref, CFSTR("x"), CFSTR("y"));  // immutable
  EXPECT_EQ(CFDictionaryGetCount(frozen), 200);

  int count = 0;
  // The function runs once per key-value pair, giving 200 calls.
  CFDictionaryApplyFunction(
      copy, [](const void*, const void*, void* ctx) { ++*(int*)ctx; }, &count);
  EXPECT_EQ(count, 200);
}

TEST(CFContainersDictionary, NullCallBacksUsePointerIdentityAndCopyStringKeysCopy) {
  // a and b are separate arrays with equal text; with null callbacks keys are compared by address,
  // so both entries stay.
  char a[] = "same", b[] = "same";
  Owned<CFMutableDictionaryRef> raw(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  // Small integers cast to pointers are stored as they are, since no value callbacks touch them.
  CFDictionarySetValue(raw, a, (const void*)1);
  CFDictionarySetValue(raw, b, (const void*)2);
  EXPECT_EQ(CFDictionaryGetCount(raw), 2);
  EXPECT_EQ(CFDictionaryGetValue(raw, b), (const void*)2);

  // Copy-string key callbacks store a copy of key, so appending to key afterwards leaves the
  // stored "name", and the changed key no longer matches.
  Owned<CFMutableStringRef> key(CFStringCreateMutable(nullptr, 0));
  CFStringAppendCString(key, "name", kCFStringEncodingUTF8);
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
      nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(d, key, CFSTR("value"));
  CFStringAppendCString(key, "-changed", kCFStringEncodingUTF8);
  EXPECT_TRUE(CFDictionaryContainsKey(d, CFSTR("name")));
  EXPECT_FALSE(CFDictionaryContainsKey(d, key));
}

// --- CFUUID -------------------------------------------------------------------------

TEST(CFContainersUUID, TextRoundTripAndMalformedText) {
  // Parsing accepts lowercase hex digits, while CFUUIDCreateString writes uppercase.
  Owned<CFUUIDRef> u(
      CFUUIDCreateFromString(nullptr, CFSTR("a996fd7e-b738-11d3-8519-0050e4603277")));
  ASSERT_NE(u.ref, nullptr);
  Owned<CFStringRef> text(CFUUIDCreateString(nullptr, u));
  EXPECT_EQ(CFStringCompare(text, CFSTR("A996FD7E-B738-11D3-8519-0050E4603277"), 0),
            kCFCompareEqualTo);
  // The bytes follow the text order, from A9 at the start to 77 at the end.
  CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
  EXPECT_EQ(b.byte0, 0xA9);
  EXPECT_EQ(b.byte15, 0x77);
  // Rebuilding from the 16 bytes gives an equal UUID with an equal hash.
  Owned<CFUUIDRef> fromBytes(CFUUIDCreateFromUUIDBytes(nullptr, b));
  EXPECT_TRUE(CFEqual(u, fromBytes));
  EXPECT_EQ(CFHash(u), CFHash(fromBytes));

  // Each string must yield null: empty, one digit short, one digit long, a misplaced hyphen, a
  // non-hex digit, or braces; a null string does the same.
  const char* bad[] = {
      "",
      "A996FD7E-B738-11D3-8519-0050E460327",    // short
      "A996FD7E-B738-11D3-8519-0050E46032777",  // long
      "A996FD7EB738-11D3-8519-0050E4603277-",   // hyphens misplaced
      "A996FD7E-B738-11D3-8519-0050E460327G",   // not hex
      "{A996FD7E-B738-11D3-8519-0050E46032}",
  };
  for (const char* s : bad) {
    Owned<CFStringRef> str(Str(s));
    EXPECT_EQ(CFUUIDCreateFromString(nullptr, str), nullptr) << s;
  }
  EXPECT_EQ(CFUUIDCreateFromString(nullptr, nullptr), nullptr);
}

TEST(CFContainersUUID, RandomUUIDsAreVersion4AndDistinctConstantsAreShared) {
  std::set<std::string> seen;
  // Each random UUID carries version 4 in the high nibble of byte6 and variant bits 10 at the top
  // of byte8; all 100 must differ.
  for (int i = 0; i < 100; ++i) {
    Owned<CFUUIDRef> u(CFUUIDCreate(nullptr));
    CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
    EXPECT_EQ(b.byte6 >> 4, 4);
    EXPECT_EQ(b.byte8 & 0xC0, 0x80);
    // The 16 raw bytes of the struct serve as the key for the distinctness check.
    seen.insert(std::string((const char*)&b, 16));
  }
  EXPECT_EQ(seen.size(), 100u);

  // Asking twice for the same constant bytes returns the same object.
  CFUUIDRef c1 =
      CFUUIDGetConstantUUIDWithBytes(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
  CFUUIDRef c2 =
      CFUUIDGetConstantUUIDWithBytes(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
  EXPECT_EQ(c1, c2);
  CFRelease(c1);  // constants survive a stray release
  Owned<CFStringRef> text(CFUUIDCreateString(nullptr, c2));
  EXPECT_EQ(CFStringCompare(text, CFSTR("00000000-0000-0000-C000-000000000046"), 0),
            kCFCompareEqualTo);
  Owned<CFUUIDRef> made(
      CFUUIDCreateWithBytes(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46));
  // CFUUIDCreateWithBytes gives a separate object that is still equal by value to the constant.
  EXPECT_TRUE(CFEqual(made, c1));
}

}  // namespace
