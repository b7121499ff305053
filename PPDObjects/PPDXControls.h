// The typed collection of job options: every control of a model, or the
// controls of one roll-down. The collection never owns its controls.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "PointerList.h"
#include "PPDXControl.h"

class Settings;
class PPDXBooleanControl;
class PPDXPopupControl;
class PPDXRangeControl;
class PPDXJobNote;
class PPDXSpecialOption;

// Counts of one kind of control: all of them, those without parent, those
// not visible, and those both without parent and not visible.
struct CountArray {
  CountArray();
  void Clear();
  SInt32 total;
  SInt32 orphans;
  SInt32 hidden;
  SInt32 both;
};

// Settings keys of the collection: the number of controls, and the first id
// handed to the members.
enum {
  kControlsCountTag = 5000,
  kControlsCountId = 5002,
  kControlsFirstId = 5001
};

class PPDXControls {
 public:
  PPDXControls();
  explicit PPDXControls(Settings& settings);
  virtual ~PPDXControls();

  PPDXControls(const PPDXControls&) = delete;
  PPDXControls& operator=(const PPDXControls&) = delete;

  // Appends a non-null control to the list of all controls and to the list of
  // its kind, and counts it.
  void Add(PPDXControl* control);

  // Counts under the process-wide display options.
  SInt32 PopupCount();
  SInt32 BooleanCount();
  SInt32 RangeCount();
  SInt32 JobNoteCount();
  SInt32 SpecialOptionsCount();
  SInt32 ControlCount();
  bool NoPopups();
  bool NoBooleanControls();
  bool NoRangeControls();
  bool NoJobNotes();
  bool NoSpecialOptions();
  bool Empty();
  static SInt32 Count(CountArray const& counts);

  // Number of controls in the list of all controls, whatever the options.
  UInt32 Size() const;
  // The list of all controls in the order added (not filtered).
  PointerList& AllControls() { return fAll; }

  // Recomputes every count from the parents and visibility the controls
  // have now (after a rebuilt model has relinked its tree).
  void Recount();

  // Walk over all controls under the display options.
  PPDXControl* First(CNTL_TYPE& kind);
  PPDXControl* Next(CNTL_TYPE& kind);

  // Walks over one kind, without display filter.
  PPDXPopupControl* FirstPopupControl();
  PPDXPopupControl* NextPopupControl();
  PPDXBooleanControl* FirstBooleanControl();
  PPDXBooleanControl* NextBooleanControl();
  PPDXRangeControl* FirstRangeControl();
  PPDXRangeControl* NextRangeControl();
  PPDXJobNote* FirstJobNote();
  PPDXJobNote* NextJobNote();
  PPDXSpecialOption* FirstSpecialOption();
  PPDXSpecialOption* NextSpecialOption();

  // Keyword equal (exact) or containing the text (not exact).
  PPDXControl* Find(char const* keyword, CNTL_TYPE& kind, bool const& exact);
  PPDXPopupControl* FindPopup(char const* keyword, bool const& exact);
  PPDXBooleanControl* FindBoolean(char const* keyword, bool const& exact);
  PPDXRangeControl* FindRangeControl(char const* keyword, bool const& exact);
  PPDXJobNote* FindJobNote(char const* keyword, bool const& exact);
  PPDXSpecialOption* FindSpecialOption(char const* keyword, bool const& exact);

  OSStatus Save(Settings& settings);
  OSStatus Restore(Settings& settings);

 private:
  // The controls of one kind in the order added, the cursor of their walk
  // (at the end until one starts) and their counts.
  struct KindList {
    KindList() : itr(list.End()) {}
    PointerList list;
    PointerListItr itr;
    CountArray counts;
  };

  static bool Matches(PPDXControl* control, char const* keyword, bool exact);
  // Moves the cursor of all controls on to the first control from it that
  // the display options show; that control with its kind, or null at the end.
  PPDXControl* ShownFromCursor(CNTL_TYPE& kind);
  void CountInto(PPDXControl* control, CountArray& counts);
  // The list of the controls of class T (one of the five kinds).
  template <typename T>
  KindList& ListOf();
  // The list a control goes into, told by its class; null for a class that
  // is listed only among all controls (the float range).
  KindList* ListFor(PPDXControl* control);
  // The walk and the search over the controls of class T, without display
  // filter; they move that kind's cursor.
  template <typename T>
  T* FirstOf();
  template <typename T>
  T* NextOf();
  template <typename T>
  T* FindOf(char const* keyword, bool exact);

  PointerList fAll;
  PointerListItr fAllItr;
  KindList fPopups;
  KindList fBooleans;
  KindList fRanges;
  KindList fJobNotes;
  KindList fSpecials;
};

// Flat accessors; a null collection gives 0 or null, and true for the
// emptiness queries.
SInt32 GetControlCount(PPDXControls* controls);
SInt32 GetPopupCount(PPDXControls* controls);
SInt32 GetBooleanCount(PPDXControls* controls);
SInt32 GetRangeCount(PPDXControls* controls);
SInt32 GetJobnoteCount(PPDXControls* controls);
PPDXControl* Find(PPDXControls* controls, char const* keyword, CNTL_TYPE& kind, bool const& exact);
PPDXControl* GetFirst(PPDXControls* controls, CNTL_TYPE& kind);
PPDXControl* GetNext(PPDXControls* controls, CNTL_TYPE& kind);
PPDXPopupControl* GetFirstPopupControl(PPDXControls* controls);
PPDXPopupControl* GetNextPopupControl(PPDXControls* controls);
PPDXPopupControl* GetFindPopup(PPDXControls* controls, char const* keyword, bool const& exact);
PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* controls);
PPDXBooleanControl* GetNextBooleanControl(PPDXControls* controls);
PPDXBooleanControl* GetFindBoolean(PPDXControls* controls, char const* keyword, bool const& exact);
PPDXRangeControl* GetFirstRangeControl(PPDXControls* controls);
PPDXRangeControl* GetNextRangeControl(PPDXControls* controls);
PPDXRangeControl* GetFindRangeControl(PPDXControls* controls, char const* keyword, bool const& exact);
PPDXJobNote* GetFirstJobNote(PPDXControls* controls);
PPDXJobNote* GetNextJobNote(PPDXControls* controls);
PPDXJobNote* GetFindJobNote(PPDXControls* controls, char const* keyword, bool const& exact);
bool GetEmpty(PPDXControls* controls);
bool GetNoPopups(PPDXControls* controls);
bool GetNoBooleanControls(PPDXControls* controls);
bool GetNoRangeControls(PPDXControls* controls);
bool GetNoJobNotes(PPDXControls* controls);
