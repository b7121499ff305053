// Boolean and popup controls: values, selection, feature blocks, saving,
// restoring and rebuilding.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PPDXBooleanControl.h"
#include "PPDXPopupControl.h"
#include "controls_support.h"

using namespace controls_test;

namespace {

// Builds a *Collate boolean whose true state writes "true setcollate\n". When withFalseCode is
// false, the false state has no code, so its feature block has an empty body.
PPDXBooleanControl* MakeCollate(bool withFalseCode) {
  PointerList flags;
  long trueLength = 0, falseLength = 0;
  unsigned char* trueCode = Code("true setcollate\n", &trueLength);
  unsigned char* falseCode = withFalseCode ? Code("false setcollate\n", &falseLength) : nullptr;
  return new PPDXBooleanControl("*Collate", CF("Collate"), flags, true, new CString("On"), trueCode,
                                trueLength, new CString("Off"), falseCode, falseLength, false);
}

// Makes one popup option. A null name leaves the option without a display name, and a null code
// leaves code unset, so selecting it writes an empty body between the feature lines.
_PopupItem* Item(const char* keyword, const char* name, const char* code) {
  _PopupItem* item = new _PopupItem;
  item->keyword = new CString(keyword);
  item->SetName(name ? CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8) : nullptr);
  if (code) {
    long length = 0;
    item->code = Code(code, &length);
    item->codeLength = (SInt32)length;
  }
  return item;
}

// A popup with options named after the keywords, each with code "<k> code\n".
PPDXPopupControl* MakePopup(const char* keyword, std::vector<std::string> options, const char* defaultKeyword,
                            bool pickMany = false) {
  // The user name is CF(keyword + 1), which skips the first character, so "*PageSize" is shown as
  // "PageSize". The keyword must therefore be at least one character long.
  PointerList flags, items;
  for (const auto& o : options) items.PushBack(Item(o.c_str(), o.c_str(), (o + " code\n").c_str()));
  return new PPDXPopupControl(keyword, CF(keyword + 1), flags, true, pickMany, items,
                              defaultKeyword ? new CString(defaultKeyword) : nullptr);
}

// Lists the selected keywords in walk order, each followed by a space: two selected options give
// "A C ", and none gives "". It uses FirstItem/NextItem, so it moves the popup's own walk
// position.
std::string Selected(PPDXPopupControl* popup) {
  std::string out;
  for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem())
    if (item->selected) out += std::string(*item->keyword) + " ";
  return out;
}

}  // namespace

TEST(BooleanTest, WritesTheCodeOfItsState) {
  std::unique_ptr<PPDXBooleanControl> collate(MakeCollate(false));
  EXPECT_FALSE(collate->IsTrue());
  EXPECT_EQ("%%BeginFeature: *Collate False\n\n%%EndFeature\n", PostScriptOf(collate.get()));
  collate->SetValue(true);
  // 59 bytes is 30 for "%%BeginFeature: *Collate True\n", plus 16 for "true setcollate\n", plus 13
  // for "%%EndFeature\n".
  EXPECT_EQ(59u, PostScriptOf(collate.get()).size());
  EXPECT_EQ("%%BeginFeature: *Collate True\ntrue setcollate\n%%EndFeature\n", PostScriptOf(collate.get()));
  EXPECT_EQ("True", Take(collate->GetCurrentControlValueString()));
  collate->ResetToDefaultValue();
  EXPECT_FALSE(collate->IsTrue());
  EXPECT_STREQ("On", collate->TrueDisplayText());
}

// From these cases, any text that begins with "true", in any case, sets true. Shorter prefixes
// such as "Tru" or "T" set false.
TEST(BooleanTest, SetFromTextTakesTrueInAnyCase) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"True", true}, {"TRUE", true}, {"true-ish", true}, {"False", false},
               {"Tru", false}, {"", false},    {"T", false},       {"Yes", false}};
  std::unique_ptr<PPDXBooleanControl> collate(MakeCollate(true));
  for (const Case& c : cases) {
    // Each case starts from the opposite state, so a call that changed nothing would fail the
    // check.
    collate->SetValue(!c.value);
    collate->SetCurrentControlWithCFString(CF(c.text));
    EXPECT_EQ(c.value, collate->IsTrue()) << c.text;
  }
  collate->SetValue(true);
  // A null text turns the control off, even though it was on just before.
  collate->SetCurrentControlWithCFString(nullptr);
  EXPECT_FALSE(collate->IsTrue());
}

TEST(BooleanTest, SaveRebuildAndRestore) {
  std::unique_ptr<PPDXBooleanControl> collate(MakeCollate(true));
  collate->SetValue(true);
  Settings settings;
  // The settings are keyed by the id 5003. Both the rebuilding constructor and Restore look up
  // that same id.
  ASSERT_EQ(noErr, collate->Save(settings, 5003));

  PPDXBooleanControl rebuilt(settings, 5003);
  EXPECT_EQ(kBooleanControl, rebuilt.Type());
  EXPECT_TRUE(rebuilt.IsTrue());
  EXPECT_FALSE(rebuilt.DefaultState());
  EXPECT_STREQ("Off", rebuilt.FalseDisplayText());
  EXPECT_EQ(PostScriptOf(collate.get()), PostScriptOf(&rebuilt));
  rebuilt.SetValue(false);
  EXPECT_EQ("%%BeginFeature: *Collate False\nfalse setcollate\n%%EndFeature\n", PostScriptOf(&rebuilt));

  collate->SetValue(false);
  EXPECT_EQ(noErr, collate->Restore(settings, 5003));
  EXPECT_TRUE(collate->IsTrue());
  // Restoring from an id that was never saved returns an error rather than noErr.
  EXPECT_NE(noErr, collate->Restore(settings, 5099));
}

TEST(PopupTest, PickOneSelectsExactlyOne) {
  std::unique_ptr<PPDXPopupControl> popup(MakePopup("*PageSize", {"A", "B", "C"}, "A"));
  EXPECT_EQ("A ", Selected(popup.get()));
  // Popup values are 1-based positions in the option list (A is 1, B is 2), and 0 means no option
  // is selected.
  EXPECT_EQ(1, popup->DefaultValue());
  EXPECT_TRUE(popup->SetKeywordSelect("B", true));
  EXPECT_EQ("B ", Selected(popup.get()));
  EXPECT_EQ(2, popup->GetValue());
  EXPECT_EQ("%%BeginFeature: *PageSize B\nB code\n%%EndFeature\n", PostScriptOf(popup.get()));
  EXPECT_EQ("B", Take(popup->GetCurrentControlValueString()));
  EXPECT_FALSE(popup->SetKeywordSelect("Z", true));
  EXPECT_EQ("", Selected(popup.get()));  // a miss deselects every option of a pick-one popup

  // With three options, both 0 and 4 fall outside 1..3. Each round first selects B, so the check
  // shows that every such position clears the selection.
  for (long position : {0L, 4L}) {
    popup->SetValue(2);
    popup->SetValue(position);
    EXPECT_EQ(0, popup->GetValue()) << position;
  }
  popup->SetCurrentControlWithCFString(CF("C"));
  EXPECT_EQ(3, popup->GetValue());
  // Unlike a missed SetKeywordSelect, unknown text leaves the current choice (C, value 3) as it
  // was.
  popup->SetCurrentControlWithCFString(CF("nothing"));
  EXPECT_EQ(3, popup->GetValue());
  popup->ResetToDefaultValue();
  EXPECT_EQ("A ", Selected(popup.get()));
}

TEST(PopupTest, PickManyWritesOnlyTheCurrentOption) {
  std::unique_ptr<PPDXPopupControl> popup(MakePopup("*Finishing", {"A", "B", "C"}, nullptr, true));
  EXPECT_TRUE(popup->CanSelectMultipleItems());
  // With nothing selected, PostScript writes nothing and returns 0.
  EXPECT_EQ(0, popup->PostScript(nullptr));
  popup->SetKeywordSelect("A", true);
  popup->SetKeywordSelect("C", true);
  EXPECT_EQ("A C ", Selected(popup.get()));
  // With A and C both selected, GetValue reports the first selected position (1). PostScript,
  // however, writes only C's block.
  EXPECT_EQ(1, popup->GetValue());
  EXPECT_EQ("%%BeginFeature: *Finishing C\nC code\n%%EndFeature\n", PostScriptOf(popup.get()));
  EXPECT_TRUE(popup->IsKeywordSelected("A"));
  EXPECT_FALSE(popup->IsKeywordSelected("B"));
}

TEST(PopupTest, PopupWithoutDefaultCurrentOrNamesIsSafe) {
  PointerList flags, items;
  items.PushBack(Item("X", nullptr, nullptr));
  // Neither a user name nor a default is given. The user name then comes from the keyword without
  // its first character, and the default value is 0.
  PPDXPopupControl popup("*Bare", nullptr, flags, true, false, items, nullptr);
  EXPECT_STREQ("Bare", popup.UserName());
  EXPECT_EQ(0, popup.DefaultValue());
  popup.ResetToDefaultValue();
  EXPECT_EQ(0, popup.GetValue());
  EXPECT_EQ("", Take(popup.GetCurrentControlValueString()));
  EXPECT_EQ(0, popup.PostScript(nullptr));
  EXPECT_EQ(nullptr, popup.GetKeywordLocalName("X"));
  EXPECT_EQ(nullptr, popup.GetKeywordCFLocalName(nullptr));
  EXPECT_EQ(nullptr, popup.FirstItem()->displayName());
  // Rebuild returns false here and leaves the single option in place.
  EXPECT_FALSE(popup.Rebuild("Bare", items, nullptr));  // no current option: nothing changes
  EXPECT_EQ(1u, popup.ItemCount());
  popup.SetValue(1);
  EXPECT_EQ("%%BeginFeature: *Bare X\n\n%%EndFeature\n", PostScriptOf(&popup));

  // A default-constructed popup has no options. Writing, selecting, saving and restoring it must
  // still succeed or fail cleanly.
  PPDXPopupControl empty;
  EXPECT_EQ(0, empty.PostScript(nullptr));
  EXPECT_FALSE(empty.SetKeywordSelect("X", true));
  Settings settings;
  EXPECT_EQ(noErr, empty.Save(settings, 5001));
  EXPECT_EQ(noErr, empty.Restore(settings, 5001));
}

TEST(PopupTest, LocalNamesOfOptions) {
  PointerList flags, items;
  items.PushBack(Item("A4", "A4 (210 x 297 mm)", "a4\n"));
  items.PushBack(Item("A4", "Second A4", nullptr));
  PPDXPopupControl popup("*PageSize", CF("Paper"), flags, true, false, items, new CString("A4"));
  std::unique_ptr<CString> name(popup.GetKeywordLocalName("A4"));
  ASSERT_TRUE(name);
  // Two options share the keyword A4. The local name comes from the last match, but the written
  // code (next check) comes from the first.
  EXPECT_STREQ("Second A4", *name);  // the last match names it
  EXPECT_EQ(nullptr, popup.GetKeywordLocalName("Letter"));
  // The first match writes the code.
  EXPECT_EQ("%%BeginFeature: *PageSize A4\na4\n%%EndFeature\n", PostScriptOf(&popup));
}

TEST(PopupTest, SaveAndRebuildSelectTheLastSelectedOrTheDefault) {
  std::unique_ptr<PPDXPopupControl> popup(MakePopup("*InputSlot", {"Upper", "Lower", "Manual"}, "Upper"));
  popup->SetKeywordSelect("Manual", true);
  Settings settings;
  ASSERT_EQ(noErr, popup->Save(settings, 5004));
  PPDXPopupControl rebuilt(settings, 5004);
  EXPECT_EQ(3u, rebuilt.ItemCount());
  // The store keeps the default keyword and the selection. The rebuilt popup therefore selects
  // Manual (3) and still reports Upper as its default.
  EXPECT_STREQ("Upper", rebuilt.GetDefaultKeyword());
  EXPECT_EQ(3, rebuilt.GetValue());
  EXPECT_EQ(PostScriptOf(popup.get()), PostScriptOf(&rebuilt));
  EXPECT_EQ("Lower", Text(rebuilt.GetKeywordCFLocalName("Lower")));

  // No option selected in the store: the default is selected.
  std::unique_ptr<PPDXPopupControl> none(MakePopup("*InputSlot", {"Upper", "Lower"}, "Lower"));
  // Clearing the selection before saving means the store holds no selected option. The rebuild
  // then falls back to the default Lower, position 2.
  none->SetValue(0);
  Settings other;
  ASSERT_EQ(noErr, none->Save(other, 5001));
  PPDXPopupControl fromDefault(other, 5001);
  EXPECT_EQ(2, fromDefault.GetValue());

  // Restore takes the selection into the options the popup has.
  popup->SetKeywordSelect("Lower", true);
  // Restore selects Manual again, replacing the later choice of Lower.
  EXPECT_EQ(noErr, popup->Restore(settings, 5004));
  EXPECT_EQ(3, popup->GetValue());
}

// With 150 options, the ids of the first control's options must not reach into those of control
// 5002. A plain id*100 + index would give 5001*100 + 120 = 500220, the same as 5002*100 + 20.
TEST(PopupTest, ManyOptionsDoNotOverwriteTheNextControl) {
  std::vector<std::string> many;
  for (int i = 0; i < 150; ++i) many.push_back("Opt" + std::to_string(i));
  std::unique_ptr<PPDXPopupControl> first(MakePopup("*Media", many, "Opt0"));
  std::unique_ptr<PPDXPopupControl> second(MakePopup("*Tray", {"T0", "T1", "T2"}, "T0"));
  first->SetKeywordSelect("Opt120", true);
  second->SetKeywordSelect("T2", true);

  Settings settings;
  ASSERT_EQ(noErr, first->Save(settings, 5001));
  ASSERT_EQ(noErr, second->Save(settings, 5002));

  PPDXPopupControl rebuiltFirst(settings, 5001);
  PPDXPopupControl rebuiltSecond(settings, 5002);
  ASSERT_EQ(150u, rebuiltFirst.ItemCount());
  EXPECT_EQ(121, rebuiltFirst.GetValue());
  EXPECT_EQ("%%BeginFeature: *Media Opt120\nOpt120 code\n%%EndFeature\n", PostScriptOf(&rebuiltFirst));
  ASSERT_EQ(3u, rebuiltSecond.ItemCount());
  EXPECT_EQ(3, rebuiltSecond.GetValue());
  _PopupItem* item = rebuiltSecond.FirstItem();
  EXPECT_STREQ("T0", *item->keyword);

  SInt32 id = 0;
  // Below index 100, an option id is control*100 + index: 5001 and 99 give 500199. From index 100
  // onward it is control*100000 + index: 5001 and 100 give 500100100. OptionId returns false for
  // index 100000.
  EXPECT_TRUE(PPDXPopupControl::OptionId(5001, 99, id));
  EXPECT_EQ(500199, id);
  EXPECT_TRUE(PPDXPopupControl::OptionId(5001, 100, id));
  EXPECT_EQ(500100100, id);
  EXPECT_FALSE(PPDXPopupControl::OptionId(5001, 100000, id));
}

// The popup is rebuilt from settings, so its first three options are the ones read from the store.
TEST(PopupTest, OptionsStayPutWhileMoreAreAdded) {
  // Options read from a store live in one block of the popup; options added
  // later must not move them, and those a caller changes are the caller's.
  std::unique_ptr<PPDXPopupControl> saved(MakePopup("*Tray", {"T0", "T1", "T2"}, "T0"));
  Settings settings;
  ASSERT_EQ(noErr, saved->Save(settings, 5001));
  PPDXPopupControl popup(settings, 5001);
  std::vector<_PopupItem*> read;
  for (_PopupItem* item = popup.FirstItem(); item; item = popup.NextItem()) read.push_back(item);
  ASSERT_EQ(3u, read.size());

  // The walk now stands on T1. The 40 appends below must not reset that position or move the read
  // options.
  ASSERT_EQ(read[0], popup.FirstItem());
  ASSERT_EQ(read[1], popup.NextItem());
  for (int i = 0; i < 40; ++i) {
    std::string keyword = "Added" + std::to_string(i);
    popup.AppendPopupItem(Item(keyword.c_str(), keyword.c_str(), "added\n"));
  }
  // Appending 40 options brings the count to 3 + 40 = 43, and the walk continues with T2 and then
  // Added0.
  EXPECT_EQ(read[2], popup.NextItem());  // the walk goes on where it was
  EXPECT_STREQ("Added0", *popup.NextItem()->keyword);
  EXPECT_EQ(43u, popup.ItemCount());
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ("T" + std::to_string(i), std::string(*read[i]->keyword));
  EXPECT_EQ("T1", Text(read[1]->Name()));

  // A walk that went past the end stays there.
  while (popup.NextItem()) {
  }
  // Once NextItem has returned null, an option appended later does not revive the walk.
  popup.AppendPopupItem(Item("Late", "Late", nullptr));
  EXPECT_EQ(nullptr, popup.NextItem());

  // A read option given a keyword and code of the caller's own.
  read[1]->keyword = new CString("Own");
  long length = 0;
  read[1]->code = Code("own code\n", &length);
  read[1]->codeLength = (SInt32)length;
  EXPECT_TRUE(popup.SetKeywordSelect("Own", true));
  EXPECT_EQ("%%BeginFeature: *Tray Own\nown code\n%%EndFeature\n", PostScriptOf(&popup));
  EXPECT_TRUE(popup.SetKeywordSelect("Added39", true));
  EXPECT_EQ("%%BeginFeature: *Tray Added39\nadded\n%%EndFeature\n", PostScriptOf(&popup));
}

TEST(PopupTest, RebuiltOptionsAreTheSameWhateverIsAskedFirst) {
  // A rebuilt popup makes its options when first asked for anything about
  // them; the selection the rebuild makes (the last option saved as
  // selected wins) must be there whatever that is.
  std::unique_ptr<PPDXPopupControl> saved(MakePopup("*Tray", {"T0", "T1", "T2"}, "T0"));
  Settings settings, asMade;
  ASSERT_EQ(noErr, saved->Save(settings, 5001));
  // asMade is saved before the extra flags are added, so it records T0 as the only selected
  // option.
  ASSERT_EQ(noErr, saved->Save(asMade, 5001));  // T0 selected
  UInt32 on = 1;
  SInt32 second = 0, third = 0;
  // OptionId takes 0-based option indices: index 1 is T1 and index 2 is T2. Marking both as
  // selected checks that the last one saved wins.
  ASSERT_TRUE(PPDXPopupControl::OptionId(5001, 1, second) && PPDXPopupControl::OptionId(5001, 2, third));
  settings.Add(kPopupItemSelectedTag, second, &on, 4);
  settings.Add(kPopupItemSelectedTag, third, &on, 4);

  // Sums up a popup as its selected keywords, its value, its written PostScript, and the keyword
  // of its current option, or "-" when there is none.
  auto state = [](PPDXPopupControl& popup) {
    std::string out = Selected(&popup) + "| " + std::to_string(popup.GetValue()) + " " + PostScriptOf(&popup);
    _PopupItem* current = popup.CurrentItem();
    return out + (current && current->keyword ? (const char*)*current->keyword : "-");
  };
  const struct {
    const char* what;
    std::function<void(PPDXPopupControl&)> first;
  } firsts[] = {
      {"nothing", [](PPDXPopupControl&) {}},
      {"count", [](PPDXPopupControl& p) { EXPECT_EQ(3u, p.ItemCount()); }},
      {"walk", [](PPDXPopupControl& p) { EXPECT_STREQ("T0", *p.FirstItem()->keyword); }},
      {"current",
       [](PPDXPopupControl& p) {
         ASSERT_NE(nullptr, p.CurrentItem());
         EXPECT_STREQ("T2", *p.CurrentItem()->keyword);
       }},
      {"value", [](PPDXPopupControl& p) { EXPECT_EQ(3, p.GetValue()); }},
      {"selected", [](PPDXPopupControl& p) { EXPECT_FALSE(p.IsKeywordSelected("T1")); }},
      {"code", [](PPDXPopupControl& p) { EXPECT_LT(0, p.GetKeywordPSData("T1", nullptr)); }},
      {"name", [](PPDXPopupControl& p) { EXPECT_EQ("T1", Text(p.GetKeywordCFLocalName("T1"))); }},
      {"set", [](PPDXPopupControl& p) { p.SetValue(1); }},
      {"select", [](PPDXPopupControl& p) { p.SetKeywordSelect("T1", true); }},
      {"text", [](PPDXPopupControl& p) { p.SetCurrentControlWithCFString(CF("T0")); }},
      {"saved",
       [](PPDXPopupControl& p) {
         Settings again;
         EXPECT_EQ(noErr, p.Save(again, 5001));
       }},
      {"restored", [&asMade](PPDXPopupControl& p) { EXPECT_EQ(noErr, p.Restore(asMade, 5001)); }},
      {"value text",
       [](PPDXPopupControl& p) {
         CFStringRef text = p.GetCurrentControlValueString();
         EXPECT_EQ("T2", Text(text));
         CFRelease(text);
       }},
      {"appended",
       [](PPDXPopupControl& p) {
         _PopupItem* item = new _PopupItem;
         item->keyword = new CString("T3");
         p.AppendPopupItem(item);
       }},
      {"rebuilt",
       [](PPDXPopupControl& p) {
         PointerList options;
         for (const char* keyword : {"T2", "T4"}) {
           _PopupItem* item = new _PopupItem;
           item->keyword = new CString(keyword);
           options.PushBack(item);
         }
         EXPECT_TRUE(p.Rebuild(nullptr, options, nullptr));
       }},
  };
  for (const auto& f : firsts) {
    SCOPED_TRACE(f.what);
    // lazy makes its options only when the action first needs them, while made has them
    // beforehand. Both must end in the same state after the same action.
    PPDXPopupControl lazy(settings, 5001);
    PPDXPopupControl made(settings, 5001);
    made.FirstItem();  // made at once
    f.first(lazy);
    f.first(made);
    EXPECT_EQ(state(made), state(lazy));
  }
  PPDXPopupControl untouched(settings, 5001);
  // With no action at all, only T2 is selected: its position is 3, its code is written, and it is
  // the current option.
  EXPECT_EQ("T2 | 3 %%BeginFeature: *Tray T2\nT2 code\n%%EndFeature\nT2", state(untouched));
}

TEST(PopupTest, RebuildFromAStoreWithAWrongCountStops) {
  std::unique_ptr<PPDXPopupControl> popup(MakePopup("*Tray", {"T0", "T1"}, "T0"));
  Settings settings;
  ASSERT_EQ(noErr, popup->Save(settings, 5001));
  // The stored count is far larger than the two options saved. Rebuilding must stop at the options
  // actually present.
  UInt32 huge = 0x7FFFFFFF;
  settings.Add(kPopupItemCountTag, 5001, &huge, 4);
  PPDXPopupControl rebuilt(settings, 5001);
  EXPECT_EQ(2u, rebuilt.ItemCount());
}

TEST(PopupTest, RebuildKeepsTheChoiceWhenItStillExists) {
  std::unique_ptr<PPDXPopupControl> popup(MakePopup("*ZKColor", {"A", "B"}, "A"));
  popup->SetKeywordSelect("B", true);
  PointerList items;
  items.PushBack(Item("B", "B", "new b\n"));
  items.PushBack(Item("C", "C", "c\n"));
  // B exists in the new list, so it stays selected even though C is the new default. It now writes
  // the new code, and the user name is replaced.
  ASSERT_TRUE(popup->Rebuild("Server Color", items, new CString("C")));
  EXPECT_EQ("B ", Selected(popup.get()));
  EXPECT_STREQ("Server Color", popup->UserName());
  EXPECT_EQ("%%BeginFeature: *ZKColor B\nnew b\n%%EndFeature\n", PostScriptOf(popup.get()));

  // The choice is gone: the new default is selected.
  PointerList again;
  again.PushBack(Item("D", "D", "d\n"));
  again.PushBack(Item("E", "E", "e\n"));
  // Neither D nor E matches the old choice B, so the new default E is selected.
  ASSERT_TRUE(popup->Rebuild("Server Color", again, new CString("E")));
  EXPECT_EQ("E ", Selected(popup.get()));
  EXPECT_EQ("%%BeginFeature: *ZKColor E\ne\n%%EndFeature\n", PostScriptOf(popup.get()));

  // Gone and no default: nothing is selected and nothing is written.
  PointerList last;
  last.PushBack(Item("F", "F", "f\n"));
  // F does not match E and there is no default, so nothing is selected and PostScript returns 0.
  ASSERT_TRUE(popup->Rebuild(nullptr, last, nullptr));
  EXPECT_EQ("", Selected(popup.get()));
  EXPECT_EQ(0, popup->PostScript(nullptr));
}
