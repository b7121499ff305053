/*
 * Wraps CoreFoundation bundle calls for the plug-in: a stored bundle for localized strings,
 * conversion of those strings into C buffers in the application text encoding, a retained bundle
 * cached by identifier and a cached custom title. GetLocalizedString goes through
 * GetLocalizedCFString and then ConvertInto, which calls ConvertCFString and measures the text it
 * wrote. MyGetBundle's cache is what CreatePDEContentsURL and MyGetCustomTitle use. MyFreeBundle
 * and MyFreeTitle empty the caches, so the next call looks the bundle or title up again.
 */
#include "PDEBundle.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "CarbonCore/Misc.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"

std::atomic<CFBundleRef> PDEBundle::mBundle{nullptr};
bool PDEBundle::mInit = false;

// The bundle is stored without a retain, so the caller must keep it alive while it is stored.
void PDEBundle::InitBundle(CFBundleRef bundle) {
  mBundle = bundle;
  mInit = true;
}

void PDEBundle::Reset() {
  mBundle = nullptr;
  mInit = false;
}

CFStringRef PDEBundle::GetLocalizedCFString(CFStringRef key, CFBundleRef bundle) {
  // A bundle passed in wins over the stored one; a null key or no bundle gives null without
  // calling CoreFoundation.
  CFBundleRef b = bundle ? bundle : mBundle.load();
  if (!b || !key) return nullptr;
  // The null table selects the bundle's default Localizable strings table.
  return CFBundleCopyLocalizedString(b, key, nullptr, nullptr);
}

CFStringRef PDEBundle::GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table, CFBundleRef bundle) {
  CFBundleRef b = bundle ? bundle : mBundle.load();
  if (!b || !key) return nullptr;
  // Passing key as the value makes a missing entry come back as the key itself.
  return CFBundleCopyLocalizedString(b, key, key, table);
}

CFStringRef CopyLocalizedUnitsName(SInt32 units, SInt32 millimetres, SInt32 inches, SInt32 points) {
  CFStringRef key = nullptr;
  // The codes are compared in this order, so a code shared by two units takes the first: units 2
  // with millimetres 1, inches 2 and points 3 gives the string under "Inches".
  if (units == millimetres)
    key = CFSTR("MM");
  else if (units == inches)
    key = CFSTR("Inches");
  else if (units == points)
    key = CFSTR("Points");
  else
    return nullptr;
  return PDEBundle::GetLocalizedCFString(key);
}

static unsigned long ConvertInto(CFStringRef string, char* buffer, unsigned long size) {
  if (!string) return 0;
  // On a failed conversion the buffer is reset to empty text, so callers never see a partial
  // string.
  if (!PDEBundle::ConvertCFString(string, buffer, size, GetApplicationTextEncoding())) {
    buffer[0] = '\0';
    return 0;
  }
  // The scan stops at size, so text with no NUL in the buffer is counted as size: "abc" in an
  // 8-byte buffer gives 3.
  unsigned long length = 0;
  while (length < size && buffer[length]) ++length;
  return length;
}

unsigned long PDEBundle::GetLocalizedString(CFStringRef key, char* buffer, unsigned long size, CFBundleRef bundle) {
  if (!buffer || size == 0) return 0;
  // The buffer is emptied first, so every early return leaves empty text.
  buffer[0] = '\0';
  CFStringRef string = GetLocalizedCFString(key, bundle);
  unsigned long length = ConvertInto(string, buffer, size);
  // The string is a copy owned here and is released only after it has been converted.
  if (string) CFRelease(string);
  return length;
}

bool PDEBundle::ConvertCFString(CFStringRef string, char* buffer, unsigned long size, CFStringEncoding encoding) {
  // Sizes above LONG_MAX are rejected because CFIndex is signed, and the cast would turn them
  // negative. CFStringGetCString fails when the text plus its NUL does not fit.
  if (!string || !buffer || size == 0 || size > static_cast<unsigned long>(LONG_MAX) ||
      !CFStringGetCString(string, buffer, static_cast<CFIndex>(size), encoding)) {
    // Every failure beeps, including null input.
    SysBeep(1);
    return false;
  }
  return true;
}

Bundle::Bundle(CFStringRef bundleID)
    : mID(bundleID ? CFStringCreateCopy(kCFAllocatorDefault, bundleID) : nullptr) {}

Bundle::~Bundle() {
  if (mID) CFRelease(mID);
}

// Holds the one reference taken by MyGetBundle.
static CFBundleRef gCachedBundle = nullptr;

CFBundleRef MyGetBundle(CFStringRef bundleID) {
  if (gCachedBundle) return gCachedBundle;
  if (!bundleID) return nullptr;
  // The lookup result is not owned by the caller, hence the retain. A failed lookup is not cached,
  // so later calls try again.
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundleID);
  if (bundle) {
    CFRetain(bundle);
    gCachedBundle = bundle;
  }
  return gCachedBundle;
}

void MyFreeBundle() {
  if (gCachedBundle) CFRelease(gCachedBundle);
  gCachedBundle = nullptr;
}

CFURLRef CreatePDEContentsURL(CFStringRef bundleID) {
  CFBundleRef bundle = MyGetBundle(bundleID);
  if (!bundle) return nullptr;
  CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
  // The copied bundle URL is released once the Contents path has been appended.
  if (!bundleURL) return nullptr;
  CFURLRef contents = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, bundleURL, CFSTR("Contents"), true);
  CFRelease(bundleURL);
  return contents;
}

// Owns the copied title; MyFreeTitle releases it.
static CFStringRef gCustomTitle = nullptr;

CFStringRef MyGetCustomTitle(CFStringRef bundleID) {
  if (gCustomTitle) return gCustomTitle;
  CFBundleRef bundle = MyGetBundle(bundleID);
  if (!bundle) return nullptr;
  // A null result is not cached, so the next call looks it up again.
  gCustomTitle = CFBundleCopyLocalizedString(bundle, CFSTR("String Desired "), nullptr,
                                             CFSTR("Localized File Resource Name"));
  return gCustomTitle;
}

void MyFreeTitle() {
  if (gCustomTitle) CFRelease(gCustomTitle);
  gCustomTitle = nullptr;
}

unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size) {
  // Reads from the host application's main bundle, not from the plug-in's bundle.
  return PDEBundle::GetLocalizedString(key, buffer, size, CFBundleGetMainBundle());
}

void MyDebugMessage(char const* message, OSStatus status) {
  // getenv only tests whether the variable is present, so any value enables the output, even an
  // empty one.
  if (getenv("PDEDebug")) fprintf(stderr, "%s (%d)\n", message ? message : "", static_cast<int>(status));
}
