// The drawing of what the query found, as the toolbox stand-in records it:
// the status line and icon, toner bars with their labels, tray gauges with
// theirs, in the normal, nine-tray, bin-paper-level and hidden-toner
// layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "UI_IPAddressPanel.h"
#include "statra_support.h"
#include "zki_server_hold.h"

using namespace statra_test;

namespace {

class StatraDrawingTest : public StatraPanelTest {
 protected:
  void ShowServer(const char* address, const std::string& extraPPD = std::string()) {
    Build(StatraPPD(extraPPD), address);
    ShowAndWait();
    ZKIClearAllDrawOps();
  }
  Rect Bounds(OSType signature, SInt32 id) {
    Rect r = {0, 0, 0, 0};
    ControlRef c = Control(signature, id);
    if (c) GetControlBounds(c, &r);
    return r;
  }
  std::string LabelText(SInt32 id) { return ZKIControlText(Control(0, id)); }
  ControlFontStyleRec Style(OSType signature, SInt32 id) {
    ControlFontStyleRec style = {};
    GetControlData(Control(signature, id), 0, kControlFontStyleTag, sizeof(style), &style, nullptr);
    return style;
  }
  const ZKIDrawOp* FindOp(OSType kind, Rect r) {
    static std::vector<ZKIDrawOp> ops;
    ops = Ops(kind);
    for (const ZKIDrawOp& op : ops)
      if (EqualRect(&op.rect, &r)) return &op;
    return nullptr;
  }
};

Rect R(int top, int left, int bottom, int right) {
  Rect r = {(SInt16)top, (SInt16)left, (SInt16)bottom, (SInt16)right};
  return r;
}

bool IsRed(const ControlFontStyleRec& s) {
  return (s.flags & kControlUseForeColorMask) && s.foreColor.red == 0xFF00 && s.foreColor.green == 0 &&
         s.foreColor.blue == 0;
}

}  // namespace

TEST_F(StatraDrawingTest, TonerBarsShareTheBaseLineAndShowTheirLevels) {
  ShowServer("tovak-status");
  panel->Statra()->DrawToner();
  Rect area = Bounds(kStatraTonerSignature, kStatraAreaID);
  int base = area.bottom - 5, first = area.left + 2;
  // C 80, M 5, Y unknown (-2), K 25.
  int levels[] = {80, 5, -2, 25};
  SInt32 colors[] = {cyanColor, magentaColor, yellowColor, blackColor};
  for (int i = 0; i < 4; ++i) {
    int x = first + 25 * i;
    const ZKIDrawOp* frame = FindOp(ZKI_FOURCC('f', 'r', 'a', 'm'), R(base - 78, x, base, x + 15));
    ASSERT_TRUE(frame) << i;
    EXPECT_EQ(blackColor, frame->foreColorIndex);
    const ZKIDrawOp* background = FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R(base - 77, x + 1, base - 1, x + 14));
    ASSERT_TRUE(background) << i;
    if (levels[i] <= 10) {
      EXPECT_EQ(redColor, background->foreColorIndex) << i;
    } else {
      EXPECT_EQ(0xC000, background->fore.red) << i;
    }
    const ZKIDrawOp* fill = levels[i] > 0 ? FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R((int)((base - 1) - levels[i] / 100.0f * 75.0f), x + 2,
                                                             base - 2, x + 13))
                                          : nullptr;
    if (levels[i] > 0) {
      ASSERT_TRUE(fill) << i;
      EXPECT_EQ(colors[i], fill->foreColorIndex) << i;
    }
  }
  // No fill for the unknown level: only its frame's background there.
  int yx = first + 50;
  for (const ZKIDrawOp& op : Ops(ZKI_FOURCC('p', 'a', 'i', 'n')))
    EXPECT_FALSE(op.rect.left == yx + 2 && op.rect.right == yx + 13) << "fill drawn for an unknown level";

  EXPECT_EQ("80", LabelText(200));
  EXPECT_EQ("5", LabelText(201));
  EXPECT_EQ("???", LabelText(202));
  EXPECT_EQ("25", LabelText(203));
  EXPECT_TRUE(IsRed(Style(0, 201)));
  EXPECT_TRUE(IsRed(Style(0, 202)));
  EXPECT_FALSE(IsRed(Style(0, 200)));
  EXPECT_EQ("M", LabelText(501));
  EXPECT_TRUE(IsControlVisible(Control(0, 203)));
  EXPECT_FALSE(IsControlVisible(Control(0, 204)));
}

TEST_F(StatraDrawingTest, TonerLowUpToTenAndFullAboveTheCapacity) {
  // C 10 and M 11 of 100; Y 2147483647 of 1 and K 150 of 100, both above
  // their capacity.
  ShowServer("tovak-edge");
  panel->Statra()->DrawToner();
  Rect area = Bounds(kStatraTonerSignature, kStatraAreaID);
  int base = area.bottom - 5, first = area.left + 2;
  struct Case {
    const char* label;
    bool low;
    int fillTop;
    SInt32 color;
  } cases[] = {
      {"10", true, (int)((base - 1) - 10 / 100.0f * 75.0f), cyanColor},
      {"11", false, (int)((base - 1) - 11 / 100.0f * 75.0f), magentaColor},
      {"100", false, base - 1 - 75, yellowColor},
      {"100", false, base - 1 - 75, blackColor},
  };
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    int x = first + 25 * i;
    const ZKIDrawOp* background = FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R(base - 77, x + 1, base - 1, x + 14));
    ASSERT_TRUE(background) << i;
    if (c.low)
      EXPECT_EQ(redColor, background->foreColorIndex) << i;
    else
      EXPECT_EQ(0xC000, background->fore.red) << i;
    const ZKIDrawOp* fill = FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R(c.fillTop, x + 2, base - 2, x + 13));
    ASSERT_TRUE(fill) << i;
    EXPECT_EQ(c.color, fill->foreColorIndex) << i;
    EXPECT_EQ(c.label, LabelText(200 + i)) << i;
    EXPECT_EQ(c.low, IsRed(Style(0, 200 + i))) << i;
  }
  Owned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0)), value(CFStringCreateMutable(nullptr, 0));
  ASSERT_TRUE(panel->Statra()->PrepareSummary(title, value, 0));
  EXPECT_EQ("C 10%, M 11%, Y 100%, K 100%", Text(value));
}

TEST_F(StatraDrawingTest, TrayGaugesTabsNumbersAndLabels) {
  ShowServer("tovak-status");
  // Each tray label laid out is a diagnostic line when ZKI_DEBUG asks for
  // them; nothing is printed otherwise.
  {
    ScopedDebugLines quiet(false);
    testing::internal::CaptureStderr();
    panel->Statra()->DrawTrays();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
  }
  ZKIClearAllDrawOps();
  ScopedDebugLines lines(true);
  testing::internal::CaptureStderr();
  panel->Statra()->DrawTrays();
  std::string diagnostics = testing::internal::GetCapturedStderr();
  Rect area = Bounds(kStatraTraySignature, kStatraAreaID);
  int T = area.top, L = area.left;
  // 80, 0, 9 and 10 percent: the tab is red below 10.
  int percents[] = {80, 0, 9, 10};
  for (int i = 0; i < 4; ++i) {
    int b = T + 17 + i * 27;
    const ZKIDrawOp* tab = FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R(b + 3 - 15, L + 2, b + 3, L + 107));
    ASSERT_TRUE(tab) << i;
    EXPECT_EQ(percents[i] < 10 ? redColor : blackColor, tab->foreColorIndex) << i;
    ASSERT_TRUE(FindOp(ZKI_FOURCC('f', 'r', 'a', 'm'), R(b - 20, L + 2, b, L + 72))) << i;
    const ZKIDrawOp* fill = FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R((int)((b - 1) - percents[i] / 100.0f * 17.0f), L + 4, b - 2, L + 70));
    ASSERT_TRUE(fill) << i;
    EXPECT_EQ(0xFF00, fill->fore.red);
  }
  bool number = false;
  for (const ZKIDrawOp& op : Ops(ZKI_FOURCC('t', 'e', 'x', 't')))
    if (op.text == "3" && op.pen.h == L + 97 && op.pen.v == T + 17 + 2 * 27 + 3 - 3) {
      number = true;
      EXPECT_EQ(bold, op.face & bold);
      EXPECT_EQ(10, op.size);
      EXPECT_EQ(whiteColor, op.foreColorIndex);
    }
  EXPECT_TRUE(number);
  EXPECT_EQ("Tray 1 (Plain)", LabelText(130));
  EXPECT_EQ("80%", LabelText(150));
  EXPECT_EQ("0%", LabelText(151));
  EXPECT_EQ(" 9%", LabelText(152));
  EXPECT_EQ("10%", LabelText(153));
  EXPECT_FALSE(IsControlVisible(Control(0, 134)));
  EXPECT_NE(std::string::npos, diagnostics.find("Statra: label of tray row 3 laid out: \"Tray 3 (Transparency)\"\n"));

  // A second drawing places the rows at the same heights.
  Rect before = Bounds(0, 131);
  panel->Statra()->DrawTrays();
  Rect after = Bounds(0, 131);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(before.top, panel->Statra()->TrayRowTop(1));
}

// Ten trays: the smaller rows from the top of the tray area, each row's
// labels ending where its gauge ends, the last row inside the pane.
TEST_F(StatraDrawingTest, EightOrMoreTraysUseTheSmallLayout) {
  ShowServer("tovak-many");
  Rect area = Bounds(kStatraTraySignature, kStatraAreaID);
  int T = area.top, L = area.left;
  ASSERT_EQ(10, panel->Statra()->TrayCount());
  panel->Statra()->DrawTrays();
  for (int i : {0, 9}) {
    int b = T + 14 + i * 22;
    ASSERT_TRUE(FindOp(ZKI_FOURCC('p', 'a', 'i', 'n'), R(b + 3 - 12, L + 2, b + 3, L + 107))) << i;
    ASSERT_TRUE(FindOp(ZKI_FOURCC('f', 'r', 'a', 'm'), R(b - 17, L + 2, b, L + 72))) << i;
    EXPECT_EQ(b, Bounds(0, 130 + i).bottom) << i;
    EXPECT_EQ(b, Bounds(0, 150 + i).bottom) << i;
    EXPECT_EQ(Bounds(0, 130 + i).top, panel->Statra()->TrayRowTop(i)) << i;
  }
  EXPECT_LE(T + 14 + 9 * 22 + 3, Bounds(kStatraUserPaneSignature, kStatraUserPaneID).bottom);
  // The tenth tray's number is two characters.
  int b9 = T + 14 + 9 * 22;
  bool one = false, zero = false;
  for (const ZKIDrawOp& op : Ops(ZKI_FOURCC('t', 'e', 'x', 't'))) {
    if (op.text == "1" && op.pen.h == L + 91 && op.pen.v == b9 + 3 - 2) one = true;
    if (op.text == "0" && op.pen.h == L + 97 && op.pen.v == b9 + 3 - 2) zero = true;
  }
  EXPECT_TRUE(one);
  EXPECT_TRUE(zero);
  EXPECT_EQ("Tray 10 (Media 10)", LabelText(139));
  EXPECT_EQ("90%", LabelText(159));
  // The small name font.
  EXPECT_EQ(10, Style(0, 131).size);
  EXPECT_EQ(kControlUseSizeMask, Style(0, 131).flags);
}

TEST_F(StatraDrawingTest, BinPaperLevelShowsLoadedOrEmptyFurtherRight) {
  Build(StatraPPD(), "tovak-status");
  Rect plainArea = Bounds(kStatraTraySignature, kStatraAreaID);
  Rect plainName = Bounds(0, 130);
  panel.reset();
  data.reset();
  Build(StatraPPD(kBinPaperLevel), "tovak-status");
  ASSERT_TRUE(data->BinPaperLevel());
  ShowAndWait();
  Rect area = Bounds(kStatraTraySignature, kStatraAreaID);
  EXPECT_EQ(plainArea.left + 53, area.left);
  EXPECT_EQ(plainArea.top, area.top);
  EXPECT_EQ("Paper Loaded", LabelText(150));
  EXPECT_EQ("Tray Empty", LabelText(151));
  Rect name = Bounds(0, 130);
  EXPECT_EQ(plainName.left + 53, name.left);
  EXPECT_EQ(plainName.right, name.right);
  // The area, and what is erased of it, stays inside the pane.
  Rect pane = Bounds(kStatraUserPaneSignature, kStatraUserPaneID);
  EXPECT_EQ(plainArea.right, area.right);
  EXPECT_EQ(plainArea.bottom, area.bottom);
  ZKIClearAllDrawOps();
  panel->Statra()->DrawTrays();
  std::vector<ZKIDrawOp> erased = Ops(ZKI_FOURCC('e', 'r', 'a', 's'));
  ASSERT_FALSE(erased.empty());
  for (const ZKIDrawOp& op : erased) EXPECT_LE(op.rect.right, pane.right);
}

TEST_F(StatraDrawingTest, LocalizedLevelTextsShowAsTheyStand) {
  // A localization whose level texts hold percent signs.
  std::string bundle = dir / "Statra.plugin";
  std::filesystem::copy(STATRA_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
  std::string strings = bundle + "/Contents/Resources/English.lproj/Localizable.strings";
  std::string text = ReadFile(strings);
  for (auto [from, to] : {std::pair<std::string, std::string>{"<string>Paper Loaded</string>", "<string>Loaded %d%%</string>"},
                          {"<string>Tray Empty</string>", "<string>0% (empty)</string>"}}) {
    std::string::size_type at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  }
  WriteFile(strings, text);
  PaneBundle(bundle);
  Build(StatraPPD(kBinPaperLevel), "tovak-status");
  ShowAndWait();
  EXPECT_EQ("Loaded %d%%", LabelText(150));
  EXPECT_EQ("0% (empty)", LabelText(151));
}

TEST_F(StatraDrawingTest, HiddenTonerShowsTheTextInsteadOfBars) {
  ShowServer("tovak-status", kHideToner);
  ASSERT_TRUE(data->HideToner());
  panel->Statra()->DrawToner();
  Rect area = Bounds(kStatraTonerSignature, kStatraAreaID);
  Rect text = Bounds(kStatraStatusSignature, kStatraTonerHiddenID);
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraTonerHiddenID)));
  EXPECT_EQ(area.top, text.top);
  int first = area.left + 2;
  EXPECT_EQ(first + (area.right - first - (text.right - text.left)) / 2, text.left);
  EXPECT_TRUE(Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
  EXPECT_FALSE(IsControlVisible(Control(0, 200)));
}

TEST_F(StatraDrawingTest, StatusLineFollowsTheMessages) {
  ShowServer("tovak-status");
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));
  EXPECT_FALSE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconWarning)));
  EXPECT_EQ("Ready", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  EXPECT_FALSE(IsRed(Style(kStatraStatusSignature, kStatraMessageID)));
  panel->Statra()->UpdateUI();
  bool green = false;
  for (const ZKIDrawOp& op : Ops(ZKI_FOURCC('i', 'm', 'a', 'g'))) green = green || op.text.find("green_status_bubble.png") != std::string::npos;
  EXPECT_TRUE(green);

  ZKIClearCommandLog();
  panel->AddressPanel()->setIPAddress("tovak-warn");
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconWarning)));
  EXPECT_FALSE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));
  EXPECT_EQ("Paper jam in tray 2", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  EXPECT_TRUE(IsRed(Style(kStatraStatusSignature, kStatraMessageID)));
  EXPECT_EQ(13, Style(kStatraStatusSignature, kStatraHeaderTonerID).size);
}

// From a server that answered to one that does not: the pane says so, and
// nothing of the first server (status, icon, trays, toners) is left, drawn
// or in the labels' texts.
TEST_F(StatraDrawingTest, AServerThatDoesNotAnswerLeavesNothingOfThePreviousOne) {
  ShowServer("tovak-status");
  ASSERT_EQ("Ready", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  ZKIClearCommandLog();
  panel->AddressPanel()->setIPAddress("tovak-down");
  ASSERT_EQ(noErr, ZKIPressCommand(window, kIPAddressCommand));
  ASSERT_TRUE(WaitForFetches(1));
  ASSERT_FALSE(panel->Statra()->IsConnected());
  EXPECT_EQ("The server does not answer", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  EXPECT_TRUE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconIdle)));
  EXPECT_FALSE(IsControlVisible(Control(kStatraStatusSignature, kStatraIconReady)));
  for (SInt32 id : {130, 150, 133, 153, 200, 500, 203, 503}) {
    EXPECT_FALSE(IsControlVisible(Control(0, id))) << id;
    EXPECT_EQ("", LabelText(id)) << id;
  }
  ZKIClearAllDrawOps();
  Draw1Control(Control(kStatraUserPaneSignature, kStatraUserPaneID));
  EXPECT_TRUE(Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
  EXPECT_EQ("The server does not answer", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));

  // Asking again shows no word of the earlier failure until its end is
  // handled (no event is run before the check), and the answer then.
  ZKIClearCommandLog();
  panel->Statra()->SetServerAddress("tovak-status");
  panel->UpdateStatraUI();
  EXPECT_EQ("", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ("Ready", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
}

TEST_F(StatraDrawingTest, ServerTextsKeepTheirCharacters) {
  ShowServer("tovak-intl");
  EXPECT_EQ("Papierstau \u2013 Fach 2 \u00f6ffnen", ZKIControlText(Control(kStatraStatusSignature, kStatraMessageID)));
  // The tray's name, 147 pixels in the small system font, is shortened to
  // its 110-pixel label.
  EXPECT_EQ("Fach 1 (B\u00fctten\u2026", LabelText(130));
}

TEST_F(StatraDrawingTest, RefreshButtonStartsANewQuery) {
  ShowServer("tovak-status");
  ZKIClearCommandLog();
  TesselSimResetCallCounts();
  ASSERT_EQ(noErr, ZKIClick(Control(kStatraRefreshSignature, kStatraRefreshID)));
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_EQ(1u, TesselSimCallCount("INIT_connect"));
  EXPECT_EQ(4, panel->Statra()->TrayCount());
}

TEST_F(StatraDrawingTest, EachPanelDrawsItsOwnRecords) {
  ShowServer("tovak-status");
  // A second dialog with its own panel, built later and not shown.
  WindowRef window2 = nullptr;
  ControlRef userPane2 = nullptr;
  MakeDialogWindow(Rect{100, 100, 450, 700}, Rect{10, 20, 324, 545}, &window2, &userPane2);
  PDEData data2(session->get(), model->get(), nullptr);
  ASSERT_TRUE(data2.Valid());
  {
    UI_Panel panel2(nib, userPane2, &data2);
    ASSERT_TRUE(panel2.Statra());
    ZKIClearAllDrawOps();
    Draw1Control(Control(kStatraUserPaneSignature, kStatraUserPaneID));
    // The first pane's trays and toners, in the first pane's window.
    EXPECT_EQ(4u + 4u, Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).size());
    EXPECT_TRUE(ZKIGetDrawOps(GetWindowPort(window2), ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
    // The second pane has nothing to draw yet.
    ZKIClearAllDrawOps();
    Draw1Control(ZKIFindControl(window2, kStatraUserPaneSignature, kStatraUserPaneID));
    EXPECT_TRUE(ZKIGetDrawOps(GetWindowPort(window2), ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
    EXPECT_TRUE(Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
  }
  DisposeWindow(window2);
}

TEST_F(StatraDrawingTest, NothingIsDrawnWhileAQueryRuns) {
  Build(StatraPPD(), "tovak-slow");
  ZKIClearCommandLog();
  ServerHold session("ATTR_openSession", "tovak-slow");
  panel->Show();
  ASSERT_TRUE(panel->Statra()->QueryRunning());
  ZKIClearAllDrawOps();
  Draw1Control(userPane);  // the system redraws the pane meanwhile
  EXPECT_TRUE(Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
  EXPECT_TRUE(session.Release());
  ASSERT_TRUE(WaitForFetches(1));
  EXPECT_FALSE(Ops(ZKI_FOURCC('f', 'r', 'a', 'm')).empty());
}

namespace {

// The control and every control embedded in it, at any depth.
void Subtree(ControlRef control, std::vector<ControlRef>& out) {
  out.push_back(control);
  UInt16 count = 0;
  CountSubControls(control, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef child = nullptr;
    if (GetIndexedSubControl(control, i, &child) == noErr && child) Subtree(child, out);
  }
}

std::string Signature(OSType signature) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((signature >> shift) & 0xFF);
  return signature < 0x20000000 ? std::to_string(signature) : "'" + text + "'";
}

bool Contains(const Rect& outer, const Rect& inner) {
  return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom &&
         outer.right >= inner.right;
}

}  // namespace

// The nib's place for the address strip is large enough for it: the strip
// is built, with its configure button, inside the pane of the size the
// dialog is told, every control of it inside the strip, and none of them
// overlaps a control of the pane's own; only the panes holding everything
// hold it.
TEST_F(StatraDrawingTest, TheAddressStripFitsThePaneBesideTheOtherControls) {
  Build(StatraPPD(), "tovak-status");
  UI_IPAddressPanel* strip = panel->AddressPanel();
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->isValid());
  EXPECT_TRUE(strip->isVisible());
  ASSERT_TRUE(Control(kConfigureButtonSignature, kIPAddressPanelControlID));
  Rect pane;
  GetControlBounds(userPane, &pane);
  unsigned long width = 0, height = 0;
  ProjectPDE::PaneSize(width, height);
  EXPECT_EQ(static_cast<int>(height), pane.bottom - pane.top);
  EXPECT_EQ(static_cast<int>(width), pane.right - pane.left);

  std::vector<ControlRef> stripControls, all;
  Subtree(strip->getControlRef(), stripControls);
  ControlRef root = nullptr;
  ASSERT_EQ(noErr, GetRootControl(window, &root));
  Subtree(root, all);
  Rect stripExtent;
  GetControlBounds(strip->getControlRef(), &stripExtent);
  Rect stripBounds = stripExtent;
  for (ControlRef c : stripControls) {
    Rect r;
    GetControlBounds(c, &r);
    EXPECT_TRUE(Contains(pane, r)) << ZKIControlText(c);
    // Inside the strip itself: the caption is one line, level with the
    // address.
    EXPECT_TRUE(Contains(stripBounds, r)) << ZKIControlText(c);
    UnionRect(&stripExtent, &r, &stripExtent);
  }
  for (ControlRef other : all) {
    if (std::find(stripControls.begin(), stripControls.end(), other) != stripControls.end()) continue;
    Rect o;
    GetControlBounds(other, &o);
    if (Contains(o, stripExtent)) continue;  // the dialog's pane, the pane's user pane
    ControlID id = {0, 0};
    GetControlID(other, &id);
    for (ControlRef c : stripControls) {
      Rect r, overlap;
      GetControlBounds(c, &r);
      EXPECT_FALSE(SectRect(&r, &o, &overlap))
          << "\"" << ZKIControlText(c) << "\" overlaps " << Signature(id.signature) << " " << id.id;
    }
  }
}

// Every tray the server has and the seven toners are shown inside the pane
// (of the size the dialog is told) and no control shown overlaps another,
// in the normal rows (four and seven trays) and the smaller ones (nine and
// ten), with numeric and with loaded-or-empty levels; each gauge lies in the
// pane too.
TEST_F(StatraDrawingTest, EveryTrayAndTonerIsShownInsideThePaneWithoutOverlaps) {
  struct Case {
    const char* server;
    int trays;
    int toners;
  } cases[] = {{"tovak-status", 4, 4}, {"tovak-seven", 7, 1}, {"tovak-nine", 9, 1}, {"tovak-many", 10, 7}};
  unsigned long width = 0, height = 0;
  ProjectPDE::PaneSize(width, height);
  for (bool binPaperLevel : {false, true}) {
    for (const Case& c : cases) {
      std::string what = std::string(c.server) + (binPaperLevel ? " with bin paper levels" : "");
      Build(StatraPPD(binPaperLevel ? kBinPaperLevel : ""), c.server);
      ShowAndWait();
      ASSERT_EQ(c.trays, panel->Statra()->TrayCount()) << what;
      Rect pane;
      GetControlBounds(userPane, &pane);
      EXPECT_EQ(static_cast<int>(height), pane.bottom - pane.top) << what;

      std::vector<SInt32> shown;
      for (int i = 0; i < kStatraMaxTrays; ++i)
        for (SInt32 id : {130 + i, 150 + i}) {
          EXPECT_EQ(i < c.trays, IsControlVisible(Control(0, id))) << what << " " << id;
          if (i < c.trays) shown.push_back(id);
        }
      for (int i = 0; i < kStatraMaxToners; ++i)
        for (SInt32 id : {200 + i, 500 + i}) {
          EXPECT_EQ(i < c.toners, IsControlVisible(Control(0, id))) << what << " " << id;
          if (i < c.toners) shown.push_back(id);
        }
      for (SInt32 id : shown) EXPECT_TRUE(Contains(pane, Bounds(0, id))) << what << " " << id;
      // A toner's labels lie over the toner area, centred over its bar.
      Rect tonerArea = Bounds(kStatraTonerSignature, kStatraAreaID);
      for (int i = 0; i < c.toners; ++i)
        for (SInt32 id : {200 + i, 500 + i}) {
          Rect label = Bounds(0, id);
          EXPECT_TRUE(Contains(tonerArea, label)) << what << " " << id;
          int barCentre = 2 * (tonerArea.left + 2 + 25 * i) + 15;  // twice the centre
          EXPECT_LE(std::abs(label.left + label.right - barCentre), 2) << what << " " << id;
        }

      // Against every other control shown in the window, but those that
      // hold it (the dialog's pane, the pane's user pane) and the areas the
      // bars and gauges are drawn in, which the labels sit over.
      std::vector<ControlRef> all;
      ControlRef root = nullptr;
      ASSERT_EQ(noErr, GetRootControl(window, &root));
      Subtree(root, all);
      for (SInt32 id : shown) {
        Rect r = Bounds(0, id);
        for (ControlRef other : all) {
          if (other == Control(0, id) || !IsControlVisible(other)) continue;
          Rect o, overlap;
          GetControlBounds(other, &o);
          ControlID oid = {0, 0};
          GetControlID(other, &oid);
          if (Contains(o, r) || oid.signature == kStatraTonerSignature || oid.signature == kStatraTraySignature)
            continue;
          EXPECT_FALSE(SectRect(&r, &o, &overlap)) << what << ": 0 " << id << " overlaps " << Signature(oid.signature)
                                                   << " " << oid.id << " \"" << ZKIControlText(other) << "\"";
        }
      }
      ZKIClearAllDrawOps();
      panel->Statra()->DrawTrays();
      std::vector<ZKIDrawOp> painted = Ops(ZKI_FOURCC('p', 'a', 'i', 'n'));
      EXPECT_FALSE(painted.empty()) << what;
      for (const ZKIDrawOp& op : painted) EXPECT_TRUE(Contains(pane, op.rect)) << what;
      panel.reset();
      data.reset();
    }
  }
}
