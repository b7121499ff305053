// Identity of the Notavo bundle: creator, bundle identifier, nib name and
// the key of the job-ticket path in the print settings.
#include "NotavoIdentity.h"

#include "CoreFoundation/CoreFoundation.h"

void GetCreatorID(unsigned long& creator) { creator = kNotavoCreator; }

CFStringRef GetBundleID() { return kNotavoBundleID; }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return CFStringCreateCopy(kCFAllocatorDefault, kNotavoNibName); }

CFStringRef CreatePostscriptDataFileKey() {
  return CFStringCreateCopy(kCFAllocatorDefault, kNotavoPSDataFileKey);
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
