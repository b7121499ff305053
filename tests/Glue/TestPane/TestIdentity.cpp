// Identity values and the factory of a test bundle. The build gives each
// test bundle its own values through the TEST_PANE_* definitions.
#include "PDEGlue.h"
#include "TestPDE.h"

#ifndef TEST_PANE_BUNDLE_ID
#error "TEST_PANE_BUNDLE_ID must be defined by the build"
#endif

static_assert(sizeof(TEST_PANE_CREATOR) == 5, "a creator code has four characters");

void GetCreatorID(unsigned long& creator) {
  const unsigned char* c = reinterpret_cast<const unsigned char*>(TEST_PANE_CREATOR);
  creator = ZKI_FOURCC(c[0], c[1], c[2], c[3]);
}

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef GetBundleID() { return CFSTR(TEST_PANE_BUNDLE_ID); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, CFSTR(TEST_PANE_NIB)); }

CFStringRef CreatePostscriptDataFileKey() {
  return CFStringCreateCopy(kCFAllocatorDefault, CFSTR("ZKI.PSData." TEST_PANE_BUNDLE_ID));
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef id = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (id != nullptr && suffix != nullptr) CFStringAppend(id, suffix);
  return id;
}

ZKI_PDE_GLUE(TEST_PANE_FACTORY, TestPDE)
