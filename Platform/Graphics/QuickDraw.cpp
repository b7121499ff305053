// QuickDraw of the headless platform: port state and recorded drawing.

#include "Graphics/QuickDraw.h"

#include <algorithm>
#include <map>
#include <set>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Resources.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/ZKICharacters.h"
#include "CoreFoundation/ZKIEncodings.h"
#include "Graphics/GraphicsInternal.h"
#include "HIToolbox/MacWindows.h"

namespace {

// The screen port is allocated once and never freed, so it stays valid for the whole process. It
// is not in ports(), so destroyPort never deletes it.
OpaqueGrafPtr& screen() {
  static OpaqueGrafPtr* port = new OpaqueGrafPtr();
  return *port;
}
// The port last chosen by SetPort. It is read only through currentPort(), which replaces it with
// the screen port when it is null or no longer registered.
GrafPtr gCurrent = nullptr;
// Registry of the ports made by createPort. isPort, currentPort and destroyPort treat any pointer
// outside it, other than the screen port, as no port at all.
std::set<GrafPtr>& ports() {
  static std::set<GrafPtr>* s = new std::set<GrafPtr>();
  return *s;
}

GrafPtr cur() { return zkigfx::currentPort(); }

const RGBColor kBlack = {0, 0, 0};
const RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// Maps the eight old color constants to RGB. Any other value gives black, while ForeColor and
// BackColor still store the raw number as the index.
RGBColor colorOfIndex(long c) {
  switch (c) {
    case whiteColor: return kWhite;
    case blackColor: return kBlack;
    case yellowColor: return RGBColor{0xFFFF, 0xFFFF, 0};
    case magentaColor: return RGBColor{0xFFFF, 0, 0xFFFF};
    case redColor: return RGBColor{0xFFFF, 0, 0};
    case cyanColor: return RGBColor{0, 0xFFFF, 0xFFFF};
    case greenColor: return RGBColor{0, 0xFFFF, 0};
    case blueColor: return RGBColor{0, 0, 0xFFFF};
    default: return kBlack;
  }
}

struct PolyData {
  std::vector<Point> points;
};
// The polygon opened by OpenPoly. While it is non-null, MoveTo and LineTo add vertices to it
// instead of recording lines on the port.
PolyData* gOpenPoly = nullptr;

// A region is a single rectangle.
struct RgnData {
  Rect r;
};

}  // namespace

// The handle types derive from the private data structs, so a handle is its data: its points or
// rect are read directly and it can be compared with gOpenPoly.
struct OpaquePolyHandle : PolyData {};
struct OpaqueRgnHandle : RgnData {};

namespace zkigfx {

GrafPtr screenPort() { return &screen(); }
GrafPtr currentPort() {
  // Falls back to the screen port when no port was set, or when the set one is neither the screen
  // nor registered. The fallback is stored for later calls.
  if (!gCurrent || (gCurrent != &screen() && !ports().count(gCurrent))) gCurrent = &screen();
  return gCurrent;
}
GrafPtr createPort(WindowRef window) {
  GrafPtr p = new OpaqueGrafPtr();
  p->window = window;
  ports().insert(p);
  return p;
}
void destroyPort(GrafPtr port) {
  // Returns without deleting for null, for the screen port and for pointers that were never
  // registered or were already destroyed, because erase returns 0 for them. A second destroy of
  // the same port therefore does nothing.
  if (!port || !ports().erase(port)) return;
  // The current port is reset before the delete, so currentPort never hands out the freed pointer.
  if (gCurrent == port) gCurrent = &screen();
  delete port;
}
bool isPort(GrafPtr port) { return port && (port == &screen() || ports().count(port)); }
// The screen port is reset to a default-constructed state, including its pen, colors and text.
// Other ports lose only their recorded operations and keep their drawing state.
void resetAllPorts() {
  screen() = OpaqueGrafPtr();
  gCurrent = &screen();
  for (GrafPtr p : ports()) p->ops.clear();
}

void clearAllOps() {
  screen().ops.clear();
  for (GrafPtr p : ports()) p->ops.clear();
}

// Appends an operation with a copy of the port's drawing state taken now, so later state changes
// leave it untouched. An invalid port records onto the screen. The returned reference is to the
// vector's last element and is invalidated by the next record on that port, so callers fill it in
// at once.
ZKIDrawOp& record(GrafPtr port, OSType kind) {
  if (!isPort(port)) port = &screen();
  ZKIDrawOp op;
  op.kind = kind;
  op.fore = port->fore;
  op.back = port->back;
  op.foreColorIndex = port->foreIndex;
  op.backColorIndex = port->backIndex;
  op.themeBrush = port->brush;
  op.penSize = port->penSize;
  op.penMode = port->penMode;
  op.font = port->font;
  op.size = port->size;
  op.face = port->face;
  op.pen = port->penLoc;
  op.control = port->drawingControl;
  port->ops.push_back(op);
  return port->ops.back();
}

// A size of zero or below means 12 points.
SInt16 effectiveSize(SInt16 size) { return size <= 0 ? 12 : size; }
SInt16 charAdvance(SInt16 size, Style face) {
  SInt16 s = effectiveSize(size);
  // Six tenths of the size, rounded to nearest, plus 1 for bold. For 12, (72 + 5) / 10 = 7; for
  // 13, 83 / 10 = 8; for 12 bold, 8.
  return (SInt16)((s * 6 + 5) / 10 + ((face & bold) ? 1 : 0));
}
SInt16 emAdvance(SInt16 size, Style face) {
  return (SInt16)(effectiveSize(size) + ((face & bold) ? 1 : 0));
}
void fontInfo(SInt16 size, Style face, FontInfo* info) {
  SInt16 s = effectiveSize(size);
  // Ascent and descent split the size about three to one. For 12, ascent is 9 and descent is 3, so
  // lineHeight is 12.
  info->ascent = (SInt16)(s - s / 4);
  info->descent = (SInt16)(s / 4);
  info->leading = 0;
  info->widMax = charAdvance(size, face);
}

SInt16 lineHeight(SInt16 size, Style face) {
  FontInfo fi;
  fontInfo(size, face, &fi);
  return (SInt16)(fi.ascent + fi.descent + fi.leading);
}
namespace {
// The advance of the character text[begin, end).
SInt32 characterAdvance(const std::u16string& text, size_t begin, size_t end, SInt16 size, Style face) {
  switch (zkichars::characterWidth(text, begin, end)) {
    case zkichars::kNoWidth: return 0;
    case zkichars::kWide: return emAdvance(size, face);
    default: return charAdvance(size, face);
  }
}
}  // namespace
SInt32 textWidth(const std::u16string& text, SInt16 size, Style face) {
  // starts lists each character's first unit and then the text's length, so the loop sums the
  // advances of consecutive pairs.
  std::vector<size_t> starts = zkichars::characterStarts(text);
  SInt32 width = 0;
  for (size_t i = 0; i + 1 < starts.size(); ++i) width += characterAdvance(text, starts[i], starts[i + 1], size, face);
  return width;
}
SInt32 textWidthUTF8(const std::string& utf8, SInt16 size, Style face) {
  std::u16string text;
  // When the bytes do not decode, the width is that of one '?' per UTF-16 unit the bytes would
  // take.
  if (!ZKIDecodeBytes(kCFStringEncodingUTF8, (const UInt8*)utf8.data(), utf8.size(), text))
    text.assign(utf16Length(utf8), u'?');
  return textWidth(text, size, face);
}
// The narrowest a truncated text can be. A single character shows whole; anything longer shows its
// first character plus an ellipsis.
SInt32 leastShownWidth(const std::u16string& text, SInt16 size, Style face) {
  if (text.empty()) return 0;
  std::vector<size_t> starts = zkichars::characterStarts(text);
  // Two starts means exactly one character.
  if (starts.size() == 2) return textWidth(text, size, face);
  return characterAdvance(text, 0, starts[1], size, face) + textWidth(u"\u2026", size, face);
}

namespace {
// Punctuation that closes a phrase of wide text: no line starts with it.
bool closesWideText(char16_t c) {
  static const std::u16string closing = u"\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\uFF09\u300D\u300F\u3011\u3009\u300B\u30FC";
  return closing.find(c) != std::u16string::npos;
}
// A word cut where a line may break inside it: Chinese, Japanese and Korean
// are written without blanks and break between any two wide characters (not
// before closing punctuation); a word without wide characters stays whole.
std::vector<std::u16string> wordPieces(const std::u16string& word) {
  std::vector<size_t> starts = zkichars::characterStarts(word);
  std::vector<std::u16string> pieces;
  size_t pieceStart = 0;
  // Visits each boundary between two characters, leaving out the word's start and end.
  for (size_t k = 1; k + 1 < starts.size(); ++k) {
    bool wideBefore = zkichars::characterWidth(word, starts[k - 1], starts[k]) == zkichars::kWide;
    bool wideAfter = zkichars::characterWidth(word, starts[k], starts[k + 1]) == zkichars::kWide;
    // A break goes where either neighbour is wide, unless the character after the boundary is
    // closing punctuation, which stays with the piece before it. For example, three kanji give
    // three pieces, and "ab" followed by one kanji gives "ab" and the kanji.
    if ((wideBefore || wideAfter) && !closesWideText(word[starts[k]])) {
      pieces.push_back(word.substr(pieceStart, starts[k] - pieceStart));
      pieceStart = starts[k];
    }
  }
  // The last piece is always pushed, so an empty word yields one empty piece.
  pieces.push_back(word.substr(pieceStart));
  return pieces;
}
}  // namespace

std::vector<std::u16string> wrapLines(const std::u16string& text, SInt32 limit, SInt16 size, Style face) {
  std::vector<std::u16string> lines;
  std::u16string line;
  size_t i = 0;
  // Uses <= so that the word after the last separator is handled too. Once i passes the text's
  // length, the loop ends.
  while (i <= text.size()) {
    // Blanks and newlines both end a word. Consecutive separators produce empty words, each of
    // which can add a blank to the current line.
    size_t j = text.find_first_of(u" \n", i);
    if (j == std::u16string::npos) j = text.size();
    std::vector<std::u16string> pieces = wordPieces(text.substr(i, j - i));
    for (size_t k = 0; k < pieces.size(); ++k) {
      // A blank before the word, nothing between its pieces.
      std::u16string candidate = line.empty() ? pieces[k] : line + (k == 0 ? u" " : u"") + pieces[k];
      // The width check is skipped on an empty line. A piece wider than the limit therefore gets a
      // line of its own and is never split further.
      if (!line.empty() && textWidth(candidate, size, face) > limit) {
        lines.push_back(line);
        line = pieces[k];
      } else {
        line = candidate;
      }
    }
    // A newline always ends the line, even an empty one, so blank lines in the text survive as
    // empty lines.
    if (j < text.size() && text[j] == u'\n') {
      lines.push_back(line);
      line.clear();
    }
    i = j + 1;
  }
  // The last line is always added, so empty text gives one empty line.
  lines.push_back(line);
  return lines;
}

namespace {
// The text's characters with the width each is drawn at.
struct Characters {
  std::vector<size_t> starts;  // each character's first unit, then the text's length
  std::vector<SInt32> widths;
  Characters(const std::u16string& text, SInt16 size, Style face) : starts(zkichars::characterStarts(text)) {
    for (size_t i = 0; i + 1 < starts.size(); ++i)
      widths.push_back(characterAdvance(text, starts[i], starts[i + 1], size, face));
  }
  size_t count() const { return widths.size(); }
};
// The room beside the ellipsis (negative when not even it fits).
SInt32 roomBesideEllipsis(SInt32 limit, SInt16 size, Style face) {
  return limit - textWidth(u"\u2026", size, face);
}
}  // namespace

std::u16string truncateEnd(const std::u16string& text, SInt32 limit, SInt16 size, Style face, bool* truncated) {
  if (truncated) *truncated = false;
  // Text that fits is returned unchanged and the flag stays false.
  if (textWidth(text, size, face) <= limit) return text;
  if (truncated) *truncated = true;
  Characters chars(text, size, face);
  SInt32 room = roomBesideEllipsis(limit, size, face);
  size_t head = 0;
  // Keeps whole characters from the start while they fit in the room beside the ellipsis. With 12
  // pt, a limit of 30 and an ellipsis measuring 7, the room is 23 and three 7-wide characters (21)
  // are kept. A negative room keeps none, leaving just the ellipsis.
  for (SInt32 used = 0; head < chars.count() && used + chars.widths[head] <= room; ++head) used += chars.widths[head];
  // starts has one more entry than widths, so starts[head] is valid even when head equals count().
  return text.substr(0, chars.starts[head]) + u"\u2026";
}
std::u16string truncateMiddle(const std::u16string& text, SInt32 limit, SInt16 size, Style face,
                              bool* truncated) {
  if (truncated) *truncated = false;
  if (textWidth(text, size, face) <= limit) return text;
  if (truncated) *truncated = true;
  Characters chars(text, size, face);
  SInt32 room = roomBesideEllipsis(limit, size, face);
  // Characters taken from the head and the tail in turn, the head first,
  // while they fit.
  size_t head = 0, tail = chars.count();  // the tail kept starts at character tail
  SInt32 used = 0;
  // Takes from the head and then the tail in turns, ending when neither side's next character fits
  // or the two meet. With a room of 23 and 7-wide characters, the steps are head 7, tail 14, head
  // 21: two characters are kept from the head and one from the tail.
  for (bool taken = true; taken && head < tail;) {
    taken = false;
    if (head < tail && used + chars.widths[head] <= room) {
      used += chars.widths[head++];
      taken = true;
    }
    if (head < tail && used + chars.widths[tail - 1] <= room) {
      used += chars.widths[--tail];
      taken = true;
    }
  }
  // head never passes tail, so the kept head and tail never overlap.
  return text.substr(0, chars.starts[head]) + u"\u2026" + text.substr(chars.starts[tail]);
}

std::string systemBytesToUTF8(const void* bytes, size_t length) {
  if (!bytes || length == 0) return std::string();
  CFStringRef s = CFStringCreateWithBytes(nullptr, (const UInt8*)bytes, (CFIndex)length,
                                          CFStringGetSystemEncoding(), false);
  // Bytes the system encoding cannot decode are returned unchanged, as if they were UTF-8.
  if (!s) return std::string((const char*)bytes, length);
  std::string out = ZKICFStringToUTF8(s);
  CFRelease(s);
  return out;
}
std::string utf8ToSystemBytes(const std::string& utf8) {
  CFStringRef s = ZKICFStringCreateWithUTF8(utf8);
  // If the UTF-8 cannot be made into a string, it is returned unchanged.
  if (!s) return utf8;
  CFIndex len = CFStringGetLength(s);
  CFIndex used = 0;
  // The first call, with no buffer, only measures the byte count. The second call fills the
  // buffer. Characters missing from the system encoding become '?'.
  CFStringGetBytes(s, CFRangeMake(0, len), CFStringGetSystemEncoding(), '?', false, nullptr, 0,
                   &used);
  std::string out((size_t)used, '\0');
  CFStringGetBytes(s, CFRangeMake(0, len), CFStringGetSystemEncoding(), '?', false,
                   (UInt8*)&out[0], used, &used);
  CFRelease(s);
  return out;
}
void utf8ToSystemPascal(const std::string& utf8, unsigned char* out) {
  if (!out) return;
  // On any failure, out is left as an empty Pascal string.
  out[0] = 0;
  CFStringRef s = ZKICFStringCreateWithUTF8(utf8);
  if (!s) return;
  // CFStringGetBytes stops before a character that would not fit whole.
  CFIndex used = 0;
  // At most 255 bytes are written after the length byte, so longer text is cut before the first
  // character that would not fit whole.
  CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), CFStringGetSystemEncoding(), '?', false, out + 1, 255,
                   &used);
  out[0] = (unsigned char)used;
  CFRelease(s);
}
size_t utf16Length(const std::string& utf8) {
  size_t n = 0;
  // Counts UTF-16 units. Continuation bytes (10xxxxxx) are skipped, each lead byte counts once,
  // and four-byte leads (0xF0 and up) count twice for a surrogate pair. For example, "a" followed
  // by a four-byte emoji gives 3.
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = (unsigned char)utf8[i];
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

}  // namespace zkigfx

using namespace zkigfx;

void GetPort(GrafPtr* port) {
  if (port) *port = currentPort();
}
void SetPort(GrafPtr port) {
  // Unknown or destroyed ports are ignored, and the current port stays as it was.
  if (isPort(port)) gCurrent = port;
}
Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort) {
  GrafPtr old = currentPort();
  if (outOldPort) *outOldPort = old;
  SetPort(inNewPort);
  // True only when the current port actually changed. Swapping to an invalid port or to the
  // current one gives false.
  return old != currentPort();
}
CGrafPtr GetQDGlobalsThePort(void) { return currentPort(); }
void SetPortWindowPort(WindowRef window) {
  GrafPtr p = GetWindowPort(window);
  if (p) SetPort(p);
}
Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (!rect) return rect;
  // A window's port takes the window's port bounds. Any other port gets a fixed rectangle 1024
  // wide and 768 high.
  if (isPort(port) && port->window) {
    GetWindowPortBounds(port->window, rect);
  } else {
    *rect = Rect{0, 0, 768, 1024};
  }
  return rect;
}
WindowRef GetWindowFromPort(CGrafPtr port) { return isPort(port) ? port->window : nullptr; }
Boolean IsValidPort(CGrafPtr port) { return isPort(port); }
CGrafPtr CreateNewPort(void) { return createPort(nullptr); }
void DisposePort(CGrafPtr port) {
  // Only ports without a window, such as those from CreateNewPort, are destroyed; a window's port
  // is left alone.
  if (port && !port->window) destroyPort(port);
}

// Point stores the vertical coordinate first, so height goes to v and width to h.
void PenSize(SInt16 width, SInt16 height) { cur()->penSize = Point{height, width}; }
void PenMode(SInt16 mode) { cur()->penMode = mode; }
void PenNormal(void) {
  cur()->penSize = Point{1, 1};
  cur()->penMode = patCopy;
}
void GetPenState(PenState* state) {
  if (!state) return;
  state->pnLoc = cur()->penLoc;
  state->pnSize = cur()->penSize;
  state->pnMode = cur()->penMode;
}
void SetPenState(const PenState* state) {
  if (!state) return;
  cur()->penLoc = state->pnLoc;
  cur()->penSize = state->pnSize;
  cur()->penMode = state->pnMode;
}
void GetPen(Point* pt) {
  if (pt) *pt = cur()->penLoc;
}
void MoveTo(SInt16 h, SInt16 v) {
  cur()->penLoc = Point{v, h};
  // With a polygon open, the new location also becomes a vertex. MoveTo never records an
  // operation.
  if (gOpenPoly) gOpenPoly->points.push_back(Point{v, h});
}
void Move(SInt16 dh, SInt16 dv) { MoveTo((SInt16)(cur()->penLoc.h + dh), (SInt16)(cur()->penLoc.v + dv)); }
void LineTo(SInt16 h, SInt16 v) {
  GrafPtr p = cur();
  if (gOpenPoly) {
    // A polygon that opens without a MoveTo starts at the pen's current location.
    if (gOpenPoly->points.empty()) gOpenPoly->points.push_back(p->penLoc);
    gOpenPoly->points.push_back(Point{v, h});
  } else {
    ZKIDrawOp& op = record(p, ZKI_FOURCC('l', 'i', 'n', 'e'));
    // The line is recorded as a rect with the start point as top-left and the end point as
    // bottom-right. It is not normalized, so bottom may lie above top.
    op.rect = Rect{p->penLoc.v, p->penLoc.h, v, h};
  }
  p->penLoc = Point{v, h};
}
void Line(SInt16 dh, SInt16 dv) { LineTo((SInt16)(cur()->penLoc.h + dh), (SInt16)(cur()->penLoc.v + dv)); }

void RGBForeColor(const RGBColor* color) {
  if (!color) return;
  cur()->fore = *color;
  // An index of -1 marks an RGB color. Setting either kind of foreground color also clears the
  // theme brush.
  cur()->foreIndex = -1;
  cur()->brush = 0;
}
void RGBBackColor(const RGBColor* color) {
  if (!color) return;
  cur()->back = *color;
  cur()->backIndex = -1;
}
void GetForeColor(RGBColor* color) {
  if (color) *color = cur()->fore;
}
void GetBackColor(RGBColor* color) {
  if (color) *color = cur()->back;
}
void ForeColor(long color) {
  cur()->fore = colorOfIndex(color);
  // The number is kept as given, even when colorOfIndex did not know it and gave black.
  cur()->foreIndex = (SInt32)color;
  cur()->brush = 0;
}
void BackColor(long color) {
  cur()->back = colorOfIndex(color);
  cur()->backIndex = (SInt32)color;
}

void TextFont(SInt16 font) { cur()->font = font; }
void TextFace(StyleParameter face) { cur()->face = (Style)face; }
void TextSize(SInt16 size) { cur()->size = size; }
void TextMode(SInt16 mode) { cur()->txMode = mode; }
SInt16 GetPortTextFont(CGrafPtr port) { return isPort(port) ? port->font : 0; }
Style GetPortTextFace(CGrafPtr port) { return isPort(port) ? port->face : 0; }
SInt16 GetPortTextSize(CGrafPtr port) { return isPort(port) ? port->size : 0; }
void GetFontInfo(FontInfo* info) {
  if (info) fontInfo(cur()->size, cur()->face, info);
}
SInt16 StringWidth(ConstStr255Param s) {
  if (!s) return 0;
  // s[0] is the Pascal length byte, and the bytes follow it.
  return TextWidth(s + 1, 0, s[0]);
}
SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || byteCount <= 0 || firstByte < 0) return 0;
  std::string u = systemBytesToUTF8((const char*)textBuf + firstByte, (size_t)byteCount);
  // The result is clamped to SInt16's maximum.
  return (SInt16)std::min<SInt32>(textWidthUTF8(u, cur()->size, cur()->face), 32767);
}
SInt16 CharWidth(SInt16 ch) {
  (void)ch;
  // The character itself is ignored; every call returns one narrow advance.
  return charAdvance(cur()->size, cur()->face);
}
void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || byteCount <= 0 || firstByte < 0) return;
  GrafPtr p = cur();
  std::string u = systemBytesToUTF8((const char*)textBuf + firstByte, (size_t)byteCount);
  ZKIDrawOp& op = record(p, ZKI_FOURCC('t', 'e', 'x', 't'));
  op.text = u;
  SInt32 w = textWidthUTF8(u, p->size, p->face);
  FontInfo fi;
  fontInfo(p->size, p->face, &fi);
  // The rect spans from ascent above the pen's baseline to descent below it, across the text's
  // width. For 12 pt "ab" with the pen at h 10, v 20, it is top 11, left 10, bottom 23, right 24,
  // and the pen moves to h 24.
  op.rect = Rect{(SInt16)(p->penLoc.v - fi.ascent), p->penLoc.h, (SInt16)(p->penLoc.v + fi.descent),
                 (SInt16)(p->penLoc.h + w)};
  p->penLoc.h = (SInt16)(p->penLoc.h + w);
}
void DrawString(ConstStr255Param s) {
  if (s) DrawText(s + 1, 0, s[0]);
}
void DrawChar(SInt16 ch) {
  char c = (char)ch;
  DrawText(&c, 0, 1);
}
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just) {
  if (!box) return;
  ZKIDrawOp& op = record(cur(), ZKI_FOURCC('t', 'e', 'b', 'x'));
  op.rect = *box;
  op.just = just;
  // Only the box, the justification and the decoded text are recorded; no wrapping happens here.
  // The box is recorded even when there is no text.
  if (text && length > 0) op.text = systemBytesToUTF8(text, (size_t)length);
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  // The arguments come as left, top, right, bottom, but Rect stores top, left, bottom, right.
  if (r) *r = Rect{top, left, bottom, right};
}
void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = (SInt16)(r->left + dh);
  r->right = (SInt16)(r->right + dh);
  r->top = (SInt16)(r->top + dv);
  r->bottom = (SInt16)(r->bottom + dv);
}
void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = (SInt16)(r->left + dh);
  r->right = (SInt16)(r->right - dh);
  r->top = (SInt16)(r->top + dv);
  r->bottom = (SInt16)(r->bottom - dv);
  // A negative inset grows the rect. An inset that leaves no area collapses it to all zeros.
  if (r->left >= r->right || r->top >= r->bottom) *r = Rect{0, 0, 0, 0};
}
Boolean EmptyRect(const Rect* r) { return !r || r->left >= r->right || r->top >= r->bottom; }
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b) return false;
  // The intersection takes the larger top and left and the smaller bottom and right. When it is
  // empty, dst gets zeros and the result is false.
  Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
         std::min(a->right, b->right)};
  bool ok = !EmptyRect(&r);
  if (dst) *dst = ok ? r : Rect{0, 0, 0, 0};
  return ok;
}
void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return;
  // An empty rect adds nothing, so the other one is copied as it is.
  if (EmptyRect(a)) {
    *dst = *b;
    return;
  }
  if (EmptyRect(b)) {
    *dst = *a;
    return;
  }
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}
Boolean PtInRect(Point pt, const Rect* r) {
  // The right and bottom edges are exclusive.
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
         a->right == b->right;
}
void SetPt(Point* pt, SInt16 h, SInt16 v) {
  if (pt) *pt = Point{v, h};
}

namespace {
void shape(OSType kind, const Rect* r) {
  if (!r) return;
  // A null rect records nothing.
  record(cur(), kind).rect = *r;
}
}  // namespace

void FrameRect(const Rect* r) { shape(ZKI_FOURCC('f', 'r', 'a', 'm'), r); }
void PaintRect(const Rect* r) { shape(ZKI_FOURCC('p', 'a', 'i', 'n'), r); }
void EraseRect(const Rect* r) { shape(ZKI_FOURCC('e', 'r', 'a', 's'), r); }
void InvertRect(const Rect* r) { shape(ZKI_FOURCC('i', 'n', 'v', 'e'), r); }
void FrameOval(const Rect* r) { shape(ZKI_FOURCC('o', 'v', 'f', 'r'), r); }
void PaintOval(const Rect* r) { shape(ZKI_FOURCC('o', 'v', 'p', 'a'), r); }
void EraseOval(const Rect* r) { shape(ZKI_FOURCC('o', 'v', 'p', 'e'), r); }
// The corner oval sizes are dropped; only the rect is recorded.
void FrameRoundRect(const Rect* r, SInt16, SInt16) { shape(ZKI_FOURCC('r', 'r', 'f', 'r'), r); }
void PaintRoundRect(const Rect* r, SInt16, SInt16) { shape(ZKI_FOURCC('r', 'r', 'p', 'a'), r); }

PolyHandle OpenPoly(void) {
  // The caller owns the handle and frees it with KillPoly. A second OpenPoly simply becomes the
  // new target, and the earlier polygon keeps the points it has.
  OpaquePolyHandle* p = new OpaquePolyHandle();
  gOpenPoly = p;
  return p;
}
// The polygon keeps its points and can still be painted, framed or erased.
void ClosePoly(void) { gOpenPoly = nullptr; }
void KillPoly(PolyHandle poly) {
  if (gOpenPoly == poly) gOpenPoly = nullptr;
  delete poly;
}
namespace {
void polyOp(OSType kind, PolyHandle poly) {
  // A polygon without points records nothing.
  if (!poly || poly->points.empty()) return;
  ZKIDrawOp& op = record(cur(), kind);
  op.points = poly->points;
  // The bounds start inverted so the first point sets all four sides. Bottom and right end up as
  // the largest coordinates, not one past them.
  Rect b{32767, 32767, -32768, -32768};
  for (const Point& p : poly->points) {
    b.top = std::min(b.top, p.v);
    b.left = std::min(b.left, p.h);
    b.bottom = std::max(b.bottom, p.v);
    b.right = std::max(b.right, p.h);
  }
  op.rect = b;
}
}  // namespace
void PaintPoly(PolyHandle poly) { polyOp(ZKI_FOURCC('p', 'l', 'p', 'a'), poly); }
void FramePoly(PolyHandle poly) { polyOp(ZKI_FOURCC('p', 'l', 'f', 'r'), poly); }
void ErasePoly(PolyHandle poly) { polyOp(ZKI_FOURCC('p', 'l', 'e', 'r'), poly); }

RgnHandle NewRgn(void) {
  OpaqueRgnHandle* r = new OpaqueRgnHandle();
  // A new region is an all-zero rect.
  r->r = Rect{0, 0, 0, 0};
  return r;
}
void DisposeRgn(RgnHandle rgn) { delete rgn; }
void RectRgn(RgnHandle rgn, const Rect* r) {
  if (rgn && r) rgn->r = *r;
}
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (rgn) rgn->r = Rect{top, left, bottom, right};
}
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  if (rgn && bounds) *bounds = rgn->r;
  return bounds;
}
void GetClip(RgnHandle rgn) {
  // GetClip copies the port's clip rect into the region, and SetClip copies it back.
  if (rgn) rgn->r = cur()->clip;
}
void SetClip(RgnHandle rgn) {
  if (rgn) cur()->clip = rgn->r;
}
void ClipRect(const Rect* r) {
  if (r) cur()->clip = *r;
}
void EraseRgn(RgnHandle rgn) {
  if (rgn) shape(ZKI_FOURCC('r', 'g', 'n', 'e'), &rgn->r);
}

namespace {
// The resource ID of each picture from GetPicture, so that DrawPicture can record which picture
// was drawn.
std::map<PicHandle, SInt16>& pictureIDs() {
  static std::map<PicHandle, SInt16>* m = new std::map<PicHandle, SInt16>();
  return *m;
}
}  // namespace

PicHandle GetPicture(SInt16 pictureID) {
  Handle h = GetResource(ZKI_FOURCC('P', 'I', 'C', 'T'), pictureID);
  if (!h) return nullptr;
  // Getting the same handle again overwrites its entry with the same ID.
  pictureIDs()[(PicHandle)h] = pictureID;
  return (PicHandle)h;
}
void DrawPicture(PicHandle picture, const Rect* dstRect) {
  if (!picture || !dstRect) return;
  ZKIDrawOp& op = record(cur(), ZKI_FOURCC('p', 'i', 'c', 't'));
  op.rect = *dstRect;
  auto it = pictureIDs().find(picture);
  // The recorded mode holds the picture's ID, or 0 for a picture that did not come from
  // GetPicture.
  op.mode = it == pictureIDs().end() ? 0 : it->second;
}
void KillPicture(PicHandle picture) {
  if (!picture) return;
  // The ID is dropped first, so a later handle at the same address does not inherit it.
  pictureIDs().erase(picture);
  DisposeHandle((Handle)picture);
}
