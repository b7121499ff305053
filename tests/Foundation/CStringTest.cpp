/*
 * Exercises CString and CError. A CString can hold no buffer, own a heap copy, or borrow the
 * caller's bytes, and it converts CFStrings through the system encoding. A CError holds a code, a
 * copied description and a fatal flag. Text reads a string through its char pointer conversion, so
 * nullptr means no buffer while "" means an empty one. The CFString tests run inside a
 * SystemEncodingScope, which must outlive every conversion in the test body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CError.h"
#include "CString.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFString.h"

namespace {

// Runs a test body with the system encoding set to UTF-8, and restores it.
class SystemEncodingScope {
public:
  // Takes the current system encoding before changing it, so the destructor puts back whatever was
  // in force, including under nested scopes.
  explicit SystemEncodingScope(CFStringEncoding encoding) : mOld(CFStringGetSystemEncoding()) {
    ZKISetSystemEncoding(encoding);
  }
  ~SystemEncodingScope() { ZKISetSystemEncoding(mOld); }

private:
  CFStringEncoding mOld;
};

// Goes through the conversion operator, so a string without buffer yields nullptr; the EXPECT_EQ
// checks against nullptr depend on that.
char const* Text(CString const& s) { return static_cast<char const*>(s); }

}  // namespace

TEST(CString, ChainedAppendGrowsTheLeftOperand) {
  CString key("x");
  // operator+ appends into the left operand and returns it by reference, so the chain grows key
  // from "x" (1 byte) to "xbc" (3 bytes) without any temporary.
  CString& result = key + "b" + "c";
  EXPECT_EQ(&result, &key);
  EXPECT_STREQ(Text(key), "xbc");
  EXPECT_EQ(key.Size(), 3u);

  CString none;
  // Appending empty or null text to a string without buffer allocates nothing; only non-empty text
  // creates the buffer.
  none + "";
  EXPECT_EQ(Text(none), nullptr);
  none + nullptr;
  EXPECT_EQ(Text(none), nullptr);
  none + "abc";
  EXPECT_STREQ(Text(none), "abc");
}

TEST(CString, ConstructionAndAssignment) {
  CString null(static_cast<char const*>(nullptr));
  EXPECT_EQ(Text(null), nullptr);
  EXPECT_TRUE(null.Empty());

  CString s("hello");
  // The source points into the buffer being replaced, so the new text has to be copied before the
  // old storage is released.
  s = Text(s);  // its own buffer
  EXPECT_STREQ(Text(s), "hello");
  s = s;
  EXPECT_STREQ(Text(s), "hello");

  CString copy(s);
  EXPECT_NE(Text(copy), Text(s));
  EXPECT_STREQ(Text(copy), "hello");

  CString other;
  other = copy;
  EXPECT_STREQ(Text(other), "hello");
  // A null char pointer drops the buffer and resets Size to 0.
  other = static_cast<char const*>(nullptr);
  EXPECT_EQ(Text(other), nullptr);
  EXPECT_EQ(other.Size(), 0u);

  CString fromNull;
  // A null CFStringRef leaves an allocated empty string instead of no buffer, so Text is non-null
  // here.
  fromNull = static_cast<CFStringRef>(nullptr);
  ASSERT_NE(Text(fromNull), nullptr);
  EXPECT_STREQ(Text(fromNull), "");
}

TEST(CString, CFStringConstructorKeepsCharacterCountAndAssignmentTakesEveryCharacter) {
  SystemEncodingScope utf8(kCFStringEncodingUTF8);
  // Three characters, six bytes in UTF-8.
  CFStringRef wide = CFStringCreateWithCString(nullptr, "\xC3\xA4\xC3\xB6\xC3\xBC", kCFStringEncodingUTF8);
  ASSERT_NE(wide, nullptr);

  CString constructed(wide);
  EXPECT_STREQ(Text(constructed), "\xC3\xA4\xC3\xB6\xC3\xBC");
  // Size is the CFString's character count, 3, not the 6 bytes the buffer holds before its NUL.
  EXPECT_EQ(constructed.Size(), 3u);
  // Three bytes a character, and four for one beyond the first plane: the
  // buffer is as wide as the system encoding needs.
  for (char const* text : {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", "\xD7\x94\xF0\x9F\x96\xA8"}) {
    CFStringRef wider = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CString made(wider);
    EXPECT_STREQ(Text(made), text);
    // CFStringGetLength counts UTF-16 units, so the four-byte character counts as two; the
    // expected size therefore comes from the CFString itself.
    EXPECT_EQ(made.Size(), (UInt32)CFStringGetLength(wider));
    CFRelease(wider);
  }

  // Assignment makes room for the widest text too, for a character beyond
  // the first plane as well.
  for (char const* text : {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xE3\x81\x82\xE3\x81\x84", "\xD7\x94\xF0\x9F\x96\xA8"}) {
    CFStringRef wider = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    // Starting from the 3 bytes of "old" means each assigned text needs more room than the
    // existing buffer.
    CString assigned("old");
    assigned = wider;
    EXPECT_STREQ(Text(assigned), text);
    CFRelease(wider);
  }

  CFStringRef abc = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingMacRoman);
  CString plain(abc);
  EXPECT_STREQ(Text(plain), "abc");
  CString plainAssigned;
  plainAssigned = abc;
  // The CFString is released before the check, which shows that the assigned string holds bytes of
  // its own.
  CFRelease(abc);
  EXPECT_STREQ(Text(plainAssigned), "abc");
  CFRelease(wide);
}

TEST(CString, InsertAndRemoveWorkOnTheRealBytesOfMultiByteText) {
  SystemEncodingScope utf8(kCFStringEncodingUTF8);
  CFStringRef wide = CFStringCreateWithCString(nullptr, "\xC3\xA4\xC3\xB6\xC3\xBC", kCFStringEncodingUTF8);
  CString s(wide);
  CFRelease(wide);
  ASSERT_EQ(s.Size(), 3u);

  char* text = const_cast<char*>(Text(s));
  // Byte 6 is the NUL after three two-byte characters, so positions are byte pointers and not
  // character indexes; inserting at the NUL appends.
  s.Insert(text + 6, "xyz");  // at the NUL: appends
  EXPECT_STREQ(Text(s), "\xC3\xA4\xC3\xB6\xC3\xBCxyz");

  // The pointer is fetched again after every change because the buffer can move.
  text = const_cast<char*>(Text(s));
  s.Remove(text + 2, 2);  // the second character
  EXPECT_STREQ(Text(s), "\xC3\xA4\xC3\xBCxyz");

  text = const_cast<char*>(Text(s));
  // A count past the end is clamped, so from byte 4 only the bytes up to the NUL are removed.
  s.Remove(text + 4, 100);  // more than is left: up to the end
  EXPECT_STREQ(Text(s), "\xC3\xA4\xC3\xBC");
}

TEST(CString, InsertAndRemoveIgnorePositionsOutsideTheBuffer) {
  CString s("abcdef");
  char elsewhere[8] = "zzzzzzz";
  // Both null and foreign positions are ignored, and the foreign array is left untouched.
  s.Insert(elsewhere, "x");
  s.Remove(elsewhere, 2);
  s.Insert(nullptr, "x");
  s.Remove(nullptr, 1);
  EXPECT_STREQ(Text(s), "abcdef");
  EXPECT_STREQ(elsewhere, "zzzzzzz");

  char* text = const_cast<char*>(Text(s));
  // The NUL position is valid for Insert, as the earlier test shows, but not for Remove.
  s.Remove(text + 6, 1);  // the NUL is not text
  EXPECT_STREQ(Text(s), "abcdef");
  s.Insert(text, "");
  EXPECT_STREQ(Text(s), "abcdef");

  text = const_cast<char*>(Text(s));
  // Inserting at the start shifts all 6 bytes right and raises Size from 6 to 7.
  s.Insert(text, ">");
  EXPECT_STREQ(Text(s), ">abcdef");
  EXPECT_EQ(s.Size(), 7u);

  CString none;
  none.Insert(elsewhere, "x");
  EXPECT_EQ(Text(none), nullptr);
}

TEST(CString, ComparisonTreatsAStringWithoutBufferAsEmpty) {
  CString none;
  CString empty("");
  CString a("a");
  // No buffer, an empty buffer, "" and nullptr all compare as the same empty text.
  EXPECT_TRUE(none == empty);
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(none == static_cast<char const*>(nullptr));
  EXPECT_FALSE(none == a);
  EXPECT_FALSE(a == none);
  EXPECT_TRUE(a == "a");
  EXPECT_TRUE(a != "b");
  EXPECT_FALSE(none.Contains("a"));
  EXPECT_TRUE(none.Contains(""));
}

TEST(CString, ContainsAndReplace) {
  CString s("Hello World");
  // Contains ignores case, so "wORLD" matches, while a longer needle does not.
  EXPECT_TRUE(s.Contains("wORLD"));
  EXPECT_FALSE(s.Contains("worlds"));

  s.Replace(CString("World"), CString("There"));
  EXPECT_STREQ(Text(s), "Hello There");
  // Only the first match is replaced: of the three l's just the first one becomes "LL".
  s.Replace(CString("l"), CString("LL"));
  EXPECT_STREQ(Text(s), "HeLLlo There");
  s.Replace(CString("missing"), CString("x"));
  EXPECT_STREQ(Text(s), "HeLLlo There");
  s.Replace(CString(" There"), CString(""));
  EXPECT_STREQ(Text(s), "HeLLlo");
}

TEST(CString, BorrowedTextIsNeverWrittenOrFreed) {
  // Every change leaves the owner's bytes as they were: the string works on
  // a copy of its own from then on (ASan sees a free of the owner's bytes).
  char owner[] = "keyword\0rest";
  const struct {
    const char* what;
    void (*change)(CString&);
    const char* result;
  } cases[] = {
      {"remove", [](CString& s) { s.Remove(const_cast<char*>(s.c_str()) + 1, 2); }, "kword"},
      {"replace", [](CString& s) { s.Replace(CString("word"), CString("W")); }, "keyW"},
      {"insert", [](CString& s) { s.Insert(const_cast<char*>(s.c_str()), ">"); }, ">keyword"},
      {"append", [](CString& s) { s + "s"; }, "keywords"},
      {"assign", [](CString& s) { s = "other"; }, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CString s("earlier");
      // Borrow replaces the earlier owned text and points at the caller's 7 bytes without copying
      // them.
      s.Borrow(owner, 7);
      EXPECT_TRUE(s.Borrowed());
      EXPECT_EQ(Text(s), owner);
      EXPECT_EQ(s.Size(), 7u);
      EXPECT_TRUE(s == "keyword");
      c.change(s);
      EXPECT_STREQ(Text(s), c.result);
      EXPECT_FALSE(s.Borrowed());
    }
    // The whole array, including its inner NUL and "rest", must be intact after the string is
    // gone.
    EXPECT_EQ(std::string(owner, sizeof owner), std::string("keyword\0rest", sizeof owner));
  }
  CString copy;
  {
    CString s;
    s.Borrow(owner, 7);
    // Copying a borrowed string produces an owned buffer, not a second borrower of owner.
    copy = s;
  }
  EXPECT_NE(Text(copy), owner);
  EXPECT_STREQ(Text(copy), "keyword");
}

TEST(CError, RecordsCodeDescriptionAndFatalFlag) {
  CError none;
  EXPECT_TRUE(none == 0);
  EXPECT_EQ(none.Description(), nullptr);
  EXPECT_FALSE(none.IsFatal());

  char text[] = "bad line";
  CError error(18, text, true);
  // The description was copied at construction, so changing the caller's array after that has no
  // effect on it.
  text[0] = 'X';  // the record keeps its own copy
  EXPECT_TRUE(error == 18);
  EXPECT_TRUE(error != 28);
  EXPECT_STREQ(error.Description(), "bad line");
  EXPECT_TRUE(error.IsFatal());

  CError copy(error);
  none = error;
  EXPECT_STREQ(copy.Description(), "bad line");
  EXPECT_NE(copy.Description(), error.Description());
  EXPECT_EQ(none.Code(), 18);
  // An empty description is stored as null rather than as "".
  none.Description("");
  EXPECT_EQ(none.Description(), nullptr);
}
