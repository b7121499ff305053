// The names of the server's options in the color pane: the expert dialog's
// label of each and the summary's title give the server's name for it,
// else the PPD's translation, else its keyword without the asterisk; a
// server that "names" an option by its keyword (with or without the
// asterisk) gives it no name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HIToolbox/ZKITestDriver.h"
#include "PrismarBIDIItem.h"
#include "PrismarData.h"
#include "UI_ExpertColor.h"
#include "UI_Panel.h"
#include "UI_PrismarControls.h"
#include "twoway_support.h"

using namespace prismar_twoway_test;

namespace {

// One color-setup key of the test server: its name (none: no text) and
// two values.
std::string Key(const std::string& key, const std::string& first, const std::string& second) {
  return "<dict><key>Key</key><string>" + key + "</string><key>Default</key><string>" + first +
         "</string><key>Values</key><array><string>" + first + "</string><string>" + second +
         "</string></array></dict>";
}

std::string Servers() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Servers</key><array>"
         "<dict><key>Names</key><array><string>127.0.0.21</string></array>"
         "<key>Features</key><array><dict><key>Name</key><string>Prismar</string><key>Value</key>"
         "<string>1</string></dict></array>"
         "<key>Localization</key><dict><key>Strings</key><dict><key>en_US</key><dict><key>Keys</key><dict>"
         "<key>*ZKRGBOverride</key><string>Server RGB</string>"
         "<key>*ZKSimSpeed</key><string>ZKSimSpeed</string>"
         "<key>*ZKBlkOverprint</key><string>*ZKBlkOverprint</string>"
         "<key>*ZKSpotColors</key><string>*ZKSpotColors</string>"
         "<key>*ZKBlkOvpCtrl</key><string>ZKBlkOvpCtrl</string>"
         "</dict></dict></dict></dict>"
         "<key>Devices</key><array><dict><key>Name</key><string>p-0</string>"
         "<key>PrettyName</key><string>Color P</string><key>ColorSetup</key><array>" +
         Key("*ZKRGBOverride", "SRGB", "ADOBE") + Key("*ZKSimulation", "SWOP", "EURO") +
         Key("*ZKSimSpeed", "FAST", "BETR") + Key("*ZKBlkOverprint", "OFF", "ON") +
         Key("*ZKSpotColors", "OFF", "ON") + Key("*ZKPureBlack", "OFF", "ON") + Key("*ZKBlkOvpCtrl", "OFF", "ON") +
         "</array></dict></array></dict></array></dict></plist>";
}

class PrismarTwoWayLabelTest : public SampleTwoWayTest {};

ZKIControlInfo Listed(WindowRef window, OSType signature, SInt32 id) {
  for (const ZKIControlInfo& info : ZKIListControls(window))
    if (info.id.signature == signature && info.id.id == id) return info;
  ADD_FAILURE() << "no control " << id;
  return ZKIControlInfo();
}

}  // namespace

TEST_F(PrismarTwoWayLabelTest, EveryServerOptionIsLabelledAndTitledByItsName) {
  WriteFile(mHome / "servers.plist", Servers());
  mEnv.set("ZKI_TESSEL_SERVERS", mHome / "servers.plist");
  ASSERT_NO_FATAL_FAILURE(ListPrinter("127.0.0.21", true));
  MakeSession(SamplePPD());
  ASSERT_EQ(noErr, Initialize());
  ASSERT_EQ(noErr, pane->Open());
  ASSERT_TRUE(ZKIRunEventsUntil(
      [&] {
        return pane->Panel()->CanHandle() &&
               dynamic_cast<PrismarBIDIItemList*>(pane->Data()->GetExpertColorFeaturesList()) != nullptr;
      },
      10000));
  ASSERT_EQ(noErr, ZKIClick(ZKIFindControl(window, kPrismarPaneControlSignature, kPrismarSettingsButtonID)));
  WindowRef expert = ZKIFindWindow("PrismarUI");
  ASSERT_NE(nullptr, expert);

  struct Case {
    const char* keyword;
    SInt32 value;  // the option's control: 'BIDI' when it has one, else 'PZSE'
    SInt32 label;  // its label: a title text 'PZSE', or the check box itself
    const char* name;
  } const cases[] = {
      {"server's name", 201, 101, "Server RGB"},
      {"no name: the PPD's", 203, 103, "CMYK Simulation"},
      {"bare keyword: the PPD's (radio group)", 206, 106, "Simulation Method"},
      {"keyword: the PPD's (check box)", 210, 210, "Black Overprint"},
      {"keyword, no PPD option (check box)", 207, 207, "ZKSpotColors"},
      {"no name, no PPD option (popup)", 208, 108, "ZKPureBlack"},
      {"bare keyword, no PPD option (popup)", 212, 112, "ZKBlkOvpCtrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    bool bidi = ZKIFindControl(expert, kExpertBidiSignature, c.value) != nullptr;
    ZKIControlInfo value = Listed(expert, bidi ? kExpertBidiSignature : kExpertValueSignature, c.value);
    EXPECT_TRUE(value.visible);
    bool checkBox = value.kind == ZKI_FOURCC('c', 'b', 'o', 'x');
    ZKIControlInfo label = checkBox ? value : Listed(expert, kExpertValueSignature, c.label);
    EXPECT_TRUE(label.visible);
    std::string text = checkBox ? label.title : label.text;
    EXPECT_EQ(value.kind == ZKI_FOURCC('p', 'o', 'p', 'b') ? std::string(c.name) + ":" : std::string(c.name), text);
  }

  // The summary titles each option as the dialog labels it.
  CFArrayRef titles = nullptr, values = nullptr;
  ASSERT_EQ(noErr, pane->GetSummaryText(&titles, &values));
  std::set<std::string> rows;
  for (CFIndex i = 0; titles && i < CFArrayGetCount(titles); ++i)
    rows.insert(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)));
  if (titles) CFRelease(titles);
  if (values) CFRelease(values);
  for (const Case& c : cases) EXPECT_EQ(1u, rows.count(c.name)) << c.name;
}
