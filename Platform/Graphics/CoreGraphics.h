// Core Graphics of the headless platform: images that know their natural
// size, and contexts of ports whose image drawing is recorded (with the
// rectangle converted back to the port's coordinates).
//
// Images: PNG and TIFF files are read for their size only (pixels are never
// decoded). A context from QDBeginCGContext starts with its origin at the
// port's bottom-left and y growing upwards; translations and scales of the
// current transformation apply to what is drawn.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/QuickDraw.h"

typedef double CGFloat;
struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
struct CGAffineTransform {
  CGFloat a, b, c, d, tx, ty;
};

typedef struct CGImage* CGImageRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImageSource* CGImageSourceRef;
typedef struct CGColorSpace* CGColorSpaceRef;

enum CGColorRenderingIntent : SInt32 {
  kCGRenderingIntentDefault = 0,
  kCGRenderingIntentAbsoluteColorimetric,
  kCGRenderingIntentRelativeColorimetric,
  kCGRenderingIntentPerceptual,
  kCGRenderingIntentSaturation
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
  return CGRect{CGPoint{x, y}, CGSize{w, h}};
}
inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat w, CGFloat h) { return CGSize{w, h}; }

ZKI_EXTERN_C_BEGIN
// Data providers over files.
ZKI_EXPORT CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
ZKI_EXPORT CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
ZKI_EXPORT void CGDataProviderRelease(CGDataProviderRef provider);

// Images: null when the data is not a PNG (or TIFF) file.
ZKI_EXPORT CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source,
                                                       const CGFloat* decode,
                                                       bool shouldInterpolate,
                                                       CGColorRenderingIntent intent);
ZKI_EXPORT CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
ZKI_EXPORT size_t CGImageSourceGetCount(CGImageSourceRef source);
ZKI_EXPORT CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index,
                                                      CFDictionaryRef options);
ZKI_EXPORT CGImageRef CGImageRetain(CGImageRef image);
ZKI_EXPORT void CGImageRelease(CGImageRef image);
ZKI_EXPORT size_t CGImageGetWidth(CGImageRef image);
ZKI_EXPORT size_t CGImageGetHeight(CGImageRef image);

// Contexts (from QDBeginCGContext).
ZKI_EXPORT void CGContextSaveGState(CGContextRef c);
ZKI_EXPORT void CGContextRestoreGState(CGContextRef c);
ZKI_EXPORT void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
ZKI_EXPORT void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
ZKI_EXPORT CGAffineTransform CGContextGetCTM(CGContextRef c);
ZKI_EXPORT void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
ZKI_EXPORT void CGContextFlush(CGContextRef c);
ZKI_EXPORT void CGContextSynchronize(CGContextRef c);
ZKI_EXTERN_C_END
