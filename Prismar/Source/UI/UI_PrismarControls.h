// The color pane's own option controls: one popup or check box of the
// pane's nib per item of the pane item list (slots 103 to 109 of the
// signature 'Cntl'; popups at the slot id, check boxes at the id + 200).
// Every change is written into the item, and so into the PPD model, at once.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/HIToolboxTypes.h"

class PrismarItem;
class PrismarPaneItemList;

enum : SInt32 {
  kPrismarFirstSlotID = 103,
  kPrismarLastSlotID = 109,
  // The slot id the Settings button takes: no pane option is put there.
  kPrismarSettingsButtonID = 108,
  kPrismarCheckBoxOffset = 200
};
enum : OSType { kPrismarPaneControlSignature = ZKI_FOURCC('C', 'n', 't', 'l') };

class UI_PrismarControls {
 public:
  explicit UI_PrismarControls(PrismarPaneItemList* list);
  ~UI_PrismarControls();

  // Binds the items to the nib window's slot controls, moves the used ones
  // into parent (centred) and adds their bounds to rect.
  void MergeEmbedUI(WindowRef window, ControlRef parent, Rect& rect);
  // Binds the items of list anew to the controls of window and shows their
  // values.
  void RefreshUIControls(WindowRef window, PrismarPaneItemList* list);
  // Remembers the clicked control and its item, for the following command.
  void HandlePrismarControl(ControlRef control);
  // Writes the remembered control's value into its item; 1 when there was
  // one, else 0.
  int ProcessPrismarCommand();
  void DisablePrismarControl(char const* keyword, bool disable);
  void MarkPrismarControl(char const* keyword, bool value);
  bool isValid() const { return mBuilt; }

  // The control bound to a pane item of the keyword, or null.
  ControlRef ControlForKeyword(char const* keyword) const;
  PrismarItem* ItemOfControl(ControlRef control) const;
  PrismarPaneItemList* List() const { return mList; }
  // Lets go of the list and its items (they are about to go).
  void Detach();

  UI_PrismarControls(UI_PrismarControls const&) = delete;
  UI_PrismarControls& operator=(UI_PrismarControls const&) = delete;

 private:
  enum { kSlotCount = kPrismarLastSlotID - kPrismarFirstSlotID + 1 };
  struct Slot {
    PrismarItem* item;
    ControlRef control;
  };
  void bind(WindowRef window, ControlRef parent, Rect* rect);
  // The item's option on the slot's popup (a popup item) or check box (a
  // boolean item): titled, filled and showing its value. False when the
  // item is not of that kind or the control is missing.
  static bool showOnPopup(PrismarItem* item, ControlRef popup);
  static bool showOnCheckBox(PrismarItem* item, ControlRef check);
  // Moves the control into parent (centred in its column) and adds its
  // bounds to rect; nothing without a parent.
  static void place(ControlRef control, ControlRef parent, Rect* rect);
  static ControlRef findControl(WindowRef window, SInt32 id);

  PrismarPaneItemList* mList;  // not owned
  bool mBuilt;
  ControlRef mLastControl;
  PrismarItem* mLastItem;
  Slot mSlots[kSlotCount];
};

// Copies name and appends ": " (the title of a popup); buffer holds 256 bytes.
void PrepForPopup(char const* name, char* buffer);
