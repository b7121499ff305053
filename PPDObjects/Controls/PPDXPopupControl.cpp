#include "PPDXPopupControl.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "CString.h"
#include "CoreFoundation/CFString.h"
#include "PPDXControlUtils.h"
#include "Settings.h"
#include "TextConverter.h"

using namespace ppdx;

namespace {

char const* ItemKeyword(_PopupItem const* item) {
  return item && item->keyword ? (char const*)*item->keyword : nullptr;
}

bool KeywordIs(_PopupItem const* item, char const* keyword) {
  char const* mine = ItemKeyword(item);
  return mine && keyword && strcmp(mine, keyword) == 0;
}

}  // namespace

_PopupItem::_PopupItem()
    : keyword(nullptr),
      code(nullptr),
      codeLength(0),
      selected(0),
      displayText(nullptr),
      mNameOr(),
      mSourceLength(0),
      mSourceKind(kNoSource),
      mConverter(nullptr) {}

_PopupItem::~_PopupItem() {
  if (keyword != &mKeyword) delete keyword;
  if (mSourceKind == kNoSource && mNameOr.name) CFRelease(mNameOr.name);
  if (code) free(code);
  if (displayText) delete[] displayText;
}

CFStringRef _PopupItem::Name() const {
  if (mSourceKind == kNoSource) return mNameOr.name;
  CFStringRef name = nullptr;
  if (mSourceKind == kTranslation) {
    char const* text = reinterpret_cast<char const*>(mNameOr.source);
    if (mConverter && text && text[0]) {
      name = mConverter->ConvertToCFString(text, mSourceLength);
      if (name && CFStringGetLength(name) == 0) {
        CFRelease(name);
        name = nullptr;
      }
    }
    if (!name) name = PPDXNameFromKeyword(ItemKeyword(this));
  } else {
    name = ExtenalToCFString(mNameOr.source, mSourceLength);
  }
  // Once made, the name stands alone: a saved model gets it from the name.
  mNameOr.name = name;
  mSourceLength = 0;
  mSourceKind = kNoSource;
  mConverter = nullptr;
  return name;
}

void _PopupItem::SetName(CFStringRef name) {
  if (mSourceKind == kNoSource && mNameOr.name) CFRelease(mNameOr.name);
  mSourceLength = 0;
  mSourceKind = kNoSource;
  mConverter = nullptr;
  mNameOr.name = name;
  delete[] displayText;
  displayText = nullptr;
}

unsigned char const* _PopupItem::SavedName(SInt32* length) const {
  *length = mSourceKind == kExternal ? mSourceLength : 0;
  return mSourceKind == kExternal ? mNameOr.source : nullptr;
}

char const* _PopupItem::displayName() {
  if (displayText) return displayText;
  CFStringRef name = Name();
  if (!name) return nullptr;
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(name), CFStringGetSystemEncoding());
  if (size < 0) size = 0;
  size += 1;
  if (size < TextConverter::kConversionErrorSize) size = TextConverter::kConversionErrorSize;
  char* text = new (std::nothrow) char[(size_t)size];
  if (!text) return nullptr;
  text[0] = 0;
  TextConverter::CFStringToCstring(name, text, size);
  displayText = text;
  return displayText;
}

// ---- options being read ----

PopupOptionList::PopupOptionList()
    : fEntries(nullptr), fCount(0), fCapacity(0), fText(nullptr), fTextSize(0), fTextCapacity(0), fFailed(false) {}

PopupOptionList::~PopupOptionList() {
  Clear();
  free(fEntries);
  free(fText);
}

void PopupOptionList::Clear() {
  for (UInt32 i = 0; i < fCount; ++i)
    if (fEntries[i].name) CFRelease(fEntries[i].name);
  fCount = 0;
  fTextSize = 0;
  fFailed = false;
}

bool PopupOptionList::Reserve(size_t bytes, size_t& at) {
  if (fTextCapacity - fTextSize < bytes) {
    size_t capacity = fTextCapacity ? fTextCapacity * 2 : 1024;
    while (capacity - fTextSize < bytes) capacity *= 2;
    char* text = static_cast<char*>(realloc(fText, capacity));
    if (!text) {
      fFailed = true;
      return false;
    }
    fText = text;
    fTextCapacity = capacity;
  }
  at = fTextSize;
  fTextSize += bytes;
  return true;
}

PopupOptionList::Entry* PopupOptionList::NewEntry() {
  if (fCount == fCapacity) {
    UInt32 capacity = fCapacity ? fCapacity * 2 : 16;
    Entry* entries = static_cast<Entry*>(realloc(fEntries, capacity * sizeof(Entry)));
    if (!entries) {
      fFailed = true;
      return nullptr;
    }
    fEntries = entries;
    fCapacity = capacity;
  }
  Entry* e = &fEntries[fCount];
  *e = Entry{0, 0, 0, 0, 0, 0, nullptr, nullptr, _PopupItem::kNoSource, false, false};
  return e;
}

bool PopupOptionList::AddParsed(char const* keyword, char const* translation, TextConverter* converter,
                                void const* code, SInt32 codeLength) {
  if (codeLength < 0 || !code) codeLength = 0;
  size_t keywordLength = keyword ? std::strlen(keyword) : 0;
  size_t translationLength = translation ? std::strlen(translation) : 0;
  Entry* e = NewEntry();
  size_t at = 0;
  // [keyword NUL][translation NUL][code]
  if (!e || !Reserve(keywordLength + 1 + translationLength + 1 + (size_t)codeLength, at)) return false;
  e->hasKeyword = keyword != nullptr;
  e->keyword = at;
  e->keywordLength = (UInt32)keywordLength;
  if (keywordLength) std::memcpy(fText + at, keyword, keywordLength);
  fText[at + keywordLength] = 0;
  at += keywordLength + 1;
  e->source = at;
  e->sourceLength = (SInt32)translationLength;
  e->sourceKind = _PopupItem::kTranslation;
  e->converter = converter;
  if (translationLength) std::memcpy(fText + at, translation, translationLength);
  fText[at + translationLength] = 0;
  at += translationLength + 1;
  e->code = at;
  e->codeLength = codeLength;
  if (codeLength) std::memcpy(fText + at, code, (size_t)codeLength);
  ++fCount;
  return true;
}

bool PopupOptionList::AddSaved(char const* keyword, SInt32 keywordLength, unsigned char const* external,
                               SInt32 externalLength, CFStringRef name, void const* code, SInt32 codeLength,
                               bool selected) {
  if (codeLength < 0 || !code) codeLength = 0;
  if (!keyword || keywordLength < 0) keywordLength = 0;
  if (keywordLength) {
    if (void const* nul = std::memchr(keyword, 0, (size_t)keywordLength))
      keywordLength = (SInt32)(static_cast<char const*>(nul) - keyword);
  }
  if (!external || externalLength < 0) externalLength = 0;
  Entry* e = NewEntry();
  size_t at = 0;
  // [keyword NUL][saved name][code]
  if (!e || !Reserve((size_t)keywordLength + 1 + (size_t)externalLength + (size_t)codeLength, at)) {
    if (name) CFRelease(name);
    return false;
  }
  e->hasKeyword = keyword != nullptr;
  e->keyword = at;
  e->keywordLength = (UInt32)keywordLength;
  if (keywordLength) std::memcpy(fText + at, keyword, (size_t)keywordLength);
  fText[at + (size_t)keywordLength] = 0;
  at += (size_t)keywordLength + 1;
  e->source = at;
  if (external) {
    e->sourceKind = _PopupItem::kExternal;
    e->sourceLength = externalLength;
    if (externalLength) std::memcpy(fText + at, external, (size_t)externalLength);
    at += (size_t)externalLength;
    if (name) CFRelease(name);
  } else {
    e->name = name;
  }
  e->code = at;
  e->codeLength = codeLength;
  if (codeLength) std::memcpy(fText + at, code, (size_t)codeLength);
  e->selected = selected;
  ++fCount;
  return true;
}

// ---- the popup ----

PPDXPopupControl::PPDXPopupControl() : PPDXControl() {
  fType = kPopupControl;
}

PPDXPopupControl::PPDXPopupControl(char const* keyword, CFStringRef name, PointerList& flags,
                                   bool const& visible, bool const& pickMany, PointerList& options,
                                   CString* defaultKeyword)
    : PPDXControl(keyword, name, flags, nullptr, 0, visible),
      fSelectionKind(pickMany ? 1 : 0),
      fDefault(defaultKeyword) {
  fType = kPopupControl;
  ReserveItems(options.Size());
  for (PointerListItr it = options.Begin(); it != options.End(); ++it) {
    if (*it) AppendPopupItem((_PopupItem*)*it);
  }
  if (fDefault && (char const*)*fDefault) SetKeywordSelect(*fDefault, true);
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, long const& id)
    : PPDXControl(settings, id) {
  fType = kPopupControl;
  PopupOptionList options;
  ReadSaved(settings, id, options);
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, long const& id, PopupOptionList& scratch)
    : PPDXControl(settings, id) {
  fType = kPopupControl;
  ReadSaved(settings, id, scratch);
}

void PPDXPopupControl::ReadSaved(Settings& settings, long id, PopupOptionList& options) {
  SInt32 itemId = (SInt32)id;
  UInt32 value = 0;
  if (GetSettings32(settings, kPopupSelectionKindTag, itemId, value)) fSelectionKind = value ? 1 : 0;
  fDefault = GetSettingsString(settings, kPopupDefaultTag, itemId);

  UInt32 count = 0;
  long selectedPosition = -1;  // the last option saved as selected that has a keyword
  options.Clear();
  if (GetSettings32(settings, kPopupItemCountTag, itemId, count) && (SInt32)count > 0) {
    for (long position = 0; position < (long)(SInt32)count; ++position) {
      SInt32 optionId = 0;
      if (!OptionId(id, position, optionId)) break;
      void const* keyword = nullptr;
      SInt32 keywordSize = 0;
      if (settings.Peek(kPopupItemKeywordTag, optionId, keyword, keywordSize) != noErr || keywordSize <= 0)
        keyword = nullptr;
      // The saved name is kept as it is and made when asked for; one that
      // cannot be (an odd byte count) gives way to the text form.
      void const* external = nullptr;
      SInt32 externalSize = 0;
      if (settings.Peek(kPopupItemCFNameTag, optionId, external, externalSize) != noErr || externalSize <= 0 ||
          externalSize % 2 != 0)
        external = nullptr;
      CFStringRef name = nullptr;
      bool named = external != nullptr;
      if (!named) {
        if (CString* text = GetSettingsString(settings, kPopupItemNameTag, optionId)) {
          name = CFStringCreateWithCString(kCFAllocatorDefault, *text, CFStringGetSystemEncoding());
          if (!name) name = CFStringCreateWithCString(kCFAllocatorDefault, *text, kCFStringEncodingMacRoman);
          delete text;
          named = true;
        }
      }
      void const* codeBytes = nullptr;
      SInt32 codeSize = 0;
      if (settings.Peek(kPopupItemCodeTag, optionId, codeBytes, codeSize) != noErr || codeSize < 1) codeBytes = nullptr;
      bool hasSelected = GetSettings32(settings, kPopupItemSelectedTag, optionId, value);
      bool selected = hasSelected && value != 0;
      // Every saved option has at least its selected flag: an option with
      // no item at all means the count is wrong, and the rest is not there.
      if (!keyword && !named && !codeBytes && !hasSelected) break;
      if (!options.AddSaved(static_cast<char const*>(keyword), keywordSize,
                            static_cast<unsigned char const*>(external), externalSize, name, codeBytes, codeSize,
                            selected))
        break;
      if (selected && keyword) selectedPosition = (long)options.Count() - 1;
    }
  }
  if (KeepUnmade(options, selectedPosition)) return;
  TakeOptions(options);
  char const* toSelect = fDefault ? (char const*)*fDefault : nullptr;
  if (selectedPosition >= 0 && (UInt32)selectedPosition < fCount) toSelect = ItemKeyword(fItems[selectedPosition]);
  if (toSelect) SetKeywordSelect(toSelect, true);
}

namespace {
// Options kept unmade: [header][entries][texts], one malloc'd block.
struct UnmadeHeader {
  UInt32 count;
  SInt32 select;
  size_t textSize;
};
}  // namespace

bool PPDXPopupControl::KeepUnmade(PopupOptionList& options, long select) {
  UInt32 n = options.fCount;
  if (n == 0 || fBlock || fItems) return false;
  size_t entries = (size_t)n * sizeof(PopupOptionList::Entry);
  char* block = static_cast<char*>(malloc(sizeof(UnmadeHeader) + entries + options.fTextSize));
  if (!block) return false;
  UnmadeHeader* header = reinterpret_cast<UnmadeHeader*>(block);
  header->count = n;
  header->select = (SInt32)select;
  header->textSize = options.fTextSize;
  std::memcpy(block + sizeof(UnmadeHeader), options.fEntries, entries);
  if (options.fTextSize) std::memcpy(block + sizeof(UnmadeHeader) + entries, options.fText, options.fTextSize);
  // The names go with the entries.
  for (UInt32 i = 0; i < n; ++i) options.fEntries[i].name = nullptr;
  options.Clear();
  fBlock = reinterpret_cast<size_t*>(block);
  return true;
}

void PPDXPopupControl::MakeOptions() const {
  if (!Unmade()) return;
  PPDXPopupControl* self = const_cast<PPDXPopupControl*>(this);
  char* block = reinterpret_cast<char*>(fBlock);
  UnmadeHeader* header = reinterpret_cast<UnmadeHeader*>(block);
  PopupOptionList::Entry* entries = reinterpret_cast<PopupOptionList::Entry*>(block + sizeof(UnmadeHeader));
  char const* text = block + sizeof(UnmadeHeader) + (size_t)header->count * sizeof(PopupOptionList::Entry);
  self->fBlock = nullptr;
  if (!self->TakeEntries(entries, header->count, text, header->textSize)) {
    for (UInt32 i = 0; i < header->count; ++i)
      if (entries[i].name) CFRelease(entries[i].name);
  }
  SInt32 select = header->select;
  free(block);
  char const* toSelect = fDefault ? (char const*)*fDefault : nullptr;
  if (select >= 0 && (UInt32)select < fCount) toSelect = ItemKeyword(fItems[select]);
  if (toSelect) self->SetKeywordSelect(toSelect, true);
}

PPDXPopupControl* PPDXPopupControl::NewWithOptions(char const* keyword, CFStringRef name, PointerList& flags,
                                                   bool const& visible, bool const& pickMany,
                                                   PopupOptionList& options, CString* defaultKeyword) {
  PointerList none;
  PPDXPopupControl* popup = new (std::nothrow) PPDXPopupControl(keyword, name, flags, visible, pickMany, none, nullptr);
  if (!popup) return nullptr;
  if (!popup->TakeOptions(options)) {
    delete popup;
    return nullptr;
  }
  popup->fDefault = defaultKeyword;
  if (popup->fDefault && (char const*)*popup->fDefault) popup->SetKeywordSelect(*popup->fDefault, true);
  return popup;
}

PPDXPopupControl::~PPDXPopupControl() {
  DeleteItems();
  delete fDefault;
}

bool PPDXPopupControl::InBlock(_PopupItem const* item) const {
  char const* at = reinterpret_cast<char const*>(item);
  char const* block = reinterpret_cast<char const*>(fBlock);
  return block && at >= block && at < block + *fBlock;
}

bool PPDXPopupControl::TakeOptions(PopupOptionList& options) {
  if (!TakeEntries(options.fEntries, options.fCount, options.fText, options.fTextSize)) return false;
  options.Clear();
  return true;
}

bool PPDXPopupControl::TakeEntries(PopupOptionList::Entry* entries, UInt32 n, char const* fromText, size_t textSize) {
  if (n == 0 || fBlock) return n == 0;
  // [its size][records][the option array][texts]
  size_t header = sizeof(size_t);
  size_t records = (size_t)n * sizeof(_PopupItem);
  size_t pointers = (size_t)n * sizeof(_PopupItem*);
  size_t size = header + records + pointers + textSize;
  char* block = static_cast<char*>(malloc(size));
  if (!block) return false;
  *reinterpret_cast<size_t*>(block) = size;
  _PopupItem* items = reinterpret_cast<_PopupItem*>(block + header);
  _PopupItem** array = reinterpret_cast<_PopupItem**>(block + header + records);
  char* text = block + header + records + pointers;
  if (textSize) std::memcpy(text, fromText, textSize);
  for (UInt32 i = 0; i < n; ++i) {
    PopupOptionList::Entry& e = entries[i];
    _PopupItem* item = new (&items[i]) _PopupItem;
    if (e.hasKeyword) {
      item->mKeyword.Borrow(text + e.keyword, e.keywordLength);
      item->keyword = &item->mKeyword;
    }
    item->mSourceKind = e.sourceKind;
    if (e.sourceKind != _PopupItem::kNoSource) {
      item->mNameOr.source = reinterpret_cast<unsigned char const*>(text + e.source);
      item->mSourceLength = e.sourceLength;
      item->mConverter = e.converter;
      if (e.name) CFRelease(e.name);  // the source makes it
    } else {
      item->mNameOr.name = e.name;
    }
    e.name = nullptr;
    if (e.codeLength > 0) {
      item->code = reinterpret_cast<unsigned char*>(text + e.code);
      item->codeLength = e.codeLength;
    }
    item->selected = e.selected ? 1 : 0;
    array[i] = item;
  }
  fBlock = reinterpret_cast<size_t*>(block);
  if (fCount == 0) {
    free(fItems);
    fItems = array;
    fCapacity = n;
  } else if (ReserveItems(n)) {
    std::memcpy(fItems + fCount, array, (size_t)n * sizeof(_PopupItem*));
  } else {
    for (UInt32 i = 0; i < n; ++i) items[i].~_PopupItem();
    free(block);
    fBlock = nullptr;
    return false;
  }
  fCount += n;
  fCursor = kNotWalking;
  return true;
}

bool PPDXPopupControl::ReserveItems(UInt32 count) {
  if (count <= fCapacity - fCount) return true;
  UInt32 capacity = fCapacity ? fCapacity * 2 : 4;
  if (capacity < fCount + count) capacity = fCount + count;
  _PopupItem** items = static_cast<_PopupItem**>(malloc((size_t)capacity * sizeof(_PopupItem*)));
  if (!items) return false;
  if (fCount) std::memcpy(items, fItems, (size_t)fCount * sizeof(_PopupItem*));
  if (!InBlock(reinterpret_cast<_PopupItem const*>(fItems))) free(fItems);
  fItems = items;
  fCapacity = capacity;
  return true;
}

void PPDXPopupControl::DeleteItems() {
  if (Unmade()) {
    char* block = reinterpret_cast<char*>(fBlock);
    UnmadeHeader* header = reinterpret_cast<UnmadeHeader*>(block);
    PopupOptionList::Entry* entries = reinterpret_cast<PopupOptionList::Entry*>(block + sizeof(UnmadeHeader));
    for (UInt32 i = 0; i < header->count; ++i)
      if (entries[i].name) CFRelease(entries[i].name);
  }
  for (UInt32 i = 0; i < fCount; ++i) {
    _PopupItem* item = fItems[i];
    if (InBlock(item)) {
      // The code of a record may be the block's own; the block goes below.
      if (InBlock(reinterpret_cast<_PopupItem const*>(item->code))) item->code = nullptr;
      item->~_PopupItem();
    } else {
      delete item;
    }
  }
  if (!InBlock(reinterpret_cast<_PopupItem const*>(fItems))) free(fItems);
  free(fBlock);
  fBlock = nullptr;
  fItems = nullptr;
  fCount = 0;
  fCapacity = 0;
  fCursor = kNotWalking;
  fCurrent = nullptr;
}

bool PPDXPopupControl::OptionId(long controlId, long position, SInt32& optionId) {
  if (position < 0) return false;
  SInt64 id;
  if (position < 100) {
    id = (SInt64)controlId * 100 + position;
  } else {
    if (position >= 100000) return false;
    id = (SInt64)controlId * 100000 + position;
  }
  if (id > 0x7FFFFFFFLL || id < -0x80000000LL) return false;
  optionId = (SInt32)id;
  return true;
}

UInt32 PPDXPopupControl::ItemCount() const {
  return Unmade() ? reinterpret_cast<UnmadeHeader const*>(fBlock)->count : fCount;
}

_PopupItem* PPDXPopupControl::FirstItem() {
  MakeOptions();
  if (fCount == 0) {
    fCursor = kWalked;
    return nullptr;
  }
  fCursor = 0;
  return fItems[0];
}

_PopupItem* PPDXPopupControl::NextItem() {
  MakeOptions();
  if (fCursor >= kWalked) return nullptr;
  if (++fCursor >= fCount) {
    fCursor = kWalked;
    return nullptr;
  }
  return fItems[fCursor];
}

void PPDXPopupControl::AppendPopupItem(_PopupItem* item) {
  if (!item) return;
  MakeOptions();
  if (!ReserveItems(1)) {
    delete item;  // taken, but there is no room to keep it
    return;
  }
  fItems[fCount++] = item;
}

_PopupItem* PPDXPopupControl::CurrentItem() const {
  MakeOptions();
  return fCurrent;
}

long PPDXPopupControl::Find(char const* keyword) const {
  MakeOptions();
  for (UInt32 i = 0; i < fCount; ++i)
    if (KeywordIs(fItems[i], keyword)) return (long)i;
  return -1;
}

long PPDXPopupControl::GetValue() const {
  MakeOptions();
  for (UInt32 i = 0; i < fCount; ++i)
    if (fItems[i]->selected) return (long)i + 1;
  return 0;
}

void PPDXPopupControl::SetValue(long position) {
  MakeOptions();
  for (UInt32 i = 0; i < fCount; ++i) {
    _PopupItem* item = fItems[i];
    if ((long)i + 1 == position) {
      item->selected = 1;
      fCurrent = item;
    } else {
      item->selected = 0;
    }
  }
}

long PPDXPopupControl::DefaultValue() const {
  if (!fDefault) return 0;
  return Find(*fDefault) + 1;
}

void PPDXPopupControl::ResetToDefaultValue() {
  long position = DefaultValue();
  if (position > 0) SetValue(position);
}

bool PPDXPopupControl::SetKeywordSelect(char const* keyword, bool const& select) {
  MakeOptions();
  if (!keyword || fCount == 0) return false;
  bool matched = false;
  bool pickMany = fSelectionKind != 0;
  for (UInt32 i = 0; i < fCount; ++i) {
    _PopupItem* item = fItems[i];
    if (KeywordIs(item, keyword)) {
      item->selected = select ? 1 : 0;
      fCurrent = item;
      if (pickMany) return true;
      matched = true;
    } else if (!pickMany) {
      item->selected = 0;
    }
  }
  return matched;
}

bool PPDXPopupControl::IsKeywordSelected(char const* keyword) const {
  MakeOptions();
  if (!keyword) return false;
  for (UInt32 i = 0; i < fCount; ++i)
    if (KeywordIs(fItems[i], keyword) && fItems[i]->selected) return true;
  return false;
}

long PPDXPopupControl::GetKeywordPSData(char const* option, unsigned char* buffer) {
  if (!option || !Keyword()) return 0;
  long found = Find(option);
  if (found < 0) return 0;
  _PopupItem* item = fItems[found];
  if (item->codeLength < 0) item->codeLength = 0;
  return GeneratePSOutputData(buffer, item->code, item->codeLength, option, true);
}

CString* PPDXPopupControl::GetKeywordLocalName(char const* keyword) const {
  CFStringRef name = GetKeywordCFLocalName(keyword);
  return name ? CFStringToCString(name) : nullptr;
}

CFStringRef PPDXPopupControl::GetKeywordCFLocalName(char const* keyword) const {
  MakeOptions();
  if (!keyword) return nullptr;
  for (UInt32 i = fCount; i-- > 0;)
    if (KeywordIs(fItems[i], keyword)) return fItems[i]->Name();
  return nullptr;
}

char const* PPDXPopupControl::GetDefaultKeyword() const {
  return fDefault ? (char const*)*fDefault : nullptr;
}

bool PPDXPopupControl::CanSelectMultipleItems() const { return fSelectionKind != 0; }

bool PPDXPopupControl::Rebuild(char const* name, PointerList& options, CString* defaultKeyword) {
  MakeOptions();
  if (!fCurrent) return false;
  CString kept(ItemKeyword(fCurrent));

  if (name) {
    char const* current = UserName();
    if (!current || strcmp(current, name) != 0) {
      CFStringRef newName = CFStringCreateWithCString(kCFAllocatorDefault, name, CFStringGetSystemEncoding());
      if (!newName) newName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
      SetName(newName);
      if (newName) CFRelease(newName);
      MakeLocalName();
    }
  }

  DeleteItems();
  ReserveItems(options.Size());
  for (PointerListItr it = options.Begin(); it != options.End(); ++it) {
    if (*it) AppendPopupItem((_PopupItem*)*it);
  }

  delete fDefault;
  fDefault = defaultKeyword;
  if (fDefault && (char const*)*fDefault) SetKeywordSelect(*fDefault, true);

  // The earlier choice wins when the new options still have it; otherwise
  // the default selected above stays.
  if ((char const*)kept && Find(kept) >= 0) SetKeywordSelect(kept, true);
  return true;
}

long PPDXPopupControl::PostScript(unsigned char* buffer) {
  MakeOptions();
  char const* keyword = ItemKeyword(fCurrent);
  return keyword ? GetKeywordPSData(keyword, buffer) : 0;
}

OSStatus PPDXPopupControl::Save(Settings& settings, long const& id) {
  MakeOptions();
  OSStatus result = PPDXControl::Save(settings, id);
  if (result != noErr) return result;
  SInt32 itemId = (SInt32)id;
  UInt8 marker = 1;
  if ((result = settings.Add(kPopupMarkerTag, itemId, &marker, 1)) != noErr) return result;
  if ((result = AddSettings32(settings, kPopupSelectionKindTag, itemId, fSelectionKind)) != noErr)
    return result;
  if (fDefault && (char const*)*fDefault &&
      (result = AddSettingsText(settings, kPopupDefaultTag, itemId, *fDefault)) != noErr)
    return result;
  if (fCount == 0) return noErr;
  if ((result = AddSettings32(settings, kPopupItemCountTag, itemId, fCount)) != noErr) return result;

  for (UInt32 position = 0; position < fCount; ++position) {
    _PopupItem* item = fItems[position];
    SInt32 optionId = 0;
    if (!OptionId(id, (long)position, optionId)) return paramErr;
    if (char const* keyword = ItemKeyword(item)) {
      if ((result = AddSettingsText(settings, kPopupItemKeywordTag, optionId, keyword)) != noErr) return result;
    }
    SInt32 length = 0;
    if (unsigned char const* saved = item->SavedName(&length)) {
      // The saved form as it came: the same name without making it.
      if ((result = settings.Add(kPopupItemCFNameTag, optionId, saved, length)) != noErr) return result;
    } else if (CFStringRef name = item->Name()) {
      unsigned char* bytes = CFStringToExternal(name, &length);
      if (bytes) {
        result = settings.Add(kPopupItemCFNameTag, optionId, bytes, length);
        delete[] bytes;
        if (result != noErr) return result;
      }
    }
    if (item->code && item->codeLength > 0) {
      if ((result = settings.Add(kPopupItemCodeTag, optionId, item->code, item->codeLength)) != noErr)
        return result;
    }
    if ((result = AddSettings32(settings, kPopupItemSelectedTag, optionId, item->selected ? 1 : 0)) != noErr)
      return result;
  }
  return result;
}

OSStatus PPDXPopupControl::Restore(Settings& settings, long const& id) {
  MakeOptions();
  if (fCount == 0) return noErr;
  char const* remembered = nullptr;
  for (UInt32 position = 0; position < fCount; ++position) {
    _PopupItem* item = fItems[position];
    SInt32 optionId = 0;
    if (!OptionId(id, (long)position, optionId)) return paramErr;
    SInt32 size = 0;
    OSStatus result = settings.Get(kPopupItemSelectedTag, optionId, nullptr, size, false);
    if (result != noErr) return result;
    if (size != 4) continue;
    UInt32 value = 0;
    result = settings.Get(kPopupItemSelectedTag, optionId, &value, size, true);
    if (result != noErr) return result;
    item->selected = value ? 1 : 0;
    if (item->selected && ItemKeyword(item)) remembered = ItemKeyword(item);
  }
  if (remembered) SetKeywordSelect(remembered, true);
  return noErr;
}

CFStringRef PPDXPopupControl::GetCurrentControlValueString() {
  MakeOptions();
  return MakeCFString(ItemKeyword(fCurrent));
}

void PPDXPopupControl::SetCurrentControlWithCFString(CFStringRef text) {
  CString* wanted = MakeCString(text);
  if (!wanted) return;
  long found = Find(*wanted);
  if (found >= 0) SetValue(found + 1);
  delete wanted;
}

bool CanSelectMultipleItems(PPDXPopupControl* control) {
  return control ? control->CanSelectMultipleItems() : false;
}
char const* GetDefaultKeyword(PPDXPopupControl* control) {
  return control ? control->GetDefaultKeyword() : nullptr;
}
CString* GetKeywordLocalName(PPDXPopupControl* control, char const* keyword) {
  return control ? control->GetKeywordLocalName(keyword) : nullptr;
}
long GetKeywordPSData(PPDXPopupControl* control, char const* option, unsigned char* buffer) {
  return control ? control->GetKeywordPSData(option, buffer) : 0;
}
bool IsKeywordSelected(PPDXPopupControl* control, char const* keyword) {
  return control ? control->IsKeywordSelected(keyword) : false;
}
bool SetKeywordSelect(PPDXPopupControl* control, char const* keyword, bool select) {
  return control ? control->SetKeywordSelect(keyword, select) : false;
}
UInt32 PopupItemCount(PPDXPopupControl* control) { return control ? control->ItemCount() : 0; }
long PopupPostScript(PPDXPopupControl* control, unsigned char* buffer) {
  return control ? control->PostScript(buffer) : 0;
}
long GetPopupValue(PPDXPopupControl* control) { return control ? control->GetValue() : 0; }
void SetPopupValue(PPDXPopupControl* control, long position) {
  if (control) control->SetValue(position);
}
long GetPopupDefaultValue(PPDXPopupControl* control) { return control ? control->DefaultValue() : 0; }

namespace {
bool FillInfo(_PopupItem* item, PopupItemInfo& info) {
  info.keyword = item ? ItemKeyword(item) : nullptr;
  info.displayName = item ? item->displayName() : nullptr;
  return item != nullptr;
}
}  // namespace

bool FirstItem(PPDXPopupControl* control, PopupItemInfo& info) {
  return FillInfo(control ? control->FirstItem() : nullptr, info);
}
bool NextItem(PPDXPopupControl* control, PopupItemInfo& info) {
  return FillInfo(control ? control->NextItem() : nullptr, info);
}
