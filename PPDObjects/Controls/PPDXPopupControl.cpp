/*
 * Holds the options of a PPD popup, pick-one or pick-many, with their selection; it reads and
 * writes them in the settings store and produces the PostScript of the chosen option. Options read
 * from settings are first gathered in a PopupOptionList, whose entries keep offsets into one
 * growing text buffer. The control then either keeps them raw in a ReadBlock until Options() is
 * first called, or turns them at once into _PopupItem records in one MadeBlock that also holds
 * their pointer array and texts. Items appended one by one are heap objects, so freeing and array
 * growth check InBlock first. Every accessor goes through Options(), so even const methods may
 * build the items.
 */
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

// Null for a null item or an item without keyword, so callers can compare without checking either.
char const* ItemKeyword(_PopupItem const* item) {
  return item && item->keyword ? (char const*)*item->keyword : nullptr;
}

// False when either side is null, so an option without keyword never matches, not even a null
// keyword.
bool KeywordIs(_PopupItem const* item, char const* keyword) {
  char const* mine = ItemKeyword(item);
  return mine && keyword && strcmp(mine, keyword) == 0;
}

}  // namespace

_PopupItem::_PopupItem() : keyword(nullptr), code(nullptr), codeLength(0), selected(0), displayText(nullptr) {}

_PopupItem::_PopupItem(PPDXLazyName::Kind kind, CFStringRef name, unsigned char const* source, SInt32 length,
                       TextConverter* converter)
    : keyword(nullptr),
      code(nullptr),
      codeLength(0),
      selected(0),
      displayText(nullptr),
      mName(kind, name, source, length, converter) {}

// A keyword that points at the item's own mKeyword borrows text from a block and is not deleted;
// any other keyword is owned. The code is freed, so a record whose code lies inside a block must
// have it nulled before this runs (see DeleteItems).
_PopupItem::~_PopupItem() {
  if (keyword != &mKeyword) delete keyword;
  if (code) free(code);
  if (displayText) delete[] displayText;
}

// The lazy name is made on first use, with the keyword passed in for that.
CFStringRef _PopupItem::Name() const { return mName.Get(ItemKeyword(this)); }

// The cached display text belongs to the old name and is dropped, to be remade by displayName().
void _PopupItem::SetName(CFStringRef name) {
  mName.Take(name);
  delete[] displayText;
  displayText = nullptr;
}

// Converts the name into the system encoding once and caches it until SetName. The buffer holds
// the worst-case byte count for the name's length plus a NUL, and never less than
// TextConverter::kConversionErrorSize. Returns null with no name or no memory; in those cases
// nothing is cached.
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

// Clear releases the names; the entry array and text buffer are freed only here.
PopupOptionList::~PopupOptionList() {
  Clear();
  free(fEntries);
  free(fText);
}

// Keeps both buffers and their capacities, so one list can be reused across many popups without
// reallocating.
void PopupOptionList::Clear() {
  for (UInt32 i = 0; i < fCount; ++i)
    if (fEntries[i].name) CFRelease(fEntries[i].name);
  fCount = 0;
  fTextSize = 0;
  fFailed = false;
}

// Hands out `bytes` at the end of the text buffer as an offset, not a pointer, because realloc may
// move the buffer. Capacity starts at 1024 and doubles until the request fits: with 1024 bytes,
// 1000 used and 100 asked for, it grows to 2048. On failure the buffer is kept and fFailed is set.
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

// Returns the slot after the last entry, cleared, with kind kMade and no name, but does not count
// it. The caller increments fCount only once the entry is complete, so a failed Reserve leaves the
// slot to be overwritten by the next call. The array starts at 16 and doubles.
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
  *e = Entry{0, 0, 0, 0, 0, 0, nullptr, nullptr, PPDXLazyName::kMade, false, false};
  return e;
}

// Copies a parsed option into the text buffer as keyword, NUL, translation, NUL, then code. The
// translation is kept as the source of a lazy name, to be converted later with `converter`. A null
// keyword is stored as empty text but marked by hasKeyword = false.
bool PopupOptionList::AddParsed(char const* keyword, char const* translation, TextConverter* converter,
                                void const* code, SInt32 codeLength) {
  // A negative length or null code is stored as no code.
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
  e->sourceKind = PPDXLazyName::kTranslation;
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

// Copies a saved option in as keyword, NUL, saved-name bytes, then code. The saved bytes carry no
// NUL because their length is stored. The list always takes `name`: it is released on failure, and
// also when saved bytes are given, since those bytes are the name's source. Otherwise it is kept
// in the entry as an already made name.
bool PopupOptionList::AddSaved(char const* keyword, SInt32 keywordLength, unsigned char const* external,
                               SInt32 externalLength, CFStringRef name, void const* code, SInt32 codeLength,
                               bool selected) {
  if (codeLength < 0 || !code) codeLength = 0;
  if (!keyword || keywordLength < 0) keywordLength = 0;
  // A keyword read from settings may carry its NUL terminator; the length is cut there, so "A4\0"
  // counts as 2.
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
    e->sourceKind = PPDXLazyName::kSaved;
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

// Takes ownership of each _PopupItem in `options` and of `defaultKeyword`. The default is selected
// only when it is non-empty and some option has it.
PPDXPopupControl::PPDXPopupControl(char const* keyword, CFStringRef name, PointerList& flags, bool const& visible,
                                   bool const& pickMany, PointerList& options, CString* defaultKeyword)
    : PPDXControl(keyword, name, flags, nullptr, 0, visible),
      fDefault(defaultKeyword),
      fSelectionKind(pickMany ? 1 : 0) {
  fType = kPopupControl;
  ReserveItems(options.Size());
  for (PointerListItr it = options.Begin(); it != options.End(); ++it) {
    if (*it) AppendPopupItem((_PopupItem*)*it);
  }
  if (fDefault && (char const*)*fDefault) SetKeywordSelect(*fDefault, true);
}

// Reads with a throwaway list; the next constructor takes a scratch list so its buffers can be
// reused across several popups.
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

// Rebuilds the popup from the store. Options are numbered by OptionId(id, position), and reading
// stops at the first position that cannot be numbered, has no item, or cannot be added. The choice
// then goes to the last option saved as selected that has a keyword, or else to the default.
void PPDXPopupControl::ReadSaved(Settings& settings, long id, PopupOptionList& options) {
  SInt32 itemId = (SInt32)id;
  UInt32 value = 0;
  // Any non-zero stored value means pick-many.
  if (GetSettings32(settings, kPopupSelectionKindTag, itemId, value)) fSelectionKind = value ? 1 : 0;
  fDefault = GetSettingsString(settings, kPopupDefaultTag, itemId);

  UInt32 count = 0;
  long selectedPosition = -1;  // the last option saved as selected that has a keyword
  options.Clear();
  // The count is read as signed, so a stored value with the top bit set reads no options.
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
      // A name from text counts as present even when neither encoding can make a CFString of it;
      // the option then has a null name.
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
      // Only options with a keyword can be selected again by keyword afterwards.
      if (selected && keyword) selectedPosition = (long)options.Count() - 1;
    }
  }
  // On a first read the options stay raw until something asks for them; otherwise they become
  // items now.
  if (KeepUnmade(options, selectedPosition)) return;
  TakeOptions(options);
  SelectSavedOrDefault(selectedPosition);
}

// The option at `select` wins over the default when `select` is in range. If that option has no
// keyword, nothing is selected, not even the default.
void PPDXPopupControl::SelectSavedOrDefault(long select) {
  char const* toSelect = fDefault ? (char const*)*fDefault : nullptr;
  if (select >= 0 && (UInt32)select < fOptions.count) toSelect = ItemKeyword(fOptions.items[select]);
  if (toSelect) SetKeywordSelect(toSelect, true);
}

// A single malloc that holds this header, then `count` entries, then the text bytes. The entries'
// offsets point into that text.
struct PPDXPopupControl::ReadBlock {
  UInt32 count;
  SInt32 select;  // position of the option to select once made, or -1 for the default
  size_t textSize;

  // A block with the list's options, which then has no option left (their
  // names go with the block); null when it cannot be allocated.
  static ReadBlock* Keep(PopupOptionList& options, long select) {
    size_t entries = (size_t)options.fCount * sizeof(PopupOptionList::Entry);
    ReadBlock* block = static_cast<ReadBlock*>(malloc(sizeof(ReadBlock) + entries + options.fTextSize));
    if (!block) return nullptr;
    block->count = options.fCount;
    block->select = (SInt32)select;
    block->textSize = options.fTextSize;
    std::memcpy(block->Entries(), options.fEntries, entries);
    if (options.fTextSize) std::memcpy(block->Text(), options.fText, options.fTextSize);
    // The names now belong to the block, so Clear must not release them.
    for (UInt32 i = 0; i < options.fCount; ++i) options.fEntries[i].name = nullptr;
    options.Clear();
    return block;
  }
  PopupOptionList::Entry* Entries() { return reinterpret_cast<PopupOptionList::Entry*>(this + 1); }
  char* Text() { return reinterpret_cast<char*>(Entries() + count); }
  // Releases the names no option has taken, and the block.
  void Free() {
    for (UInt32 i = 0; i < count; ++i)
      if (Entries()[i].name) CFRelease(Entries()[i].name);
    free(this);
  }
};

// A single malloc that holds this header, `count` _PopupItem records, an array of `count` pointers
// to them, and the text the records borrow from. For 3 options and 40 text bytes that is
// sizeof(MadeBlock) + 3 × (sizeof(_PopupItem) + pointer size) + 40.
struct PPDXPopupControl::MadeBlock {
  size_t size;  // of the whole block

  // A block for `count` options and their texts; null when it cannot be
  // allocated.
  static MadeBlock* New(UInt32 count, size_t textSize) {
    size_t size = sizeof(MadeBlock) + (size_t)count * (sizeof(_PopupItem) + sizeof(_PopupItem*)) + textSize;
    MadeBlock* block = static_cast<MadeBlock*>(malloc(size));
    if (block) block->size = size;
    return block;
  }
  _PopupItem* Records() { return reinterpret_cast<_PopupItem*>(this + 1); }
  _PopupItem** Array(UInt32 count) { return reinterpret_cast<_PopupItem**>(Records() + count); }
  char* Text(UInt32 count) { return reinterpret_cast<char*>(Array(count) + count); }
  // True for any address inside the allocation, which covers a record, the pointer array and a
  // code pointer into the text.
  bool Holds(void const* at) const {
    char const* first = reinterpret_cast<char const*>(this);
    return at >= first && at < first + size;
  }
};

// Defers only a control's first, non-empty set of options. With items already present or another
// block in use, the options must be made at once.
bool PPDXPopupControl::KeepUnmade(PopupOptionList& options, long select) {
  if (options.fCount == 0 || fRead || fMade || fOptions.items) return false;
  fRead = ReadBlock::Keep(options, select);
  return fRead != nullptr;
}

// Makes deferred options on first use. Every item access, the const one too, passes here, so a
// const call can allocate and select.
PPDXPopupControl::OptionArray& PPDXPopupControl::Options() {
  if (fRead) MakeOptions();
  return fOptions;
}

PPDXPopupControl::OptionArray const& PPDXPopupControl::Options() const {
  return const_cast<PPDXPopupControl*>(this)->Options();
}

// fRead is cleared before anything is made, so the Options() calls inside SelectSavedOrDefault do
// not come back here.
void PPDXPopupControl::MakeOptions() {
  ReadBlock* read = fRead;
  fRead = nullptr;
  SInt32 select = read->select;
  // On success every name has moved to an item, so a plain free is enough. On failure the names
  // still left in the entries are released by Free.
  if (TakeEntries(read->Entries(), read->count, read->Text(), read->textSize))
    free(read);  // the options have taken their names
  else
    read->Free();
  SelectSavedOrDefault(select);
}

// Builds the popup empty and without default, so that nothing is selected until the options are
// in. On failure the popup is deleted and the list and `defaultKeyword` stay with the caller; on
// success the list is left empty.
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

bool PPDXPopupControl::InBlock(void const* item) const { return fMade && fMade->Holds(item); }

// The list is cleared only on success; on failure it keeps its entries and names.
bool PPDXPopupControl::TakeOptions(PopupOptionList& options) {
  if (!TakeEntries(options.fEntries, options.fCount, options.fText, options.fTextSize)) return false;
  options.Clear();
  return true;
}

// Turns the entries into records in one new MadeBlock and appends them to the options. Each
// entry's name is moved into its record and the entry's pointer is nulled, so the caller must not
// release it again. Only one block per control is allowed: with one in use, any n > 0 fails, and n
// = 0 always succeeds.
bool PPDXPopupControl::TakeEntries(PopupOptionList::Entry* entries, UInt32 n, char const* fromText, size_t textSize) {
  if (n == 0 || fMade) return n == 0;
  MadeBlock* block = MadeBlock::New(n, textSize);
  if (!block) return false;
  _PopupItem* items = block->Records();
  _PopupItem** array = block->Array(n);
  char* text = block->Text(n);
  if (textSize) std::memcpy(text, fromText, textSize);
  for (UInt32 i = 0; i < n; ++i) {
    PopupOptionList::Entry& e = entries[i];
    // A name whose source is saved bytes or a translation is made again from that source, so a
    // name held beside it is released.
    if (e.sourceKind != PPDXLazyName::kMade && e.name) CFRelease(e.name);  // the source makes it
    _PopupItem* item = new (&items[i]) _PopupItem(
        e.sourceKind, e.name, reinterpret_cast<unsigned char const*>(text + e.source), e.sourceLength, e.converter);
    e.name = nullptr;
    if (e.hasKeyword) {
      // The keyword borrows the block's text; the record's destructor knows this because keyword
      // then points at mKeyword.
      item->mKeyword.Borrow(text + e.keyword, e.keywordLength);
      item->keyword = &item->mKeyword;
    }
    if (e.codeLength > 0) {
      item->code = reinterpret_cast<unsigned char*>(text + e.code);
      item->codeLength = e.codeLength;
    }
    item->selected = e.selected ? 1 : 0;
    array[i] = item;
  }
  fMade = block;
  // With no items yet, the block's own pointer array becomes the option array, and its capacity is
  // exactly n. Any growth later copies it out (see ReserveItems).
  if (fOptions.count == 0) {
    free(fOptions.items);
    fOptions.items = array;
    fOptions.capacity = n;
  } else if (ReserveItems(n)) {
    std::memcpy(fOptions.items + fOptions.count, array, (size_t)n * sizeof(_PopupItem*));
  } else {
    // The array cannot grow, so the new records are torn down. Their names are gone with them
    // because the entries were already nulled.
    for (UInt32 i = 0; i < n; ++i) items[i].~_PopupItem();
    free(block);
    fMade = nullptr;
    return false;
  }
  fOptions.count += n;
  fCursor = kNotWalking;
  return true;
}

// Makes room for `count` more pointers. Capacity doubles from 4, or grows to exactly what is
// needed when doubling is not enough: with capacity 4, 4 used and 10 more asked for, it becomes
// 14. The old array is freed only if it is not the block's own.
bool PPDXPopupControl::ReserveItems(UInt32 count) {
  OptionArray& o = fOptions;
  if (count <= o.capacity - o.count) return true;
  UInt32 capacity = o.capacity ? o.capacity * 2 : 4;
  if (capacity < o.count + count) capacity = o.count + count;
  _PopupItem** items = static_cast<_PopupItem**>(malloc((size_t)capacity * sizeof(_PopupItem*)));
  if (!items) return false;
  if (o.count) std::memcpy(items, o.items, (size_t)o.count * sizeof(_PopupItem*));
  if (!InBlock(o.items)) free(o.items);
  o.items = items;
  o.capacity = capacity;
  return true;
}

// Brings the popup to no options at all. Records in the block are destroyed in place and heap
// items are deleted; the raw read block and the made block are both freed, and the walk cursor is
// reset.
void PPDXPopupControl::DeleteItems() {
  if (fRead) fRead->Free();
  fRead = nullptr;
  OptionArray& o = fOptions;
  for (UInt32 i = 0; i < o.count; ++i) {
    _PopupItem* item = o.items[i];
    if (InBlock(item)) {
      // The code of a record may be the block's own; the block goes below.
      if (InBlock(item->code)) item->code = nullptr;
      item->~_PopupItem();
    } else {
      delete item;
    }
  }
  // The block's pointer array goes with the block itself.
  if (!InBlock(o.items)) free(o.items);
  free(fMade);
  fMade = nullptr;
  o = OptionArray();
  fCursor = kNotWalking;
}

// Numbers an option within the store. Positions 0–99 give controlId × 100 + position, so control 7
// option 3 is 703. Positions 100–99999 give controlId × 100000 + position, so option 150 is
// 700150. Larger positions, negative ones, and ids outside SInt32 fail.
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

// Reads the count of deferred options without making them.
UInt32 PPDXPopupControl::ItemCount() const { return fRead ? fRead->count : fOptions.count; }

// Starts a walk; NextItem returns the following items until kWalked, after which it returns null
// until FirstItem is called again. Taking or deleting options resets the cursor.
_PopupItem* PPDXPopupControl::FirstItem() {
  OptionArray& o = Options();
  if (o.count == 0) {
    fCursor = kWalked;
    return nullptr;
  }
  fCursor = 0;
  return o.items[0];
}

_PopupItem* PPDXPopupControl::NextItem() {
  OptionArray& o = Options();
  if (fCursor >= kWalked) return nullptr;
  if (++fCursor >= o.count) {
    fCursor = kWalked;
    return nullptr;
  }
  return o.items[fCursor];
}

// The popup owns `item` from here on; when there is no room it is deleted, not handed back.
void PPDXPopupControl::AppendPopupItem(_PopupItem* item) {
  if (!item) return;
  OptionArray& o = Options();
  if (!ReserveItems(1)) {
    delete item;  // taken, but there is no room to keep it
    return;
  }
  o.items[o.count++] = item;
}

_PopupItem* PPDXPopupControl::CurrentItem() const { return Options().current; }

// The first option with the keyword, or -1.
long PPDXPopupControl::Find(char const* keyword) const {
  OptionArray const& o = Options();
  for (UInt32 i = 0; i < o.count; ++i)
    if (KeywordIs(o.items[i], keyword)) return (long)i;
  return -1;
}

// The 1-based position of the first selected option, 0 when none is.
long PPDXPopupControl::GetValue() const {
  OptionArray const& o = Options();
  for (UInt32 i = 0; i < o.count; ++i)
    if (o.items[i]->selected) return (long)i + 1;
  return 0;
}

// Selects only the option at the 1-based position and clears all the others. A position of 0 or
// out of range clears every option and leaves current as it was.
void PPDXPopupControl::SetValue(long position) {
  OptionArray& o = Options();
  for (UInt32 i = 0; i < o.count; ++i) {
    _PopupItem* item = o.items[i];
    if ((long)i + 1 == position) {
      item->selected = 1;
      o.current = item;
    } else {
      item->selected = 0;
    }
  }
}

// 0 with no default or when no option has it; otherwise its 1-based position.
long PPDXPopupControl::DefaultValue() const {
  if (!fDefault) return 0;
  return Find(*fDefault) + 1;
}

void PPDXPopupControl::ResetToDefaultValue() {
  long position = DefaultValue();
  if (position > 0) SetValue(position);
}

// With pick-one, every other option is cleared, every option with the keyword is set, and current
// becomes the last of them. With pick-many, only the first option with the keyword is changed and
// the rest keep their state. current is moved even when `select` is false. Returns whether an
// option had the keyword.
bool PPDXPopupControl::SetKeywordSelect(char const* keyword, bool const& select) {
  OptionArray& o = Options();
  if (!keyword || o.count == 0) return false;
  bool matched = false;
  bool pickMany = fSelectionKind != 0;
  for (UInt32 i = 0; i < o.count; ++i) {
    _PopupItem* item = o.items[i];
    if (KeywordIs(item, keyword)) {
      item->selected = select ? 1 : 0;
      o.current = item;
      if (pickMany) return true;
      matched = true;
    } else if (!pickMany) {
      item->selected = 0;
    }
  }
  return matched;
}

bool PPDXPopupControl::IsKeywordSelected(char const* keyword) const {
  OptionArray const& o = Options();
  if (!keyword) return false;
  for (UInt32 i = 0; i < o.count; ++i)
    if (KeywordIs(o.items[i], keyword) && o.items[i]->selected) return true;
  return false;
}

// Writes the code of the first option with `option`, which need not be the current one. Returns 0
// when the control has no keyword or no option has `option`.
long PPDXPopupControl::GetKeywordPSData(char const* option, unsigned char* buffer) {
  if (!option || !Keyword()) return 0;
  long found = Find(option);
  if (found < 0) return 0;
  _PopupItem* item = Options().items[found];
  if (item->codeLength < 0) item->codeLength = 0;
  return GeneratePSOutputData(buffer, item->code, item->codeLength, option, true);
}

CString* PPDXPopupControl::GetKeywordLocalName(char const* keyword) const {
  CFStringRef name = GetKeywordCFLocalName(keyword);
  return name ? CFStringToCString(name) : nullptr;
}

// Searches from the end, so with duplicate keywords the last option's name is returned, unlike
// Find.
CFStringRef PPDXPopupControl::GetKeywordCFLocalName(char const* keyword) const {
  OptionArray const& o = Options();
  if (!keyword) return nullptr;
  for (UInt32 i = o.count; i-- > 0;)
    if (KeywordIs(o.items[i], keyword)) return o.items[i]->Name();
  return nullptr;
}

char const* PPDXPopupControl::GetDefaultKeyword() const {
  return fDefault ? (char const*)*fDefault : nullptr;
}

bool PPDXPopupControl::CanSelectMultipleItems() const { return fSelectionKind != 0; }

// Replaces the options and default while keeping the earlier choice where possible. It fails,
// changing nothing, when no option is current. The kept keyword is copied first because
// DeleteItems destroys the text it borrows. Takes ownership of `options` and `defaultKeyword`; the
// old default is deleted.
bool PPDXPopupControl::Rebuild(char const* name, PointerList& options, CString* defaultKeyword) {
  if (!Options().current) return false;
  CString kept(ItemKeyword(Options().current));

  if (name) {
    char const* current = UserName();
    if (!current || strcmp(current, name) != 0) {
      // The name is made in the system encoding when possible and in Mac Roman otherwise; this
      // reference is released after SetName.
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

// 0 when there is no current option or it has no keyword.
long PPDXPopupControl::PostScript(unsigned char* buffer) {
  char const* keyword = ItemKeyword(Options().current);
  return keyword ? GetKeywordPSData(keyword, buffer) : 0;
}

// Writes the control, then a marker, the selection kind, the default, the count, and then for each
// option its keyword, name, code and selected flag. Every option gets a selected flag, which
// ReadSaved uses to know that an option is there. Any failure stops the save and is returned,
// leaving the options written so far.
OSStatus PPDXPopupControl::Save(Settings& settings, long const& id) {
  OptionArray const& o = Options();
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
  // A popup without options saves no count, so reading it gives no options.
  if (o.count == 0) return noErr;
  if ((result = AddSettings32(settings, kPopupItemCountTag, itemId, o.count)) != noErr) return result;

  for (UInt32 position = 0; position < o.count; ++position) {
    _PopupItem* item = o.items[position];
    SInt32 optionId = 0;
    if (!OptionId(id, (long)position, optionId)) return paramErr;
    if (char const* keyword = ItemKeyword(item)) {
      if ((result = AddSettingsText(settings, kPopupItemKeywordTag, optionId, keyword)) != noErr) return result;
    }
    SInt32 length = 0;
    // A name never made keeps the bytes it was read from, and those are written back unchanged.
    if (unsigned char const* saved = item->mName.Saved(length)) {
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

// Takes the selected flags from the store for the options the popup already has, numbered as Save
// numbers them. A flag that is not 4 bytes is skipped, but any store error ends the restore with
// that error. The last selected option with a keyword is then selected by keyword, which clears
// the others in pick-one mode.
OSStatus PPDXPopupControl::Restore(Settings& settings, long const& id) {
  OptionArray const& o = Options();
  if (o.count == 0) return noErr;
  char const* remembered = nullptr;
  for (UInt32 position = 0; position < o.count; ++position) {
    _PopupItem* item = o.items[position];
    SInt32 optionId = 0;
    if (!OptionId(id, (long)position, optionId)) return paramErr;
    SInt32 size = 0;
    // Asks only for the size first, so that a flag of another size is never copied into the 4-byte
    // value.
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

// The current option's keyword as a CFString.
CFStringRef PPDXPopupControl::GetCurrentControlValueString() { return MakeCFString(ItemKeyword(Options().current)); }

// Selects the first option whose keyword is the given text, with any others cleared; unknown text
// changes nothing.
void PPDXPopupControl::SetCurrentControlWithCFString(CFStringRef text) {
  CString* wanted = MakeCString(text);
  if (!wanted) return;
  long found = Find(*wanted);
  if (found >= 0) SetValue(found + 1);
  delete wanted;
}

// These wrappers accept a null control and then return false, null or 0, or do nothing.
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
// Fills both fields even for a null item, so the info never keeps values from an earlier call. The
// display name is the item's cached text and stays owned by the item.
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
