/*
 * Builds linked lists of color option items from the PPD's color group, and keeps snapshots of
 * their values. PrismarItemList adds traversal, lookup by display name or by keyword, and an owned
 * PrismarSettings snapshot: saveSettings replaces the snapshot, and restoreSettings applies it
 * again by keyword. PrismarPPDItemList finds the "TPPrismar" or "TPColor" roll-down and wraps each
 * visible popup whose keyword has a positive expert index; it also passes progress calls to an
 * optional handler. PrismarPaneItemList walks the same controls twice, popups and then booleans,
 * and keeps those that are neither expert, two-way nor color-mode options. setPPD and
 * rebuildFeatureList refuse a list that already holds items.
 */
#include "PrismarItemList.h"

#include <cstring>
#include <new>

#include "Controls/PPDXBooleanControl.h"
#include "Controls/PPDXPopupControl.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXRollDown.h"
#include "PrismarItem.h"
#include "ProgressHandler.h"
#include "ZKIPPD.h"

// The suffix that isBidiKeyword matches; its 4 characters are the length that function subtracts.
char const* const kBidiKeyword = "Bidi";

bool isBidiKeyword(char const* keyword) {
  if (!keyword) return false;
  size_t length = std::strlen(keyword);
  // Only a strictly longer keyword qualifies. "Bidi" alone (length 4) fails. For "*ZKRGBBidi"
  // (length 10) the comparison starts at offset 6, sees "Bidi" and matches.
  return length > 4 && std::strcmp(keyword + length - 4, kBidiKeyword) == 0;
}

// ---------------------------------------------------------- PrismarSettings

PrismarSettings::PrismarSettings(PrismarItemList* list) : mValid(false) {
  // Every record starts empty, so the clear() at the start of save can delete[] each keyword
  // without touching uninitialized pointers.
  for (auto& r : mRecords) r = Record{nullptr, 0, nullptr};
  save(list);
}

PrismarSettings::~PrismarSettings() { clear(); }

void PrismarSettings::clear() {
  for (auto& r : mRecords) {
    delete[] r.keyword;
    r = Record{nullptr, 0, nullptr};
  }
  mValid = false;
}

// A null or not-valid list is refused and the old records stay as they were. Otherwise every
// record is emptied and filled again from the items.
bool PrismarSettings::save(PrismarItemList* list) {
  if (!list || !list->isValid()) return false;
  clear();
  for (PrismarItem* item = list->firstItem(); item; item = PrismarItemList::nextItem(item)) {
    int index = item->getIndex();
    // Only expert items (indexes 1 to 18) have a record.
    if (index < 0 || index >= kPrismarSettingsCount) continue;
    // If two items share an index, the later one overwrites the earlier one's record; its old
    // keyword copy is freed first.
    Record& r = mRecords[index];
    delete[] r.keyword;
    r.item = item;
    r.value = static_cast<UInt32>(item->getValue());
    r.keyword = nullptr;
    // The keyword of the current value is kept, so restore can find the value again by keyword
    // rather than by position. If the copy cannot be allocated, the keyword stays null and restore
    // skips that record.
    if (char const* k = item->getNthKeyword(static_cast<int>(r.value))) {
      r.keyword = new (std::nothrow) char[std::strlen(k) + 1];
      if (r.keyword) std::strcpy(r.keyword, k);
    }
  }
  mValid = true;
  return true;
}

bool PrismarSettings::restore(PrismarItemList* list) {
  if (!mValid || !list) return false;
  for (PrismarItem* item = list->firstItem(); item; item = PrismarItemList::nextItem(item)) {
    int index = item->getIndex();
    if (index < 0 || index >= kPrismarSettingsCount) continue;
    Record const& r = mRecords[index];
    // A value is applied only when the record still points at this very item and has a keyword.
    // The result is true even when no record applied.
    if (r.item == item && r.keyword) item->setValue(item->getValueByKeyword(r.keyword));
  }
  return true;
}

// ---------------------------------------------------------- PrismarItemList

PrismarItemList::PrismarItemList() : mValid(false), mSettings(nullptr) {}

PrismarItemList::~PrismarItemList() {
  delete mSettings;
  mSettings = nullptr;
}

void PrismarItemList::dumpEntireList(char*) {}

PrismarItem* PrismarItemList::firstItem() const { return static_cast<PrismarItem*>(first()); }

PrismarItem* PrismarItemList::nextItem(PrismarItem* item) {
  return item ? static_cast<PrismarItem*>(item->getNext()) : nullptr;
}

PrismarItem* PrismarItemList::prevItem(PrismarItem* item) const {
  return item ? static_cast<PrismarItem*>(item->getPrev()) : nullptr;
}

PrismarItem* PrismarItemList::findByItemName(char const* name) {
  if (!name) return nullptr;
  for (PrismarItem* item = firstItem(); item; item = nextItem(item)) {
    char const* own = item->getFeatureDisplayName();
    if (own && std::strcmp(own, name) == 0) return item;
  }
  return nullptr;
}

PrismarItem* PrismarItemList::findByKeyword(char const* keyword) {
  if (!keyword) return nullptr;
  for (PrismarItem* item = firstItem(); item; item = nextItem(item)) {
    char const* own = item->getFeatureKeyword();
    if (own && std::strcmp(own, keyword) == 0) return item;
  }
  return nullptr;
}

bool PrismarItemList::featureIsAvailable(char const* keyword) { return findByKeyword(keyword) != nullptr; }

char const* PrismarItemList::Keyword(char const* keyword) { return keyword; }

bool PrismarItemList::saveSettings() {
  // The new snapshot is built in full first and replaces the old one only when it is valid, so a
  // failed save keeps the previous snapshot.
  PrismarSettings* snapshot = new (std::nothrow) PrismarSettings(this);
  if (!snapshot || !snapshot->isValid()) {
    delete snapshot;
    return false;
  }
  delete mSettings;
  mSettings = snapshot;
  return true;
}

// The result is false when nothing was ever saved.
bool PrismarItemList::restoreSettings() { return mSettings ? mSettings->restore(this) : false; }

// ------------------------------------------------------- PrismarPPDItemList

PrismarPPDItemList::PrismarPPDItemList(ZKIPPD* model, bool build, ProgressHandler* handler)
    : mModel(model), mHasItems(false), mError(0), mHandler(handler), mCursor(nullptr) {
  // The keyword index must exist before initialize looks keywords up with findPrismarKeywordIdx.
  ExpertColorKeywords::initializePrismar();
  // The pane subclass passes build false and runs its own initialize, so the expert build never
  // runs for it.
  if (model && build) mValid = PrismarPPDItemList::initialize();
}

PrismarPPDItemList::~PrismarPPDItemList() {}

PPDXRollDown* PrismarPPDItemList::getColorGroup() {
  mError = 0;
  if (!mModel) {
    mError = kPrismarPPDInitErr;
    return nullptr;
  }
  PPDXGroups* groups = mModel->GetGroups();
  if (!groups || groups->AllGroups().Empty()) {
    mError = kPrismarRolldownNotFoundErr;
    return nullptr;
  }
  // Find walks the whole list, hidden and orphan groups included, without a
  // shared cursor: this may run on the fetch worker.
  PPDXGroup* group = groups->Find("TPPrismar", true);
  // "TPPrismar" is preferred and "TPColor" is the fallback. A group that is not a roll-down, or
  // that has no controls, counts as not supported.
  if (!group) group = groups->Find("TPColor", true);
  PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(group);
  if (!rollDown || !rollDown->Controls()) {
    mError = kPrismarNotSupportedErr;
    return nullptr;
  }
  return rollDown;
}

PPDXControls* PrismarPPDItemList::getPPDControlList() {
  PPDXRollDown* group = getColorGroup();
  return group ? group->Controls() : nullptr;
}

bool PrismarPPDItemList::initialize() {
  PPDXControls* controls = getPPDControlList();
  if (!controls) {
    mError = kPrismarNotSupportedErr;
    return false;
  }
  initializeProgress();
  // The control list is walked directly (visible controls, in order): the
  // collection's own cursor and the process-wide display options are the
  // main thread's, and this may run on the fetch worker.
  PointerList& all = controls->AllControls();
  for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(static_cast<PPDXControl*>(*it));
    // Hidden popups are skipped. An index of 0 or less means the keyword is not an expert option.
    if (!popup || !popup->IsVisible()) continue;
    SInt32 index = ExpertColorKeywords::findPrismarKeywordIdx(popup->Keyword());
    if (index <= 0) continue;
    PrismarPPDItem* item = new (std::nothrow) PrismarPPDItem(popup);
    // Items added before the failure stay in the list. The error is set to memory and the build
    // reports false.
    if (!item) {
      mError = kPrismarMemoryErr;
      return false;
    }
    // This keyword-table index is what PrismarSettings records and the expert dialog's control IDs
    // are keyed on.
    item->setIndex(index);
    add(item);
  }
  mHasItems = first() != nullptr;
  // An empty expert list is an error (not supported), unlike the pane list.
  mError = mHasItems ? kPrismarNoErr : kPrismarNotSupportedErr;
  return mHasItems;
}

// The item list cannot drop its items before it goes (PtrLinkList has no
// removal), so a list is built once: a rebuild of a list that already holds
// items would add every item a second time and is refused. The features
// object makes a new list instead.
bool PrismarPPDItemList::setPPD(ZKIPPD* model) {
  if (first()) return false;
  mModel = model;
  return initialize();
}

bool PrismarPPDItemList::rebuildFeatureList() { return first() ? false : initialize(); }

// Only the cursor moves. The next getNextFeature returns null, because nextItem of null is null.
void PrismarPPDItemList::resetFeatureList() { mCursor = nullptr; }

bool PrismarPPDItemList::setToDefaults() {
  // Every item is set to its own default, and the result is always true.
  for (PrismarItem* item = firstItem(); item; item = nextItem(item)) item->setValue(item->getDefaultValue());
  return true;
}

namespace {
// Null text counts as zero length.
int TextLength(char const* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
}  // namespace

int PrismarPPDItemList::initializeProgress() { return mHandler ? mHandler->initProgress() : 0; }

int PrismarPPDItemList::updateProgress(unsigned long step, char const* text) {
  // The handler takes char*, so the const is cast away.
  return mHandler ? mHandler->updateProgress(step, const_cast<char*>(text), TextLength(text)) : 0;
}

int PrismarPPDItemList::startProgress(unsigned long step, char const* text) {
  return mHandler ? mHandler->startProgress(step, const_cast<char*>(text), TextLength(text)) : 0;
}

int PrismarPPDItemList::endProgress(unsigned long step, char const* text) {
  return mHandler ? mHandler->endProgress(step, const_cast<char*>(text), TextLength(text)) : 0;
}

int PrismarPPDItemList::reportError(unsigned long code, unsigned long step, char const* text) {
  return mHandler ? mHandler->reportError(code, step, const_cast<char*>(text), TextLength(text)) : 0;
}

// Without a handler the work runs at once, on this thread, and the result is true.
bool PrismarPPDItemList::onModel(std::function<void()> const& work) {
  if (mHandler) return mHandler->forOwner(work);
  work();
  return true;
}

void PrismarPPDItemList::setPrismarErr(unsigned long code) { mError = static_cast<UInt32>(code); }

// The cursor starts null, so calling getNextFeature before getFirstFeature returns null.
PrismarItem* PrismarPPDItemList::getFirstFeature() {
  mCursor = firstItem();
  return mCursor;
}

PrismarItem* PrismarPPDItemList::getNextFeature() {
  mCursor = nextItem(mCursor);
  return mCursor;
}

// ------------------------------------------------------ PrismarPaneItemList

PrismarPaneItemList::PrismarPaneItemList(ZKIPPD* model) : PrismarPPDItemList(model, false, nullptr) {
  // A null model leaves the list empty and not valid.
  if (model) mValid = PrismarPaneItemList::initialize();
}

bool PrismarPaneItemList::initialize() {
  PPDXControls* controls = getPPDControlList();
  if (!controls) {
    mError = kPrismarNotSupportedErr;
    return false;
  }
  // Every control of the group, orphans and hidden ones included: the list
  // is walked directly, not through the display options.
  PointerList& all = controls->AllControls();
  // Two passes put all popups ahead of all booleans in list order. For example, popup A, boolean B
  // and popup C become A, C, B.
  for (int pass = 0; pass < 2; ++pass) {
    for (PointerListItr it = all.Begin(); it != all.End(); ++it) {
      PPDXControl* control = static_cast<PPDXControl*>(*it);
      if (!control) continue;
      char const* keyword = control->Keyword();
      // A null keyword passes the first two tests as no match, so the color-mode strcmp is guarded
      // separately.
      if (isBidiKeyword(keyword) || ExpertColorKeywords::findPrismarKeywordIdx(keyword) > 0 ||
          (keyword && std::strcmp(keyword, gPrismarKeywords[kPrismarColorModeIdx]) == 0))
        continue;
      PrismarItem* item = nullptr;
      if (pass == 0 && dynamic_cast<PPDXPopupControl*>(control))
        item = new (std::nothrow) PrismarPPDItem(control);
      else if (pass == 1 && dynamic_cast<PPDXBooleanControl*>(control))
        item = new (std::nothrow) PrismarBooleanItem(control);
      else
        continue;
      if (!item) {
        mError = kPrismarMemoryErr;
        return false;
      }
      // Index -1 keeps pane items out of PrismarSettings records, and out of the expert dialog's
      // binding, which skips any index below 1.
      item->setIndex(-1);
      add(item);
    }
  }
  // No error code is set when the pane list ends up empty.
  mHasItems = first() != nullptr;
  return mHasItems;
}
