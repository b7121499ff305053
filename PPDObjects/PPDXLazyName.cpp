#include "PPDXLazyName.h"

#include "CoreFoundation/CFString.h"
#include "PPDXElement.h"
#include "Settings.h"
#include "TextConverter.h"

PPDXLazyName::PPDXLazyName() : fNameOr(), fLength(0), fKind(kMade), fConverter(nullptr) {}

PPDXLazyName::~PPDXLazyName() { Drop(); }

void PPDXLazyName::Drop() {
  if (fKind == kMade && fNameOr.name) CFRelease(fNameOr.name);
  fNameOr.name = nullptr;
  fLength = 0;
  fConverter = nullptr;
}

CFStringRef PPDXLazyName::Get(char const* keyword) const {
  if (fKind == kMade) return fNameOr.name;
  CFStringRef name = nullptr;
  if (fKind == kSaved) {
    name = ExtenalToCFString(fNameOr.source, fLength);
  } else if (fKind == kTranslation) {
    char const* text = reinterpret_cast<char const*>(fNameOr.source);
    if (fConverter && text && text[0]) name = fConverter->ConvertToCFString(text, fLength);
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

void PPDXLazyName::Take(CFStringRef name) {
  Drop();
  fKind = kMade;
  fNameOr.name = name;
}

void PPDXLazyName::KeepSaved(unsigned char const* bytes, SInt32 length) {
  Drop();
  fKind = kSaved;
  fNameOr.source = bytes;
  fLength = length;
}

void PPDXLazyName::KeepTranslation(char const* text, SInt32 length, TextConverter* converter) {
  Drop();
  fKind = kTranslation;
  fNameOr.source = reinterpret_cast<unsigned char const*>(text);
  fLength = length;
  fConverter = converter;
}

void PPDXLazyName::KeepKeyword() {
  Drop();
  fKind = kKeyword;
}

unsigned char const* PPDXLazyName::Saved(SInt32& length) const {
  length = fKind == kSaved ? fLength : 0;
  return fKind == kSaved ? fNameOr.source : nullptr;
}
