// Texts of controls: the font a control draws in, the room each kind gives
// its text, and the `cut` mark of listings; shortening with an ellipsis.

#include <cstring>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

void SetID(ControlRef c, SInt32 n) {
  ControlID id = {FCC("fitT"), n};
  SetControlID(c, &id);
}

void SetFont(ControlRef c, SInt16 flags, SInt16 font, SInt16 size, SInt16 face) {
  ControlFontStyleRec style = {};
  style.flags = flags;
  style.font = font;
  style.size = size;
  style.style = face;
  SetControlFontStyle(c, &style);
}

}  // namespace

// Each kind's room at its edge, in the system font (8 pixels a character
// at 13 points): one pixel less and the text is cut.
TEST_F(UITest, ListingsMarkTheTextsThatDoNotFitTheirControls) {
  WindowRef w = nibWindow("PDEMain");
  struct Case {
    OSType kind;
    const char* text;
    Rect bounds;
    bool cut;
  } cases[] = {
      // "Defaults": 64 pixels, within 8 pixels of each side.
      {kControlKindPushButton, "Defaults", {0, 0, 20, 80}, false},
      {kControlKindPushButton, "Defaults", {0, 0, 20, 79}, true},
      {kControlKindGroupBox, "Defaults", {0, 0, 60, 79}, true},
      // After the check box's 20 pixels.
      {kControlKindCheckBox, "Defaults", {0, 0, 20, 84}, false},
      {kControlKindCheckBox, "Defaults", {0, 0, 20, 83}, true},
      {kControlKindRadioButton, "Defaults", {0, 0, 20, 83}, true},
      // A text one line high (13) fits a control of 13 pixels, not of 12.
      {kControlKindCheckBox, "Defaults", {0, 0, 12, 84}, true},
      // Static text: lines broken at blanks, as many as the height holds
      // (13 pixels a line): "Tray 3" and "(Transparency)" are two lines.
      {kControlKindStaticText, "Tray 3 (Transparency)", {0, 0, 14, 168}, false},
      {kControlKindStaticText, "Tray 3 (Transparency)", {0, 0, 14, 167}, true},
      {kControlKindStaticText, "Tray 3 (Transparency)", {0, 0, 26, 112}, false},
      {kControlKindStaticText, "Tray 3 (Transparency)", {0, 0, 25, 112}, true},
      // A word wider than the control.
      {kControlKindStaticText, "Tray 3 (Transparency)", {0, 0, 80, 111}, true},
      {kControlKindStaticText, "", {0, 0, 1, 1}, false},
      // An edit field scrolls its text.
      {kControlKindEditText, "A text much longer than its field", {0, 0, 16, 40}, false},
  };
  SInt32 n = 0;
  for (const Case& c : cases) {
    ControlRef control = MakeControl(w, c.kind, c.text, c.bounds);
    ASSERT_NE(control, nullptr);
    SetID(control, ++n);
    EXPECT_EQ(ListedCut(w, control), c.cut) << n << " " << c.text << " " << c.bounds.right;
  }
}

// The control's font decides the measure: a meta font its size and face
// (a size given with it counts only when added to it), a size alone the
// size, a face its face.
TEST_F(UITest, AControlMeasuresItsTextInItsOwnFont) {
  WindowRef w = nibWindow("PDEMain");
  ControlRef text = MakeControl(w, kControlKindStaticText, "Tray 3 (Transparency)", Rect{0, 0, 14, 150});
  SetID(text, 1);
  struct Case {
    SInt16 flags, font, size, face;
    SInt16 wantSize;
    Style wantFace;
    bool cut;  // 21 characters in 150 pixels
  } cases[] = {
      {0, 0, 0, 0, 13, 0, true},
      {kControlUseFontMask, kControlFontSmallSystemFont, 0, 0, 11, 0, false},  // 147 pixels
      {kControlUseFontMask, kControlFontSmallBoldSystemFont, 0, 0, 11, bold, true},
      {kControlUseFontMask | kControlUseSizeMask, kControlFontSmallSystemFont, 8, 0, 11, 0, false},
      {kControlUseFontMask | kControlUseSizeMask | kControlAddToMetaFontMask, kControlFontSmallSystemFont, 8, 0, 8,
       0, false},
      {kControlUseSizeMask, 0, 10, 0, 10, 0, false},
      {kControlUseSizeMask | kControlUseFaceMask, 0, 12, bold, 12, bold, true},
      {kControlUseFontMask, kControlFontViewSystemFont, 0, 0, 12, 0, false},
  };
  for (const Case& c : cases) {
    SetFont(text, c.flags, c.font, c.size, c.face);
    SInt16 size = 0;
    Style face = 0;
    ASSERT_EQ(ZKIGetControlTextFont(text, &size, &face), noErr);
    EXPECT_EQ(size, c.wantSize) << c.flags << " " << c.font;
    EXPECT_EQ(face, c.wantFace) << c.flags << " " << c.font;
    EXPECT_EQ(ListedCut(w, text), c.cut) << c.flags << " " << c.font;
  }
  EXPECT_EQ(ZKIGetControlTextFont(nullptr, nullptr, nullptr), errInvalidControl);
}

// A popup draws its title in its area, then its chosen item: the title is
// cut when wider than an area of fixed width, or when it leaves the item
// less room than its first character and an ellipsis.
TEST_F(UITest, APopupIsCutWhenItsTitleCrowdsOutItsItem) {
  WindowRef w = nibWindow("PDEMain");
  auto popup = [&](const char* title, SInt16 titleWidth, const char* item, SInt16 width) {
    Rect r = {0, 0, 20, width};
    CFStringRef t = UIStr(title);
    ControlRef c = nullptr;
    CreatePopupButtonControl(w, &r, t, -12345, false, titleWidth, 0, 0, &c);
    CFRelease(t);
    CFStringRef i = UIStr(item);
    AppendMenuItemTextWithCFString(GetControlPopupMenuHandle(c), i, 0, 0, nullptr);
    CFRelease(i);
    SetControl32BitMaximum(c, 1);
    SetControl32BitValue(c, 1);
    static SInt32 n = 0;
    SetID(c, ++n);
    return ListedCut(w, c);
  };
  // "Units:" 48 + 6, then "Inches" 48 + 28: 130 pixels.
  EXPECT_FALSE(popup("Units:", 0, "Inches", 130));
  // The item is shortened with an ellipsis down to its first character.
  EXPECT_FALSE(popup("Units:", 0, "Inches", 98));
  EXPECT_TRUE(popup("Units:", 0, "Inches", 97));
  // No title: no title area.
  EXPECT_FALSE(popup("", 0, "Inches", 44));
  EXPECT_TRUE(popup("", 0, "Inches", 43));
  // A title area of fixed width: "Cover Printing" is 112 pixels.
  EXPECT_FALSE(popup("Cover Printing", 112, "Blank", 200));
  EXPECT_TRUE(popup("Cover Printing", 110, "Blank", 280));
  EXPECT_FALSE(popup("Cover Print\xE2\x80\xA6", 110, "Blank", 280));
}

// Shortening keeps whole characters: a surrogate pair is kept or dropped
// whole, and the text with its ellipsis is never wider than the limit.
TEST_F(UITest, ShorteningWithAnEllipsisKeepsWholeCharacters) {
  struct Case {
    const char* text;
    SInt16 limit;  // 8 pixels a unit in the system font
    TruncCode where;
    const char* want;
  } cases[] = {
      {"Transparency", 96, truncEnd, "Transparency"},
      {"Transparency", 95, truncEnd, "Transparen\xE2\x80\xA6"},
      {"Transparency", 40, truncMiddle, "Tr\xE2\x80\xA6" "cy"},
      // U+1F5A8 (a printer) is two units: at 24 pixels two units and the
      // ellipsis fit, which would split it.
      {"a\xF0\x9F\x96\xA8" "bcdef", 24, truncEnd, "a\xE2\x80\xA6"},
      {"a\xF0\x9F\x96\xA8" "bcdef", 32, truncEnd, "a\xF0\x9F\x96\xA8\xE2\x80\xA6"},
      {"abcde\xF0\x9F\x96\xA8", 32, truncMiddle, "ab\xE2\x80\xA6"},
      {"abcde\xF0\x9F\x96\xA8", 40, truncMiddle, "ab\xE2\x80\xA6\xF0\x9F\x96\xA8"},
      {"Transparency", 7, truncEnd, "\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    CFStringRef s = UIStr(c.text);
    CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
    CFRelease(s);
    Boolean cut = false;
    ASSERT_EQ(TruncateThemeText(m, kThemeSystemFont, kThemeStateActive, c.limit, c.where, &cut), noErr);
    char buffer[64];
    CFStringGetCString(m, buffer, sizeof buffer, kCFStringEncodingUTF8);
    EXPECT_EQ(std::string(buffer), c.want) << c.text << " " << c.limit;
    EXPECT_EQ((bool)cut, std::string(c.want) != c.text) << c.text << " " << c.limit;
    CFRelease(m);
  }
}

// A placard shows the text box drawn in it: the text, broken at blanks into
// lines of the box, is cut when it needs more lines than the box holds.
TEST_F(UITest, APlacardsTextIsMeasuredInTheBoxItWasDrawnIn) {
  WindowRef w = nibWindow("PDEMain");
  Rect r = {0, 0, 40, 200};
  ControlRef placard = nullptr;
  ASSERT_EQ(CreatePlacardControl(w, &r, &placard), noErr);
  SetID(placard, 1);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(w);
  TextSize(10);  // 6 pixels a character, lines of 10
  Rect box = {2, 4, 24, 196};  // 192 pixels: 32 characters; two lines
  struct Case {
    const char* text;
    bool cut;
  } cases[] = {
      {"Print Density: the value must be a multiple of 5", false},  // two lines
      {"Print Density: the value must be a multiple of 5 between 0 and 100, as the printer has it", true},
      {"Print_Density_the_value_must_be_a_multiple", true},  // one word wider than the box
  };
  for (const Case& c : cases) {
    TETextBox(c.text, (SInt32)strlen(c.text), &box, teFlushLeft);
    EXPECT_EQ(ListedCut(w, placard), c.cut) << c.text;
  }
  TextSize(0);
  SetPort(saved);
}
