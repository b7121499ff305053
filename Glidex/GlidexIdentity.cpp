// Identity of the Glidex bundle: creator, bundle identifier, nib name and
// the key of the job-ticket path in the print settings.
#include "GlidexIdentity.h"

#include "CoreFoundation/CoreFoundation.h"

void GetCreatorID(unsigned long& creator) { creator = kGlidexCreator; }

CFStringRef GetBundleID() { return kGlidexBundleID; }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, kGlidexNibName); }

CFStringRef CreatePostscriptDataFileKey() {
  return CFStringCreateCopy(kCFAllocatorDefault, kGlidexPSDataFileKey);
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
