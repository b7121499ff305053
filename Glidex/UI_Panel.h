// The image-shift panel: four offset fields with little arrows, a picture of
// the front and of the back page with four direction buttons around each, a
// units radio group, align and enable check boxes, range labels and a
// "Defaults" button. It is built from the "Glidex" window of the plug-in's
// nib and moved into the print dialog's user pane. It keeps every entry
// inside the limits of its data object, converts the shown values when the
// units change, mirrors front and back while aligned, and writes the
// controls back into the data object on commit.
#pragma once

#include "Carbon/Carbon.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolbox.h"
#include "SubControlPlacement.h"

class GlidexData;

// Signature and ids of the panel's controls.
enum : SInt32 {
  kGlidexControlSignature = ZKI_FOURCC('G', 'l', 'd', 'x'),
  kGlidexAlignCheckBoxID = 4201,
  kGlidexUnitsRadioGroupID = 4202,
  kGlidexFrontXFieldID = 4203,
  kGlidexFrontYFieldID = 4204,
  kGlidexBackXFieldID = 4205,
  kGlidexBackYFieldID = 4206,
  kGlidexFrontXArrowsID = 4207,
  kGlidexFrontYArrowsID = 4208,
  kGlidexBackXArrowsID = 4209,
  kGlidexBackYArrowsID = 4210,
  kGlidexFrontPictureID = 4211,
  kGlidexBackPictureID = 4212,
  kGlidexFrontUpID = 4213,  // front up, down, left, right: 4213-4216
  kGlidexBackUpID = 4217,   // back up, down, left, right: 4217-4220
  kGlidexFrontLabelID = 4221,
  kGlidexBackLabelID = 4222,
  kGlidexDefaultsButtonID = 4223,
  kGlidexUnitsTextID = 4224,
  kGlidexEnableCheckBoxID = 4225,
  kGlidexFrontMinLabelID = 4226,  // front minimum, front maximum, back minimum, back maximum
  kGlidexFirstControlID = 4201,
  kGlidexLastControlID = 4229
};

// Sides and directions of an offset step.
enum : int { kGlidexSideFront = 1, kGlidexSideBack = 2 };
enum : int { kGlidexStepUp = 1, kGlidexStepDown = 2, kGlidexStepLeft = 3, kGlidexStepRight = 4 };

// Graphics mode of the page pictures: straight alpha.
enum : SInt32 { kGlidexStraightAlphaMode = 256 };

// AdjustSubControl, which moves each control of the nib window into the
// print dialog's user pane, comes with SubControlPlacement.
class UI_Panel : public SubControlPlacement {
 public:
  UI_Panel(IBNibRef nib, ControlRef parentUserPane, GlidexData* data, CFBundleRef bundle);
  virtual ~UI_Panel();

  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  // Building.
  bool BuildUI(IBNibRef nib);
  bool MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& unionBounds);
  void CacheOneControl(ControlRef control);
  void LocalizeRadioGroup(ControlRef radioGroup);

  // The pane cycle.
  void Show();
  void Hide();
  // Points the panel at a new data object (or none) and refills it.
  OSStatus ResetUI(GlidexData* data);
  // Points the panel at a data object (or none) without touching the
  // controls. Without a data object the panel does nothing.
  void SetData(GlidexData* data);
  // Lets go of the data object, which is about to go.
  void DetachData() { SetData(nullptr); }
  void ResetUIFromCurrentData();
  void SetInitialValues();
  void CommitUserChanges();
  void SetIconsSEFOrLEF(bool portrait);

  // Editing.
  bool MoveOffset(int side, int direction);
  bool ClampControlWithinLimits(double* store, ControlRef field, int index);
  // Shows in the offset field the value the job takes from its text, as
  // the summary shows it, and keeps that value in the data's slots.
  void ShowOffsetTaken(int index);
  bool ValidateUISettings(long hitControlID);
  void SetTextDoubleValue(double* store, ControlRef field, double value);
  void MultiplyTextField(double* store, ControlRef field, double multiplier, double divisor);
  void ConvertOffsetDisplays(int fromUnits, int toUnits);
  void DoInitialAlignment();
  void SetOffsetsToDefaults();

  // Events and control procedures.
  // The window's handler; ControlEventHandler is the one of the controls
  // that carry a handler of their own.
  static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  static OSStatus ControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  OSStatus ProcessControlHit(ControlRef control, ControlPartCode part);
  OSStatus ProcessControlClick(ControlRef control, EventHandlerCallRef callRef, EventRef event);
  OSStatus ProcessControlLoseFocus(ControlRef control);
  // Takes an offset field's entry as leaving the field does: checked against
  // its limits (beyond one, the alert and the field showing the limit), shown
  // as taken, and followed by the other side's field while aligned. False
  // when the entry was refused.
  bool TakeOffsetField(ControlRef control);
  OSStatus DoPaste(ControlRef field);
  static ControlKeyFilterResult NumericKeyFilterProcPtr(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                        EventModifiers* modifiers);
  static void ArrowActionProcPtr(ControlRef control, ControlPartCode part);
  static void TimerMouseDownAction(EventLoopTimerRef timer, void* userData);

  // Drawing.
  void DrawTiffImages();
  void ShowOnePageIcon(CFStringRef name, ControlRef picture);
  void ArrangeArrows();

  // Enabling.
  void EnableFrontPageControls();
  void DisableFrontPageControls();
  void EnableBackPageControls();
  void DisableBackPageControls();
  void EnableAlignUnitsDefaults();
  void DisableAlignUnitsDefaults();

  void ShowOutOfRangeErr();

  // State, for the tests.
  bool Built() const { return fBuilt; }
  GlidexData* Data() const { return fData; }
  WindowRef Window() const { return fWindow; }
  ControlRef ControlWithID(SInt32 id) const;
  bool HandlersInstalled() const { return fWindowHandler != nullptr; }
  bool Portrait() const { return fPortrait; }
  OSStatus LastStatus() const { return fLastStatus; }

 private:
  struct StepTimer;

  // Offset index of one of the four offset fields, or -1.
  int OffsetIndexOf(ControlRef control) const;
  // The control the panel knows a hit by: the control itself, or the units
  // radio group for one of its buttons.
  ControlRef PanelControlOf(ControlRef control) const;
  // The value behind an offset: its slot, or the field's number while the
  // slot holds no entry yet.
  double SlotValue(int index);
  bool Aligned() const;
  bool HasOwnHandler(ControlRef control) const;
  static OSStatus Dispatch(UI_Panel* panel, EventHandlerCallRef callRef, EventRef event, bool fromWindow);
  void InstallHandlers();
  void RemoveHandlers();
  // The field's text (a new reference) or null.
  CFStringRef CopyText(ControlRef control) const;
  void SetText(ControlRef control, CFStringRef text);
  void SetTextC(ControlRef control, char const* text);
  void StopTimer();

  GlidexData* fData;  // not owned
  WindowRef fWindow;
  EventHandlerUPP fEventHandlerUPP;
  ControlActionUPP fActionUPP;
  EventHandlerRef fWindowHandler;
  ControlKeyFilterUPP fKeyFilterUPP;
  ControlRef fParentUserPane;
  ControlRef fEnableCheckBox;
  ControlRef fAlignCheckBox;
  ControlRef fUnitsRadioGroup;
  ControlRef fOffsetField[4];
  ControlRef fLittleArrows[4];
  ControlRef fDirectionButton[8];
  ControlRef fPicture[2];
  ControlRef fFrontLabel;
  ControlRef fBackLabel;
  ControlRef fRangeLabel[4];
  ControlRef fDefaultsButton;
  ControlRef fUnitsText;
  ControlRef fDefaultButton;
  ControlRef fPasteTarget;
  bool fPortrait;
  bool fBuilt;
  CFBundleRef fBundle;
  OSStatus fLastStatus;
  // Handlers installed on controls by Show, removed by Hide.
  EventHandlerRef fControlHandler[8];
  bool fKeyFiltersInstalled;
  StepTimer* fTimer;
};
