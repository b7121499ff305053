// Ports and recorded drawing, fixed text metrics, images and theme text.

#include "ui_fixture.h"

namespace {
// Draw procedure for the user pane. It paints the pane's bounds red, frames them one pixel in with
// black, then draws "10" in 10-point bold at the inset rectangle's bottom-left.
void DrawGauge(ControlRef pane, SInt16) {
  Rect r;
  GetControlBounds(pane, &r);
  PenSize(1, 1);
  ForeColor(redColor);
  PaintRect(&r);
  ForeColor(blackColor);
  InsetRect(&r, 1, 1);
  FrameRect(&r);
  MoveTo(r.left, r.bottom);
  TextSize(10);
  TextFace(bold);
  // A Pascal string: the leading byte 2 is the length of "10".
  DrawString((ConstStr255Param) "\x02" "10");
}
}  // namespace

TEST_F(UITest, UserPaneDrawsIntoItsWindowsPortAndTheDrawingIsRecorded) {
  WindowRef w = nibWindow("PDEMain");
  ControlRef pane = find(w, "UseR", 1000);
  ControlUserPaneDrawUPP proc = NewControlUserPaneDrawUPP(DrawGauge);
  SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof proc, &proc);
  GrafPtr before = nullptr;
  GetPort(&before);
  ShowWindow(w);  // the first showing draws the window
  GrafPtr after = nullptr;
  GetPort(&after);
  // Showing the window draws the pane, and the current port must be restored to what it was
  // before.
  EXPECT_EQ(before, after);

  CGrafPtr port = GetWindowPort(w);
  std::vector<ZKIDrawOp> paints = ZKIGetDrawOps(port, FCC("pain"));
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].foreColorIndex, redColor);
  EXPECT_EQ(paints[0].control, pane);
  // Painting uses the pane's own bounds, so its left edge is the pane's, 10.
  EXPECT_EQ(paints[0].rect.left, 10);
  std::vector<ZKIDrawOp> frames = ZKIGetDrawOps(port, FCC("fram"));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].foreColorIndex, blackColor);
  // The frame's top is the pane's top plus the one-pixel inset.
  EXPECT_EQ(frames[0].rect.top, 11);
  std::vector<ZKIDrawOp> texts = ZKIGetDrawOps(port, FCC("text"));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "10");
  EXPECT_EQ(texts[0].face, bold);
  EXPECT_EQ(texts[0].rect.right - texts[0].rect.left, 2 * 7);  // 10 pt bold: 6 + 1 a character

  // Controls are recorded too, and hidden ones are not drawn.
  EXPECT_FALSE(ZKIGetDrawOps(port, FCC("ctrl")).empty());
  // The log is cleared first so the emptiness below reflects only the hidden pane's draw.
  ZKIClearDrawOps(port);
  HideControl(pane);
  Draw1Control(pane);
  EXPECT_TRUE(ZKIGetDrawOps(port).empty());
}

TEST_F(UITest, TextMetricsAreFixed) {
  struct Case {
    SInt16 size;
    Style face;
    SInt16 width;  // of "Hello"
    SInt16 ascent, descent;
  } cases[] = {{0, 0, 35, 9, 3}, {13, 0, 40, 10, 3}, {11, 0, 35, 9, 2}, {10, bold, 35, 8, 2}, {9, 0, 25, 7, 2}};
  for (const Case& c : cases) {
    TextSize(c.size);
    TextFace(c.face);
    EXPECT_EQ(TextWidth("Hello", 0, 5), c.width) << c.size;
    FontInfo fi;
    GetFontInfo(&fi);
    EXPECT_EQ(fi.ascent, c.ascent) << c.size;
    EXPECT_EQ(fi.descent, c.descent) << c.size;
  }
  // Restores default size and face so the theme text below and later drawing are not affected.
  TextSize(0);
  TextFace(0);

  CFStringRef s = UIStr("Use two-way communication");
  Point dims = {0, 0};
  GetThemeTextDimensions(s, kThemeSmallSystemFont, kThemeStateActive, false, &dims, nullptr);
  EXPECT_EQ(dims.h, 25 * 7);
  EXPECT_EQ(dims.v, 11);
  // A width of 60 with wrapping on forces a line break at each space.
  Point wrapped = {0, 60};
  GetThemeTextDimensions(s, kThemeSystemFont, kThemeStateActive, true, &wrapped, nullptr);
  EXPECT_EQ(wrapped.v, 3 * 13);  // "Use", "two-way", "communication" in 13 pt
  CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
  Boolean cut = false;
  TruncateThemeText(m, kThemeSmallSystemFont, kThemeStateActive, 50, truncEnd, &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(CFStringGetLength(m), 7);  // six characters and the ellipsis
  CFRelease(m);
  CFRelease(s);
}

TEST_F(UITest, ImagesKnowTheirNaturalSizeAndDrawWhereTheyAreAsked) {
  CFStringRef name = UIStr("landscape_f"), type = UIStr("tif");
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
  ASSERT_NE(url, nullptr);
  Handle ref = nullptr;
  OSType refType = 0;
  // The data reference handle belongs to the test and is freed with DisposeHandle after drawing.
  ASSERT_EQ(QTNewDataReferenceFromCFURL(url, 0, &ref, &refType), noErr);
  GraphicsImportComponent gi = nullptr;
  ASSERT_EQ(GetGraphicsImporterForDataRef(ref, refType, &gi), noErr);
  Rect natural;
  GraphicsImportGetNaturalBounds(gi, &natural);
  EXPECT_EQ(natural.right, 60);
  EXPECT_EQ(natural.bottom, 40);
  WindowRef w = nibWindow("PDEMain");
  // Rect fields are top, left, bottom, right, so the image is asked to start at left 30 and top
  // 20.
  Rect at = {20, 30, 60, 90};
  GraphicsImportSetGWorld(gi, GetWindowPort(w), nullptr);
  GraphicsImportSetBoundsRect(gi, &at);
  GraphicsImportSetGraphicsMode(gi, graphicsModeStraightAlpha, nullptr);
  GraphicsImportDraw(gi);
  CloseComponent(gi);
  DisposeHandle(ref);
  CFRelease(url);
  std::vector<ZKIDrawOp> imgs = ZKIGetDrawOps(GetWindowPort(w), FCC("imag"));
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].text, "landscape_f.tif");
  EXPECT_EQ(imgs[0].mode, graphicsModeStraightAlpha);
  EXPECT_EQ(imgs[0].rect.left, 30);

  // A PNG drawn through a flipped Core Graphics context lands on the QuickDraw
  // rectangle it was given.
  CFRelease(name);
  name = UIStr("portrait_f");
  CFRelease(type);
  type = UIStr("png");
  url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
  CGDataProviderRef dp = CGDataProviderCreateWithURL(url);
  CGImageRef img = CGImageCreateWithPNGDataProvider(dp, nullptr, false, kCGRenderingIntentDefault);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(CGImageGetWidth(img), 40u);
  EXPECT_EQ(CGImageGetHeight(img), 60u);
  CGContextRef ctx = nullptr;
  QDBeginCGContext(GetWindowPort(w), &ctx);
  Rect pb;
  GetPortBounds(GetWindowPort(w), &pb);
  // Moving the origin to the port's bottom and flipping y makes Core Graphics coordinates grow
  // downward like QuickDraw. The rectangle (5, 100, 40, 60) therefore lands at top 100, left 5,
  // bottom 100 + 60 = 160.
  CGContextTranslateCTM(ctx, 0, pb.bottom);
  CGContextScaleCTM(ctx, 1, -1);
  CGContextDrawImage(ctx, CGRectMake(5, 100, 40, 60), img);
  QDEndCGContext(GetWindowPort(w), &ctx);
  imgs = ZKIGetDrawOps(GetWindowPort(w), FCC("imag"));
  ASSERT_EQ(imgs.size(), 2u);
  EXPECT_EQ(imgs[1].rect.top, 100);
  EXPECT_EQ(imgs[1].rect.left, 5);
  EXPECT_EQ(imgs[1].rect.bottom, 160);
  CGImageRelease(img);
  CGDataProviderRelease(dp);
  CFRelease(url);
  CFRelease(name);
  CFRelease(type);

  // A file that is no image gives no importer.
  CFStringRef nibName = UIStr("Dialog"), nibType = UIStr("nib");
  url = CFBundleCopyResourceURL(bundle, nibName, nibType, nullptr);
  QTNewDataReferenceFromCFURL(url, 0, &ref, &refType);
  // The nib file is not an image, so the lookup fails and leaves gi null.
  EXPECT_NE(GetGraphicsImporterForDataRef(ref, refType, &gi), noErr);
  EXPECT_EQ(gi, nullptr);
  DisposeHandle(ref);
  CFRelease(url);
  CFRelease(nibName);
  CFRelease(nibType);
}
