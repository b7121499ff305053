// Unicode text styles and layouts for measuring and drawing text, with the
// fixed metrics of Graphics/QuickDraw.h (size from kATSUSizeTag, bold from
// kATSUQDBoldfaceTag). Drawing is recorded in the current port.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "Graphics/QuickDraw.h"

typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;
typedef UInt32 ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef const void* ConstATSUAttributeValuePtr;
typedef Fixed ATSUTextMeasurement;
typedef UInt32 ATSUFontID;
typedef UInt32 UniCharArrayOffset;
typedef const UniChar* ConstUniCharArrayPtr;

enum {
  kATSUQDBoldfaceTag = 256,
  kATSUQDItalicTag = 257,
  kATSUQDUnderlineTag = 258,
  kATSUFontTag = 261,
  kATSUSizeTag = 262,
  kATSUColorTag = 263
};
enum { kATSUToTextEnd = 0xFFFFFFFFu, kATSUFromTextBeginning = 0xFFFFFFFEu };
enum { kATSUInvalidStyleErr = -8800, kATSUInvalidTextLayoutErr = -8790,
       kATSUNotSetErr = -8808 };

#define ZKIFixedToInt(f) ((SInt32)((f) >> 16))
#define ZKIIntToFixed(i) ((Fixed)((SInt32)(i) * 65536))

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT OSStatus ATSUCreateStyle(ATSUStyle* style);
ZKI_EXPORT OSStatus ATSUCreateAndCopyStyle(ATSUStyle source, ATSUStyle* style);
ZKI_EXPORT OSStatus ATSUDisposeStyle(ATSUStyle style);
// Tags understood: size (Fixed), bold and italic and underline (Boolean), font
// (ATSUFontID), color (RGBColor); others are kept and ignored.
ZKI_EXPORT OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count,
                                      const ATSUAttributeTag tags[], const ByteCount sizes[],
                                      const ATSUAttributeValuePtr values[]);
ZKI_EXPORT OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize,
                                     ATSUAttributeValuePtr value, ByteCount* actualSize);
// A layout over the caller's text (copied); one style for the whole text
// (the first run's).
ZKI_EXPORT OSStatus ATSUCreateTextLayoutWithTextPtr(ConstUniCharArrayPtr text,
                                                    UniCharArrayOffset offset,
                                                    UniCharCount length, UniCharCount totalLength,
                                                    ItemCount numberOfRuns,
                                                    const UniCharCount runLengths[],
                                                    ATSUStyle styles[], ATSUTextLayout* layout);
ZKI_EXPORT OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout);
// Width of the line as before = 0 and after = width, with ascent and descent.
ZKI_EXPORT OSStatus ATSUGetUnjustifiedBounds(ATSUTextLayout layout, UniCharArrayOffset lineStart,
                                             UniCharCount lineLength,
                                             ATSUTextMeasurement* textBefore,
                                             ATSUTextMeasurement* textAfter,
                                             ATSUTextMeasurement* ascent,
                                             ATSUTextMeasurement* descent);
ZKI_EXPORT OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset lineOffset,
                                 UniCharCount lineLength, ATSUTextMeasurement x,
                                 ATSUTextMeasurement y);

// Drawing a CFString in a box with a style (null: the system font), recorded
// like TETextBox.
struct TXNTextBoxOptionsData {
  UInt32 optionTags;
  Fixed flushness;
  Fixed justification;
  Fixed rotation;
  void* options;
};
ZKI_EXPORT OSStatus TXNDrawCFStringTextBox(CFStringRef text, const Rect* box, ATSUStyle style,
                                           const TXNTextBoxOptionsData* options);
ZKI_EXTERN_C_END
