// The collection of groups, roll-downs and scroll panes. It never owns its
// members.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "PointerList.h"

class Settings;
class PPDXGroup;
class PPDXControls;

enum {
  kGroupsCountTag = 4000,
  kGroupsCountId = 4002,
  kGroupsFirstId = 4001
};

class PPDXGroups {
 public:
  PPDXGroups();
  explicit PPDXGroups(Settings& settings);
  virtual ~PPDXGroups();

  PPDXGroups(const PPDXGroups&) = delete;
  PPDXGroups& operator=(const PPDXGroups&) = delete;

  // Appends a non-null group and counts it.
  void Add(PPDXGroup* group);

  // Walk under the process-wide display options.
  PPDXGroup* First();
  PPDXGroup* Next();

  // First member in list order, without display filter, whose keyword equals
  // (exact) or contains the text.
  PPDXGroup* Find(char const* keyword, bool const& exact);

  // No member that the current display options would show.
  bool Empty();
  // Members that the current display options would show.
  SInt32 Count();
  // Every member, whatever the options.
  UInt32 Size() const;
  // Every member in the order added (not filtered).
  PointerList& AllGroups() { return fGroups; }

  // Recomputes the orphan and hidden counts from the members' state now.
  void Recount();

  OSStatus Save(Settings& settings);

 private:
  PointerList fGroups;
  PointerListItr fItr;
  SInt32 fTotal;
  SInt32 fOrphans;
  SInt32 fHidden;
  SInt32 fBoth;
};

// Flat accessors; null collections give null or 0, and true for emptiness.
PPDXGroup* FirstGroup(PPDXGroups* groups);
PPDXGroup* NextGroup(PPDXGroups* groups);
PPDXGroup* FindGroup(PPDXGroups* groups, char const* keyword, bool const& exact);
bool IsGrouPointerListEmpty(PPDXGroups* groups);
SInt32 GroupCount(PPDXGroups* groups);
PPDXControls* GetRollDownControlList(PPDXGroup* rollDown);
PPDXGroups* GetScrollPaneRollDowns(PPDXGroup* scrollPane);
