// Appearance: theme fonts, theme text measuring and drawing, theme brushes.
// Theme fonts have fixed sizes (the metrics are those of Graphics/QuickDraw.h):
//   kThemeSystemFont 13, kThemeEmphasizedSystemFont 13 bold,
//   kThemeSmallSystemFont 11, kThemeSmallEmphasizedSystemFont 11 bold,
//   kThemeViewsFont 12, kThemeApplicationFont 12, kThemeLabelFont 10,
//   kThemeMenuItemFont 13, kThemeCurrentPortFont the port's size and face.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/HIToolboxTypes.h"

typedef UInt16 ThemeFontID;
enum {
  kThemeSystemFont = 0,
  kThemeSmallSystemFont = 1,
  kThemeSmallEmphasizedSystemFont = 2,
  kThemeViewsFont = 3,
  kThemeEmphasizedSystemFont = 4,
  kThemeApplicationFont = 5,
  kThemeLabelFont = 6,
  kThemeMenuTitleFont = 100,
  kThemeMenuItemFont = 101,
  kThemeCurrentPortFont = 200
};
typedef UInt32 ThemeDrawState;
enum { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
typedef SInt16 ThemeBrush;
enum {
  kThemeBrushDialogBackgroundActive = 1,
  kThemeBrushDialogBackgroundInactive = 2,
  kThemeBrushAlertBackgroundActive = 3,
  kThemeBrushDocumentWindowBackground = 15,
  kThemeBrushBlack = -5,
  kThemeBrushWhite = -6,
  kThemeBrushPrimaryHighlightColor = -3,
  kThemeBrushSecondaryHighlightColor = -4,
  kThemeBrushFocusHighlight = 19
};
typedef UInt16 ThemeTextColor;
typedef SInt16 TruncCode;
enum { truncEnd = 0, truncMiddle = 0x4000, smTruncEnd = 0, smTruncMiddle = 0x4000 };

ZKI_EXTERN_C_BEGIN
// Without wrapping: ioBounds gets the text's width and one line's height.
// With wrapping: ioBounds->h is the width limit on entry; the text is broken
// at blanks and ioBounds gets the widest line and lines x line height.
// outBaseline (may be null) gets -descent.
ZKI_EXPORT OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID fontID,
                                           ThemeDrawState state, Boolean wrapToWidth,
                                           Point* ioBounds, SInt16* outBaseline);
// Recorded as theme text in the current port, with the box and the
// justification (teFlushDefault, teCenter, teFlushRight, teFlushLeft).
ZKI_EXPORT OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID fontID, ThemeDrawState state,
                                     Boolean wrapToWidth, const Rect* boundingBox, SInt16 just,
                                     void* context);
// Cuts the text so that it fits the width, ending (truncEnd) or middle
// (truncMiddle) replaced by an ellipsis (U+2026).
ZKI_EXPORT OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID fontID,
                                      ThemeDrawState state, SInt16 pixelWidthLimit,
                                      TruncCode truncWhere, Boolean* outTruncated);
ZKI_EXPORT OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode script, Str255 outFontName,
                                 SInt16* outFontSize, Style* outStyle);
// The pen's or background's brush (recorded with the drawing); the fore or
// back color becomes a fixed color of the brush.
ZKI_EXPORT OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
ZKI_EXPORT OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
ZKI_EXPORT OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice);
ZKI_EXPORT OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush brush, Boolean update);
ZKI_EXTERN_C_END
