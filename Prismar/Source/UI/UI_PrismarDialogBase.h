// The common base of the expert color dialog and the custom RGB dialog: a
// window of the pane's nib whose controls are bound to color items (the
// item is the control's reference constant) and write into the PPD model
// through them at once.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/HIToolboxTypes.h"

class PrismarItem;

class UI_PrismarDialogBase {
 public:
  explicit UI_PrismarDialogBase(WindowRef parent);
  // Disposes of the window.
  virtual ~UI_PrismarDialogBase();

  // One menu item per option display name; maximum = count; value = the
  // item's value.
  virtual void fillPopup(PrismarItem* item, ControlRef control);
  virtual void setCheckbox(PrismarItem* item, ControlRef control, int value);
  virtual void fillRadioGroup(PrismarItem* item, ControlRef control);
  virtual void setPPDFromCheckBox(ControlRef control, PrismarItem* item);
  virtual void setPPDFromPopup(PrismarItem* item, long value);
  virtual void setPPDFromRadioGroup(ControlRef control, PrismarItem* item);
  // The option whose keyword equals the text (any case) becomes the item's
  // value; false when there is none.
  virtual bool setByValueKeyword(PrismarItem* item, char const* keyword);
  virtual void show();
  virtual void hide();
  virtual void removeEventHandler();
  virtual void updateUIControl(PrismarItem* item, ControlRef control, int value) = 0;
  virtual void InitializeRadioGroups(PrismarItem* item, ControlRef control) = 0;
  virtual void onCancel();
  virtual void onOK();
  virtual void setStandardButtonTitles();

  // Writes the control's value into its item by the control's kind, then
  // updates the dependent controls.
  void setPPDFromControl(ControlRef control, PrismarItem* item, long value);
  static bool checkForBooleanValue(char const* keyword, bool on);
  bool setPPDControlOnOff(PrismarItem* item, bool on);
  // The n-th (from 1) option keyword of the item copied into buffer (256
  // bytes); its length, 0 when there is none.
  static int getIndKeyword(PrismarItem* item, char* buffer, int n);
  ControlRef getControlByID(OSType signature, SInt32 id) const;
  static PrismarItem* ItemOfControl(ControlRef control);

  WindowRef getWindow() const { return mWindow; }
  WindowRef getParent() const { return mParent; }
  bool isChanged() const { return mChanged; }
  void setChanged(bool changed) { mChanged = changed; }
  bool isModal() const { return mModal; }

  UI_PrismarDialogBase(UI_PrismarDialogBase const&) = delete;
  UI_PrismarDialogBase& operator=(UI_PrismarDialogBase const&) = delete;

 protected:
  // Installs handler on the window for the given events.
  OSStatus installHandler(EventHandlerProcPtr handler, UInt32 count, EventTypeSpec const* events);
  // Runs the window's modal loop (shown as a sheet over the parent when it
  // is one).
  void runModal();
  void endModal();
  void disposeWindow();

  EventHandlerRef mHandler;
  EventHandlerUPP mHandlerProc;
  WindowRef mWindow;
  WindowRef mParent;
  bool mChanged;
  bool mModal;
};
