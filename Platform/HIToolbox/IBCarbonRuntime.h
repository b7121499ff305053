// Nibs of the headless toolbox: a nib is the file "<NibName>.nib" in a
// bundle's Resources (localized folders first), an XML property list of our
// own design describing named windows with their trees of controls and named
// menus. The format is documented in docs/nib-format.md.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

enum {
  kIBCarbonRuntimeCantFindNibFile = -10960,
  kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
  kIBCarbonRuntimeCantFindObject = -10962
};

ZKI_EXTERN_C_BEGIN
// Opens the nib of the main bundle.
ZKI_EXPORT OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef);
// Opens "<nibName>.nib" of the bundle: kIBCarbonRuntimeCantFindNibFile when
// the bundle, the name or the file is missing or the file is not a nib
// (outNibRef then null).
ZKI_EXPORT OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName,
                                                   IBNibRef* outNibRef);
ZKI_EXPORT void DisposeNibReference(IBNibRef nibRef);
// A new, hidden window built from the nib's description:
// kIBCarbonRuntimeCantFindObject for an unknown name, paramErr for a null
// reference or name.
ZKI_EXPORT OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow);
ZKI_EXPORT OSStatus CreateMenuFromNib(IBNibRef nibRef, CFStringRef name, MenuRef* outMenuRef);
// The nib name a window was built from, or the empty string (ZKI helper).
ZKI_EXPORT CFStringRef ZKICopyWindowNibName(WindowRef window);
ZKI_EXTERN_C_END
