// Internal to the platform library: ports, their drawing state and records,
// and the fixed text metrics. Not for use outside Platform/.
#pragma once

#include <string>
#include <vector>

#include "Graphics/QuickDraw.h"
#include "HIToolbox/ZKITestDriver.h"

struct OpaqueGrafPtr {
  WindowRef window = nullptr;  // null for the screen port and CreateNewPort ports
  Point penLoc = {0, 0};
  Point penSize = {1, 1};
  SInt16 penMode = patCopy;
  RGBColor fore = {0, 0, 0};
  RGBColor back = {0xFFFF, 0xFFFF, 0xFFFF};
  SInt32 foreIndex = blackColor;
  SInt32 backIndex = whiteColor;
  SInt16 brush = 0;
  SInt16 font = 0;
  Style face = 0;
  SInt16 size = 0;
  SInt16 txMode = srcOr;
  Rect clip = {-32768, -32768, 32767, 32767};
  ControlRef drawingControl = nullptr;  // the control whose drawing is being recorded
  std::vector<ZKIDrawOp> ops;
};

namespace zkigfx {

// The current port (the screen port until another is set).
GrafPtr currentPort();
GrafPtr screenPort();
// A port for a window (owned by the window, freed by destroyPort).
GrafPtr createPort(WindowRef window);
void destroyPort(GrafPtr port);
bool isPort(GrafPtr port);
void resetAllPorts();  // the screen port's state and every record
void clearAllOps();

// Records an operation of the given kind with the port's current state.
ZKIDrawOp& record(GrafPtr port, OSType kind);

// Metrics. The one text measure of the toolbox, for what it draws, what
// it measures for the panes and what listings check: every character as a
// reader sees it (a grapheme cluster: a letter with its combining marks, a
// surrogate pair, an emoji sequence) one advance (charAdvance: 8 pixels at
// 13 points, 7 at 11), except East Asian wide and full-width characters and
// emoji, an em (emAdvance: the font size), and combining marks, joiners and
// format characters standing alone, nothing. Bold adds a pixel to each.
SInt16 effectiveSize(SInt16 size);
SInt16 charAdvance(SInt16 size, Style face);
SInt16 emAdvance(SInt16 size, Style face);
void fontInfo(SInt16 size, Style face, FontInfo* info);
// The height of one line of text (ascent + descent + leading).
SInt16 lineHeight(SInt16 size, Style face);
// The width of a UTF-16 text.
SInt32 textWidth(const std::u16string& text, SInt16 size, Style face);
// The same of UTF-8 text.
SInt32 textWidthUTF8(const std::string& utf8, SInt16 size, Style face);
// The least a text shortened at its end takes: its first character and an
// ellipsis (the text itself when it is one character).
SInt32 leastShownWidth(const std::u16string& text, SInt16 size, Style face);
// The text broken at blanks (and at line ends) into lines no wider than the
// limit; a word wider than the limit stands on a line of its own.
std::vector<std::u16string> wrapLines(const std::u16string& text, SInt32 limit, SInt16 size, Style face);
// The text cut at its end to fit the width, with an ellipsis (U+2026) after
// what is kept; characters are kept or dropped whole (never a letter
// without its marks or half a surrogate pair). The text itself
// when it fits. truncated (may be null) says whether it was cut.
std::u16string truncateEnd(const std::u16string& text, SInt32 limit, SInt16 size, Style face,
                           bool* truncated = nullptr);
// The same with the ellipsis in the middle: the first half and the last
// half of what is kept.
std::u16string truncateMiddle(const std::u16string& text, SInt32 limit, SInt16 size, Style face,
                              bool* truncated = nullptr);

// Text in the system encoding <-> UTF-8.
std::string systemBytesToUTF8(const void* bytes, size_t length);
std::string utf8ToSystemBytes(const std::string& utf8);
// UTF-8 text as a Pascal string (length byte, then at most 255 bytes) in the
// system encoding; a longer text is cut after its last whole character.
void utf8ToSystemPascal(const std::string& utf8, unsigned char* out);
size_t utf16Length(const std::string& utf8);

}  // namespace zkigfx
