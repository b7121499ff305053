// Identity of the Quilbo bundle: creator, bundle identifier, nib name and
// the key of the job-ticket path in the print settings.
#include "QuilboIdentity.h"

#include "CoreFoundation/CoreFoundation.h"

void GetCreatorID(unsigned long& creator) { creator = kQuilboCreator; }

CFStringRef GetBundleID() { return kQuilboBundleID; }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, kQuilboNibName); }

CFStringRef CreatePostscriptDataFileKey() { return CFStringCreateCopy(kCFAllocatorDefault, kQuilboPSDataFileKey); }

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
