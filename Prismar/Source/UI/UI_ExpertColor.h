// The expert color dialog: the expert options of the expert item list as
// popups, check boxes and radio groups of the window "PrismarUI" (or
// "PrismarUICTP" for a *Prismar "CTP" printer). Every change goes into the
// PPD model at once; Cancel restores the values saved when the dialog
// opened, Defaults sets the PPD defaults, OK keeps the changes.
#pragma once

#include <functional>
#include <initializer_list>

#include "UI_PrismarDialogBase.h"

class ExpertColorFeatures;
class PPDXPopupControl;
class PrismarItemList;
class UI_CustomRGBDialog;
class UI_PrismarControls;
class ZKIPPD;

enum : OSType {
  kExpertValueSignature = ZKI_FOURCC('P', 'Z', 'S', 'E'),
  kExpertBidiSignature = ZKI_FOURCC('B', 'I', 'D', 'I'),
  kExpertCustomSignature = ZKI_FOURCC('c', 'u', 's', 't'),
  kExpertDeviceLinkRGBSignature = ZKI_FOURCC('d', 'e', 'v', '1'),
  kExpertDeviceLinkCMYKSignature = ZKI_FOURCC('d', 'e', 'v', '2'),
  kExpertProfileChoiceSignature = ZKI_FOURCC('m', 'd', 'p', 'r'),
  kExpertDefaultsSignature = ZKI_FOURCC('d', 'e', 'f', 's'),
  kExpertUpdateSignature = ZKI_FOURCC('u', 'p', 'd', 'a'),
  kExpertLineSignature = ZKI_FOURCC('L', 'i', 'n', 'e'),
  kExpertOKCommand = ZKI_FOURCC('o', 'k', ' ', ' '),
  kExpertCancelCommand = ZKI_FOURCC('n', 'o', 't', '!'),
  kExpertRevertCommand = ZKI_FOURCC('r', 'v', 'r', 't'),
  kExpertUpdateCommand = ZKI_FOURCC('u', 'p', 'd', 'a'),
  kExpertCustomCommand = ZKI_FOURCC('c', 'u', 's', 't'),
  kExpertProfileChoiceCommand = ZKI_FOURCC('m', 'd', 'p', 'r'),
  kExpertSimulationCommand = ZKI_FOURCC('s', 'i', 'm', 'u')
};
enum : SInt32 { kExpertValueOffset = 200, kExpertTitleOffset = 100, kExpertProfileChoiceID = 100 };

class UI_ExpertColor : public UI_PrismarDialogBase {
 public:
  UI_ExpertColor(WindowRef parent, UI_PrismarControls* paneControls);
  ~UI_ExpertColor() override;

  // 0, or an error code of the color pane (6 empty list, 15 a list of
  // another type, 18 the features without a list, 1/7/8 no bundle, nib or
  // window).
  unsigned long setExpertColorFeatures(ExpertColorFeatures* features);
  unsigned long setExpertColorItemsList(PrismarItemList* list);
  // Forgets the list (a new fetch starts).
  void resetExpertColorItemsList();
  void setExpertColorDefaults();
  // 1 when an error was reported (the panel then turns two-way off).
  int handlePrismarError(unsigned long code);
  void showPrismarError(unsigned long code);
  bool isValid() const { return mValid; }
  bool isBidiMode() const { return mBidi; }
  bool featuresSet() const { return mFeaturesSet; }
  PrismarItemList* getExpertColorItemsList() const { return mList; }

  void show() override;
  void updateUIControl(PrismarItem* item, ControlRef control, int value) override;
  void InitializeRadioGroups(PrismarItem* item, ControlRef control) override;
  void onCancel() override;
  void onOK() override;
  void setStandardButtonTitles() override;
  virtual void showmodal();

  // The two-way output-profile choice kept for the process (0 before the
  // first choice).
  static SInt32 savedProfileChoice();
  static void resetProfileChoice();

  void ShowCustomRGBDialog();
  // What the Update button asks for in two-way mode: the server's options
  // fetched again in the background, by the pane, which gives them to this
  // dialog when they come. Without it Update only sets the defaults.
  void setUpdateRequest(std::function<void()> request) { mUpdateRequest = std::move(request); }
  // The value and title controls of the option of keyword index i.
  ControlRef valueControl(int index) const;
  ControlRef titleControl(int index) const;

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* self);
  OSStatus HandleCommand(UInt32 command);

  // The diagram: ('Line', n) user panes drawn as the color flow's lines and
  // arrows.
  static void DrawLineProc(ControlRef control, SInt16 part);
  static void setDrawingPen(bool flow);
  // Draws the visible ('Line', n) panes again.
  void redrawLines();
  void ShowUIArrow(SInt32 n);
  void HideUIArrow(SInt32 n);
  // The bounds of ('Line', n) when the window was built (empty when none).
  Rect lineBounds(SInt32 n) const;

 private:
  unsigned long initializeUI();
  void installWindowHandler();
  void installLineProcs();
  unsigned long InitializeUIFromPPD();
  // Binds the item's value control and titles it (the title control too).
  void bindItemControls(PrismarItem* item);
  void setOptionTitle(ControlRef title, char const* name, bool ofPopup, ControlRef value);
  void resetControls();
  void setWindowTexts();
  void rememberClickedControl(ControlRef control);

  // The output-profile choice ('mdpr', 100).
  void initializeMediaDefinedProfiles(bool onShow);
  void layOutProfileChoice(ControlRef group, ControlRef control, PrismarItem* item);
  void showProfileChoice(ControlRef group, ControlRef control, unsigned long value);
  void showTwoWayProfileChoice(ControlRef group, ControlRef control, PPDXPopupControl* popup,
                               unsigned long value);
  void onProfileChoice();
  PPDXPopupControl* outputProfilePopup() const;

  void onRevert();
  void updateAllControls();
  void checkSpecialOptions();
  PrismarItem* itemOfIndex(int index) const;
  ZKIPPD* model() const;
  void findOptionKeywords();

  // The states set when the dialog opens.
  void setShowStates();
  void showGrayAsBlackControls();
  void swapPaperSimulationControl();
  void applySeparationsLimits();
  bool separationsOn() const;

  // The rules of updateUIControl, one per option.
  void applyRGBSourceRule(char const* option);
  void showRGBSourcePath(bool withSource);
  void applySimulationRule(char const* option);
  void applyRGBSeparationRule(char const* option);
  void applySimulationSpeedRule(char const* option);
  void applyOverprintStyle(PrismarItem* item, int value);
  void applySpotColorsRule(PrismarItem* item, char const* option);
  void applyBlackOverprintRule(PrismarItem* item, char const* option);
  void restrictBlackOverprintControl(bool restrict);

  void CheckForDeviceLink(PrismarItem* item);
  // The label shows the link's name and the controls it replaces are
  // hidden; without a link the label is hidden and they are shown.
  void showDeviceLink(ControlRef label, char const* name, std::initializer_list<int> replaced);

  void refreshValueControl(PrismarItem* item);

  UI_CustomRGBDialog* mCustomRGB;  // owned
  IBNibRef mNib;
  PrismarItemList* mList;  // not owned
  ExpertColorFeatures* mFeatures;  // not owned
  UI_PrismarControls* mPaneControls;  // not owned
  bool mBidi;
  bool mFeaturesSet;
  bool mCustomHidden;
  bool mValid;
  bool mProfileChoiceInUse;
  bool mCustomMoved;
  bool mBlkOvpRestricted;

 public:
  // The option keywords found in the PPD when the list is set (empty when
  // the PPD has neither name).
  enum OptionKeyword {
    kSepOutput,
    kSepSimulation,
    kSpeedQuick,
    kSpeedFullSource,
    kSpeedFullOutput,
    kOvpTextOnly,
    kOvpTextGraphics,
    kOptionKeywordCount
  };
  char const* optionKeyword(OptionKeyword which) const { return mOptionKeywords[which]; }

 private:
  char mOptionKeywords[kOptionKeywordCount][256];
  ControlRef mLastControl;
  PrismarItem* mLastItem;
  enum { kLineCount = 27 };  // ids 1 to 25, 101 and 102
  Rect mLineBounds[kLineCount];
  std::function<void()> mUpdateRequest;
};
