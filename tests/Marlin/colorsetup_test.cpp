// The color-setup and color sessions and the copy of a server's color setup
// into a PPD model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "ColrSession.h"
#include "Controls/PPDXPopupControl.h"
#include "CoreFoundation/CFURL.h"
#include "Localization.h"
#include "Marlin.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "PrismarSession.h"
#include "ZKIPPD.h"
#include "marlin_support.h"

using marlin_test::MarlinTest;

namespace {

// A server list in plist form with one server, color-a, that offers the Prismar feature and de_DE
// strings. Its device Color A reports XJRGB twice (the second time with default AdobeRGB and three
// values), XJEmpty with no values, and aLower with no Default at all. It also maps three
// descriptions to profiles and has two device links, of which only LinkAB has a translation. Every
// expectation in the tests below traces back to these entries.
const char kServers[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Servers</key><array><dict>
<key>Names</key><array><string>color-a</string></array>
<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key><string>1</string></dict></array>
<key>Localization</key><dict>
 <key>DefaultLocale</key><string>en_US</string>
 <key>Locales</key><array><string>en_US</string><string>de_DE</string></array>
 <key>Strings</key><dict><key>de_DE</key><dict>
  <key>Keys</key><dict><key>LinkAB</key><string>Verknuepfung</string><key>XJRGB</key><string>RGB-Quelle</string></dict>
  <key>Contexts</key><dict><key>XJRGB</key><dict><key>sRGB</key><string>sRGB (Standard)</string></dict></dict>
 </dict></dict>
</dict>
<key>Devices</key><array><dict>
 <key>Name</key><string>color-a-0</string><key>PrettyName</key><string>Color A</string>
 <key>ColorSetup</key><array>
  <dict><key>Key</key><string>XJRGB</string><key>Default</key><string>sRGB</string>
        <key>Values</key><array><string>sRGB</string><string>AdobeRGB</string></array></dict>
  <dict><key>Key</key><string>XJEmpty</string><key>Default</key><string>none</string><key>Values</key><array/></dict>
  <dict><key>Key</key><string>aLower</string><key>Values</key><array><string>x</string></array></dict>
  <dict><key>Key</key><string>XJRGB</string><key>Default</key><string>AdobeRGB</string>
        <key>Values</key><array><string>AdobeRGB</string><string>sRGB</string><string>Wide</string></array></dict>
 </array>
 <key>Profiles</key><dict><key>sRGB</key><string>prof-srgb</string><key>SWOP</key><string>prof-swop</string>
  <key>Wide</key><string>prof-wide</string></dict>
 <key>DeviceLinks</key><array>
  <dict><key>Source</key><string>prof-srgb</string><key>Destination</key><string>prof-swop</string><key>Name</key><string>LinkAB</string></dict>
  <dict><key>Source</key><string>prof-wide</string><key>Destination</key><string>prof-swop</string><key>Name</key><string>LinkRaw</string></dict>
 </array>
</dict></array>
</dict></array></dict></plist>
)";

// A minimal PPD whose only control, *ZKBlk, sits in the group TPPrismar, a rolldown under
// ColorOptions. The copied popups join that group, and *ZKBlk is already first in it.
const char kPPD[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZKPRISMA.PPD\"\n*ModelName: \"ZKI Color Test\"\n"
    "*%ZKIPropPage ZKPPTovakPrint/Color: \"True\"\n"
    "*%ZKIGroupName ColorOptions/Color Settings: \"True\"\n"
    "*%ZKIParent ColorOptions/ZKPPTovakPrint: \"True|Scrollpane\"\n"
    "*%ZKIGroupName TPPrismar/Color: \"True\"\n"
    "*%ZKIParent TPPrismar/ColorOptions: \"True|Rolldown\"\n"
    "*%ZKIFlags *ZKBlk: \"Command\"\n*%ZKIGroup *ZKBlk: TPPrismar\n"
    "*OpenUI *ZKBlk/Black: Boolean\n*DefaultZKBlk: False\n"
    "*ZKBlk True/On: \"<</B true>> setpagedevice\"\n*ZKBlk False/Off: \"<</B false>> setpagedevice\"\n"
    "*CloseUI: *ZKBlk\n";

// Writes text to a fresh unique file and returns its path with suffix appended, or an empty string
// when the file cannot be made or written. The suffix is added by renaming afterwards because
// mkstemp needs the template to end in XXXXXX.
std::string WriteTemp(const char* text, const char* suffix) {
  char path[] = "/tmp/zki-colorsetup-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::string();
  ssize_t n = write(fd, text, std::strlen(text));
  close(fd);
  if (n < 0) return std::string();
  std::string named = std::string(path) + suffix;
  std::rename(path, named.c_str());
  return named;
}

// Each test gets its own server-list file, named to the simulator through ZKI_TESSEL_SERVERS, and
// its own PPD file. TearDown removes both files.
class ColorSetupTest : public MarlinTest {
 protected:
  void SetUp() override {
    MarlinTest::SetUp();
    mServers = WriteTemp(kServers, ".plist");
    // The overwrite flag 1 replaces any list an earlier test set. The variable has to be set
    // before the list is checked on the next line.
    setenv("ZKI_TESSEL_SERVERS", mServers.c_str(), 1);
    mPPDPath = WriteTemp(kPPD, ".ppd");
    const char* message = nullptr;
    EXPECT_TRUE(TesselSimCheckServerList(&message)) << message;
  }
  void TearDown() override {
    std::remove(mServers.c_str());
    std::remove(mPPDPath.c_str());
    MarlinTest::TearDown();
  }
  // Parses the whole PPD (kParseAll) from the fixture's file. The URL is released once the model
  // is built. The caller owns the model; the test below pairs Retain with Release.
  ZKIPPD* NewModel() {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, (const UInt8*)mPPDPath.c_str(),
                                                           (CFIndex)mPPDPath.size(), false);
    ZKIPPD* model = new ZKIPPD(url, kParseAll, nullptr);
    CFRelease(url);
    return model;
  }
  // Reads the setup the way the color pane does (localization open).
  PrismarSession* ReadSetup(Marlin& marlin, char const* device = "Color A") {
    // Returns nullptr when the connect fails or the server has no session for the device. The
    // settings are read while both the session and localization are open. They stay readable after
    // both are closed, which is the state the tests examine.
    if (!marlin.ConnectToServer(false)) return nullptr;
    PrismarSession* session = marlin.GetPrismarObject(device);
    if (!session) return nullptr;
    EXPECT_EQ(session->OpenSession(device), 0);
    Localization* localization = marlin.GetLocalizationObject();
    localization->OpenSession(0);
    EXPECT_EQ(session->GetColorSettings(), 0);
    localization->CloseSession();
    session->CloseSession();
    return session;
  }
  static std::string Text(CFStringRef s) { return marlin_test::Text(s); }

  std::string mServers;
  std::string mPPDPath;
};

// Keys come back sorted by bytes, so uppercase X sorts before lowercase a, and XJEmpty before
// XJRGB. The repeated XJRGB appears only once.
TEST_F(ColorSetupTest, ReadsEveryKeyInByteOrderWithTheLastReportOfARepeatedKey) {
  Marlin marlin("color-a", 5);
  PrismarSession* session = ReadSetup(marlin);
  ASSERT_NE(session, nullptr);
  std::vector<std::string> keys;
  for (auto it = session->KeywordObjectBegin(); it != session->KeywordObjectEnd(); ++it) keys.push_back(it->first);
  EXPECT_EQ(keys, (std::vector<std::string>{"XJEmpty", "XJRGB", "aLower"}));

  KeywordContainer* rgb = session->GetKeywordObject("XJRGB");
  ASSERT_NE(rgb, nullptr);
  // The second report wins: its default is AdobeRGB and it has three settings, not the first
  // report's two.
  EXPECT_STREQ(rgb->GetDefaultItem(), "AdobeRGB");
  ASSERT_EQ(rgb->GetSettingsCount(), 3u);
  // The key's name comes from the de_DE Keys table.
  EXPECT_EQ(Text(rgb->GetLocalizedName()), "RGB-Quelle");
  auto s = rgb->FirstSetting();
  EXPECT_STREQ((*s)->value, "AdobeRGB");
  EXPECT_EQ(Text((*s)->display), "AdobeRGB");  // no translation: the value
  EXPECT_STREQ((*s)->description, "AdobeRGB");
  s = rgb->NextSetting(s);
  // sRGB has an entry in XJRGB's Contexts table, so its display text is translated.
  EXPECT_EQ(Text((*s)->display), "sRGB (Standard)");

  KeywordContainer* lower = session->GetKeywordObject("aLower");
  ASSERT_NE(lower, nullptr);
  // A key without a Default gives an empty string, not nullptr. With no translation, its name is
  // the key itself.
  EXPECT_STREQ(lower->GetDefaultItem(), "");
  EXPECT_EQ(Text(lower->GetLocalizedName()), "aLower");
  // An empty Values array still makes a keyword, with zero settings.
  EXPECT_EQ(session->GetKeywordObject("XJEmpty")->GetSettingsCount(), 0u);
  EXPECT_EQ(session->GetKeywordObject("nothing"), nullptr);
}

TEST_F(ColorSetupTest, TheSameDeviceSessionIsKeptAndAClosedSessionMakesNoCall) {
  Marlin marlin("color-a", 5);
  ASSERT_TRUE(marlin.ConnectToServer(false));
  PrismarSession* a = marlin.GetPrismarObject("Color A");
  // A second device name returns the same cached session, which keeps the first name.
  EXPECT_EQ(marlin.GetPrismarObject("Other"), a);
  EXPECT_STREQ(a->GetDevice(), "Color A");
  ColrSession* colr = marlin.GetColrObject(nullptr);
  ASSERT_NE(colr, nullptr);
  // The counts are reset so that only the two CloseSession calls below are measured. Neither
  // session was opened, so both return 0 without reaching the server.
  TesselSimResetCallCounts();
  EXPECT_EQ(colr->CloseSession(), 0);
  EXPECT_EQ(a->CloseSession(), 0);
  EXPECT_EQ(Calls("COLR_closeSession"), 0u);
  EXPECT_EQ(Calls("CLDF_closeSession"), 0u);
}

TEST_F(ColorSetupTest, CopiesTheSetupIntoTheModelAsBidiPopups) {
  Marlin marlin("color-a", 5);
  PrismarSession* session = ReadSetup(marlin);
  ASSERT_NE(session, nullptr);
  ZKIPPD* model = NewModel();
  model->Retain();
  {
    // The copy runs in the manager's scope. Created counts the new popups: one per key, so three.
    StPrismarToPPDManager copy(session, model);
    EXPECT_EQ(copy.Created(), 3);
  }
  PPDXRollDown* group = dynamic_cast<PPDXRollDown*>(model->GetGroups()->Find("TPPrismar", true));
  ASSERT_NE(group, nullptr);
  std::vector<std::string> inGroup;
  PointerList& members = group->Controls()->AllControls();
  for (PointerListItr it = members.Begin(); it != members.End(); ++it)
    inGroup.push_back(static_cast<PPDXControl*>(*it)->Keyword());
  // The existing *ZKBlk stays first. Each key follows in key order as a popup named with the
  // suffix Bidi.
  EXPECT_EQ(inGroup, (std::vector<std::string>{"*ZKBlk", "XJEmptyBidi", "XJRGBBidi", "aLowerBidi"}));

  PPDXPopupControl* rgb = model->GetControls()->FindPopup("XJRGBBidi", true);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->GetParent(), group);
  EXPECT_EQ(rgb->ItemCount(), 3u);
  // AdobeRGB is the first of the three settings, so items are counted from 1.
  EXPECT_EQ(rgb->GetValue(), 1);  // the default, AdobeRGB
  // The popup's user name is the key's translated name.
  EXPECT_STREQ(rgb->UserName(), "RGB-Quelle");
  EXPECT_EQ(model->GetControls()->FindPopup("XJEmptyBidi", true)->ItemCount(), 0u);
  // A second copy makes no second popup of a keyword.
  UInt32 controls = model->GetControls()->Size();
  {
    // A second manager finds each Bidi popup already there, so it creates none and the control
    // count stays the same.
    StPrismarToPPDManager again(session, model);
    EXPECT_EQ(again.Created(), 0);
  }
  EXPECT_EQ(model->GetControls()->Size(), controls);

  // The user's choice survives a resync that still offers it.
  rgb->SetValue(3);
  {
    StResyncPrismarToPPDManager resync(session, model);
    EXPECT_EQ(resync.Reconciled(), 1);  // the options without a current item are left alone
  }
  EXPECT_EQ(rgb->GetValue(), 3);
  model->Release();
}

// The two arguments are descriptions. They are turned into profile IDs (sRGB gives prof-srgb, SWOP
// gives prof-swop), and the link with that source and destination is returned.
TEST_F(ColorSetupTest, DeviceLinksByDescription) {
  Marlin marlin("color-a", 5);
  ASSERT_TRUE(marlin.ConnectToServer(false));
  // The localization session has to be open for the link's name to be translated.
  marlin.GetLocalizationObject()->OpenSession(0);
  ColrSession* colr = marlin.GetColrObject(nullptr);
  ASSERT_NE(colr, nullptr);
  ASSERT_EQ(colr->OpenSession("Color A"), 0);
  char name[256];
  CFStringRef localized = nullptr;
  ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("sRGB", "SWOP", name, &localized));
  EXPECT_STREQ(name, "LinkAB");
  EXPECT_EQ(Text(localized), "Verknuepfung");
  // The caller releases the translated name it receives.
  if (localized) CFRelease(localized);

  // A non-null sentinel shows that the call writes nullptr when the link (LinkRaw) has no
  // translation.
  localized = reinterpret_cast<CFStringRef>(1);
  ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("Wide", "SWOP", name, &localized));
  EXPECT_STREQ(name, "LinkRaw");
  EXPECT_EQ(localized, nullptr);

  // Direction matters: no link has prof-swop as its source.
  EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("SWOP", "sRGB", name, nullptr));   // no such link
  EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("Unknown", "SWOP", name, nullptr));  // no profile
  char id[256];
  // On failure the ID buffer is set to an empty string.
  EXPECT_FALSE(colr->DescriptionToProfileID("Unknown", id));
  EXPECT_STREQ(id, "");
  EXPECT_EQ(colr->CloseSession(), 0);
  marlin.GetLocalizationObject()->CloseSession();
}

// The setup's keys and settings are the server's texts (UTF-8): without a
// translation they are shown as the server wrote them, and a default too
// long for its field keeps only whole characters.
TEST_F(ColorSetupTest, TextsWithoutTranslationKeepTheirCharacters) {
  // Points the simulator at a server list from the test data instead of the fixture's file.
  // SetUp's temporary files are still removed in TearDown.
  setenv("ZKI_TESSEL_SERVERS", marlin_test::DataPath("texts.plist").c_str(), 1);
  Marlin marlin("tovak-texts", 5);
  PrismarSession* session = ReadSetup(marlin, "tovak-texts-0");
  ASSERT_NE(session, nullptr);

  KeywordContainer* gloss = session->GetKeywordObject("XJGlanz");
  ASSERT_NE(gloss, nullptr);
  ASSERT_NE(gloss->GetDefaultItem(), nullptr);
  // The kept default is exactly 254 bytes of x, so the cut falls before the accented character,
  // not inside its bytes.
  EXPECT_EQ(std::string(gloss->GetDefaultItem()), std::string(254, 'x'));  // the e-acute does not fit whole
  ASSERT_EQ(gloss->GetSettingsCount(), 2u);
  EXPECT_EQ(Text((*gloss->FirstSetting())->display), "Gl\u00e4nzend");
  // A key with a non-ASCII character is looked up by its UTF-8 text.
  KeywordContainer* tint = session->GetKeywordObject("XJT\u00f6nung");
  ASSERT_NE(tint, nullptr);
  // An untranslated key keeps its characters as the server wrote them.
  EXPECT_EQ(Text(tint->GetLocalizedName()), "XJT\u00f6nung");
  ASSERT_EQ(tint->GetSettingsCount(), 1u);
  EXPECT_EQ(Text((*tint->FirstSetting())->display), "W\u00e4rmer");
}

}  // namespace
