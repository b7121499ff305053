#include "PPDItemWrappers.h"

#include <climits>
#include <cstring>

#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/CFString.h"
#include "CString.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "ProgressHandler.h"
#include "ZKIPPD.h"

namespace {

const UInt32 kNotWalking = UINT32_MAX;

CFStringRef NewAppString(char const* text) {
  if (!text) return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, text,
                                   static_cast<CFStringEncoding>(GetApplicationTextEncoding()));
}

// The option at a 0-based position of a popup, read without moving the
// popup's own option cursor: the cursor is probed with one NextItem (which
// tells the option after it), the options are walked, and the cursor is
// then put back on the option before the probed one. When the probe found
// nothing the cursor is left on the last option, where NextItem answers
// null just as it did before.
_PopupItem* PopupItemAt(PPDXPopupControl* popup, UInt32 position) {
  if (!popup) return nullptr;
  _PopupItem* probe = popup->NextItem();
  _PopupItem* found = nullptr;
  UInt32 probeIndex = kNotWalking;
  UInt32 count = 0;
  for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem(), ++count) {
    if (count == position) found = item;
    if (item == probe) probeIndex = count;
  }
  if (count) {
    UInt32 target = (probe && probeIndex != kNotWalking && probeIndex > 0) ? probeIndex - 1 : count - 1;
    popup->FirstItem();
    for (UInt32 i = 0; i < target; ++i) popup->NextItem();
  }
  return found;
}

char const* OptionKeyword(_PopupItem* item) {
  return (item && item->keyword) ? static_cast<char const*>(*item->keyword) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// PPDItem

PPDItem::PPDItem() : mControl(nullptr), mReserved(), mFeatureEnabled(true), mNamedItem(false) {}

PPDItem::~PPDItem() {}

void PPDItem::CopyBounded(char* buffer, unsigned long size, char const* text) {
  if (!buffer || size == 0) return;
  if (!text) text = "";
  size_t length = strlen(text);
  if (length > size - 1) length = size - 1;
  memmove(buffer, text, length);
  buffer[length] = '\0';
}

long PPDItem::ControlPostScript(PPDXControl* control, unsigned char* buffer, long size) {
  if (!control) return 0;
  long needed = control->PostScript(nullptr);
  if (!buffer) return -needed;
  if (needed > size) return needed;
  if (needed > 0) control->PostScript(buffer);
  return needed;
}

bool PPDItem::getFeatureDisplayName(CFStringRef& name) {
  name = NewAppString(getFeatureDisplayName());
  return name != nullptr;
}

bool PPDItem::getFeatureKeyword(CFStringRef& keyword) {
  keyword = NewAppString(getFeatureKeyword());
  return keyword != nullptr;
}

bool PPDItem::getFeatureSummaryInfo(char* title, unsigned long titleSize, char* value,
                                    unsigned long valueSize, bool& show) {
  show = mFeatureEnabled;
  char const* name = getFeatureDisplayName();
  char const* valueName = getValueItemName(nullptr, 0);
  CopyBounded(title, titleSize, name);
  CopyBounded(value, valueSize, valueName);
  return name && valueName;
}

bool PPDItem::getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& show) {
  show = mFeatureEnabled;
  title = NewAppString(getFeatureDisplayName());
  value = NewAppString(getValueItemName(nullptr, 0));
  return title && value;
}

char const* PPDItem::getNthItemName(long n) {
  if (n < 1) return nullptr;
  long i = 1;
  for (char const* name = getFirstItem(); name; name = getNextItem(), ++i)
    if (i == n) return name;
  return nullptr;
}

char const* PPDItem::getNthKeyword(long n) {
  if (n < 1) return nullptr;
  long i = 1;
  for (char const* k = getFirstKeyword(nullptr, 0, nullptr, 0); k; k = getNextKeyword(nullptr, 0, nullptr, 0), ++i)
    if (i == n) return k;
  return nullptr;
}

char const* PPDItem::getValueKeyword() { return getNthKeyword(getValue()); }

long PPDItem::getValueByKeyword(char const* keyword) {
  if (!keyword) return 0;
  long i = 1;
  for (char const* k = getFirstKeyword(nullptr, 0, nullptr, 0); k; k = getNextKeyword(nullptr, 0, nullptr, 0), ++i)
    if (strcmp(k, keyword) == 0) return i;
  return 0;
}

CFStringRef PPDItem::getValueKeywordCFString() { return NewAppString(getValueKeyword()); }

char const* PPDItem::getValueItemName(char* buffer, unsigned long size) {
  char const* name = getNthItemName(getValue());
  if (buffer) CopyBounded(buffer, size, name);
  return name;
}

void PPDItem::setFeatureEnabled() { mFeatureEnabled = true; }

void PPDItem::setFeatureDisabled() { mFeatureEnabled = false; }

long PPDItem::itemCount() {
  long n = 0;
  for (char const* name = getFirstItem(); name; name = getNextItem()) ++n;
  return n;
}

CFStringRef PPDItem::getFeatureDisplayNameCFString() { return NewAppString(getFeatureDisplayName()); }

// ---------------------------------------------------------------------------
// PopupControlItem

PopupControlItem::PopupControlItem(PPDXControl* control)
    : mPopup(dynamic_cast<PPDXPopupControl*>(control)), mCursor(kNotWalking) {}

long PopupControlItem::getValue() { return mPopup ? mPopup->GetValue() : 0; }

long PopupControlItem::getDefaultValue() { return mPopup ? mPopup->DefaultValue() : 0; }

char const* PopupControlItem::getFeatureDisplayName() { return mPopup ? mPopup->UserName() : nullptr; }

char const* PopupControlItem::getFeatureKeyword() { return mPopup ? mPopup->Keyword() : nullptr; }

void PopupControlItem::setValue(long value) {
  if (mPopup) mPopup->SetValue(value);
}

long PopupControlItem::getFeaturePostScript(unsigned char* buffer, long size) {
  return ControlPostScript(mPopup, buffer, size);
}

char const* PopupControlItem::getFirstItem() {
  mCursor = 0;
  return getNthItemName(1);
}

char const* PopupControlItem::getNextItem() {
  if (mCursor == kNotWalking) return nullptr;
  ++mCursor;
  _PopupItem* item = PopupItemAt(mPopup, mCursor);
  if (!item) {
    mCursor = kNotWalking;
    return nullptr;
  }
  return item->displayName();
}

PPDXControl* PopupControlItem::getPPDXControl() { return mPopup; }

char const* PopupControlItem::KeywordAt(UInt32 position, char* keyword, unsigned long keywordSize,
                                        char* name, unsigned long nameSize) {
  _PopupItem* item = PopupItemAt(mPopup, position);
  if (!item) return nullptr;
  char const* option = OptionKeyword(item);
  if (keyword) CopyBounded(keyword, keywordSize, option);
  if (name) CopyBounded(name, nameSize, item->displayName());
  return option;
}

char const* PopupControlItem::getFirstKeyword(char* keyword, unsigned long keywordSize, char* name,
                                              unsigned long nameSize) {
  mCursor = 0;
  char const* option = KeywordAt(mCursor, keyword, keywordSize, name, nameSize);
  if (!option) mCursor = kNotWalking;
  return option;
}

char const* PopupControlItem::getNextKeyword(char* keyword, unsigned long keywordSize, char* name,
                                             unsigned long nameSize) {
  if (mCursor == kNotWalking) return nullptr;
  ++mCursor;
  char const* option = KeywordAt(mCursor, keyword, keywordSize, name, nameSize);
  if (!option) mCursor = kNotWalking;
  return option;
}

char const* PopupControlItem::getNthItemName(long n) {
  if (n < 1) return nullptr;
  _PopupItem* item = PopupItemAt(mPopup, static_cast<UInt32>(n - 1));
  return item ? item->displayName() : nullptr;
}

char const* PopupControlItem::getNthKeyword(long n) {
  if (n < 1) return nullptr;
  return OptionKeyword(PopupItemAt(mPopup, static_cast<UInt32>(n - 1)));
}

long PopupControlItem::getValueByKeyword(char const* keyword) {
  if (!mPopup || !keyword) return 0;
  UInt32 count = mPopup->ItemCount();
  for (UInt32 i = 0; i < count; ++i) {
    char const* option = OptionKeyword(PopupItemAt(mPopup, i));
    if (option && strcmp(option, keyword) == 0) return static_cast<long>(i) + 1;
  }
  return 0;
}

long PopupControlItem::itemCount() { return mPopup ? static_cast<long>(mPopup->ItemCount()) : 0; }

// ---------------------------------------------------------------------------
// BooleanControlItem

BooleanControlItem::BooleanControlItem(PPDXControl* control)
    : mBoolean(dynamic_cast<PPDXBooleanControl*>(control)), mIterating(false) {}

long BooleanControlItem::getValue() { return (mBoolean && mBoolean->IsTrue()) ? 1 : 0; }

long BooleanControlItem::getDefaultValue() { return (mBoolean && mBoolean->DefaultState()) ? 1 : 0; }

char const* BooleanControlItem::getFeatureDisplayName() { return mBoolean ? mBoolean->UserName() : nullptr; }

char const* BooleanControlItem::getFeatureKeyword() { return mBoolean ? mBoolean->Keyword() : nullptr; }

void BooleanControlItem::setValue(long value) {
  if (mBoolean) mBoolean->SetValue(value != 0);
}

long BooleanControlItem::getFeaturePostScript(unsigned char* buffer, long size) {
  return ControlPostScript(mBoolean, buffer, size);
}

char const* BooleanControlItem::getFirstItem() {
  if (!mBoolean) return nullptr;
  mIterating = true;
  return mBoolean->FalseDisplayText();
}

// The True text once after getFirstItem, then null, so that a walk ends.
char const* BooleanControlItem::getNextItem() {
  if (!mBoolean || !mIterating) return nullptr;
  mIterating = false;
  return mBoolean->TrueDisplayText();
}

PPDXControl* BooleanControlItem::getPPDXControl() { return mBoolean; }

char const* BooleanControlItem::getFirstKeyword(char* keyword, unsigned long keywordSize, char* name,
                                                unsigned long nameSize) {
  if (!mBoolean) return nullptr;
  mIterating = true;
  if (keyword) CopyBounded(keyword, keywordSize, mBoolean->Keyword());
  if (name) CopyBounded(name, nameSize, mBoolean->UserName());
  return mBoolean->Keyword();
}

char const* BooleanControlItem::getNextKeyword(char*, unsigned long, char*, unsigned long) {
  mIterating = false;
  return nullptr;
}

char const* BooleanControlItem::getNthItemName(long n) {
  if (!mBoolean) return nullptr;
  if (n == 0) return mBoolean->FalseDisplayText();
  if (n == 1) return mBoolean->TrueDisplayText();
  return nullptr;
}

long BooleanControlItem::itemCount() { return mBoolean ? 2 : 0; }

// ---------------------------------------------------------------------------
// RangeControlItem

RangeControlItem::RangeControlItem(PPDXControl* control) : mRange(dynamic_cast<PPDXRangeControl*>(control)) {}

long RangeControlItem::getValue() { return mRange ? mRange->GetValue() : 0; }

long RangeControlItem::getDefaultValue() { return mRange ? mRange->DefaultValue() : 0; }

char const* RangeControlItem::getFeatureDisplayName() { return mRange ? mRange->UserName() : nullptr; }

char const* RangeControlItem::getFeatureKeyword() { return mRange ? mRange->Keyword() : nullptr; }

void RangeControlItem::setValue(long value) {
  if (mRange) mRange->SetValue(value);
}

long RangeControlItem::getFeaturePostScript(unsigned char* buffer, long size) {
  return ControlPostScript(mRange, buffer, size);
}

char const* RangeControlItem::getFirstItem() { return nullptr; }

char const* RangeControlItem::getNextItem() { return nullptr; }

PPDXControl* RangeControlItem::getPPDXControl() { return mRange; }

char const* RangeControlItem::getFirstKeyword(char*, unsigned long, char*, unsigned long) { return nullptr; }

char const* RangeControlItem::getNextKeyword(char*, unsigned long, char*, unsigned long) { return nullptr; }

long RangeControlItem::itemCount() { return 0; }

// ---------------------------------------------------------------------------
// PPDItemList

PPDItemList::PPDItemList() : mValid(false), mItems(new PtrLinkList()) {}

PPDItemList::~PPDItemList() { delete mItems; }

void PPDItemList::dumpEntireList(char* title) { mItems->dumpEntireList(title); }

PPDItem* PPDItemList::findByItemName(char const* name) {
  if (!name) return nullptr;
  for (PPDItem* item = first(); item; item = static_cast<PPDItem*>(item->getNext())) {
    char const* itemName = item->getFeatureDisplayName();
    if (itemName && strcmp(itemName, name) == 0) return item;
  }
  return nullptr;
}

PPDItem* PPDItemList::findByKeyword(char const* keyword) {
  if (!keyword) return nullptr;
  for (PPDItem* item = first(); item; item = static_cast<PPDItem*>(item->getNext())) {
    char const* itemKeyword = item->getFeatureKeyword();
    if (itemKeyword && strcmp(itemKeyword, keyword) == 0) return item;
  }
  return nullptr;
}

bool PPDItemList::featureIsAvailable(char const* keyword) { return findByKeyword(keyword) != nullptr; }

bool PPDItemList::isValid() { return mValid; }

char const* PPDItemList::Keyword(char const* keyword) { return keyword; }

bool PPDItemList::saveSettings() { return true; }

bool PPDItemList::restoreSettings() { return false; }

bool PPDItemList::add(PPDItem* item) { return mItems->add(item); }

PPDItem* PPDItemList::first() const { return static_cast<PPDItem*>(mItems->first()); }

SInt32 PPDItemList::count() const { return mItems->count(); }

PPDItem* PPDItemList::index(unsigned short n) const { return static_cast<PPDItem*>(mItems->index(n)); }

void PPDItemList::removeAll() {
  // The list deletes its items head to tail when it goes; a fresh one
  // takes its place.
  delete mItems;
  mItems = new PtrLinkList();
}

// ---------------------------------------------------------------------------
// The paper-source roll-down

namespace {

PPDXControls* PaperSourceControls(ZKIPPD* ppd) {
  if (!ppd || !ppd->GetGroups()) return nullptr;
  PPDXGroup* group = ppd->GetGroups()->Find(kPaperSourceGroupName, true);
  if (!group || !IsRollDown(group)) return nullptr;
  return static_cast<PPDXRollDown*>(group)->Controls();
}

// A wrapper of the kind of the control, or null for a kind the lists do not
// wrap (job notes, special options, float ranges).
PPDItem* NewItemFor(PPDXControl* control, CNTL_TYPE kind) {
  switch (kind) {
    case kBooleanControl:
      return new BooleanControlItem(control);
    case kPopupControl:
      return new PopupControlItem(control);
    case kRangeControl:
      if (dynamic_cast<PPDXRangeControl*>(control)) return new RangeControlItem(control);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// FoldanaPPDItemList

FoldanaPPDItemList::FoldanaPPDItemList(ZKIPPD* ppd, bool initializeNow)
    : mPPD(ppd), mInitialized(false), mCursor(nullptr) {
  if (mPPD && initializeNow) mValid = initialize();
}

FoldanaPPDItemList::~FoldanaPPDItemList() {}

bool FoldanaPPDItemList::initialize() {
  mInitialized = false;
  resetFeatureList();
  PPDXControls* controls = PaperSourceControls(mPPD);
  if (!controls) return false;

  bool ok = true;
  long walked = 0;
  {
    DisplayOptionsScope all(kDisplayAll);
    CNTL_TYPE kind = kUnknownControl;
    for (PPDXControl* control = controls->First(kind); control; control = controls->Next(kind)) {
      ++walked;
      PPDItem* item = NewItemFor(control, kind);
      if (!item) {
        ok = false;
        break;
      }
      add(item);
    }
  }
  if (!ok) resetFeatureList();
  mInitialized = ok && walked > 0;
  mValid = mInitialized;
  return mInitialized;
}

bool FoldanaPPDItemList::rebuildFeatureList() { return initialize(); }

void FoldanaPPDItemList::setPPD(ZKIPPD* ppd) {
  mPPD = ppd;
  resetFeatureList();
}

void FoldanaPPDItemList::resetFeatureList() {
  removeAll();
  mCursor = nullptr;
  mValid = false;
  mInitialized = false;
}

void FoldanaPPDItemList::reportError(long, long, char const*) {}

bool FoldanaPPDItemList::setToDefaults() {
  for (PPDItem* item = first(); item; item = static_cast<PPDItem*>(item->getNext()))
    item->setValue(item->getDefaultValue());
  return true;
}

PPDItem* FoldanaPPDItemList::getFirstFeature() {
  mCursor = first();
  return mCursor;
}

PPDItem* FoldanaPPDItemList::getNextFeature() {
  if (mCursor) mCursor = static_cast<PPDItem*>(mCursor->getNext());
  return mCursor;
}

// ---------------------------------------------------------------------------
// QuilboPPDItemList

QuilboPPDItemList::QuilboPPDItemList(ZKIPPD* ppd, bool initializeNow, ProgressHandler* progress)
    : mPPD(ppd),
      mInitialized(false),
      mProgress(progress),
      mCursor(nullptr),
      mMediaType(nullptr),
      mPageSize(nullptr),
      mInputSlot(nullptr) {
  if (mPPD && initializeNow) mValid = initialize();
}

QuilboPPDItemList::~QuilboPPDItemList() {}

bool QuilboPPDItemList::isPageSize(char const* keyword) { return keyword && strcmp(keyword, "*PageSize") == 0; }

bool QuilboPPDItemList::isPaperSource(char const* keyword) { return keyword && strcmp(keyword, "*InputSlot") == 0; }

bool QuilboPPDItemList::isZKMediaType(char const* keyword) {
  return keyword && strcmp(keyword, "*ZKMediaType") == 0;
}

bool QuilboPPDItemList::initialize() {
  mInitialized = false;
  resetFeatureList();
  PPDXControls* controls = PaperSourceControls(mPPD);
  if (!controls) return false;

  initializeProgress();
  bool ok = true;
  long walked = 0;
  {
    DisplayOptionsScope all(kDisplayAll);
    CNTL_TYPE kind = kUnknownControl;
    for (PPDXControl* control = controls->First(kind); control; control = controls->Next(kind)) {
      ++walked;
      PPDItem* item = nullptr;
      if (kind == kBooleanControl)
        item = new BooleanControlItem(control);
      else if (kind == kPopupControl)
        item = new PopupControlItem(control);
      if (!item) {
        ok = false;
        break;
      }
      char const* keyword = item->getFeatureKeyword();
      PPDItem** slot = nullptr;
      if (isZKMediaType(keyword))
        slot = &mMediaType;
      else if (isPaperSource(keyword))
        slot = &mInputSlot;
      else if (isPageSize(keyword))
        slot = &mPageSize;
      if (slot && !*slot) {
        *slot = item;
        item->setNamedItem(true);
        add(item);
      } else {
        delete item;  // walked, not kept
      }
    }
  }
  if (!ok) resetFeatureList();
  mInitialized = ok && walked > 0 && mMediaType && mPageSize && mInputSlot;
  mValid = mInitialized;
  return mInitialized;
}

bool QuilboPPDItemList::rebuildFeatureList() { return initialize(); }

void QuilboPPDItemList::setPPD(ZKIPPD* ppd) {
  mPPD = ppd;
  resetFeatureList();
}

void QuilboPPDItemList::resetFeatureList() {
  removeAll();
  mCursor = mMediaType = mPageSize = mInputSlot = nullptr;
  mValid = false;
  mInitialized = false;
}

int QuilboPPDItemList::initializeProgress() { return mProgress ? mProgress->initProgress() : 0; }

namespace {
int TextLength(char const* text) {
  size_t length = text ? strlen(text) : 0;
  return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}
}  // namespace

int QuilboPPDItemList::updateProgress(unsigned long id, char const* text) {
  return mProgress ? mProgress->updateProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::startProgress(unsigned long id, char const* text) {
  return mProgress ? mProgress->startProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::endProgress(unsigned long id, char const* text) {
  return mProgress ? mProgress->endProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::reportError(unsigned long id, unsigned long code, char const* text) {
  return mProgress ? mProgress->reportError(code, id, const_cast<char*>(text), TextLength(text)) : 0;
}

bool QuilboPPDItemList::setToDefaults() {
  for (PPDItem* item = first(); item; item = static_cast<PPDItem*>(item->getNext()))
    item->setValue(item->getDefaultValue());
  return true;
}

PPDItem* QuilboPPDItemList::getFirstFeature() {
  mCursor = first();
  return mCursor;
}

PPDItem* QuilboPPDItemList::getNextFeature() {
  if (mCursor) mCursor = static_cast<PPDItem*>(mCursor->getNext());
  return mCursor;
}
