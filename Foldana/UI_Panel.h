// The booklet pane's content: one title, edit field and little arrows per
// booklet range option of the data object, a units popup (millimetres or
// inches) and a message text, built from the nib "Foldana" and moved into
// the print dialog's user pane.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "SubControlPlacement.h"
#include "UI_RangeControl.h"

class FoldanaData;

// What the pane object drives.
class UI_Panel_Base {
 public:
  virtual ~UI_Panel_Base() {}
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual OSStatus ResetUI(FoldanaData* data) = 0;
  virtual void CommitUserChanges() = 0;
  virtual void BuildUI(IBNibRef nib) = 0;
};

// Controls of the panel.
enum : OSType {
  kFoldanaContainerSignature = ZKI_FOURCC('F', 'l', 'd', 'n'),
  kFoldanaMessageSignature = ZKI_FOURCC('m', 'e', 's', 'g'),
  kFoldanaUnitsSignature = ZKI_FOURCC('C', 'n', 't', 'l'),
  kPrintDialogSignature = ZKI_FOURCC('p', 'd', 'l', 'g')
};
enum : SInt32 {
  kFoldanaUnitsPopupID = 1020,
  kFoldanaFirstRangeID = 1010,  // 1010 + slot
  kPrintDialogPrintID = 1
};
// The nib's windows: with the booklet margin option, and without it.
#define kFoldanaMarginWindow CFSTR("Foldana")
#define kFoldanaConvUnitsWindow CFSTR("WithConvUnits")

// AdjustSubControl, which moves the nib's container into the print
// dialog's user pane, comes with SubControlPlacement.
class UI_Panel : public UI_Panel_Base, public SubControlPlacement {
 public:
  enum { kBinderCount = 6 };

  UI_Panel(IBNibRef nib, ControlRef parentUserPane, FoldanaData* data, CFBundleRef bundle);
  ~UI_Panel() override;

  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  // The window "Foldana" when the data shows the margin option, else
  // "WithConvUnits"; its content is merged into the parent pane.
  void BuildUI(IBNibRef nib) override;
  void MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& bounds);
  bool InitializeUI();
  void InitializeUnitsMenu(int units);
  void UpdateRangeControlUnits(int units);
  // The binders show the data's options, position by position; a binder
  // without an option is unbound (and hidden). Without data every binder is
  // unbound.
  void ResetUIFromCurrentData();
  OSStatus ResetUI(FoldanaData* data) override;
  // Points the panel at another data object (or none) at once.
  void SetData(FoldanaData* data) { ResetUI(data); }
  // Lets go of the data object, which is about to go.
  void DetachData() { SetData(nullptr); }
  // The data's units from the popup, and every entry still pending in a
  // field (one beyond a limit gives the limit).
  void CommitUserChanges() override;
  void Show() override;
  void Hide() override;

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* userData);
  OSStatus ProcessControlHit(ControlRef control);
  OSStatus ProcessCommandEvent(EventRef event);

  // State.
  bool Built() const { return fBuilt; }
  OSStatus LastStatus() const { return fLastStatus; }
  FoldanaData* Data() const { return fData; }
  UI_RangeControl* MarginBinder() const { return fMarginBinder; }
  UI_RangeControl* Binder(int index) const;
  ControlRef UnitsPopup() const { return fUnitsPopup; }
  ControlRef Container() const { return fContainer; }

 private:
  ControlRef FindControl(OSType signature, SInt32 id) const;
  void DeleteBinders();

  FoldanaData* fData;  // not owned
  WindowRef fWindow;
  EventHandlerUPP fHandlerUPP;
  EventHandlerRef fWindowHandler;
  ControlRef fParentUserPane;
  ControlRef fUnitsPopup;
  UI_RangeControl* fMarginBinder;  // the same object as binder 0 when the margin is shown
  UI_RangeControl* fBinders[kBinderCount];
  bool fBuilt;
  CFBundleRef fBundle;
  OSStatus fLastStatus;
  OSType fContainerSignature;
  ControlRef fContainer;
  EventHandlerRef fPopupHandler;
};
