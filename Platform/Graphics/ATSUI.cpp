// Unicode text styles and layouts with the fixed metrics of the headless
// platform.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CoreFoundation/CFRuntime.h"
#include "Graphics/ATSUnicode.h"
#include "Graphics/GraphicsInternal.h"

// Style record behind an ATSUStyle handle. Layouts copy it by value, and so does
// ATSUCreateAndCopyStyle, so later changes to a style do not reach a layout already made from it.
// The defaults are 12 points and a plain face.
struct OpaqueATSUStyle {
  // 16.16 fixed point: ZKIIntToFixed(12) is 12 * 65536 = 786432.
  Fixed size = ZKIIntToFixed(12);
  Boolean bold = false;
  Boolean italic = false;
  Boolean underline = false;
  ATSUFontID font = 0;
  RGBColor color = {0, 0, 0};
  // Raw bytes of every tag without a field of its own, stored as passed so ATSUGetAttribute can
  // return them unchanged; measuring and drawing never read them.
  std::map<ATSUAttributeTag, std::vector<unsigned char>> others;
};
struct OpaqueATSUTextLayout {
  std::u16string text;
  OpaqueATSUStyle style;
};

namespace {
// Drops the fraction of the Fixed size; a result of zero or less falls back to 12. E.g. 0x000A8000
// (10.5) gives 10, while 0x00008000 (0.5) gives 0 and so 12.
SInt16 sizeOf(const OpaqueATSUStyle& s) {
  SInt32 px = ZKIFixedToInt(s.size);
  return (SInt16)(px <= 0 ? 12 : px);
}
// Only the three booleans feed the QuickDraw face bits; font and color play no part in metrics or
// records.
Style faceOf(const OpaqueATSUStyle& s) {
  return (Style)((s.bold ? bold : 0) | (s.italic ? italic : 0) | (s.underline ? underline : 0));
}
// The temporary CFString is released here; it is released only when its creation returned
// non-null.
std::string toUTF8(const std::u16string& t) {
  CFStringRef s = ZKICFStringCreateWithUTF16(t);
  std::string out = ZKICFStringToUTF8(s);
  if (s) CFRelease(s);
  return out;
}
}  // namespace

OSStatus ATSUCreateStyle(ATSUStyle* style) {
  if (!style) return paramErr;
  *style = new OpaqueATSUStyle();
  return noErr;
}
OSStatus ATSUCreateAndCopyStyle(ATSUStyle source, ATSUStyle* style) {
  // A null source is not an error: it yields a default style.
  if (!style) return paramErr;
  *style = source ? new OpaqueATSUStyle(*source) : new OpaqueATSUStyle();
  return noErr;
}
OSStatus ATSUDisposeStyle(ATSUStyle style) {
  if (!style) return kATSUInvalidStyleErr;
  delete style;
  return noErr;
}
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]) {
  if (!style) return kATSUInvalidStyleErr;
  // The arrays may be null only when count is 0.
  if (count && (!tags || !sizes || !values)) return paramErr;
  for (ItemCount i = 0; i < count; ++i) {
    const void* v = values[i];
    // Returning here leaves the tags before index i already applied to the style.
    if (!v) return paramErr;
    switch (tags[i]) {
      case kATSUSizeTag:
        // A value shorter than its field is skipped silently, and the call still returns noErr;
        // the same holds for the cases below.
        if (sizes[i] >= sizeof(Fixed)) style->size = *(const Fixed*)v;
        break;
      case kATSUQDBoldfaceTag:
        if (sizes[i] >= 1) style->bold = *(const Boolean*)v;
        break;
      case kATSUQDItalicTag:
        if (sizes[i] >= 1) style->italic = *(const Boolean*)v;
        break;
      case kATSUQDUnderlineTag:
        if (sizes[i] >= 1) style->underline = *(const Boolean*)v;
        break;
      case kATSUFontTag:
        if (sizes[i] >= sizeof(ATSUFontID)) style->font = *(const ATSUFontID*)v;
        break;
      case kATSUColorTag:
        if (sizes[i] >= sizeof(RGBColor)) style->color = *(const RGBColor*)v;
        break;
      default:
        // Exactly sizes[i] bytes are kept, and a tag given again replaces its earlier bytes.
        style->others[tags[i]].assign((const unsigned char*)v, (const unsigned char*)v + sizes[i]);
    }
  }
  return noErr;
}
OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize,
                          ATSUAttributeValuePtr value, ByteCount* actualSize) {
  if (!style) return kATSUInvalidStyleErr;
  const void* src = nullptr;
  ByteCount n = 0;
  switch (tag) {
    case kATSUSizeTag: src = &style->size; n = sizeof(Fixed); break;
    case kATSUQDBoldfaceTag: src = &style->bold; n = 1; break;
    case kATSUQDItalicTag: src = &style->italic; n = 1; break;
    case kATSUQDUnderlineTag: src = &style->underline; n = 1; break;
    case kATSUFontTag: src = &style->font; n = sizeof(ATSUFontID); break;
    case kATSUColorTag: src = &style->color; n = sizeof(RGBColor); break;
    default: {
      auto it = style->others.find(tag);
      // Built-in tags always answer, with defaults if never set; only an unknown tag that was
      // never stored gives kATSUNotSetErr.
      if (it == style->others.end()) return kATSUNotSetErr;
      src = it->second.data();
      n = it->second.size();
    }
  }
  // Reports the full size even when fewer bytes are copied, so a null value can be used to query
  // the size first.
  if (actualSize) *actualSize = n;
  // Copies min(n, expectedSize) bytes. E.g. kATSUSizeTag with expectedSize 2 copies only the first
  // 2 of the Fixed's 4 bytes.
  if (value) memcpy(value, src, n < expectedSize ? n : expectedSize);
  return noErr;
}
OSStatus ATSUCreateTextLayoutWithTextPtr(ConstUniCharArrayPtr text, UniCharArrayOffset offset,
                                         UniCharCount length, UniCharCount totalLength,
                                         ItemCount numberOfRuns, const UniCharCount[],
                                         ATSUStyle styles[], ATSUTextLayout* layout) {
  if (!layout) return paramErr;
  *layout = nullptr;
  // Null text is accepted only with length 0, giving an empty layout.
  if (!text && length) return paramErr;
  // Written as a subtraction so offset + length cannot wrap; the first test keeps totalLength -
  // offset from wrapping. E.g. offset 5, length 10, totalLength 12: 10 > 7 gives paramErr.
  if (offset > totalLength || length > totalLength - offset) return paramErr;
  OpaqueATSUTextLayout* l = new OpaqueATSUTextLayout();
  if (text) l->text.assign((const char16_t*)text + offset, (size_t)length);
  // Only the first run's style is used and run lengths are ignored; a null first style leaves the
  // defaults.
  if (numberOfRuns > 0 && styles && styles[0]) l->style = *styles[0];
  *layout = l;
  return noErr;
}
OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  delete layout;
  return noErr;
}
namespace {
// The part of the layout's text a line names, within the text.
std::u16string lineText(ATSUTextLayout layout, UniCharArrayOffset start, UniCharCount length) {
  size_t total = layout->text.size();
  // kATSUFromTextBeginning maps to 0; a start past the end yields an empty line.
  size_t s = (start == kATSUFromTextBeginning) ? 0 : start;
  if (s > total) return std::u16string();
  // kATSUToTextEnd takes the rest; any other length is clamped to the rest. E.g. text of 10 units,
  // start 4, length 100 gives 6 units.
  size_t n = (length == kATSUToTextEnd) ? total - s : length;
  return layout->text.substr(s, n > total - s ? total - s : n);
}
}  // namespace
OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset lineStart,
                                  UniCharCount lineLength, ATSUTextMeasurement* textBefore,
                                  ATSUTextMeasurement* textAfter, ATSUTextMeasurement* ascent,
                                  ATSUTextMeasurement* descent) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  std::u16string line = lineText(layout, lineStart, lineLength);
  FontInfo fi;
  zkigfx::fontInfo(sizeOf(layout->style), faceOf(layout->style), &fi);
  // No leading offset is measured, so the line always starts at 0.
  if (textBefore) *textBefore = 0;
  // Whole-pixel width from the shared toolbox text metric, converted to Fixed.
  if (textAfter) *textAfter = ZKIIntToFixed(zkigfx::textWidth(line, sizeOf(layout->style), faceOf(layout->style)));
  if (ascent) *ascent = ZKIIntToFixed(fi.ascent);
  if (descent) *descent = ZKIIntToFixed(fi.descent);
  return noErr;
}
OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset lineOffset, UniCharCount lineLength,
                      ATSUTextMeasurement x, ATSUTextMeasurement y) {
  if (!layout) return kATSUInvalidTextLayoutErr;
  std::u16string line = lineText(layout, lineOffset, lineLength);
  GrafPtr port = zkigfx::currentPort();
  // The op starts from the port's current state, pen included, and the fields below overwrite it.
  ZKIDrawOp& op = zkigfx::record(port, ZKI_FOURCC('t', 'e', 'x', 't'));
  op.text = toUTF8(line);
  op.size = sizeOf(layout->style);
  op.face = faceOf(layout->style);
  // x and y of kATSUUseGrafPortPenLoc (0x80000000) mean the pen.
  if ((UInt32)x != 0x80000000u) op.pen.h = (SInt16)ZKIFixedToInt(x);
  if ((UInt32)y != 0x80000000u) op.pen.v = (SInt16)ZKIFixedToInt(y);
  FontInfo fi;
  zkigfx::fontInfo(op.size, op.face, &fi);
  // The box runs from baseline minus ascent to baseline plus descent, and from the pen across the
  // text width. E.g. pen v=100 h=20, ascent 10, descent 3, width 56 gives {90, 20, 103, 76}. The
  // port's pen itself is not moved.
  op.rect = Rect{(SInt16)(op.pen.v - fi.ascent), op.pen.h, (SInt16)(op.pen.v + fi.descent),
                 (SInt16)(op.pen.h + zkigfx::textWidth(line, op.size, op.face))};
  return noErr;
}
OSStatus TXNDrawCFStringTextBox(CFStringRef text, const Rect* box, ATSUStyle style,
                                const TXNTextBoxOptionsData*) {
  if (!box) return paramErr;
  // Only the box and text are recorded: no wrapping or measuring happens here, and the options are
  // ignored.
  ZKIDrawOp& op = zkigfx::record(zkigfx::currentPort(), ZKI_FOURCC('t', 'e', 'b', 'x'));
  op.rect = *box;
  op.text = ZKICFStringToUTF8(text);
  // Without a style, the size and face taken from the port state by record stay in place.
  if (style) {
    op.size = sizeOf(*style);
    op.face = faceOf(*style);
  }
  return noErr;
}
