// Helpers of the glue tests: loading the test bundles, calling the table.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CoreFoundation/CFPlugInCOM.h"
#include "PrintCore/PrintCore.h"

namespace gluetest {

inline const char* BundlesDir() {
  const char* dir = getenv("ZKI_TEST_BUNDLES_DIR");
  return dir && *dir ? dir : ZKI_TEST_BUNDLES_DIR;
}

inline std::string BundlePath(const char* name) { return std::string(BundlesDir()) + "/" + name + ".plugin"; }

// Registers the bundle as a plug-in (it lives as long as the process).
inline CFPlugInRef LoadPlugIn(const char* name) {
  std::string path = BundlePath(name);
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         (CFIndex)path.size(), true);
  CFPlugInRef plugIn = url ? CFPlugInCreate(nullptr, url) : nullptr;
  if (url) CFRelease(url);
  return plugIn;
}

// The first factory the plug-in lists for the print-dialog-extension type
// (retained), or null.
inline CFUUIDRef CopyFactory(CFPlugInRef plugIn) {
  CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(kPDEPlugInTypeID, plugIn);
  CFUUIDRef factory = nullptr;
  if (factories && CFArrayGetCount(factories) > 0)
    factory = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories, 0)));
  if (factories) CFRelease(factories);
  return factory;
}

inline IUnknownVTbl** NewInstance(CFUUIDRef factory) {
  return static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factory, kPDEPlugInTypeID));
}

inline PDEPlugInInterface* QueryPDE(IUnknownVTbl** instance) {
  void* out = nullptr;
  if ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEInterfaceID), &out) != S_OK) return nullptr;
  return static_cast<PDEPlugInInterface*>(out);
}

// The summary of the pane object as title -> value.
inline std::map<std::string, std::string> Summary(PDEPlugInTable* table, PMPDEContext context) {
  std::map<std::string, std::string> lines;
  CFArrayRef titles = nullptr, values = nullptr;
  if (table->GetSummaryText(context, &titles, &values) != noErr || !titles || !values) return lines;
  for (CFIndex i = 0; i < CFArrayGetCount(titles) && i < CFArrayGetCount(values); ++i)
    lines[ZKICFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i)))] =
        ZKICFStringToUTF8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i)));
  CFRelease(titles);
  CFRelease(values);
  return lines;
}

// A pane object made through Prologue, with what Prologue reported.
struct Prologued {
  OSStatus status = 0;
  PMPDEContext context = nullptr;
  OSType creator = 0;
  std::string kind, title;
  UInt32 width = 0, height = 0;
};

inline Prologued CallPrologue(PDEPlugInTable* table) {
  Prologued p;
  CFStringRef kind = nullptr, title = nullptr;
  p.status = table->Prologue(&p.context, &p.creator, &kind, &title, &p.width, &p.height);
  if (kind) {
    p.kind = ZKICFStringToUTF8(kind);
    CFRelease(kind);
  }
  if (title) p.title = ZKICFStringToUTF8(title);
  return p;
}

}  // namespace gluetest
