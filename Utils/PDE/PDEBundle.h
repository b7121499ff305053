// The plug-in's own bundle: localized strings, the bundle lookup by
// identifier and its Contents folder.
#pragma once

#include <atomic>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

// Class-wide access to the bundle of the loaded plug-in. Each pane object
// stores its bundle here when it is built; the server link's workers read it
// (for the server's language), so the bundle is kept atomically.
class PDEBundle {
public:
  static void InitBundle(CFBundleRef bundle);
  static CFBundleRef GetBundle() { return mBundle; }
  static bool isInitialized() { return mInit; }
  // Forgets the bundle (the plug-in is going away).
  static void Reset();

  // The string under key in the default table of the bundle (or of the
  // stored bundle); null without any bundle. The caller releases it.
  static CFStringRef GetLocalizedCFString(CFStringRef key, CFBundleRef bundle = nullptr);
  // The same from the named table; a missing key gives the key itself.
  static CFStringRef GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table,
                                                  CFBundleRef bundle = nullptr);
  // The localized string in the application text encoding, NUL-terminated
  // in at most size bytes; returns its length. Without bundle or string, or
  // when it does not convert, the buffer holds the empty text and the
  // result is 0.
  static unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size,
                                          CFBundleRef bundle = nullptr);
  // Copies the string with its NUL into at most size bytes; false (after a
  // beep) when it does not fit or does not convert.
  static bool ConvertCFString(CFStringRef string, char* buffer, unsigned long size, CFStringEncoding encoding);

private:
  static std::atomic<CFBundleRef> mBundle;
  static bool mInit;
};

// A new localized name of a pane's units: the string under "MM", "Inches"
// or "Points" in the default table of the stored bundle, for units equal to
// the code the pane gives millimetres, inches or points. Null for any other
// code and without a bundle. The caller releases it.
CFStringRef CopyLocalizedUnitsName(SInt32 units, SInt32 millimetres, SInt32 inches, SInt32 points);

// An owned copy of a bundle identifier.
class Bundle {
public:
  explicit Bundle(CFStringRef bundleID);
  ~Bundle();
  CFStringRef GetID() const { return mID; }

private:
  Bundle(Bundle const&) = delete;
  Bundle& operator=(Bundle const&) = delete;
  CFStringRef mID;
};

// The plug-in's bundle, found by identifier on the first call and kept
// (retained) until MyFreeBundle; later calls return it whatever they pass.
CFBundleRef MyGetBundle(CFStringRef bundleID);
void MyFreeBundle();
// The bundle's Contents folder as a directory URL, or null. The caller
// releases it.
CFURLRef CreatePDEContentsURL(CFStringRef bundleID);

// The string "String Desired " of the table "Localized File Resource Name"
// of the bundle, cached until MyFreeTitle (not retained for the caller).
CFStringRef MyGetCustomTitle(CFStringRef bundleID);
void MyFreeTitle();
// The string under key in the host application's main bundle, converted as
// PDEBundle::GetLocalizedString does.
unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size);
// Prints "%s (%d)\n" to standard error when the environment variable
// "PDEDebug" is set.
void MyDebugMessage(char const* message, OSStatus status);
