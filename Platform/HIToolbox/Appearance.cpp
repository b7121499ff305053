// Appearance of the headless toolbox: theme fonts with fixed metrics,
// theme text, theme brushes; and the scrap.

#include <algorithm>
#include <cstring>
#include <map>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {
// Maps a theme font ID to a fixed size and face. kThemeCurrentPortFont copies the current port's
// size and face. Any ID not listed gets 13 plain. The current port is fetched before the switch,
// whichever ID is asked for.
void themeFont(ThemeFontID id, SInt16* size, Style* face) {
  GrafPtr p = zkigfx::currentPort();
  *face = 0;
  switch (id) {
    case kThemeSystemFont: *size = 13; break;
    case kThemeEmphasizedSystemFont: *size = 13; *face = bold; break;
    case kThemeSmallSystemFont: *size = 11; break;
    case kThemeSmallEmphasizedSystemFont: *size = 11; *face = bold; break;
    case kThemeViewsFont:
    case kThemeApplicationFont: *size = 12; break;
    case kThemeLabelFont: *size = 10; break;
    case kThemeMenuTitleFont:
    case kThemeMenuItemFont: *size = 13; break;
    case kThemeCurrentPortFont:
      *size = zkigfx::effectiveSize(p->size);
      *face = p->face;
      break;
    default: *size = 13;
  }
}

// Gives the fixed RGB color of a theme brush. Every brush without its own case, including the
// dialog, alert and window background brushes, falls to the default color.
RGBColor brushColor(ThemeBrush brush) {
  switch (brush) {
    case kThemeBrushBlack: return RGBColor{0, 0, 0};
    case kThemeBrushWhite: return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    case kThemeBrushPrimaryHighlightColor: return RGBColor{0x3875, 0x7D7D, 0xD8D8};
    case kThemeBrushSecondaryHighlightColor: return RGBColor{0xD4D4, 0xD4D4, 0xD4D4};
    case kThemeBrushFocusHighlight: return RGBColor{0x7E7E, 0xA6A6, 0xE0E0};
    default: return RGBColor{0xEEEE, 0xEEEE, 0xEEEE};
  }
}
}  // namespace

// Measures text in the theme font's metrics. The draw state is ignored. Wrapping is used only when
// both the flag is set and the entry width is positive. A zero or negative width measures the text
// as one line. Both results are clamped to 32767 because Point fields are SInt16. Example: three
// wrapped lines with a line height of 16 give ioBounds->v = 48.
OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID fontID, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline) {
  if (!ioBounds) return paramErr;
  SInt16 size;
  Style face;
  themeFont(fontID, &size, &face);
  FontInfo fi;
  zkigfx::fontInfo(size, face, &fi);
  SInt16 lineHeight = zkigfx::lineHeight(size, face);
  std::u16string t = u16(text);
  if (wrapToWidth && ioBounds->h > 0) {
    std::vector<std::u16string> lines = zkigfx::wrapLines(t, ioBounds->h, size, face);
    SInt32 widest = 0;
    for (auto& l : lines) widest = std::max(widest, zkigfx::textWidth(l, size, face));
    ioBounds->h = (SInt16)std::min<SInt32>(widest, 32767);
    ioBounds->v = (SInt16)std::min<SInt32>((SInt32)lines.size() * lineHeight, 32767);
  } else {
    ioBounds->h = (SInt16)std::min<SInt32>(zkigfx::textWidth(t, size, face), 32767);
    ioBounds->v = lineHeight;
  }
  // The baseline is given as a negative offset of the descent, so a font with descent 4 yields -4.
  if (outBaseline) *outBaseline = (SInt16)-fi.descent;
  return noErr;
}
// Nothing is rasterized. A 'thtx' draw op is recorded on the current port with the box, the
// justification and the resolved size and face. The wrap flag, the draw state and the context are
// not stored. The op's font field carries the theme font ID, not a font number.
OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID fontID, ThemeDrawState, Boolean, const Rect* boundingBox,
                          SInt16 just, void*) {
  if (!boundingBox) return paramErr;
  SInt16 size;
  Style face;
  themeFont(fontID, &size, &face);
  ZKIDrawOp& op = zkigfx::record(zkigfx::currentPort(), ZKI_FOURCC('t', 'h', 't', 'x'));
  op.rect = *boundingBox;
  op.text = ZKICFStringToUTF8(text);
  op.just = just;
  op.size = size;
  op.face = face;
  op.font = (SInt16)fontID;
  return noErr;
}
// outTruncated is cleared before the null check, so it reads false even when paramErr is returned.
// Only truncMiddle picks middle truncation; every other TruncCode truncates at the end.
OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID fontID, ThemeDrawState, SInt16 pixelWidthLimit,
                           TruncCode truncWhere, Boolean* outTruncated) {
  if (outTruncated) *outTruncated = false;
  if (!text) return paramErr;
  SInt16 size;
  Style face;
  themeFont(fontID, &size, &face);
  std::u16string t = u16(text);
  bool cut = false;
  std::u16string out = truncWhere == truncMiddle ? zkigfx::truncateMiddle(t, pixelWidthLimit, size, face, &cut)
                                                 : zkigfx::truncateEnd(t, pixelWidthLimit, size, face, &cut);
  // When the text already fits, the caller's string is left untouched.
  if (!cut) return noErr;
  // A temporary CFString holds the shortened text. CFStringReplaceAll copies its contents into the
  // caller's mutable string before the temporary is released.
  CFStringRef s = cfstr(out);
  CFStringReplaceAll(text, s);
  CFRelease(s);
  if (outTruncated) *outTruncated = true;
  return noErr;
}
// The script code is ignored. The font name is written as a Pascal string: a length byte followed
// by the bytes, with no terminator. Size and style come from the same table as every other theme
// call, and each output pointer may be null.
OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode, Str255 outFontName, SInt16* outFontSize,
                      Style* outStyle) {
  SInt16 size;
  Style face;
  themeFont(fontID, &size, &face);
  if (outFontName) {
    static const char kName[] = "ZKI Sans";
    outFontName[0] = (unsigned char)(sizeof kName - 1);
    memcpy(outFontName + 1, kName, sizeof kName - 1);
  }
  if (outFontSize) *outFontSize = size;
  if (outStyle) *outStyle = face;
  return noErr;
}
// The brush is stored on the port next to the derived color. SetThemeBackground stores only the
// color, not the brush. Depth and the color-device flag are ignored.
OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean) {
  GrafPtr p = zkigfx::currentPort();
  p->fore = brushColor(brush);
  p->foreIndex = -1;
  p->brush = brush;
  return noErr;
}
OSStatus SetThemeBackground(ThemeBrush brush, SInt16, Boolean) {
  GrafPtr p = zkigfx::currentPort();
  p->back = brushColor(brush);
  p->backIndex = -1;
  return noErr;
}
// Every theme text color sets a black fore color. The color, depth and device arguments are not
// consulted.
OSStatus SetThemeTextColor(ThemeTextColor, SInt16, Boolean) {
  GrafPtr p = zkigfx::currentPort();
  p->fore = RGBColor{0, 0, 0};
  p->foreIndex = -1;
  return noErr;
}
// Only checks that the window is live. The brush is not stored anywhere.
OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush, Boolean) {
  return liveWindow(window) ? (OSStatus)noErr : (OSStatus)errInvalidWindowRef;
}

// ---------------------------------------------------------------------------
// The scrap

struct OpaqueScrapRef {
  // One byte string per flavor type. Putting a flavor that already exists replaces its bytes.
  std::map<ScrapFlavorType, std::string> flavors;
};
namespace {
// The scrap is allocated once and never deleted, so the pointer handed out by GetCurrentScrap
// stays valid for the whole run.
OpaqueScrapRef& theScrap() {
  static OpaqueScrapRef* s = new OpaqueScrapRef();
  return *s;
}
}  // namespace
namespace zkiui {
void resetScrap() { theScrap().flavors.clear(); }
}  // namespace zkiui

// Every call hands back the same process-wide scrap.
OSStatus GetCurrentScrap(ScrapRef* scrap) {
  if (!scrap) return paramErr;
  *scrap = &theScrap();
  return noErr;
}
OSStatus ClearCurrentScrap(void) {
  theScrap().flavors.clear();
  return noErr;
}
// byteCount is zeroed before the lookup, so a missing flavor reports noTypeErr with a size of 0.
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
  if (!scrap || !byteCount) return paramErr;
  *byteCount = 0;
  auto it = scrap->flavors.find(flavorType);
  if (it == scrap->flavors.end()) return noTypeErr;
  *byteCount = (Size)it->second.size();
  return noErr;
}
// On entry *byteCount is the capacity of destination; on return it is the number of bytes copied.
// Example: capacity 4 with 10 stored bytes copies 4 and reports 4. A negative capacity copies
// nothing. A null destination copies nothing but still reports the clamped count.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination) {
  if (!scrap || !byteCount) return paramErr;
  auto it = scrap->flavors.find(flavorType);
  if (it == scrap->flavors.end()) {
    *byteCount = 0;
    return noTypeErr;
  }
  Size n = std::min<Size>(*byteCount, (Size)it->second.size());
  if (n < 0) n = 0;
  if (destination && n) memcpy(destination, it->second.data(), (size_t)n);
  *byteCount = n;
  return noErr;
}
// The flags are ignored. A zero size with null data is allowed and stores an empty flavor.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags, Size flavorSize,
                        const void* flavorData) {
  if (!scrap || flavorSize < 0 || (flavorSize && !flavorData)) return paramErr;
  scrap->flavors[flavorType].assign((const char*)flavorData, (size_t)flavorSize);
  return noErr;
}
// Clears every flavor first, so afterwards the scrap holds only this text. The text is stored as
// system-encoding bytes.
void ZKISetScrapText(const std::string& text) {
  ClearCurrentScrap();
  std::string b = zkigfx::utf8ToSystemBytes(text);
  PutScrapFlavor(&theScrap(), kScrapFlavorTypeText, 0, (Size)b.size(), b.data());
}
