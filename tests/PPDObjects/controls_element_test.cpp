// Elements and the control base: display filter, names, flag words, saving
// and rebuilding, the feature block and placeholder injection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PPDXElement.h"
#include "PPDXPopupControl.h"
#include "PPDXSpecialOption.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "TextConverter.h"
#include "controls_support.h"

using namespace controls_test;

namespace {

// Exercises PPDXElement and PPDXControl through two subclasses, Element and Control, that add only
// empty overrides, so every expectation shows the base classes' own behaviour. An element is built
// from a keyword, an optional CFString name and a visibility flag, or rebuilt from a Settings
// store under a numeric id. Save writes tagged items, which the Item helper reads back as raw
// bytes for comparison. The control tests cover the flag-word list, the PostScript buffer, the
// %%BeginFeature wrapper made by GeneratePSOutputData, placeholder replacement by the static
// Inject, and the flat accessors given null pointers.
struct Element : PPDXElement {
  using PPDXElement::PPDXElement;
  ~Element() override {}
};

// A control whose own operations do nothing: the base's behaviour shows.
struct Control : PPDXControl {
  using PPDXControl::PPDXControl;
  ~Control() override {}
  // These empty overrides make Control instantiable. None of them touches the store or a value, so
  // Save and the Settings constructor run only the base's code.
  void ResetToDefaultValue() override {}
  OSStatus Restore(Settings&, long const&) override { return noErr; }
  CFStringRef GetCurrentControlValueString() override { return nullptr; }
  void SetCurrentControlWithCFString(CFStringRef) override {}
};

// Reads an item in two passes: a null buffer with size 0 asks Get for the size, then a string of
// that size receives the bytes. A non-zero status from the first call gives "<missing>", so tests
// can compare absent items as well as present ones.
std::string Item(Settings& settings, UInt32 tag, SInt32 id) {
  SInt32 size = 0;
  if (settings.Get(tag, id, nullptr, size, false) != 0) return "<missing>";
  std::string bytes((size_t)size, '\0');
  settings.Get(tag, id, &bytes[0], size, false);
  return bytes;
}

}  // namespace

// Each row gives visibility, whether a parent is set, the option value and the expected answer.
// With options 0 an element shows only when it is visible and has a parent. Value 1 also lets a
// visible orphan show. Value 2 shows an invisible element with a parent but hides a visible
// orphan. Values 3 and 7 show even an invisible orphan.
TEST(ElementTest, DisplayFilterFollowsVisibilityAndParent) {
  struct Case {
    bool visible, parent;
    _DISPLAY_OPTIONS_ options;
    bool shown;
  } cases[] = {
      {true, true, 0, true},   {true, false, 0, false},  {false, true, 0, false},
      {true, false, 1, true},  {false, true, 1, false},  {false, true, 2, true},
      {true, false, 2, false}, {false, false, 3, true},  {false, false, 7, true},
  };
  // One page serves every row, and each row builds a fresh element, so a SetParent call never
  // carries over between cases.
  Element page("Page", CF("Page"), true);
  for (const Case& c : cases) {
    Element element("*Item", CF("Item"), c.visible);
    if (c.parent) element.SetParent(&page);
    EXPECT_EQ(c.shown, element.OkayToDisplay(c.options))
        << "visible " << c.visible << " parent " << c.parent << " options " << c.options;
  }
}

// With a null name, UserName falls back to the keyword without its leading '*' ("*ZKDuplex" gives
// "ZKDuplex"), or to the keyword unchanged when it has no '*'. A null keyword gives a null
// Keyword() but an empty, non-null UserName.
TEST(ElementTest, ElementWithoutNameIsNamedFromItsKeyword) {
  Element control("*ZKDuplex", nullptr, true);
  EXPECT_STREQ("ZKDuplex", control.UserName());
  EXPECT_EQ("ZKDuplex", Text(control.CFStringUserName()));
  Element group("Finishing", nullptr, true);
  EXPECT_STREQ("Finishing", group.UserName());
  Element none(nullptr, nullptr, false);
  EXPECT_EQ(nullptr, none.Keyword());
  EXPECT_STREQ("", none.UserName());
}

// The 702-byte name checks that neither the name conversion nor the saved local-name item is cut
// at a fixed buffer size. Both must give back all 702 bytes.
TEST(ElementTest, LongNamesAreConvertedWhole) {
  std::string long_name(700, 'x');
  long_name += "\xC3\xA9";  // e acute
  Element element("*Long", CF(long_name.c_str()), true);
  std::string expected(700, 'x');
  expected += "\xC3\xA9";  // e acute in the system encoding (UTF-8)
  EXPECT_EQ(expected, Str(element.UserName()));
  Settings settings;
  ASSERT_EQ(noErr, element.Save(settings, 7));
  EXPECT_EQ(expected, Item(settings, kElementLocalNameTag, 7));
}

// Save stores the keyword with its '*' and the parent's keyword ("Pane"), not the parent's display
// name "The Pane". The Settings constructor reads both back.
TEST(ElementTest, SaveAndRebuildKeepParentKeywordApart) {
  Element page("Pane", CF("The Pane"), true);
  Element element("*Resolution", CF("R\xC3\xA9solution"), true);
  element.SetParent(&page);
  Settings settings;
  ASSERT_EQ(noErr, element.Save(settings, 4001));
  EXPECT_EQ("*Resolution", Item(settings, kElementKeywordTag, 4001));
  EXPECT_EQ("Pane", Item(settings, kElementParentTag, 4001));

  Element rebuilt(settings, 4001);
  EXPECT_STREQ("*Resolution", rebuilt.Keyword());
  EXPECT_EQ("R\xC3\xA9solution", Text(rebuilt.CFStringUserName()));
  EXPECT_TRUE(rebuilt.IsVisible());
  // The saved parent waits apart until the model relinks it; the element is
  // an orphan until then and never treats the keyword as an element.
  EXPECT_STREQ("Pane", rebuilt.PendingParentKeyword());
  // The rebuild records only the parent keyword, so GetParent stays null and IsOrphan stays true.
  // ClearPendingParent then drops that string.
  EXPECT_EQ(nullptr, rebuilt.GetParent());
  EXPECT_TRUE(rebuilt.IsOrphan());
  rebuilt.ClearPendingParent();
  EXPECT_EQ(nullptr, rebuilt.PendingParentKeyword());
}

// Only the keyword item is stored here. Visibility therefore comes back false, the name is derived
// from the keyword, and no parent is pending. An id with no items gives a null keyword and an
// empty name rather than an error.
TEST(ElementTest, RebuildWithoutVisibleOrNameItems) {
  Settings settings;
  settings.Add(kElementKeywordTag, 9, "*Staple", 7);
  Element rebuilt(settings, 9);
  EXPECT_FALSE(rebuilt.IsVisible());
  EXPECT_STREQ("Staple", rebuilt.UserName());
  EXPECT_EQ(nullptr, rebuilt.PendingParentKeyword());

  Element empty(settings, 10);  // nothing saved under this id
  EXPECT_EQ(nullptr, empty.Keyword());
  EXPECT_STREQ("", empty.UserName());
}

// DeferName sets the name from a translation of a given length, through a converter from ISO
// Latin-1. The rows show a Latin-1 byte converted to UTF-8, only the first 3 bytes of "Cut here"
// taken, and the keyword-derived name kept when the translation is empty or null or the converter
// is null. Each result is then saved and compared with an element given that name at construction,
// so a deferred name must be stored exactly like a given one.
TEST(ElementTest, ParsedNameIsMadeFromItsTranslationAndSavedAsAGivenOne) {
  TextConverter latin1(kTextEncodingISOLatin1, CFStringGetSystemEncoding());
  struct Case {
    const char* translation;
    size_t length;
    bool converter;
    const char* name;  // UTF-8
  } cases[] = {
      {"R\xE9solution", 10, true, "R\xC3\xA9solution"},
      {"Cut here", 3, true, "Cut"},  // only the length given
      {"", 0, true, "Resolution"},   // no translation: the keyword
      {nullptr, 0, true, "Resolution"},
      {"Plain", 5, false, "Resolution"},  // nothing to convert with
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Page and element are made inside the loop, so every row starts with an element whose name is
    // still unset.
    Element page("Pane", CF("The Pane"), true);
    Element element("*Resolution", nullptr, true);
    element.SetParent(&page);
    element.DeferName(c.translation, c.length, c.converter ? &latin1 : nullptr);
    EXPECT_STREQ("*Resolution", element.Keyword());
    EXPECT_EQ(c.name, Text(element.CFStringUserName()));

    // Saved as an element given the same name at construction.
    Element given("*Resolution", CF(c.name), true);
    given.SetParent(&page);
    Settings mine, theirs;
    ASSERT_EQ(noErr, element.Save(mine, 3));
    ASSERT_EQ(noErr, given.Save(theirs, 3));
    // Item gives "<missing>" for an absent item, so an item saved on one side only also fails the
    // comparison.
    for (UInt32 tag : {kElementKeywordTag, kElementLocalNameTag, kElementCFNameTag, kElementParentTag})
      EXPECT_EQ(Item(theirs, tag, 3), Item(mine, tag, 3)) << tag;
  }

  // A rebuilt element renamed so keeps its keyword and pending parent.
  Settings settings;
  // Add stores raw bytes with an explicit length: 7 and 9 are the lengths of "*Staple" and
  // "Finishing" without a terminator.
  settings.Add(kElementKeywordTag, 9, "*Staple", 7);
  settings.Add(kElementParentTag, 9, "Finishing", 9);
  Element rebuilt(settings, 9);
  // Renaming after a rebuild must leave the rebuilt keyword and the pending parent as they were.
  rebuilt.DeferName("Agrafe", 6, &latin1);
  EXPECT_STREQ("*Staple", rebuilt.Keyword());
  EXPECT_STREQ("Finishing", rebuilt.PendingParentKeyword());
  EXPECT_STREQ("Agrafe", rebuilt.UserName());
}

// Equality compares keywords only: a2 differs in name and visibility yet compares equal. An
// element without a keyword is unequal even to itself, and a comparison with a null C string is
// false.
TEST(ElementTest, EqualityNeedsKeywords) {
  Element a("*A", CF("A"), true), a2("*A", CF("Other"), false), none(nullptr, CF("x"), true);
  EXPECT_TRUE(a == a2);
  EXPECT_FALSE(none == none);
  EXPECT_TRUE(a == "*A");
  EXPECT_FALSE(a == (const char*)nullptr);
  EXPECT_FALSE(none == "*A");
}

// Reserved keywords are rejected only on an exact, case-sensitive match: a trailing 'S' or
// lower-case letters make a keyword valid again. A null keyword is invalid.
TEST(ControlTest, ReservedKeywordsAreNotValid) {
  struct Case {
    const char* keyword;
    bool valid;
  } cases[] = {{"*ZK_PROP_WATERMARK", false},      {"*ZK_PROP_WATERMARKS", true},
               {"*zk_prop_watermark", true},       {"*ZKPrismar", false},
               {"*ZK_PROP_LOCAL_ZKLANDSCAPE", false}, {"*PageSize", true},
               {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(c.valid, PPDXControl::ValidKeyword(c.keyword)) << Str(c.keyword);
  EXPECT_EQ(30, PPDXControl::kReservedKeywordCount);
}

// Building the control moves the CString words out of the caller's list and leaves it empty.
// NextControlFlag returns null until FirstControlFlag has started a walk.
TEST(ControlTest, FlagWordsSaveAndRebuildInOrder) {
  PointerList flags;
  Flags(flags, {"Command", "MacNTV"});
  Control control("*Notes1", CF("Notes"), flags, nullptr, 0, true);
  EXPECT_TRUE(flags.Empty());  // the words are the control's now
  EXPECT_EQ(nullptr, control.NextControlFlag());  // no walk begun
  EXPECT_EQ(2u, control.ControlFlagCount());
  EXPECT_TRUE(control.IsCommand());
  EXPECT_TRUE(control.IsMacNTV());
  EXPECT_FALSE(control.IsSetup());
  EXPECT_FALSE(control.FindControlFlag(nullptr));

  Settings settings;
  ASSERT_EQ(noErr, control.Save(settings, 5001));
  // The flags are saved as one item in which each word is followed by '|'.
  EXPECT_EQ("Command|MacNTV|", Item(settings, kControlFlagsTag, 5001));
  Control rebuilt(settings, 5001);
  EXPECT_STREQ("Command", rebuilt.FirstControlFlag());
  EXPECT_STREQ("MacNTV", rebuilt.NextControlFlag());
  // Calls past the end keep returning null and do not wrap around to the first word.
  EXPECT_EQ(nullptr, rebuilt.NextControlFlag());
  EXPECT_EQ(nullptr, rebuilt.NextControlFlag());

  // The 13-byte hand-made item has leading and doubled separators. It must still yield exactly two
  // words, so empty pieces between '|' are not counted.
  settings.Add(kControlFlagsTag, 5002, "|Setup||MacGX", 13);
  Control pieces(settings, 5002);
  EXPECT_EQ(2u, pieces.ControlFlagCount());
  EXPECT_TRUE(pieces.IsSetup());
  EXPECT_TRUE(pieces.IsMacGlidx());
}

// Code() hands over a malloc'd copy and its length, which become the control's PostScript. The
// rebuild must keep the bytes, order dependency 0 and the false visibility. A control built with
// no code reports length 0 when asked with a null buffer.
TEST(ControlTest, PostScriptDataAndOrderSurviveTheStore) {
  PointerList flags;
  long length = 0;
  Control control("*Raw", CF("Raw"), flags, Code("raw code\n", &length), length, false);
  EXPECT_EQ("raw code\n", PostScriptOf(&control));
  Settings settings;
  ASSERT_EQ(noErr, control.Save(settings, 3));
  Control rebuilt(settings, 3);
  EXPECT_EQ("raw code\n", PostScriptOf(&rebuilt));
  EXPECT_EQ(0, rebuilt.OrderDependency());
  EXPECT_FALSE(rebuilt.IsVisible());

  Control empty("*Empty", CF("Empty"), flags, nullptr, 0, true);
  EXPECT_EQ(0, empty.PostScript(nullptr));
}

// The first call passes a null destination to get the size, and the second writes into a buffer of
// that size. The block is the begin line, the code and the end line: 30 + 16 + 13 = 59 bytes for
// "*Collate True".
TEST(ControlTest, FeatureBlockIsByteExact) {
  PointerList flags;
  Control collate("*Collate", CF("Collate"), flags, nullptr, 0, true);
  const char code[] = "true setcollate\n";
  long size = collate.GeneratePSOutputData(nullptr, (const unsigned char*)code, 16, "True", true);
  EXPECT_EQ(59, size);
  std::string block((size_t)size, '\0');
  EXPECT_EQ(59, collate.GeneratePSOutputData((unsigned char*)&block[0], (const unsigned char*)code, 16,
                                             "True", true));
  EXPECT_EQ("%%BeginFeature: *Collate True\ntrue setcollate\n%%EndFeature\n", block);

  // No code: one empty line between the comments.
  std::string empty((size_t)collate.GeneratePSOutputData(nullptr, nullptr, 0, "False", true), '\0');
  collate.GeneratePSOutputData((unsigned char*)&empty[0], nullptr, 0, "False", true);
  EXPECT_EQ("%%BeginFeature: *Collate False\n\n%%EndFeature\n", empty);

  // With the last argument false, only the 16 code bytes are counted and no wrapper is added. A
  // null option text, or a control with no keyword, produces 0 bytes.
  EXPECT_EQ(16, collate.GeneratePSOutputData(nullptr, (const unsigned char*)code, 16, "True", false));
  EXPECT_EQ(0, collate.GeneratePSOutputData(nullptr, (const unsigned char*)code, 16, nullptr, true));
  Control nameless(nullptr, CF("x"), flags, nullptr, 0, true);
  EXPECT_EQ(0, nameless.GeneratePSOutputData(nullptr, (const unsigned char*)code, 16, "True", true));
}

// Each "<placeholder>" occurrence is replaced by the value, with ASCII letters matched regardless
// of case. Only one bracket pair is consumed, so "<<<*Res>>>" gives "<<600>>". A backslash or
// parenthesis in the value gets a backslash in front, and NUL and high bytes of the template are
// copied as they are.
TEST(ControlTest, InjectReplacesEveryPlaceholder) {
  struct Case {
    const char* placeholder;
    std::string templ;
    const char* value;
    std::string expected;
  } cases[] = {
      {"*Res", "<<<*Res>>> <*res>", "600", "<<600>> 600"},
      {"*Res", "no placeholder\n", "600", "no placeholder\n"},
      {"*Notes", "(<*NOTES>) show", "a\\b", "(a\\\\b) show"},
      {"*Notes", "(<*Notes>) show", "x) quit (", "(x\\) quit \\() show"},
      // Other bytes pass through unchanged, also next to the placeholder.
      {"*Notes", "\xE9<*Notes>\xFF", "\xC4", "\xE9\xC4\xFF"},
      // Case folding is ASCII only.
      {"*Stra\xDF" "e", "<*STRA\xDF" "E>", "1", "1"},
      {"*K", std::string("a\0b<*K>", 7), "1", std::string("a\0b1", 4)},
  };
  for (const Case& c : cases) {
    // Inject allocates the result into out, which the caller frees with free(). The returned
    // length excludes a terminating NUL, which the test reads at out[length].
    unsigned char* out = nullptr;
    long length = PPDXControl::Inject(c.placeholder, (const unsigned char*)c.templ.data(), (long)c.templ.size(),
                                      c.value, out);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(c.expected, std::string((const char*)out, (size_t)length)) << c.templ;
    EXPECT_EQ(0, out[length]);
    free(out);
  }
}

// A null element counts as an orphan with a null keyword, and a null control has 0 PostScript
// bytes. ResetControlToDefault is called with null, and IsValidControlKeyword is false for a null
// control even with a valid keyword. Given a real control, it follows the reserved-keyword check.
TEST(ControlTest, FlatAccessorsAnswerForNull) {
  EXPECT_TRUE(IsOrphan((PPDXElement*)nullptr));
  EXPECT_EQ(nullptr, Keyword((PPDXElement*)nullptr));
  EXPECT_EQ(0, GetPostScript(nullptr, nullptr));
  ResetControlToDefault(nullptr);
  EXPECT_FALSE(IsValidControlKeyword(nullptr, "*PageSize"));
  PointerList flags;
  PPDXSpecialOption option("*Opt", CF("Opt"), flags, "CTP", nullptr, 0, false);
  EXPECT_TRUE(IsValidControlKeyword(&option, "*PageSize"));
  EXPECT_FALSE(IsValidControlKeyword(&option, "*ZKPrismar"));
}

TEST(ElementTest, NameThatDoesNotConvertGetsTheWholeErrorText) {
  // The system encoding (UTF-8) has every character, but not half of one: a
  // lone surrogate.
  const UniChar lone[] = {'a', 0xD800};
  // CFStringCreateWithCharacters accepts the unpaired surrogate, so the string exists but cannot
  // be converted. The element, CFStringToCString and _PopupItem::SetName must each hold the full
  // "Translation Error" text rather than a partial conversion.
  CFStringRef broken = CFStringCreateWithCharacters(nullptr, lone, 2);
  ASSERT_NE(nullptr, broken);
  Element element("*Broken", broken, true);
  EXPECT_STREQ("Translation Error", element.UserName());
  std::unique_ptr<CString> converted(CFStringToCString(broken));
  ASSERT_TRUE(converted);
  EXPECT_STREQ("Translation Error", (const char*)*converted);
  _PopupItem item;
  item.SetName(broken);
  EXPECT_STREQ("Translation Error", item.displayName());
}
