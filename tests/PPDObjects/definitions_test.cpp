// Control definitions read from PPD files: every control kind, where each
// lands, and the errors of malformed definitions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXSpecialOption.h"
#include "controls_support.h"

using namespace controls_test;
using Strings = std::vector<std::string>;

namespace {

// Parses PPD texts, either the controls.ppd data file or small inline texts made of Head() plus a
// test's own lines, and checks what the parse builds. The checks cover control kinds, values,
// names, flags, PostScript, the group each control lands in, and the errors recorded for malformed
// definitions. FindControl widens the display options for its scope so hidden controls are found
// too. DefinitionErrors removes the three errors of the later passes, so expectations list only
// definition errors. Further tests cover code lines at and beyond the read limit with each line
// ending, parse options for orphans, job-note details, naming around the language lines, and a
// save and rebuild of the whole model.
PPDXControl* FindControl(ZKIPPD* model, const char* keyword) {
  // kDisplayAll holds only for the lifetime of `all`, so Find also returns hidden and orphan
  // controls.
  DisplayOptionsScope all(kDisplayAll);
  CNTL_TYPE kind = kUnknownControl;
  return model->GetControls() ? model->GetControls()->Find(keyword, kind, true) : nullptr;
}

// The errors of the definitions: those of the passes after the parse (no
// page, no group, no control) are left out.
Strings DefinitionErrors(ZKIPPD* model) {
  Strings out;
  // The three excluded texts carry no keyword and no "!", so only keyword-less, non-fatal
  // instances of those codes are removed. One carrying a keyword would still be listed.
  for (const std::string& e : Errors(model))
    if (e != ErrorText(kPPDXErrorNoPropertyPage) && e != ErrorText(kPPDXErrorNoGroup) &&
        e != ErrorText(kPPDXErrorNoControl))
      out.push_back(e);
  return out;
}

UInt32 ControlTotal(ZKIPPD* model) { return model->GetControls() ? model->GetControls()->Size() : 0; }

// Tells a missing control, a control without a parent, and a parent's keyword apart. A parent with
// a null keyword prints "<null>" through Str.
std::string ParentOf(PPDXControl* control) {
  if (!control) return "<no control>";
  return control->GetParent() ? Str(control->GetParent()->Keyword()) : "<orphan>";
}

// Sets the job-note extension level for a scope.
class ExtensionLevel {
 public:
  // The old level is saved here and put back in the destructor, so a lowered level cannot leak
  // into later tests, even when an assertion leaves a test early.
  explicit ExtensionLevel(_EXTENSIONS_SUPPORT_ level) : mOld(ZKIPPD::GetExtensions()) {
    ZKIPPD::SetExtensions(level);
  }
  ~ExtensionLevel() { ZKIPPD::SetExtensions(mOld); }

 private:
  _EXTENSIONS_SUPPORT_ mOld;
};

// A complete boolean block with no *%ZKIFlags or group line. Rows use it on its own to test a
// control that lacks a group.
const char kCollateBlock[] =
    "*OpenUI *Collate/Collate: Boolean\n"
    "*DefaultCollate: False\n"
    "*Collate True/On: \"true setcollate\"\n"
    "*Collate False/Off: \"false setcollate\"\n"
    "*CloseUI: *Collate\n";

// A boolean *Collate in the roll-down "Notes".
std::string Collate() { return std::string("*%ZKIFlags *Collate: Command\n*%ZKIGroup *Collate: Notes\n") + kCollateBlock; }

}  // namespace

// The data file must parse without definition errors into seven controls. Each control is fetched
// through dynamic_cast, so a control of the wrong kind fails the ASSERT_NE instead of being
// misused.
TEST(DefinitionsTest, FixtureBuildsEveryControlKind) {
  Model model = ParsePath(DataPath("controls.ppd"));
  ASSERT_TRUE(model->IsValidPPD());
  EXPECT_EQ(Strings{}, DefinitionErrors(model.get()));
  EXPECT_EQ(7u, ControlTotal(model.get()));

  auto* pageSize = dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*PageSize"));
  ASSERT_NE(nullptr, pageSize);
  EXPECT_EQ("Paper Size", Text(pageSize->CFStringUserName()));
  EXPECT_EQ("Paper", ParentOf(pageSize));
  EXPECT_TRUE(pageSize->IsCommand());
  EXPECT_TRUE(pageSize->IsSetup());
  EXPECT_FALSE(pageSize->CanSelectMultipleItems());
  EXPECT_EQ("A4 (210 x 297 mm)", Text(pageSize->GetKeywordCFLocalName("A4")));
  EXPECT_EQ("%%BeginFeature: *PageSize A4\n<</PageSize [595 842]>> setpagedevice\n%%EndFeature\n",
            PostScriptOf(pageSize));
  // Selecting Letter switches the block to that option's code. The expected code holds a line
  // break, which is kept as written.
  pageSize->SetKeywordSelect("Letter", true);
  EXPECT_EQ("%%BeginFeature: *PageSize Letter\n<</PageSize [612 792]>>\nsetpagedevice\n%%EndFeature\n",
            PostScriptOf(pageSize));

  auto* collate = dynamic_cast<PPDXBooleanControl*>(FindControl(model.get(), "*Collate"));
  ASSERT_NE(nullptr, collate);
  EXPECT_TRUE(collate->DefaultState());
  EXPECT_STREQ("On", collate->TrueDisplayText());
  EXPECT_EQ("Finish", ParentOf(collate));
  EXPECT_EQ("%%BeginFeature: *Collate True\ntrue setcollate\n%%EndFeature\n", PostScriptOf(collate));

  auto* staple = dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*ZKStaple"));
  ASSERT_NE(nullptr, staple);
  EXPECT_TRUE(staple->CanSelectMultipleItems());
  EXPECT_EQ(3u, staple->ItemCount());
  // A multiple-choice popup whose default is None writes the None block with an empty body line.
  EXPECT_EQ("%%BeginFeature: *ZKStaple None\n\n%%EndFeature\n", PostScriptOf(staple));

  auto* copies = dynamic_cast<PPDXRangeControl*>(FindControl(model.get(), "*ZKCopies"));
  ASSERT_NE(nullptr, copies);
  EXPECT_EQ(1, copies->MinVal());
  EXPECT_EQ(999, copies->MaxVal());
  EXPECT_TRUE(copies->IsSpooler());
  copies->SetValue(12);
  EXPECT_EQ("%%BeginFeature: *ZKCopies 12\n<</NumCopies 12>> setpagedevice\n%%EndFeature\n", PostScriptOf(copies));

  auto* notes = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*Notes1"));
  ASSERT_NE(nullptr, notes);
  EXPECT_EQ("Finish", ParentOf(notes));
  EXPECT_TRUE(notes->IsMacNTV());
  EXPECT_EQ(40, notes->MaxLength());
  EXPECT_EQ(3, notes->MinLength());
  EXPECT_EQ((JobNoteFlag)(kJobNoteAlpha | kJobNoteRequired | kJobNoteMinLength), notes->Attributes());
  EXPECT_STREQ("Hello", notes->GetDefaultNotes());
  EXPECT_EQ("%%BeginFeature: *Notes1 Hello\n%%ZKICustom1: Hello\n%%EndFeature\n", PostScriptOf(notes));

  // *Instruc has no parent and no default text, so it writes nothing until SetNotes. Its template
  // then escapes the parentheses of the text.
  auto* instruc = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*Instruc"));
  ASSERT_NE(nullptr, instruc);
  EXPECT_EQ("<orphan>", ParentOf(instruc));
  EXPECT_EQ(0, instruc->PostScript(nullptr));
  instruc->SetNotes("Fold (twice)");
  EXPECT_EQ("%%BeginFeature: *Instruc Fold (twice)\n(Fold \\(twice\\)) ZKinstruct\n%%EndFeature\n",
            PostScriptOf(instruc));

  auto* special = dynamic_cast<PPDXSpecialOption*>(FindControl(model.get(), "*ZKColorMode"));
  ASSERT_NE(nullptr, special);
  EXPECT_STREQ("CTP", *special->GetValue());
  EXPECT_FALSE(special->IsVisible());
  EXPECT_TRUE(special->IsOrphan());

  // Everything but the special option is in the keyword index.
  KeywordTo_PPDControl* index = model->GetKeywordIndex();
  ASSERT_NE(nullptr, index);
  EXPECT_EQ(6u, index->size());
  EXPECT_EQ(pageSize, index->Lookup("*PageSize"));
  EXPECT_EQ(nullptr, index->Lookup("*ZKColorMode"));
  EXPECT_EQ(nullptr, FindControl(model.get(), "*Resolution"));

  // Only roll-downs hold controls.
  auto* finish = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("Finish", true));
  ASSERT_NE(nullptr, finish);
  EXPECT_EQ(3u, finish->Controls()->Size());
}

// Each row is parsed after Head() and lists the expected definition errors as "code:keyword", with
// "!" when fatal, and the number of controls built. A trailing Collate() shows whether parsing
// went on: a bad range line leaves 1 control, while a bad popup block is fatal and leaves 0. A
// second definition is reported without a keyword. A boolean without a default, a range without a
// template and a control outside a roll-down are still built.
TEST(DefinitionsTest, MalformedDefinitionsRecordTheirErrors) {
  struct Case {
    const char* what;
    std::string body;
    Strings errors;
    UInt32 controls;
  } cases[] = {
      {"flags line followed by a comment",
       "*%ZKIFlags *A: Command\n*% comment\n" + Collate(),
       {ErrorText(kPPDXErrorBadFlagsLine, "*A")},
       1},
      {"two blanks before the control keyword", "*%ZKIFlags  *A: Command\n", {ErrorText(kPPDXErrorBadFlagsLine)}, 0},
      {"keyword defined twice", Collate() + Collate(), {ErrorText(kPPDXErrorDefinedTwice)}, 1},
      {"group line naming another keyword",
       "*%ZKIFlags *Collate: Command\n*%ZKIGroup *Other: Notes\n" + std::string(kCollateBlock),
       {},
       0},
      {"group line without keyword", "*%ZKIFlags *A: X\n*%ZKIGroup : Notes\n", {ErrorText(kPPDXErrorBadGroupLine)}, 0},
      {"group line followed by something else",
       "*%ZKIFlags *A: X\n*%ZKIGroup *A: Notes\n*Other: 1\n",
       {ErrorText(kPPDXErrorBadGroupLine, "*A")},
       0},
      {"open-UI line without UI keyword",
       "*%ZKIFlags *A: X\n*OpenUI /A: Boolean\n",
       {ErrorText(kPPDXErrorOpenUIWithoutKeyword, "*A")},
       0},
      {"unknown UI type",
       "*%ZKIFlags *A: X\n*%ZKIGroup *A: Notes\n*OpenUI *A/A: PickSome\n",
       {ErrorText(kPPDXErrorBadUIType, "*A")},
       0},
      {"boolean without default",
       "*%ZKIFlags *B: X\n*%ZKIGroup *B: Notes\n*OpenUI *B/B: Boolean\n*B True/Yes: \"1\"\n*CloseUI: *B\n",
       {ErrorText(kPPDXErrorNoDefault, "*B")},
       1},
      {"popup with two defaults stops the parse",
       "*%ZKIFlags *P: X\n*%ZKIGroup *P: Notes\n*OpenUI *P/P: PickOne\n*DefaultP: A\n*DefaultP: B\n"
       "*P A/A: \"a\"\n*CloseUI: *P\n" +
           Collate(),
       {ErrorText(kPPDXErrorBadPopupBlock, "*P", true)},
       0},
      {"popup never closed",
       "*%ZKIFlags *P: X\n*%ZKIGroup *P: Notes\n*OpenUI *P/P: PickOne\n*DefaultP: A\n*P A/A: \"a\"\n",
       {ErrorText(kPPDXErrorBadPopupBlock, "*P", true)},
       0},
      {"range with three numbers",
       "*%ZKIFlags *R: X\n*%ZKIGroup *R: Notes\n*%ZKIRange *R/R: (0;100;5) \"<*R> r\"\n" + Collate(),
       {ErrorText(kPPDXErrorBadRangeLine, "*R")},
       1},
      {"range of another keyword",
       "*%ZKIFlags *R: X\n*%ZKIGroup *R: Notes\n*%ZKIRange *S/S: (0;1;1;0) \"s\"\n",
       {ErrorText(kPPDXErrorBadRangeLine, "*S")},
       0},
      {"range without parenthesis",
       "*%ZKIFlags *R: X\n*%ZKIGroup *R: Notes\n*%ZKIRange *R/R: 0;1;1;0 \"s\"\n",
       {ErrorText(kPPDXErrorBadRangeLine, "*R")},
       0},
      {"range without template",
       "*%ZKIFlags *R: X\n*%ZKIGroup *R: Notes\n*%ZKIUnitRange *R/R: (0;10;1;5)\n",
       {ErrorText(kPPDXErrorRangeWithoutTemplate, "*R")},
       1},
      {"control in a plain group",
       "*%ZKIFlags *Collate: X\n*%ZKIGroup *Collate: Plain\n" + std::string(kCollateBlock),
       {ErrorText(kPPDXErrorControlWithoutRollDown, "*Collate")},
       1},
      {"control without group",
       "*%ZKIFlags *Collate: X\n" + std::string(kCollateBlock),
       {ErrorText(kPPDXErrorControlWithoutRollDown, "*Collate")},
       1},
      {"grouped note named differently",
       "*%ZKIFlags *N: X\n*%ZKIGroup *N: Notes\n*%ZKIJobNote *M/M: 10|Alpha\n",
       {ErrorText(kPPDXErrorBadJobNoteName, "*M")},
       0},
      {"note without name", "*%ZKIJobNote /M: 10|Alpha\n", {ErrorText(kPPDXErrorBadJobNoteName)}, 0},
  };
  for (const Case& c : cases) {
    // Head() supplies the page, the scroll pane, the roll-down Notes and the plain group that rows
    // refer to.
    Inline model(Head() + c.body);
    EXPECT_EQ(c.errors, DefinitionErrors(model.get())) << c.what;
    EXPECT_EQ(c.controls, ControlTotal(model.get())) << c.what;
  }
}

// An invalid boolean option name skips the *B block up to its close. *B is absent, while the
// *Collate after it and the shortcut line still parse and the PPD stays valid.
TEST(DefinitionsTest, BadBooleanOptionSkipsOnlyItsBlock) {
  Inline model(Head() +
               "*%ZKIFlags *B: X\n*%ZKIGroup *B: Notes\n*OpenUI *B/B: Boolean\n*DefaultB: True\n"
               "*B Maybe/Maybe: \"1\"\n*B True/Yes: \"1\"\n*CloseUI: *B\n" +
               Collate() + "*%ZKShortcut: *Collate\n");
  EXPECT_EQ(Strings({ErrorText(kPPDXErrorBadBooleanOption, "*B")}), DefinitionErrors(model.get()));
  EXPECT_EQ(nullptr, FindControl(model.get(), "*B"));
  EXPECT_NE(nullptr, FindControl(model.get(), "*Collate"));
  EXPECT_TRUE(model->IsValidPPD());
}

// The default may be given as *DefaultB or as a bare *Default inside the block. Both set IsTrue
// without recording any error.
TEST(DefinitionsTest, BooleanDefaults) {
  struct Case {
    const char* line;
    bool value;
  } cases[] = {{"*DefaultB: True\n", true}, {"*DefaultB: False\n", false}, {"*Default: True\n", true}};
  for (const Case& c : cases) {
    Inline model(Head() + "*%ZKIFlags *B: X\n*%ZKIGroup *B: Notes\n*OpenUI *B/B: Boolean\n" + c.line +
                 "*B True/Yes: \"1\"\n*CloseUI: *B\n");
    auto* control = dynamic_cast<PPDXBooleanControl*>(FindControl(model.get(), "*B"));
    ASSERT_NE(nullptr, control) << c.line;
    EXPECT_EQ(c.value, control->IsTrue()) << c.line;
    EXPECT_EQ(Strings{}, DefinitionErrors(model.get())) << c.line;
  }
}

// A bare *Default naming another keyword is ignored, and the one naming *P selects B. The option
// line with no option keyword is not counted, which leaves two items, and GetValue is 2 for B, the
// second item.
TEST(DefinitionsTest, PopupDefaultForms) {
  Inline model(Head() +
               "*%ZKIFlags *P: X\n*%ZKIGroup *P: Notes\n*OpenUI *P/P: PickOne\n"
               "*Default: *Other/B\n*Default: *P/B\n*P A/A: \"a\"\n*P B/B: \"b\"\n*P /nameless: \"x\"\n*CloseUI: *P\n");
  auto* popup = dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*P"));
  ASSERT_NE(nullptr, popup);
  EXPECT_STREQ("B", popup->GetDefaultKeyword());
  EXPECT_EQ(2u, popup->ItemCount());
  EXPECT_EQ(2, popup->GetValue());
}

// Code lines longer than a line read (255 bytes) come back whole: the
// pieces of a cut line join without anything between them, wherever the
// cut falls.
TEST(DefinitionsTest, LongCodeLinesAreJoinedWhole) {
  const std::string prefix = "*P A/A: \"";  // 10 bytes before the code
  const std::string policies = "<< /Policies << /PageSize 2 >> >> setpagedevice";
  // The rows put the 255-byte read boundary inside a token, just before a '*' that must not start
  // a new keyword or comment line, on a continuation line, and twice within one line. Each row
  // expects the code as written plus a final line feed.
  const struct {
    const char* what;
    std::string code;  // as written between the quotes
  } cases[] = {
      {"first line cut in a token", std::string(255 - prefix.size() - 4, ' ') + policies},
      {"cut before a '*'", std::string(255 - prefix.size(), ' ') + "*%not a comment line " + policies},
      {"continuation line cut", "x\n" + std::string(250, ' ') + policies + " " + std::string(300, 'y')},
      {"line cut twice", std::string(600, 'z') + policies},
  };
  for (const auto& c : cases) {
    Inline model(Head() + "*%ZKIFlags *P: X\n*%ZKIGroup *P: Notes\n*OpenUI *P/P: PickOne\n*DefaultP: A\n" +
                 prefix + c.code + "\"\n*CloseUI: *P\n");
    auto* popup = dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*P"));
    ASSERT_NE(nullptr, popup) << c.what;
    _PopupItem* item = popup->FirstItem();
    ASSERT_NE(nullptr, item) << c.what;
    // The final '\n' is the end of the line holding the closing quote, which the parse keeps in
    // the code.
    EXPECT_EQ(c.code + "\n", std::string((const char*)item->code, (size_t)item->codeLength)) << c.what;
  }
}

// Lines at the line length limit (255 bytes) and at twice it, with every
// line end: code is its physical lines joined with one line feed between
// them, and the lines after it are read as usual (nothing lost, nothing
// glued). High bytes at the limit, 0xFF (y with diaeresis) too, are text.
TEST(DefinitionsTest, LinesAtTheLengthLimitKeepTheirLineEnds) {
  const std::string prefix = "*P A/A: \"";
  const std::string flags = "*%ZKIFlags *P: X";
  // A line of `length` bytes: `head`, blanks, `tail`.
  auto line = [](size_t length, const std::string& head, const std::string& tail) {
    // The blanks fill the gap between head and tail, so the line is exactly `length` bytes long.
    return head + std::string(length - head.size() - tail.size(), ' ') + tail;
  };
  // Code whose last two bytes are high ones, 0xFF the last: at the limit
  // (the 255th or 256th byte of its line), or on either side of it.
  const std::string highTail = "setpagedevice %\xA0\xFF";
  // Lengths just around 255 and 510 put the limit just before, on and just after the end of one
  // chosen line. That line is the option line, a continuation line, the closing line or the flags
  // line, ending in ASCII or in high bytes.
  for (size_t length : {253, 254, 255, 256, 257, 510, 511, 512}) {
    const struct {
      const char* where;
      std::string flags;               // the *%ZKIFlags line
      std::vector<std::string> lines;  // option A's lines, from its keyword to the closing quote
      size_t atLimit;                  // the line of `length` bytes: 0 the flags line, else lines[atLimit - 1]
    } cases[] = {
        {"option line", flags, {line(length, prefix, "setpagedevice"), "grestore\""}, 1},
        {"option line, high byte last", flags, {line(length, prefix, highTail), "grestore\""}, 1},
        {"continuation line", flags, {prefix + "gsave", line(length, "", "setpagedevice"), "grestore\""}, 2},
        {"continuation line, high byte last", flags, {prefix + "gsave", line(length, "", highTail), "grestore\""}, 2},
        {"closing line", flags, {prefix + "gsave", line(length, "", "setpagedevice\"")}, 2},
        // (A longer definition line is cut, its rest read as the next line.)
        {"definition line", length <= 255 ? line(length, flags, "") : "", {prefix + "x\""}, 0},
    };
    // The line end of every line, and that of the line at the limit.
    const struct {
      const char* name;
      const char* all;
      const char* atLimit;
    } ends[] = {{"LF", "\n", "\n"}, {"CR LF", "\r\n", "\r\n"}, {"CR", "\r", "\r"}};
    for (const auto& end : ends) {
      for (const auto& c : cases) {
        // The definition-line case has an empty flags line for lengths above 255, so those lengths
        // are skipped for it.
        if (c.flags.empty()) continue;
        std::string text = Head() + c.flags + "\n*%ZKIGroup *P: Notes\n*OpenUI *P/P: PickOne\n*DefaultP: A\n";
        std::string code;
        for (const std::string& l : c.lines) code += l + "\n";
        text += code + "*P B/B: \"b\"\n*CloseUI: *P\n" + Collate();
        // Keeps only the text between the quotes: the prefix is dropped from the front and the
        // closing quote and its LF from the back, and then the one LF the parse appends is added.
        code = code.substr(prefix.size(), code.size() - prefix.size() - 2) + "\n";  // between the quotes
        const std::string& limitLine = c.atLimit ? c.lines[c.atLimit - 1] : c.flags;
        // The LF ending the line of `length` bytes becomes a vertical tab. After every other LF is
        // replaced by the row's line end, the mark receives the ending meant for the limit line.
        const size_t limitEnd = text.find(limitLine + "\n") + limitLine.size();
        text.replace(limitEnd, 1, "\v");  // a mark: no line holds a \v
        // Advancing by the replacement's length skips the inserted bytes. Without it, replacing
        // '\n' with "\r\n" would find the same LF again and never end.
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += std::strlen(end.all))
          text.replace(at, 1, end.all);
        text.replace(text.find('\v'), 1, end.atLimit);
        const std::string what = std::string(c.where) + " of " + std::to_string(length) + " bytes, " + end.name;

        Inline model(text);
        EXPECT_EQ(Strings{}, DefinitionErrors(model.get())) << what;
        EXPECT_NE(nullptr, FindControl(model.get(), "*Collate")) << what;
        auto* popup = dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*P"));
        Strings codes;
        for (_PopupItem* item = popup ? popup->FirstItem() : nullptr; item; item = popup->NextItem())
          codes.push_back(std::string((const char*)item->code, (size_t)item->codeLength));
        // Whatever the line ending, item A's code must join its lines with a single LF, and item B
        // and the *Collate after it must still parse. A line split at the limit must neither eat a
        // line nor glue two together.
        EXPECT_EQ((Strings{code, "b\n"}), codes) << what;
      }
    }
  }
}

// Under kParseHidden a control with no group line is refused with ControlWithoutGroup and not
// built, while the default kParseAll builds it. Inside an *OpenGroup InstallableOptions block the
// control gets that group as its parent under kParseAll, but kParseHidden refuses it the same way.
TEST(DefinitionsTest, OrphansFollowTheParseOptions) {
  std::string text = Head() + "*%ZKIFlags *Collate: X\n" + kCollateBlock;
  Inline withoutOrphans(text, kParseHidden);
  EXPECT_EQ(Strings({ErrorText(kPPDXErrorControlWithoutGroup, "*Collate")}), DefinitionErrors(withoutOrphans.get()));
  EXPECT_EQ(0u, ControlTotal(withoutOrphans.get()));

  std::string installable = Head() + "*OpenGroup: InstallableOptions/Options Installed\n" +
                            "*%ZKIFlags *Collate: X\n" + kCollateBlock + "*CloseGroup: InstallableOptions\n";
  Inline inRollDown(installable);
  EXPECT_EQ(Strings{}, DefinitionErrors(inRollDown.get()));
  EXPECT_EQ("InstallableOptions", ParentOf(FindControl(inRollDown.get(), "*Collate")));
  Inline refused(installable, kParseHidden);
  EXPECT_EQ(Strings({ErrorText(kPPDXErrorControlWithoutGroup, "*Collate")}), DefinitionErrors(refused.get()));
}

// A popup created at run time in a plain group or in an unknown group has no parent either way. A
// ControlWithoutRollDown error with its keyword is added only under kParseAll, while the
// parse-time error for *Collate appears under both options. `parsed` moves forward after each
// call, so `added` holds only that call's errors.
TEST(DefinitionsTest, RunTimePopupOutsideARollDownReportsOnlyWhenOrphansAreParsed) {
  // The parse makes "Plain" a plain group (and reports its control there).
  std::string text = Head() + "*%ZKIFlags *Collate: X\n*%ZKIGroup *Collate: Plain\n" + kCollateBlock;
  for (_PARSE_OPTIONS_ options : {kParseAll, kParseHidden}) {
    SCOPED_TRACE(options);
    Inline model(text, options);
    ASSERT_NE(nullptr, model->GetGroups()->Find("Plain", true));
    Strings parsed = DefinitionErrors(model.get());
    EXPECT_EQ(Strings({ErrorText(kPPDXErrorControlWithoutRollDown, "*Collate")}), parsed);
    for (const char* group : {"Plain", "NoSuchGroup"}) {
      SCOPED_TRACE(group);
      PointerList items;
      _PopupItem* item = new _PopupItem;
      item->keyword = new CString("A");
      items.PushBack(item);
      std::string keyword = std::string("*Run") + group;
      PPDXPopupControl* popup = model->PPDCreatePopupMenu(group, keyword.c_str(), "Run", items, new CString("A"));
      ASSERT_NE(nullptr, popup);
      EXPECT_EQ(nullptr, popup->GetParent());
      Strings now = DefinitionErrors(model.get());
      Strings added(now.begin() + (long)parsed.size(), now.end());
      EXPECT_EQ(options == kParseAll ? Strings{ErrorText(kPPDXErrorControlWithoutRollDown, keyword)} : Strings{},
                added);
      parsed = now;
    }
  }
}

// The number after "MinLength" gives the minimum (8, 42), and a bare "MinLength" gives 0.
// Malformed suffixes give the negative values listed. A note parsed without flags and group lines
// keeps minimum 0, and loses the bit when a suffix follows. It keeps the bit for a bare
// "MinLength" and has no parent.
TEST(DefinitionsTest, JobNoteMinimumLengths) {
  struct Case {
    const char* word;
    bool grouped;
    long minimum;
    bool bit;
  } cases[] = {{"MinLength8", true, 8, true},     {"MinLength42", true, 42, true}, {"MinLength123", true, -2, true},
               {"MinLengthx", true, -1, true},    {"MinLength1x", true, -3, true}, {"MinLength", true, 0, true},
               {"MinLength8", false, 0, false},   {"MinLength", false, 0, true}};
  for (const Case& c : cases) {
    std::string line = std::string("*%ZKIJobNote *N/Note: 20|Alpha|") + c.word + "\n";
    Inline model(Head() + (c.grouped ? "*%ZKIFlags *N: X\n*%ZKIGroup *N: Notes\n" : "") + line);
    auto* note = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*N"));
    ASSERT_NE(nullptr, note) << c.word;
    EXPECT_EQ(c.minimum, note->MinLength()) << c.word << (c.grouped ? " grouped" : " single");
    EXPECT_EQ(c.bit, (note->Attributes() & kJobNoteMinLength) != 0) << c.word;
    EXPECT_EQ(c.grouped ? "Notes" : "<orphan>", ParentOf(note));
  }
}

// At level 0 the word OnOfSwitch rejects the whole note *N with JobNoteAttributeTooNew. The
// unknown word of *M is ignored silently, and Member is kept.
TEST(DefinitionsTest, JobNoteWordsBeyondTheExtensionLevel) {
  ExtensionLevel level(0);
  Inline model(Head() + "*%ZKIJobNote *N/Note: 20|Alpha|OnOfSwitch\n*%ZKIJobNote *M/Other: 20|Member|Unknown\n");
  EXPECT_EQ(Strings({ErrorText(kPPDXErrorJobNoteAttributeTooNew, "*N")}), DefinitionErrors(model.get()));
  EXPECT_EQ(nullptr, FindControl(model.get(), "*N"));
  auto* member = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*M"));
  ASSERT_NE(nullptr, member);
  EXPECT_EQ((JobNoteFlag)kJobNoteMember, member->Attributes());
}

// Each *%ZKIJobNote takes at most one following line. "*%Default:" sets the text, while
// "*%<name>:" gives the template, whose continuation lines lose their leading "*%". For *Notes2
// the default uses up that slot, so its template line goes to the main loop and the note keeps no
// code. *Bare has no follow-up line at all.
TEST(DefinitionsTest, JobNoteTakesOneFollowUpLine) {
  Inline model(Head() +
               "*%ZKIGroupName TPZKNotes/Notes: \"True\"\n"
               "*%ZKIJobNote *Notes2/Second: 30|Alpha\n*%Default: Fold\n*%Notes2: \"(<*Notes2>) x\"\n"
               "*%ZKIJobNote *Notes1/First: 30\n*%Notes1: \"(<*Notes1>)\n*% second line\"\n"
               "*%ZKIJobNote *Bare/Bare: 30\n"
               "*%ZKIJobNote *DeptPassword/Department: 8\n*%DeptPassword: \"(<*DeptPassword>) dept\"\n" +
               Collate());
  auto* second = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*Notes2"));
  ASSERT_NE(nullptr, second);
  EXPECT_STREQ("Fold", second->GetNotes());
  EXPECT_EQ(0, second->PostScriptLength());  // the PostScript line went to the main loop
  auto* first = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*Notes1"));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ("(<*Notes1>)\n second line\n",
            std::string((const char*)first->PostScriptData(), (size_t)first->PostScriptLength()));
  EXPECT_NE(nullptr, FindControl(model.get(), "*Bare"));
  // A note whose name starts with "De" still takes its own template line.
  auto* dept = dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*DeptPassword"));
  ASSERT_NE(nullptr, dept);
  EXPECT_STREQ("", dept->GetDefaultNotes() ? dept->GetDefaultNotes() : "");
  EXPECT_EQ("(<*DeptPassword>) dept\n",
            std::string((const char*)dept->PostScriptData(), (size_t)dept->PostScriptLength()));
  // The line after the last note is parsed as usual.
  EXPECT_NE(nullptr, FindControl(model.get(), "*Collate"));
  EXPECT_EQ(Strings{}, DefinitionErrors(model.get()));
}

// Definitions read before *LanguageVersion and *LanguageEncoding are named by their keyword
// without '*', even when a translation is given. *Notes2, defined after those lines, takes its
// translation.
TEST(DefinitionsTest, DefinitionsBeforeTheLanguageLinesAreNamedFromKeywords) {
  Inline model("*PPD-Adobe: \"4.3\"\n"
               "*%ZKIJobNote *Notes1/<4E6F7465>: 30\n"
               "*%ZKISpecialOption *ZKMode: Offset\n"
               "*%ZKIFlags *Collate: X\n" + std::string(kCollateBlock) +
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*%ZKIJobNote *Notes2/<4E6F7465>: 30\n");
  EXPECT_STREQ("Notes1", FindControl(model.get(), "*Notes1")->UserName());
  EXPECT_STREQ("ZKMode", FindControl(model.get(), "*ZKMode")->UserName());
  EXPECT_STREQ("Collate", FindControl(model.get(), "*Collate")->UserName());
  EXPECT_STREQ("Note", FindControl(model.get(), "*Notes2")->UserName());
}

// A group whose *%ZKIGroupName line comes before the language lines is made
// when a control first names it, or as an orphan at the end of the parse:
// when that is after the language lines, it is named by its translation.
// What is made before them (pages, scroll panes, roll-downs) is named by its
// keyword.
TEST(DefinitionsTest, GroupsMadeAfterTheLanguageLinesTakeTheirTranslations) {
  Inline model("*PPD-Adobe: \"4.3\"\n"
               "*%ZKIPropPage Page/Seite: \"True\"\n"
               "*%ZKIGroupName Pane/Bereich: \"True\"\n"
               "*%ZKIGroupName Roll/Rolle: \"True\"\n"
               "*%ZKIGroupName Plain/Gruppe: \"True\"\n"
               "*%ZKIGroupName Unused/Unbenutzt: \"True\"\n"
               "*%ZKIParent Pane/Page: \"True|Scrollpane\"\n"
               "*%ZKIParent Roll/Pane: \"True|Rolldown\"\n"
               "*LanguageVersion: German\n*LanguageEncoding: ISOLatin1\n"
               "*%ZKIFlags *Collate: X\n*%ZKIGroup *Collate: Plain\n" + std::string(kCollateBlock));
  // Display options are widened so that hidden groups such as Unused are found. Str turns a null
  // UserName into "<null>".
  DisplayOptionsScope all(kDisplayAll);
  EXPECT_EQ("Page", Str(UserName(model->GetProperties()->Find("Page", true))));
  Strings names;
  for (const char* group : {"Pane", "Roll", "Plain", "Unused"})
    names.push_back(Str(UserName(model->GetGroups()->Find(group, true))));
  EXPECT_EQ((Strings{"Pane", "Roll", "Gruppe", "Unbenutzt"}), names);
}

// Four controls get non-default values before Save, so the round trip must carry current values
// and not just the PPD defaults; "a\\b" also checks that escaping survives. The model is rebuilt
// from the settings plus the PPD's URL. Each control must then match in type, PostScript, parent
// keyword, user name and flag count.
TEST(DefinitionsTest, ParsedControlsComeBackFromTheStore) {
  std::string path = DataPath("controls.ppd");
  Model model = ParsePath(path);
  ASSERT_TRUE(model->IsValidPPD());
  dynamic_cast<PPDXPopupControl*>(FindControl(model.get(), "*PageSize"))->SetKeywordSelect("Letter", true);
  dynamic_cast<PPDXRangeControl*>(FindControl(model.get(), "*ZKCopies"))->SetValue(3);
  dynamic_cast<PPDXJobNote*>(FindControl(model.get(), "*Instruc"))->SetNotes("a\\b");
  dynamic_cast<PPDXBooleanControl*>(FindControl(model.get(), "*Collate"))->SetValue(false);

  Settings settings;
  ASSERT_TRUE(model->Save(settings));
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                         (CFIndex)path.size(), false);
  Model rebuilt(new ZKIPPD(settings, url, nullptr));
  if (url) CFRelease(url);
  ASSERT_TRUE(rebuilt->IsValidPPD());
  ASSERT_EQ(ControlTotal(model.get()), ControlTotal(rebuilt.get()));
  for (const char* keyword : {"*PageSize", "*Collate", "*ZKStaple", "*ZKCopies", "*Notes1", "*Instruc", "*ZKColorMode"}) {
    PPDXControl* before = FindControl(model.get(), keyword);
    PPDXControl* after = FindControl(rebuilt.get(), keyword);
    ASSERT_NE(nullptr, after) << keyword;
    EXPECT_EQ(before->Type(), after->Type()) << keyword;
    EXPECT_EQ(PostScriptOf(before), PostScriptOf(after)) << keyword;
    EXPECT_EQ(ParentOf(before), ParentOf(after)) << keyword;
    EXPECT_EQ(Text(before->CFStringUserName()), Text(after->CFStringUserName())) << keyword;
    EXPECT_EQ(before->ControlFlagCount(), after->ControlFlagCount()) << keyword;
  }
}
