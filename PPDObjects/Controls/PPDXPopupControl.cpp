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
      mName(nullptr),
      mSource(nullptr),
      mSourceLength(0),
      mSourceKind(kNoSource),
      mConverter(nullptr) {}

_PopupItem::~_PopupItem() {
  delete keyword;
  if (mName) CFRelease(mName);
  if (!CodeInSource()) free(code);
  free(mSource);
  delete[] displayText;
}

bool _PopupItem::CodeInSource() const {
  return code && mSource && code > mSource && code <= mSource + mSourceLength + 1;
}

void _PopupItem::DropSource() const {
  // A block that also holds the code stays until the item goes.
  if (!CodeInSource()) {
    free(mSource);
    mSource = nullptr;
    mSourceLength = 0;
  }
  mSourceKind = kNoSource;
  mConverter = nullptr;
}

bool _PopupItem::KeepSource(UInt8 kind, void const* source, SInt32 length, void const* codeBytes,
                            SInt32 codeBytesLength) {
  SetName(nullptr);
  if (!CodeInSource()) free(code);
  code = nullptr;
  codeLength = 0;
  free(mSource);
  mSource = nullptr;
  mSourceLength = 0;
  if (codeBytesLength < 0 || !codeBytes) codeBytesLength = 0;
  // [source][NUL][code]: the NUL ends a translation; code follows it.
  size_t size = (size_t)length + 1 + (size_t)codeBytesLength;
  unsigned char* block = static_cast<unsigned char*>(malloc(size));
  if (!block) return false;
  if (length) std::memcpy(block, source, (size_t)length);
  block[length] = 0;
  mSource = block;
  mSourceLength = length;
  mSourceKind = kind;
  if (codeBytesLength > 0) {
    std::memcpy(block + length + 1, codeBytes, (size_t)codeBytesLength);
    code = block + length + 1;
    codeLength = codeBytesLength;
  }
  return true;
}

bool _PopupItem::SetTranslationAndCode(char const* translation, TextConverter* converter, void const* codeBytes,
                                       SInt32 codeBytesLength) {
  size_t length = translation ? std::strlen(translation) : 0;
  if (!KeepSource(kTranslation, translation, (SInt32)length, codeBytes, codeBytesLength)) return false;
  mConverter = converter;
  return true;
}

bool _PopupItem::SetExternalNameAndCode(unsigned char const* bytes, SInt32 length, void const* codeBytes,
                                        SInt32 codeBytesLength) {
  if (!bytes || length <= 0 || length % 2 != 0) {
    // No name to keep: the code alone, and false.
    KeepSource(kNoSource, nullptr, 0, codeBytes, codeBytesLength);
    return false;
  }
  return KeepSource(kExternal, bytes, length, codeBytes, codeBytesLength);
}

CFStringRef _PopupItem::Name() const {
  if (mName || mSourceKind == kNoSource) return mName;
  if (mSourceKind == kTranslation) {
    char const* text = reinterpret_cast<char const*>(mSource);
    if (mConverter && text && text[0]) {
      mName = mConverter->ConvertToCFString(text, mSourceLength);
      if (mName && CFStringGetLength(mName) == 0) {
        CFRelease(mName);
        mName = nullptr;
      }
    }
    if (!mName) mName = PPDXNameFromKeyword(ItemKeyword(this));
  } else {
    mName = ExtenalToCFString(mSource, mSourceLength);
  }
  // Once made, the name stands alone; the source goes (with the block,
  // unless the code is kept in it too).
  DropSource();
  return mName;
}

void _PopupItem::SetName(CFStringRef name) {
  DropSource();
  if (mName) CFRelease(mName);
  mName = name;
  delete[] displayText;
  displayText = nullptr;
}

unsigned char* _PopupItem::ExternalName(SInt32* length) const {
  if (length) *length = 0;
  if (mSourceKind == kExternal) {
    // The saved form as it came: the same name without making it.
    unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(mSourceLength)];
    if (!bytes) return nullptr;
    std::memcpy(bytes, mSource, static_cast<size_t>(mSourceLength));
    if (length) *length = mSourceLength;
    return bytes;
  }
  CFStringRef name = Name();
  return name ? CFStringToExternal(name, length) : nullptr;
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

PPDXPopupControl::PPDXPopupControl()
    : PPDXControl(), fSelectionKind(0), fDefault(nullptr), fCurrent(nullptr) {
  fType = kPopupControl;
}

PPDXPopupControl::PPDXPopupControl(char const* keyword, CFStringRef name, PointerList& flags,
                                   bool const& visible, bool const& pickMany, PointerList& options,
                                   CString* defaultKeyword)
    : PPDXControl(keyword, name, flags, nullptr, 0, visible),
      fSelectionKind(pickMany ? 1 : 0),
      fDefault(defaultKeyword),
      fCurrent(nullptr) {
  fType = kPopupControl;
  for (PointerListItr it = options.Begin(); it != options.End(); ++it) {
    if (*it) fItems.PushBack(*it);
  }
  if (fDefault && (char const*)*fDefault) SetKeywordSelect(*fDefault, true);
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), fSelectionKind(0), fDefault(nullptr), fCurrent(nullptr) {
  fType = kPopupControl;
  SInt32 itemId = (SInt32)id;
  UInt32 value = 0;
  if (GetSettings32(settings, kPopupSelectionKindTag, itemId, value)) fSelectionKind = value ? 1 : 0;
  fDefault = GetSettingsString(settings, kPopupDefaultTag, itemId);
  char const* toSelect = fDefault ? (char const*)*fDefault : nullptr;

  UInt32 count = 0;
  if (GetSettings32(settings, kPopupItemCountTag, itemId, count) && (SInt32)count > 0) {
    for (long position = 0; position < (long)(SInt32)count; ++position) {
      SInt32 optionId = 0;
      if (!OptionId(id, position, optionId)) break;
      _PopupItem* item = new (std::nothrow) _PopupItem;
      if (!item) break;
      bool any = false;
      item->keyword = GetSettingsString(settings, kPopupItemKeywordTag, optionId);
      any = any || item->keyword;
      // The saved name is kept as it is, with the code, and made when asked
      // for; one that cannot be (an odd byte count) gives way to the text
      // form.
      void const* external = nullptr;
      SInt32 externalSize = 0;
      if (settings.Peek(kPopupItemCFNameTag, optionId, external, externalSize) != noErr ||
          externalSize % 2 != 0)
        externalSize = 0;
      void const* codeBytes = nullptr;
      SInt32 codeSize = 0;
      if (settings.Peek(kPopupItemCodeTag, optionId, codeBytes, codeSize) != noErr || codeSize < 1) codeSize = 0;
      if (item->SetExternalNameAndCode(static_cast<unsigned char const*>(external), externalSize, codeBytes,
                                       codeSize)) {
        any = true;
      } else if (CString* text = GetSettingsString(settings, kPopupItemNameTag, optionId)) {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, *text, CFStringGetSystemEncoding());
        if (!name) name = CFStringCreateWithCString(kCFAllocatorDefault, *text, kCFStringEncodingMacRoman);
        item->SetName(name);
        delete text;
        any = true;
      }
      any = any || item->code;
      if (GetSettings32(settings, kPopupItemSelectedTag, optionId, value)) {
        any = true;
        item->selected = value ? 1 : 0;
        if (item->selected && item->keyword) toSelect = *item->keyword;
      }
      // Every saved option has at least its selected flag: an option with
      // no item at all means the count is wrong, and the rest is not there.
      if (!any) {
        delete item;
        break;
      }
      fItems.PushBack(item);
    }
  }
  if (toSelect) SetKeywordSelect(toSelect, true);
}

PPDXPopupControl* PPDXPopupControl::NewTakingOptions(char const* keyword, CFStringRef name, PointerList& flags,
                                                     bool const& visible, bool const& pickMany,
                                                     PointerList& options, CString* defaultKeyword) {
  PointerList none;
  PPDXPopupControl* popup = new (std::nothrow) PPDXPopupControl(keyword, name, flags, visible, pickMany, none, nullptr);
  if (!popup) return nullptr;
  popup->fItems.Swap(options);
  popup->fDefault = defaultKeyword;
  if (popup->fDefault && (char const*)*popup->fDefault) popup->SetKeywordSelect(*popup->fDefault, true);
  return popup;
}

PPDXPopupControl::~PPDXPopupControl() {
  DeleteItems();
  delete fDefault;
}

void PPDXPopupControl::DeleteItems() {
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it) delete (_PopupItem*)*it;
  fItems.MakeEmpty();
  fItemItr.Clear();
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

UInt32 PPDXPopupControl::ItemCount() const { return fItems.Size(); }

_PopupItem* PPDXPopupControl::FirstItem() {
  fItemItr = fItems.Begin();
  if (fItemItr == fItems.End()) return nullptr;
  return (_PopupItem*)*fItemItr;
}

_PopupItem* PPDXPopupControl::NextItem() {
  if (fItemItr.Node() == nullptr || fItemItr == fItems.End()) return nullptr;
  ++fItemItr;
  if (fItemItr == fItems.End()) return nullptr;
  return (_PopupItem*)*fItemItr;
}

void PPDXPopupControl::AppendPopupItem(_PopupItem* item) {
  if (item) fItems.PushBack(item);
}

_PopupItem* PPDXPopupControl::CurrentItem() const { return fCurrent; }

long PPDXPopupControl::GetValue() const {
  long position = 1;
  for (ConstPointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++position) {
    _PopupItem const* item = (_PopupItem const*)*it;
    if (item && item->selected) return position;
  }
  return 0;
}

void PPDXPopupControl::SetValue(long position) {
  long index = 1;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++index) {
    _PopupItem* item = (_PopupItem*)*it;
    if (!item) continue;
    if (index == position) {
      item->selected = 1;
      fCurrent = item;
    } else {
      item->selected = 0;
    }
  }
}

long PPDXPopupControl::DefaultValue() const {
  if (!fDefault) return 0;
  long position = 1;
  for (ConstPointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++position) {
    if (KeywordIs((_PopupItem const*)*it, *fDefault)) return position;
  }
  return 0;
}

void PPDXPopupControl::ResetToDefaultValue() {
  long position = DefaultValue();
  if (position > 0) SetValue(position);
}

bool PPDXPopupControl::SetKeywordSelect(char const* keyword, bool const& select) {
  if (!keyword || fItems.Empty()) return false;
  bool matched = false;
  bool pickMany = fSelectionKind != 0;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it) {
    _PopupItem* item = (_PopupItem*)*it;
    if (!item) continue;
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
  if (!keyword) return false;
  for (ConstPointerListItr it = fItems.Begin(); it != fItems.End(); ++it) {
    _PopupItem const* item = (_PopupItem const*)*it;
    if (KeywordIs(item, keyword) && item->selected) return true;
  }
  return false;
}

long PPDXPopupControl::GetKeywordPSData(char const* option, unsigned char* buffer) {
  if (!option || !Keyword()) return 0;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it) {
    _PopupItem* item = (_PopupItem*)*it;
    if (!KeywordIs(item, option)) continue;
    if (item->codeLength < 0) item->codeLength = 0;
    return GeneratePSOutputData(buffer, item->code, item->codeLength, option, true);
  }
  return 0;
}

CString* PPDXPopupControl::GetKeywordLocalName(char const* keyword) const {
  CFStringRef name = GetKeywordCFLocalName(keyword);
  return name ? CFStringToCString(name) : nullptr;
}

CFStringRef PPDXPopupControl::GetKeywordCFLocalName(char const* keyword) const {
  if (!keyword) return nullptr;
  _PopupItem const* found = nullptr;
  for (ConstPointerListItr it = fItems.Begin(); it != fItems.End(); ++it) {
    _PopupItem const* item = (_PopupItem const*)*it;
    if (KeywordIs(item, keyword)) found = item;
  }
  return found ? found->Name() : nullptr;
}

char const* PPDXPopupControl::GetDefaultKeyword() const {
  return fDefault ? (char const*)*fDefault : nullptr;
}

bool PPDXPopupControl::CanSelectMultipleItems() const { return fSelectionKind != 0; }

bool PPDXPopupControl::Rebuild(char const* name, PointerList& options, CString* defaultKeyword) {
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
  for (PointerListItr it = options.Begin(); it != options.End(); ++it) {
    if (*it) fItems.PushBack(*it);
  }

  delete fDefault;
  fDefault = defaultKeyword;
  if (fDefault && (char const*)*fDefault) SetKeywordSelect(*fDefault, true);

  // The earlier choice wins when the new options still have it; otherwise
  // the default selected above stays.
  if ((char const*)kept) {
    for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it) {
      if (KeywordIs((_PopupItem*)*it, kept)) {
        SetKeywordSelect(kept, true);
        break;
      }
    }
  }
  return true;
}

long PPDXPopupControl::PostScript(unsigned char* buffer) {
  char const* keyword = ItemKeyword(fCurrent);
  return keyword ? GetKeywordPSData(keyword, buffer) : 0;
}

OSStatus PPDXPopupControl::Save(Settings& settings, long const& id) {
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
  if (fItems.Empty()) return noErr;
  if ((result = AddSettings32(settings, kPopupItemCountTag, itemId, fItems.Size())) != noErr) return result;

  long position = 0;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++position) {
    _PopupItem* item = (_PopupItem*)*it;
    SInt32 optionId = 0;
    if (!OptionId(id, position, optionId)) return paramErr;
    if (!item) continue;
    if (char const* keyword = ItemKeyword(item)) {
      if ((result = AddSettingsText(settings, kPopupItemKeywordTag, optionId, keyword)) != noErr) return result;
    }
    {
      SInt32 length = 0;
      unsigned char* bytes = item->ExternalName(&length);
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
  if (fItems.Empty()) return noErr;
  char const* remembered = nullptr;
  long position = 0;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++position) {
    _PopupItem* item = (_PopupItem*)*it;
    SInt32 optionId = 0;
    if (!OptionId(id, position, optionId)) return paramErr;
    SInt32 size = 0;
    OSStatus result = settings.Get(kPopupItemSelectedTag, optionId, nullptr, size, false);
    if (result != noErr) return result;
    if (size != 4 || !item) continue;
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
  return MakeCFString(ItemKeyword(fCurrent));
}

void PPDXPopupControl::SetCurrentControlWithCFString(CFStringRef text) {
  CString* wanted = MakeCString(text);
  if (!wanted) return;
  long position = 1;
  for (PointerListItr it = fItems.Begin(); it != fItems.End(); ++it, ++position) {
    if (KeywordIs((_PopupItem*)*it, *wanted)) {
      SetValue(position);
      break;
    }
  }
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
