// Control helpers: fonts, titles, radio buttons, fitting controls to their
// titles, images of the bundle, progress arrows, sub-control placement, the
// menus filled from PPD popups, and the pane helpers that embed a control
// and watch for help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CString.h"
#include "CarbonCore/Resources.h"
#include "ControlUtils.h"
#include "PDEUtils.h"
#include "PPDMenuUtils.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXScrollPane.h"
#include "PointerList.h"
#include "SubControlPlacement.h"
#include "UI_ChasingArrows.h"
#include "UI_DialogWait.h"
#include "ZKIPPD.h"
#include "support_fixture.h"
#include "ui_fixture.h"

using support_test::Text;
using support_test::UISupportTest;

namespace {

// Returns a newly created UTF-8 CFString that the caller owns; the callers below that keep the
// result themselves CFRelease it once the control or menu has been given the text.
CFStringRef CF(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Starts from an all-zero rect, so a control whose bounds cannot be read compares as "0,0,0,0"
// instead of leaving stack contents in the result.
Rect BoundsOf(ControlRef control) {
  Rect r = {0, 0, 0, 0};
  GetControlBounds(control, &r);
  return r;
}

// Prints a Rect in its own field order (top, left, bottom, right), so a failed EXPECT_EQ on two
// rects shows both as readable text.
std::string RectText(Rect r) {
  return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
         "," + std::to_string(r.right);
}

// Reads back the control's whole font record; it is zero-initialised, so a control with no record
// set reports flags 0 and the tests can check flags exactly.
ControlFontStyleRec FontOf(ControlRef control) {
  ControlFontStyleRec style = {};
  Size actual = 0;
  GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(style), &style,
                 &actual);
  return style;
}

// Each test gets a fresh window after the base fixture's SetUp, and every control made by the
// tests lives in it.
class ControlsTest : public UISupportTest {
 protected:
  void SetUp() override {
    UISupportTest::SetUp();
    window_ = NewWindow();
  }
  // EXPECT rather than ASSERT so the helper can still return a value; on failure it returns null
  // and the caller's own checks fail. The test's reference to the title is released here.
  ControlRef PushButton(const char* title, Rect bounds) {
    ControlRef c = nullptr;
    CFStringRef t = CF(title);
    EXPECT_EQ(CreatePushButtonControl(window_, &bounds, t, &c), noErr);
    CFRelease(t);
    return c;
  }
  WindowRef window_ = nullptr;
};

// ------------------------------------------------------------ fitting texts

namespace {

// Static text keeps its string as control text, not as a title, so the two kinds must be read
// differently; the titles test below checks the same split.
std::string TitleOf(ControlRef control) {
  ControlKind kind = {0, 0};
  GetControlKind(control, &kind);
  return kind.kind == kControlKindStaticText ? ZKIControlText(control) : ZKIControlTitle(control);
}

}  // namespace

// A text too long for where its control shows it is shortened at its end
// with an ellipsis, in the control's own font: what the helper gives fits
// by the toolbox's own measure, and one character more would not.
TEST_F(ControlsTest, TextsAreShortenedToFitWhereTheControlShowsThem) {
  // At 8 pixels a character in the system font the whole name needs 168 pixels, which is the width
  // of the "wide enough" case. It is also 168 plus the check box's 20 for the radio button's 188.
  const char* kName = "Tray 3 (Transparency)";  // 21 characters
  struct Case {
    const char* what;
    OSType kind;
    Rect bounds;
    SInt16 metaFont;  // 0: the system font, 8 pixels a character
    const char* want;
  } cases[] = {
      {"static text, one line", kControlKindStaticText, {0, 0, 14, 110}, 0, "Tray 3 (Tran\u2026"},
      {"static text, small system font", kControlKindStaticText, {0, 0, 14, 110}, kControlFontSmallSystemFont,
       "Tray 3 (Transp\u2026"},
      {"static text, wide enough", kControlKindStaticText, {0, 0, 14, 168}, 0, "Tray 3 (Transparency)"},
      // Two lines hold "Tray 3" and "(Transparency)".
      {"static text, two lines", kControlKindStaticText, {0, 0, 26, 112}, 0, "Tray 3 (Transparency)"},
      {"static text, two short lines", kControlKindStaticText, {0, 0, 26, 80}, 0, "Tray 3 (Transpar\u2026"},
      // 16 pixels for the button's ends, 20 for the check box.
      {"push button", kControlKindPushButton, {0, 0, 20, 120}, 0, "Tray 3 (Tran\u2026"},
      {"check box", kControlKindCheckBox, {0, 0, 20, 120}, 0, "Tray 3 (Tra\u2026"},
      {"radio button", kControlKindRadioButton, {0, 0, 20, 188}, 0, "Tray 3 (Transparency)"},
  };
  // Numbers the controls so that each one made in the loop has its own ID under the 'fitT'
  // signature.
  SInt32 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef control = MakeControl(window_, c.kind, "", c.bounds);
    ASSERT_NE(control, nullptr);
    ControlID id = {ZKI_FOURCC('f', 'i', 't', 'T'), ++n};
    SetControlID(control, &id);
    // The font record is only touched for the small-font case; the other cases measure in the
    // control's default font. Small system font at 7 pixels: "Tray 3 (Transp" is 98 plus 7 for the
    // ellipsis, 105 of 110, and one more character makes 112.
    if (c.metaFont != 0) {
      ControlFontStyleRec style = {};
      style.flags = kControlUseFontMask;
      style.font = c.metaFont;
      SetControlFontStyle(control, &style);
    }
    CFStringRef name = CF(kName);
    // Worked case for one-line static text: "Tray 3 (Tran" is 12 characters, 96 pixels, plus 8 for
    // the ellipsis gives 104 of 110; a 13th character would make 112. The push button has 120 - 16
    // = 104 and keeps the same 12; the check box has 100 and keeps 11.
    ASSERT_EQ(SetControlTextFitting(control, name), noErr);
    EXPECT_EQ(TitleOf(control), c.want);
    // ListedCut reports whether the control's text overruns where it is shown; the
    // one-more-character check below shows it turning true.
    EXPECT_FALSE(ListedCut(window_, control));
    // One character more than what was kept does not fit.
    std::string kept = c.want;
    // Only a shortened result has a next character to add; a name kept whole is skipped.
    if (kept != kName) {
      // The ellipsis U+2026 takes three bytes in UTF-8 and the kept part of this name is ASCII, so
      // this is the count of characters kept. For "Tray 3 (Tran…", 15 bytes, it is 12, and the
      // longer text is "Tray 3 (Trans…".
      size_t at = kept.size() - 3;  // before the ellipsis
      std::string longer = std::string(kName).substr(0, at + 1) + "\u2026";
      CFStringRef more = CF(longer.c_str());
      // Set directly, bypassing the fitting helper, so that ListedCut judges the overlong text
      // exactly as given.
      ControlUtils::SetControlTitle(control, more);
      CFRelease(more);
      EXPECT_TRUE(ListedCut(window_, control)) << longer;
    }
    CFRelease(name);
  }
  // A null control is rejected with paramErr before any measuring.
  EXPECT_EQ(SetControlTextFitting(nullptr, CFSTR("x")), paramErr);
  // The width is passed explicitly here; the control only supplies the font. "Tran" is 32 pixels
  // plus 8 for the ellipsis, exactly 40. The result is a new string and is released.
  CFStringRef shortened = CreateTextFittingWidth(PushButton("", {0, 0, 20, 50}), CFSTR("Transparency"), 40);
  EXPECT_EQ(Text(shortened), "Tran\u2026");
  CFRelease(shortened);
}

// A name is shortened between characters as a reader sees them, never
// inside a surrogate pair nor before a mark that belongs to the character
// before it, and measured as drawn: a combining mark has no width, a
// Japanese character or an emoji an em (13 pixels in the system font).
TEST_F(ControlsTest, ShorteningCutsOnlyBetweenWholeCharacters) {
  // Widths used below: Latin letters and the blank 8, the ellipsis 8, an em 13, a combining mark
  // 0. For example the Japanese case keeps four characters, 52 + 8 = 60.
  struct Case {
    const char* what;
    const char* text;
    SInt16 width;
    const char* want;
  } cases[] = {
      // "ab", the emoji and the ellipsis are 37 pixels; at 36 a cut inside
      // the pair would leave its first half.
      {"surrogate pair, room for it", "ab\U0001F600cd", 37, "ab\U0001F600\u2026"},
      {"surrogate pair, no room for it", "ab\U0001F600cd", 36, "ab\u2026"},
      // U+FE0F makes the heart an emoji, 13 pixels where the heart alone is
      // 8: a cut before it would fit 36 pixels.
      {"before a variation selector", "I \u2764\uFE0F Paris", 36, "I\u2026"},
      // The acute of a decomposed "Café" stays with its letter.
      {"before a combining acute", "Cafe\u0301 au lait", 40, "Cafe\u0301\u2026"},
      {"a Japanese name", "\u6599\u91D1\u8868\u793A\u30D7\u30EA\u30F3\u30BF", 60,
       "\u6599\u91D1\u8868\u793A\u2026"},
  };
  // One button serves every case, since only its font matters to the measure and each case gives
  // its own width.
  ControlRef button = PushButton("", {0, 0, 20, 120});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFStringRef text = CF(c.text);
    CFStringRef shortened = CreateTextFittingWidth(button, text, c.width);
    EXPECT_EQ(Text(shortened), c.want);
    // Checked again with an independent measure, so a result that merely matches the expected text
    // but overruns the width would still fail.
    EXPECT_LE(ControlTextWidth(button, shortened), c.width);
    CFRelease(shortened);
    CFRelease(text);
  }
}

// A popup's title gives way first: it is shortened so that the widest item
// shows whole; when even no title would let it, the title keeps a third of
// the popup and the item is shortened where it is drawn. A title area of
// fixed width takes the title shortened to it.
TEST_F(ControlsTest, APopupsTitleIsShortenedSoThatItsItemShows) {
  // Builds a popup of the given width and title-area width with one menu item per string, its
  // maximum set to the item count and item 1 chosen, so the widest item can be measured.
  auto popup = [&](SInt16 width, SInt16 titleArea, std::vector<const char*> items) {
    Rect r = {0, 0, 20, width};
    ControlRef c = nullptr;
    CreatePopupButtonControl(window_, &r, CFSTR(""), -12345, false, titleArea, 0, 0, &c);
    for (const char* item : items) {
      CFStringRef t = CF(item);
      AppendMenuItemTextWithCFString(GetControlPopupMenuHandle(c), t, 0, 0, nullptr);
      CFRelease(t);
    }
    SetControl32BitMaximum(c, (SInt32)items.size());
    SetControl32BitValue(c, 1);
    // Static so that IDs keep counting across every call of the lambda and no two popups share
    // one.
    static SInt32 n = 0;
    ControlID id = {ZKI_FOURCC('f', 'i', 't', 'P'), ++n};
    SetControlID(c, &id);
    return c;
  };
  struct Case {
    const char* what;
    SInt16 width, titleArea;
    std::vector<const char*> items;
    const char* title;
    const char* want;
  } cases[] = {
      // "Brightness: " 96 + 6, "Lighter" 56 + 28: 186 pixels.
      {"room for both", 186, 0, {"Normal", "Lighter"}, "Brightness: ", "Brightness: "},
      // 60 pixels left for the title: six characters and the ellipsis.
      {"the widest item shows whole", 150, 0, {"Normal", "Lighter"}, "Brightness: ", "Bright\u2026"},
      // 300 pixels: a third, 100, holds eleven characters and the ellipsis
      // (the blank before it dropped); a shorter title stays whole.
      {"an item too wide for any title", 300, 0, {"Normal as the maker translates it at length"},
       "Brightness of the printed image: ", "Brightness\u2026"},
      {"a short title beside an item too wide", 300, 0, {"Normal as the maker translates it at length"},
       "Brightness: ", "Brightness: "},
      {"a title area of 56 pixels", 300, 56, {"Normal"}, "Brightness: ", "Bright\u2026"},
  };
  // Worked case for "the widest item shows whole": 150 less 84 for "Lighter" and its arrow leaves
  // 66, less the 6-pixel gap, 60. "Bright" is 48 plus 8 for the ellipsis, 56, and a seventh
  // character would make 64.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef control = popup(c.width, c.titleArea, c.items);
    CFStringRef title = CF(c.title);
    // The fixed title area, when nonzero, is passed to the fitter as well, so in the last case the
    // title is cut to 56 pixels: "Bright" is 48 plus 8 for the ellipsis.
    ASSERT_EQ(SetPopupTitleFitting(control, title, c.titleArea), noErr);
    CFRelease(title);
    EXPECT_EQ(ZKIControlTitle(control), c.want);
    EXPECT_FALSE(ListedCut(window_, control));
  }
  // Called with two arguments, so the title-area width has a default. A null control still gives
  // paramErr.
  EXPECT_EQ(SetPopupTitleFitting(nullptr, CFSTR("x")), paramErr);
}

// A progress caption longer than its place ends with an ellipsis.
TEST_F(ControlsTest, ChasingArrowsShortenACaptionLongerThanItsPlace) {
  // The strip is 100 wide; the arrows take its rightmost 16 pixels (see the layout test below),
  // leaving 84 for the caption. At 6 pixels a character, "Connecting to" is 78 plus 6 for the
  // ellipsis.
  UI_ChasingArrows arrows(window_, Rect{10, 10, 26, 110}, true, nullptr, true, CFSTR("Connecting to the server..."));
  ControlRef caption = arrows.getCaptionControl();
  ASSERT_NE(caption, nullptr);
  // 84 pixels in size 10 (6 a character): thirteen characters and the
  // ellipsis.
  EXPECT_EQ(ZKIControlText(caption), "Connecting to\u2026");
  // "Cleaning up..." is 14 characters, exactly 84 pixels, so it stays whole: the caption is fitted
  // again on every setCaption, not only when the arrows are made.
  arrows.setCaption(CFSTR("Cleaning up..."), true);
  EXPECT_EQ(ZKIControlText(caption), "Cleaning up...");
}

// ------------------------------------------------------------ sizing

// System font: 8 pixels a character; small system font (size 11): 7. The
// size alone chooses the font a title is measured in.
TEST_F(ControlsTest, SizeControlFitsEachKindToItsTitle) {
  // Worked case for check boxes: "Use two-way" is 11 characters, 88 pixels in the system font plus
  // 20 for the box gives 108. Growing right that puts the right edge at 208; growing left it puts
  // the left edge at 400 - 108 = 292. In size 11 it is 77 + 20 = 97, so the right edge lands at
  // 197.
  struct Case {
    const char* what;
    OSType kind;
    std::string title;
    SInt16 font;  // of the control's font record; 0: none set
    SInt16 size;  // 0: none set
    bool growRight;
    Rect before;
    Rect after;
  };
  const std::string need260(29, 'x');  // 232 + 28
  const std::vector<Case> cases = {
      {"push button that fits", kControlKindPushButton, "OK", 0, 0, true, {10, 100, 30, 160},
       {10, 100, 30, 160}},
      {"push button needing 260, right", kControlKindPushButton, need260, 0, 0, true,
       {10, 100, 30, 160}, {10, 100, 30, 328}},
      {"push button needing 108, left", kControlKindPushButton, "Abandon me", 0, 0, false,
       {10, 100, 30, 160}, {10, 24, 30, 160}},
      {"push button in size 11", kControlKindPushButton, "Abandon me", 0, 11, true,
       {10, 100, 30, 160}, {10, 100, 30, 226}},
      {"push button in the small font, no size", kControlKindPushButton, "Abandon me",
       kControlFontSmallSystemFont, 0, true, {10, 100, 30, 160}, {10, 100, 30, 236}},
      {"push button in the small bold font, size 13", kControlKindPushButton, "Abandon me",
       kControlFontSmallBoldSystemFont, 13, true, {10, 100, 30, 160}, {10, 100, 30, 236}},
      {"check box in size 11", kControlKindCheckBox, "Use two-way", 0, 11, true, {10, 100, 30, 400},
       {10, 100, 30, 197}},
      {"check box, right", kControlKindCheckBox, "Use two-way", 0, 0, true, {10, 100, 30, 400},
       {10, 100, 30, 208}},
      {"check box, left", kControlKindCheckBox, "Use two-way", 0, 0, false, {10, 100, 30, 400},
       {10, 292, 30, 400}},
      {"static text", kControlKindStaticText, "Address", 0, 0, false, {10, 100, 26, 400},
       {10, 100, 26, 184}},
      {"user pane (left alone)", kControlKindUserPane, "", 0, 0, true, {10, 100, 30, 160},
       {10, 100, 30, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRef control = nullptr;
    CFStringRef title = CF(c.title.c_str());
    switch (c.kind) {
      case kControlKindPushButton:
        CreatePushButtonControl(window_, &c.before, title, &control);
        break;
      case kControlKindCheckBox:
        CreateCheckBoxControl(window_, &c.before, title, 0, true, &control);
        break;
      case kControlKindStaticText:
        CreateStaticTextControl(window_, &c.before, title, nullptr, &control);
        break;
      default:
        CreateUserPaneControl(window_, &c.before, 0, &control);
    }
    CFRelease(title);
    ASSERT_NE(control, nullptr);
    // Flags are set only for the values a case gives, so a font without a size leaves the size
    // unflagged and the helper must pick it from what is there.
    if (c.font != 0 || c.size != 0) {
      ControlFontStyleRec style = {};
      style.flags = (c.font != 0 ? kControlUseFontMask : 0) | (c.size != 0 ? kControlUseSizeMask : 0);
      style.font = c.font;
      style.size = c.size;
      ASSERT_EQ(SetControlFontStyle(control, &style), noErr);
    }
    // growRight picks which edge moves: the right edge when true and the left edge when false, the
    // other staying put, as the expected rects show. A user pane has no title and keeps its
    // bounds.
    ControlUtils::SizeControl(control, window_, c.growRight);
    EXPECT_EQ(RectText(BoundsOf(control)), RectText(c.after));
  }
}

TEST_F(ControlsTest, PopupsTakeTheirMenuWidthPlus24UpTo190) {
  struct Case {
    SInt16 menuWidth;
    SInt16 right;
  };
  // Control 100..250 (150 wide).
  for (const Case& c : {Case{300, 290}, Case{100, 224}, Case{150, 250}}) {
    SCOPED_TRACE(c.menuWidth);
    Rect bounds = {10, 100, 30, 250};
    ControlRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(window_, &bounds, nullptr, -12345, false, 0, 0, 0, &popup),
              noErr);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    AppendMenuItemTextWithCFString(menu, CFSTR("A4"), 0, 0, nullptr);
    SetMenuWidth(menu, c.menuWidth);
    // The left edge stays at 100 in every case even though false is passed.
    ControlUtils::SizeControl(popup, window_, false);  // popups always grow right
    EXPECT_EQ(RectText(BoundsOf(popup)), RectText({10, 100, 30, c.right}));
  }
}

// ------------------------------------------------------ fonts and titles

TEST_F(ControlsTest, FontHelpersReplaceOrKeepTheRecordFlags) {
  ControlRef text = nullptr;
  Rect bounds = {10, 10, 26, 200};
  ControlFontStyleRec style = {};
  // The static text starts with font, size and face all flagged, so the test can see which flags a
  // helper drops and which it keeps.
  style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
  style.font = 3;
  style.size = 13;
  style.style = bold;
  ASSERT_EQ(CreateStaticTextControl(window_, &bounds, CFSTR("Caption"), &style, &text), noErr);

  // ControlUtils replaces the flags by those of the given values...
  EXPECT_EQ(ControlUtils::setControlFontInfo(text, -1, -1, -1, -1), noErr);
  EXPECT_EQ(FontOf(text).flags, 0);
  // The arguments run font, size, face, justification here; the face is not given, so its flag
  // stays off while the three given values each get theirs.
  EXPECT_EQ(ControlUtils::setControlFontInfo(text, 4, 12, -1, 1), noErr);
  EXPECT_EQ(FontOf(text).flags, kControlUseFontMask | kControlUseSizeMask | kControlUseJustMask);
  EXPECT_EQ(FontOf(text).font, 4);
  EXPECT_EQ(FontOf(text).size, 12);
  EXPECT_EQ(FontOf(text).just, 1);

  // ...the dialog's setFontInfo adds to them.
  UI_DialogWait dialog(nullptr);
  // The dialog helper takes font, size and face only. Giving just the face sets its flag and keeps
  // the size and justification flags from before.
  EXPECT_EQ(dialog.setFontInfo(text, -1, -1, italic), noErr);
  EXPECT_EQ(FontOf(text).flags,
            kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask);
  EXPECT_EQ(FontOf(text).style, italic);
  EXPECT_EQ(FontOf(text).size, 12);

  // A null control is rejected with paramErr by both helpers.
  EXPECT_EQ(ControlUtils::setControlFontInfo(nullptr, 1, 1, 1, 1), paramErr);
  EXPECT_EQ(dialog.setFontInfo(nullptr, 1, 1, 1), paramErr);
}

TEST_F(ControlsTest, TitlesGoToTheTextOfStaticTextAndToTheTitleOfOthers) {
  ControlRef text = nullptr, button = PushButton("Old", {40, 10, 60, 100});
  Rect bounds = {10, 10, 26, 200};
  ASSERT_EQ(CreateStaticTextControl(window_, &bounds, CFSTR("Old"), nullptr, &text), noErr);

  // The same call lands in the control text for static text and in the title for a button, as read
  // back through the two different accessors.
  EXPECT_EQ(ControlUtils::SetControlTitle(text, CFSTR("Printer address")), noErr);
  EXPECT_EQ(ZKIControlText(text), "Printer address");
  EXPECT_EQ(ControlUtils::SetControlTitle(button, "Configure"), noErr);
  EXPECT_EQ(ZKIControlTitle(button), "Configure");
  // Both a null control and a null C string give paramErr.
  EXPECT_EQ(ControlUtils::SetControlTitle(nullptr, "x"), paramErr);
  EXPECT_EQ(ControlUtils::SetControlTitle(button, static_cast<char const*>(nullptr)), paramErr);
}

// A pane holding a group holding a button; a second button with the same id
// lies outside the pane.
TEST_F(ControlsTest, FindControlInsideSearchesTheContainerAndWhatItEmbeds) {
  // A single signature is shared by every control in the test, so only the numeric ID and the
  // embedding decide what is found.
  const OSType kSignature = ZKI_FOURCC('F', 'i', 'n', 'd');
  auto name = [](ControlRef control, SInt32 id) {
    ControlID controlID = {kSignature, id};
    SetControlID(control, &controlID);
  };
  ControlRef pane = nullptr, group = nullptr;
  Rect paneBounds = {10, 10, 200, 300}, groupBounds = {20, 20, 100, 200};
  ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane), noErr);
  ASSERT_EQ(CreateUserPaneControl(window_, &groupBounds, kControlSupportsEmbedding, &group), noErr);
  ASSERT_EQ(EmbedControl(group, pane), noErr);
  ControlRef inner = PushButton("Inner", {30, 30, 50, 100});
  ASSERT_EQ(EmbedControl(inner, group), noErr);
  ControlRef outside = PushButton("Outside", {250, 10, 270, 100});
  // IDs are given after embedding. "outside" shares ID 3 with "inner" but is not embedded in the
  // pane, so a search of the pane must not return it.
  name(pane, 1);
  name(group, 2);
  name(inner, 3);
  name(outside, 3);

  // The search looks at the container itself first and then descends more than one level: the pane
  // is found by its own ID and the button two levels down.
  EXPECT_EQ(FindControlInside(pane, kSignature, 1), pane);
  EXPECT_EQ(FindControlInside(pane, kSignature, 2), group);
  EXPECT_EQ(FindControlInside(pane, kSignature, 3), inner);
  // The search only goes down. The group does not find the pane that holds it, and a signature
  // that differs finds nothing even though the ID matches.
  EXPECT_EQ(FindControlInside(group, kSignature, 1), nullptr);
  EXPECT_EQ(FindControlInside(pane, ZKI_FOURCC('O', 't', 'h', 'r'), 3), nullptr);
  EXPECT_EQ(FindControlInside(nullptr, kSignature, 3), nullptr);
}

// The three buttons are embedded in the group in order, so index 1 is the top button.
TEST_F(ControlsTest, RadioButtonHelpersActOnTheIndexedButtonOfTheGroup) {
  Rect bounds = {10, 10, 80, 200};
  ControlRef group = nullptr;
  ASSERT_EQ(CreateRadioGroupControl(window_, &bounds, &group), noErr);
  std::vector<ControlRef> buttons;
  for (SInt16 i = 0; i < 3; ++i) {
    Rect r = {static_cast<SInt16>(10 + 20 * i), 10, static_cast<SInt16>(28 + 20 * i), 200};
    ControlRef button = nullptr;
    ASSERT_EQ(CreateRadioButtonControl(window_, &r, CFSTR("Choice"), 0, true, &button), noErr);
    ASSERT_EQ(EmbedControl(button, group), noErr);
    buttons.push_back(button);
  }
  // Indexes are one-based: index 2 is buttons[1], and the other buttons keep their titles.
  EXPECT_EQ(ControlUtils::SetRadioButtonText(group, 2, "Expert"), noErr);
  EXPECT_EQ(ZKIControlTitle(buttons[1]), "Expert");
  EXPECT_EQ(ZKIControlTitle(buttons[0]), "Choice");
  // The window is shown first, so that the visibility checks reflect the helper's hide and show
  // rather than a hidden window.
  ShowWindow(window_);
  EXPECT_EQ(ControlUtils::HideRadioButton(group, 3), noErr);
  EXPECT_FALSE(IsControlVisible(buttons[2]));
  EXPECT_TRUE(IsControlVisible(buttons[1]));
  EXPECT_EQ(ControlUtils::ShowRadioButton(group, 3), noErr);
  EXPECT_TRUE(IsControlVisible(buttons[2]));
  // Index 4 is past the three buttons and fails, as does a null group.
  EXPECT_NE(ControlUtils::HideRadioButton(group, 4), noErr);
  EXPECT_NE(ControlUtils::SetRadioButtonText(nullptr, 1, "x"), noErr);
}

// ------------------------------------------------------ bundle images

TEST_F(ControlsTest, ResourcesFolderIsCutFromTheExecutablePathAtItsMacOSFolder) {
  char buffer[kResourceURLBufferSize];
  // The running bundle's own folder ends in its Resources folder with a trailing slash.
  ASSERT_TRUE(ControlUtils::GetResourceURL(buffer));
  const std::string tail = "SupportPane.plugin/Contents/Resources/";
  std::string got = buffer;
  ASSERT_GE(got.size(), tail.size());
  EXPECT_EQ(got.substr(got.size() - tail.size()), tail);

  struct Case {
    std::string path;
    bool ok;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"/Library/Printers/P.plugin/Contents/MacOS/P", true, "/Library/Printers/P.plugin/Contents/Resources/"},
      {"/home/MacOSX/P.plugin/Contents/MacOS/P", true, "/home/MacOSX/P.plugin/Contents/Resources/"},
      {"/opt/MacOS/P.plugin/Contents/MacOS/P", true, "/opt/MacOS/P.plugin/Contents/Resources/"},
      {"/usr/lib/zki/libpane.so", false, ""},  // no "/MacOS": used to run off the path
      {"/srv/MacOSX/pane", false, ""},
      {"/" + std::string(1100, 'a') + "/Contents/MacOS/P", false, ""},  // does not fit
  };
  // The buffer is filled with 'z' before every call, so a failed call has to write an empty string
  // and cannot leave stale bytes behind. The folder is cut at the MacOS folder that holds the
  // executable, not at an earlier folder of that name nor at one that only begins with "MacOS".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 60));
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(ControlUtils::ResourcesFolderFromExecutable(c.path.c_str(), buffer), c.ok);
    EXPECT_EQ(std::string(buffer), c.folder);
  }

  // With the bundle reset there is no executable path to work from; the call fails and still
  // empties the buffer.
  PDEBundle::Reset();
  buffer[0] = 'z';
  EXPECT_FALSE(ControlUtils::GetResourceURL(buffer));
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ControlsTest, DrawPNGErasesTheControlAndDrawsTheImageIntoItsBounds) {
  Rect bounds = {10, 20, 42, 52};
  ControlRef icon = nullptr;
  ASSERT_EQ(CreateUserPaneControl(window_, &bounds, 0, &icon), noErr);
  CGrafPtr port = GetWindowPort(window_);
  // Clears the recorded drawing of the port so that only what this test draws is counted.
  ZKIClearDrawOps(port);

  // A missing image returns fnfErr before anything is drawn, not even the erase.
  EXPECT_EQ(ControlUtils::DrawPNG(port, icon, "Missing.png"), fnfErr);
  EXPECT_TRUE(ZKIGetDrawOps(port).empty());

  // A found image gives exactly two operations, in order: an erase of the control's bounds, then
  // the image drawn into those same bounds, named by its file.
  EXPECT_EQ(ControlUtils::DrawPNG(port, icon, "Status1.png"), noErr);
  std::vector<ZKIDrawOp> ops = ZKIGetDrawOps(port);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, ZKI_FOURCC('e', 'r', 'a', 's'));
  EXPECT_EQ(RectText(ops[0].rect), RectText(bounds));
  EXPECT_EQ(ops[1].kind, ZKI_FOURCC('i', 'm', 'a', 'g'));
  EXPECT_EQ(RectText(ops[1].rect), RectText(bounds));
  EXPECT_NE(ops[1].text.find("Status1.png"), std::string::npos);

  CFURLRef url = CFURLCreateWithFileSystemPath(
      nullptr, CFSTR(ZKI_TEST_DATA_DIR "/UI/data/support/SupportPane.plugin/Contents/Info.plist"),
      kCFURLPOSIXPathStyle, false);
  // A file that is not a PNG yields no image ref instead of an error code.
  EXPECT_EQ(ControlUtils::LoadAnImageRef(url), nullptr);  // not a PNG
  CFRelease(url);
  EXPECT_EQ(ControlUtils::DrawPNG(port, nullptr, "Status1.png"), paramErr);
}

TEST_F(ControlsTest, DrawResourcePictureDrawsThePictureInTheControlBounds) {
  // The resource file is opened first so the picture can be looked up by ID; it is closed at the
  // end so later tests do not see it.
  std::string file = support_test::BundlePath() + "/Contents/Resources/SupportPane.rsrc";
  SInt16 refNum = ZKIOpenResFileAtPath(file.c_str());
  ASSERT_GT(refNum, 0);
  Rect bounds = {30, 40, 94, 104};
  ControlRef picture = nullptr;
  ASSERT_EQ(CreateUserPaneControl(window_, &bounds, 0, &picture), noErr);
  CGrafPtr port = GetWindowPort(window_);
  ZKIClearDrawOps(port);
  // A picture ID absent from the file gives resNotFound. Only the draw of 128 is then recorded,
  // once, at the control's bounds.
  EXPECT_EQ(ControlUtils::DrawResourcePicture(picture, 129), resNotFound);
  EXPECT_EQ(ControlUtils::DrawResourcePicture(picture, 128), noErr);
  std::vector<ZKIDrawOp> ops = ZKIGetDrawOps(port, ZKI_FOURCC('p', 'i', 'c', 't'));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(RectText(ops[0].rect), RectText(bounds));
  EXPECT_EQ(ops[0].mode, 128);
  EXPECT_EQ(ControlUtils::DrawResourcePicture(nullptr, 128), paramErr);
  CloseResFile(refNum);
}

// ------------------------------------------------------ chasing arrows

TEST_F(ControlsTest, ChasingArrowsLayOutArrowsAndCaptionInA16PixelStrip) {
  // The pane embeds controls, so the arrows and caption can be made inside it. The third
  // constructor argument is false here, so the arrows start hidden.
  Rect paneBounds = {50, 10, 90, 310};
  ControlRef pane = nullptr;
  ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane), noErr);
  ShowWindow(window_);

  auto arrows = std::make_unique<UI_ChasingArrows>(window_, Rect{50, 10, 90, 310}, false, pane,
                                                   true, CFSTR("Connecting"));
  ControlRef spinner = arrows->getArrowsControl();
  ControlRef caption = arrows->getCaptionControl();
  ASSERT_NE(spinner, nullptr);
  ASSERT_NE(caption, nullptr);
  // Both controls share the top 16-pixel strip of the 300-wide rect: the arrows take a 16-by-16
  // square at the right, 294 to 310, and the caption fills the rest, 10 to 294.
  EXPECT_EQ(RectText(BoundsOf(spinner)), "50,294,66,310");
  EXPECT_EQ(RectText(BoundsOf(caption)), "50,10,66,294");
  ControlRef super = nullptr;
  GetSuperControl(spinner, &super);
  EXPECT_EQ(super, pane);
  GetSuperControl(caption, &super);
  EXPECT_EQ(super, pane);
  EXPECT_EQ(ZKIControlText(caption), "Connecting");
  EXPECT_EQ(FontOf(caption).size, 10);
  EXPECT_FALSE(IsControlVisible(spinner));

  arrows->show();
  EXPECT_TRUE(IsControlVisible(spinner));
  EXPECT_TRUE(IsControlVisible(caption));
  // A null caption empties the text; with false as the second argument the text is still replaced.
  arrows->setCaption(nullptr, true);
  EXPECT_EQ(ZKIControlText(caption), "");
  arrows->setCaption(CFSTR("Getting features..."), false);
  EXPECT_EQ(ZKIControlText(caption), "Getting features...");
  arrows->hide();
  EXPECT_FALSE(IsControlVisible(caption));

  // Destroying the object disposes of both controls it made.
  arrows.reset();
  EXPECT_FALSE(ZKIIsValidControl(spinner));
  EXPECT_FALSE(ZKIIsValidControl(caption));

  // Without a caption the arrows span the whole width of the strip, and passing true shows them at
  // once.
  UI_ChasingArrows bare(window_, Rect{100, 10, 130, 310}, true, nullptr, false, nullptr);
  EXPECT_EQ(bare.getCaptionControl(), nullptr);
  EXPECT_EQ(RectText(BoundsOf(bare.getArrowsControl())), "100,10,116,310");
  EXPECT_TRUE(IsControlVisible(bare.getArrowsControl()));
}

TEST_F(ControlsTest, ChasingArrowsThatMadeNoControlsDoNothingSafely) {
  // 15 pixels tall: nothing is made; every operation must cope.
  UI_ChasingArrows low(window_, Rect{50, 10, 65, 310}, true, nullptr, true, CFSTR("x"));
  EXPECT_EQ(low.getArrowsControl(), nullptr);
  EXPECT_EQ(low.getCaptionControl(), nullptr);
  low.show();
  low.setCaption(CFSTR("Connecting"), true);
  low.hide();
  // No window at all: the controls cannot be made either.
  UI_ChasingArrows orphan(nullptr, Rect{0, 0, 20, 100}, true, nullptr, false, nullptr);
  EXPECT_EQ(orphan.getArrowsControl(), nullptr);
  orphan.show();
}

// ------------------------------------------------- sub-control placement

TEST_F(ControlsTest, AdjustSubControlCentresTheNibAreaInALargerPaneOnly) {
  struct Case {
    const char* what;
    Rect source;
    Rect destination;
    SInt16 dh;
    SInt16 dv;
  };
  // Offset = destination top-left plus half of any extra width and height, truncated. For "40
  // wider, 11 taller": 565 - 525 = 40 gives 20 + 20 = 40 across, and 111 - 100 = 11 gives 10 + 5 =
  // 15 down. A destination smaller than the source adds nothing.
  const std::vector<Case> cases = {
      {"same size", {0, 0, 100, 525}, {10, 20, 110, 545}, 20, 10},
      {"40 wider, 11 taller", {0, 0, 100, 525}, {10, 20, 121, 585}, 40, 15},
      {"odd margins truncate", {0, 0, 100, 525}, {10, 20, 113, 548}, 21, 11},
      {"smaller: no negative margin", {0, 0, 100, 525}, {10, 20, 60, 300}, 20, 10},
      {"margin past 16 bits counts as negative", {0, 32767, 0, -32768}, {0, -32768, 0, 32767},
       -32768, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Point offset = SubControlPlacement::SubControlOffset(c.source, c.destination);
    EXPECT_EQ(offset.h, c.dh);
    EXPECT_EQ(offset.v, c.dv);
  }

  ControlRef control = PushButton("Front", {5, 6, 25, 56});
  Rect source = {0, 0, 100, 525}, destination = {10, 20, 121, 585};
  // AdjustSubControl moves the control by that offset: the button at 5,6,25,56 moved by 40 across
  // and 15 down gives 20,46,40,96. A null control gives errInvalidControl.
  EXPECT_EQ(SubControlPlacement::AdjustSubControl(source, destination, control), noErr);
  EXPECT_EQ(RectText(BoundsOf(control)), "20,46,40,96");
  EXPECT_EQ(SubControlPlacement::AdjustSubControl(source, destination, nullptr),
            errInvalidControl);
}

// ------------------------------------------------------------ menus

_PopupItem* Option(const char* keyword, const char* name) {
  // Builds one popup option with a keyword and a display name; a null name leaves the option
  // unnamed, which the menu tests below use as the failing item.
  _PopupItem* item = new _PopupItem;
  item->keyword = new CString(keyword);
  item->SetName(name ? CF(name) : nullptr);
  return item;
}

std::unique_ptr<PPDXPopupControl> Popup(std::vector<std::pair<const char*, const char*>> options) {
  // The option flags list is left empty; only the items matter to the menu helpers.
  PointerList flags, items;
  for (const auto& o : options) items.PushBack(Option(o.first, o.second));
  return std::make_unique<PPDXPopupControl>("*MediaType", CFSTR("Media Type"), flags, true, false,
                                            items, nullptr);
}

// Menu items are numbered from one, so the loop runs 1 to the count inclusive; each copied text is
// released after it is read.
std::vector<std::string> Items(MenuRef menu) {
  std::vector<std::string> out;
  for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, i, &text);
    out.push_back(Text(text));
    if (text != nullptr) CFRelease(text);
  }
  return out;
}

MenuRef MenuWith(std::vector<const char*> items) {
  MenuRef menu = nullptr;
  // Menu ID 1 for every test menu; the menus are disposed by the test that made them.
  CreateNewMenu(1, 0, &menu);
  for (const char* item : items) {
    CFStringRef t = CF(item);
    AppendMenuItemTextWithCFString(menu, t, 0, 0, nullptr);
    CFRelease(t);
  }
  return menu;
}

TEST_F(ControlsTest, EmbedControlCentresTheControlInItsParent) {
  struct Case {
    const char* what;
    SInt16 top, left, height, width;  // where the control starts
    Rect after;
  };
  // The parent: 100 high, 500 wide at 10, 10.
  const Case cases[] = {
      {"smaller", 0, 0, 20, 100, {50, 210, 70, 310}},
      {"odd room truncates", 300, 300, 21, 101, {49, 209, 70, 310}},
      {"larger", 0, 0, 200, 600, {-40, -40, 160, 560}},
  };
  // A fresh parent is made in every case so the cases do not pile controls into one pane.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rect paneBounds = {10, 10, 110, 510};
    ControlRef pane = nullptr, control = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane), noErr);
    Rect bounds = {c.top, c.left, static_cast<SInt16>(c.top + c.height), static_cast<SInt16>(c.left + c.width)};
    ASSERT_EQ(CreateUserPaneControl(window_, &bounds, 0, &control), noErr);
    // The control is centred in the parent whatever its starting place, with halves truncated. For
    // "smaller": top 10 + (100 - 20) / 2 = 50, left 10 + (500 - 100) / 2 = 210. For "odd room": 79
    // / 2 = 39 and 399 / 2 = 199 give 49 and 209. A larger control gets negative room: (100 - 200)
    // / 2 = -50 gives top -40.
    EXPECT_EQ(MyEmbedControl(pane, control), noErr);
    EXPECT_EQ(RectText(BoundsOf(control)), RectText(c.after));
    ControlRef super = nullptr;
    GetSuperControl(control, &super);
    EXPECT_EQ(super, pane);
  }
  // A parent that embeds nothing: the control stays as and where it was.
  Rect plain = {10, 10, 110, 510}, small = {0, 0, 20, 100};
  ControlRef notAnEmbedder = nullptr, control = nullptr;
  CreateUserPaneControl(window_, &plain, 0, &notAnEmbedder);
  CreateUserPaneControl(window_, &small, 0, &control);
  // Embedding into a parent that does not support it fails without moving the control; a null
  // parent gives paramErr.
  EXPECT_NE(MyEmbedControl(notAnEmbedder, control), noErr);
  EXPECT_EQ(RectText(BoundsOf(control)), "0,0,20,100");
  EXPECT_EQ(MyEmbedControl(nullptr, control), paramErr);
}

// Counts every command it sees and returns eventNotHandledErr, so it never stops the event from
// going on to other handlers.
OSStatus CountCommand(EventHandlerCallRef, EventRef, void* count) {
  ++*static_cast<int*>(count);
  return eventNotHandledErr;
}

// The help handler handles nothing: the window's other handlers still get
// the command. With "PDEDebug" set it tells of the help command.
TEST_F(ControlsTest, HelpHandlerLetsCommandsThroughAndTellsOfHelpOnlyWhenAsked) {
  int seen = 0;
  const EventTypeSpec commands[] = {{kEventClassCommand, kEventCommandProcess}};
  // The counter is installed before the help handler, so the help handler runs first and the
  // counter only sees commands that the help handler lets through.
  ASSERT_EQ(InstallWindowEventHandler(window_, NewEventHandlerUPP(CountCommand), 1, commands, &seen, nullptr),
            noErr);
  EventHandlerRef handler = nullptr;
  EventHandlerUPP upp = nullptr;
  ASSERT_EQ(MyInstallHelpEventHandler(window_, &handler, &upp), noErr);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(upp, nullptr);

  // Sends a process-command event to the window and returns whatever was written to stderr while
  // it was handled; every send must come back unhandled.
  auto send = [&](UInt32 commandID) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &event);
    HICommand command = {0, commandID, {nullptr, 0}};
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(command), &command);
    testing::internal::CaptureStderr();
    OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window_));
    ReleaseEvent(event);
    EXPECT_EQ(status, eventNotHandledErr);
    return testing::internal::GetCapturedStderr();
  };
  // Without PDEDebug the help command passes silently. With it set only the help command is
  // reported; an OK command still prints nothing. All three sends reach the counter.
  unsetenv("PDEDebug");
  EXPECT_EQ(send(kPDEHelpCommand), "");
  setenv("PDEDebug", "1", 1);
  EXPECT_EQ(send(kPDEHelpCommand), "MyHelpEventHandler: help command (-9874)\n");
  EXPECT_EQ(send(kHICommandOK), "");
  EXPECT_EQ(seen, 3);

  // Removing the handler also clears both the caller's handler and its UPP, and a fourth help
  // command reaches the counter with nothing printed.
  MyRemoveHelpEventHandler(&handler, &upp);
  EXPECT_EQ(handler, nullptr);
  EXPECT_EQ(upp, nullptr);
  EXPECT_EQ(send(kPDEHelpCommand), "");
  EXPECT_EQ(seen, 4);
  unsetenv("PDEDebug");
  // A null window gives paramErr.
  EXPECT_EQ(MyInstallHelpEventHandler(nullptr, &handler, &upp), paramErr);
}

TEST_F(ControlsTest, SetupMenuFromPPDControlRetitlesThenAppendsAndKeepsExtraItems) {
  auto popup = Popup({{"Plain", "Plain Paper"}, {"Glossy", "Glossy Paper"}});
  MenuRef longer = MenuWith({"a", "b", "c"});
  // The popup's two names replace the menu's first items in place. A menu that is longer keeps its
  // extra item "c" after them, and a shorter one gets the missing items appended.
  EXPECT_TRUE(SetupMenuFromPPDControl(*popup, longer));
  EXPECT_EQ(Items(longer), (std::vector<std::string>{"Plain Paper", "Glossy Paper", "c"}));

  MenuRef shorter = MenuWith({"a"});
  EXPECT_TRUE(SetupMenuFromPPDControl(*popup, shorter));
  EXPECT_EQ(Items(shorter), (std::vector<std::string>{"Plain Paper", "Glossy Paper"}));

  auto unnamed = Popup({{"Plain", "Plain Paper"}, {"Odd", nullptr}, {"Glossy", "Glossy"}});
  MenuRef empty = MenuWith({});
  // The unnamed second option stops the fill and returns false, leaving only the items made before
  // it. A null menu also gives false.
  EXPECT_FALSE(SetupMenuFromPPDControl(*unnamed, empty));
  EXPECT_EQ(Items(empty), (std::vector<std::string>{"Plain Paper"}));
  EXPECT_FALSE(SetupMenuFromPPDControl(*popup, nullptr));

  // The menu helpers.
  EnableOnly1MenuItem(longer, 2);
  EXPECT_FALSE(IsMenuItemEnabled(longer, 1));
  EXPECT_TRUE(IsMenuItemEnabled(longer, 2));
  EXPECT_FALSE(IsMenuItemEnabled(longer, 3));
  resetMenu(longer);
  EXPECT_EQ(CountMenuItems(longer), 0);
  resetMenu(nullptr);
  for (MenuRef m : {longer, shorter, empty}) DisposeMenu(m);
}

TEST_F(ControlsTest, PopupDisplayNamesByOneBasedIndex) {
  // Option 2 has no name, so it shows how a missing name is reported.
  auto popup = Popup({{"Plain", "Plain Paper"}, {"Odd", nullptr}, {"Glossy", "Glossy Paper"}});
  CFMutableStringRef out = CFStringCreateMutable(nullptr, 0);
  struct Case {
    PPDXPopupControl* control;
    long index;
    bool ok;
    const char* text;
  };
  const std::vector<Case> cases = {{popup.get(), 1, true, "Plain Paper"},
                                   {popup.get(), 3, true, "Glossy Paper"},
                                   {popup.get(), 2, false, ""},
                                   {popup.get(), 0, false, ""},
                                   {popup.get(), 4, false, ""},
                                   {nullptr, 1, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The output is set to "stale" before each call, so an empty result proves that a failing call
    // clears the string rather than leaving it as it was.
    CFStringReplaceAll(out, CFSTR("stale"));
    // One-based: 1 and 3 give their names; 0, 4, the unnamed option and a null control all fail
    // with the string emptied.
    EXPECT_EQ(GetPPDPopupItemDisplayNameAsCFString(c.control, c.index, out), c.ok);
    EXPECT_EQ(Text(out), c.text);
  }
  // A null output string is refused with false.
  EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(popup.get(), 1, nullptr));
  CFRelease(out);
}

TEST_F(ControlsTest, GetScrollPaneFindsThePaneOfThePageWithThatExactName) {
  ZKIPPD model(0);
  // The pane lives on the stack and is reached only through the property that points to it.
  PPDXScrollPane pane("ZKPPTovakPrint", CFSTR("Tovak"), true);
  PPDXProperty* withPane = new PPDXProperty("ZKPPTovakPrint", CFSTR("Tovak"), true, true, true);
  withPane->SetScrollDown(&pane);
  model.GetProperties()->Add(withPane);
  model.GetProperties()->Add(new PPDXProperty("ZKPPEmpty", CFSTR("Empty"), true, true, true));

  // Seeded with a non-null value so the test can see that every failing lookup writes nullptr into
  // it.
  PPDXScrollPane* found = reinterpret_cast<PPDXScrollPane*>(1);
  EXPECT_TRUE(GetScrollPane(model, "ZKPPTovakPrint", found));
  EXPECT_EQ(found, &pane);
  // A prefix of the page name does not match, nor does a page with no scroll pane, nor a name with
  // no page at all.
  for (const char* name : {"ZKPPTovak", "ZKPPEmpty", "Nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(GetScrollPane(model, name, found));
    EXPECT_EQ(found, nullptr);
  }
}

}  // namespace
