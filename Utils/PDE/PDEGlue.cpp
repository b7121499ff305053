// The glue's nib calls: the plug-in nib is the bundle's own nib, opened from
// the first Retain of an interface object to its last Release.
#include "PDEGlue.h"

#include "HIToolbox/IBCarbonRuntime.h"

OSStatus PDEGlueCreateNibReference(CFBundleRef bundle, CFStringRef nibName, IBNibRef* nibRef) {
  if (nibRef == nullptr) return paramErr;
  *nibRef = nullptr;
  if (bundle == nullptr || nibName == nullptr) return paramErr;
  return CreateNibReferenceWithCFBundle(bundle, nibName, nibRef);
}

void PDEGlueDisposeNibReference(IBNibRef nibRef) {
  if (nibRef != nullptr) DisposeNibReference(nibRef);
}
