// The display name of an element or of a popup option, made the first time
// it is asked for. Most names of a big PPD are never shown, and a model
// rebuilt from a store at every sync shows fewer still; making them all
// would cost a CFString each.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

class TextConverter;

// Until it is made, the name is kept as what it is made from:
// - the saved form of a rebuilt name (the bytes of CFStringToExternal);
// - the translation of a parsed one, with the model's converter;
// - nothing but its owner's keyword.
// The bytes of a saved form or a translation are not the name's: they lie
// in a block of its owner, which keeps them as long as the owner lives.
// A source that makes no name (a translation that converts to nothing, a
// saved form that does not decode) gives way to the keyword.
//
// Kept here: a made name and a source are never both alive, so that they
// share one pointer (a popup option's record is a pointer smaller); once
// made, the name stands alone (owned, one retain) and its source is
// forgotten.
class PPDXLazyName {
 public:
  // What the name is kept as (one byte of a popup's option entries).
  enum Kind : UInt8 { kMade, kSaved, kTranslation, kKeyword };

  // Made, without a name.
  PPDXLazyName() : fNameOr(), fLength(0), fKind(kMade), fConverter(nullptr) {}
  // As `kind`: made, taking `name` (its one retain; null for no name), or
  // kept unmade as in KeepSaved or KeepTranslation.
  PPDXLazyName(Kind kind, CFStringRef name, unsigned char const* source, SInt32 length, TextConverter* converter)
      : fNameOr(), fLength(length), fKind(kind), fConverter(converter) {
    if (kind == kMade)
      fNameOr.name = name;
    else
      fNameOr.source = source;
  }
  // Releases a made name.
  ~PPDXLazyName() {
    if (fKind == kMade && fNameOr.name) CFRelease(fNameOr.name);
  }
  PPDXLazyName(const PPDXLazyName&) = delete;
  PPDXLazyName& operator=(const PPDXLazyName&) = delete;

  // The name (not retained for the caller), made now from what it is kept
  // as, with `keyword` for a name kept as the keyword (or given way to it);
  // null for no name.
  CFStringRef Get(char const* keyword) const;

  // Takes a made name (its one retain; null for no name).
  void Take(CFStringRef name) { Set(kMade, name, nullptr, 0, nullptr); }
  // Keeps the name unmade as a saved form of `length` bytes, as a
  // translation of `length` bytes converted by `converter` (which outlives
  // the name), or as the keyword.
  void KeepSaved(unsigned char const* bytes, SInt32 length) { Set(kSaved, nullptr, bytes, length, nullptr); }
  void KeepTranslation(char const* text, SInt32 length, TextConverter* converter) {
    Set(kTranslation, nullptr, reinterpret_cast<unsigned char const*>(text), length, converter);
  }
  void KeepKeyword() { Set(kKeyword, nullptr, nullptr, 0, nullptr); }

  // The saved form while the name is kept so (its bytes, `length` set), so
  // that a name never made is saved again as it was read; else null
  // (`length` 0).
  unsigned char const* Saved(SInt32& length) const {
    length = fKind == kSaved ? fLength : 0;
    return fKind == kSaved ? fNameOr.source : nullptr;
  }

 private:
  // Releases a made name, and takes the new state: a made name, or a
  // source.
  void Set(Kind kind, CFStringRef name, unsigned char const* source, SInt32 length, TextConverter* converter) {
    if (fKind == kMade && fNameOr.name) CFRelease(fNameOr.name);
    fKind = kind;
    if (kind == kMade)
      fNameOr.name = name;
    else
      fNameOr.source = source;
    fLength = length;
    fConverter = converter;
  }

  union NameOrSource {
    CFStringRef name;              // kMade: owned, or null
    unsigned char const* source;   // kSaved, kTranslation: not owned
  };
  mutable NameOrSource fNameOr;
  mutable SInt32 fLength;            // of the source
  mutable Kind fKind;
  mutable TextConverter* fConverter;  // kTranslation: not owned
};
