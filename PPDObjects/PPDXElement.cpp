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

PPDXElement::PPDXElement() : fLocalName(nullptr), fVisible(0), fParent(nullptr), fSaved(nullptr) {}

PPDXElement::PPDXElement(char const* keyword, CFStringRef name, bool const& visible)
    : PPDXElement() {
  if (keyword && *keyword) fKeyword = keyword;
  fVisible = visible ? 1 : 0;
  SetName(name);
}

namespace {

// An element's block (fSaved), laid out: its keyword and its parent's
// keyword, each ended by a NUL, then the bytes its name is made from (and a
// NUL after a translation).
struct ElementBlock {
  ElementBlock(size_t keywordLength, size_t parentLength, size_t sourceLength, bool sourceEnded)
      : keyword((char*)malloc(keywordLength + 1 + parentLength + 1 + sourceLength + (sourceEnded ? 1 : 0))) {
    if (!keyword) return;
    parent = keyword + keywordLength + 1;
    source = parent + parentLength + 1;
  }
  char* keyword;  // the block itself (malloc'd), or null when it could not be allocated
  char* parent = nullptr;
  char* source = nullptr;
};

// Copies `length` bytes of text to `at` and ends them with a NUL; `at`.
char* CopyText(char* at, char const* text, size_t length) {
  if (length) std::memcpy(at, text, length);
  at[length] = 0;
  return at;
}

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

  ElementBlock block(keywordLength, parentLength, (size_t)nameSize, false);
  fSaved = block.keyword;
  if (fSaved) {
    if (hasKeyword) fKeyword.Borrow(CopyText(block.keyword, keyword, keywordLength), (UInt32)keywordLength);
    if (hasParent) fPendingParent.Borrow(CopyText(block.parent, parent, parentLength), (UInt32)parentLength);
    if (nameSize > 0) {
      std::memcpy(block.source, name, (size_t)nameSize);
      fName.KeepSaved(reinterpret_cast<unsigned char const*>(block.source), nameSize);
    }
  }
  if (!fSaved || nameSize <= 0) SetName(nullptr);

  if (visibleSize == 4) {
    UInt32 value = 0;
    std::memcpy(&value, visible, 4);
    if (settings.FixEndianness(&value, 4) == noErr) fVisible = value ? 1 : 0;
  }
}

PPDXElement::~PPDXElement() {
  delete fLocalName;
  free(fSaved);
}

void PPDXElement::SetName(CFStringRef name) {
  // Without a name the keyword's is made when it is asked for.
  if (name) {
    CFRetain(name);
    fName.Take(name);
  } else {
    fName.KeepKeyword();
  }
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
  ElementBlock block(keywordLength, parentLength, length, true);
  if (!block.keyword) {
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
  CopyText(block.keyword, keyword, keywordLength);
  CopyText(block.parent, parent, parentLength);
  CopyText(block.source, translation, length);
  SetName(nullptr);
  fKeyword.Borrow(keyword ? block.keyword : nullptr, (UInt32)keywordLength);
  fPendingParent.Borrow(parent ? block.parent : nullptr, (UInt32)parentLength);
  free(fSaved);
  fSaved = block.keyword;
  fName.KeepTranslation(block.source, (SInt32)length, converter);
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

CFStringRef PPDXElement::CFStringUserName() const { return fName.Get(Keyword()); }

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

  // The local name has made the display name.
  if (CFStringRef name = CFStringUserName()) {
    SInt32 length = 0;
    unsigned char* bytes = CFStringToExternal(name, &length);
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
