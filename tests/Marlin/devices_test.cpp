// Devices, trays, colorants, features and localization of a connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "JobManagement.h"
#include "Localization.h"
#include "Marlin.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "marlin_support.h"
#include "zki_debug_lines.h"

using marlin_test::MarlinTest;
using marlin_test::Text;

namespace {

// Holds one Marlin connection per test. Connect replaces it, so one test can move from one
// simulated server to another.
class DevicesTest : public MarlinTest {
 protected:
  // A fatal assertion inside a helper returns only from the helper, so callers that go on after
  // Connect rely on later checks failing too. The new Marlin is constructed before reset destroys
  // the old one.
  void Connect(const char* server) {
    mMarlin.reset(new Marlin(server, 0));
    ASSERT_TRUE(mMarlin->ConnectToServer(false));
  }
  // The connection has to go before MarlinTest::TearDown runs, because that step checks that no
  // SDK connection or session is still open; in the other order this test's own connection would
  // fail the check.
  void TearDown() override {
    mMarlin.reset();
    MarlinTest::TearDown();
  }
  std::unique_ptr<Marlin> mMarlin;
};

// One tray's five values as plain data, so that a whole tray list can be compared with a single
// EXPECT_EQ.
struct TrayRow {
  std::string name, media, type;
  int max, level;
  bool operator==(const TrayRow& o) const {
    return name == o.name && media == o.media && type == o.type && max == o.max && level == o.level;
  }
};
// Lets gtest print a TrayRow when a comparison fails, instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const TrayRow& r) {
  return os << "{" << r.name << ", " << r.media << ", " << r.type << ", " << r.max << ", " << r.level << "}";
}

// Walks the device's trays in iterator order. Each CFString goes through Text, so a missing text
// reads "(null)".
std::vector<TrayRow> Trays(ServerDevice* device) {
  std::vector<TrayRow> rows;
  for (auto it = device->TrayInfoBegin(); it != device->TrayInfoEnd(); ++it)
    rows.push_back({Text((*it)->GetTrayName()), Text((*it)->GetMediaName()), Text((*it)->GetMediaType()),
                    (*it)->GetMaxLevel(), (*it)->GetCurrentLevel()});
  return rows;
}

TEST_F(DevicesTest, TraysTakeTheirNamesFromTheFirstAnswerThatHasOne) {
  Connect("tovak-a");
  ServerInfo* info = mMarlin->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  // A level above its tray's capacity is a diagnostic line, when asked for.
  {
    // With debug lines off, the level over capacity is met but must write nothing to stderr.
    ScopedDebugLines quiet(false);
    testing::internal::CaptureStderr();
    ASSERT_NE(info->FetchDeviceInfo(0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The second fetch of the same device reads the levels again, so the over-capacity level is met
  // again and, with debug lines on this time, reported.
  ScopedDebugLines lines(true);
  testing::internal::CaptureStderr();
  ServerDevice* device = info->FetchDeviceInfo(0);
  std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_NE(device, nullptr);
  // The localization session was never opened: no translations.
  EXPECT_EQ(Trays(device), (std::vector<TrayRow>{
                               {"Tray 1", "Plain", "Paper", 100, 100},      // 120 limited to 100
                               {"unknown", "Glossy", "Coated", 250, 50},    // second media choice
                               {"Tray 3", "Letter", "unknown", 500, 0},     // the SDK's record; -2 not stored
                               {"Tray 4", "unknown", "unknown", 20, 10},    // no record left
                           }));
  // Level 120 against capacity 100 is stored as 100 (the first row) and is also named in the
  // diagnostic line.
  EXPECT_NE(errors.find("server link: tray \"Tray 1\" reports level 120 above its capacity 100; taken as 100\n"),
            std::string::npos)
      << errors;
  // Trays are indexed 0 to 3; index 4 is one past the end. Devices 0 and 1 exist on this server
  // (device 1 is fetched in the next test), so 2 is out of range.
  EXPECT_EQ(device->GetTrayCount(), 4);
  EXPECT_EQ(device->GetTrayInfo(4), nullptr);
  EXPECT_EQ(device->GetTrayInfo(-1), nullptr);
  EXPECT_EQ(info->FetchDeviceInfo(2), nullptr);
  EXPECT_EQ(info->FetchDeviceInfo(-1), nullptr);
}

TEST_F(DevicesTest, TranslationsComeWithTheAttributeAsContext) {
  Connect("tovak-a");
  Localization* localization = mMarlin->GetLocalizationObject();
  ASSERT_NE(localization, nullptr);
  EXPECT_STREQ(localization->GetCurrentLocale(), "de_DE");  // the bundle's ServerLanguage
  // The session has to be open before the fetch: the previous test fetched with none open and got
  // the names untranslated.
  ASSERT_EQ(localization->OpenSession(0), 0);
  ServerDevice* device = mMarlin->GetServerInfoObject()->FetchDeviceInfo(0);
  ASSERT_NE(device, nullptr);
  std::vector<TrayRow> trays = Trays(device);
  ASSERT_EQ(trays.size(), 4u);
  // With the attribute as context, "Plain" becomes "Normalpapier"; without a context the same key
  // translates to "Normal" (see the lookup test below).
  EXPECT_EQ(trays[0].name, "Fach 1");
  EXPECT_EQ(trays[0].media, "Normalpapier");
}

TEST_F(DevicesTest, AtMostTenTraysAndColorantsListedOnce) {
  Connect("tovak-a");
  ServerInfo* info = mMarlin->GetServerInfoObject();
  ServerDevice* proof = info->FetchDeviceInfo(1);
  ASSERT_NE(proof, nullptr);
  // Of the 12 trays the server reports, only the first 10 are kept; index 9 is the last of them.
  ASSERT_EQ(proof->GetTrayCount(), 10);  // the server reports 12
  EXPECT_EQ(Text(proof->GetTrayInfo(9)->GetTrayName()), "T10");
  EXPECT_EQ(proof->GetTrayInfo(9)->GetCurrentLevel(), 10);
  EXPECT_EQ(proof->GetColorCount(), 0);

  ServerDevice* production = info->FetchDeviceInfo(0);
  ASSERT_EQ(production->GetColorCount(), 4);
  // Takes a snapshot of the read count, so that the difference below counts only the second fetch.
  UInt32 reads = Calls("ATTR_getAttributeValues");
  // The second fetch hands back the same object, which is refreshed in place and not rebuilt.
  EXPECT_EQ(info->FetchDeviceInfo(0), production);
  EXPECT_EQ(production->GetColorCount(), 4);
  EXPECT_EQ(production->GetTrayCount(), 4);
  // The second fetch re-reads only the levels: 4 trays and 4 colorants.
  EXPECT_EQ(Calls("ATTR_getAttributeValues") - reads, 8u);
  DeviceColorInfo* black = production->GetColorInfo(3);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(Text(black->GetColorName()), "ATTR_VPMCV9");
  EXPECT_EQ(black->GetMaxCapacity(), 200);
  EXPECT_EQ(black->GetCurrentLevel(), 100);
  // Index 3 is the last of the four colorants, and index 4 gives null.
  EXPECT_EQ(production->GetColorInfo(4), nullptr);
  int total = 0;
  for (auto it = production->ColorInfoBegin(); it != production->ColorInfoEnd(); ++it)
    total += (*it)->GetCurrentLevel();
  // Iterating gives the same four colorants as indexing, with levels 40, 75, 0 and 100, for a sum
  // of 215.
  EXPECT_EQ(total, 40 + 75 + 0 + 100);
}

TEST_F(DevicesTest, MessagesAreCopiedIntoTheCallersBuffersAndCut) {
  Connect("tovak-a");
  ServerDevice* device = mMarlin->GetServerInfoObject()->FetchDeviceInfo(1);
  char m1[kDeviceMessageSize], m2[kDeviceMessageSize];
  // m2 starts as "old", which shows that a message the server does not send still overwrites the
  // buffer, with an empty string.
  strcpy(m2, "old");
  ASSERT_EQ(device->GetMessages(m1, m2), 0);
  EXPECT_STREQ(m1, "Idle");
  EXPECT_STREQ(m2, "");  // none from the server

  Connect("tovak-b");  // a message of 300 characters
  device = mMarlin->GetServerInfoObject()->FetchDeviceInfo(0);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->GetMessages(m1, m2), 0);
  // The message of 300 characters is cut to 255 bytes, leaving room for the terminator.
  EXPECT_EQ(strlen(m1), 255u);

  // The counts are cleared before Connect, so the 3 calls counted below include one made before
  // the two GetNumberOfDevices calls.
  TesselSimResetCallCounts();
  Connect("tovak-fail");  // messages fail with 7; nor are devices counted
  ServerInfo* info = mMarlin->GetServerInfoObject();
  // A failed count is not kept: each call asks the SDK again and answers -1.
  EXPECT_EQ(info->GetNumberOfDevices(), -1);
  EXPECT_EQ(info->GetNumberOfDevices(), -1);
  EXPECT_EQ(Calls("DEV_getNumDevices"), 3u);  // asked again each time
  EXPECT_EQ(info->FetchDeviceInfo(0), nullptr);
  // A device made directly on the connection, with no fetch behind it.
  ServerDevice lone(mMarlin.get(), 0);
  strcpy(m1, "kept");
  // A failure returns the SDK's code and leaves m1 untouched, whereas success overwrites both
  // buffers.
  EXPECT_EQ(lone.GetMessages(m1, m2), 7);
  EXPECT_STREQ(m1, "kept");
}

// Each case gives a server's first feature value and the expected count, where -1 marks a failed
// fetch. Only the exact value "1" counts as supported: "1 " with a trailing space does not, and
// neither does a "1" in a later entry.
TEST_F(DevicesTest, OnlyTheValueOneOfTheFirstEntryMeansSupported) {
  struct Case {
    const char* server;
    bool prismar;
    SInt32 count;
  };
  const Case cases[] = {
      {"tovak-a", true, 2},      // "1"
      {"tovak-b", false, 2},     // "1 " first, then "1"
      {"tovak-slow", false, 1},  // "2"
      {"tovak-fail", false, -1}, // the fetch fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    Connect(c.server);
    // The counts are cleared after Connect, so the FEAT_getFeatureList count below covers only the
    // calls in this loop.
    TesselSimResetCallCounts();
    ServerFeatures* features = mMarlin->GetFeaturesObject();
    // SupportsPrismar does not fetch on its own: before GetFeaturesList it answers false even on
    // "tovak-a".
    EXPECT_FALSE(features->SupportsPrismar());  // never fetched
    EXPECT_EQ(features->GetFeaturesList(), c.count >= 0);
    EXPECT_EQ(features->SupportsPrismar(), c.prismar);
    EXPECT_EQ(features->GetFeatureCount(), c.count);
    // A list once fetched is not asked again; a failed one is.
    EXPECT_EQ(Calls("FEAT_getFeatureList"), c.count >= 0 ? 1u : 2u);
    char* name = nullptr;
    char* value = nullptr;
    // An index equal to the count is one past the end and leaves name null. Index 0 is "Prismar"
    // on every server that lists any features.
    features->GetFeatureNameAndValue(c.count, name, value);
    EXPECT_EQ(name, nullptr);
    if (c.count > 0) {
      features->GetFeatureNameAndValue(0, name, value);
      EXPECT_STREQ(name, "Prismar");
    }
  }
}

// The job queue's session opens synchronously; when no ticket comes to
// wait on, the open answers 0 (the other sessions answer -1).
TEST_F(DevicesTest, TheJobSessionOpensAndCountsAndAMissingTicketIsNoError) {
  Connect("tovak-a");
  {
    // The block ends this JobManagement before the second one is made on the same connection.
    JobManagement jobs(mMarlin.get());
    EXPECT_EQ(jobs.OpenSession(), 0);
    EXPECT_TRUE(jobs.IsOpen());
    EXPECT_EQ(jobs.GetJobCount(), 3);
  }
  // Overriding OpenSessionAsync shows that OpenSession goes through this virtual call; with a null
  // ticket it still returns 0, but the session does not count as open.
  struct NoTicket : JobManagement {
    using JobManagement::JobManagement;
    AsyncTicket* OpenSessionAsync() override { return nullptr; }
  };
  NoTicket jobs(mMarlin.get());
  EXPECT_EQ(jobs.OpenSession(), 0);
  EXPECT_FALSE(jobs.IsOpen());
}

TEST_F(DevicesTest, TheLocaleComesFromTheBundleOrIsEnglish) {
  struct Case {
    const char* what;
    std::string strings;
    bool bundle;
    const char* locale;
  };
  // A value that does not translate, or that translates to the key itself, falls back to "en_US",
  // and so does having no bundle. A value that is not ASCII, or one of 70 characters, gives an
  // empty locale instead.
  const Case cases[] = {
      {"translated", "<key>ServerLanguage</key><string>ja_JP</string>", true, "ja_JP"},
      {"untranslated", "<key>Other</key><string>x</string>", true, "en_US"},
      {"the key itself", "<key>ServerLanguage</key><string>ServerLanguage</string>", true, "en_US"},
      {"not ASCII", "<key>ServerLanguage</key><string>fr_FR\xC3\xA9</string>", true, ""},
      {"too long", "<key>ServerLanguage</key><string>" + std::string(70, 'x') + "</string>", true, ""},
      {"no bundle", "", false, "en_US"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // n goes up only when a bundle is made, so each bundle gets its own identifier and its own
    // folder.
    PDEBundle::InitBundle(c.bundle ? marlin_test::MakeBundle("com.zki.tests.Locale" + std::to_string(n++), c.strings)
                                   : nullptr);
    // The Marlin is never connected, so the locale shown comes from the bundle alone. The encoding
    // stays empty because no server default has filled it.
    Marlin marlin("tovak-a", 0);
    Localization localization(&marlin);
    EXPECT_STREQ(localization.GetCurrentLocale(), c.locale);
    EXPECT_STREQ(localization.GetCurrentEncoding(), "");
  }
  // Puts back the bundle that SetUp installed, so no case's bundle stays in PDEBundle.
  PDEBundle::InitBundle(marlin_test::StandardBundle());
}

TEST_F(DevicesTest, LookupsKeepWorkingOnTheLastServerSession) {
  Connect("tovak-a");
  Localization* l = mMarlin->GetLocalizationObject();
  ASSERT_EQ(l->OpenSession(0), 0);
  // OpenSession answers 0 but never marks the object open, and CacheStrings and CloseSession then
  // do nothing against the SDK: no close call is made.
  EXPECT_FALSE(l->IsOpen());  // never marked open
  EXPECT_EQ(l->CacheStrings(), 0);
  EXPECT_EQ(l->CloseSession(), 0);
  EXPECT_EQ(Calls("LOCL_closeSession"), 0u);

  // Counts from here on cover only the lookups, which go to the server session that was opened
  // last.
  TesselSimResetCallCounts();
  char key[] = "Plain";
  CFStringRef s = l->GetKeywordString(key, nullptr);
  EXPECT_EQ(Text(s), "Normal");
  CFRelease(s);
  EXPECT_EQ(Calls("LOCL_getStringWithContext"), 1u);
  s = l->GetKeywordString(key, "vidInput1MediaName");  // found in the context
  EXPECT_EQ(Text(s), "Normalpapier");
  CFRelease(s);
  EXPECT_EQ(Calls("LOCL_getStringWithContext"), 2u);
  s = l->GetKeywordString(key, "vidInput9MediaName");  // not there: asked again without
  EXPECT_EQ(Text(s), "Normal");
  CFRelease(s);
  // A context that does not have the key costs two calls: one with the context, then one without
  // it.
  EXPECT_EQ(Calls("LOCL_getStringWithContext"), 4u);
  char missing[] = "Missing";
  EXPECT_EQ(l->GetKeywordString(missing, "vidInput1Name"), nullptr);
  s = l->GetOptionString("XJRGBSource", "sRGB");
  EXPECT_EQ(Text(s), "sRGB (Standard)");
  CFRelease(s);
  // Only option values that have a translation give a string; the rest give null.
  EXPECT_EQ(l->GetOptionString("XJRGBSource", "AdobeRGB"), nullptr);

  EXPECT_EQ(l->OpenSession(0), 0);
  // The second OpenSession reached the SDK once, while the two SetLocaleAndEncoding calls after it
  // make no new open.
  EXPECT_EQ(Calls("LOCL_openSession"), 1u);
  EXPECT_EQ(l->SetLocaleAndEncoding(nullptr, nullptr), 0);
  EXPECT_EQ(l->SetLocaleAndEncoding("de_DE", nullptr), 0);
  EXPECT_EQ(Calls("LOCL_openSession"), 1u);
  // A locale of 64 characters is refused with -50, the classic paramErr value, and the locale set
  // before it stays.
  EXPECT_EQ(l->SetLocaleAndEncoding(std::string(64, 'x').c_str(), nullptr), -50);
  EXPECT_STREQ(l->GetCurrentLocale(), "de_DE");
  EXPECT_EQ(l->SetLocaleAndEncoding("fr_FR", "ISO-8859-1"), 0);
  // A new locale together with an encoding opens a new session.
  EXPECT_EQ(Calls("LOCL_openSession"), 2u);
  EXPECT_STREQ(l->GetCurrentEncoding(), "ISO-8859-1");
  EXPECT_FALSE(l->IsCacheWanted());
}

TEST_F(DevicesTest, LocaleListsStartWithTheServersDefault) {
  Connect("tovak-a");
  CFArrayRef locales = mMarlin->GetLanguages();
  ASSERT_NE(locales, nullptr);
  std::vector<std::string> texts;
  for (CFIndex i = 0; i < CFArrayGetCount(locales); ++i)
    texts.push_back(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(locales, i))));
  // The server's default "en_US" comes first, followed by the server's own list, which also holds
  // "en_US"; the duplicate is kept.
  EXPECT_EQ(texts, (std::vector<std::string>{"en_US", "en_US", "de_DE", "fr_FR"}));
  // GetLanguages and GetLocaleList hand out the same array object.
  EXPECT_EQ(mMarlin->GetLocalizationObject()->GetLocaleList(), locales);
  CFArrayRef encodings = mMarlin->GetEncodings();
  ASSERT_NE(encodings, nullptr);
  EXPECT_EQ(CFArrayGetCount(encodings), 3);
  // The encoding field takes the server's default while it is empty.
  EXPECT_STREQ(mMarlin->GetLocalizationObject()->GetCurrentEncoding(), "UTF-8");

  // With the list failing, the array holds only the default.
  Connect("tovak-fail");  // its locale list fails: the default alone
  locales = mMarlin->GetLanguages();
  ASSERT_NE(locales, nullptr);
  ASSERT_EQ(CFArrayGetCount(locales), 1);
  EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(locales, 0))), "en_US");
}

// The server's texts are UTF-8: names, media, types, translations,
// colorant names, locale names and messages keep their characters, and a
// message cut to its buffer keeps only whole characters.
TEST_F(DevicesTest, ServerTextsAreReadAsUTF8) {
  // Replaces the servers file that SetUp set; this has to happen before Connect so that the
  // connection reads it.
  setenv("ZKI_TESSEL_SERVERS", marlin_test::DataPath("texts.plist").c_str(), 1);
  Connect("tovak-texts");
  ServerDevice* device = mMarlin->GetServerInfoObject()->FetchDeviceInfo(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(Trays(device), (std::vector<TrayRow>{
                               {"Tray 1", "B\u00fcttenpapier", "Gl\u00e4nzend", 100, 50},
                               {"Tray \u00bd", "\u00c9tiquettes", "unknown", 100, 50},  // the SDK's record
                           }));
  ASSERT_EQ(device->GetColorCount(), 1);
  EXPECT_EQ(Text(device->GetColorInfo(0)->GetColorName()), "Schwarz \u2713");

  char m1[kDeviceMessageSize], m2[kDeviceMessageSize];
  ASSERT_EQ(device->GetMessages(m1, m2), 0);
  // 254 x's take 254 of the 255 bytes, and the two-byte e-acute would need 256, so it is dropped
  // whole.
  EXPECT_EQ(std::string(m1), std::string(254, 'x'));  // the two bytes of the e-acute do not fit
  EXPECT_STREQ(m2, "Papierstau \u2013 Fach 2 \u00f6ffnen");

  Localization* localization = mMarlin->GetLocalizationObject();
  ASSERT_EQ(localization->OpenSession(0), 0);
  char key[] = "Tray 1";
  CFStringRef translated = localization->GetKeywordString(key, "vidInput1Name");
  EXPECT_EQ(Text(translated), "Fach 1 (gro\u00df)");
  if (translated) CFRelease(translated);
  CFArrayRef locales = mMarlin->GetLanguages();
  ASSERT_NE(locales, nullptr);
  ASSERT_EQ(CFArrayGetCount(locales), 3);
  // A locale name with a character that is not ASCII comes back intact as the third entry.
  EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(locales, 2))), "fran\u00e7ais");
}

// Bytes that are not UTF-8 are read as Mac Roman; a cut never leaves part
// of a character, and takes every byte of a text that is not UTF-8.
TEST(ServerTexts, DecodingAndCutting) {
  struct Decode {
    const char* bytes;
    const char* text;
  } decodes[] = {
      {"Gr\xC3\xBC\xC3\x9F", "Gr\u00fc\u00df"},  // UTF-8
      {"Gr\x9F\xA7", "Gr\u00fc\u00df"},            // Mac Roman
      {"caf\xC3", "caf\u221a"},  // a UTF-8 text cut inside its last character
      {"", ""},
  };
  for (const Decode& d : decodes) {
    CFStringRef s = CreateServerString(d.bytes);
    EXPECT_EQ(Text(s), d.text) << d.bytes;
    if (s) CFRelease(s);
  }
  // A null input gives a null string, not an empty one.
  EXPECT_EQ(CreateServerString(nullptr), nullptr);

  struct Cut {
    const char* text;
    size_t size;
    const char* kept;
  } cuts[] = {
      {"ab\xC3\xA9", 4, "ab"},                // two-byte character at the cut
      {"ab\xC3\xA9", 5, "ab\xC3\xA9"},        // fits
      {"a\xE2\x80\x93z", 4, "a"},            // three-byte character
      {"a\xE2\x80\x93z", 5, "a\xE2\x80\x93"},
      {"\xF0\x9F\x96\xA8!", 4, ""},           // four-byte character
      {"ab\x8A\x9F\xA7", 4, "ab\x8A"},         // not UTF-8: cut at the size
      {"abcdef", 4, "abc"},
      {nullptr, 4, ""},
  };
  // The size counts the terminator, so at most size-1 bytes are kept. With "ab\xC3\xA9" and size
  // 4, three bytes fit, but the third would split the e-acute, so only "ab" stays. Text that is
  // not UTF-8 is cut at exactly size-1 bytes.
  for (const Cut& c : cuts) {
    char buffer[8];
    // The buffer is filled with '#' first, so each case also shows that the terminator is written.
    memset(buffer, '#', sizeof buffer);
    CopyServerText(buffer, c.size, c.text);
    EXPECT_STREQ(buffer, c.kept) << (c.text ? c.text : "(null)") << " in " << c.size;
  }
}

// A decoded name put into a buffer of fixed size in the system encoding
// (UTF-8) keeps its start, cut after a whole character.
TEST(ServerTexts, CopyingANameIntoAFixedBuffer) {
  struct Copy {
    std::u16string text;
    size_t size;
    const char* kept;
    bool whole;
  } const copies[] = {
      {u"\u05D4\u05D3\u05E4", 7, "\xD7\x94\xD7\x93\xD7\xA4", true},  // fits
      {u"\u05D4\u05D3\u05E4", 6, "\xD7\x94\xD7\x93", false},            // a two-byte character at the cut
      {u"\u3042\u3044", 6, "\xE3\x81\x82", false},                     // three bytes a character
      {u"a\U0001F5A8", 5, "a", false},                                 // four bytes beyond the first plane
      {std::u16string{u'a', u'b', char16_t(0xD800), u'c'}, 8, "ab", false},  // a lone surrogate has no form
  };
  // CopySystemText returns true only when the whole text fits. With size 6, five bytes are free:
  // two Hebrew letters of two bytes each fit and the third does not. A lone surrogate has no UTF-8
  // form, so copying stops before it.
  for (const Copy& c : copies) {
    CFStringRef text = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(c.text.data()),
                                                    static_cast<CFIndex>(c.text.size()));
    char buffer[16];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CopySystemText(buffer, c.size, text), c.whole) << c.kept;
    EXPECT_STREQ(buffer, c.kept);
    CFRelease(text);
  }
  char buffer[4] = "###";
  // A null string gives false and an empty buffer.
  EXPECT_FALSE(CopySystemText(buffer, sizeof buffer, nullptr));
  EXPECT_STREQ(buffer, "");
}

TEST_F(DevicesTest, TheScopeDumpWritesEveryAttribute) {
  Connect("tovak-a");
  testing::internal::CaptureStderr();
  mMarlin->GetServerInfoObject()->CheckDeviceScopes();
  std::string dump = testing::internal::GetCapturedStderr();
  // Each attribute is written as its name, two tabs and its value; an empty value leaves nothing
  // between the tabs and the newline.
  EXPECT_NE(dump.find("vidServerVersion\t\t5.2\n"), std::string::npos);
  EXPECT_NE(dump.find("vidInput2MediaName\t\t\n"), std::string::npos);
  EXPECT_NE(dump.find("vidMarkerColorant1Value\t\tATTR_VPMCV6\n"), std::string::npos);
}

}  // namespace
