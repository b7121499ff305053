// The color pane's data model: the layout check, the color mode in the print
// settings, the PostScript fragments, the summary and the printer list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Controls/PPDXPopupControl.h"
#include "CString.h"
#include "ExpertColorFeatures.h"
#include "JobTicket.h"
#include "PrismarData.h"
#include "PrismarIdentity.h"
#include "PrismarItem.h"
#include "PrismarItemList.h"
#include "ZKIJobTicket.h"
#include "core_support.h"

using namespace prismar_core_test;

namespace {

// Points HOME at a fresh temporary folder for each test, so per-user files the data model reads
// and writes start empty; TearDown puts the old value back, restoring an unset HOME as an empty
// string rather than unsetting it.
class PrismarDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = getenv("HOME");
    mOldHome = home ? home : "";
    setenv("HOME", mHome.path().c_str(), 1);
  }
  void TearDown() override { setenv("HOME", mOldHome.c_str(), 1); }

  // A data object on the model, with the fetch of the expert list over.
  std::unique_ptr<PrismarData> Make(TestModel& model, TestSession& session) {
    // A fresh ticket wrapper on the session's print settings, so a new object reads whatever an
    // earlier one saved there.
    PrintSettingsTicket settings(session);
    ZKIJobTicket ticket(&settings, kPrismarIdentity.dataFileKey);
    std::unique_ptr<PrismarData> data(new PrismarData(session, model.get(), ticket, false, nullptr));
    // Waiting for the fetch keeps tests from racing it; when there are no expert features, nothing
    // is awaited.
    if (ExpertColorFeatures* features = data->GetExpertColorFeatures()) features->waitForFetch();
    return data;
  }

  // Writes the PostScript into a fresh ticket wrapper, expects a result of 0, and returns the
  // fragments recorded there, each with its site and bytes.
  std::vector<Fragment> Output(PrismarData& data, TestSession& session) {
    PrintSettingsTicket settings(session);
    ZKIJobTicket ticket(&settings, kPrismarIdentity.dataFileKey);
    EXPECT_EQ(data.OutPostscriptData(ticket), 0);
    return FragmentsOf(ticket.Fragments());
  }

  // The summary's lines as "title=value"; the walk ends back at its start.
  std::vector<std::string> Summary(PrismarData& data) {
    // One title and one value string are reused for every line; each GetSummaryLine call fills
    // them and returns 1 while there is a line.
    Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    Owned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    bool more = false;
    std::vector<std::string> lines;
    // The cap of 50 stops a walk that never reports its end from hanging the test.
    while (data.GetSummaryLine(title.get(), value.get(), more) == 1 && lines.size() < 50)
      lines.push_back(Text(title.get()) + "=" + Text(value.get()));
    // SummaryPhase is static, so it is shared by every PrismarData; it must be back at 0 or the
    // next walk would start part-way through.
    EXPECT_EQ(PrismarData::SummaryPhase(), 0);
    return lines;
  }

  TempDir mHome;
  std::string mOldHome;
};

// The cases show what counts as a valid layout: a color-mode popup with CMYK and a gray item (GRAY
// or Grayscale, a default item allowed), in group TPPrismar with a scroll pane; without a color
// mode, only the special option with group TPColor passes.
TEST_F(PrismarDataTest, LayoutCheck) {
  struct Case {
    const char* what;
    std::string ppd;
    bool valid;
  } cases[] = {
      {"standard", StandardPPD(), true},
      {"CMYK and GRAY only", ColorHead() + ColorMode({"CMYK/Color", "GRAY/Gray"}), true},
      {"CMYK and Grayscale, default item", ColorHead() + ColorMode({"CMYK/Color", "Grayscale/Gray", "ZKColorModeDEF/Printer"}), true},
      {"CMYK and RGB", ColorHead() + ColorMode({"CMYK/Color", "RGB/RGB"}), false},
      {"one item", ColorHead() + ColorMode({"CMYK/Color"}), false},
      {"no gray item", ColorHead() + ColorMode({"CMYK/Color", "Expert/Expert"}), false},
      {"no color mode", ColorHead() + Popup("ZKBrightness", "Brightness", {"Normal/Normal"}), false},
      {"special option, TPColor, no color mode",
       ColorHead("TPColor") + Popup("ZKBrightness", "Brightness", {"Normal/Normal"}, "TPColor") +
           "*%ZKISpecialOption *Prismar: True\n",
       true},
      {"no scroll pane", ColorHead("TPPrismar", false) + ColorMode(), false},
      {"other group", ColorHead("TPOther") + ColorMode(), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestModel model(c.ppd);
    TestSession session(model.path());
    std::unique_ptr<PrismarData> data = Make(model, session);
    EXPECT_EQ(data->Valid(), c.valid);
  }
}

TEST_F(PrismarDataTest, ColorModeInThePrintSettings) {
  TestModel model(StandardPPD());
  TestSession session(model.path());
  std::unique_ptr<PrismarData> data = Make(model, session);
  ASSERT_TRUE(data->Valid());
  // -1 before any value is set; saving then writes no ColorMode item, so the read below fails with
  // its status and stored is not set.
  EXPECT_EQ(data->GetColorModeValue(), -1);
  PrintSettingsTicket settings(session);
  EXPECT_EQ(data->SaveSettingsToJobTicket(&settings, kPrismarIdentity.bundleID), 0);
  long stored = 0;
  Owned<CFMutableStringRef> key(kPrismarIdentity.CreateClientIdentifier(CFSTR(".ColorMode")));
  EXPECT_EQ(settings.GetInt(key.get(), stored), -30875);  // nothing written

  data->SetColorModeValue(CFSTR("Grayscale"), 3);
  EXPECT_EQ(data->SaveSettingsToJobTicket(&settings, kPrismarIdentity.bundleID), 0);
  EXPECT_EQ(settings.GetInt(key.get(), stored), 0);
  EXPECT_EQ(stored, 3);
  // A new object on the same session reads 3 back, so construction loads the color mode from the
  // print settings.
  std::unique_ptr<PrismarData> again = Make(model, session);
  EXPECT_EQ(again->GetColorModeValue(), 3);
}

TEST_F(PrismarDataTest, SetColorModeChoosesThePopupItem) {
  TestModel model(StandardPPD());
  TestSession session(model.path());
  std::unique_ptr<PrismarData> data = Make(model, session);
  PPDXPopupControl* mode = data->GetColorModeControl();
  ASSERT_NE(mode, nullptr);
  data->SetColorMode(kColorModeGrayscale);
  // The popup's items are numbered from 1: standard 1, grayscale 2, expert 3; the out-of-range
  // mode 7 leaves the popup on 3.
  EXPECT_EQ(mode->GetValue(), 2);
  data->SetColorMode(kColorModeExpert);
  EXPECT_EQ(mode->GetValue(), 3);
  data->SetColorMode(static_cast<ColorModeValues>(7));
  EXPECT_EQ(mode->GetValue(), 3);
  data->SetColorMode(kColorModeStandard);
  EXPECT_EQ(mode->GetValue(), 1);
  char name[256] = "";
  // Returns 1 and copies the selected item's display text into the buffer.
  EXPECT_EQ(data->GetColorModeValueKeyword(name), 1);
  EXPECT_STREQ(name, "Standard Color");

  // A PPD without an expert item.
  TestModel noExpert(ColorHead() + ColorMode({"CMYK/Color", "GRAY/Gray"}));
  TestSession other(noExpert.path());
  std::unique_ptr<PrismarData> plain = Make(noExpert, other);
  plain->SetColorMode(kColorModeGrayscale);
  plain->SetColorMode(kColorModeExpert);
  EXPECT_EQ(plain->GetColorModeControl()->GetValue(), 1);
}

TEST_F(PrismarDataTest, KeywordsFirstThenFeatureCode) {
  TestModel model(StandardPPD());
  TestSession session(model.path());
  std::unique_ptr<PrismarData> data = Make(model, session);
  ASSERT_TRUE(data->Valid());
  std::vector<Fragment> out = Output(*data, session);
  std::vector<std::string> keywords;
  size_t i = 0;
  // The loop stops at the first fragment whose site is not -9; the feature blocks are read from
  // there.
  for (; i < out.size() && out[i].site == -9; ++i) keywords.push_back(out[i].bytes);
  EXPECT_EQ(keywords, (std::vector<std::string>{"*ZKColorMode", "*ZKBrightness", "*ZKImageSmooth",
                                                 "*ZKSeparations", "*ZKCompOverprint", "*ZKRGBOverride",
                                                 "*ZKSimulation", "*ZKSimSpeed", "*ZKOutProfile"}));
  std::vector<std::string> blocks;
  // Every fragment after the keywords must be a site-81 block; its first line names the option and
  // choice, and the blocks come in the same order as the keywords.
  for (; i < out.size(); ++i) {
    EXPECT_EQ(out[i].site, 81);
    blocks.push_back(out[i].bytes.substr(0, out[i].bytes.find('\n')));
  }
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[0], "%%BeginFeature: *ZKColorMode CMYK");
  EXPECT_EQ(blocks[1], "%%BeginFeature: *ZKBrightness Normal");
  EXPECT_EQ(blocks[5], "%%BeginFeature: *ZKRGBOverride SRGB");
  EXPECT_EQ(blocks[8], "%%BeginFeature: *ZKOutProfile DEFAULT_MEDIA");

  // A second output starts again at the first expert item, also after a
  // walk left half-way.
  data->GetExpertColorFeatures()->getCurrentExpertColorItem();
  data->GetExpertColorFeatures()->getCurrentExpertColorItem();
  std::vector<Fragment> again = Output(*data, session);
  ASSERT_EQ(again.size(), out.size());
  for (size_t k = 0; k < out.size(); ++k) EXPECT_EQ(again[k].bytes, out[k].bytes) << k;
}

TEST_F(PrismarDataTest, LongExpertCodeGoesThroughABufferOfItsLength) {
  // The block's length for a code of n bytes, measured on a trial model.
  auto ppdWith = [](size_t n) {
    // One option whose code is n 'x' bytes, so the block length grows with n.
    return ColorHead() + ColorMode() + Popup("ZKSimSpeed", "Speed", {"FAST/Quick=" + std::string(n, 'x')});
  };
  auto measure = [&](size_t n) {
    TestModel trial(ppdWith(n));
    PrismarPPDItemList list(trial.get(), true, nullptr);
    // With a null buffer and size 0, the call returns the block's needed length negated; measure
    // turns it back into a positive length.
    return -list.firstItem()->getFeaturePostScript(nullptr, 0);
  };
  // Exactly the local buffer's size, one byte more, and much more; long
  // code is wrapped into lines, so the code length is found by steps.
  for (long wanted : {1024L, 1025L, 0L}) {
    SCOPED_TRACE(wanted);
    // The first guess removes the fixed overhead measured at n = 100; for example, if a 100-byte
    // code gave a 160-byte block, wanted 1024 gives n = 964. Wrapping makes the length not quite
    // linear, so up to 8 steps of one byte follow; 0 means no target and a 3000-byte code.
    long n = wanted ? wanted - (measure(100) - 100) : 3000;
    for (int step = 0; wanted && step < 8; ++step) {
      long got = measure(static_cast<size_t>(n));
      if (got == wanted) break;
      n += wanted > got ? 1 : -1;
    }
    long target = measure(static_cast<size_t>(n));
    if (wanted) {
      // A target that was not reached after the steps stops this case instead of testing the wrong
      // length.
      ASSERT_EQ(target, wanted);
    }
    TestModel model(ppdWith(static_cast<size_t>(n)));
    TestSession session(model.path());
    std::unique_ptr<PrismarData> data = Make(model, session);
    std::vector<Fragment> out = Output(*data, session);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().site, 81);
    // The whole block reaches the output, its length equal to the measured one, also past 1024
    // bytes.
    EXPECT_EQ(static_cast<long>(out.back().bytes.size()), target);
    EXPECT_EQ(out.back().bytes.find("%%BeginFeature: *ZKSimSpeed FAST"), 0u);
  }
}

TEST_F(PrismarDataTest, SummaryLines) {
  TestModel model(StandardPPD());
  TestSession session(model.path());
  std::unique_ptr<PrismarData> data = Make(model, session);
  // The panel's texts name the print mode.
  data->SetPrintModeTitle(CFSTR("Mode"));
  data->SetColorModeValue(CFSTR("Standard"), 1);
  // Walks left half-way do not shorten the summary.
  data->GetExpertColorFeatures()->getCurrentExpertColorItem();
  data->GetExpertColorFeatures()->getCurrentPrismarItem();
  EXPECT_EQ(Summary(*data), (std::vector<std::string>{"Mode=Standard", "Brightness=Normal", "Image Smoothing=Off",
                                                      "Combine Separations=Off", "Composite Overprint=Off",
                                                      "RGB Source=sRGB", "CMYK Simulation=SWOP Coated",
                                                      "Simulation Method=Quick", "Output Profile=Media Default"}));
}

// Whatever the pane was told, the summary has a line for each option the
// job gets, in the order the job gets them: before a print mode is chosen
// the color-mode popup's choice names the mode, and an option without a
// choice (which sends nothing) has no line.
TEST_F(PrismarDataTest, SummaryNamesWhatTheJobGets) {
  struct Case {
    const char* what;
    std::string ppd;
    std::vector<std::string> lines;
  } const cases[] = {
      {"mode from the popup", StandardPPD(),
       {"Print Mode=Standard Color", "Brightness=Normal", "Image Smoothing=Off", "Combine Separations=Off",
        "Composite Overprint=Off", "RGB Source=sRGB", "CMYK Simulation=SWOP Coated", "Simulation Method=Quick",
        "Output Profile=Media Default"}},
      {"the printer's default mode",
       ColorHead() + Popup("ZKColorMode", "Print Mode", {"CMYK/Color", "GRAY/Gray", "ZKColorModeDEF/Printer's Mode"},
                           "TPPrismar", "ZKColorModeDEF") +
           Popup("ZKBrightness", "Brightness", {"Normal/Normal"}) +
           Popup("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated"}),
       {"Print Mode=Printer's Mode", "Brightness=Normal", "CMYK Simulation=SWOP Coated"}},
      {"an option without a choice",
       ColorHead() + ColorMode() +
           Popup("ZKBrightness", "Brightness", {"Normal/Normal", "Lighter/Lighter"}, "TPPrismar", "Unknown") +
           Popup("ZKImageSmooth", "Image Smoothing", {"Off/Off", "On/On"}) +
           Popup("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated", "EURO/Euroscale"}, "TPPrismar", "Unknown") +
           Popup("ZKSimSpeed", "Simulation Method", {"FAST/Quick", "BETR/Full Source"}),
       {"Print Mode=Standard Color", "Image Smoothing=Off", "Simulation Method=Quick"}},
      {"no color-mode popup",
       ColorHead("TPColor") + Popup("ZKBrightness", "Brightness", {"Normal/Normal"}, "TPColor") +
           Popup("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated"}, "TPColor") +
           "*%ZKISpecialOption *Prismar: True\n",
       {"Brightness=Normal", "CMYK Simulation=SWOP Coated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestModel model(c.ppd);
    TestSession session(model.path());
    std::unique_ptr<PrismarData> data = Make(model, session);
    ASSERT_TRUE(data->Valid());
    std::vector<std::string> lines = Summary(*data);
    EXPECT_EQ(lines, c.lines);
    size_t code = 0;
    // Counts the site-81 blocks, one per option sent, which must equal the number of summary
    // lines.
    for (const Fragment& f : Output(*data, session)) code += f.site == 81;
    EXPECT_EQ(code, lines.size()) << "a line for each option sent";
  }
}

TEST_F(PrismarDataTest, PrinterAddressInTheUsersList) {
  TestModel model(StandardPPD());
  TestSession session(model.path());
  std::unique_ptr<PrismarData> data = Make(model, session);
  // With HOME freshly emptied, there is no stored server address yet.
  EXPECT_EQ(data->GetServerAddress(), nullptr);
  CString address("10.1.2.3");
  // Returns true once the address is stored, with enabled set, in the user's printer list under
  // HOME.
  ASSERT_TRUE(data->SetTesselPrinterAddress(nullptr, &address, true));
  bool enabled = false;
  EXPECT_EQ(Text(data->GetTesselPrinterAddress(CFSTR("Tovak Test"), &enabled)), "10.1.2.3");
  EXPECT_TRUE(enabled);
  data->SetIPAddressEnabled(false);

  // A new object reads the list back at construction: the address and the disabled state set
  // above.
  std::unique_ptr<PrismarData> again = Make(model, session);
  EXPECT_EQ(Text(again->GetServerAddress()), "10.1.2.3");
  EXPECT_EQ(Text(again->GetTesselPrinterAddress(CFSTR("Tovak Test"), &enabled)), "10.1.2.3");
  EXPECT_FALSE(enabled);
  // The address read at construction outlives a reread of the list.
  EXPECT_TRUE(again->ResetTesselPrinterList());
  EXPECT_EQ(Text(again->GetServerAddress()), "10.1.2.3");
}

}  // namespace
