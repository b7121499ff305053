/*
 * Holds a model's job-option controls in one list of all controls plus one list per kind, each
 * list with its own cursor and counts. The settings constructor rebuilds the collection: for each
 * saved id it probes marker items to pick a class, builds that control, and passes it to Add. Add
 * files the control under the kind its class picks and updates that kind's CountArray; Count turns
 * those counts into a figure for the current display options. First and Next share the cursor
 * fAllItr with Find, Save and Restore, so any of these restarts a walk already under way. The
 * per-kind walks use separate cursors.
 */
#include "PPDXControls.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "CString.h"
#include "PPDX.h"
#include "PPDXBooleanControl.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "ZKIPPDSettingsUtil.h"

// Every field starts at zero through Clear, so a new kind has nothing counted.
CountArray::CountArray() { Clear(); }

void CountArray::Clear() {
  total = 0;
  orphans = 0;
  hidden = 0;
  both = 0;
}

PPDXControls::PPDXControls() { fAllItr = fAll.End(); }

PPDXControls::PPDXControls(Settings& settings) : PPDXControls() {
  SInt32 count = 0;
  // A missing count item, or a count of zero or less, leaves the collection empty.
  if (!ReadSettingsSInt32(settings, kControlsCountTag, kControlsCountId, count) || count < 1) return;
  count = LimitSavedCount(settings, count);

  // The language encoding a job note was saved with (the reader's header item).
  CString* encoding = GetSettingsString(settings, kPPDXSettingsTag, kPPDXSettingsLanguageEncodingID);

  // The options of every popup are read through one list.
  PopupOptionList options;

  // The markers are probed in this order and the first one present wins, so its index picks the
  // case in the switch below.
  static const UInt32 kMarkers[] = {kBooleanMarkerTag, kJobNoteMarkerTag, kPopupMarkerTag,
                                    kRangeMarkerTag, kSpecialOptionMarkerTag};
  for (SInt64 i = 0; i < count; ++i) {
    // The i-th saved control, counting from 0, is read under kControlsFirstId + i, the same
    // numbering Save uses when it writes.
    long id = (long)(kControlsFirstId + i);
    int found = -1;
    for (int m = 0; m < (int)(sizeof(kMarkers) / sizeof(kMarkers[0])); ++m) {
      OSStatus status = SettingsItemStatus(settings, kMarkers[m], (SInt32)id);
      if (status == noErr) {
        found = m;
        break;
      }
      // Only a not-found status moves on to the next marker. Any other status ends the probing
      // with found still -1, so the default case skips this id.
      if (!IsSettingsItemNotFound(status)) break;  // unreadable: skip the id
    }
    PPDXControl* control = nullptr;
    switch (found) {
      case 0:
        // With nothrow, a failed allocation yields null and the id is skipped instead of throwing.
        control = new (std::nothrow) PPDXBooleanControl(settings, id);
        break;
      case 1:
        control = new (std::nothrow) PPDXJobNote(settings, id, encoding);
        break;
      case 2:
        // Every popup built in this pass is handed the same options list.
        control = new (std::nothrow) PPDXPopupControl(settings, id, options);
        break;
      case 3:
        control = new (std::nothrow) PPDXRangeControl(settings, id);
        break;
      case 4:
        control = new (std::nothrow) PPDXSpecialOption(settings, id);
        break;
      default:
        break;
    }
    if (control) Add(control);
  }
  delete encoding;
}

PPDXControls::~PPDXControls() {}

void PPDXControls::CountInto(PPDXControl* control, CountArray& counts) {
  // Parent and visibility are read once, when the control is added. If they change later, these
  // counts go stale until Recount runs.
  bool orphan = control->GetParent() == nullptr;
  bool hidden = !control->IsVisible();
  ++counts.total;
  if (orphan) ++counts.orphans;
  if (hidden) ++counts.hidden;
  // Counting controls that are both orphan and hidden lets Count subtract orphans and hidden
  // without removing those controls twice.
  if (orphan && hidden) ++counts.both;
}

template <typename T>
PPDXControls::KindList& PPDXControls::ListOf() {
  // The list is chosen at compile time. The static_assert below rejects any T other than the five
  // kinds.
  if constexpr (std::is_same_v<T, PPDXPopupControl>) {
    return fPopups;
  } else if constexpr (std::is_same_v<T, PPDXBooleanControl>) {
    return fBooleans;
  } else if constexpr (std::is_same_v<T, PPDXRangeControl>) {
    return fRanges;
  } else if constexpr (std::is_same_v<T, PPDXJobNote>) {
    return fJobNotes;
  } else {
    static_assert(std::is_same_v<T, PPDXSpecialOption>, "a class of control with a list of its own");
    return fSpecials;
  }
}

PPDXControls::KindList* PPDXControls::ListFor(PPDXControl* control) {
  // A control of one of the model's own classes is told by its type alone.
  const std::type_info& type = typeid(*control);
  if (type == typeid(PPDXPopupControl)) return &fPopups;
  if (type == typeid(PPDXBooleanControl)) return &fBooleans;
  if (type == typeid(PPDXRangeControl)) return &fRanges;
  if (type == typeid(PPDXJobNote)) return &fJobNotes;
  if (type == typeid(PPDXSpecialOption)) return &fSpecials;
  // Others by the nearest of those classes.
  if (dynamic_cast<PPDXFloatRangeControl*>(control)) return nullptr;
  if (dynamic_cast<PPDXJobNote*>(control)) return &fJobNotes;
  if (dynamic_cast<PPDXBooleanControl*>(control)) return &fBooleans;
  if (dynamic_cast<PPDXPopupControl*>(control)) return &fPopups;
  if (dynamic_cast<PPDXRangeControl*>(control)) return &fRanges;
  if (dynamic_cast<PPDXSpecialOption*>(control)) return &fSpecials;
  return nullptr;
}

void PPDXControls::Add(PPDXControl* control) {
  if (!control) return;
  // Every non-null control goes into fAll even when no kind list takes it. Size and the filtered
  // walk include it, but no per-kind count does.
  fAll.PushBack(control);
  if (KindList* kind = ListFor(control)) {
    kind->list.PushBack(control);
    CountInto(control, kind->counts);
  }
}

void PPDXControls::Recount() {
  // All five sets of counts are zeroed first, then rebuilt from fAll with each control's current
  // parent and visibility.
  for (KindList* kind : {&fPopups, &fBooleans, &fRanges, &fJobNotes, &fSpecials}) kind->counts.Clear();
  for (PointerListItr it = fAll.Begin(); it != fAll.End(); ++it) {
    PPDXControl* control = (PPDXControl*)*it;
    if (KindList* kind = ListFor(control)) CountInto(control, kind->counts);
  }
}

SInt32 PPDXControls::Count(CountArray const& counts) {
  // Example: with total 10, orphans 3, hidden 4 and both 2, case 0 gives 10-3-4+2 = 5 (neither
  // orphan nor hidden), case 1 gives 6, case 2 gives 7 and case 3 gives 10. Any other option value
  // gives 0.
  switch (ZKIPPD::Options()) {
    case 0:
      return counts.total - counts.orphans - counts.hidden + counts.both;
    case 1:
      return counts.total - counts.hidden;
    case 2:
      return counts.total - counts.orphans;
    case 3:
      return counts.total;
    default:
      return 0;
  }
}

SInt32 PPDXControls::PopupCount() { return Count(fPopups.counts); }
SInt32 PPDXControls::BooleanCount() { return Count(fBooleans.counts); }
SInt32 PPDXControls::RangeCount() { return Count(fRanges.counts); }

SInt32 PPDXControls::JobNoteCount() {
  // The scope object is declared before Count runs, so it is alive for the whole call.
  DisplayOptionsScope scope(kDisplayIncludeOrphans);
  return Count(fJobNotes.counts);
}

SInt32 PPDXControls::SpecialOptionsCount() {
  DisplayOptionsScope scope(kDisplayAll);
  return Count(fSpecials.counts);
}

// Special options are left out of this total, and Empty leaves them out too.
SInt32 PPDXControls::ControlCount() {
  return PopupCount() + BooleanCount() + RangeCount() + JobNoteCount();
}

bool PPDXControls::NoPopups() { return PopupCount() == 0; }
bool PPDXControls::NoBooleanControls() { return BooleanCount() == 0; }
bool PPDXControls::NoRangeControls() { return RangeCount() == 0; }
bool PPDXControls::NoJobNotes() { return JobNoteCount() == 0; }
bool PPDXControls::NoSpecialOptions() { return SpecialOptionsCount() == 0; }
bool PPDXControls::Empty() {
  return NoPopups() && NoBooleanControls() && NoRangeControls() && NoJobNotes();
}

UInt32 PPDXControls::Size() const { return (UInt32)fAll.Size(); }

// The loop stops with fAllItr on the control it returns, so Next steps past that control. Once the
// end is reached, the cursor stays on End.
PPDXControl* PPDXControls::ShownFromCursor(CNTL_TYPE& kind) {
  _DISPLAY_OPTIONS_ options = ZKIPPD::Options();
  for (; fAllItr != fAll.End(); ++fAllItr) {
    PPDXControl* control = (PPDXControl*)*fAllItr;
    if (control && control->OkayToDisplay(options)) {
      kind = control->Type();
      return control;
    }
  }
  return nullptr;
}

PPDXControl* PPDXControls::First(CNTL_TYPE& kind) {
  fAllItr = fAll.Begin();
  return ShownFromCursor(kind);
}

PPDXControl* PPDXControls::Next(CNTL_TYPE& kind) {
  // This guard stops the cursor from being incremented past End once a walk has finished.
  if (fAllItr == fAll.End()) return nullptr;
  ++fAllItr;
  return ShownFromCursor(kind);
}

bool PPDXControls::Matches(PPDXControl* control, char const* keyword, bool exact) {
  if (!control || !keyword) return false;
  const char* own = control->Keyword();
  if (!own) return false;
  // A non-exact match is a substring test: "Size" matches a control whose keyword is "PageSize".
  // By strstr's rule, an empty keyword matches every control when the match is not exact.
  return exact ? std::strcmp(own, keyword) == 0 : std::strstr(own, keyword) != nullptr;
}

PPDXControl* PPDXControls::Find(char const* keyword, CNTL_TYPE& kind, bool const& exact) {
  if (!keyword) return nullptr;
  // The search goes through First and Next, so it sees only controls the display options show, and
  // it leaves the shared cursor on the match.
  for (PPDXControl* c = First(kind); c; c = Next(kind)) {
    if (Matches(c, keyword, exact)) {
      kind = c->Type();
      return c;
    }
  }
  return nullptr;
}

template <typename T>
T* PPDXControls::FirstOf() {
  KindList& kind = ListOf<T>();
  // Only this kind's cursor is reset, so walks over different kinds, and over all controls, do not
  // disturb each other.
  kind.itr = kind.list.Begin();
  return kind.itr == kind.list.End() ? nullptr : (T*)*kind.itr;
}

template <typename T>
T* PPDXControls::NextOf() {
  KindList& kind = ListOf<T>();
  if (kind.itr == kind.list.End()) return nullptr;
  ++kind.itr;
  return kind.itr == kind.list.End() ? nullptr : (T*)*kind.itr;
}

template <typename T>
T* PPDXControls::FindOf(char const* keyword, bool exact) {
  if (!keyword) return nullptr;
  // Unlike Find, this search ignores the display options and covers every control of the kind.
  for (T* c = FirstOf<T>(); c; c = NextOf<T>())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXPopupControl* PPDXControls::FirstPopupControl() { return FirstOf<PPDXPopupControl>(); }
PPDXPopupControl* PPDXControls::NextPopupControl() { return NextOf<PPDXPopupControl>(); }
PPDXBooleanControl* PPDXControls::FirstBooleanControl() { return FirstOf<PPDXBooleanControl>(); }
PPDXBooleanControl* PPDXControls::NextBooleanControl() { return NextOf<PPDXBooleanControl>(); }
PPDXRangeControl* PPDXControls::FirstRangeControl() { return FirstOf<PPDXRangeControl>(); }
PPDXRangeControl* PPDXControls::NextRangeControl() { return NextOf<PPDXRangeControl>(); }
PPDXJobNote* PPDXControls::FirstJobNote() { return FirstOf<PPDXJobNote>(); }
PPDXJobNote* PPDXControls::NextJobNote() { return NextOf<PPDXJobNote>(); }
PPDXSpecialOption* PPDXControls::FirstSpecialOption() { return FirstOf<PPDXSpecialOption>(); }
PPDXSpecialOption* PPDXControls::NextSpecialOption() { return NextOf<PPDXSpecialOption>(); }

PPDXPopupControl* PPDXControls::FindPopup(char const* keyword, bool const& exact) {
  return FindOf<PPDXPopupControl>(keyword, exact);
}
PPDXBooleanControl* PPDXControls::FindBoolean(char const* keyword, bool const& exact) {
  return FindOf<PPDXBooleanControl>(keyword, exact);
}
PPDXRangeControl* PPDXControls::FindRangeControl(char const* keyword, bool const& exact) {
  return FindOf<PPDXRangeControl>(keyword, exact);
}
PPDXJobNote* PPDXControls::FindJobNote(char const* keyword, bool const& exact) {
  return FindOf<PPDXJobNote>(keyword, exact);
}
PPDXSpecialOption* PPDXControls::FindSpecialOption(char const* keyword, bool const& exact) {
  return FindOf<PPDXSpecialOption>(keyword, exact);
}

OSStatus PPDXControls::Save(Settings& settings) {
  // Controls are written under consecutive ids starting at kControlsFirstId, in the order of the
  // filtered walk. The first failing write ends the save, and later controls are not written.
  OSStatus result = WriteSettingsSInt32(settings, kControlsCountTag, kControlsCountId, (SInt32)fAll.Size());
  if (result != noErr) return result;
  CNTL_TYPE kind = kUnknownControl;
  long id = kControlsFirstId;
  for (PPDXControl* c = First(kind); c; c = Next(kind)) {
    result = c->Save(settings, id);
    if (result != noErr) return result;
    ++id;
  }
  return result;
}

// Each control reads back from the id its position in the filtered walk gives. The ids line up
// with Save's only when the same controls are shown, in the same order, as when Save ran.
OSStatus PPDXControls::Restore(Settings& settings) {
  OSStatus result = noErr;
  CNTL_TYPE kind = kUnknownControl;
  long id = kControlsFirstId;
  for (PPDXControl* c = First(kind); c; c = Next(kind)) {
    result = c->Restore(settings, id);
    if (result != noErr) return result;
    ++id;
  }
  return result;
}

// Flat accessors.
SInt32 GetControlCount(PPDXControls* c) { return c ? c->ControlCount() : 0; }
SInt32 GetPopupCount(PPDXControls* c) { return c ? c->PopupCount() : 0; }
SInt32 GetBooleanCount(PPDXControls* c) { return c ? c->BooleanCount() : 0; }
SInt32 GetRangeCount(PPDXControls* c) { return c ? c->RangeCount() : 0; }
SInt32 GetJobnoteCount(PPDXControls* c) { return c ? c->JobNoteCount() : 0; }
PPDXControl* Find(PPDXControls* c, char const* keyword, CNTL_TYPE& kind, bool const& exact) {
  return c ? c->Find(keyword, kind, exact) : nullptr;
}
PPDXControl* GetFirst(PPDXControls* c, CNTL_TYPE& kind) { return c ? c->First(kind) : nullptr; }
PPDXControl* GetNext(PPDXControls* c, CNTL_TYPE& kind) { return c ? c->Next(kind) : nullptr; }
PPDXPopupControl* GetFirstPopupControl(PPDXControls* c) { return c ? c->FirstPopupControl() : nullptr; }
PPDXPopupControl* GetNextPopupControl(PPDXControls* c) { return c ? c->NextPopupControl() : nullptr; }
PPDXPopupControl* GetFindPopup(PPDXControls* c, char const* keyword, bool const& exact) {
  return c ? c->FindPopup(keyword, exact) : nullptr;
}
PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* c) { return c ? c->FirstBooleanControl() : nullptr; }
PPDXBooleanControl* GetNextBooleanControl(PPDXControls* c) { return c ? c->NextBooleanControl() : nullptr; }
PPDXBooleanControl* GetFindBoolean(PPDXControls* c, char const* keyword, bool const& exact) {
  return c ? c->FindBoolean(keyword, exact) : nullptr;
}
PPDXRangeControl* GetFirstRangeControl(PPDXControls* c) { return c ? c->FirstRangeControl() : nullptr; }
PPDXRangeControl* GetNextRangeControl(PPDXControls* c) { return c ? c->NextRangeControl() : nullptr; }
PPDXRangeControl* GetFindRangeControl(PPDXControls* c, char const* keyword, bool const& exact) {
  return c ? c->FindRangeControl(keyword, exact) : nullptr;
}
PPDXJobNote* GetFirstJobNote(PPDXControls* c) { return c ? c->FirstJobNote() : nullptr; }
PPDXJobNote* GetNextJobNote(PPDXControls* c) { return c ? c->NextJobNote() : nullptr; }
PPDXJobNote* GetFindJobNote(PPDXControls* c, char const* keyword, bool const& exact) {
  return c ? c->FindJobNote(keyword, exact) : nullptr;
}
bool GetEmpty(PPDXControls* c) { return c ? c->Empty() : true; }
bool GetNoPopups(PPDXControls* c) { return c ? c->NoPopups() : true; }
bool GetNoBooleanControls(PPDXControls* c) { return c ? c->NoBooleanControls() : true; }
bool GetNoRangeControls(PPDXControls* c) { return c ? c->NoRangeControls() : true; }
bool GetNoJobNotes(PPDXControls* c) { return c ? c->NoJobNotes() : true; }
