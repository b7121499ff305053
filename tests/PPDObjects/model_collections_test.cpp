// Control and group collections: counting and walking under the display
// options, finding, and rebuilding from a store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXSpecialOption.h"
#include "Settings.h"
#include "ZKIPPD.h"
#include "ZKIPPDSettingsUtil.h"

namespace {

// Builds a parentless popup with empty flag and option lists and the given visibility; the caller
// owns it, and the tests pass it straight to Elements::keep.
PPDXPopupControl* MakePopup(const char* keyword, bool visible) {
  PointerList flags, options;
  return new PPDXPopupControl(keyword, nullptr, flags, visible, false, options, nullptr);
}

// Builds a parentless job note with empty flags and the given visibility; like the other makers,
// it leaves ownership with the caller.
PPDXJobNote* MakeNote(const char* keyword, bool visible) {
  PointerList flags;
  return new PPDXJobNote(keyword, nullptr, flags, nullptr, 0, nullptr, nullptr, visible, 10, 0, 0);
}

// Builds a special option whose value is "v"; it has no visibility argument, and the later tests
// find it under any display options.
PPDXSpecialOption* MakeSpecial(const char* keyword) {
  PointerList flags;
  return new PPDXSpecialOption(keyword, nullptr, flags, "v", nullptr, 0, false);
}

// Owns the elements a test makes.
struct Elements {
  // Deletes every kept element when the test ends. The rebuild tests below delete the members of
  // rebuilt collections by hand, so the collections here are not relied on to free what they hold.
  ~Elements() {
    for (PPDXElement* e : all) delete e;
  }
  // Returns its argument with its own type, so an element can be made, kept and used in one
  // expression.
  template <class T>
  T* keep(T* e) {
    all.push_back(e);
    return e;
  }
  std::vector<PPDXElement*> all;
};

}  // namespace

TEST(ModelCollections, CountsFollowTheDisplayOptions) {
  Elements owned;
  PPDXRollDown* group = owned.keep(new PPDXRollDown("G", nullptr, true));
  PPDXControls controls;
  PPDXPopupControl* placed = owned.keep(MakePopup("*Placed", true));
  placed->SetParent(group);
  PPDXPopupControl* hidden = owned.keep(MakePopup("*Hidden", false));
  hidden->SetParent(group);
  PPDXPopupControl* orphan = owned.keep(MakePopup("*Orphan", true));
  controls.Add(placed);
  controls.Add(hidden);
  controls.Add(orphan);
  // The null entry does not reach the counts or the walk, and Size below still reports 3.
  controls.Add(nullptr);

  // Pairs each options value with its popup count. 0 counts only *Placed, which is visible and has
  // a parent. 1 and 2 each admit one of *Hidden and *Orphan as well, 3 admits all three and 7
  // counts none.
  const SInt32 expected[] = {1, 2, 2, 3, 0};
  const _DISPLAY_OPTIONS_ options[] = {0, 1, 2, 3, 7};
  for (int i = 0; i < 5; ++i) {
    // The scope sets the options that PopupCount and the First/Next walk read, and lasts only for
    // this iteration.
    DisplayOptionsScope scope(options[i]);
    EXPECT_EQ(expected[i], controls.PopupCount()) << "options " << options[i];
    int walked = 0;
    CNTL_TYPE kind;
    // First and Next share a cursor kept in the collection and report each control's kind through
    // the out-parameter, so one walk must finish before another starts.
    for (PPDXControl* c = controls.First(kind); c; c = controls.Next(kind)) {
      EXPECT_EQ(kPopupControl, kind);
      ++walked;
    }
    // Any value beyond 3 shows every element but counts none.
    EXPECT_EQ(options[i] > 3 ? 3 : expected[i], walked);
  }
  // Size ignores the display options and counts only the three real controls.
  EXPECT_EQ(3u, controls.Size());
}

TEST(ModelCollections, JobNoteAndSpecialCountsUseTheirOwnOptions) {
  Elements owned;
  PPDXControls controls;
  controls.Add(owned.keep(MakeNote("*Visible", true)));
  controls.Add(owned.keep(MakeNote("*Hidden", false)));
  controls.Add(owned.keep(MakeSpecial("*Special")));

  DisplayOptionsScope scope(0);
  // Of the two notes, only the visible one counts under options 0.
  EXPECT_EQ(1, controls.JobNoteCount());  // orphans count, hidden ones do not
  EXPECT_EQ(1, controls.SpecialOptionsCount());
  // ControlCount sees only the visible note, so the hidden note and the special option both stay
  // out.
  EXPECT_EQ(1, controls.ControlCount());  // special options are not counted
  EXPECT_NE(nullptr, controls.FindSpecialOption("*Special", true));
  // Inside the scope, the global options read back as the value the scope set.
  EXPECT_EQ(0u, ZKIPPD::Options());
}

TEST(ModelCollections, FindExactOrContained) {
  Elements owned;
  PPDXRollDown* group = owned.keep(new PPDXRollDown("G", nullptr, true));
  PPDXControls controls;
  PPDXPopupControl* size = owned.keep(MakePopup("*PageSize", true));
  size->SetParent(group);
  controls.Add(size);

  DisplayOptionsScope scope(0);
  CNTL_TYPE kind = kUnknownControl;
  // A non-exact find matches a keyword that contains the argument, so "*Page" finds "*PageSize".
  // The found control's kind is written back through the out-parameter.
  EXPECT_EQ(size, controls.Find("*Page", kind, false));
  EXPECT_EQ(kPopupControl, kind);
  // An exact find needs the whole keyword, and a null keyword finds nothing.
  EXPECT_EQ(nullptr, controls.Find("*Page", kind, true));
  EXPECT_EQ(nullptr, controls.Find(nullptr, kind, false));
  EXPECT_EQ(size, controls.FindPopup("*PageSize", true));
  // A kind-specific finder looks only in its own kind, so a popup keyword is not found as a
  // boolean.
  EXPECT_EQ(nullptr, controls.FindBoolean("*PageSize", true));
}

// Every kind is walked and found in a list of its own, whatever the display
// options; a float range is only among all controls.
TEST(ModelCollections, EachKindIsWalkedAndFoundInItsOwnList) {
  Elements owned;
  PointerList flags;
  PPDXControl* popup = owned.keep(MakePopup("*Popup", false));
  PPDXControl* boolean = owned.keep(
      new PPDXBooleanControl("*Boolean", nullptr, flags, false, nullptr, nullptr, 0, nullptr, nullptr, 0, false));
  PPDXControl* range = owned.keep(new PPDXRangeControl("*Range", nullptr, flags, nullptr, 0, 0, 9, 1, 0, false));
  PPDXControl* note = owned.keep(MakeNote("*Note", false));
  PPDXControl* special = owned.keep(MakeSpecial("*Special"));
  PPDXControl* real = owned.keep(new PPDXFloatRangeControl("*Real", nullptr, flags, nullptr, 0, 0, 1, 1, 0, false));
  PPDXControls controls;
  for (PPDXControl* c : {popup, boolean, range, note, special, real}) controls.Add(c);

  using Walk = std::function<PPDXControl*()>;
  using Finder = std::function<PPDXControl*(const char*, bool)>;
  const struct {
    PPDXControl* control;
    Walk first, next;
    Finder find;
  } kinds[] = {
      {popup, [&] { return controls.FirstPopupControl(); }, [&] { return controls.NextPopupControl(); },
       [&](const char* k, bool exact) { return controls.FindPopup(k, exact); }},
      {boolean, [&] { return controls.FirstBooleanControl(); }, [&] { return controls.NextBooleanControl(); },
       [&](const char* k, bool exact) { return controls.FindBoolean(k, exact); }},
      {range, [&] { return controls.FirstRangeControl(); }, [&] { return controls.NextRangeControl(); },
       [&](const char* k, bool exact) { return controls.FindRangeControl(k, exact); }},
      {note, [&] { return controls.FirstJobNote(); }, [&] { return controls.NextJobNote(); },
       [&](const char* k, bool exact) { return controls.FindJobNote(k, exact); }},
      {special, [&] { return controls.FirstSpecialOption(); }, [&] { return controls.NextSpecialOption(); },
       [&](const char* k, bool exact) { return controls.FindSpecialOption(k, exact); }},
  };
  // Every control here is hidden or has no parent, so each lookup succeeding shows that the
  // per-kind lists ignore these display options.
  DisplayOptionsScope scope(kDisplayVisibleWithParent);
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.control->Keyword());
    EXPECT_EQ(kind.control, kind.first());
    EXPECT_EQ(nullptr, kind.next());
    EXPECT_EQ(kind.control, kind.find(kind.control->Keyword(), true));
    // Skipping the first two characters ("*Popup" becomes "opup") checks the contained match of
    // the non-exact find.
    EXPECT_EQ(kind.control, kind.find(kind.control->Keyword() + 2, false));
    // An exact find of any other control's keyword fails, *Real included, because the float range
    // has no list of its own.
    for (PPDXControl* other : {popup, boolean, range, note, special, real}) {
      if (other == kind.control) continue;
      EXPECT_EQ(nullptr, kind.find(other->Keyword(), true)) << other->Keyword();
    }
  }
  EXPECT_EQ(6u, controls.Size());
}

TEST(ModelCollections, RebuildSkipsIdsWithoutMarker) {
  Elements owned;
  PPDXControls controls;
  controls.Add(owned.keep(MakePopup("*One", true)));
  controls.Add(owned.keep(MakePopup("*Two", true)));
  controls.Add(owned.keep(MakePopup("*Three", true)));
  Settings store;
  {
    DisplayOptionsScope scope(kDisplayAll);
    // Saving under kDisplayAll writes all three popups. Their ids run from kControlsFirstId in
    // insertion order, so *Two is at kControlsFirstId + 1.
    ASSERT_EQ(noErr, controls.Save(store));
  }
  // Removing *Two's popup marker leaves its other items in the store, but the rebuild below skips
  // that id.
  ASSERT_EQ(noErr, store.Remove(kPopupMarkerTag, kControlsFirstId + 1));

  DisplayOptionsScope scope(kDisplayAll);
  PPDXControls rebuilt(store);
  ASSERT_EQ(2u, rebuilt.Size());
  CNTL_TYPE kind;
  EXPECT_STREQ("*One", rebuilt.First(kind)->Keyword());
  EXPECT_STREQ("*Three", rebuilt.Next(kind)->Keyword());
  std::vector<PPDXControl*> made;
  // The rebuilt controls are new objects made from the store, so the test deletes each one after
  // the walk.
  for (PPDXControl* c = rebuilt.First(kind); c; c = rebuilt.Next(kind)) made.push_back(c);
  for (PPDXControl* c : made) delete c;
}

TEST(ModelCollections, GroupsSaveAndRebuildTheirClass) {
  Elements owned;
  PPDXGroups groups;
  PPDXScrollPane* pane = owned.keep(new PPDXScrollPane("Pane", nullptr, true));
  PPDXRollDown* roll = owned.keep(new PPDXRollDown("Roll", nullptr, false));
  roll->SetParent(pane);
  groups.Add(owned.keep(new PPDXGroup("Plain", nullptr, true)));
  groups.Add(pane);
  groups.Add(roll);
  {
    DisplayOptionsScope scope(0);
    // Under options 0, Plain and Pane have no parent and Roll is hidden, so Count is 0. Empty
    // still looks at all three groups.
    EXPECT_EQ(0, groups.Count());  // neither visible with parent
    EXPECT_FALSE(groups.Empty());
    EXPECT_EQ(pane, groups.Find("Pa", false));
    EXPECT_EQ(nullptr, groups.Find("Pa", true));
  }

  Settings store;
  DisplayOptionsScope scope(kDisplayAll);
  ASSERT_EQ(noErr, groups.Save(store));
  // A roll-down writes only its own marker.
  EXPECT_TRUE(IsSettingsItemNotFound(SettingsItemStatus(store, kGroupMarkerTag, kGroupsFirstId + 2)));

  PPDXGroups rebuilt(store);
  ASSERT_EQ(3u, rebuilt.Size());
  PPDXGroup* g[3];
  g[0] = rebuilt.First();
  g[1] = rebuilt.Next();
  g[2] = rebuilt.Next();
  // Each rebuilt group keeps its saved class, in the saved order.
  EXPECT_FALSE(IsRollDown(g[0]) || IsScrollPane(g[0]));
  EXPECT_TRUE(IsScrollPane(g[1]));
  EXPECT_TRUE(IsRollDown(g[2]));
  EXPECT_FALSE(g[2]->IsVisible());
  // The parent comes back only as a keyword still to be resolved, because the rebuild has no pane
  // object to link it to.
  EXPECT_STREQ("Pane", g[2]->PendingParentKeyword());
  for (PPDXGroup* e : g) delete e;
}

TEST(ModelCollections, PropertyPagesKeepTheirFlags) {
  // Of the three flags, the second and third are the ones the rebuilt page must show as
  // ShowInPrintProp false and ShowInApp true.
  PPDXProperty page("Page", nullptr, true, false, true);
  PPDXProperties pages;
  pages.Add(&page);
  pages.Add(nullptr);
  Settings store;
  ASSERT_EQ(noErr, pages.Save(store));
  PPDXProperties rebuilt(store);
  // The null page added above is neither saved nor rebuilt.
  ASSERT_EQ(1, rebuilt.Count());
  PPDXProperty* back = rebuilt.First();
  EXPECT_STREQ("Page", back->Keyword());
  EXPECT_FALSE(back->ShowInPrintProp());
  EXPECT_TRUE(back->ShowInApp());
  EXPECT_TRUE(IsPropertyPage(back));
  // The rebuilt page is a new object owned by the test, unlike the stack page that was saved.
  delete back;
}

// Each flat accessor takes a null collection as empty: counts give 0, lookups give null, and the
// setter does nothing.
TEST(ModelCollections, FlatAccessorsAcceptNull) {
  CNTL_TYPE kind;
  EXPECT_EQ(0, GetControlCount(nullptr));
  EXPECT_TRUE(GetEmpty(nullptr));
  EXPECT_EQ(nullptr, GetFirst(nullptr, kind));
  EXPECT_TRUE(IsGrouPointerListEmpty(nullptr));
  EXPECT_EQ(0, GroupCount(nullptr));
  EXPECT_EQ(nullptr, GetRollDownControlList(nullptr));
  EXPECT_TRUE(IsPropertyListEmpty(nullptr));
  EXPECT_FALSE(IsRollDown(nullptr));
  SetPropertyScrollDown(nullptr, nullptr);
}

TEST(ModelCollections, DamagedCountsDoNotRunAway) {
  Settings store;
  // Each count claims 0x7FFFFFFF members, but the store holds no member items, so the rebuilds
  // must stop at the missing entries rather than loop.
  ASSERT_EQ(noErr, WriteSettingsSInt32(store, kControlsCountTag, kControlsCountId, 0x7FFFFFFF));
  ASSERT_EQ(noErr, WriteSettingsSInt32(store, kGroupsCountTag, kGroupsCountId, 0x7FFFFFFF));
  ASSERT_EQ(noErr, WriteSettingsSInt32(store, kPropertiesCountTag, kPropertiesCountId, 0x7FFFFFFF));
  DisplayOptionsScope scope(kDisplayAll);
  PPDXControls controls(store);
  EXPECT_EQ(0u, controls.Size());
  PPDXGroups groups(store);
  EXPECT_EQ(0u, groups.Size());
  PPDXProperties pages(store);
  // The page rebuild may still make a few pages, so the test only bounds their number and then
  // deletes them.
  EXPECT_LE(pages.Count(), 3);
  for (PPDXProperty* p = pages.First(); p; p = pages.Next()) delete p;
}
