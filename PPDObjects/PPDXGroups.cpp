/*
 * Keeps groups, roll-downs and scroll panes in one list that does not own them. Add keeps the
 * orphan and hidden counts in step, so Count can answer for any display option without a walk. The
 * process-wide options from ZKIPPD decide which members First, Next, Empty and Count see, while
 * Find and Size see all of them. The store constructor rebuilds each member by probing which
 * marker item its id carries, and Save writes the members back under consecutive ids.
 */
#include "PPDXGroups.h"

#include <cstring>
#include <new>

#include "PPDXGroup.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "ZKIPPDSettingsUtil.h"

PPDXGroups::PPDXGroups() : fTotal(0), fOrphans(0), fHidden(0), fBoth(0) { fItr = fGroups.End(); }

PPDXGroups::PPDXGroups(Settings& settings) : PPDXGroups() {
  SInt32 count = 0;
  // A missing count, or one below 1, leaves the collection empty.
  if (!ReadSettingsSInt32(settings, kGroupsCountTag, kGroupsCountId, count) || count < 1) return;
  count = LimitSavedCount(settings, count);
  static const UInt32 kMarkers[] = {kGroupMarkerTag, kRollDownMarkerTag, kScrollPaneMarkerTag};
  for (SInt64 i = 0; i < count; ++i) {
    long id = (long)(kGroupsFirstId + i);
    int found = -1;
    // Probes the markers in order: plain group, roll-down, scroll pane. A status that is neither
    // found nor not-found ends the probe with found at -1, so that id gets no member.
    for (int m = 0; m < 3; ++m) {
      OSStatus status = SettingsItemStatus(settings, kMarkers[m], (SInt32)id);
      if (status == noErr) {
        found = m;
        break;
      }
      if (!IsSettingsItemNotFound(status)) break;
    }
    PPDXGroup* group = nullptr;
    switch (found) {
      case 0:
        group = new (std::nothrow) PPDXGroup(settings, id);
        break;
      case 1: {
        PPDXRollDown* rollDown = new (std::nothrow) PPDXRollDown(settings, id);
        // A roll-down whose control list could not be rebuilt is dropped, as is a scroll pane
        // without its roll-down list below; either way the id yields no member.
        if (rollDown && !rollDown->Controls()) {
          delete rollDown;
          rollDown = nullptr;
        }
        group = rollDown;
        break;
      }
      case 2: {
        PPDXScrollPane* pane = new (std::nothrow) PPDXScrollPane(settings, id);
        if (pane && !pane->RollDowns()) {
          delete pane;
          pane = nullptr;
        }
        group = pane;
        break;
      }
      default:
        break;
    }
    // An id that yields no member leaves no gap: the next rebuilt member is appended right after
    // the previous one.
    if (group) Add(group);
  }
}

PPDXGroups::~PPDXGroups() {}

void PPDXGroups::Add(PPDXGroup* group) {
  if (!group) return;
  fGroups.PushBack(group);
  // The counts reflect parent and visibility at the moment of Add; call Recount after relinking
  // parents or changing visibility.
  bool orphan = group->GetParent() == nullptr;
  bool hidden = !group->IsVisible();
  ++fTotal;
  if (orphan) ++fOrphans;
  if (hidden) ++fHidden;
  if (orphan && hidden) ++fBoth;
}

void PPDXGroups::Recount() {
  fTotal = fOrphans = fHidden = fBoth = 0;
  for (PointerListItr it = fGroups.Begin(); it != fGroups.End(); ++it) {
    PPDXGroup* group = (PPDXGroup*)*it;
    bool orphan = group->GetParent() == nullptr;
    bool hidden = !group->IsVisible();
    ++fTotal;
    if (orphan) ++fOrphans;
    if (hidden) ++fHidden;
    if (orphan && hidden) ++fBoth;
  }
}

PPDXGroup* PPDXGroups::First() {
  fItr = fGroups.Begin();
  _DISPLAY_OPTIONS_ options = ZKIPPD::Options();
  for (; fItr != fGroups.End(); ++fItr) {
    PPDXGroup* group = (PPDXGroup*)*fItr;
    // Members that OkayToDisplay rejects under the current options are skipped. fItr is shared
    // with Next, so a walk started during another restarts it.
    if (group && group->OkayToDisplay(options)) return group;
  }
  return nullptr;
}

PPDXGroup* PPDXGroups::Next() {
  // Once the end is reached, Next keeps answering null until First is called.
  if (fItr == fGroups.End()) return nullptr;
  ++fItr;
  _DISPLAY_OPTIONS_ options = ZKIPPD::Options();
  for (; fItr != fGroups.End(); ++fItr) {
    PPDXGroup* group = (PPDXGroup*)*fItr;
    if (group && group->OkayToDisplay(options)) return group;
  }
  return nullptr;
}

PPDXGroup* PPDXGroups::Find(char const* keyword, bool const& exact) {
  if (!keyword) return nullptr;
  for (PointerListItr it = fGroups.Begin(); it != fGroups.End(); ++it) {
    PPDXGroup* group = (PPDXGroup*)*it;
    const char* own = group ? group->Keyword() : nullptr;
    if (!own) continue;
    // Exact compares whole keywords; otherwise any substring matches, e.g. "Tray" matches
    // "*InputTray". Find uses its own iterator and does not move the walk's cursor.
    if (exact ? std::strcmp(own, keyword) == 0 : std::strstr(own, keyword) != nullptr) return group;
  }
  return nullptr;
}

bool PPDXGroups::Empty() {
  if (ZKIPPD::Options() > kDisplayAll) return true;
  return fGroups.Empty();
}

SInt32 PPDXGroups::Count() {
  switch (ZKIPPD::Options()) {
    case 0:
      // Inclusion-exclusion: with 10 members, 3 orphans, 4 hidden and 1 both, the visible members
      // with a parent are 10 - 3 - 4 + 1 = 4. Option 1 drops only the hidden (6), and option 2
      // only the orphans (7).
      return fTotal - fOrphans - fHidden + fBoth;
    case 1:
      return fTotal - fHidden;
    case 2:
      return fTotal - fOrphans;
    case 3:
      return fTotal;
    default:
      return 0;
  }
}

UInt32 PPDXGroups::Size() const { return fGroups.Size(); }

OSStatus PPDXGroups::Save(Settings& settings) {
  // The count written is every member, while the members written are those the filtered walk
  // returns, numbered from kGroupsFirstId. Save also resets the walk's cursor.
  OSStatus result = WriteSettingsSInt32(settings, kGroupsCountTag, kGroupsCountId, (SInt32)fGroups.Size());
  if (result != noErr) return result;
  long id = kGroupsFirstId;
  for (PPDXGroup* group = First(); group; group = Next()) {
    result = group->Save(settings, id);
    if (result != noErr) return result;
    ++id;
  }
  return result;
}

PPDXGroup* FirstGroup(PPDXGroups* groups) { return groups ? groups->First() : nullptr; }
PPDXGroup* NextGroup(PPDXGroups* groups) { return groups ? groups->Next() : nullptr; }
PPDXGroup* FindGroup(PPDXGroups* groups, char const* keyword, bool const& exact) {
  return groups ? groups->Find(keyword, exact) : nullptr;
}
bool IsGrouPointerListEmpty(PPDXGroups* groups) { return groups ? groups->Empty() : true; }
SInt32 GroupCount(PPDXGroups* groups) { return groups ? groups->Count() : 0; }
// Null unless the group is a roll-down; the scroll-pane accessor below works the same way for
// scroll panes.
PPDXControls* GetRollDownControlList(PPDXGroup* rollDown) {
  PPDXRollDown* r = dynamic_cast<PPDXRollDown*>(rollDown);
  return r ? r->Controls() : nullptr;
}
PPDXGroups* GetScrollPaneRollDowns(PPDXGroup* scrollPane) {
  PPDXScrollPane* s = dynamic_cast<PPDXScrollPane*>(scrollPane);
  return s ? s->RollDowns() : nullptr;
}
