// Who a pane bundle is: its bundle identifier, the key of its job-ticket
// path, its nib, its creator code and the key of its localized title. Each
// pane has one constant of it (in its *Identity.h, made with
// ZKI_PANE_IDENTITY below), which it hands to its pane cycle
// (PaneCycle::PaneSetup) and to the entry glue (ZKI_PDE_GLUE); nothing in
// the support library expects a bundle to define functions of its own.
//
// The identity functions are members that answer from the values.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"

struct PaneIdentity {
  // A reverse-domain name; also the key of the pane's saved model and the
  // client of its settings in the print settings.
  CFStringRef bundleID;
  // "ZKI.PSData." followed by the bundle identifier: the key of the
  // job-ticket path in the print settings.
  CFStringRef dataFileKey;
  // The nib the glue keeps open (and the pane object opens for itself).
  CFStringRef nibName;
  OSType creator;
  // The key of the pane's title in the bundle's default strings table.
  CFStringRef titleKey;

  // Stores the creator code.
  void GetCreatorID(unsigned long& code) const { code = creator; }
  // The bundle with the bundle identifier; not retained.
  CFBundleRef GetBundleRef() const { return CFBundleGetBundleWithIdentifier(bundleID); }
  // The constant bundle identifier (not a copy).
  CFStringRef GetBundleID() const { return bundleID; }
  // New copies; the caller releases them.
  CFStringRef CreateNIBFileName() const { return CFStringCreateCopy(kCFAllocatorDefault, nibName); }
  CFStringRef CreatePostscriptDataFileKey() const { return CFStringCreateCopy(kCFAllocatorDefault, dataFileKey); }
  // A new mutable copy of the bundle identifier with the suffix appended
  // when it is not null; the caller releases it.
  CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) const;
};

// Defines a pane's identity constant: its bundle identifier, nib, creator
// code and title key as literals; the PostScript-data key is made of the
// bundle identifier.
#define ZKI_PANE_IDENTITY(name, bundleID, nibName, creator, titleKey)                         \
  inline const PaneIdentity name = {CFSTR(bundleID), CFSTR("ZKI.PSData." bundleID), CFSTR(nibName), \
                                    creator, CFSTR(titleKey)}
