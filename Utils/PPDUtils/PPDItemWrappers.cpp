/*
 * Wraps options of a PPD model as PPDItem objects that answer a value, a default, names, option
 * keywords and PostScript, and gathers them into lists built from the paper-source roll-down.
 * ControlItemOf<T> casts the given control to its option class once and answers the shared queries
 * from it; the popup and boolean kinds add their choice walks, and PPDItem's generic lookups (n-th
 * name, keyword search, summary) run over those walks. PaperSourceItemList::initialize finds the
 * roll-down, hands each of its controls to the subclass's wrap, then asks complete whether the
 * list is valid. Popup choices are read through PopupItemAt, so a popup wrapper keeps only a
 * position of its own rather than moving the popup's cursor.
 */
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

// Sentinel for a position that is not in a walk: a popup wrapper's cursor before its first walk or
// after a walk ran off the end, and PopupItemAt's "probe not seen" mark.
const UInt32 kNotWalking = UINT32_MAX;

// A new CFString in the application text encoding that the caller must release under the Create
// rule; null for a null text, and also null when CFStringCreateWithCString cannot convert the
// bytes.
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
    // Example: with three options and the cursor on option 0, the probe answers option 1
    // (probeIndex 1), so the target is 0 and the cursor is put back on option 0; a null probe
    // gives target 2, the last option.
    UInt32 target = (probe && probeIndex != kNotWalking && probeIndex > 0) ? probeIndex - 1 : count - 1;
    // The walk above left the cursor past the end, so it is rewound to the first option and
    // stepped forward target times.
    popup->FirstItem();
    for (UInt32 i = 0; i < target; ++i) popup->NextItem();
  }
  return found;
}

// The option keyword as a C string, or null when there is no item or the item has no keyword.
char const* OptionKeyword(_PopupItem* item) {
  return (item && item->keyword) ? static_cast<char const*>(*item->keyword) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// PPDItem

PPDItem::PPDItem() : mControl(nullptr), mReserved(), mFeatureEnabled(true), mNamedItem(false) {}

PPDItem::~PPDItem() {}

// Example: size 4 and text "Tray1" give length 5, which is cut to 3, so the buffer holds "Tra"
// followed by a NUL; the text itself is never written to.
void PPDItem::CopyBounded(char* buffer, unsigned long size, char const* text) {
  if (!buffer || size == 0) return;
  if (!text) text = "";
  size_t length = strlen(text);
  if (length > size - 1) length = size - 1;
  memmove(buffer, text, length);
  buffer[length] = '\0';
}

// The control is asked twice: first with a null buffer for the size it needs, then, only when that
// size fits, to write into the buffer. Example: needed 40 with size 32 returns 40 and writes
// nothing; with size 64 it writes and returns 40; with a null buffer it returns -40.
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

// Both buffers are always written (empty text when a name is missing) even when the result is
// false, and show reflects setFeatureEnabled or setFeatureDisabled.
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

// Counts from 1 along the getFirstItem/getNextItem walk, so it restarts and moves the wrapper's
// own walk; the popup kind replaces it with a direct lookup.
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

// The value is used directly as a 1-based choice position, so a value of 0 gives null.
char const* PPDItem::getValueKeyword() { return getNthKeyword(getValue()); }

// The same walk as getNthKeyword; the first match wins, so with duplicate keywords the lower
// position is answered.
long PPDItem::getValueByKeyword(char const* keyword) {
  if (!keyword) return 0;
  long i = 1;
  for (char const* k = getFirstKeyword(nullptr, 0, nullptr, 0); k; k = getNextKeyword(nullptr, 0, nullptr, 0), ++i)
    if (strcmp(k, keyword) == 0) return i;
  return 0;
}

CFStringRef PPDItem::getValueKeywordCFString() { return NewAppString(getValueKeyword()); }

// Works for any kind whose getNthItemName matches its value: for a boolean, value 0 gives the
// False text and 1 gives the True text.
char const* PPDItem::getValueItemName(char* buffer, unsigned long size) {
  char const* name = getNthItemName(getValue());
  if (buffer) CopyBounded(buffer, size, name);
  return name;
}

void PPDItem::setFeatureEnabled() { mFeatureEnabled = true; }

void PPDItem::setFeatureDisabled() { mFeatureEnabled = false; }

// Counts by walking the choices, which restarts the wrapper's walk; a kind without choices answers
// 0.
long PPDItem::itemCount() {
  long n = 0;
  for (char const* name = getFirstItem(); name; name = getNextItem()) ++n;
  return n;
}

CFStringRef PPDItem::getFeatureDisplayNameCFString() { return NewAppString(getFeatureDisplayName()); }

// ---------------------------------------------------------------------------
// ControlItemOf

namespace {

// The value and the default of an option as a wrapper answers them: the
// popup's and the range's own, 1 or 0 for a boolean.
template <typename T>
long ValueOf(T* option) {
  // Plain template for the popup and range classes; the non-template overload below is preferred
  // for PPDXBooleanControl and maps its state to 1 or 0.
  return option->GetValue();
}
long ValueOf(PPDXBooleanControl* option) { return option->IsTrue() ? 1 : 0; }

template <typename T>
long DefaultOf(T* option) {
  return option->DefaultValue();
}
long DefaultOf(PPDXBooleanControl* option) { return option->DefaultState() ? 1 : 0; }

template <typename T>
void SetValueOf(T* option, long value) {
  option->SetValue(value);
}
// Any nonzero value sets a boolean to true.
void SetValueOf(PPDXBooleanControl* option, long value) { option->SetValue(value != 0); }

}  // namespace

// dynamic_cast gives null when the control is of another class or is null, and every method below
// then answers 0 or null or does nothing.
template <typename T>
ControlItemOf<T>::ControlItemOf(PPDXControl* control) : mOption(dynamic_cast<T*>(control)) {}

template <typename T>
long ControlItemOf<T>::getValue() {
  return mOption ? ValueOf(mOption) : 0;
}

template <typename T>
long ControlItemOf<T>::getDefaultValue() {
  return mOption ? DefaultOf(mOption) : 0;
}

template <typename T>
char const* ControlItemOf<T>::getFeatureDisplayName() {
  return mOption ? mOption->UserName() : nullptr;
}

template <typename T>
char const* ControlItemOf<T>::getFeatureKeyword() {
  return mOption ? mOption->Keyword() : nullptr;
}

template <typename T>
void ControlItemOf<T>::setValue(long value) {
  if (mOption) SetValueOf(mOption, value);
}

template <typename T>
long ControlItemOf<T>::getFeaturePostScript(unsigned char* buffer, long size) {
  // mOption converts to its PPDXControl base here, so a null option gives 0 without asking
  // anything.
  return ControlPostScript(mOption, buffer, size);
}

template <typename T>
PPDXControl* ControlItemOf<T>::getPPDXControl() {
  return mOption;
}

// The base has no choices; the popup and boolean kinds override the walks and range wrappers keep
// these nulls.
template <typename T>
char const* ControlItemOf<T>::getFirstItem() {
  return nullptr;
}

template <typename T>
char const* ControlItemOf<T>::getNextItem() {
  return nullptr;
}

template <typename T>
char const* ControlItemOf<T>::getFirstKeyword(char*, unsigned long, char*, unsigned long) {
  return nullptr;
}

template <typename T>
char const* ControlItemOf<T>::getNextKeyword(char*, unsigned long, char*, unsigned long) {
  return nullptr;
}

// The template's members are defined only in this file, so each option class used by a wrapper
// kind is instantiated here for other files to link against.
template class ControlItemOf<PPDXPopupControl>;
template class ControlItemOf<PPDXBooleanControl>;
template class ControlItemOf<PPDXRangeControl>;

// ---------------------------------------------------------------------------
// PopupControlItem

PopupControlItem::PopupControlItem(PPDXControl* control)
    : ControlItemOf<PPDXPopupControl>(control), mCursor(kNotWalking) {}

char const* PopupControlItem::getFirstItem() {
  // Position 0 is the first option; getNextItem steps from here.
  mCursor = 0;
  return getNthItemName(1);
}

char const* PopupControlItem::getNextItem() {
  // Once a walk has ended, further calls keep answering null until getFirstItem or getFirstKeyword
  // starts a new walk.
  if (mCursor == kNotWalking) return nullptr;
  ++mCursor;
  // Each step reads the option afresh by position, so the popup's own cursor is not left moved by
  // this walk.
  _PopupItem* item = PopupItemAt(mOption, mCursor);
  if (!item) {
    mCursor = kNotWalking;
    return nullptr;
  }
  return item->displayName();
}

char const* PopupControlItem::KeywordAt(UInt32 position, char* keyword, unsigned long keywordSize,
                                        char* name, unsigned long nameSize) {
  _PopupItem* item = PopupItemAt(mOption, position);
  if (!item) return nullptr;
  char const* option = OptionKeyword(item);
  if (keyword) CopyBounded(keyword, keywordSize, option);
  if (name) CopyBounded(name, nameSize, item->displayName());
  return option;
}

char const* PopupControlItem::getFirstKeyword(char* keyword, unsigned long keywordSize, char* name,
                                              unsigned long nameSize) {
  mCursor = 0;
  // A popup with no options ends the walk at once, so a following getNextKeyword answers null.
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
  // n counts from 1 while PopupItemAt counts from 0; the lookup leaves mCursor untouched.
  _PopupItem* item = PopupItemAt(mOption, static_cast<UInt32>(n - 1));
  return item ? item->displayName() : nullptr;
}

char const* PopupControlItem::getNthKeyword(long n) {
  if (n < 1) return nullptr;
  return OptionKeyword(PopupItemAt(mOption, static_cast<UInt32>(n - 1)));
}

long PopupControlItem::getValueByKeyword(char const* keyword) {
  if (!mOption || !keyword) return 0;
  UInt32 count = mOption->ItemCount();
  for (UInt32 i = 0; i < count; ++i) {
    char const* option = OptionKeyword(PopupItemAt(mOption, i));
    // Example: a keyword matching the option at index 2 answers 3, the value that selects it.
    if (option && strcmp(option, keyword) == 0) return static_cast<long>(i) + 1;
  }
  return 0;
}

long PopupControlItem::itemCount() { return mOption ? static_cast<long>(mOption->ItemCount()) : 0; }

// ---------------------------------------------------------------------------
// BooleanControlItem

BooleanControlItem::BooleanControlItem(PPDXControl* control)
    : ControlItemOf<PPDXBooleanControl>(control), mIterating(false) {}

char const* BooleanControlItem::getFirstItem() {
  if (!mOption) return nullptr;
  mIterating = true;
  // Position 0 of the boolean's choices is the False text, matching value 0.
  return mOption->FalseDisplayText();
}

// The True text once after getFirstItem, then null, so that a walk ends.
char const* BooleanControlItem::getNextItem() {
  if (!mOption || !mIterating) return nullptr;
  mIterating = false;
  return mOption->TrueDisplayText();
}

char const* BooleanControlItem::getFirstKeyword(char* keyword, unsigned long keywordSize, char* name,
                                                unsigned long nameSize) {
  if (!mOption) return nullptr;
  // Arms the walk shared with getNextItem; the boolean's only "option keyword" is its own feature
  // keyword, so the walk has one step.
  mIterating = true;
  if (keyword) CopyBounded(keyword, keywordSize, mOption->Keyword());
  if (name) CopyBounded(name, nameSize, mOption->UserName());
  return mOption->Keyword();
}

char const* BooleanControlItem::getNextKeyword(char*, unsigned long, char*, unsigned long) {
  mIterating = false;
  return nullptr;
}

char const* BooleanControlItem::getNthItemName(long n) {
  if (!mOption) return nullptr;
  // Indexed from 0 rather than 1 so that the boolean's value picks its own text through
  // getValueItemName.
  if (n == 0) return mOption->FalseDisplayText();
  if (n == 1) return mOption->TrueDisplayText();
  return nullptr;
}

// Two choices, False and True, whenever the control is a boolean.
long BooleanControlItem::itemCount() { return mOption ? 2 : 0; }

// ---------------------------------------------------------------------------
// RangeControlItem

RangeControlItem::RangeControlItem(PPDXControl* control) : ControlItemOf<PPDXRangeControl>(control) {}

// ---------------------------------------------------------------------------
// PPDItemList

PPDItemList::PPDItemList() : mValid(false), mItems(new PtrLinkList()) {}

PPDItemList::~PPDItemList() { delete mItems; }

void PPDItemList::dumpEntireList(char* title) { mItems->dumpEntireList(title); }

namespace {

// The first item from `item` on whose text (as `text` reads it) equals the
// given one.
template <typename Text>
PPDItem* FirstWhose(PPDItem* item, Text text, char const* wanted) {
  if (!wanted) return nullptr;
  // Follows the links from the given item through the rest of the list; an item whose text is null
  // never matches.
  for (; item; item = static_cast<PPDItem*>(item->getNext())) {
    char const* own = text(item);
    if (own && strcmp(own, wanted) == 0) return item;
  }
  return nullptr;
}

}  // namespace

PPDItem* PPDItemList::findByItemName(char const* name) {
  return FirstWhose(
      first(), [](PPDItem* item) { return item->getFeatureDisplayName(); }, name);
}

PPDItem* PPDItemList::findByKeyword(char const* keyword) {
  return FirstWhose(
      first(), [](PPDItem* item) { return item->getFeatureKeyword(); }, keyword);
}

bool PPDItemList::featureIsAvailable(char const* keyword) { return findByKeyword(keyword) != nullptr; }

bool PPDItemList::isValid() { return mValid; }

// Answers its argument unchanged.
char const* PPDItemList::Keyword(char const* keyword) { return keyword; }

bool PPDItemList::saveSettings() { return true; }

bool PPDItemList::restoreSettings() { return false; }

bool PPDItemList::add(PPDItem* item) { return mItems->add(item); }

PPDItem* PPDItemList::first() const { return static_cast<PPDItem*>(mItems->first()); }

SInt32 PPDItemList::count() const { return mItems->count(); }

PPDItem* PPDItemList::index(unsigned short n) const { return static_cast<PPDItem*>(mItems->index(n)); }

// Afterwards mItems always points to a list again, so first, count and add stay usable.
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
  // The group is cast to a roll-down only after IsRollDown confirms it; any other group gives no
  // controls and initialize fails.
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
      // A range kind is wrapped only when the control really is a PPDXRangeControl; other range
      // controls (float ranges) give null and make the caller refuse.
      if (dynamic_cast<PPDXRangeControl*>(control)) return new RangeControlItem(control);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// PaperSourceItemList

PaperSourceItemList::PaperSourceItemList(ZKIPPD* ppd) : mPPD(ppd), mInitialized(false), mCursor(nullptr) {}

PaperSourceItemList::~PaperSourceItemList() {}

bool PaperSourceItemList::initialize() {
  // Starts from an empty list so that a second call neither duplicates items nor keeps named items
  // from the previous model.
  mInitialized = false;
  resetFeatureList();
  PPDXControls* controls = PaperSourceControls(mPPD);
  if (!controls) return false;

  startWalk();
  bool ok = true;
  long walked = 0;
  {
    // Held only for the walk so that options the display setting would hide are walked as well.
    DisplayOptionsScope all(kDisplayAll);
    CNTL_TYPE kind = kUnknownControl;
    for (PPDXControl* control = controls->First(kind); control; control = controls->Next(kind)) {
      ++walked;
      // wrap is virtual: a refusal ends the walk and the list is emptied below.
      if (!wrap(control, kind)) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) resetFeatureList();
  // A walk that succeeds but leaves the list incomplete keeps its items while reporting invalid;
  // an empty roll-down also reports invalid.
  mInitialized = ok && walked > 0 && complete();
  mValid = mInitialized;
  return mInitialized;
}

bool PaperSourceItemList::rebuildFeatureList() { return initialize(); }

void PaperSourceItemList::setPPD(ZKIPPD* ppd) {
  mPPD = ppd;
  resetFeatureList();
}

void PaperSourceItemList::resetFeatureList() {
  removeAll();
  mCursor = nullptr;
  mValid = false;
  mInitialized = false;
}

// Hook for subclasses; the progress-reporting list uses it to start its progress.
void PaperSourceItemList::startWalk() {}

bool PaperSourceItemList::complete() const { return true; }

bool PaperSourceItemList::setToDefaults() {
  // Booleans take 1 or 0 from their default state; popups and ranges take their own default value.
  for (PPDItem* item = first(); item; item = static_cast<PPDItem*>(item->getNext()))
    item->setValue(item->getDefaultValue());
  return true;
}

PPDItem* PaperSourceItemList::getFirstFeature() {
  mCursor = first();
  return mCursor;
}

PPDItem* PaperSourceItemList::getNextFeature() {
  // Once the end is reached the cursor stays null until getFirstFeature starts again.
  if (mCursor) mCursor = static_cast<PPDItem*>(mCursor->getNext());
  return mCursor;
}

// ---------------------------------------------------------------------------
// FoldanaPPDItemList

FoldanaPPDItemList::FoldanaPPDItemList(ZKIPPD* ppd, bool initializeNow) : PaperSourceItemList(ppd) {
  // initialize runs in this constructor's body, after the object is fully built, so wrap and
  // complete resolve to this class's overrides.
  if (mPPD && initializeNow) mValid = initialize();
}

FoldanaPPDItemList::~FoldanaPPDItemList() {}

bool FoldanaPPDItemList::wrap(PPDXControl* control, CNTL_TYPE kind) {
  PPDItem* item = NewItemFor(control, kind);
  if (!item) return false;
  // The list takes ownership; the item is deleted by removeAll or the list's destructor.
  add(item);
  return true;
}

void FoldanaPPDItemList::reportError(long, long, char const*) {}

// ---------------------------------------------------------------------------
// QuilboPPDItemList

QuilboPPDItemList::QuilboPPDItemList(ZKIPPD* ppd, bool initializeNow, ProgressHandler* progress)
    : PaperSourceItemList(ppd), mProgress(progress), mMediaType(nullptr), mPageSize(nullptr), mInputSlot(nullptr) {
  if (mPPD && initializeNow) mValid = initialize();
}

QuilboPPDItemList::~QuilboPPDItemList() {}

bool QuilboPPDItemList::isPageSize(char const* keyword) { return keyword && strcmp(keyword, "*PageSize") == 0; }

bool QuilboPPDItemList::isPaperSource(char const* keyword) { return keyword && strcmp(keyword, "*InputSlot") == 0; }

bool QuilboPPDItemList::isZKMediaType(char const* keyword) {
  return keyword && strcmp(keyword, "*ZKMediaType") == 0;
}

void QuilboPPDItemList::startWalk() { initializeProgress(); }

// Any kind other than boolean or popup is refused, which ends initialize's walk and empties the
// list.
bool QuilboPPDItemList::wrap(PPDXControl* control, CNTL_TYPE kind) {
  PPDItem* item = nullptr;
  if (kind == kBooleanControl)
    item = new BooleanControlItem(control);
  else if (kind == kPopupControl)
    item = new PopupControlItem(control);
  if (!item) return false;
  char const* keyword = item->getFeatureKeyword();
  PPDItem** slot = nullptr;
  if (isZKMediaType(keyword))
    slot = &mMediaType;
  else if (isPaperSource(keyword))
    slot = &mInputSlot;
  else if (isPageSize(keyword))
    slot = &mPageSize;
  // Only the first option with each of the three keywords is kept and marked named; a later one
  // with the same keyword, or any other option, is deleted here.
  if (slot && !*slot) {
    *slot = item;
    item->setNamedItem(true);
    add(item);
  } else {
    delete item;  // walked, not kept
  }
  return true;
}

// Valid only when media type, page size and input slot were all found during the walk.
bool QuilboPPDItemList::complete() const { return mMediaType && mPageSize && mInputSlot; }

void QuilboPPDItemList::resetFeatureList() {
  // The base deletes every item, so the three pointers must be cleared too or they would dangle.
  PaperSourceItemList::resetFeatureList();
  mMediaType = mPageSize = mInputSlot = nullptr;
}

int QuilboPPDItemList::initializeProgress() { return mProgress ? mProgress->initProgress() : 0; }

namespace {
// The handler takes an int length, so texts longer than INT_MAX are reported as INT_MAX; a null
// text counts as 0.
int TextLength(char const* text) {
  size_t length = text ? strlen(text) : 0;
  return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}
}  // namespace

int QuilboPPDItemList::updateProgress(unsigned long id, char const* text) {
  // Each progress call answers 0 when no handler was given.
  return mProgress ? mProgress->updateProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::startProgress(unsigned long id, char const* text) {
  return mProgress ? mProgress->startProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::endProgress(unsigned long id, char const* text) {
  return mProgress ? mProgress->endProgress(id, const_cast<char*>(text), TextLength(text)) : 0;
}

int QuilboPPDItemList::reportError(unsigned long id, unsigned long code, char const* text) {
  // Hands the code before the id, in the order the handler's reportError takes them.
  return mProgress ? mProgress->reportError(code, id, const_cast<char*>(text), TextLength(text)) : 0;
}
