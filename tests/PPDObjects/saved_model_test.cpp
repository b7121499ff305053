// Saving a model into a settings store and rebuilding it from one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CString.h"
#include "PPDFile.h"
#include "PPDXBooleanControl.h"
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
#include "ZKIPPDSettingsUtil.h"
#include "model_support.h"

using namespace model_test;

namespace {

// A printable summary of everything a pane sees of a model: layout with
// parents, controls with parent, visibility, value and feature code, and the
// shortcuts.
std::string Describe(ZKIPPD* model) {
  // Keeps kDisplayAll in force until Describe returns, so both models compared are walked under
  // the same display option.
  DisplayOptionsScope all(kDisplayAll);
  std::string out;
  // Gives "-" both for no parent and for a parent without a keyword, so orphans in two models
  // describe alike.
  auto parentOf = [](PPDXElement* e) -> std::string {
    PPDXElement* p = e->GetParent();
    return p && p->Keyword() ? p->Keyword() : "-";
  };
  for (PPDXProperty* p = model->GetProperties()->First(); p; p = model->GetProperties()->Next()) {
    out += std::string("page ") + p->Keyword() + " " + (p->UserName() ? p->UserName() : "?") +
           (p->IsVisible() ? " visible" : " hidden") + (p->ShowInPrintProp() ? " prop" : "") +
           (p->ShowInApp() ? " app" : "") + " pane=" +
           (p->GetScrollDown() ? p->GetScrollDown()->Keyword() : "-") + "\n";
  }
  for (PPDXGroup* g = model->GetGroups()->First(); g; g = model->GetGroups()->Next()) {
    out += std::string("group ") + g->Keyword() + " " + (g->UserName() ? g->UserName() : "?") +
           (IsScrollPane(g) ? " scrollpane" : IsRollDown(g) ? " rolldown" : " group") +
           " parent=" + parentOf(g) + (g->IsVisible() ? "" : " hidden");
    // A roll-down also lists its control count, and a scroll pane its roll-down count, so
    // regrouping shows up as a changed summary.
    if (PPDXRollDown* r = dynamic_cast<PPDXRollDown*>(g)) out += " controls=" + std::to_string(r->Controls()->Size());
    if (PPDXScrollPane* s = dynamic_cast<PPDXScrollPane*>(g))
      out += " rolldowns=" + std::to_string(s->RollDowns()->Size());
    out += "\n";
  }
  // First and Next fill `kind` with each control's type, which is printed as a number.
  CNTL_TYPE kind;
  for (PPDXControl* c = model->GetControls()->First(kind); c; c = model->GetControls()->Next(kind)) {
    out += std::string("control ") + c->Keyword() + " kind=" + std::to_string((int)kind) +
           " parent=" + parentOf(c) + (c->IsVisible() ? "" : " hidden") + " name=" +
           (c->UserName() ? c->UserName() : "?") + "\n";
    // Called with null, PostScript gives the size the code needs. The second call writes into a
    // buffer one byte larger, and a non-positive size or result adds nothing.
    long size = c->PostScript(nullptr);
    std::vector<unsigned char> code((size_t)(size > 0 ? size : 0) + 1);
    long written = size > 0 ? c->PostScript(code.data()) : 0;
    out += std::string((const char*)code.data(), (size_t)(written > 0 ? written : 0));
  }
  // Shortcuts are listed by keyword only.
  for (PPDXPopupControl* s = model->GetShortcuts()->First(); s; s = model->GetShortcuts()->Next())
    out += std::string("shortcut ") + s->Keyword() + "\n";
  return out;
}

// Sets one option of every kind away from its default.
void SetOptions(ZKIPPD* model) {
  PPDXControls* controls = model->GetControls();
  // An ASSERT failing inside this void helper returns from the helper alone, and the calling test
  // goes on.
  ASSERT_TRUE(controls->FindPopup("*PageSize", true)->SetKeywordSelect("Letter", true));
  controls->FindBoolean("*ZKCollate", true)->SetValue(false);
  controls->FindRangeControl("*ZKDensity", true)->SetValue(55);
  // The first three lookups run under the caller's display option; the job note and special option
  // lookups run with kDisplayAll in force.
  DisplayOptionsScope all(kDisplayAll);
  controls->FindJobNote("*Notes1", true)->SetNotes("Room 12");
  controls->FindSpecialOption("*ZKServerQueue", true)->SetValue("print");
}

}  // namespace

// The model is parsed, given non-default values and summarised, then saved, flattened and rebuilt.
// The rebuilt model must give the same summary, root strings and equality, and a second save and
// rebuild must match again.
TEST(SavedModel, RoundTripKeepsLayoutValuesAndCode) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  ASSERT_TRUE(model->IsValidPPD());
  SetOptions(model.get());
  const std::string before = Describe(model.get());
  EXPECT_NE(std::string::npos, before.find("%%BeginFeature: *PageSize Letter\n"));
  EXPECT_NE(std::string::npos, before.find("55 setdensity"));

  // Options is global state. Clearing it here and checking it after saving and after rebuilding
  // shows that neither step changes it.
  ZKIPPD::Options(0);
  bool saved = false;
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get(), &saved);
  ASSERT_TRUE(saved);
  EXPECT_EQ(0u, ZKIPPD::Options());

  // Rebuild takes the store, the PPD path and the accepted file names. The model's PC file name
  // must be among them, or the printer is refused (see RefusedPrinterGetsNoContainers).
  ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  EXPECT_EQ(0u, ZKIPPD::Options());
  ASSERT_TRUE(rebuilt->IsValidPrinterName());
  ASSERT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(before, Describe(rebuilt.get()));
  EXPECT_STREQ("ZKTEST01.PPD", rebuilt->PCFileName());
  EXPECT_STREQ("ZKI Tovak Test One", rebuilt->ModelName());
  EXPECT_STREQ("2.5", rebuilt->ZKFileVersion());
  EXPECT_STREQ("7.1", rebuilt->ZKVersion());
  EXPECT_TRUE(*model == *rebuilt);
  // Nothing of the parse comes back.
  EXPECT_TRUE(rebuilt->GetErrors()->Empty());
  // Parse errors and the keyword index belong to a parse, so a rebuilt model carries none.
  EXPECT_EQ(nullptr, rebuilt->GetKeywordIndex());

  // Counts under the display options match the parsed model's.
  for (_DISPLAY_OPTIONS_ options = 0; options < 4; ++options) {
    DisplayOptionsScope scope(options);
    SCOPED_TRACE(options);
    EXPECT_EQ(model->GetControls()->PopupCount(), rebuilt->GetControls()->PopupCount());
    EXPECT_EQ(model->GetControls()->BooleanCount(), rebuilt->GetControls()->BooleanCount());
    EXPECT_EQ(model->GetControls()->ControlCount(), rebuilt->GetControls()->ControlCount());
    EXPECT_EQ(model->GetGroups()->Count(), rebuilt->GetGroups()->Count());
  }

  // Saving the rebuilt model gives the same model again.
  std::unique_ptr<Settings> again = SaveAndFlatten(rebuilt.get());
  ModelPtr third = Rebuild(*again, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  EXPECT_EQ(before, Describe(third.get()));
}

// A store for a PC file name outside the accepted list rebuilds with no controls, groups or
// properties at all.
TEST(SavedModel, RefusedPrinterGetsNoContainers) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
  ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"OTHER.PPD"});
  EXPECT_FALSE(rebuilt->IsValidPrinterName());
  EXPECT_EQ(nullptr, rebuilt->GetControls());
  EXPECT_EQ(nullptr, rebuilt->GetGroups());
  EXPECT_EQ(nullptr, rebuilt->GetProperties());
}

TEST(SavedModel, StoreWithoutVersionItemGivesAnInvalidModel) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  // Variant 0 removes the version item, variant 1 writes a 2-byte SInt16 under its id, and variant
  // 2 uses an empty store. Each must yield an invalid model without controls.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
    if (variant == 0) {
      ASSERT_EQ(noErr, store->Remove(kPPDXSettingsTag, kPPDXSettingsVersionID));
    } else if (variant == 1) {
      SInt16 shortVersion = 1024;
      ASSERT_EQ(noErr, store->Add(kPPDXSettingsTag, kPPDXSettingsVersionID, &shortVersion, 2));
    } else {
      store.reset(new Settings());  // nothing at all
    }
    ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
    EXPECT_FALSE(rebuilt->IsValidPPD());
    EXPECT_EQ(nullptr, rebuilt->GetControls());
  }
}

TEST(SavedModel, UnresolvedParentsLeaveOrphans) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
  // Point the roll-down "Paper" at the plain group "Loose", and a control at
  // a group that does not exist.
  SInt32 paperId = 0, pageSizeId = 0;
  // Element ids are found by scanning the keyword items from each container's first id, up to 20
  // ids.
  for (SInt32 id = kGroupsFirstId; id < kGroupsFirstId + 20; ++id) {
    // The returned CString is heap-owned by the caller, or null when no item is found, so it is
    // deleted on every pass.
    CString* keyword = GetSettingsString(*store, kElementKeywordTag, id);
    if (keyword && *keyword == "Paper") paperId = id;
    delete keyword;
  }
  for (SInt32 id = kControlsFirstId; id < kControlsFirstId + 20; ++id) {
    CString* keyword = GetSettingsString(*store, kElementKeywordTag, id);
    if (keyword && *keyword == "*PageSize") pageSizeId = id;
    delete keyword;
  }
  ASSERT_NE(0, paperId);
  ASSERT_NE(0, pageSizeId);
  // Rewrites the saved parent keywords: the roll-down now names a plain group, and the control
  // names a group that does not exist.
  ASSERT_EQ(noErr, WriteSettingsText(*store, kElementParentTag, paperId, "Loose"));
  ASSERT_EQ(noErr, WriteSettingsText(*store, kElementParentTag, pageSizeId, "Nowhere"));

  ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  ASSERT_TRUE(rebuilt->IsValidPPD());
  DisplayOptionsScope all(kDisplayAll);
  PPDXGroup* paper = rebuilt->GetGroups()->Find("Paper", true);
  ASSERT_TRUE(IsRollDown(paper));
  EXPECT_TRUE(paper->IsOrphan());
  // An unresolved parent leaves the element an orphan, and its pending parent keyword is cleared
  // rather than kept.
  EXPECT_EQ(nullptr, paper->PendingParentKeyword());
  PPDXPopupControl* size = rebuilt->GetControls()->FindPopup("*PageSize", true);
  EXPECT_TRUE(size->IsOrphan());
  EXPECT_EQ(nullptr, size->PendingParentKeyword());
  PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(rebuilt->GetGroups()->Find("Layout", true));
  EXPECT_EQ(3u, pane->RollDowns()->Size());
  {
    // Counted as an orphan although a parent keyword was saved for it: only
    // *ZKShy is a popup with a parent now.
    DisplayOptionsScope visibleWithParent(0);
    EXPECT_EQ(1, rebuilt->GetControls()->PopupCount());
  }
}

// Restore into a freshly parsed model sets only the saved values, which must reproduce the saved
// model's summary.
TEST(SavedModel, RestoreSetsOnlyValues) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  SetOptions(model.get());
  Settings store;
  ASSERT_TRUE(model->Save(store));
  ModelPtr fresh = ParseFile(ModelData("rich.ppd"));
  ASSERT_TRUE(fresh->Restore(store));
  EXPECT_EQ(Describe(model.get()), Describe(fresh.get()));
  ZKIPPD empty(kParseAll);
  // Restore on a model built without a file still reports success.
  EXPECT_TRUE(empty.Restore(store));
}

TEST(SavedModel, RootItemsAreWrittenOnlyWhenPresent) {
  // This PPD has no model name or version keywords, so its save must write neither item.
  InlinePPD model("*PPD-Adobe: \"4.3\"\n*PCFileName: \"ZKINLINE.PPD\"\n");
  Settings store;
  ASSERT_TRUE(model->Save(store));
  // Absent strings are left out of the store rather than written empty. Their lookups report
  // item-not-found, and the rebuilt model's getters return null.
  EXPECT_TRUE(IsSettingsItemNotFound(SettingsItemStatus(store, kZKIPPDSettingsTag, kZKIPPDSettingsZKFileVersionID)));
  EXPECT_TRUE(IsSettingsItemNotFound(SettingsItemStatus(store, kPPDXSettingsTag, kPPDXSettingsModelNameID)));
  SInt32 count = -1;
  // The controls count is still written when it is zero.
  EXPECT_TRUE(ReadSettingsSInt32(store, kControlsCountTag, kControlsCountId, count));
  EXPECT_EQ(0, count);
  ModelPtr rebuilt = Rebuild(store, model.path(), {"ZKINLINE.PPD"});
  EXPECT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(nullptr, rebuilt->ModelName());
  EXPECT_EQ(nullptr, rebuilt->ZKVersion());
}

TEST(SavedModel, WholeFileFeatureCodeSurvivesTheRoundTrip) {
  ModelPtr model = ParseFile(ModelData("rich.ppd"));
  ASSERT_TRUE(model->IsValidPPD());
  PPDXControls* controls = model->GetControls();
  ASSERT_TRUE(controls->FindPopup("*PageSize", true)->SetKeywordSelect("Legal", true));
  controls->FindBoolean("*ZKCollate", true)->SetValue(false);
  controls->FindRangeControl("*ZKDensity", true)->SetValue(57);  // snaps to the step of 5
  {
    DisplayOptionsScope all(kDisplayAll);
    controls->FindJobNote("*Notes1", true)->SetNotes("Room (12)");
    controls->FindSpecialOption("*ZKServerQueue", true)->SetValue("print");
  }
  // Sizes each control's code with a null call, skips controls with none, and checks that the
  // write returns the same size.
  auto featureCode = [](ZKIPPD* m) {
    DisplayOptionsScope all(kDisplayAll);
    std::string out;
    CNTL_TYPE kind;
    for (PPDXControl* c = m->GetControls()->First(kind); c; c = m->GetControls()->Next(kind)) {
      long size = c->PostScript(nullptr);
      if (size <= 0) continue;
      std::vector<unsigned char> code((size_t)size);
      EXPECT_EQ(size, c->PostScript(code.data()));
      out.append((const char*)code.data(), (size_t)size);
    }
    return out;
  };
  // The header keeps the note as typed, while the code escapes its parentheses: "Room (12)"
  // becomes "(Room \\(12\\))".
  const std::string expected =
      "%%BeginFeature: *PageSize Legal\n<</PageSize [612 1008]>>\nsetpagedevice\n%%EndFeature\n"
      "%%BeginFeature: *ZKCollate False\nfalse setcollate\n%%EndFeature\n"
      "%%BeginFeature: *ZKDensity 55\n55 setdensity\n%%EndFeature\n"
      "%%BeginFeature: *ZKShy Off\n0 setshy\n%%EndFeature\n"
      "%%BeginFeature: *ZKStaple None\n\n%%EndFeature\n"
      "%%BeginFeature: *Notes1 Room (12)\n(Room \\(12\\)) zknote\n%%EndFeature\n"
      "%%BeginFeature: *Notes2 Hello\n%%ZKICustom2: Hello\n%%EndFeature\n"
      "%%BeginFeature: *ZKFinisher False\n\n%%EndFeature\n";
  EXPECT_EQ(expected, featureCode(model.get()));

  // The rebuilt model must produce the same code byte for byte, including the escaped note and the
  // snapped density.
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
  ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  ASSERT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(expected, featureCode(rebuilt.get()));
  DisplayOptionsScope all(kDisplayAll);
  CString* queue = rebuilt->GetControls()->FindSpecialOption("*ZKServerQueue", true)->GetValue();
  EXPECT_STREQ("print", (const char*)*queue);
}

TEST(SavedModel, VanishedFileIsReplacedByTheGivenURL) {
  std::unique_ptr<Settings> store;
  {
    // The PPD is parsed from a copy in a temporary directory. The directory is removed at the end
    // of this block, so the store's file record names a file that no longer exists.
    TempDir dir;
    std::string text;
    FILE* f = std::fopen(ModelData("rich.ppd").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    std::fclose(f);
    ModelPtr model = ParseFile(dir.Write("copy.ppd", text));
    store = SaveAndFlatten(model.get());
  }  // the copy is gone now
  ModelPtr rebuilt = Rebuild(*store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  ASSERT_TRUE(rebuilt->IsValidPrinterName());
  ASSERT_TRUE(rebuilt->IsValidPPD());
  FSSpec spec;
  ASSERT_TRUE(rebuilt->GetFileSpec(spec));
  // FSSpec's name is a length-prefixed string: byte 0 holds the length and the characters follow
  // it.
  EXPECT_EQ("rich.ppd", std::string((const char*)spec.name + 1, spec.name[0]));
}

namespace {

// Returns an empty string when the file cannot be opened, which callers treat as a failed read.
std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

}  // namespace

// A PPD file may have any name the file system holds: the model parses it,
// saves it and is rebuilt for it like any other.
TEST(SavedModel, FileNamesOfAnyLengthAreParsedSavedAndRebuilt) {
  const std::string text = ReadAll(ModelData("rich.ppd"));
  ASSERT_FALSE(text.empty());
  // Each length is the whole file name: length-4 'n' characters plus ".ppd". For example, 63 gives
  // 59 'n's followed by ".ppd".
  for (size_t length : {std::size_t(63), std::size_t(64), std::size_t(200)}) {
    TempDir dir;
    const std::string name = std::string(length - 4, 'n') + ".ppd";
    const std::string path = dir.Write(name, text);
    CFHolder<CFURLRef> url(MakeURL(path));
    CFHolder<CFArrayRef> names(MakeNames({"ZKTEST01.PPD"}));
    // The model is built straight from a URL and the accepted names, and must match a parse of the
    // fixture in its errors, its summary and its equality.
    ModelPtr model(new ZKIPPD(url.get(), kParseAll, names.get()));
    ASSERT_TRUE(model->IsValidPrinterName()) << length;
    EXPECT_TRUE(model->IsValidPPD()) << length;
    ModelPtr fixture = ParseFile(ModelData("rich.ppd"));
    EXPECT_EQ(ErrorCodes(fixture.get()), ErrorCodes(model.get())) << length;
    EXPECT_EQ(Describe(fixture.get()), Describe(model.get())) << length;
    ModelPtr same = ParseFile(path);
    EXPECT_TRUE(*model == *same) << length;

    std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
    ModelPtr rebuilt = Rebuild(*store, path, {"ZKTEST01.PPD"});
    ASSERT_TRUE(rebuilt->IsValidPrinterName()) << length;
    ASSERT_TRUE(rebuilt->IsValidPPD()) << length;
    EXPECT_EQ(Describe(model.get()), Describe(rebuilt.get())) << length;
    // Without a URL the store's own record of the file finds it.
    ModelPtr alone(new ZKIPPD(*store, nullptr, names.get()));
    EXPECT_TRUE(alone->IsValidPrinterName()) << length;
    ASSERT_NE(nullptr, alone->GetPPDFile());
    EXPECT_TRUE(alone->GetPPDFile()->exists()) << length;
  }
}

// A PPD that cannot be opened says so with an unreadable-file error.
TEST(SavedModel, PPDThatCannotBeOpenedIsAnUnreadableFile) {
  TempDir dir;
  // Both a missing file and a directory path must fail the same way, with these four error codes
  // in this order.
  for (const std::string& path : {dir.path() + "/missing.ppd", dir.path()}) {
    ModelPtr model = ParseFile(path);
    EXPECT_FALSE(model->IsValidPPD()) << path;
    EXPECT_EQ(
        (std::vector<int>{kPPDXErrorUnreadableFile, kPPDXErrorNoPropertyPage, kPPDXErrorNoGroup, kPPDXErrorNoControl}),
        ErrorCodes(model.get()))
        << path;
  }
}

// A model saved for one printer's PPD is not rebuilt for another printer
// while the first PPD still exists; once it is gone, the given PPD is used.
TEST(SavedModel, StoreOfAnotherPrintersPPDIsNotUsed) {
  const std::string text = ReadAll(ModelData("rich.ppd"));
  TempDir dir;
  const std::string first = dir.Write("first.ppd", text);
  const std::string longName = dir.Write(std::string(100, 'l') + ".ppd", text);
  const std::string second = dir.Write("second.ppd", text);
  // A short name and a 100-character name are each saved, then rebuilt for a different existing
  // PPD. That rebuild is flagged and has no controls, while a rebuild for the saved PPD itself is
  // valid.
  for (const std::string& saved : {first, longName}) {
    ModelPtr model = ParseFile(saved);
    std::unique_ptr<Settings> store = SaveAndFlatten(model.get());

    ModelPtr other = Rebuild(*store, second, {"ZKTEST01.PPD"});
    EXPECT_TRUE(other->SavedForOtherPPD()) << saved;
    EXPECT_FALSE(other->IsValidPPD()) << saved;
    EXPECT_EQ(nullptr, other->GetControls()) << saved;

    ModelPtr own = Rebuild(*store, saved, {"ZKTEST01.PPD"});
    EXPECT_FALSE(own->SavedForOtherPPD()) << saved;
    EXPECT_TRUE(own->IsValidPPD()) << saved;
  }
  ModelPtr model = ParseFile(first);
  std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
  // Once the saved PPD is deleted, the rebuild falls back to the path it was given, as the file
  // name check below confirms.
  std::remove(first.c_str());
  ModelPtr rebuilt = Rebuild(*store, second, {"ZKTEST01.PPD"});
  EXPECT_TRUE(rebuilt->IsValidPPD());
  ASSERT_NE(nullptr, rebuilt->GetPPDFile());
  char name[64];
  rebuilt->GetPPDFile()->getFileName(name);
  EXPECT_STREQ("second.ppd", name);
}

namespace {

// Every option of every popup: keyword, display name (UTF-8 and in the
// system encoding), selected flag and code.
std::string DescribeOptions(ZKIPPD* model) {
  DisplayOptionsScope all(kDisplayAll);
  std::string out;
  CNTL_TYPE kind;
  for (PPDXControl* c = model->GetControls()->First(kind); c; c = model->GetControls()->Next(kind)) {
    // Only popups are listed; other control kinds are skipped.
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(c);
    if (!popup) continue;
    out += std::string(popup->Keyword()) + " default=" +
           (popup->GetDefaultKeyword() ? popup->GetDefaultKeyword() : "-") +
           " value=" + std::to_string(popup->GetValue()) + "\n";
    for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem()) {
      char name[512] = "-";
      // `name` stays "-" when an item has no CF name. Otherwise its UTF-8 form is written, within
      // the 512-byte buffer.
      if (item->Name()) CFStringGetCString(item->Name(), name, sizeof(name), kCFStringEncodingUTF8);
      out += std::string("  ") + (item->keyword ? (const char*)*item->keyword : "-") + " " + name + " [" +
             (item->displayName() ? item->displayName() : "-") + "]" + (item->selected ? " selected" : "") +
             " " + std::string((const char*)item->code, item->code ? (size_t)item->codeLength : 0);
    }
  }
  return out;
}

std::string StoreFixture() { return ModelData("rich.store"); }

}  // namespace

// Writes the store fixture below from the current code:
//   ppd_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteStoreFixture'
// The PPD is saved from a copy that is gone afterwards, so the store's file
// record names no file and a rebuild takes the given PPD.
TEST(SavedModel, DISABLED_WriteStoreFixture) {
  // Parsing from a temporary copy that is deleted at the end of the block makes the fixture's file
  // record name no file. Values are then set with SetOptions, the model is saved, and the
  // flattened store's bytes are written to the fixture path.
  ModelPtr model;
  {
    TempDir dir;
    model = ParseFile(dir.Write("rich.ppd", ReadAll(ModelData("rich.ppd"))));
  }
  SetOptions(model.get());
  Settings store;
  ASSERT_TRUE(model->Save(store));
  MemoryStream stream;
  // The store is flattened into memory first, so the file receives exactly the serialized bytes.
  ASSERT_EQ(noErr, store.Save(&stream));
  FILE* f = std::fopen(StoreFixture().c_str(), "wb");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(stream.bytes().size(), std::fwrite(stream.bytes().data(), 1, stream.bytes().size(), f));
  std::fclose(f);
}

// Print settings keep saved models from earlier versions of the model: such
// a store still rebuilds into the model a parse gives.
TEST(SavedModel, StoreWrittenEarlierRebuildsTheParsedModel) {
  // ReadAll returns an empty string on failure, so an empty result means the fixture is missing.
  const std::string bytes = ReadAll(StoreFixture());
  ASSERT_FALSE(bytes.empty());
  MemoryStream stream(bytes.data(), bytes.size());
  Settings store;
  ASSERT_EQ(noErr, store.Read(&stream, 0));
  ModelPtr rebuilt = Rebuild(store, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  ASSERT_TRUE(rebuilt->IsValidPrinterName());
  ASSERT_TRUE(rebuilt->IsValidPPD());

  ModelPtr parsed = ParseFile(ModelData("rich.ppd"));
  // SetOptions is applied because the fixture was written after the same call. Without it, the
  // value comparisons would differ.
  SetOptions(parsed.get());
  EXPECT_EQ(Describe(parsed.get()), Describe(rebuilt.get()));
  EXPECT_EQ(DescribeOptions(parsed.get()), DescribeOptions(rebuilt.get()));
  EXPECT_STREQ(parsed->ModelName(), rebuilt->ModelName());
  EXPECT_STREQ(parsed->ZKVersion(), rebuilt->ZKVersion());

  // Saved again, the rebuilt model gives a store that rebuilds the same.
  std::unique_ptr<Settings> again = SaveAndFlatten(rebuilt.get());
  ModelPtr second = Rebuild(*again, ModelData("rich.ppd"), {"ZKTEST01.PPD"});
  ASSERT_TRUE(second->IsValidPPD());
  EXPECT_EQ(Describe(parsed.get()), Describe(second.get()));
  EXPECT_EQ(DescribeOptions(parsed.get()), DescribeOptions(second.get()));
}
