// Controls a pane shows in short form, outside their groups. Only popups
// count as shortcuts; the list never owns its controls.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "PointerList.h"

class Settings;
class PPDXControl;
class PPDXControls;
class PPDXPopupControl;

enum {
  kShortcutsTag = ZKI_FOURCC('S', 't', 'C', 't'),
  kShortcutsCountId = 6000,
  kShortcutsFirstId = 6001
};

class PPDXShortcuts {
 public:
  // Copies the list the reader hands over (entries may be null).
  explicit PPDXShortcuts(PointerList& controls);
  PPDXShortcuts(Settings& settings, PPDXControls* controls);
  virtual ~PPDXShortcuts();

  PPDXShortcuts(const PPDXShortcuts&) = delete;
  PPDXShortcuts& operator=(const PPDXShortcuts&) = delete;

  bool Empty() const;
  SInt32 Count() const;

  PPDXPopupControl* First();
  PPDXPopupControl* Next();
  PPDXPopupControl* Find(char const* keyword, bool const& exact);

  PPDXPopupControl* PageSize();
  PPDXPopupControl* InputSlot();
  PPDXPopupControl* Duplex();
  PPDXPopupControl* Orientation();
  PPDXPopupControl* Prismar();
  PPDXPopupControl* MediaSource();

  OSStatus Save(Settings& settings);

 private:
  PointerList fEntries;
  PointerListItr fItr;
};

// Flat accessors; a null list gives null or 0, and true for emptiness.
bool IsShortcutsListEmpty(PPDXShortcuts* shortcuts);
SInt32 GetShortcutCount(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetPrismarShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* FindShortcut(PPDXShortcuts* shortcuts, char const* keyword, bool const& exact);
PPDXPopupControl* FirstShortcut(PPDXShortcuts* shortcuts);
PPDXPopupControl* NextShortcut(PPDXShortcuts* shortcuts);
