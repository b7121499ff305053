// Identity of the Statra bundle: creator, bundle identifier, nib name and
// the key of the job-ticket path in the print settings.
#include "StatraIdentity.h"

#include "CoreFoundation/CoreFoundation.h"

void GetCreatorID(unsigned long& creator) { creator = kStatraCreator; }

CFStringRef GetBundleID() { return kStatraBundleID; }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, kStatraNibName); }

CFStringRef CreatePostscriptDataFileKey() {
  return CFStringCreateCopy(kCFAllocatorDefault, kStatraPSDataFileKey);
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
