// QuickDraw of the headless platform: ports with their drawing state (pen,
// colors, text font, face and size, clip) whose drawing calls are recorded,
// not rendered. Tests read the records through HIToolbox/ZKITestDriver.h.
//
// Text metrics are fixed so that layouts never depend on installed fonts.
// For a font size s (0 means 12) and face f, each character as a reader
// sees it (a grapheme cluster: a letter with its combining marks, a
// surrogate pair, an emoji sequence) advances by
//   (s * 6 + 5) / 10, plus 1 when f has bold (so 13 pt: 8, 12 pt: 7,
//     11 pt: 7, 10 pt: 6, 9 pt: 5);
//   an em, s plus 1 when f has bold, for East Asian wide and full-width
//     characters (kana, kanji, Hangul, full-width forms) and emoji;
//   nothing for combining marks, joiners and format characters that stand
//     alone (Unicode's character widths, as libutf8proc gives them);
//   ascent = s - s / 4, descent = s / 4, leading = 0, widMax = the advance.
// The font number does not change the metrics. Appearance.h maps theme fonts
// to sizes (system 13, small system 11, views 12, label 10).
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
};

typedef unsigned char Style;
typedef SInt16 StyleParameter;
typedef Style StyleField;
enum { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 0x10,
       condense = 0x20, extend = 0x40 };

// The eight colors of the old color model (ForeColor, BackColor).
enum {
  whiteColor = 30,
  blackColor = 33,
  yellowColor = 69,
  magentaColor = 137,
  redColor = 205,
  cyanColor = 273,
  greenColor = 341,
  blueColor = 409
};

// Transfer modes.
enum { srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3, patCopy = 8, patOr = 9, patXor = 10,
       patBic = 11, ditherCopy = 64, graphicsModeStraightAlpha = 256 };

// Font numbers.
enum { systemFont = 0, applFont = 1, kFontIDGeneva = 3, kFontIDMonaco = 4,
       kFontIDHelvetica = 21, kFontIDTimes = 20, kFontIDCourier = 22 };

struct FontInfo {
  SInt16 ascent;
  SInt16 descent;
  SInt16 widMax;
  SInt16 leading;
};

struct PenState {
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
};

// Pictures: a handle whose block starts with this header. GetPicture reads
// 'PICT' resources of the current resource chain (CarbonCore/Resources.h);
// only the header is interpreted.
struct Picture {
  SInt16 picSize;
  Rect picFrame;
};
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

// Regions are rectangles here (the union of two rectangles is their bounding
// box); enough for clipping and erasing.
typedef struct OpaqueRgnHandle* RgnHandle;
// Polygons record their points; PaintPoly and FramePoly record the bounding
// box and the points.
typedef struct OpaquePolyHandle* PolyHandle;

typedef struct OpaqueGDHandle* GDHandle;

ZKI_EXTERN_C_BEGIN

// Ports. Every window has one (GetWindowPort); there is also a screen port,
// the current port until another is set. The current port is main-thread
// state.
ZKI_EXPORT void GetPort(GrafPtr* port);
ZKI_EXPORT void SetPort(GrafPtr port);
ZKI_EXPORT Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort);
ZKI_EXPORT CGrafPtr GetQDGlobalsThePort(void);
ZKI_EXPORT void SetPortWindowPort(WindowRef window);
ZKI_EXPORT Rect* GetPortBounds(CGrafPtr port, Rect* rect);
ZKI_EXPORT WindowRef GetWindowFromPort(CGrafPtr port);
ZKI_EXPORT Boolean IsValidPort(CGrafPtr port);
// A port of its own, not tied to a window (recorded like any other).
ZKI_EXPORT CGrafPtr CreateNewPort(void);
ZKI_EXPORT void DisposePort(CGrafPtr port);

// Pen.
ZKI_EXPORT void PenSize(SInt16 width, SInt16 height);
ZKI_EXPORT void PenMode(SInt16 mode);
ZKI_EXPORT void PenNormal(void);
ZKI_EXPORT void GetPenState(PenState* state);
ZKI_EXPORT void SetPenState(const PenState* state);
ZKI_EXPORT void GetPen(Point* pt);
ZKI_EXPORT void MoveTo(SInt16 h, SInt16 v);
ZKI_EXPORT void Move(SInt16 dh, SInt16 dv);
ZKI_EXPORT void LineTo(SInt16 h, SInt16 v);
ZKI_EXPORT void Line(SInt16 dh, SInt16 dv);

// Colors. ForeColor/BackColor take the eight color constants above.
ZKI_EXPORT void RGBForeColor(const RGBColor* color);
ZKI_EXPORT void RGBBackColor(const RGBColor* color);
ZKI_EXPORT void GetForeColor(RGBColor* color);
ZKI_EXPORT void GetBackColor(RGBColor* color);
ZKI_EXPORT void ForeColor(long color);
ZKI_EXPORT void BackColor(long color);

// Text state and measuring (metrics at the top of this file).
ZKI_EXPORT void TextFont(SInt16 font);
ZKI_EXPORT void TextFace(StyleParameter face);
ZKI_EXPORT void TextSize(SInt16 size);
ZKI_EXPORT void TextMode(SInt16 mode);
ZKI_EXPORT SInt16 GetPortTextFont(CGrafPtr port);
ZKI_EXPORT Style GetPortTextFace(CGrafPtr port);
ZKI_EXPORT SInt16 GetPortTextSize(CGrafPtr port);
ZKI_EXPORT void GetFontInfo(FontInfo* info);
ZKI_EXPORT SInt16 StringWidth(ConstStr255Param s);
ZKI_EXPORT SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
ZKI_EXPORT SInt16 CharWidth(SInt16 ch);
// Drawing text at the pen (the pen moves by the text's width). Bytes are in
// the system encoding.
ZKI_EXPORT void DrawString(ConstStr255Param s);
ZKI_EXPORT void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
ZKI_EXPORT void DrawChar(SInt16 ch);
// Text in a box, wrapped at blanks; just is teFlushDefault, teCenter,
// teFlushRight or teFlushLeft.
enum { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2,
       teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };
ZKI_EXPORT void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just);

// Rectangles (pure arithmetic).
ZKI_EXPORT void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
ZKI_EXPORT void OffsetRect(Rect* r, SInt16 dh, SInt16 dv);
ZKI_EXPORT void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
ZKI_EXPORT Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
ZKI_EXPORT void UnionRect(const Rect* a, const Rect* b, Rect* dst);
ZKI_EXPORT Boolean PtInRect(Point pt, const Rect* r);
ZKI_EXPORT Boolean EqualRect(const Rect* a, const Rect* b);
ZKI_EXPORT Boolean EmptyRect(const Rect* r);
ZKI_EXPORT void SetPt(Point* pt, SInt16 h, SInt16 v);

// Shapes (recorded with the port's state).
ZKI_EXPORT void FrameRect(const Rect* r);
ZKI_EXPORT void PaintRect(const Rect* r);
ZKI_EXPORT void EraseRect(const Rect* r);
ZKI_EXPORT void InvertRect(const Rect* r);
ZKI_EXPORT void FrameOval(const Rect* r);
ZKI_EXPORT void PaintOval(const Rect* r);
ZKI_EXPORT void EraseOval(const Rect* r);
ZKI_EXPORT void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
ZKI_EXPORT void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);

// Polygons: OpenPoly starts recording the pen's lines (MoveTo/LineTo) into a
// polygon instead of the port; ClosePoly ends it.
ZKI_EXPORT PolyHandle OpenPoly(void);
ZKI_EXPORT void ClosePoly(void);
ZKI_EXPORT void KillPoly(PolyHandle poly);
ZKI_EXPORT void PaintPoly(PolyHandle poly);
ZKI_EXPORT void FramePoly(PolyHandle poly);
ZKI_EXPORT void ErasePoly(PolyHandle poly);

// Regions and clipping.
ZKI_EXPORT RgnHandle NewRgn(void);
ZKI_EXPORT void DisposeRgn(RgnHandle rgn);
ZKI_EXPORT void RectRgn(RgnHandle rgn, const Rect* r);
ZKI_EXPORT void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
ZKI_EXPORT Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
ZKI_EXPORT void GetClip(RgnHandle rgn);
ZKI_EXPORT void SetClip(RgnHandle rgn);
ZKI_EXPORT void ClipRect(const Rect* r);
ZKI_EXPORT void EraseRgn(RgnHandle rgn);

// Pictures.
ZKI_EXPORT PicHandle GetPicture(SInt16 pictureID);
ZKI_EXPORT void DrawPicture(PicHandle picture, const Rect* dstRect);
ZKI_EXPORT void KillPicture(PicHandle picture);

// Gets the port's CG context for Core Graphics drawing (Graphics/CoreGraphics.h).
typedef struct CGContext* CGContextRef;
ZKI_EXPORT OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
ZKI_EXPORT OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);

ZKI_EXTERN_C_END
