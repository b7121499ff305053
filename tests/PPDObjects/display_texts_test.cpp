// The texts a user reads that the model keeps as C strings: each is decoded
// once, from the encoding it was written in, into the system encoding
// (UTF-8). A boolean's two display texts as the PPD's *LanguageEncoding
// writes them; texts saved by earlier versions in another encoding read back
// as the same characters.
#include <gtest/gtest.h>

#include <string>

#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "Settings.h"
#include "model_support.h"

using namespace model_test;

namespace {

std::string Text(const char* text) { return text ? text : "(null)"; }

PPDXBooleanControl* SeparationsOf(ZKIPPD* model, const char* keyword) {
  DisplayOptionsScope all(kDisplayAll);
  return model->GetControls()->FindBoolean(keyword, true);
}

// A PPD with one boolean whose option texts are the given bytes, after the
// given language lines.
std::string BooleanPPD(const std::string& language, const std::string& onText, const std::string& offText) {
  return "*PPD-Adobe: \"4.3\"\n*PCFileName: \"ZKINLINE.PPD\"\n" + language +
         "*%ZKIPropPage Job/Job: \"True\"\n"
         "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
         "*%ZKIGroupName Output/Output: \"True\"\n"
         "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
         "*%ZKIParent Output/JobOptions: \"True|Rolldown\"\n"
         "*%ZKIFlags *ZKSeparations: \"Command\"\n"
         "*%ZKIGroup *ZKSeparations: Output\n"
         "*OpenUI *ZKSeparations/Separations: Boolean\n"
         "*DefaultZKSeparations: False\n"
         "*ZKSeparations True/" + onText + ": \"true\"\n"
         "*ZKSeparations False/" + offText + ": \"false\"\n"
         "*CloseUI: *ZKSeparations\n";
}

}  // namespace

TEST(DisplayTexts, BooleanTextsAreDecodedFromThePPDsEncoding) {
  struct Case {
    const char* name;
    std::string language;  // the *LanguageVersion and *LanguageEncoding lines
    std::string on, off;   // the option texts' bytes in the PPD
    std::string wantOn, wantOff;
  } const cases[] = {
      {"ISOLatin1", "*LanguageVersion: French\n*LanguageEncoding: ISOLatin1\n", "Activ\xE9", "Aus \xE9 \xDF \xFE\xF0\xD7",
       "Activ\xC3\xA9", "Aus \xC3\xA9 \xC3\x9F \xC3\xBE\xC3\xB0\xC3\x97"},
      {"UTF-8", "*LanguageVersion: Japanese\n*LanguageEncoding: UTF-8\n", "\xE3\x82\xAA\xE3\x83\xB3",
       "Aus \xC3\xA9 \xC3\x9F", "\xE3\x82\xAA\xE3\x83\xB3", "Aus \xC3\xA9 \xC3\x9F"},
      {"MacStandard", "*LanguageVersion: English\n*LanguageEncoding: MacStandard\n", "Activ\x8E", "\xA5",
       "Activ\xC3\xA9", "\xE2\x80\xA2"},
      {"hex run", "*LanguageVersion: French\n*LanguageEncoding: ISOLatin1\n", "Activ<E9>", "Off", "Activ\xC3\xA9",
       "Off"},
      // Without the language keywords no converter exists: text in the
      // system encoding stays, other bytes read as Mac Roman.
      {"no encoding", "", "\xC3\xA9t\xC3\xA9", "Activ\x8E", "\xC3\xA9t\xC3\xA9", "Activ\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InlinePPD model(BooleanPPD(c.language, c.on, c.off));
    PPDXBooleanControl* boolean = SeparationsOf(model.get(), "*ZKSeparations");
    ASSERT_NE(nullptr, boolean);
    EXPECT_EQ(c.wantOn, Text(boolean->TrueDisplayText()));
    EXPECT_EQ(c.wantOff, Text(boolean->FalseDisplayText()));

    // Saved and rebuilt, the texts stay as they are.
    std::unique_ptr<Settings> store = SaveAndFlatten(model.get());
    ModelPtr rebuilt = Rebuild(*store, model.path(), {"ZKINLINE.PPD"});
    PPDXBooleanControl* again = SeparationsOf(rebuilt.get(), "*ZKSeparations");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(c.wantOn, Text(again->TrueDisplayText()));
    EXPECT_EQ(c.wantOff, Text(again->FalseDisplayText()));
  }
}

// Print settings keep models saved by earlier versions, whose system
// encoding was Mac Roman: a boolean's texts are there as the PPD wrote them,
// a job note's text as typed and an option's name in the text form (still
// read when the external form is missing), in Mac Roman.
TEST(DisplayTexts, TextsSavedInAnotherEncodingReadBackAsTheirCharacters) {
  InlinePPD model(BooleanPPD("*LanguageVersion: Icelandic\n*LanguageEncoding: ISOLatin1\n", "Sameinu\xF0", "A\xF0skilin") +
                  "*%ZKIFlags *ZKBrightness: \"Command\"\n"
                  "*%ZKIGroup *ZKBrightness: Output\n"
                  "*OpenUI *ZKBrightness/Birta: PickOne\n"
                  "*DefaultZKBrightness: Lighter\n"
                  "*ZKBrightness Lighter/Lighter: \"1\"\n"
                  "*CloseUI: *ZKBrightness\n"
                  "*%ZKIGroup *Instruct: Output\n"
                  "*%ZKIJobNote *Instruct/Instructions: 64\n"
                  "*%Instruct: \"(<*Instruct>) ZKInstruct\"\n");
  Settings store;
  ASSERT_TRUE(model->Save(store));
  // The ids the controls were saved under.
  SInt32 booleanId = 0, noteId = 0, optionId = 0;
  UInt32 tag = 0;
  SInt32 id = 0;
  for (SInt32 err = store.First(&tag, &id, nullptr); err == noErr; err = store.Next(&tag, &id, nullptr)) {
    if (tag == kBooleanTrueTextTag) booleanId = id;
    if (tag == kJobNoteMaxLengthTag) noteId = id;
    if (tag == kPopupItemCFNameTag) optionId = id;
  }
  ASSERT_NE(0, booleanId);
  ASSERT_NE(0, noteId);
  ASSERT_NE(0, optionId);
  const char latin1True[] = "Sameinu\xF0", latin1False[] = "A\xF0skilin", macRomanNote[] = "Caf\x8E \x9A";
  ASSERT_EQ(noErr, store.Add(kBooleanTrueTextTag, booleanId, latin1True, sizeof latin1True - 1));
  ASSERT_EQ(noErr, store.Add(kBooleanFalseTextTag, booleanId, latin1False, sizeof latin1False - 1));
  ASSERT_EQ(noErr, store.Add(kJobNoteTextTag, noteId, macRomanNote, sizeof macRomanNote - 1));
  const char macRomanName[] = "Lj\x97sara";
  ASSERT_EQ(noErr, store.Remove(kPopupItemCFNameTag, optionId));
  ASSERT_EQ(noErr, store.Add(kPopupItemNameTag, optionId, macRomanName, sizeof macRomanName - 1));

  ModelPtr rebuilt = Rebuild(store, model.path(), {"ZKINLINE.PPD"});
  ASSERT_TRUE(rebuilt->IsValidPPD());
  PPDXBooleanControl* boolean = SeparationsOf(rebuilt.get(), "*ZKSeparations");
  ASSERT_NE(nullptr, boolean);
  EXPECT_EQ("Sameinu\xC3\xB0", Text(boolean->TrueDisplayText()));
  EXPECT_EQ("A\xC3\xB0skilin", Text(boolean->FalseDisplayText()));
  DisplayOptionsScope all(kDisplayAll);
  PPDXJobNote* note = rebuilt->GetControls()->FindJobNote("*Instruct", true);
  ASSERT_NE(nullptr, note);
  EXPECT_EQ("Caf\xC3\xA9 \xC3\xB6", Text(note->GetNotes()));
  PPDXPopupControl* popup = rebuilt->GetControls()->FindPopup("*ZKBrightness", true);
  ASSERT_NE(nullptr, popup);
  ASSERT_NE(nullptr, popup->FirstItem());
  EXPECT_EQ("Lj\xC3\xB3sara", Text(popup->FirstItem()->displayName()));
}
