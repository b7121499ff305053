// Range, float-range, special-option and job-note controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPDXFloatRangeControl.h"
#include "PPDXJobNote.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"
#include "controls_support.h"

using namespace controls_test;

namespace {

// Exercises the controls that carry a value: integer ranges, float ranges, special options and job
// notes. Each is built through its constructor, with MakeRange and MakeNote wrapping the long
// argument lists. Tests then set values, read PostScript through the two-pass PostScriptOf helper,
// and round-trip values through Settings by Save, Restore and the Settings constructors. Job notes
// share a static output converter with a reference count, and one test checks that the count rises
// and falls with the instances.
PPDXRangeControl* MakeRange(long minimum, long maximum, long step, long defaultValue,
                            const char* templ = "<<<*Copies>>> setcount\n") {
  PointerList flags;
  long length = 0;
  // A null template leaves code null and length 0, which gives a range with an empty PostScript
  // body.
  unsigned char* code = templ ? Code(templ, &length) : nullptr;
  return new PPDXRangeControl("*Copies", CF("Copies"), flags, code, length, minimum, maximum, step, defaultValue,
                              true);
}

PPDXJobNote* MakeNote(const char* keyword, JobNoteFlag attributes, const char* templ = nullptr,
                      const char* defaultText = nullptr) {
  PointerList flags;
  long length = 0;
  unsigned char* code = templ ? Code(templ, &length) : nullptr;
  CString encoding("ISOLatin1");
  // keyword + 1 skips the '*', so "*Pass" is named "Pass". The 80 after the visibility flag is
  // what MaxLength later reports for a rebuilt note.
  return new PPDXJobNote(keyword, CF(keyword + 1), flags, code, length,
                         defaultText ? new CString(defaultText) : nullptr, &encoding, true, 80, attributes, 0);
}

}  // namespace

// The value is first clamped (150 gives 100, and 99 in [0,98] gives 98 and then 95), then moved to
// a multiple of the step toward zero (12 gives 10, -7 gives -5). If that multiple is outside the
// range, the one on the other side is taken (3 in [1,100] gives 5, -8 in [-10,-6] gives -10). With
// no multiple inside, the minimum is kept ([1,3] gives 1). A step of 0 or less means no snapping,
// a minimum above the maximum yields the maximum, and an INT_MIN bound must not overflow.
TEST(RangeTest, SetValueClampsAndSnapsInsideTheRange) {
  struct Case {
    long minimum, maximum, step, value, expected;
  } cases[] = {
      {0, 100, 5, 12, 10},   {0, 100, 5, 150, 100}, {0, 100, 5, -3, 0},   {10, 5, 1, 7, 5},
      {-10, 10, 5, -7, -5},  {1, 100, 5, 3, 5},     {1, 3, 5, 2, 1},      {-10, -6, 5, -8, -10},
      {0, 10, 0, 7, 7},      {0, 10, -3, 7, 7},     {0, 98, 5, 99, 95},   {-2147483647 - 1, 0, 1, -5, -5},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PPDXRangeControl> range(MakeRange(c.minimum, c.maximum, c.step, 0));
    range->SetValue(c.value);
    EXPECT_EQ(c.expected, range->GetValue())
        << "[" << c.minimum << ", " << c.maximum << "] step " << c.step << " value " << c.value;
  }
}

// Injection removes one bracket pair, so value 1 appears as "<<1>>". Every change to the value, by
// SetValue, by parsing a CFString or by Restore, must show in the next PostScriptOf output.
TEST(RangeTest, PostScriptInjectsTheValueAndFollowsEveryChange) {
  std::unique_ptr<PPDXRangeControl> range(MakeRange(1, 999, 1, 1));
  EXPECT_EQ("%%BeginFeature: *Copies 1\n<<1>> setcount\n%%EndFeature\n", PostScriptOf(range.get()));
  range->SetValue(3);
  EXPECT_EQ("%%BeginFeature: *Copies 3\n<<3>> setcount\n%%EndFeature\n", PostScriptOf(range.get()));

  range->SetCurrentControlWithCFString(CF("42"));
  EXPECT_EQ(42, range->GetValue());
  EXPECT_EQ("%%BeginFeature: *Copies 42\n<<42>> setcount\n%%EndFeature\n", PostScriptOf(range.get()));
  EXPECT_EQ("42", Take(range->GetCurrentControlValueString()));

  // Save records 42, and Restore from the same id undoes the later SetValue(7).
  // ResetToDefaultValue then goes to the constructor's default 1, not to the restored value.
  Settings settings;
  ASSERT_EQ(noErr, range->Save(settings, 5005));
  range->SetValue(7);
  EXPECT_EQ("%%BeginFeature: *Copies 7\n<<7>> setcount\n%%EndFeature\n", PostScriptOf(range.get()));
  ASSERT_EQ(noErr, range->Restore(settings, 5005));
  EXPECT_EQ("%%BeginFeature: *Copies 42\n<<42>> setcount\n%%EndFeature\n", PostScriptOf(range.get()));

  range->ResetToDefaultValue();
  EXPECT_EQ(1, range->GetValue());

  // Without a template, the value still appears in the begin line and the body is a single empty
  // line.
  std::unique_ptr<PPDXRangeControl> bare(MakeRange(0, 10, 1, 4, nullptr));
  EXPECT_EQ("%%BeginFeature: *Copies 4\n\n%%EndFeature\n", PostScriptOf(bare.get()));
}

// The rebuild must carry the bounds, the step, the default and the current value, and give
// PostScript identical to the original's.
TEST(RangeTest, SaveAndRebuild) {
  std::unique_ptr<PPDXRangeControl> range(MakeRange(-5, 50, 5, 10));
  range->SetValue(25);
  Settings settings;
  ASSERT_EQ(noErr, range->Save(settings, 5001));
  PPDXRangeControl rebuilt(settings, 5001);
  EXPECT_EQ(kRangeControl, rebuilt.Type());
  EXPECT_EQ(25, rebuilt.GetValue());
  EXPECT_EQ(-5, rebuilt.MinVal());
  EXPECT_EQ(50, rebuilt.MaxVal());
  EXPECT_EQ(5, rebuilt.Increment());
  EXPECT_EQ(10, rebuilt.DefaultValue());
  EXPECT_EQ(PostScriptOf(range.get()), PostScriptOf(&rebuilt));
}

// A value snaps only when it lies very close to a multiple of the step: 1.25 with step 0.5 stays,
// while 1.004 with step 1 becomes 1.0. Clamping still applies (150 gives 100), and step 0 turns
// snapping off.
TEST(FloatRangeTest, SnapsOnlyNearAMultiple) {
  struct Case {
    float step, value, expected;
  } cases[] = {{0.5f, 1.25f, 1.25f}, {1.0f, 1.004f, 1.0f}, {1.0f, 150.0f, 100.0f}, {0.0f, 2.5f, 2.5f}};
  PointerList flags;
  for (const Case& c : cases) {
    PPDXFloatRangeControl range("*Shift", CF("Shift"), flags, nullptr, 0, -100.0f, 100.0f, c.step, 0.0f, true);
    range.SetValue(c.value);
    EXPECT_FLOAT_EQ(c.expected, range.GetValue()) << c.value;
  }
  long length = 0;
  PPDXFloatRangeControl range("*Shift", CF("Shift"), flags, Code("<*Shift> shift\n", &length), length, -100.0f,
                              100.0f, 0.5f, 0.0f, true);
  range.SetValue(-7.5f);
  // The printed value is the float turned into an integer: -7.5 prints as -7, cut toward zero.
  EXPECT_EQ("%%BeginFeature: *Shift -7\n-7 shift\n%%EndFeature\n", PostScriptOf(&range));
  // 1e30 must saturate at 2147483647 rather than overflow.
  range.SetCurrentControlWithCFString(CF("1e30"));  // far out of any integer range
  EXPECT_EQ("%%BeginFeature: *Shift 2147483647\n2147483647 shift\n%%EndFeature\n", PostScriptOf(&range));

  Settings settings;
  range.SetValue(2.5f);
  ASSERT_EQ(noErr, range.Save(settings, 5001));
  PPDXFloatRangeControl rebuilt(settings, 5001);
  EXPECT_FLOAT_EQ(2.5f, rebuilt.GetValue());
  EXPECT_FLOAT_EQ(0.5f, rebuilt.Increment());
  // The step survives the store, and the value string formats the float with six decimals.
  EXPECT_EQ("2.500000", Take(rebuilt.GetCurrentControlValueString()));
}

// A special option holds a text value beside optional raw code. With code its PostScript is the
// code alone, and without code it writes nothing. The value string is the text, and the false
// visibility survives the rebuild.
TEST(SpecialOptionTest, RawCodeValueAndStore) {
  PointerList flags;
  long length = 0;
  PPDXSpecialOption withCode("*ZKMode", CF("Mode"), flags, "CTP", Code("raw\n", &length), length, false);
  EXPECT_EQ("raw\n", PostScriptOf(&withCode));
  PPDXSpecialOption option("*ZKMode", CF("Mode"), flags, "CTP", nullptr, 0, false);
  EXPECT_EQ(0, option.PostScript(nullptr));
  EXPECT_STREQ("CTP", *option.GetValue());
  EXPECT_EQ("CTP", Take(option.GetCurrentControlValueString()));

  Settings settings;
  ASSERT_EQ(noErr, option.Save(settings, 5009));
  PPDXSpecialOption rebuilt(settings, 5009);
  EXPECT_EQ(kSpecialOptionControl, rebuilt.Type());
  EXPECT_STREQ("CTP", *rebuilt.GetValue());
  EXPECT_FALSE(rebuilt.IsVisible());

  // Reset sets the empty text. A Restore from an id with no items also gives "", as does a control
  // rebuilt from nothing. GetValue is dereferenced each time, so it must never return null here.
  option.ResetToDefaultValue();
  EXPECT_STREQ("", *option.GetValue());
  option.SetCurrentControlWithCFString(CF("Offset"));
  EXPECT_STREQ("Offset", *option.GetValue());
  // A store without the value leaves the empty text, never a missing one.
  ASSERT_EQ(noErr, option.Restore(settings, 5999));
  EXPECT_STREQ("", *option.GetValue());
  EXPECT_EQ("", Take(option.GetCurrentControlValueString()));
  PPDXSpecialOption fromNothing(settings, 5999);
  EXPECT_STREQ("", *fromNothing.GetValue());
}

// Without a template, the code line is a comment chosen first by attributes: resume with member
// gives PersPassword, member alone gives DeptPassword. Otherwise the keyword decides, *Notes1,
// *Notes2 and *Instruc giving ZKICustom1 to 3. Any other keyword gets "%%EmptyOption" and an empty
// line instead of the text.
TEST(JobNoteTest, CommentLineChosenByAttributesOrKeyword) {
  struct Case {
    const char* keyword;
    JobNoteFlag attributes;
    std::string code;
  } cases[] = {
      {"*Pass", kJobNoteResume | kJobNoteMember, "%%PersPassword: Hello\n"},
      {"*Dept", kJobNoteMember, "%%DeptPassword: Hello\n"},
      {"*Notes1", 0, "%%ZKICustom1: Hello\n"},
      {"*Notes2", 0, "%%ZKICustom2: Hello\n"},
      {"*Instruc", 0, "%%ZKICustom3: Hello\n"},
      {"*Remarks", 0, "%%EmptyOption\n\n"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PPDXJobNote> note(MakeNote(c.keyword, c.attributes));
    note->SetNotes("Hello");
    EXPECT_EQ(std::string("%%BeginFeature: ") + c.keyword + " Hello\n" + c.code + "%%EndFeature\n",
              PostScriptOf(note.get()))
        << c.keyword;
  }
}

// The begin line keeps all 600 characters, while the ZKICustom1 line carries 511 of them. A text
// of exactly 512 characters is expected whole in that line.
TEST(JobNoteTest, LongTextsAreCutOnlyInTheCode) {
  std::unique_ptr<PPDXJobNote> note(MakeNote("*Notes1", 0));
  std::string text(600, 'n');
  note->SetNotes(text.c_str());
  EXPECT_EQ("%%BeginFeature: *Notes1 " + text + "\n%%ZKICustom1: " + std::string(511, 'n') + "\n%%EndFeature\n",
            PostScriptOf(note.get()));
  std::string exact(512, 'e');
  note->SetNotes(exact.c_str());
  EXPECT_NE(std::string::npos, PostScriptOf(note.get()).find("%%ZKICustom1: " + exact + "\n"));
}

// In the begin line, CR and LF each become a space ("\r\n" gives two), so the text stays on one
// line. Inside the template's string the same text also has its backslash and parentheses escaped.
TEST(JobNoteTest, UserTextStaysInsideItsLineAndString) {
  std::unique_ptr<PPDXJobNote> note(MakeNote("*Notes2", 0, "(<*Notes2>) ZKInote\n"));
  note->SetNotes("a\\b) erasepage (\r\nnext");
  EXPECT_EQ("%%BeginFeature: *Notes2 a\\b) erasepage (  next\n"
            "(a\\\\b\\) erasepage \\(  next) ZKInote\n%%EndFeature\n",
            PostScriptOf(note.get()));

  std::unique_ptr<PPDXJobNote> comment(MakeNote("*Instruc", 0));
  comment->SetNotes("line one\nline two");
  EXPECT_EQ("%%BeginFeature: *Instruc line one line two\n%%ZKICustom3: line one line two\n%%EndFeature\n",
            PostScriptOf(comment.get()));
}

// The default and the current text are distinct buffers, as the differing pointers show. SetNotes,
// Restore, SetCurrentControlWithCFString and ResetToDefaultValue must each change the generated
// ZKICustom1 line, so a stale cached block fails here.
TEST(JobNoteTest, EveryTextChangeDropsTheCachedCode) {
  std::unique_ptr<PPDXJobNote> note(MakeNote("*Notes1", 0, nullptr, "Default"));
  EXPECT_STREQ("Default", note->GetNotes());
  EXPECT_NE(note->GetNotes(), note->GetDefaultNotes());
  Settings settings;
  note->SetNotes("Saved");
  ASSERT_EQ(noErr, note->Save(settings, 5001));

  note->SetNotes("Changed");
  EXPECT_NE(std::string::npos, PostScriptOf(note.get()).find("%%ZKICustom1: Changed\n"));
  ASSERT_EQ(noErr, note->Restore(settings, 5001));
  EXPECT_NE(std::string::npos, PostScriptOf(note.get()).find("%%ZKICustom1: Saved\n"));
  note->SetCurrentControlWithCFString(CF("From text"));
  EXPECT_NE(std::string::npos, PostScriptOf(note.get()).find("%%ZKICustom1: From text\n"));
  EXPECT_EQ("From text", Take(note->GetCurrentControlValueString()));
  note->ResetToDefaultValue();
  EXPECT_STREQ("Default", note->GetNotes());
  EXPECT_STREQ("Default", note->GetDefaultNotes());
  EXPECT_NE(std::string::npos, PostScriptOf(note.get()).find("%%ZKICustom1: Default\n"));
}

// A note with no default and no text has null notes and writes no PostScript, yet gives an empty
// value string.
TEST(JobNoteTest, NoteWithoutTextWritesNothing) {
  std::unique_ptr<PPDXJobNote> note(MakeNote("*Notes1", 0));
  EXPECT_EQ(nullptr, note->GetNotes());
  EXPECT_EQ(0, note->PostScript(nullptr));
  EXPECT_EQ("", Take(note->GetCurrentControlValueString()));
}

// The attribute bits map onto the Is… queries. IsAnyText is false once Numeric is set, and true
// for a note with only Required and Command set.
TEST(JobNoteTest, AttributesDisplayAndStore) {
  std::unique_ptr<PPDXJobNote> note(
      MakeNote("*Account", kJobNoteNumeric | kJobNotePassword | kJobNoteEncrypt | kJobNoteMinLength));
  EXPECT_TRUE(note->IsNumeric());
  EXPECT_TRUE(note->IsPassword());
  EXPECT_TRUE(note->IsEncrypt());
  EXPECT_FALSE(note->IsAnyText());
  EXPECT_FALSE(note->IsAlpha());
  std::unique_ptr<PPDXJobNote> free_text(MakeNote("*Free", kJobNoteRequired | kJobNoteCommand));
  EXPECT_TRUE(free_text->IsAnyText());
  EXPECT_TRUE(free_text->IsRequired());

  // A visible note shows with options 0 and 1 though it has no parent.
  EXPECT_TRUE(note->IsOrphan());
  EXPECT_TRUE(note->OkayToDisplay(0));
  EXPECT_TRUE(note->OkayToDisplay(1));

  // The text, the notes-on-value flag, the maximum length and the attributes are saved together.
  // The rebuild gets the encoding as a separate argument and must reproduce the same PostScript.
  note->SetNotesOnValue(true);
  note->SetNotes("1234");
  Settings settings;
  ASSERT_EQ(noErr, note->Save(settings, 5002));
  CString encoding("ISOLatin1");
  PPDXJobNote rebuilt(settings, 5002, &encoding);
  EXPECT_EQ(kJobNoteControl, rebuilt.Type());
  EXPECT_STREQ("1234", rebuilt.GetNotes());
  EXPECT_EQ(80, rebuilt.MaxLength());
  EXPECT_EQ(note->Attributes(), rebuilt.Attributes());
  EXPECT_TRUE(rebuilt.GetNotesOnValue());
  EXPECT_EQ(PostScriptOf(note.get()), PostScriptOf(&rebuilt));
  EXPECT_NE(nullptr, PPDXJobNote::mOutConverter);
}

TEST(JobNoteTest, SharedConverterLivesWhileNotesDo) {
  // Each note adds one to mOutConverterRefs, and its destruction takes one away. The null check is
  // made only when the count started at zero, since otherwise other live notes still hold the
  // converter.
  long before = PPDXJobNote::mOutConverterRefs;
  {
    std::unique_ptr<PPDXJobNote> a(MakeNote("*A", 0)), b(MakeNote("*B", 0));
    EXPECT_EQ(before + 2, PPDXJobNote::mOutConverterRefs);
    EXPECT_NE(nullptr, PPDXJobNote::mOutConverter);
  }
  EXPECT_EQ(before, PPDXJobNote::mOutConverterRefs);
  if (before == 0) {
    EXPECT_EQ(nullptr, PPDXJobNote::mOutConverter);
  }
}

// Notes are saved as they always were, in Mac Roman, so that settings saved
// earlier read back unchanged and later ones read in earlier versions; a
// text Mac Roman cannot hold is saved in UTF-8 as well and read back from
// there. A PPD's default text comes in the PPD's encoding (ISOLatin1 here).
TEST(JobNoteTest, TextsAreSavedInMacRomanWithUTF8ForTheRest) {
  // Each row gives the text, its expected Mac Roman bytes, and the UTF-8 item, expected only when
  // Mac Roman cannot hold the text. Characters Mac Roman lacks appear as '?' in the first item.
  struct Case {
    std::string text, macRoman, utf8;  // utf8 empty: no such item
  };
  std::vector<Case> const cases = {
      {"Rush", "Rush", ""},
      {"Café crème", "Caf\x8E cr\x8Fme", ""},
      {"日本 café 😀", "?? caf\x8E ?", "日本 café 😀"},
  };
  // Reads an item in place with Peek and returns "(none)" when Peek fails, so a missing item can
  // be told apart from an empty one.
  auto saved = [](Settings& settings, UInt32 tag) {
    void const* bytes = nullptr;
    SInt32 size = 0;
    if (settings.Peek(tag, 5002, bytes, size) != noErr) return std::string("(none)");
    return std::string(static_cast<char const*>(bytes), (size_t)size);
  };
  CString encoding("ISOLatin1");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    // The default is given in ISO Latin-1 bytes and reads back as UTF-8. Since Mac Roman holds it,
    // it is stored in Mac Roman only and no UTF-8 default item is written.
    std::unique_ptr<PPDXJobNote> note(MakeNote("*Notes1", 0, nullptr, "D\xE9" "faut"));
    EXPECT_STREQ("Défaut", note->GetDefaultNotes());
    note->SetNotes(c.text.c_str());
    Settings settings;
    ASSERT_EQ(noErr, note->Save(settings, 5002));
    EXPECT_EQ(c.macRoman, saved(settings, kJobNoteTextTag));
    EXPECT_EQ(c.utf8.empty() ? "(none)" : c.utf8, saved(settings, kJobNoteTextUTF8Tag));
    EXPECT_EQ("D\x8E" "faut", saved(settings, kJobNoteDefaultTag));
    EXPECT_EQ("(none)", saved(settings, kJobNoteDefaultUTF8Tag));
    // The rebuild must give back the original text in every row, including the one whose Mac Roman
    // item lost characters.
    PPDXJobNote rebuilt(settings, 5002, &encoding);
    EXPECT_EQ(c.text, rebuilt.GetNotes());
    EXPECT_STREQ("Défaut", rebuilt.GetDefaultNotes());
  }
}
