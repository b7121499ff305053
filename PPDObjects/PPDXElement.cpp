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
    : fLocalName(nullptr),
      fName(nullptr),
      fNameSource(nullptr),
      fNameSourceLength(0),
      fNameKind(kNameMade),
      fNameConverter(nullptr),
      fVisible(0),
      fParent(nullptr),
      fSaved(nullptr) {}

PPDXElement::PPDXElement(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXElement() {
  if (keyword && *keyword) fKeyword = keyword;
  fVisible = visible ? 1 : 0;
  SetName(name);
}

namespace {

// A text item of a store: its bytes up to the first NUL and true, or false
// when it is missing or empty.
bool SavedText(Settings& settings, UInt32 tag, SInt32 id, char const*& text, size_t& length) {
  void const* bytes = nullptr;
  SInt32 size = 0;
  if (settings.Peek(tag, id, bytes, size) != noErr || size <= 0) return false;
  text = static_cast<char const*>(bytes);
  void const* nul = std::memchr(text, 0, (size_t)size);
  length = nul ? (size_t)(static_cast<char const*>(nul) - text) : (size_t)size;
  return true;
}

}  // namespace

PPDXElement::PPDXElement(Settings& settings, long const& id) : PPDXElement() {
  SInt32 itemId = (SInt32)id;
  // The items in the order Save writes them, which is the cheapest to read.
  char const* keyword = nullptr;
  size_t keywordLength = 0;
  bool hasKeyword = SavedText(settings, kElementKeywordTag, itemId, keyword, keywordLength);
  // The saved name is made when it is asked for; one that cannot be made
  // (an odd byte count) is replaced by the keyword now, as a missing one.
  void const* name = nullptr;
  SInt32 nameSize = 0;
  if (settings.Peek(kElementCFNameTag, itemId, name, nameSize) != noErr || nameSize <= 0 || nameSize % 2 != 0)
    nameSize = 0;
  void const* visible = nullptr;
  SInt32 visibleSize = 0;
  if (settings.Peek(kElementVisibleTag, itemId, visible, visibleSize) != noErr) visibleSize = 0;
  char const* parent = nullptr;
  size_t parentLength = 0;
  bool hasParent = SavedText(settings, kElementParentTag, itemId, parent, parentLength);

  // [keyword NUL][parent NUL][name]
  size_t size = keywordLength + 1 + parentLength + 1 + (size_t)nameSize;
  fSaved = (char*)malloc(size);
  if (fSaved) {
    char* at = fSaved;
    if (hasKeyword) {
      std::memcpy(at, keyword, keywordLength);
      at[keywordLength] = 0;
      fKeyword.Borrow(at, (UInt32)keywordLength);
    }
    at += keywordLength + 1;
    if (hasParent) {
      std::memcpy(at, parent, parentLength);
      at[parentLength] = 0;
      fPendingParent.Borrow(at, (UInt32)parentLength);
    }
    at += parentLength + 1;
    if (nameSize > 0) {
      std::memcpy(at, name, (size_t)nameSize);
      fNameSource = (unsigned char const*)at;
      fNameSourceLength = nameSize;
      fNameKind = kNameExternal;
    }
  }
  if (!fNameSource) SetName(nullptr);

  if (visibleSize == 4) {
    UInt32 value = 0;
    std::memcpy(&value, visible, 4);
    if (settings.FixEndianness(&value, 4) == noErr) fVisible = value ? 1 : 0;
  }
}

PPDXElement::~PPDXElement() {
  delete fLocalName;
  if (fName) CFRelease(fName);
  free(fSaved);
}

void PPDXElement::SetName(CFStringRef name) {
  fNameSource = nullptr;
  fNameSourceLength = 0;
  fNameConverter = nullptr;
  // Without a name the keyword's is made when it is asked for.
  fNameKind = name ? kNameMade : kNameKeyword;
  if (name) CFRetain(name);
  if (fName) CFRelease(fName);
  fName = name;
  delete fLocalName;
  fLocalName = nullptr;
}

void PPDXElement::DeferName(char const* translation, size_t length, TextConverter* converter) {
  if (!translation || !length || !converter) {
    SetName(nullptr);
    return;
  }
  char const* keyword = Keyword();
  size_t keywordLength = keyword ? strlen(keyword) : 0;
  char const* parent = PendingParentKeyword();
  size_t parentLength = parent ? strlen(parent) : 0;
  // [keyword NUL][parent NUL][translation NUL]
  char* block = (char*)malloc(keywordLength + 1 + parentLength + 1 + length + 1);
  if (!block) {
    // Made now then, as a name handed in.
    CFStringRef name = converter->ConvertToCFString(translation, (long)length);
    if (name && CFStringGetLength(name) == 0) {
      CFRelease(name);
      name = nullptr;
    }
    SetName(name);
    if (name) CFRelease(name);
    return;
  }
  char* at = block;
  if (keyword) std::memcpy(at, keyword, keywordLength);
  at[keywordLength] = 0;
  char* newKeyword = keyword ? at : nullptr;
  at += keywordLength + 1;
  if (parent) std::memcpy(at, parent, parentLength);
  at[parentLength] = 0;
  char* newParent = parent ? at : nullptr;
  at += parentLength + 1;
  std::memcpy(at, translation, length);
  at[length] = 0;

  SetName(nullptr);
  fKeyword.Borrow(newKeyword, (UInt32)keywordLength);
  fPendingParent.Borrow(newParent, (UInt32)parentLength);
  free(fSaved);
  fSaved = block;
  fNameSource = (unsigned char const*)at;
  fNameSourceLength = (SInt32)length;
  fNameConverter = converter;
  fNameKind = kNameTranslation;
}

void PPDXElement::MakeLocalName() {
  if (fLocalName) return;
  if (CFStringRef name = CFStringUserName()) fLocalName = ConvertToCString(name);
}

char const* PPDXElement::Keyword() const { return fKeyword.c_str(); }

char const* PPDXElement::UserName() {
  MakeLocalName();
  return fLocalName ? (char const*)*fLocalName : nullptr;
}

CFStringRef PPDXElement::CFStringUserName() const {
  if (fNameKind == kNameMade) return fName;
  if (fNameKind == kNameExternal) {
    fName = ExtenalToCFString(fNameSource, fNameSourceLength);
  } else if (fNameKind == kNameTranslation) {
    fName = fNameConverter->ConvertToCFString(reinterpret_cast<char const*>(fNameSource), fNameSourceLength);
    if (fName && CFStringGetLength(fName) == 0) {
      CFRelease(fName);
      fName = nullptr;
    }
  }
  if (!fName) fName = PPDXNameFromKeyword(Keyword());
  // Once made, the name stands alone: a saved model gets it from the name.
  fNameSource = nullptr;
  fNameSourceLength = 0;
  fNameConverter = nullptr;
  fNameKind = kNameMade;
  return fName;
}

bool PPDXElement::IsVisible() const { return fVisible != 0; }

bool PPDXElement::IsOrphan() const { return fParent == nullptr; }

PPDXElement* PPDXElement::GetParent() const { return fParent; }

void PPDXElement::SetParent(PPDXElement* parent) { fParent = parent; }

char const* PPDXElement::PendingParentKeyword() const { return fPendingParent.c_str(); }

void PPDXElement::ClearPendingParent() { fPendingParent.Borrow(nullptr, 0); }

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

  if (fNameKind == kNameExternal) {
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
