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

// Every measure of the toolbox takes a text by its characters as a reader
// sees them: one advance each (8 pixels at 13 points, 7 at 11), an em for
// East Asian wide and full-width characters and emoji (13, 11), nothing for
// a combining mark. Theme text, ATSUI, a menu's width and the `cut` of a
// check box agree.
TEST_F(UITest, TextIsMeasuredByItsCharactersAsAReaderSeesThem) {
  WindowRef w = nibWindow("PDEMain");
  struct Case {
    const char* text;
    SInt32 width13, width11;
  } cases[] = {
      {"Printer", 56, 49},
      {"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", 64, 56},  // Greek, eight letters
      {"\u05E2\u05D1\u05E8\u05D9\u05EA", 40, 35},                          // Hebrew, five
      {"\u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430", 72, 63},  // Cyrillic, nine
      {"\u30D7\u30EA\u30F3\u30BF\u30FC", 65, 55},                          // katakana, five wide
      {"\u7D19\u306E\u8272 A4", 63, 54},                                     // kanji and kana, a blank, Latin
      {"\uFF21\uFF14", 26, 22},                                                // full-width forms
      {"\uD55C\uAE00", 26, 22},                                                // Hangul syllables
      {"\u1112\u1161\u11AB", 13, 11},                                         // one syllable of jamo
      {"Cafe\u0301", 32, 28},                                                   // e and a combining acute
      {"\U0001F600", 13, 11},                                                   // an emoji (two units)
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 13, 11},               // one emoji sequence
      {"\U0001F1EF\U0001F1F5", 13, 11},                                        // a flag
      {"\u2764\uFE0F", 13, 11},                                                // emoji presentation
      {"\u2764", 8, 7},                                                         // text presentation
  };
  SInt32 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CFStringRef text = UIStr(c.text);
    for (ThemeFontID font : {kThemeSystemFont, kThemeSmallSystemFont}) {
      SInt32 want = font == kThemeSystemFont ? c.width13 : c.width11;
      Point bounds = {0, 0};
      ASSERT_EQ(GetThemeTextDimensions(text, font, kThemeStateActive, false, &bounds, nullptr), noErr);
      EXPECT_EQ(bounds.h, want) << font;
      // ATSUI in the same size.
      std::vector<UniChar> units((size_t)CFStringGetLength(text));
      CFStringGetCharacters(text, CFRangeMake(0, (CFIndex)units.size()), units.data());
      ATSUStyle style = nullptr;
      ASSERT_EQ(ATSUCreateStyle(&style), noErr);
      Fixed size = ZKIIntToFixed(font == kThemeSystemFont ? 13 : 11);
      ATSUAttributeTag tag = kATSUSizeTag;
      ByteCount tagSize = sizeof size;
      ATSUAttributeValuePtr value = &size;
      ASSERT_EQ(ATSUSetAttributes(style, 1, &tag, &tagSize, &value), noErr);
      ATSUTextLayout layout = nullptr;
      UniCharCount run = units.size();
      ASSERT_EQ(ATSUCreateTextLayoutWithTextPtr(units.data(), 0, units.size(), units.size(), 1, &run, &style, &layout),
                noErr);
      ATSUTextMeasurement before = 0, after = 0, ascent = 0, descent = 0;
      ASSERT_EQ(ATSUGetUnjustifiedBounds(layout, kATSUFromTextBeginning, kATSUToTextEnd, &before, &after, &ascent,
                                         &descent),
                noErr);
      EXPECT_EQ(ZKIFixedToInt(after), want) << font;
      ATSUDisposeTextLayout(layout);
      ATSUDisposeStyle(style);
    }
    // A menu is as wide as its widest item and 38 pixels.
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(++n, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
    EXPECT_EQ(GetMenuWidth(menu), c.width13 + 38);
    DisposeMenu(menu);
    // The check box's text after its 20-pixel box: one pixel less is cut.
    for (SInt32 room : {c.width13, c.width13 - 1}) {
      ControlRef check = MakeControl(w, kControlKindCheckBox, c.text, {0, 0, 20, (SInt16)(20 + room)});
      SetID(check, 100 + n * 2 + (room < c.width13));
      EXPECT_EQ(ListedCut(w, check), room < c.width13) << room;
    }
    CFRelease(text);
  }
}

// ATSUI measures and draws the line of the layout it is given: part of the
// text, or nothing for a line that starts beyond it (which threw).
TEST_F(UITest, ATSUIMeasuresTheLineItIsGiven) {
  const std::u16string text = u"Printer \u65E5\u672C";
  ATSUTextLayout layout = nullptr;
  UniCharCount run = text.size();
  ASSERT_EQ(ATSUCreateTextLayoutWithTextPtr(reinterpret_cast<const UniChar*>(text.data()), 0, text.size(),
                                            text.size(), 1, &run, nullptr, &layout),
            noErr);
  struct Case {
    UniCharArrayOffset start;
    UniCharCount length;
    SInt32 width;  // 12 points: 7 pixels a letter, 12 a kanji
  } cases[] = {{kATSUFromTextBeginning, kATSUToTextEnd, 80}, {0, 7, 49}, {8, kATSUToTextEnd, 24}, {9, 5, 12},
               {20, 5, 0}, {20, kATSUToTextEnd, 0}};
  for (const Case& c : cases) {
    ATSUTextMeasurement before = 0, after = 0, ascent = 0, descent = 0;
    ASSERT_EQ(ATSUGetUnjustifiedBounds(layout, c.start, c.length, &before, &after, &ascent, &descent), noErr);
    EXPECT_EQ(ZKIFixedToInt(after), c.width) << c.start << " " << c.length;
    EXPECT_EQ(ATSUDrawText(layout, c.start, c.length, ZKIIntToFixed(10), ZKIIntToFixed(20)), noErr);
  }
  ATSUDisposeTextLayout(layout);
}

// Shortening keeps whole characters as a reader sees them: a surrogate
// pair, a letter with its combining mark, an emoji sequence or a flag is
// kept or dropped whole, and the text with its ellipsis is never wider than
// the limit.
TEST_F(UITest, ShorteningWithAnEllipsisKeepsWholeCharacters) {
  struct Case {
    const char* text;
    SInt16 limit;  // 8 pixels a character in the system font, 13 a wide one
    TruncCode where;
    const char* want;
  } cases[] = {
      {"Transparency", 96, truncEnd, "Transparency"},
      {"Transparency", 95, truncEnd, "Transparen\u2026"},
      {"Transparency", 40, truncMiddle, "Tr\u2026cy"},
      {"Transparency", 7, truncEnd, "\u2026"},
      // U+1F600 is two units and 13 pixels: at 28 pixels "a", two units and
      // the ellipsis would fit, which would split it.
      {"a\U0001F600bcdef", 28, truncEnd, "a\u2026"},
      {"a\U0001F600bcdef", 29, truncEnd, "a\U0001F600\u2026"},
      {"abcde\U0001F600", 32, truncMiddle, "a\u2026\U0001F600"},
      {"abcde\U0001F600", 37, truncMiddle, "ab\u2026\U0001F600"},
      // The acute of "Cafe\u0301" has no width of its own and stays with its
      // letter.
      {"Cafe\u0301 noir", 40, truncEnd, "Cafe\u0301\u2026"},
      {"Cafe\u0301 noir", 39, truncEnd, "Caf\u2026"},
      {"noir Cafe\u0301", 32, truncMiddle, "no\u2026e\u0301"},
      // Japanese: 13 pixels a character.
      {"\u65E5\u672C\u8A9E\u306E\u30D7\u30EA\u30F3\u30BF\u30FC", 60, truncEnd,
       "\u65E5\u672C\u8A9E\u306E\u2026"},
      // Two flags, each a pair of regional indicators (four units).
      {"\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7", 21, truncEnd, "\U0001F1EF\U0001F1F5\u2026"},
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
      // Japanese has no blanks: its lines break between characters (an em,
      // 10 pixels, each: 19 a line), not before a closing full stop.
      {"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u306F\u5358\u8A9E\u306E\u9593\u306B\u7A7A\u767D\u3092"
       "\u7F6E\u304B\u305A\u306B\u66F8\u304B\u308C\u308B\u306E\u3067\u3001\u6587\u5B57\u306E\u9593"
       "\u3067\u6298\u308A\u8FD4\u3059\u3002",
       false},
      {"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u306F\u5358\u8A9E\u306E\u9593\u306B\u7A7A\u767D\u3092"
       "\u7F6E\u304B\u305A\u306B\u66F8\u304B\u308C\u308B\u306E\u3067\u3001\u6587\u5B57\u306E\u9593"
       "\u3067\u6298\u308A\u8FD4\u3059\u304C\u3001\u3053\u306E\u6587\u306F\u4E8C\u884C\u306B\u306F"
       "\u53CE\u307E\u3089\u306A\u3044\u3002",
       true},
  };
  for (const Case& c : cases) {
    TETextBox(c.text, (SInt32)strlen(c.text), &box, teFlushLeft);
    EXPECT_EQ(ListedCut(w, placard), c.cut) << c.text;
  }
  TextSize(0);
  SetPort(saved);
}
