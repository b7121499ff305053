// The custom RGB setup: a modal dialog (window "RGBCustomSetup" of the
// pane's nib) with the gamma and white-point options of the RGB source. It
// edits the expert items directly and keeps their values from the moment it
// opened, so that Cancel can put them back.
#pragma once

#include "UI_PrismarDialogBase.h"

class UI_ExpertColor;

enum : OSType { kCustomRGBSignature = ZKI_FOURCC('R', 'G', 'B', 's') };
enum : SInt32 {
  kCustomRGBGammaTitleID = 101,
  kCustomRGBWhitePointTitleID = 102,
  kCustomRGBGammaValueID = 201,
  kCustomRGBWhitePointValueID = 202
};

class UI_CustomRGBDialog : public UI_PrismarDialogBase {
 public:
  UI_CustomRGBDialog(IBNibRef nib, UI_ExpertColor* expert, WindowRef parent);
  ~UI_CustomRGBDialog() override;

  bool isInitialized() const { return mInitialized; }
  // 1 OK, 0 Cancel.
  UInt16 getResult() const { return mResult; }
  // Saves the values, shows the window and runs its modal loop.
  void show() override;
  void onOK() override;
  void onCancel() override;
  void updateUIControl(PrismarItem*, ControlRef, int) override {}
  void InitializeRadioGroups(PrismarItem*, ControlRef) override {}
  // The controls show the saved values again (the items are untouched).
  void revertUserSettings();
  // The items' defaults become the saved values and are shown.
  void restoreDefaults();

  PrismarItem* gammaItem() const { return mGamma; }
  PrismarItem* whitePointItem() const { return mWhitePoint; }

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* self);

 private:
  void Initialize();
  void showValues();

  IBNibRef mNib;  // the expert dialog's
  UI_ExpertColor* mExpert;  // not owned
  PrismarItem* mGamma;  // not owned
  PrismarItem* mWhitePoint;  // not owned
  bool mInitialized;
  UInt16 mSavedGamma;
  UInt16 mSavedWhitePoint;
  UInt16 mResult;
  ControlRef mLastControl;
  PrismarItem* mLastItem;
};
