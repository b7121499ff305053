// Images of the headless platform: PNG and TIFF files read for their size,
// Core Graphics contexts of ports and graphics importers, all drawing
// recorded in the port.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CarbonCore/MacMemory.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/CoreGraphics.h"
#include "Graphics/GraphicsInternal.h"
#include "Graphics/ImageImport.h"

namespace {

std::string pathOfURL(CFURLRef url) {
  // Yields an empty string for a null URL or a failed conversion, including a path longer than the
  // 4096-byte buffer.
  if (!url) return std::string();
  char buf[4096];
  if (!CFURLGetFileSystemRepresentation(url, true, (UInt8*)buf, sizeof buf)) return std::string();
  return buf;
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads at most limit bytes and shrinks out to what was read. A file that opens but is empty still
// returns true, with out empty.
bool readFile(const std::string& path, std::vector<unsigned char>& out, size_t limit) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out.resize(limit);
  size_t n = fread(out.data(), 1, limit, f);
  fclose(f);
  out.resize(n);
  return true;
}

// Width and height from a PNG's header chunk.
bool pngSize(const std::vector<unsigned char>& d, UInt32* w, UInt32* h) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the 8-byte signature, the chunk length and type, and the big-endian width and
  // height at offsets 16 and 20.
  if (d.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (d[i] != sig[i]) return false;
  // The first chunk must be IHDR; its length field at bytes 8 to 11 is not checked.
  if (d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return false;
  *w = (UInt32)d[16] << 24 | (UInt32)d[17] << 16 | (UInt32)d[18] << 8 | d[19];
  *h = (UInt32)d[20] << 24 | (UInt32)d[21] << 16 | (UInt32)d[22] << 8 | d[23];
  // A zero dimension is treated as not an image.
  return *w > 0 && *h > 0;
}

// Width and height from the first directory of a TIFF file.
bool tiffSize(const std::vector<unsigned char>& d, UInt32* w, UInt32* h) {
  if (d.size() < 8) return false;
  bool le;
  // "II" marks little-endian and "MM" big-endian, each followed by 42 in that order.
  if (d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) le = true;
  else if (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42) le = false;
  else return false;
  // An out-of-range read yields 0 instead of reaching past the buffer, so a cut-off header ends in
  // a zero size and failure.
  auto u16 = [&](size_t o) -> UInt32 {
    if (o + 2 > d.size()) return 0;
    return le ? (UInt32)(d[o] | d[o + 1] << 8) : (UInt32)(d[o] << 8 | d[o + 1]);
  };
  auto u32 = [&](size_t o) -> UInt32 {
    if (o + 4 > d.size()) return 0;
    return le ? ((UInt32)d[o] | (UInt32)d[o + 1] << 8 | (UInt32)d[o + 2] << 16 | (UInt32)d[o + 3] << 24)
              : ((UInt32)d[o] << 24 | (UInt32)d[o + 1] << 16 | (UInt32)d[o + 2] << 8 | d[o + 3]);
  };
  // Offset of the first directory; it must lie within the bytes read.
  size_t ifd = u32(4);
  if (ifd + 2 > d.size()) return false;
  UInt32 n = u16(ifd);
  *w = *h = 0;
  for (UInt32 i = 0; i < n; ++i) {
    // Entries are 12 bytes each: tag, type, count, then the value field at e + 8.
    size_t e = ifd + 2 + 12 * (size_t)i;
    if (e + 12 > d.size()) break;
    UInt32 tag = u16(e), type = u16(e + 2);
    // Type 3 (SHORT) keeps its value in the first two bytes of the field; other types are read as
    // 32 bits. E.g. big-endian 01 00 00 03 00 00 00 01 02 80 00 00 gives tag 256 with v = 0x0280 =
    // 640.
    UInt32 v = (type == 3) ? u16(e + 8) : u32(e + 8);
    // A tag appearing twice keeps its last value.
    if (tag == 256) *w = v;
    if (tag == 257) *h = v;
  }
  return *w > 0 && *h > 0;
}

bool imageSize(const std::string& path, UInt32* w, UInt32* h) {
  std::vector<unsigned char> d;
  // Only the first 64 KiB are read, so a TIFF whose first directory lies beyond it fails.
  if (!readFile(path, d, 65536)) return false;
  // PNG is tried first. pngSize writes w and h only after its signature matched, and tiffSize
  // resets them before scanning.
  return pngSize(d, w, h) || tiffSize(d, w, h);
}

}  // namespace

struct CGDataProvider {
  // The creator holds the first reference; the last release deletes.
  std::atomic<long> refs{1};
  std::string path;
};
struct CGImage {
  std::atomic<long> refs{1};
  UInt32 width = 0;
  UInt32 height = 0;
  // Base name of the file, recorded as the text of image draw ops.
  std::string name;
};
struct CGImageSource {
  std::string path;
};
struct CGContext {
  GrafPtr port = nullptr;
  // Starts as the identity; saved is a stack of transforms only.
  CGAffineTransform ctm = {1, 0, 0, 1, 0, 0};
  std::vector<CGAffineTransform> saved;
};
// Importer state. natural comes from the file header; bounds is used only once boundsSet is true;
// a null or unknown port means the current port at draw time.
struct ComponentInstanceRecord {
  std::string path;
  Rect natural = {0, 0, 0, 0};
  Rect bounds = {0, 0, 0, 0};
  bool boundsSet = false;
  GrafPtr port = nullptr;
  SInt32 mode = srcCopy;
};

// Only checks that the file opens; whether it is an image is decided when an image is made from
// it.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
  std::string p = pathOfURL(url);
  if (p.empty()) return nullptr;
  FILE* f = fopen(p.c_str(), "rb");
  if (!f) return nullptr;
  fclose(f);
  CGDataProvider* d = new CGDataProvider();
  d->path = p;
  return d;
}
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  if (provider) provider->refs.fetch_add(1);
  return provider;
}
void CGDataProviderRelease(CGDataProviderRef provider) {
  // fetch_sub returns the prior count, so 1 means this was the last reference.
  if (provider && provider->refs.fetch_sub(1) == 1) delete provider;
}

namespace {
// Reads the file's header again on each call.
CGImageRef makeImage(const std::string& path) {
  UInt32 w = 0, h = 0;
  if (!imageSize(path, &w, &h)) return nullptr;
  CGImage* img = new CGImage();
  img->width = w;
  img->height = h;
  img->name = baseName(path);
  return img;
}
}  // namespace

// TIFF data is accepted too, since imageSize tries both; decode, interpolation and intent are
// ignored.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool,
                                            CGColorRenderingIntent) {
  if (!source) return nullptr;
  return makeImage(source->path);
}
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef) {
  std::string p = pathOfURL(url);
  UInt32 w, h;
  // The file is read here to refuse non-images early, and read again when the image is created.
  if (p.empty() || !imageSize(p, &w, &h)) return nullptr;
  CGImageSource* s = new CGImageSource();
  s->path = p;
  return s;
}
size_t CGImageSourceGetCount(CGImageSourceRef source) { return source ? 1 : 0; }
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef) {
  if (!source || index != 0) return nullptr;
  return makeImage(source->path);
}
CGImageRef CGImageRetain(CGImageRef image) {
  if (image) image->refs.fetch_add(1);
  return image;
}
void CGImageRelease(CGImageRef image) {
  if (image && image->refs.fetch_sub(1) == 1) delete image;
}
size_t CGImageGetWidth(CGImageRef image) { return image ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height : 0; }

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (!context) return paramErr;
  *context = nullptr;
  // The context starts with an identity transform; the flip to the port's bottom-left origin
  // happens in CGContextDrawImage.
  if (!zkigfx::isPort(port)) return paramErr;
  CGContext* c = new CGContext();
  c->port = port;
  *context = c;
  return noErr;
}
OSStatus QDEndCGContext(CGrafPtr, CGContextRef* context) {
  if (!context || !*context) return paramErr;
  delete *context;
  *context = nullptr;
  return noErr;
}
void CGContextSaveGState(CGContextRef c) {
  if (c) c->saved.push_back(c->ctm);
}
void CGContextRestoreGState(CGContextRef c) {
  // A restore without a matching save is ignored.
  if (!c || c->saved.empty()) return;
  c->ctm = c->saved.back();
  c->saved.pop_back();
}
void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (!c) return;
  CGAffineTransform& m = c->ctm;
  // The offset goes through the current transform. E.g. after a scale by 2, a translation of 10
  // adds 20 to tx.
  m.tx += m.a * tx + m.c * ty;
  m.ty += m.b * tx + m.d * ty;
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  if (!c) return;
  // Scales the x column by sx and the y column by sy; the translation is unchanged.
  c->ctm.a *= sx;
  c->ctm.b *= sx;
  c->ctm.c *= sy;
  c->ctm.d *= sy;
}
CGAffineTransform CGContextGetCTM(CGContextRef c) {
  return c ? c->ctm : CGAffineTransform{1, 0, 0, 1, 0, 0};
}
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  if (!c || !image || !zkigfx::isPort(c->port)) return;
  const CGAffineTransform& m = c->ctm;
  double xs[4], ys[4];
  // All four corners are transformed and their bounding box taken, so a negative scale (a flip)
  // still gives an ordered rect.
  const double px[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x,
                        rect.origin.x + rect.size.width};
  const double py[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height,
                        rect.origin.y + rect.size.height};
  for (int i = 0; i < 4; ++i) {
    xs[i] = m.a * px[i] + m.c * py[i] + m.tx;
    ys[i] = m.b * px[i] + m.d * py[i] + m.ty;
  }
  double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, xs[i]);
    maxX = std::max(maxX, xs[i]);
    minY = std::min(minY, ys[i]);
    maxY = std::max(maxY, ys[i]);
  }
  Rect pb;
  GetPortBounds(c->port, &pb);
  double height = pb.bottom - pb.top;
  ZKIDrawOp& op = zkigfx::record(c->port, ZKI_FOURCC('i', 'm', 'a', 'g'));
  // Turns y-up into the port's y-down using the port's height. E.g. height 200 and y from 10 to 50
  // give top 150 and bottom 190.
  op.rect = Rect{(SInt16)std::lround(height - maxY), (SInt16)std::lround(minX),
                 (SInt16)std::lround(height - minY), (SInt16)std::lround(maxX)};
  op.text = image->name;
  // Core Graphics images are recorded with mode 0; importers record their own graphics mode.
  op.mode = 0;
}
// No-ops, since nothing is rendered, only recorded.
void CGContextFlush(CGContextRef) {}
void CGContextSynchronize(CGContextRef) {}

OSErr QTNewDataReferenceFromCFURL(CFURLRef url, UInt32, Handle* outDataRef, OSType* outDataRefType) {
  if (!outDataRef) return paramErr;
  *outDataRef = nullptr;
  std::string p = pathOfURL(url);
  if (p.empty()) return paramErr;
  // The handle holds the path with its terminating NUL; the caller disposes it.
  Handle h = NewHandle((Size)p.size() + 1);
  if (!h) return memFullErr;
  memcpy(*h, p.c_str(), p.size() + 1);
  *outDataRef = h;
  // The type is always the URL subtype; the flags are ignored.
  if (outDataRefType) *outDataRefType = URLDataHandlerSubType;
  return noErr;
}
OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType, GraphicsImportComponent* importer) {
  if (!importer) return paramErr;
  *importer = nullptr;
  if (!dataRef || !*dataRef || GetHandleSize(dataRef) <= 0) return paramErr;
  // The path ends at the first NUL or at the handle's size; the data reference type is ignored.
  std::string p(*dataRef, strnlen(*dataRef, (size_t)GetHandleSize(dataRef)));
  UInt32 w = 0, h = 0;
  if (!imageSize(p, &w, &h)) return cantFindHandler;
  ComponentInstanceRecord* gi = new ComponentInstanceRecord();
  gi->path = p;
  // The rect is top-left (0, 0) with height and width clamped to 32767. E.g. a 40000 x 100 image
  // gives {0, 0, 100, 32767}.
  gi->natural = Rect{0, 0, (SInt16)std::min<UInt32>(h, 32767), (SInt16)std::min<UInt32>(w, 32767)};
  *importer = gi;
  return noErr;
}
ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent gi, Rect* naturalBounds) {
  if (!gi || !naturalBounds) return paramErr;
  *naturalBounds = gi->natural;
  return noErr;
}
ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent gi, const Rect* bounds) {
  if (!gi || !bounds) return paramErr;
  gi->bounds = *bounds;
  gi->boundsSet = true;
  return noErr;
}
ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent gi, Rect* bounds) {
  if (!gi || !bounds) return paramErr;
  *bounds = gi->boundsSet ? gi->bounds : gi->natural;
  return noErr;
}
ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent gi, CGrafPtr port, GDHandle) {
  if (!gi) return paramErr;
  // Not checked here; at draw time a port that isPort does not know falls back to the current
  // port.
  gi->port = port;
  return noErr;
}
ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent gi, SInt32 graphicsMode,
                                              const RGBColor*) {
  if (!gi) return paramErr;
  gi->mode = graphicsMode;
  return noErr;
}
ComponentResult GraphicsImportDraw(GraphicsImportComponent gi) {
  if (!gi) return paramErr;
  GrafPtr port = zkigfx::isPort(gi->port) ? gi->port : zkigfx::currentPort();
  ZKIDrawOp& op = zkigfx::record(port, ZKI_FOURCC('i', 'm', 'a', 'g'));
  op.rect = gi->boundsSet ? gi->bounds : gi->natural;
  op.text = baseName(gi->path);
  op.mode = gi->mode;
  return noErr;
}
OSErr CloseComponent(ComponentInstance instance) {
  // A null instance is harmless, since deleting a null pointer does nothing.
  delete instance;
  return noErr;
}
