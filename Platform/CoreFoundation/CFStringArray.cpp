// CFString operations that produce or read CFArrays.
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFString.h"

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString) {
  // Only a null string gives null. An empty or missing separator gives the whole string as the
  // only item.
  if (theString == nullptr) return nullptr;
  // kCFTypeArrayCallBacks retain each appended piece, so the local reference is released right
  // after appending.
  CFMutableArrayRef array = CFArrayCreateMutable(alloc, 0, &kCFTypeArrayCallBacks);
  if (array == nullptr) return nullptr;
  const CFIndex length = CFStringGetLength(theString);
  const CFIndex sepLength = CFStringGetLength(separatorString);
  CFIndex start = 0;
  CFRange found;
  // An empty or missing separator gives the whole string as the only item.
  while (sepLength > 0 && CFStringFindWithOptions(theString, separatorString,
                                                  CFRangeMake(start, length - start), 0, &found)) {
    // Each match ends the current piece, and searching resumes just past the separator. So "a,,b"
    // split by "," gives "a", "" and "b". A piece that cannot be created is skipped.
    CFStringRef piece = CFStringCreateWithSubstring(alloc, theString, CFRangeMake(start, found.location - start));
    if (piece) {
      CFArrayAppendValue(array, piece);
      CFRelease(piece);
    }
    start = found.location + found.length;
  }
  // The text after the last match is added even when it is empty, so "a," gives "a" and "".
  CFStringRef last = CFStringCreateWithSubstring(alloc, theString, CFRangeMake(start, length - start));
  if (last) {
    CFArrayAppendValue(array, last);
    CFRelease(last);
  }
  return array;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray,
                                             CFStringRef separatorString) {
  // The separator goes only between items. A null array gives the empty string, and a null
  // separator runs the items together. Each element is appended as a CFString.
  CFMutableStringRef joined = CFStringCreateMutable(alloc, 0);
  const CFIndex count = theArray ? CFArrayGetCount(theArray) : 0;
  for (CFIndex i = 0; i < count; ++i) {
    if (i > 0 && separatorString) CFStringAppend(joined, separatorString);
    CFStringAppend(joined, static_cast<CFStringRef>(CFArrayGetValueAtIndex(theArray, i)));
  }
  // The caller receives an immutable copy, and the mutable work string is released.
  CFStringRef result = CFStringCreateCopy(alloc, joined);
  CFRelease(joined);
  return result;
}
