/*
 * Makes a mutable copy of the bundle identifier, with an optional suffix; null when the copy
 * fails.
 */
#include "PaneIdentity.h"

CFMutableStringRef PaneIdentity::CreateClientIdentifier(CFStringRef suffix) const {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, bundleID);
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}
