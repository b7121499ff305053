// Property lists: round trips of every type, the written document, and
// documents and objects that must be refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

namespace {

// Releases the held reference when it goes out of scope, and does nothing when the reference is
// null. Copying is deleted so that one reference is never released twice. The conversion operator
// lets an Owned be passed straight to CF calls.
template <typename T>
struct Owned {
  T ref;
  explicit Owned(T r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator T() const { return ref; }
};

// The caller owns the returned data. Its length is the string's size, so embedded NUL bytes are
// kept.
CFDataRef DataOf(const std::string& s) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s.data()), (CFIndex)s.size());
}

// Copies the data's bytes, NULs included, so tests can compare them with std::string literals.
std::string Bytes(CFDataRef d) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                     (size_t)CFDataGetLength(d));
}

// Returns the sentinel "<null>" for a missing string, and the tests compare against it to check
// that an error was reported. Text that does not fit in 511 bytes plus its terminator cannot be
// copied into the buffer and comes back as "<unconvertible>".
std::string Text(CFStringRef s) {
  if (s == nullptr) return "<null>";
  char buf[512];
  return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "<unconvertible>";
}

// Wraps the document in CFData and parses it with the given mutability option. The error string is
// copied into *error and then released. The caller owns the returned list, which is null when the
// document is refused.
CFPropertyListRef Parse(const std::string& doc, CFOptionFlags options,
                        std::string* error = nullptr) {
  Owned<CFDataRef> data(DataOf(doc));
  CFStringRef err = nullptr;
  CFPropertyListRef p = CFPropertyListCreateFromXMLData(nullptr, data, options, &err);
  if (error) *error = Text(err);
  if (err) CFRelease(err);
  return p;
}

// Writes the list as XML and reads it straight back. If writing fails it returns null without
// reading anything; if reading reports an error the test records a failure. The caller owns the
// result.
CFPropertyListRef RoundTrip(CFPropertyListRef p, CFOptionFlags options = kCFPropertyListImmutable) {
  Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, p));
  if (xml.ref == nullptr) return nullptr;
  CFStringRef err = nullptr;
  CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, options, &err);
  EXPECT_EQ(err, nullptr);
  if (err) CFRelease(err);
  return back;
}

// The value is taken by copy so its address can be handed to CFNumberCreate; the type tag must
// match T.
template <typename T>
CFNumberRef Number(CFNumberType type, T v) {
  return CFNumberCreate(nullptr, type, &v);
}

// Each case value is created with one reference that the case owns. The arrays and dictionaries
// built from them use the kCFType callbacks and retain their elements, so the values stay alive
// until both the cases and the containers are released.
TEST(PropertyList, EveryTypeRoundTrips) {
  struct Case {
    const char* name;
    CFPropertyListRef value;  // owned by the case
  };
  const UInt8 binary[] = {0, 1, 2, 0xFF, 0xFE, '<', '&', 0x80};
  std::vector<Case> cases = {
      {"ascii string",
       CFStringCreateWithCString(nullptr, "PostScript <&> \"'", kCFStringEncodingUTF8)},
      {"empty string", CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8)},
      {"unicode string",
       CFStringCreateWithCString(nullptr,
                                 "Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8",
                                 kCFStringEncodingUTF8)},
      {"control characters",
       CFStringCreateWithCString(nullptr, "tab\there\nnew line\r", kCFStringEncodingUTF8)},
      {"int zero", Number(kCFNumberSInt32Type, (SInt32)0)},
      {"int negative", Number(kCFNumberSInt32Type, (SInt32)-9)},
      {"int 16", Number(kCFNumberSInt16Type, (SInt16)-32768)},
      {"int64 max", Number(kCFNumberSInt64Type, (SInt64)INT64_MAX)},
      {"int64 min", Number(kCFNumberSInt64Type, (SInt64)INT64_MIN)},
      {"real", Number(kCFNumberFloat64Type, 0.1)},
      {"real tiny", Number(kCFNumberFloat64Type, -1.5e-300)},
      {"real float32", Number(kCFNumberFloat32Type, 2.5f)},
      {"true", CFRetain(kCFBooleanTrue)},
      {"false", CFRetain(kCFBooleanFalse)},
      {"data", CFDataCreate(nullptr, binary, sizeof binary)},
      {"empty data", CFDataCreate(nullptr, nullptr, 0)},
      {"date", CFDateCreate(nullptr, 123456789.0)},
      {"date before 2001", CFDateCreate(nullptr, -86400.0 * 365)},
      {"empty array", CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks)},
      {"empty dictionary",
       CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                          &kCFTypeDictionaryValueCallBacks)},
  };
  // A container of every other value, nested once more.
  CFMutableArrayRef all = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // A dictionary keyed by case name, holding every value, to exercise keys and values together.
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (const Case& c : cases) {
    CFArrayAppendValue(all, c.value);
    CFStringRef key = CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, key, c.value);
    CFRelease(key);
  }
  // The array retains the dictionary, so dropping the local reference leaves the array as the
  // dictionary's only owner.
  CFArrayAppendValue(all, dict);
  CFRelease(dict);
  // The new case takes over the array's creation reference, and the final loop releases it
  // together with the others.
  cases.push_back({"nested containers", all});

  for (const Case& c : cases) {
    Owned<CFPropertyListRef> back(RoundTrip(c.value));
    ASSERT_NE(back.ref, nullptr) << c.name;
    // CFEqual alone could pass across types, so the type id is checked as well; for example, a
    // string must not come back as data.
    EXPECT_TRUE(CFEqual(back, c.value)) << c.name;
    EXPECT_EQ(CFGetTypeID(back), CFGetTypeID(c.value)) << c.name;
  }
  for (const Case& c : cases) CFRelease(c.value);
}

// 5000000000 does not fit in 32 bits, so it must come back as a 64-bit integer and not as a real.
// In the same way, 3.0 must stay a real even though its value is whole.
TEST(PropertyList, NumbersKeepTheirKindAndDatesTheirSeconds) {
  Owned<CFNumberRef> big(Number(kCFNumberSInt64Type, (SInt64)5000000000LL));
  Owned<CFNumberRef> back(static_cast<CFNumberRef>(RoundTrip(big)));
  SInt64 v = 0;
  EXPECT_TRUE(CFNumberGetValue(back, kCFNumberSInt64Type, &v));
  EXPECT_EQ(v, 5000000000LL);
  EXPECT_FALSE(CFNumberIsFloatType(back));

  Owned<CFNumberRef> real(Number(kCFNumberFloat64Type, 3.0));
  Owned<CFNumberRef> realBack(static_cast<CFNumberRef>(RoundTrip(real)));
  EXPECT_TRUE(CFNumberIsFloatType(realBack));

  // XML dates carry whole seconds.
  Owned<CFDateRef> date(CFDateCreate(nullptr, 1000.75));
  Owned<CFDateRef> dateBack(static_cast<CFDateRef>(RoundTrip(date)));
  // The writer drops the .75 fraction, so 1000.75 seconds comes back as 1000.0.
  EXPECT_EQ(CFDateGetAbsoluteTime(dateBack), 1000.0);
  Owned<CFPropertyListRef> parsed(
      Parse("<plist version=\"1.0\"><date>2001-01-02T00:00:01Z</date></plist>", 0));
  ASSERT_NE(parsed.ref, nullptr);
  // One day and one second after the reference date is 86400 + 1 = 86401 seconds of absolute time.
  EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(parsed.ref)), 86401.0);
}

// The exact bytes written are checked: the XML declaration, the DOCTYPE, tab indentation, and data
// written as base64 on its own indented line.
TEST(PropertyList, WritesStandardXMLWithSortedKeys) {
  // The job-ticket file: an array alternating injection site and bytes.
  Owned<CFMutableArrayRef> ticket(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  Owned<CFNumberRef> site(Number(kCFNumberSInt32Type, (SInt32)81));
  Owned<CFDataRef> code(DataOf("abc"));
  CFArrayAppendValue(ticket, site);
  CFArrayAppendValue(ticket, code);
  Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, ticket));
  ASSERT_NE(xml.ref, nullptr);
  EXPECT_EQ(Bytes(xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<array>\n"
            "\t<integer>81</integer>\n"
            "\t<data>\n"
            "\tYWJj\n"
            "\t</data>\n"
            "</array>\n"
            "</plist>\n");

  // Keys are inserted out of order to show that the writer sorts them. Uppercase 'B' sorts before
  // lowercase 'a' and 'b', so the expected order is B, a, b.
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(d, CFSTR("b"), kCFBooleanTrue);
  CFDictionarySetValue(d, CFSTR("a"), kCFBooleanFalse);
  CFDictionarySetValue(d, CFSTR("B"), kCFBooleanFalse);
  Owned<CFDataRef> dxml(CFPropertyListCreateXMLData(nullptr, d));
  std::string text = Bytes(dxml);
  size_t B = text.find("<key>B</key>"), a = text.find("<key>a</key>"),
         b = text.find("<key>b</key>");
  ASSERT_NE(B, std::string::npos);
  EXPECT_LT(B, a);
  EXPECT_LT(a, b);
}

// The same mutations are tried on lists parsed with each option. Each cast only compiles the
// calls, and the test expects a mutation of an immutable object to leave it unchanged. The
// dictionary starts with one key and the array with two elements; the string "x" and the data
// decoded from "AA==" start one unit long.
TEST(PropertyList, MutabilityOptionsDecideWhatCanChange) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
      "<key>list</key><array><string>x</string><data>AA==</data></array></dict></plist>";
  struct Case {
    CFOptionFlags option;
    bool containers;
    bool leaves;
  };
  const Case cases[] = {{kCFPropertyListImmutable, false, false},
                        {kCFPropertyListMutableContainers, true, false},
                        {kCFPropertyListMutableContainersAndLeaves, true, true}};
  for (const Case& c : cases) {
    Owned<CFPropertyListRef> p(Parse(doc, c.option));
    ASSERT_NE(p.ref, nullptr);
    CFMutableDictionaryRef d = (CFMutableDictionaryRef)p.ref;
    CFMutableArrayRef list = (CFMutableArrayRef)CFDictionaryGetValue(d, CFSTR("list"));
    CFDictionarySetValue(d, CFSTR("new"), kCFBooleanTrue);
    CFArrayAppendValue(list, kCFBooleanTrue);
    // Adding "new" grows the dictionary from 1 key to 2 only when the containers are mutable.
    EXPECT_EQ(CFDictionaryGetCount(d) == 2, c.containers) << c.option;
    EXPECT_EQ(CFArrayGetCount(list) == 3, c.containers) << c.option;
    CFMutableStringRef s = (CFMutableStringRef)CFArrayGetValueAtIndex(list, 0);
    CFStringAppendCString(s, "y", kCFStringEncodingUTF8);
    // Appending "y" makes the string "xy", of length 2, only when the leaves are mutable.
    EXPECT_EQ(CFStringGetLength(s) == 2, c.leaves) << c.option;
    CFMutableDataRef data = (CFMutableDataRef)CFArrayGetValueAtIndex(list, 1);
    CFDataAppendBytes(data, (const UInt8*)"z", 1);
    EXPECT_EQ(CFDataGetLength(data) == 2, c.leaves) << c.option;
  }
}

// Every document must give a null result and a non-"<null>" error. The documents include empty and
// blank input, JSON, unclosed and mismatched tags, invalid UTF-8, an embedded NUL, a hundred
// thousand opening brackets, a hundred thousand nested arrays, and binary headers with garbage or
// nothing after them.
TEST(PropertyList, MalformedDocumentsGiveNullAndAnError) {
  const std::vector<std::string> docs = {
      "",
      "   ",
      "garbage",
      "{ \"json\": 1 }",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
      "<plist version=\"1.0\"><array><string>x</array></plist>",
      "<plist version=\"1.0\"><dict><key>a</key><string>x</string></array></plist>",
      "<plist version=\"1.0\"><string>\xFF\xFE broken UTF-8</string></plist>",
      std::string("<plist version=\"1.0\"><string>a\0b</string></plist>", 48),
      "<plist version=\"1.0\">" + std::string(100000, '<') + "</plist>",
      "<plist version=\"1.0\">" +
          [] {
            std::string s;
            for (int i = 0; i < 100000; ++i) s += "<array>";
            return s;
          }() +
          "</plist>",
      "bplist00\x01\x02\x03garbage garbage garbage garbage",
      std::string("bplist00", 8),
  };
  for (size_t i = 0; i < docs.size(); ++i) {
    std::string error;
    Owned<CFPropertyListRef> p(Parse(docs[i], kCFPropertyListImmutable, &error));
    EXPECT_EQ(p.ref, nullptr) << "document " << i;
    EXPECT_NE(error, "<null>") << "document " << i;
  }
  CFStringRef err = nullptr;
  // A null data pointer is refused in the same way, with an error string.
  EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, &err), nullptr);
  EXPECT_NE(err, nullptr);
  if (err) CFRelease(err);
}

// Starts from one dictionary holding a number, data, a date and an array, and serializes it both
// as XML and as binary. Every prefix of each document must either parse or report an error. Each
// document with one byte overwritten only has to come back without crashing.
TEST(PropertyList, CutAndCorruptedDocumentsNeverCrash) {
  Owned<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFNumberRef> n(Number(kCFNumberSInt32Type, (SInt32)42));
  Owned<CFDataRef> bytes(DataOf("some bytes"));
  Owned<CFDateRef> date(CFDateCreate(nullptr, 5.0));
  CFDictionarySetValue(d, CFSTR("number"), n);
  CFDictionarySetValue(d, CFSTR("data"), bytes);
  CFDictionarySetValue(d, CFSTR("date"), date);
  // The dictionary retains the new array, so the release just below drops only the creation
  // reference.
  CFDictionarySetValue(d, CFSTR("list"),
                       CFArrayCreate(nullptr, (const void**)&n.ref, 1, &kCFTypeArrayCallBacks));
  CFRelease(CFDictionaryGetValue(d, CFSTR("list")));
  Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, d));
  Owned<CFDataRef> bin(
      CFPropertyListCreateData(nullptr, d, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
  for (CFDataRef source : {xml.ref, bin.ref}) {
    ASSERT_NE(source, nullptr);
    const std::string full = Bytes(source);
    // Every prefix, and the document with single bytes overwritten.
    for (size_t len = 0; len < full.size(); ++len) {
      std::string error;
      CFPropertyListRef p = Parse(full.substr(0, len), 0, &error);
      if (p)
        CFRelease(p);
      else
        EXPECT_NE(error, "<null>");
    }
    const char replacements[] = {'<', '>', '/', '\0', '\xFF', 'x'};
    for (size_t pos = 0; pos < full.size(); ++pos) {
      std::string bad = full;
      // The replacement cycles with the position; for example, pos 7 gives index 1 and so '>', and
      // pos 9 gives index 3 and so a NUL byte.
      bad[pos] = replacements[pos % sizeof replacements];
      CFPropertyListRef p = Parse(bad, kCFPropertyListMutableContainersAndLeaves);
      if (p) CFRelease(p);
    }
  }
}

// A binary property list of `count` arrays where array i holds `refs`
// references to array i + 1 (or, with `loop`, the last one holds the first).
std::string ChainedArrays(uint32_t count, int refs, bool loop) {
  // Writes v as `size` big-endian bytes, with the most significant byte first.
  auto be = [](uint64_t v, int size) {
    std::string out;
    for (int i = size - 1; i >= 0; --i) out += (char)(v >> (8 * i));
    return out;
  };
  std::string doc = "bplist00";
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count; ++i) {
    offsets.push_back((uint32_t)doc.size());
    bool last = i + 1 == count;
    if (last && !loop) {
      // The last array, when it does not loop, is written as an empty-array marker with no
      // references.
      doc += '\xA0';
      continue;
    }
    // The element count is stored in the marker's low four bits, so refs must stay below 15. Each
    // reference is 4 bytes long.
    doc += (char)(0xA0 | refs);
    for (int r = 0; r < refs; ++r) doc += be(last ? 0 : i + 1, 4);
  }
  uint64_t table = doc.size();
  for (uint32_t off : offsets) doc += be(off, 4);
  // The trailer gives 4-byte offsets and references, the object count, top object 0, and the
  // offset of the offset table. For example, ChainedArrays(3, 1, false) puts its objects at 8, 13
  // and 18, its table at 19 and the trailer at 31, for 63 bytes in all.
  doc += std::string(6, '\0') + (char)4 + (char)4 + be(count, 8) + be(0, 8) + be(table, 8);
  return doc;
}

// A binary property list of the given encoded objects (at most 255 bytes in
// all, one-byte references and offsets); the first object is the top.
std::string BinaryOf(const std::vector<std::string>& objects) {
  // Offsets, references, the object count and the table offset each fit in one byte. This is why
  // the objects must total at most 255 bytes.
  std::string doc = "bplist00";
  std::vector<char> offsets;
  for (const std::string& o : objects) {
    offsets.push_back((char)doc.size());
    doc += o;
  }
  size_t table = doc.size();
  doc.append(offsets.begin(), offsets.end());
  std::string trailer(32, '\0');
  // Bytes 6 and 7 set one-byte offsets and references, byte 15 holds the object count, and byte 31
  // holds the table offset. Top object 0 is left as the zero bytes.
  trailer[6] = trailer[7] = 1;
  trailer[15] = (char)objects.size();
  trailer[31] = (char)table;
  return doc + trailer;
}

// Each document must be accepted or refused as flagged. The refused cases are a chain too deep to
// nest, a cycle, shared arrays whose full unfolding is 2^40 nodes, a trailer of all 0xFF bytes,
// and strings or keys containing a NUL.
TEST(PropertyList, HostileBinaryDocumentsAreRefused) {
  struct Case {
    const char* name;
    std::string doc;
    bool accepted;
  };
  const Case cases[] = {
      {"shallow chain", ChainedArrays(10, 1, false), true},
      {"deep chain", ChainedArrays(200000, 1, false), false},
      {"cycle", ChainedArrays(3, 1, true), false},
      {"shared objects that unfold to 2^40 nodes", ChainedArrays(40, 2, false), false},
      {"trailer pointing outside",
       ChainedArrays(3, 1, false).substr(0, 30) + std::string(32, '\xFF'), false},
      // Strings and keys with a NUL character: refused, neither cut nor
      // handed to the library.
      {"dictionary", BinaryOf({std::string("\xD1\x01\x02", 3), "\x51k", "\x51v"}), true},
      {"dictionary key with a NUL", BinaryOf({std::string("\xD1\x01\x02", 3), std::string("\x52k\0", 3), "\x51v"}),
       false},
      {"ASCII string with a NUL", BinaryOf({std::string("\x53" "a\0b", 4)}), false},
      {"UTF-16 string with a NUL", BinaryOf({std::string("\x62\0a\0\0", 5)}), false},
  };
  for (const Case& c : cases) {
    std::string error;
    Owned<CFPropertyListRef> p(Parse(c.doc, 0, &error));
    EXPECT_EQ(p.ref != nullptr, c.accepted) << c.name << ": " << error;
  }
}

// None of these objects can be written as XML. Each must give null from
// CFPropertyListCreateXMLData, be reported invalid, and give null with a CFError from
// CFPropertyListCreateData.
TEST(PropertyList, ObjectsThatCannotBeWrittenGiveNull) {
  Owned<CFURLRef> url(CFURLCreateWithString(nullptr, CFSTR("http://x/"), nullptr));
  Owned<CFMutableDictionaryRef> badKey(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFNumberRef> n(Number(kCFNumberSInt32Type, (SInt32)1));
  // The dictionary's key is a number, which makes it unwritable even though its value is fine.
  CFDictionarySetValue(badKey, n, n);
  Owned<CFMutableArrayRef> cycle(CFArrayCreateMutable(nullptr, 0, nullptr));  // no retain: no leak
  CFArrayAppendValue(cycle, cycle.ref);
  const UniChar withNul[] = {'a', 0, 'b'};
  Owned<CFStringRef> nulString(CFStringCreateWithCharacters(nullptr, withNul, 3));
  const UniChar lone[] = {'a', 0xD800};
  Owned<CFStringRef> loneSurrogate(CFStringCreateWithCharacters(nullptr, lone, 2));
  Owned<CFMutableArrayRef> holdsURL(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  CFArrayAppendValue(holdsURL, url);

  struct Case {
    const char* name;
    CFPropertyListRef value;
  };
  const Case cases[] = {{"URL", url},
                        {"array holding a URL", holdsURL},
                        {"number key", badKey},
                        {"array holding itself", cycle},
                        {"string with NUL", nulString},
                        {"lone surrogate", loneSurrogate},
                        {"null", nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, c.value), nullptr) << c.name;
    EXPECT_FALSE(CFPropertyListIsValid(c.value, kCFPropertyListXMLFormat_v1_0)) << c.name;
    CFErrorRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateData(nullptr, c.value, kCFPropertyListXMLFormat_v1_0, 0, &error),
              nullptr)
        << c.name;
    ASSERT_NE(error, nullptr) << c.name;
    EXPECT_EQ(CFGetTypeID(error), CFErrorGetTypeID());
    CFRelease(error);
  }
  // The same number is valid for XML and refused for the OpenStep format, so validity depends on
  // the format asked for.
  EXPECT_TRUE(CFPropertyListIsValid(n, kCFPropertyListXMLFormat_v1_0));
  EXPECT_FALSE(CFPropertyListIsValid(n, kCFPropertyListOpenStepFormat));
}

// The document declares UTF-16 and is converted to UTF-16 bytes before parsing, so the reader has
// to decode it; the non-ASCII title must survive that. The result is then written as binary and
// read back.
TEST(PropertyList, ReadsUTF16AndBinaryDocumentsAndReportsTheFormat) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\"><dict>"
      "<key>PDE Panel Title</key><string>Farbe \xC3\xA4</string></dict></plist>";
  Owned<CFStringRef> text(CFStringCreateWithCString(nullptr, doc.c_str(), kCFStringEncodingUTF8));
  Owned<CFDataRef> utf16(
      CFStringCreateExternalRepresentation(nullptr, text, kCFStringEncodingUnicode, 0));
  ASSERT_NE(utf16.ref, nullptr);
  CFStringRef err = nullptr;
  Owned<CFPropertyListRef> p(CFPropertyListCreateFromXMLData(nullptr, utf16, 0, &err));
  ASSERT_NE(p.ref, nullptr) << Text(err);
  EXPECT_EQ(
      Text((CFStringRef)CFDictionaryGetValue((CFDictionaryRef)p.ref, CFSTR("PDE Panel Title"))),
      "Farbe \xC3\xA4");

  CFErrorRef error = nullptr;
  Owned<CFDataRef> bin(
      CFPropertyListCreateData(nullptr, p, kCFPropertyListBinaryFormat_v1_0, 0, &error));
  ASSERT_NE(bin.ref, nullptr);
  // The format starts out as OpenStep, so the check below proves that the reader overwrote it with
  // the binary format.
  CFPropertyListFormat format = kCFPropertyListOpenStepFormat;
  Owned<CFPropertyListRef> back(CFPropertyListCreateWithData(nullptr, bin, 0, &format, &error));
  EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
  EXPECT_TRUE(CFEqual(back, p));

  Owned<CFDataRef> junk(DataOf("junk"));
  // Junk input gives null and a CFError with the corrupt-read code and a description, and leaves
  // error set for the release that follows.
  EXPECT_EQ(CFPropertyListCreateWithData(nullptr, junk, 0, &format, &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListReadCorruptError);
  Owned<CFStringRef> description(CFErrorCopyDescription(error));
  EXPECT_NE(description.ref, nullptr);
  CFRelease(error);
}

// The copy's inner string and array are changed. The copy must then differ from the original, and
// the original's inner array must still hold its single element.
TEST(PropertyList, DeepCopyIsIndependent) {
  Owned<CFPropertyListRef> p(
      Parse("<plist version=\"1.0\"><array><array><string>x</string></array></array></plist>", 0));
  Owned<CFPropertyListRef> copy(
      CFPropertyListCreateDeepCopy(nullptr, p, kCFPropertyListMutableContainersAndLeaves));
  ASSERT_TRUE(CFEqual(copy, p));
  CFMutableArrayRef inner = (CFMutableArrayRef)CFArrayGetValueAtIndex((CFArrayRef)copy.ref, 0);
  CFStringAppendCString((CFMutableStringRef)CFArrayGetValueAtIndex(inner, 0), "y",
                        kCFStringEncodingUTF8);
  CFArrayAppendValue(inner, kCFBooleanTrue);
  EXPECT_FALSE(CFEqual(copy, p));
  EXPECT_EQ(CFArrayGetCount((CFArrayRef)CFArrayGetValueAtIndex((CFArrayRef)p.ref, 0)), 1);
}

// The list is written to a file inside a fresh temporary directory through a file URL, read back,
// and parsed. It must equal the list that was written. The file and the directory are removed at
// the end, but only if every ASSERT before that point passed.
TEST(PropertyList, FilesWriteAndReadThroughURLs) {
  char tmpl[] = "/tmp/plist_testXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/ZKI.TesselPrinter.plist";
  Owned<CFStringRef> p(CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8));
  Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, false));
  const void* triple[] = {CFSTR("Tovak 1"), CFSTR("10.1.2.3"), kCFBooleanTrue};
  Owned<CFArrayRef> list(CFArrayCreate(nullptr, triple, 3, &kCFTypeArrayCallBacks));
  Owned<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, list));
  SInt32 error = -1;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url, xml, nullptr, &error));
  CFDataRef read = nullptr;
  ASSERT_TRUE(
      CFURLCreateDataAndPropertiesFromResource(nullptr, url, &read, nullptr, nullptr, &error));
  // The read call returned a reference that the caller owns; readOwned takes it over so it is
  // released when the test ends.
  Owned<CFDataRef> readOwned(read);
  Owned<CFPropertyListRef> back(
      CFPropertyListCreateFromXMLData(nullptr, read, kCFPropertyListImmutable, nullptr));
  EXPECT_TRUE(CFEqual(back, list));
  unlink(path.c_str());
  rmdir(tmpl);
}

}  // namespace
