// Identity of the Foldana bundle: creator, bundle identifier, nib name and
// the key of the job-ticket path in the print settings.
#include "FoldanaIdentity.h"

#include "CoreFoundation/CoreFoundation.h"

void GetCreatorID(unsigned long& creator) { creator = kFoldanaCreator; }

CFStringRef GetBundleID() { return kFoldanaBundleID; }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, kFoldanaNibName); }

CFStringRef CreatePostscriptDataFileKey() {
  return CFStringCreateCopy(kCFAllocatorDefault, kFoldanaPSDataFileKey);
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
