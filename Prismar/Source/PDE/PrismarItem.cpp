/*
 * Implements the color items on top of PPD popup and boolean controls. PrismarItem builds the
 * shared lookups (names and keywords by position, value to name, keyword to value, summary info,
 * CFString copies) from each subclass's getFirst/getNext walks and getValue. PrismarControlItem
 * forwards name, keyword, default and feature code to a control cast to its kind. PrismarPPDItem
 * walks the popup's items with its own cursors, and PrismarBooleanItem presents its false and true
 * texts as the values 0 and 1. A getNext call only continues the walk that the last getFirst on
 * the same item started.
 */
#include "PrismarItem.h"

#include <cstring>

#include "CoreFoundation/CFString.h"
#include "CString.h"
#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXPopupControl.h"
#include "MarlinText.h"

namespace {

enum { kTextBufferSize = 256 };

// Every text copy here is bounded by kTextBufferSize, matching the 256-byte buffers named in the
// header.
void CopyText(char* buffer, char const* text) { CopyBounded(buffer, kTextBufferSize, text); }

// Measures the control's feature block and writes it when the buffer holds
// it: +S with a buffer, -S without.
long ControlPostScript(PPDXControl* control, unsigned char* buffer, int length) {
  if (!control) return 0;
  // A call with a null buffer only measures. For example, with size 40 and length 32 the result is
  // 40 but nothing is written, so the caller compares the result with its length to see whether
  // the code was written.
  long size = control->PostScript(nullptr);
  if (size <= 0) return 0;
  if (!buffer) return -size;
  if (length >= size) control->PostScript(buffer);
  return size;
}

}  // namespace

// ------------------------------------------------------------- PrismarItem

PrismarItem::PrismarItem() : mEnabled(true), mIndex(0) {
  // Every reference slot starts at zero, so GetRefCon on an unset slot reads 0.
  for (int i = 0; i < kPrismarRefConCount; ++i) mRefCon[i] = 0;
}

PrismarItem::~PrismarItem() {}

bool PrismarItem::getFeatureDisplayName(CFStringRef& name) {
  name = CreateApplicationString(getFeatureDisplayName());
  return name != nullptr;
}

bool PrismarItem::getFeatureKeyword(CFStringRef& keyword) {
  keyword = CreateApplicationString(getFeatureKeyword());
  return keyword != nullptr;
}

bool PrismarItem::getFeatureSummaryInfo(char* name, char* value, bool& enabled) {
  CopyText(name, getFeatureDisplayName());
  enabled = mEnabled;
  // The name and the enabled flag are filled in either way; the result only reports whether the
  // current value has a name.
  return getValueItemName(value) != nullptr;
}

bool PrismarItem::getFeatureSummaryInfo(CFStringRef& name, CFStringRef& value, bool& enabled) {
  name = nullptr;
  value = nullptr;
  if (!getFeatureDisplayName(name)) return false;
  // A null buffer makes this a pure lookup with no copy.
  char const* chosen = getValueItemName(nullptr);
  if (!chosen) {
    // Each failure path releases the name it already made, so on false both outputs are null and
    // the caller releases nothing.
    CFRelease(name);
    name = nullptr;
    return false;
  }
  value = CreateApplicationString(chosen);
  if (!value) {
    CFRelease(name);
    name = nullptr;
    return false;
  }
  enabled = mEnabled;
  return true;
}

char const* PrismarItem::getNthItemName(int n) {
  if (n < 1) return nullptr;
  char const* name = getFirstItem();
  // The walk stops early when the names run out: asking for n = 3 with only two names returns
  // null.
  for (int i = 1; name && i < n; ++i) name = getNextItem();
  return name;
}

// A popup without a choice has the value 0, which maps to getNthKeyword(0) and so to null.
char const* PrismarItem::getValueKeyword() { return getNthKeyword(static_cast<int>(getValue())); }

unsigned long PrismarItem::getValueByKeyword(char const* keyword) {
  if (!keyword) return 0;
  unsigned long position = 1;
  // Positions count from 1 along the keyword walk and the first exact match wins, so a duplicate
  // keyword resolves to its earlier position. This resets the item's keyword cursor.
  for (char const* k = getFirstKeyword(nullptr, nullptr); k;
       k = getNextKeyword(nullptr, nullptr), ++position) {
    if (std::strcmp(k, keyword) == 0) return position;
  }
  return 0;
}

CFStringRef PrismarItem::getValueKeywordCFString() { return CreateApplicationString(getValueKeyword()); }

char const* PrismarItem::getNthKeyword(int n) {
  if (n < 1) return nullptr;
  char const* keyword = getFirstKeyword(nullptr, nullptr);
  for (int i = 1; keyword && i < n; ++i) keyword = getNextKeyword(nullptr, nullptr);
  return keyword;
}

char const* PrismarItem::getValueItemName(char* buffer) {
  char const* name = getNthItemName(static_cast<int>(getValue()));
  if (name && buffer) CopyText(buffer, name);
  return name;
}

int PrismarItem::itemCount() { return 0; }

void PrismarItem::SetRefCon(int i, unsigned long value) {
  // An index outside 0..11 is ignored, and the value is stored as 32 bits.
  if (i < 0 || i >= kPrismarRefConCount) return;
  mRefCon[i] = static_cast<UInt32>(value);
}

unsigned long PrismarItem::GetRefCon(int i) const {
  if (i < 0 || i >= kPrismarRefConCount) return 0;
  return mRefCon[i];
}

// ------------------------------------------------------ PrismarControlItem

template <class Control>
PrismarControlItem<Control>::PrismarControlItem(PPDXControl* control) : mControl(dynamic_cast<Control*>(control)) {}

template <class Control>
PrismarControlItem<Control>::~PrismarControlItem() {}

template <class Control>
unsigned long PrismarControlItem<Control>::setDefaultValue() {
  // Without a control there is no default to apply and the result is 0.
  if (!mControl) return 0;
  mControl->ResetToDefaultValue();
  return getValue();
}

template <class Control>
char const* PrismarControlItem<Control>::getFeatureDisplayName() {
  return mControl ? mControl->UserName() : nullptr;
}

template <class Control>
char const* PrismarControlItem<Control>::getFeatureKeyword() {
  return mControl ? mControl->Keyword() : nullptr;
}

template <class Control>
long PrismarControlItem<Control>::getFeaturePostScript(unsigned char* buffer, int length) {
  return ControlPostScript(mControl, buffer, length);
}

template <class Control>
PPDXControl* PrismarControlItem<Control>::getPPDXControl() {
  return mControl;
}

// These explicit instantiations pair with the extern template declarations in the header, so the
// template members are compiled here only.
template class PrismarControlItem<PPDXPopupControl>;
template class PrismarControlItem<PPDXBooleanControl>;

// ---------------------------------------------------------- PrismarPPDItem

PrismarPPDItem::PrismarPPDItem(PPDXControl* control)
    : PrismarControlItem(control), mNameCursor(0), mKeywordCursor(0) {}

PrismarPPDItem::~PrismarPPDItem() {}

unsigned long PrismarPPDItem::getValue() {
  if (!mControl) return 0;
  long value = mControl->GetValue();
  // A zero or negative control value is reported as 0, the same as having no choice.
  return value > 0 ? static_cast<unsigned long>(value) : 0;
}

unsigned long PrismarPPDItem::getDefaultValue() {
  if (!mControl) return 0;
  long value = mControl->DefaultValue();
  return value > 0 ? static_cast<unsigned long>(value) : 0;
}

void PrismarPPDItem::setValue(unsigned long value) {
  if (mControl) mControl->SetValue(static_cast<long>(value));
}

char const* PrismarPPDItem::getFirstItem() {
  mNameCursor = 0;
  return getNextItem();
}

char const* PrismarPPDItem::getNextItem() {
  if (!mControl) return nullptr;
  // Each call advances the cursor and then rescans the control from its first item. After
  // getFirstItem returns item 0 the cursor is 1, so the next call returns the second item. The
  // scan also moves the control's own FirstItem/NextItem position.
  UInt32 wanted = mNameCursor++;
  UInt32 i = 0;
  for (_PopupItem* item = mControl->FirstItem(); item; item = mControl->NextItem(), ++i)
    if (i == wanted) return item->displayName();
  return nullptr;
}

char const* PrismarPPDItem::getFirstKeyword(char* keyword, char* name) {
  mKeywordCursor = 0;
  return getNextKeyword(keyword, name);
}

char const* PrismarPPDItem::getNextKeyword(char* keyword, char* name) {
  if (!mControl) return nullptr;
  UInt32 wanted = mKeywordCursor++;
  UInt32 i = 0;
  for (_PopupItem* item = mControl->FirstItem(); item; item = mControl->NextItem(), ++i) {
    if (i != wanted) continue;
    // An item without a keyword ends the walk, even when later items have keywords, because the
    // cursor has already moved past it.
    char const* k = item->keyword ? item->keyword->c_str() : nullptr;
    if (!k) return nullptr;
    CopyText(keyword, k);
    if (name) CopyText(name, item->displayName());
    return k;
  }
  return nullptr;
}

int PrismarPPDItem::itemCount() { return mControl ? static_cast<int>(mControl->ItemCount()) : 0; }

// ------------------------------------------------------ PrismarBooleanItem

PrismarBooleanItem::PrismarBooleanItem(PPDXControl* control)
    : PrismarControlItem(control), mNameCursor(0) {}

PrismarBooleanItem::~PrismarBooleanItem() {}

// Without a control the item reads as false.
unsigned long PrismarBooleanItem::getValue() { return mControl && mControl->IsTrue() ? 1 : 0; }

unsigned long PrismarBooleanItem::getDefaultValue() {
  return mControl && mControl->DefaultState() ? 1 : 0;
}

void PrismarBooleanItem::setValue(unsigned long value) {
  if (!mControl) return;
  // Any nonzero value turns the control on.
  bool on = value != 0;
  mControl->SetValue(on);
}

char const* PrismarBooleanItem::getFirstItem() {
  mNameCursor = 0;
  return getNextItem();
}

char const* PrismarBooleanItem::getNextItem() {
  if (!mControl) return nullptr;
  int n = mNameCursor++;
  // Index 0 is the false text and index 1 the true text, which lines up with getValue.
  if (n == 0) return mControl->FalseDisplayText();
  if (n == 1) return mControl->TrueDisplayText();
  return nullptr;
}

char const* PrismarBooleanItem::getFirstKeyword(char* keyword, char*) {
  if (!mControl) return nullptr;
  // The only keyword is the control's own, so getValueByKeyword returns 1 for it and 0 for
  // anything else.
  CopyText(keyword, mControl->Keyword());
  return mControl->Keyword();
}

// The keyword walk holds a single entry, so it ends after getFirstKeyword.
char const* PrismarBooleanItem::getNextKeyword(char*, char*) { return nullptr; }

// The names are the false text (0) and the true text (1), the item's values.
char const* PrismarBooleanItem::getNthItemName(int n) {
  if (!mControl) return nullptr;
  // Unlike the base lookup this is 0-based, so getValueItemName names the current state even when
  // the value is 0.
  if (n == 0) return mControl->FalseDisplayText();
  if (n == 1) return mControl->TrueDisplayText();
  return nullptr;
}

// The two entries are fixed texts and do not depend on any option list.
int PrismarBooleanItem::itemCount() { return mControl ? 2 : 0; }
