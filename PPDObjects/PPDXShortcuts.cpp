/*
 * Keeps a list of control pointers it does not own, and walks it with one shared cursor, fItr.
 * First, Next, Find and Save all move that cursor, so a Find or Save called in the middle of a
 * First/Next walk restarts it. Entries come either from a list built by the parser or from
 * settings, where a count and one keyword text per id name controls to look up in a control
 * collection. Walks skip null entries and every control that is not a popup, but Count and Empty
 * include them. Each free function wraps one member and treats a null list as empty.
 */
#include "PPDXShortcuts.h"

#include <cstring>
#include <vector>

#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "Settings.h"
#include "ZKIPPDSettingsUtil.h"

PPDXShortcuts::PPDXShortcuts(PointerList& controls) : fEntries(controls) { fItr = fEntries.Begin(); }

// The cursor is set to End first so it is valid on every path, then set to Begin once loading is
// done.
PPDXShortcuts::PPDXShortcuts(Settings& settings, PPDXControls* controls) {
  fItr = fEntries.End();
  if (controls) {
    SInt32 count = 0;
    // A missing count, a failed read or a count below 1 leaves the list empty. The count is passed
    // through LimitSavedCount before the loop uses it.
    if (ReadSettingsSInt32(settings, kShortcutsTag, kShortcutsCountId, count) && count >= 1) {
      count = LimitSavedCount(settings, count);
      SInt32 id = kShortcutsFirstId;
      for (SInt64 i = 0; i < count; ++i) {
        long size = 0;
        // Loading stops at the first id that is missing, has a bad status or is empty. Entries
        // read before that id are kept.
        if (SettingsItemStatus(settings, kShortcutsTag, id, &size) != noErr || size < 1) break;
        // The buffer is one byte longer than the item, and that last byte is forced to 0
        // afterwards, so the text ends even if Get fills all of it. For example, a size of 9 gives
        // a 10-byte buffer with text[9] = 0.
        std::vector<char> text((size_t)size + 1, 0);
        SInt32 readSize = (SInt32)size;
        if (settings.Get(kShortcutsTag, id, text.data(), readSize, false) != noErr) break;
        text[(size_t)size] = 0;
        ++id;
        CNTL_TYPE kind = kUnknownControl;
        // A keyword that matches no control pushes null. That entry counts toward Count, but First
        // and Next skip it.
        fEntries.PushBack(controls->Find(text.data(), kind, true));
      }
    }
  }
  fItr = fEntries.Begin();
}

PPDXShortcuts::~PPDXShortcuts() {}

bool PPDXShortcuts::Empty() const { return fEntries.Empty(); }
SInt32 PPDXShortcuts::Count() const { return (SInt32)fEntries.Size(); }

// Restarts the walk at the start of the list and stops on the first popup. On an empty or
// popup-free list it returns null with the cursor at End.
PPDXPopupControl* PPDXShortcuts::First() {
  fItr = fEntries.Begin();
  for (; fItr != fEntries.End(); ++fItr) {
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>((PPDXControl*)*fItr);
    if (popup) return popup;
  }
  return nullptr;
}

PPDXPopupControl* PPDXShortcuts::Next() {
  // Once the walk has reached End, Next stays there and keeps returning null. Otherwise it steps
  // past the current entry before searching again.
  if (fItr == fEntries.End()) return nullptr;
  ++fItr;
  for (; fItr != fEntries.End(); ++fItr) {
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>((PPDXControl*)*fItr);
    if (popup) return popup;
  }
  return nullptr;
}

// With exact set, the keyword must equal the control's keyword. Otherwise it only has to occur
// inside it, so "*Page" matches "*PageSize". The first match in list order wins, and the cursor is
// left on it.
PPDXPopupControl* PPDXShortcuts::Find(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXPopupControl* popup = First(); popup; popup = Next()) {
    const char* own = popup->Keyword();
    if (!own) continue;
    if (exact ? std::strcmp(own, keyword) == 0 : std::strstr(own, keyword) != nullptr) return popup;
  }
  return nullptr;
}

PPDXPopupControl* PPDXShortcuts::PageSize() { return Find("*PageSize", true); }
PPDXPopupControl* PPDXShortcuts::InputSlot() { return Find("*InputSlot", true); }
PPDXPopupControl* PPDXShortcuts::Duplex() { return Find("*ZKDuplex", true); }
PPDXPopupControl* PPDXShortcuts::Orientation() { return Find("*ZK_PAPER_ORIENTATION", true); }
PPDXPopupControl* PPDXShortcuts::Prismar() { return Find("Need Prismar keyword... stay tuned", true); }
PPDXPopupControl* PPDXShortcuts::MediaSource() {
  return Find("Need media source keyword... stay tuned", true);
}

// The stored count is the size of every entry, but ids are given out one after another from
// kShortcutsFirstId only to popups that have a keyword. For example, three entries with one null
// give a count of 3 and ids 6001 and 6002. The settings constructor stops at the first id it
// cannot read.
OSStatus PPDXShortcuts::Save(Settings& settings) {
  OSStatus result = WriteSettingsSInt32(settings, kShortcutsTag, kShortcutsCountId, (SInt32)fEntries.Size());
  if (result != noErr) return result;
  SInt32 id = kShortcutsFirstId;
  for (PPDXPopupControl* popup = First(); popup; popup = Next()) {
    const char* keyword = popup->Keyword();
    if (!keyword) continue;
    result = WriteSettingsText(settings, kShortcutsTag, id, keyword);
    if (result != noErr) return result;
    ++id;
  }
  return result;
}

bool IsShortcutsListEmpty(PPDXShortcuts* s) { return s ? s->Empty() : true; }
SInt32 GetShortcutCount(PPDXShortcuts* s) { return s ? s->Count() : 0; }
PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* s) { return s ? s->PageSize() : nullptr; }
PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* s) { return s ? s->InputSlot() : nullptr; }
PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* s) { return s ? s->Duplex() : nullptr; }
PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* s) { return s ? s->Orientation() : nullptr; }
PPDXPopupControl* GetPrismarShortcut(PPDXShortcuts* s) { return s ? s->Prismar() : nullptr; }
PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* s) { return s ? s->MediaSource() : nullptr; }
PPDXPopupControl* FindShortcut(PPDXShortcuts* s, char const* keyword, bool const& exact) {
  return s ? s->Find(keyword, exact) : nullptr;
}
PPDXPopupControl* FirstShortcut(PPDXShortcuts* s) { return s ? s->First() : nullptr; }
PPDXPopupControl* NextShortcut(PPDXShortcuts* s) { return s ? s->Next() : nullptr; }
