// The reader's part of a saved model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PPDFile.h"
#include "Settings.h"
#include "TextConverter.h"
#include "reader_support.h"

using reader_test::CFHolder;
using reader_test::MakeNames;
using reader_test::MakeURL;
using reader_test::Reader;
using reader_test::TempDir;
using reader_test::TextStream;

namespace {

// Written as the file and also fed to the reader, so the saved header and the *PCFileName of the
// file itself agree.
const std::string kHeader =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.2\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZKTV5000.PPD\"\n*ModelName: \"ZKI Tovak 5000\"\n";

// Reads the header keywords of the reader's file as the parse does.
void ReadHeader(Reader& reader, const std::string& text) {
  // Unlike Feed in the header test, no current stream is set, so each value must fit on its line;
  // the result of ParsePSKeywords is ignored.
  TextStream file(text);
  char line[256];
  for (;;) {
    bool ended = file.stream().GetLine(line);
    if (!ended && line[0] == 0 && !file.stream().Good()) break;
    PPDStream rest(line, (long)std::strlen(line));
    char keyword[256];
    if (PPDX::NextToken(rest, keyword, " \t:", true)) reader.ParsePSKeywords(rest, keyword);
  }
}

std::string Item(Settings& settings, SInt32 id) {
  CString* text = GetSettingsString(settings, kPPDXSettingsTag, id);
  std::string result = text ? std::string((const char*)*text) : std::string("<none>");
  delete text;
  return result;
}

bool HasItem(Settings& settings, SInt32 id) {
  SInt32 size = 0;
  // Called with a null buffer and size 0, Get returns noErr only when the item exists and sets
  // size to its length, which the ModelName size check relies on.
  return settings.Get(kPPDXSettingsTag, id, nullptr, size, false) == noErr;
}

// mURL is a raw reference released in TearDown, and mDir keeps model.ppd on disk for the whole
// test.
class ReaderPersistence : public ::testing::Test {
 protected:
  void SetUp() override {
    mPath = mDir.Write("model.ppd", kHeader);
    mURL = MakeURL(mPath);
  }
  void TearDown() override {
    if (mURL) CFRelease(mURL);
  }
  TempDir mDir;
  std::string mPath;
  CFURLRef mURL = nullptr;
};

// The reader opens model.ppd through the URL and reads its header, so every item of the reader is
// present.
TEST_F(ReaderPersistence, SaveWritesTheItemsOfTheReader) {
  Reader reader(mURL, nullptr);
  ReadHeader(reader, kHeader);
  Settings settings;
  ASSERT_TRUE(reader.Save(settings));

  SInt32 version = 0, size = sizeof(version);
  ASSERT_EQ(noErr, settings.Get(kPPDXSettingsTag, kPPDXSettingsVersionID, &version, size, true));
  EXPECT_EQ(4, size);
  EXPECT_EQ(1024, version);

  unsigned char spec[70];
  size = sizeof(spec);
  // The file spec item has the 70-byte FSSpec layout: a 2-byte volume, a 4-byte parent directory
  // and a 64-byte Pascal name.
  ASSERT_EQ(noErr, settings.Get(kPPDXSettingsTag, kPPDXSettingsFileSpecID, spec, size, true));
  EXPECT_EQ(70, size);
  FSSpec fileSpec;
  reader.GetPPDFile()->getFileInfo(&fileSpec);
  SInt16 vol;
  SInt32 dir;
  // memcpy is used because the fields sit at unaligned offsets of the byte buffer.
  std::memcpy(&vol, spec, 2);
  std::memcpy(&dir, spec + 2, 4);
  // The spec is packed: copy its fields before comparing.
  const SInt16 specVol = fileSpec.vRefNum;
  const SInt32 specDir = fileSpec.parID;
  EXPECT_EQ(specVol, vol);
  EXPECT_EQ(specDir, dir);
  // A length byte of 9, then model.ppd.
  EXPECT_EQ(std::string("\x09model.ppd"), std::string((const char*)spec + 6, 10));

  EXPECT_EQ("4.3", Item(settings, kPPDXSettingsFormatVersionID));
  EXPECT_EQ("1.2", Item(settings, kPPDXSettingsFileVersionID));
  EXPECT_EQ("ZKTV5000.PPD", Item(settings, kPPDXSettingsPCFileNameID));
  EXPECT_EQ("English", Item(settings, kPPDXSettingsLanguageVersionID));
  EXPECT_EQ("ISOLatin1", Item(settings, kPPDXSettingsLanguageEncodingID));
  EXPECT_EQ("ZKI Tovak 5000", Item(settings, kPPDXSettingsModelNameID));
  // Texts are stored without terminator.
  size = 0;
  // The size comes back as 14, the strlen of the model name.
  settings.Get(kPPDXSettingsTag, kPPDXSettingsModelNameID, nullptr, size, false);
  EXPECT_EQ((SInt32)std::strlen("ZKI Tovak 5000"), size);
}

TEST_F(ReaderPersistence, MissingValuesWriteNoItem) {
  Reader reader;  // no file, no header
  ReadHeader(reader, "*PCFileName: \"ZKTV5000.PPD\"\n");
  Settings settings;
  // Without a file there is no file spec, and values never read write no item; only the version
  // and *PCFileName are stored.
  ASSERT_TRUE(reader.Save(settings));
  EXPECT_TRUE(HasItem(settings, kPPDXSettingsVersionID));
  EXPECT_TRUE(HasItem(settings, kPPDXSettingsPCFileNameID));
  for (SInt32 id : {kPPDXSettingsFileSpecID, kPPDXSettingsFormatVersionID, kPPDXSettingsFileVersionID,
                    kPPDXSettingsLanguageVersionID, kPPDXSettingsLanguageEncodingID, kPPDXSettingsModelNameID})
    EXPECT_FALSE(HasItem(settings, id)) << "id " << id;
}

TEST_F(ReaderPersistence, RebuildRestoresFileAndHeader) {
  Settings settings;
  {
    Reader original(mURL, nullptr);
    ReadHeader(original, kHeader);
    ASSERT_TRUE(original.Save(settings));
  }
  // ZKTV5000 is accepted as a prefix of ZKTV5000.PPD in model.ppd, the file named by the saved
  // spec.
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000"}));
  // A different URL: the saved file still exists and is used.
  CFHolder<CFURLRef> other(MakeURL("/nonexistent/other.ppd"));
  Reader rebuilt(settings, other.get(), names.get());
  EXPECT_TRUE(rebuilt.IsValidPrinterName());
  ASSERT_NE(nullptr, rebuilt.GetPPDFile());
  EXPECT_TRUE(rebuilt.GetPPDFile()->exists());
  char name[64];
  rebuilt.GetPPDFile()->getFileName(name);
  EXPECT_STREQ("model.ppd", name);
  EXPECT_STREQ("ZKTV5000.PPD", rebuilt.PCFileName());
  EXPECT_STREQ("ZKI Tovak 5000", rebuilt.ModelName());
  EXPECT_STREQ("English", rebuilt.LanguageVersion());
  EXPECT_STREQ("ISOLatin1", rebuilt.LanguageEncoding());
  // The converter is rebuilt from the restored language values.
  ASSERT_NE(nullptr, rebuilt.GetTextConverter());
  EXPECT_EQ(0x201u, rebuilt.GetTextConverter()->GetInputEncoding());
  ASSERT_NE(nullptr, rebuilt.GetErrors());
  EXPECT_TRUE(rebuilt.GetErrors()->Empty());

  // Saving the rebuilt reader gives the same items.
  Settings again;
  ASSERT_TRUE(rebuilt.Save(again));
  // The loop assumes that the ids from FormatVersion to ModelName are consecutive.
  for (SInt32 id = kPPDXSettingsFormatVersionID; id <= kPPDXSettingsModelNameID; ++id)
    EXPECT_EQ(Item(settings, id), Item(again, id)) << "id " << id;
}

TEST_F(ReaderPersistence, RebuildChecksTheFileItselfNotTheSavedName) {
  Settings settings;
  {
    Reader original(mURL, nullptr);
    ReadHeader(original, kHeader);
    ASSERT_TRUE(original.Save(settings));
  }
  // The file changed: its *PCFileName is no longer accepted.
  mDir.Write("model.ppd", "*PPD-Adobe: \"4.3\"\n*PCFileName: \"OTHER.PPD\"\n");
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000"}));
  // The check reads the rewritten file, so the accepted name in the store does not help.
  Reader refused(settings, mURL, names.get());
  EXPECT_FALSE(refused.IsValidPrinterName());
  // Only the saved *PCFileName comes back.
  EXPECT_STREQ("ZKTV5000.PPD", refused.PCFileName());
  EXPECT_EQ(nullptr, refused.ModelName());
  EXPECT_EQ(nullptr, refused.LanguageVersion());
  EXPECT_EQ(nullptr, refused.GetTextConverter());
}

TEST_F(ReaderPersistence, SavedFileThatIsGoneIsReplacedByTheURL) {
  Settings settings;
  {
    std::string gone = mDir.Write("gone.ppd", kHeader);
    CFHolder<CFURLRef> goneURL(MakeURL(gone));
    Reader original(goneURL.get(), nullptr);
    ReadHeader(original, kHeader);
    ASSERT_TRUE(original.Save(settings));
    // Removed once the store is saved, so by the time of the rebuild the saved spec names a file
    // that no longer exists.
    std::remove(gone.c_str());
  }
  // The rebuild falls back to the URL, so the file it finds is model.ppd.
  Reader rebuilt(settings, mURL, nullptr);
  ASSERT_NE(nullptr, rebuilt.GetPPDFile());
  EXPECT_TRUE(rebuilt.GetPPDFile()->exists());
  char name[64];
  rebuilt.GetPPDFile()->getFileName(name);
  EXPECT_STREQ("model.ppd", name);
}

TEST_F(ReaderPersistence, StoreWithoutVersionRestoresNothing) {
  Settings settings;
  const char text[] = "ZKTV5000.PPD";
  settings.Add(kPPDXSettingsTag, kPPDXSettingsPCFileNameID, text, (SInt32)std::strlen(text));
  CFHolder<CFArrayRef> names(MakeNames({"OTHER"}));
  // Without a version item nothing is restored: no file, no error list, no header value, and the
  // name check is skipped, so OTHER refuses nothing.
  Reader rebuilt(settings, mURL, names.get());
  EXPECT_EQ(nullptr, rebuilt.GetPPDFile());
  EXPECT_EQ(nullptr, rebuilt.GetErrors());
  EXPECT_EQ(nullptr, rebuilt.PCFileName());
  // The check did not run.
  EXPECT_TRUE(rebuilt.IsValidPrinterName());
  EXPECT_FALSE(rebuilt.BuildFromSettings(settings, mURL));

  // A version item of the wrong size counts as missing.
  const SInt16 shortVersion = 1024;
  settings.Add(kPPDXSettingsTag, kPPDXSettingsVersionID, &shortVersion, sizeof(shortVersion));
  EXPECT_FALSE(rebuilt.BuildFromSettings(settings, mURL));
}

TEST_F(ReaderPersistence, StoreWithoutFileSpecHasNoFile) {
  Settings settings;
  {
    // Saved from a reader with no file, so the store has header items but no file spec.
    Reader original;
    ReadHeader(original, kHeader);
    ASSERT_TRUE(original.Save(settings));
  }
  Reader rebuilt(settings, mURL, nullptr);
  EXPECT_EQ(nullptr, rebuilt.GetPPDFile());
  EXPECT_STREQ("ZKI Tovak 5000", rebuilt.ModelName());
  // With names to check and no file, the printer is refused.
  CFHolder<CFArrayRef> names(MakeNames({"ZKTV5000"}));
  Reader refused(settings, mURL, names.get());
  EXPECT_FALSE(refused.IsValidPrinterName());
}

}  // namespace
