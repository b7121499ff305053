/*
 * Makes a lazily kept display name the first time it is asked for and caches it, which is why the
 * const Get changes mutable state.
 */
#include "PPDXLazyName.h"

#include "CoreFoundation/CFString.h"
#include "PPDXElement.h"
#include "Settings.h"
#include "TextConverter.h"

CFStringRef PPDXLazyName::Get(char const* keyword) const {
  if (fKind == kMade) return fNameOr.name;
  CFStringRef name = nullptr;
  if (fKind == kSaved) {
    name = ExtenalToCFString(fNameOr.source, fLength);
  } else if (fKind == kTranslation) {
    char const* text = reinterpret_cast<char const*>(fNameOr.source);
    if (fConverter && text && text[0]) name = fConverter->ConvertToCFString(text, fLength);
    // A translation that converts to an empty string is released and counts as no name, so the
    // keyword is used instead.
    if (name && CFStringGetLength(name) == 0) {
      CFRelease(name);
      name = nullptr;
    }
  }
  if (!name) name = PPDXNameFromKeyword(keyword);
  // Made: the name stands alone from now on.
  fNameOr.name = name;
  fLength = 0;
  fKind = kMade;
  fConverter = nullptr;
  return name;
}
