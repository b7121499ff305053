// The root model: layout keywords, the parse loop, the passes after it and
// the root's own queries.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <type_traits>
#include <vector>

#include "CString.h"
#include "PPDFile.h"
#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "model_support.h"

using namespace model_test;

namespace {

// Converts a CFString to UTF-8 through a 512-byte buffer. It returns a marker string when the
// string is null or does not fit or convert.
std::string Utf8(CFStringRef s) {
  if (!s) return "<null>";
  char buffer[512];
  if (!CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8)) return "<unconvertible>";
  return buffer;
}

// Gives "" when the element or its parent is missing, so the expected tables can use "" for
// orphans. A parent without a keyword gets its own marker.
std::string ParentKeyword(PPDXElement* e) {
  PPDXElement* p = e ? e->GetParent() : nullptr;
  return p ? (p->Keyword() ? p->Keyword() : "<no keyword>") : "";
}

// The casts are tried in this order, so a control whose class derives from more than one listed
// class is named by the first match.
const char* KindName(PPDXControl* c) {
  if (dynamic_cast<PPDXJobNote*>(c)) return "jobnote";
  if (dynamic_cast<PPDXBooleanControl*>(c)) return "boolean";
  if (dynamic_cast<PPDXPopupControl*>(c)) return "popup";
  if (dynamic_cast<PPDXRangeControl*>(c)) return "range";
  if (dynamic_cast<PPDXSpecialOption*>(c)) return "special";
  return "other";
}

// The scroll pane is tested before the roll-down, so a class deriving from both is reported as a
// scroll pane.
const char* GroupKind(PPDXGroup* g) {
  if (dynamic_cast<PPDXScrollPane*>(g)) return "scrollpane";
  if (dynamic_cast<PPDXRollDown*>(g)) return "rolldown";
  return "group";
}

// Version 4.3 line plus the language keywords, so the lines appended after it have their user
// names read as ISO Latin 1.
const char kHeader[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*PCFileName: \"ZKINLINE.PPD\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n";

}  // namespace

TEST(ModelGrammar, RichFixtureBuildsTheLayoutTree) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  ASSERT_TRUE(model->IsValidPPD());
  EXPECT_STREQ("ZKTEST01.PPD", model->PCFileName());
  EXPECT_STREQ("2.5", model->ZKFileVersion());
  EXPECT_STREQ("7.1", model->ZKVersion());

  // kDisplayAll makes hidden and parentless elements reachable through the finders and walks
  // below.
  DisplayOptionsScope all(kDisplayAll);

  // Pages: the hidden one is kept because the parse keeps hidden elements.
  PPDXProperties* pages = model->GetProperties();
  ASSERT_EQ(3, pages->Count());
  PPDXProperty* setup = pages->Find("Setup", true);
  PPDXProperty* extras = pages->Find("Extras", true);
  PPDXProperty* secret = pages->Find("Secret", true);
  ASSERT_TRUE(setup && extras && secret);
  EXPECT_TRUE(setup->IsVisible());
  EXPECT_TRUE(setup->ShowInPrintProp() && setup->ShowInApp());
  EXPECT_FALSE(extras->ShowInPrintProp());
  EXPECT_TRUE(extras->ShowInApp());
  EXPECT_TRUE(secret->ShowInPrintProp());
  EXPECT_FALSE(secret->ShowInApp());
  EXPECT_FALSE(secret->IsVisible());
  EXPECT_EQ("Extra\xC3\xA9s", Utf8(extras->CFStringUserName()));  // hex run, ISO Latin 1

  // Groups in the order they were made, with kind and parent.
  struct G {
    const char* keyword;
    const char* kind;
    const char* parent;
    bool visible;
  };
  // Listed in the order the groups were created, not by nesting. Groups on no page or under no
  // parent expect "".
  const G expected[] = {
      {"Layout", "scrollpane", "Setup", true},   {"Paper", "rolldown", "Layout", true},
      {"Finish", "rolldown", "Layout", true},    {"TPZKNotes", "rolldown", "Layout", true},
      {"Shy", "rolldown", "Layout", false},      {"Loose", "group", "", true},
      {"InstallableOptions", "rolldown", "", true}, {"Unused", "group", "", true},
  };
  std::vector<PPDXGroup*> groups;
  for (PPDXGroup* g = model->GetGroups()->First(); g; g = model->GetGroups()->Next()) groups.push_back(g);
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(expected[i].keyword);
    EXPECT_STREQ(expected[i].keyword, groups[i]->Keyword());
    EXPECT_STREQ(expected[i].kind, GroupKind(groups[i]));
    EXPECT_EQ(expected[i].parent, ParentKeyword(groups[i]));
    EXPECT_EQ(expected[i].visible, groups[i]->IsVisible());
  }
  PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(groups[0]);
  // The Setup page links to the Layout pane, and the pane lists its four roll-downs: Paper,
  // Finish, TPZKNotes and Shy.
  EXPECT_EQ(pane, setup->GetScrollDown());
  EXPECT_EQ(4u, pane->RollDowns()->Size());
  // groups[6] is InstallableOptions, and its user name comes from its group line rather than its
  // keyword.
  EXPECT_EQ("Installed Options", Utf8(groups[6]->CFStringUserName()));

  // Controls in file order, with kind and group.
  struct C {
    const char* keyword;
    const char* kind;
    const char* parent;
  };
  const C controls[] = {
      {"*PageSize", "popup", "Paper"},    {"*ZKCollate", "boolean", "Finish"},
      {"*ZKDensity", "range", "Finish"},  {"*ZKShy", "popup", "Shy"},
      {"*ZKStaple", "popup", ""},         {"*Notes1", "jobnote", "TPZKNotes"},
      {"*Notes2", "jobnote", "TPZKNotes"}, {"*ZKServerQueue", "special", ""},
      {"*ZKFinisher", "boolean", "InstallableOptions"},
  };
  std::vector<PPDXControl*> found;
  CNTL_TYPE kind;
  for (PPDXControl* c = model->GetControls()->First(kind); c; c = model->GetControls()->Next(kind))
    found.push_back(c);
  ASSERT_EQ(sizeof(controls) / sizeof(controls[0]), found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(controls[i].keyword);
    EXPECT_STREQ(controls[i].keyword, found[i]->Keyword());
    EXPECT_STREQ(controls[i].kind, KindName(found[i]));
    EXPECT_EQ(controls[i].parent, ParentKeyword(found[i]));
  }
  // A roll-down lists exactly its own controls.
  PPDXRollDown* finish = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("Finish", true));
  ASSERT_NE(nullptr, finish);
  EXPECT_EQ(2u, finish->Controls()->Size());
  EXPECT_EQ(nullptr, model->GetControls()->Find("*Resolution", kind, true));

  // The placement in a plain group and the two bad shortcuts are reported.
  EXPECT_EQ(
      (std::vector<int>{kPPDXErrorControlWithoutRollDown, kPPDXErrorBadShortcutTarget, kPPDXErrorBadShortcutTarget}),
      ErrorCodes(model.get()));
  EXPECT_EQ("*ZKStaple", ErrorKeyword(model.get(), kPPDXErrorControlWithoutRollDown));
}

TEST(ModelGrammar, ParseOptionsDecideWhatIsKept) {
  // With parse options 0, hidden elements are dropped and the orphan pass does not run.
  ModelPtr model = ParseFile(ModelData("rich.ppd"), 0);
  ASSERT_TRUE(model->IsValidPPD());
  DisplayOptionsScope all(kDisplayAll);
  EXPECT_EQ(2, model->GetProperties()->Count());  // "Secret" is not visible
  EXPECT_EQ(nullptr, model->GetGroups()->Find("Shy", true));
  EXPECT_EQ(nullptr, model->GetGroups()->Find("Unused", true));  // no orphan pass
  CNTL_TYPE kind;
  // *ZKShy names the dropped group Shy, so the control is not made and the error carries its
  // keyword.
  EXPECT_EQ(nullptr, model->GetControls()->Find("*ZKShy", kind, true));  // no group: not made
  EXPECT_EQ("*ZKShy", ErrorKeyword(model.get(), kPPDXErrorControlWithoutGroup));
}

TEST(ModelGrammar, LayoutLineErrors) {
  struct Case {
    const char* name;
    const char* body;
    PPDXErrorCode code;
    const char* keyword;
  };
  // Each body follows kHeader. None of these errors invalidates the file, and "" stands for an
  // error that carries no keyword.
  const Case cases[] = {
      {"page without name", "*%ZKIPropPage /Nothing: \"True\"\n", kPPDXErrorPageWithoutName, ""},
      {"page twice", "*%ZKIPropPage P/One: \"True\"\n*%ZKIPropPage P/Two: \"True\"\n", kPPDXErrorDefinedTwice, "P"},
      {"group name without name", "*%ZKIGroupName :\"True\"\n", kPPDXErrorGroupNameWithoutName, ""},
      {"scroll pane on no page", "*%ZKIGroupName S/S: \"True\"\n*%ZKIParent S/Nowhere: \"True|Scrollpane\"\n",
       kPPDXErrorWrongParentKind, "Nowhere"},
      {"roll-down under a page",
       "*%ZKIPropPage P/P: \"True\"\n*%ZKIGroupName R/R: \"True\"\n*%ZKIParent R/P: \"True|Rolldown\"\n",
       kPPDXErrorWrongParentKind, "P"},
      {"parent line without parent", "*%ZKIGroupName S/S: \"True\"\n*%ZKIParent S\n", kPPDXErrorParentWithoutName, "S"},
      {"reserved shortcut", "*%ZKShortcut: *ZK_PROP_COLORMODE\n", kPPDXErrorBadShortcutTarget, "*ZK_PROP_COLORMODE"},
      {"shortcut without control", "*%ZKShortcut: *PageSize\n", kPPDXErrorBadShortcutTarget, "*PageSize"},
      {"constraint without second keyword", "*UIConstraints: *PageSize A4\n", kPPDXErrorConstraintWithoutSecondKeyword,
       "*PageSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // InlinePPD parses the text as a file, so these cases go through the same parse loop as the
    // fixtures.
    InlinePPD model(std::string(kHeader) + c.body);
    EXPECT_TRUE(model->IsValidPPD());
    EXPECT_EQ(c.keyword, ErrorKeyword(model.get(), c.code));
  }
}

TEST(ModelGrammar, FirstLineMustDeclareVersion43) {
  InlinePPD wrong("*PPD-Adobe: \"4.2\"\n*PCFileName: \"X.PPD\"\n*%ZKIPropPage P/P: \"True\"\n");
  EXPECT_FALSE(wrong->IsValidPPD());
  // A wrong version stops the loop after the first line, yet the missing-part checks after the
  // loop still add their three errors.
  EXPECT_EQ(nullptr, wrong->PCFileName());  // no line after the first is read
  EXPECT_EQ((std::vector<int>{kPPDXErrorNotAdobe43, kPPDXErrorNoPropertyPage, kPPDXErrorNoGroup, kPPDXErrorNoControl}),
            ErrorCodes(wrong.get()));

  InlinePPD empty("");
  // Empty input yields an invalid model.
  EXPECT_FALSE(empty->IsValidPPD());
}

TEST(ModelGrammar, EmptyPPDReportsMissingParts) {
  // A header alone is valid but has no page, group or control, and each missing part adds its own
  // error.
  InlinePPD model(kHeader);
  EXPECT_TRUE(model->IsValidPPD());
  EXPECT_EQ((std::vector<int>{kPPDXErrorNoPropertyPage, kPPDXErrorNoGroup, kPPDXErrorNoControl}),
            ErrorCodes(model.get()));
  EXPECT_NE(nullptr, model->GetShortcuts());
  // The shortcut list exists even with no shortcut lines, so callers can test Empty without a null
  // check.
  EXPECT_TRUE(model->GetShortcuts()->Empty());
}

TEST(ModelGrammar, LastLineWithoutLineEndIsParsed) {
  InlinePPD model(std::string(kHeader) + "*%ZKIPropPage Last/Last Page: \"True\"");
  DisplayOptionsScope all(kDisplayAll);
  EXPECT_NE(nullptr, model->GetProperties()->Find("Last", true));
  EXPECT_EQ("<none>", ErrorKeyword(model.get(), kPPDXErrorNoPropertyPage));
}

TEST(ModelGrammar, InstallableOptionsMakeOneRollDown) {
  InlinePPD model(std::string(kHeader) +
                  "*OpenGroup: InstallableOptions/Installed\n*CloseGroup: InstallableOptions\n"
                  "*OpenGroup: InstallableOptions/Again\n*CloseGroup: InstallableOptions\n"
                  "*OpenGroup: Other/Other\n");
  DisplayOptionsScope all(kDisplayAll);
  // Reopening InstallableOptions makes no second roll-down, and the unclosed Other group adds none
  // either, so the model holds one group.
  EXPECT_EQ(1u, model->GetGroups()->Size());
  EXPECT_TRUE(IsRollDown(model->GetGroups()->Find("InstallableOptions", true)));
}

TEST(ModelGrammar, NamesBeforeTheLanguageKeywordsComeFromTheKeyword) {
  InlinePPD model(
      "*PPD-Adobe: \"4.3\"\n"
      "*%ZKIPropPage Early/Early Page: \"True\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
      "*%ZKIPropPage Late/Late Page: \"True\"\n");
  DisplayOptionsScope all(kDisplayAll);
  PPDXProperty* early = model->GetProperties()->Find("Early", true);
  PPDXProperty* late = model->GetProperties()->Find("Late", true);
  ASSERT_TRUE(early && late);
  // A page declared before the language keywords takes its keyword as its user name, while a later
  // one gets the text after the slash.
  EXPECT_STREQ("Early", early->UserName());
  EXPECT_STREQ("Late Page", late->UserName());
}

TEST(ModelGrammar, ParentForUndeclaredGroupIsIgnored) {
  InlinePPD model(std::string(kHeader) +
                  "*%ZKIPropPage P/P: \"True\"\n*%ZKIParent Ghost/P: \"True|Scrollpane\"\n");
  // A parent line for a group never declared makes nothing and reports no error of its own.
  EXPECT_EQ(0u, model->GetGroups()->Size());
  EXPECT_EQ((std::vector<int>{kPPDXErrorNoGroup, kPPDXErrorNoControl}), ErrorCodes(model.get()));
}

TEST(ModelGrammar, EqualityAndNoCopy) {
  static_assert(!std::is_copy_constructible<ZKIPPD>::value, "models are shared by retaining");
  static_assert(!std::is_copy_assignable<ZKIPPD>::value, "models are shared by retaining");

  ModelPtr a = ParseFile(ModelData("rich.ppd"));
  ModelPtr b = ParseFile(ModelData("rich.ppd"));
  EXPECT_TRUE(*a == *b);

  // Same file, one without *PCFileName: never equal; both without: equal.
  TempDir dir;
  // Both files lack *PCFileName, so two parses of the same path compare equal.
  std::string path = dir.Write("same.ppd", std::string("*PPD-Adobe: \"4.3\"\n"));
  ModelPtr c = ParseFile(path);
  ModelPtr d = ParseFile(path);
  EXPECT_TRUE(*c == *d);
  // Rewriting the same path adds *PCFileName, and the new model then differs from the old one
  // whichever side is compared first.
  dir.Write("same.ppd", std::string("*PPD-Adobe: \"4.3\"\n*PCFileName: \"X.PPD\"\n"));
  ModelPtr e = ParseFile(path);
  EXPECT_FALSE(*c == *e);
  EXPECT_FALSE(*e == *c);

  // A model built without a file never equals a parsed one and has no file spec.
  ZKIPPD noFile(kParseAll);
  EXPECT_FALSE(noFile == *a);
  FSSpec spec;
  EXPECT_FALSE(noFile.GetFileSpec(spec));
  EXPECT_TRUE(a->GetFileSpec(spec));
}

TEST(ModelGrammar, ReleaseOfAFreshModelDeletesIt) {
  ZKIPPD* model = new ZKIPPD(kParseAll);
  model->Retain();
  model->Retain();
  // Two retains need two releases: the first returns 0 and keeps the model, the second returns 1
  // and deletes it.
  EXPECT_EQ(0, model->Release());
  EXPECT_EQ(1, model->Release());
  // A model never retained is deleted by its first release.
  EXPECT_EQ(1, (new ZKIPPD(kParseAll))->Release());
}

TEST(ModelGrammar, FatalErrorStillRunsThePassesAfterTheLoop) {
  InlinePPD model(std::string(kHeader) +
                  "*%ZKIGroupName G/G: \"True\"\n*%ZKIGroupName Spare/Spare: \"True\"\n"
                  "*%ZKIFlags *Beta: \"\"\n*%ZKIGroup *Beta: G\n"
                  "*OpenUI *Beta/Beta: PickOne\n*DefaultBeta: One\n*Beta One/One: \"\"\n*CloseUI: *Beta\n"
                  "*%ZKIFlags *Alpha: \"\"\n*%ZKIGroup *Alpha: G\n"
                  "*OpenUI *Alpha/Alpha: PickOne\n*DefaultAlpha: One\n*Alpha One/One: \"\"\n*CloseUI: *Alpha\n"
                  "*%ZKShortcut: *Alpha\n"
                  "*%ZKIFlags *Broken: \"\"\n*%ZKIGroup *Broken: G\n"
                  "*OpenUI *Broken/Broken: PickOne\n*DefaultBroken: One\n*DefaultBroken: Two\n"
                  "*Broken One/One: \"\"\n*CloseUI: *Broken\n"
                  "*%ZKIPropPage After/After: \"True\"\n");
  // The duplicate default line makes the *Broken block fatal, so the model is invalid and the page
  // line after it is never read.
  EXPECT_FALSE(model->IsValidPPD());
  EXPECT_EQ("*Broken", ErrorKeyword(model.get(), kPPDXErrorBadPopupBlock));
  EXPECT_EQ(0, model->GetProperties()->Count());  // the line after the block is not read
  ASSERT_NE(nullptr, model->GetShortcuts());
  PPDXPopupControl* shortcut = model->GetShortcuts()->First();
  ASSERT_NE(nullptr, shortcut);
  EXPECT_STREQ("*Alpha", shortcut->Keyword());
  KeywordTo_PPDControl* index = model->GetKeywordIndex();
  ASSERT_NE(nullptr, index);
  // The keyword index is still built and sorted after the fatal error. *Alpha sorts ahead of *Beta
  // even though *Beta was declared first.
  EXPECT_TRUE(index->Sorted());
  // The index has two entries because *Broken, whose block failed, is left out.
  ASSERT_EQ(2ul, index->size());
  EXPECT_STREQ("*Alpha", (*index)[0ul]->keyword);
  DisplayOptionsScope all(kDisplayAll);
  // The orphan pass also still ran, keeping Spare, which no control uses.
  EXPECT_NE(nullptr, model->GetGroups()->Find("Spare", true));  // orphan pass ran
}

TEST(ModelGrammar, ParsedModelsKeepNoFileOpen) {
  // Counts the entries of /proc/self/fd, which is one more than the open descriptors because of
  // the directory stream, but the same each time it is called.
  auto openFiles = [] {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (readdir(dir)) ++n;
      closedir(dir);
    }
    return n;
  };
  const int before = openFiles();
  std::vector<ModelPtr> models;
  for (int i = 0; i < 3; ++i) models.push_back(ParseFile(ModelData("rich.ppd")));
  // Parsing three models leaves the descriptor count unchanged, and each model's file keeps its
  // data fork closed.
  EXPECT_EQ(before, openFiles());
  for (const ModelPtr& model : models) {
    EXPECT_TRUE(model->IsValidPPD());
    ASSERT_NE(nullptr, model->GetPPDFile());
    EXPECT_FALSE(model->GetPPDFile()->dataForkOpen());
  }
}

TEST(ModelGrammar, AllErrorsFatalStopsAtTheFirstError) {
  // The same lines parse past the page defined twice (not a fatal error)
  // unless every error is fatal.
  const std::string text = std::string(kHeader) +
                           "*%ZKIPropPage P/P: \"True\"\n*%ZKIPropPage P/P: \"True\"\n"
                           "*%ZKIPropPage After/After: \"True\"\n";
  TempDir dir;
  CFHolder<CFURLRef> url(MakeURL(dir.Write("fatal.ppd", text)));
  for (bool allFatal : {false, true}) {
    // The model starts without a file, so the URL can be attached and the fatal flag set before
    // Parse runs.
    ZKIPPD model(kParseAll);  // no file: nothing parsed yet
    model.PPDX::Build(url.get());
    model.AllErrorsFatal(allFatal);
    model.Parse();
    EXPECT_EQ(std::vector<int>{kPPDXErrorDefinedTwice}, ErrorCodes(&model)) << allFatal;
    // Not fatal: both P and After are kept (2). All fatal: the loop stops at the second P, keeping
    // 1 and making the model invalid.
    EXPECT_EQ(allFatal ? 1 : 2, model.GetProperties()->Count()) << allFatal;
    EXPECT_EQ(!allFatal, model.IsValidPPD()) << allFatal;
  }
}

TEST(ModelGrammar, RunTimePopups) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  auto makeItems = [](PointerList& items, std::vector<const char*> keywords) {
    for (const char* k : keywords) {
      // Each item is built on the heap with a keyword and a CFString name, then pushed onto the
      // list passed to the popup call.
      _PopupItem* item = new _PopupItem();
      item->keyword = new CString(k);
      item->SetName(CFStringCreateWithCString(kCFAllocatorDefault, k, kCFStringEncodingUTF8));
      items.PushBack(item);
    }
  };
  const size_t errorsBefore = ErrorCodes(model.get()).size();

  PointerList items;
  makeItems(items, {"Low", "High"});
  // The name is the server's, in the system encoding, whatever the PPD's
  // encoding (here ISO Latin 1).
  const char gloss[] = "Gl\xC3\xA4nzend \xD7\x91";
  // Places the popup in the Finish roll-down with "High" as its default.
  PPDXPopupControl* inRoll = model->PPDCreatePopupMenu("Finish", "*ZKGloss", gloss, items, new CString("High"));
  ASSERT_NE(nullptr, inRoll);
  EXPECT_STREQ(gloss, inRoll->UserName());
  EXPECT_EQ("Finish", ParentKeyword(inRoll));
  PPDXRollDown* finish = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("Finish", true));
  EXPECT_EQ(inRoll, finish->Controls()->FindPopup("*ZKGloss", true));
  // Popups made at run time are not added to the keyword index.
  EXPECT_EQ(nullptr, model->GetKeywordIndex()->Lookup("*ZKGloss"));
  // The value is 2 for "High", the second of the two items, so values count from 1.
  EXPECT_EQ(2, inRoll->GetValue());

  PointerList more;
  makeItems(more, {"A"});
  // An unknown group leaves the popup an orphan and appends one kPPDXErrorControlWithoutRollDown
  // error.
  PPDXPopupControl* orphan = model->PPDCreatePopupMenu("NoSuchGroup", "*ZKOther", "Other", more, nullptr);
  ASSERT_NE(nullptr, orphan);
  EXPECT_TRUE(orphan->IsOrphan());
  ASSERT_EQ(errorsBefore + 1, ErrorCodes(model.get()).size());
  EXPECT_EQ(kPPDXErrorControlWithoutRollDown, ErrorCodes(model.get()).back());

  PointerList none;
  // A null group makes no popup.
  EXPECT_EQ(nullptr, model->PPDCreatePopupMenu(nullptr, "*X", "X", none, nullptr));
  // Reconciling fails for a control that is not a popup (*ZKCollate is a boolean) and for an
  // unknown keyword.
  EXPECT_FALSE(model->PPDReconcilePopupMenu("*ZKCollate", "Collate", none, nullptr));
  EXPECT_FALSE(model->PPDReconcilePopupMenu("*NoSuchControl", "X", none, nullptr));

  // The new options no longer hold the choice: the default becomes it.
  PointerList replacement;
  makeItems(replacement, {"Matte", "Satin"});
  // Reconciling swaps in the new items, which lack "High", so the value becomes the new default
  // "Satin", again item 2. The server name is kept.
  EXPECT_TRUE(model->PPDReconcilePopupMenu("*ZKGloss", gloss, replacement, new CString("Satin")));
  EXPECT_STREQ(gloss, inRoll->UserName());
  EXPECT_EQ(2, inRoll->GetValue());
  EXPECT_EQ(2u, inRoll->ItemCount());
}
