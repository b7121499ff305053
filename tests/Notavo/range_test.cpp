// The range fields of the job-notes pane: which range options are shown,
// the acceptable values, the value as text, and the feature code each one
// adds at site 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "ZKIRange.h"
#include "notavo_support.h"

using namespace notavo_test;

namespace {

// The ticket key under which these tests collect the output fragments.
#define kTestPSKey CFSTR("ZKI.PSData.test.notavo.range")

std::vector<std::string> Keywords(ZKIRangeList& list) {
  std::vector<std::string> out;
  // The list is walked as a linked list from first() through getNext().
  for (LinkElement_Dual* e = list.first(); e; e = e->getNext())
    out.push_back(static_cast<ZKIRange*>(e)->control()->Keyword());
  return out;
}

std::string CodeOf(PPDXRangeControl* control) {
  // Called with null, PostScript returns the size of the code; the second call writes that many
  // bytes into the string.
  long size = control->PostScript(nullptr);
  std::string code((size_t)size, '\0');
  control->PostScript(reinterpret_cast<unsigned char*>(&code[0]));
  return code;
}

std::vector<Fragment> Output(ZKIRangeList& list, std::string const& ppdPath, OSStatus* result = nullptr) {
  // Each call makes a fresh session and ticket on the PPD file, so no fragments are left over from
  // an earlier call.
  PrinterSession session(ppdPath);
  PrintSettingsTicket settings(session.get());
  ZKIJobTicket ticket(&settings, kTestPSKey);
  OSStatus r = list.outInjectionData(&ticket, session.get());
  if (result) *result = r;
  return FragmentsOf(ticket.Fragments());
}

// Templ("ZKC") gives "<</ZKC <*ZKC>>> setpagedevice", which with the value 3 becomes the "<</ZKC
// 3>> setpagedevice" line expected below.
std::string Templ(char const* keyword) { return std::string("<</") + keyword + " <*" + keyword + ">>> setpagedevice"; }

}  // namespace

TEST(RangeFields, OtherPanesRangesAreLeftOut) {
  std::string body;
  // Six keywords, each shown by another pane, are added; none may enter the list.
  for (char const* k : {"ZKScale", "ZKBookMargin", "ZKImageBackX", "ZKImageBackY", "ZKImageFrontX", "ZKImageFrontY"})
    body += Range(std::string("*") + k, k, "0;100;1;0", Templ(k));
  // Ranges with the WithConvUnits or MacGX command options are left out as well, whatever their
  // keyword.
  body += Range("*ZKUnits", "Units", "0;100;1;0", Templ("ZKUnits"), "Command|WithConvUnits");
  body += Range("*ZKShift", "Shift", "0;100;1;0", Templ("ZKShift"), "Command|MacGX");
  body += Note("*Notes1", "Notes", "32");
  TestModel model(PPDText(body));
  ZKIRangeList list(*model.get());
  EXPECT_TRUE(list.isValid());
  EXPECT_EQ(0, list.count()) << ::testing::PrintToString(Keywords(list));
  EXPECT_TRUE(Output(list, model.path()).empty());

  TestModel mixed(PPDText(Range("*ZKDensity", "Density", "0;100;5;50", Templ("ZKDensity")) +
                          Range("*ZKScale", "Scale", "25;400;1;100", Templ("ZKScale")) +
                          Range("*ZKSetCopies", "Copies", "1;99;1;1", Templ("ZKSetCopies"))));
  ZKIRangeList shown(*mixed.get());
  // *ZKScale is dropped from the mixed PPD, and the other two keep the PPD order.
  EXPECT_EQ((std::vector<std::string>{"*ZKDensity", "*ZKSetCopies"}), Keywords(shown));
}

TEST(RangeFields, AcceptableValues) {
  TestModel model(PPDText(Range("*ZKFive", "Five", "0;100;5;0", Templ("ZKFive")) +
                          Range("*ZKOne", "One", "0;100;1;0", Templ("ZKOne")) +
                          Range("*ZKNeg", "Neg", "-10;10;5;0", Templ("ZKNeg")) +
                          Range("*ZKZero", "Zero", "0;10;0;0", Templ("ZKZero"))));
  ZKIRangeList list(*model.get());
  // All four are kept, in PPD order, which the index lookups below depend on.
  ASSERT_EQ(4, list.count());
  ZKIRange* five = static_cast<ZKIRange*>(list.index(0));
  ZKIRange* one = static_cast<ZKIRange*>(list.index(1));
  ZKIRange* neg = static_cast<ZKIRange*>(list.index(2));
  ZKIRange* zero = static_cast<ZKIRange*>(list.index(3));
  struct Case {
    ZKIRange* range;
    long value;
    bool acceptable;
  };
  Case cases[] = {
      {five, 0, true},  {five, 5, true},  {five, 100, true}, {five, 7, false},  {five, -5, false},
      {five, 105, false}, {one, 0, true}, {one, 37, true},   {one, 100, true},  {one, 101, false},
      {neg, -10, true}, {neg, -5, true},  {neg, -7, false},  {neg, 11, false},
      // A step of 0 only bounds the value.
      {zero, 3, true},  {zero, 11, false},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.acceptable, c.range->acceptableValue(c.value)) << c.range->control()->Keyword() << " " << c.value;
}

TEST(RangeFields, ValueAsTextAndTitle) {
  TestModel model(PPDText(Range("*ZKFive", "Five Steps", "0;100;5;50", Templ("ZKFive"))));
  ZKIRangeList list(*model.get());
  ZKIRange* range = static_cast<ZKIRange*>(list.first());
  ASSERT_NE(nullptr, range);
  char text[32];
  // getUserData returns the text length, 2 for "50".
  EXPECT_EQ(2, range->getUserData(text));
  EXPECT_STREQ("50", text);
  // The title length with a null buffer is 11, the ten characters of "Five Steps" plus one.
  EXPECT_EQ(11u, range->getTitle(nullptr));
  range->getTitle(text);
  EXPECT_STREQ("Five Steps", text);
  // The limit of 3 equals the digit count of the maximum, 100.
  EXPECT_EQ(3, range->dataEntryGlyphLimit());
  struct Case {
    char const* text;
    long value;
  };
  // A value below the minimum, or no number, gives 0; above the maximum gives 100; 12 is not a
  // multiple of 5 and becomes 10; leading blanks and trailing letters are ignored, so " 25x" gives
  // 25.
  Case cases[] = {{"12", 10}, {"150", 100}, {"-3", 0}, {"abc", 0}, {"99999999999999", 100}, {" 25x", 25}};
  for (Case const& c : cases) {
    range->setUserData(c.text);
    EXPECT_EQ(c.value, range->control()->GetValue()) << c.text;
  }
}

// A template for the keyword whose feature block is exactly size bytes:
// padding lines of at most 80 characters (PPD lines are short).
std::string SizedTemplate(std::string const& keyword, long size) {
  // The padding is found by measuring and correcting: each try adds the shortfall to pad and
  // measures again, for at most four tries.
  long pad = 0;
  for (int tries = 0; tries < 4; ++tries) {
    std::string templ = "<" + keyword + ">";
    // Padding comes as lines of up to 80 'p's, each with its own newline, so the first guess falls
    // short by the newlines; e.g. a pad of 196 gives lines of 80, 80 and 36 plus three newlines,
    // and the next try adds the shortfall.
    for (long left = pad; left > 0; left -= 80) templ += "\n" + std::string((size_t)std::min(left, 80L), 'p');
    TestModel probe(PPDText(Range(keyword, "A", "0;9;1;1", templ)));
    long got = probe->GetControls()->FindRangeControl(keyword.c_str(), true)->PostScript(nullptr);
    if (got == size) return templ;
    pad += size - got;
  }
  // An empty template means no try hit the size exactly; the callers assert against that.
  return std::string();
}

TEST(RangeFields, EachRangeWritesItsFeatureCodeAtSite20) {
  // Blocks of 256 and 257 bytes: the fixed buffer and an allocated one
  // give the same output.
  std::string t256 = SizedTemplate("*ZKA", 256), t257 = SizedTemplate("*ZKB", 257);
  ASSERT_FALSE(t256.empty());
  ASSERT_FALSE(t257.empty());
  TestModel model(PPDText(Range("*ZKA", "A", "0;9;1;1", t256) + Range("*ZKB", "B", "0;9;1;1", t257) +
                          Range("*ZKC", "C", "0;9;1;3", Templ("ZKC"))));
  PPDXRangeControl* a = model->GetControls()->FindRangeControl("*ZKA", true);
  PPDXRangeControl* b = model->GetControls()->FindRangeControl("*ZKB", true);
  PPDXRangeControl* c = model->GetControls()->FindRangeControl("*ZKC", true);
  // The blocks are exactly one byte apart: 256 and 257.
  EXPECT_EQ(256, a->PostScript(nullptr));
  EXPECT_EQ(257, b->PostScript(nullptr));
  ZKIRangeList list(*model.get());
  OSStatus result = -1;
  std::vector<Fragment> fragments = Output(list, model.path(), &result);
  EXPECT_EQ(noErr, result);
  // Each range gives one fragment at site 20, in list order, holding exactly its own feature code.
  std::vector<Fragment> want = {{20, CodeOf(a)}, {20, CodeOf(b)}, {20, CodeOf(c)}};
  EXPECT_EQ(want, fragments);
  EXPECT_EQ("%%BeginFeature: *ZKC 3\n<</ZKC 3>> setpagedevice\n%%EndFeature\n", fragments[2].bytes);
}

TEST(RangeFields, EmptyModelGivesAnEmptyValidList) {
  // A model built with no parse options holds no ranges.
  ZKIPPD empty(_PARSE_OPTIONS_(0));
  ZKIRangeList list(empty);
  EXPECT_TRUE(list.isValid());
  EXPECT_EQ(0, list.count());
  // Without a ticket or a session the output is refused with paramErr.
  EXPECT_EQ(paramErr, list.outInjectionData(nullptr, nullptr));
}
