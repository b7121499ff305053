#include "PPDXControls.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "PPDXBooleanControl.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"
#include "PPDX.h"
#include "Settings.h"
#include "CString.h"
#include "ZKIPPD.h"
#include "ZKIPPDSettingsUtil.h"

CountArray::CountArray() { Clear(); }

void CountArray::Clear() {
  total = 0;
  orphans = 0;
  hidden = 0;
  both = 0;
}

PPDXControls::PPDXControls() {
  fAllItr = fAll.End();
  fPopupItr = fPopups.End();
  fBooleanItr = fBooleans.End();
  fRangeItr = fRanges.End();
  fJobNoteItr = fJobNotes.End();
  fSpecialItr = fSpecials.End();
}

PPDXControls::PPDXControls(Settings& settings) : PPDXControls() {
  SInt32 count = 0;
  if (!ReadSettingsSInt32(settings, kControlsCountTag, kControlsCountId, count) || count < 1) return;
  count = LimitSavedCount(settings, count);

  // The language encoding a job note was saved with (the reader's header item).
  CString* encoding = GetSettingsString(settings, kPPDXSettingsTag, kPPDXSettingsLanguageEncodingID);

  // The options of every popup are read through one list.
  PopupOptionList options;

  static const UInt32 kMarkers[] = {kBooleanMarkerTag, kJobNoteMarkerTag, kPopupMarkerTag,
                                    kRangeMarkerTag, kSpecialOptionMarkerTag};
  for (SInt64 i = 0; i < count; ++i) {
    long id = (long)(kControlsFirstId + i);
    int found = -1;
    for (int m = 0; m < (int)(sizeof(kMarkers) / sizeof(kMarkers[0])); ++m) {
      OSStatus status = SettingsItemStatus(settings, kMarkers[m], (SInt32)id);
      if (status == noErr) {
        found = m;
        break;
      }
      if (!IsSettingsItemNotFound(status)) break;  // unreadable: skip the id
    }
    PPDXControl* control = nullptr;
    switch (found) {
      case 0:
        control = new (std::nothrow) PPDXBooleanControl(settings, id);
        break;
      case 1:
        control = new (std::nothrow) PPDXJobNote(settings, id, encoding);
        break;
      case 2:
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
  bool orphan = control->GetParent() == nullptr;
  bool hidden = !control->IsVisible();
  ++counts.total;
  if (orphan) ++counts.orphans;
  if (hidden) ++counts.hidden;
  if (orphan && hidden) ++counts.both;
}

namespace {
enum Kind { kKindJobNote, kKindBoolean, kKindPopup, kKindRange, kKindSpecial, kKindOther };

Kind KindOf(PPDXControl* control) {
  // A control of one of the model's own classes is told by its type alone.
  const std::type_info& type = typeid(*control);
  if (type == typeid(PPDXPopupControl)) return kKindPopup;
  if (type == typeid(PPDXBooleanControl)) return kKindBoolean;
  if (type == typeid(PPDXRangeControl)) return kKindRange;
  if (type == typeid(PPDXJobNote)) return kKindJobNote;
  if (type == typeid(PPDXSpecialOption)) return kKindSpecial;
  // Others by the nearest of those classes.
  if (dynamic_cast<PPDXFloatRangeControl*>(control)) return kKindOther;
  if (dynamic_cast<PPDXJobNote*>(control)) return kKindJobNote;
  if (dynamic_cast<PPDXBooleanControl*>(control)) return kKindBoolean;
  if (dynamic_cast<PPDXPopupControl*>(control)) return kKindPopup;
  if (dynamic_cast<PPDXRangeControl*>(control)) return kKindRange;
  if (dynamic_cast<PPDXSpecialOption*>(control)) return kKindSpecial;
  return kKindOther;
}
}  // namespace

void PPDXControls::Add(PPDXControl* control) {
  if (!control) return;
  fAll.PushBack(control);
  switch (KindOf(control)) {
    case kKindJobNote:
      fJobNotes.PushBack(control);
      CountInto(control, fJobNoteCounts);
      break;
    case kKindBoolean:
      fBooleans.PushBack(control);
      CountInto(control, fBooleanCounts);
      break;
    case kKindPopup:
      fPopups.PushBack(control);
      CountInto(control, fPopupCounts);
      break;
    case kKindRange:
      fRanges.PushBack(control);
      CountInto(control, fRangeCounts);
      break;
    case kKindSpecial:
      fSpecials.PushBack(control);
      CountInto(control, fSpecialCounts);
      break;
    case kKindOther:
      break;
  }
}

void PPDXControls::Recount() {
  fPopupCounts.Clear();
  fBooleanCounts.Clear();
  fRangeCounts.Clear();
  fJobNoteCounts.Clear();
  fSpecialCounts.Clear();
  for (PointerListItr it = fAll.Begin(); it != fAll.End(); ++it) {
    PPDXControl* control = (PPDXControl*)*it;
    switch (KindOf(control)) {
      case kKindJobNote:
        CountInto(control, fJobNoteCounts);
        break;
      case kKindBoolean:
        CountInto(control, fBooleanCounts);
        break;
      case kKindPopup:
        CountInto(control, fPopupCounts);
        break;
      case kKindRange:
        CountInto(control, fRangeCounts);
        break;
      case kKindSpecial:
        CountInto(control, fSpecialCounts);
        break;
      case kKindOther:
        break;
    }
  }
}

SInt32 PPDXControls::Count(CountArray const& counts) {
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

SInt32 PPDXControls::PopupCount() { return Count(fPopupCounts); }
SInt32 PPDXControls::BooleanCount() { return Count(fBooleanCounts); }
SInt32 PPDXControls::RangeCount() { return Count(fRangeCounts); }

SInt32 PPDXControls::JobNoteCount() {
  DisplayOptionsScope scope(kDisplayIncludeOrphans);
  return Count(fJobNoteCounts);
}

SInt32 PPDXControls::SpecialOptionsCount() {
  DisplayOptionsScope scope(kDisplayAll);
  return Count(fSpecialCounts);
}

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

PPDXControl* PPDXControls::First(CNTL_TYPE& kind) {
  fAllItr = fAll.Begin();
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

PPDXControl* PPDXControls::Next(CNTL_TYPE& kind) {
  if (fAllItr == fAll.End()) return nullptr;
  ++fAllItr;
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

namespace {
template <typename T>
T* WalkFirst(PointerList& list, PointerListItr& itr) {
  itr = list.Begin();
  return itr == list.End() ? nullptr : (T*)*itr;
}

template <typename T>
T* WalkNext(PointerList& list, PointerListItr& itr) {
  if (itr == list.End()) return nullptr;
  ++itr;
  return itr == list.End() ? nullptr : (T*)*itr;
}
}  // namespace

PPDXPopupControl* PPDXControls::FirstPopupControl() { return WalkFirst<PPDXPopupControl>(fPopups, fPopupItr); }
PPDXPopupControl* PPDXControls::NextPopupControl() { return WalkNext<PPDXPopupControl>(fPopups, fPopupItr); }
PPDXBooleanControl* PPDXControls::FirstBooleanControl() {
  return WalkFirst<PPDXBooleanControl>(fBooleans, fBooleanItr);
}
PPDXBooleanControl* PPDXControls::NextBooleanControl() {
  return WalkNext<PPDXBooleanControl>(fBooleans, fBooleanItr);
}
PPDXRangeControl* PPDXControls::FirstRangeControl() { return WalkFirst<PPDXRangeControl>(fRanges, fRangeItr); }
PPDXRangeControl* PPDXControls::NextRangeControl() { return WalkNext<PPDXRangeControl>(fRanges, fRangeItr); }
PPDXJobNote* PPDXControls::FirstJobNote() { return WalkFirst<PPDXJobNote>(fJobNotes, fJobNoteItr); }
PPDXJobNote* PPDXControls::NextJobNote() { return WalkNext<PPDXJobNote>(fJobNotes, fJobNoteItr); }
PPDXSpecialOption* PPDXControls::FirstSpecialOption() {
  return WalkFirst<PPDXSpecialOption>(fSpecials, fSpecialItr);
}
PPDXSpecialOption* PPDXControls::NextSpecialOption() {
  return WalkNext<PPDXSpecialOption>(fSpecials, fSpecialItr);
}

bool PPDXControls::Matches(PPDXControl* control, char const* keyword, bool exact) {
  if (!control || !keyword) return false;
  const char* own = control->Keyword();
  if (!own) return false;
  return exact ? std::strcmp(own, keyword) == 0 : std::strstr(own, keyword) != nullptr;
}

PPDXControl* PPDXControls::Find(char const* keyword, CNTL_TYPE& kind, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXControl* c = First(kind); c; c = Next(kind)) {
    if (Matches(c, keyword, exact)) {
      kind = c->Type();
      return c;
    }
  }
  return nullptr;
}

PPDXPopupControl* PPDXControls::FindPopup(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXPopupControl* c = FirstPopupControl(); c; c = NextPopupControl())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXBooleanControl* PPDXControls::FindBoolean(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXBooleanControl* c = FirstBooleanControl(); c; c = NextBooleanControl())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXRangeControl* PPDXControls::FindRangeControl(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXRangeControl* c = FirstRangeControl(); c; c = NextRangeControl())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXJobNote* PPDXControls::FindJobNote(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXJobNote* c = FirstJobNote(); c; c = NextJobNote())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXSpecialOption* PPDXControls::FindSpecialOption(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PPDXSpecialOption* c = FirstSpecialOption(); c; c = NextSpecialOption())
    if (Matches(c, keyword, exact)) return c;
  return nullptr;
}

OSStatus PPDXControls::Save(Settings& settings) {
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
