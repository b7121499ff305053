#include "PPDXElement.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "Settings.h"
#include "TextConverter.h"

namespace {

// Bytes needed to hold a CFString in any encoding: four per character and
// the NUL, and never less than the error text of a failed conversion.
long ConversionBufferSize(CFStringRef string) {
  CFIndex length = string ? CFStringGetLength(string) : 0;
  if (length < 0) length = 0;
  long size = (long)length * 4 + 1;
  return size < TextConverter::kConversionErrorSize ? (long)TextConverter::kConversionErrorSize : size;
}

// The CFString in the system encoding as a new CString; "Translation Error"
// when it does not convert.
CString* ConvertToCString(CFStringRef string) {
  if (!string) return nullptr;
  long size = ConversionBufferSize(string);
  char* buffer = (char*)malloc((size_t)size);
  if (!buffer) return nullptr;
  buffer[0] = 0;
  TextConverter::CFStringToCstring(string, buffer, size);
  CString* result = new (std::nothrow) CString(buffer);
  free(buffer);
  return result;
}

}  // namespace

CFStringRef PPDXNameFromKeyword(char const* keyword) {
  char const* text = keyword ? keyword : "";
  if (*text == '*') ++text;
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, text, CFStringGetSystemEncoding());
  if (!name) name = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
  if (!name) name = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingASCII);
  return name;
}

CString* CFStringToCString(CFStringRef string) { return ConvertToCString(string); }

PPDXElement::PPDXElement()
    : fKeyword(nullptr),
      fLocalName(nullptr),
      fName(nullptr),
      fNameSource(nullptr),
      fNameSourceLength(0),
      fVisible(0),
      fParent(nullptr),
      fPendingParent(nullptr) {}

PPDXElement::PPDXElement(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXElement() {
  if (keyword && *keyword) fKeyword = new (std::nothrow) CString(keyword);
  fVisible = visible ? 1 : 0;
  SetName(name);
}

PPDXElement::PPDXElement(Settings& settings, long const& id) : PPDXElement() {
  SInt32 itemId = (SInt32)id;
  fKeyword = GetSettingsString(settings, kElementKeywordTag, itemId);
  // The saved name is made when it is asked for; one that cannot be made
  // (an odd byte count) is replaced by the keyword now, as a missing one.
  void const* saved = nullptr;
  SInt32 savedSize = 0;
  if (settings.Peek(kElementCFNameTag, itemId, saved, savedSize) == noErr && savedSize > 0 && savedSize % 2 == 0 &&
      (fNameSource = (unsigned char*)malloc((size_t)savedSize)) != nullptr) {
    std::memcpy(fNameSource, saved, (size_t)savedSize);
    fNameSourceLength = savedSize;
  } else {
    SetName(nullptr);
  }
  fPendingParent = GetSettingsString(settings, kElementParentTag, itemId);

  SInt32 size = 0;
  if (settings.Get(kElementVisibleTag, itemId, nullptr, size, false) == 0 && size == 4) {
    UInt32 visible = 0;
    if (settings.Get(kElementVisibleTag, itemId, &visible, size, true) == 0 && size == 4)
      fVisible = visible ? 1 : 0;
  }
}

PPDXElement::~PPDXElement() {
  delete fKeyword;
  delete fLocalName;
  delete fPendingParent;
  if (fName) CFRelease(fName);
  free(fNameSource);
}

void PPDXElement::SetName(CFStringRef name) {
  free(fNameSource);
  fNameSource = nullptr;
  fNameSourceLength = 0;
  CFStringRef newName = name ? (CFStringRef)CFRetain(name) : PPDXNameFromKeyword(Keyword());
  if (fName) CFRelease(fName);
  fName = newName;
  delete fLocalName;
  fLocalName = nullptr;
}

void PPDXElement::MakeLocalName() {
  if (fLocalName) return;
  if (CFStringRef name = CFStringUserName()) fLocalName = ConvertToCString(name);
}

char const* PPDXElement::Keyword() const { return fKeyword ? (char const*)*fKeyword : nullptr; }

char const* PPDXElement::UserName() {
  MakeLocalName();
  return fLocalName ? (char const*)*fLocalName : nullptr;
}

CFStringRef PPDXElement::CFStringUserName() const {
  if (!fName && fNameSource) {
    fName = ExtenalToCFString(fNameSource, fNameSourceLength);
    if (!fName) fName = PPDXNameFromKeyword(Keyword());
    free(fNameSource);
    fNameSource = nullptr;
    fNameSourceLength = 0;
  }
  return fName;
}

bool PPDXElement::IsVisible() const { return fVisible != 0; }

bool PPDXElement::IsOrphan() const { return fParent == nullptr; }

PPDXElement* PPDXElement::GetParent() const { return fParent; }

void PPDXElement::SetParent(PPDXElement* parent) { fParent = parent; }

char const* PPDXElement::PendingParentKeyword() const {
  return fPendingParent ? (char const*)*fPendingParent : nullptr;
}

void PPDXElement::ClearPendingParent() {
  delete fPendingParent;
  fPendingParent = nullptr;
}

bool PPDXElement::operator==(PPDXElement const& other) const {
  char const* mine = Keyword();
  char const* theirs = other.Keyword();
  return mine && theirs && strcmp(mine, theirs) == 0;
}

bool PPDXElement::operator==(char const* keyword) const {
  char const* mine = Keyword();
  return mine && keyword && strcmp(mine, keyword) == 0;
}

bool PPDXElement::OkayToDisplay(_DISPLAY_OPTIONS_ const& options) const {
  switch (options) {
    case kDisplayVisibleWithParent:
      return IsVisible() && !IsOrphan();
    case kDisplayIncludeOrphans:
      return IsVisible();
    case kDisplayIncludeHidden:
      return !IsOrphan();
    default:
      return true;
  }
}

OSStatus PPDXElement::Save(Settings& settings, long const& id) {
  SInt32 itemId = (SInt32)id;
  OSStatus result = noErr;
  // Remembers the first failure; later items are still written.
  auto note = [&result](OSStatus status) {
    if (result == noErr) result = status;
  };

  if (char const* keyword = Keyword())
    note(settings.Add(kElementKeywordTag, itemId, keyword, (SInt32)strlen(keyword)));

  MakeLocalName();
  if (fLocalName && (char const*)*fLocalName) {
    char const* text = *fLocalName;
    note(settings.Add(kElementLocalNameTag, itemId, text, (SInt32)strlen(text)));
  }

  if (fNameSource) {
    note(settings.Add(kElementCFNameTag, itemId, fNameSource, fNameSourceLength));
  } else if (fName) {
    SInt32 length = 0;
    unsigned char* bytes = CFStringToExternal(fName, &length);
    if (bytes) {
      note(settings.Add(kElementCFNameTag, itemId, bytes, length));
      delete[] bytes;
    }
  }

  UInt32 visible = fVisible;
  note(settings.Add(kElementVisibleTag, itemId, &visible, 4));

  if (fParent) {
    if (char const* parent = fParent->Keyword())
      note(settings.Add(kElementParentTag, itemId, parent, (SInt32)strlen(parent)));
  }
  return result;
}

char const* Keyword(PPDXElement* element) { return element ? element->Keyword() : nullptr; }
char const* UserName(PPDXElement* element) { return element ? element->UserName() : nullptr; }
bool IsVisible(PPDXElement* element) { return element ? element->IsVisible() : false; }
bool IsOrphan(PPDXElement* element) { return element ? element->IsOrphan() : true; }
PPDXElement* GetParent(PPDXElement* element) { return element ? element->GetParent() : nullptr; }
bool EqualsElement(PPDXElement* element, PPDXElement* other) {
  return element && other ? *element == *other : false;
}
bool EqualsKeyWord(PPDXElement* element, char const* keyword) {
  return element ? *element == keyword : false;
}
