// The initialize of the pane cycle, as every pane runs it: one table of
// cases that the tests of each pane run on their own pane object (the panes'
// test programs each build one pane, so the table is shared here rather than
// run once over all of them).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CarbonCore/Files.h"
#include "HIToolbox/HIToolbox.h"
#include "PrintCore/PrintCore.h"
#include "ZKIPPD.h"
#include "zki_test_support.h"

namespace zki_test {

// Whether the model was read from the PPD file at path.
inline bool ModelReadFrom(ZKIPPD* model, const std::string& path) {
  FSSpec spec;
  FSRef modelRef, fileRef;
  if (!model || !model->GetFileSpec(spec) || FSpMakeFSRef(&spec, &modelRef) != noErr) return false;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &fileRef, nullptr) != noErr) return false;
  return FSCompareFSRefs(&modelRef, &fileRef) == noErr;
}

// What a pane object shows of what it built on its model: its data object
// (or what stands for it) and what its panel holds (null without a panel).
template <typename PDE>
struct CycleContent {
  std::function<const void*(PDE&)> data;
  std::function<const void*(PDE&)> panelData;
};

// For the panes whose pane object has Data() and whose panel has Data().
template <typename PDE>
CycleContent<PDE> DataAndPanelContent() {
  return {[](PDE& pane) -> const void* { return pane.Data(); },
          [](PDE& pane) -> const void* { return pane.Panel() ? pane.Panel()->Data() : nullptr; }};
}

// A pane initialized on the sample printer and then again: on another
// printer it reads that printer's PPD and builds on it; an initialize that
// fails (a refused printer, no compiled PPD, no print session) keeps
// nothing of the first printer: no model, no data object, and a panel it
// keeps holds none. The pane's bundle is the plug-in's bundle of the test.
template <typename PDE>
void ExpectInitializeFollowsThePrinter(ControlRef userPane, const CycleContent<PDE>& content) {
  TempDir dir;
  std::string const sample = ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd");
  ASSERT_NE(std::string::npos, sample.find("\"ZKTOVAK1.PPD\""));
  std::string const first = dir / "first.ppd", second = dir / "second.ppd", refused = dir / "refused.ppd";
  WriteFile(first, sample);
  WriteFile(second, sample);
  std::string other = sample;
  other.replace(other.find("\"ZKTOVAK1.PPD\""), 14, "\"ZKOTHER1.PPD\"");
  WriteFile(refused, other);

  struct Case {
    const char* name;
    std::string ppd;
    bool compiled;
    bool withSession;
    bool served;
  };
  const Case cases[] = {
      {"another printer", second, true, true, true},
      {"a printer the bundle refuses", refused, true, true, false},
      {"no compiled PPD", second, false, true, false},
      {"no print session", second, true, false, false},
  };
  auto printer = [](const std::string& ppd, bool compiled) {
    std::unique_ptr<Session> made(new Session("Tovak Test", ppd.c_str(), "lpd://127.0.0.1/print"));
    if (compiled)
      PMTicketSetItem(made->Info(), CFSTR("test"), CFSTR("com.apple.print.Statra.PMCompiledPPD"), kCFBooleanTrue,
                      false);
    return made;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Session> one = printer(first, true), two = printer(c.ppd, c.compiled);
    std::unique_ptr<PDE> pane(new PDE);
    unsigned long flags = 0;
    ASSERT_EQ(noErr, pane->Initialize(&flags, 0, userPane, one->get()));
    ASSERT_TRUE(ModelReadFrom(pane->Model(), first));
    ASSERT_NE(nullptr, content.data(*pane));

    OSStatus result = pane->Initialize(&flags, 0, userPane, c.withSession ? two->get() : nullptr);
    if (c.served) {
      EXPECT_EQ(noErr, result);
      EXPECT_TRUE(ModelReadFrom(pane->Model(), second));
      EXPECT_NE(nullptr, content.data(*pane));
      EXPECT_EQ(content.data(*pane), content.panelData(*pane));
    } else {
      EXPECT_EQ(1, result);
      EXPECT_FALSE(pane->Initialized());
      EXPECT_EQ(nullptr, pane->Model());
      EXPECT_EQ(nullptr, content.data(*pane));
      EXPECT_EQ(nullptr, content.panelData(*pane));
    }
  }
}

}  // namespace zki_test
