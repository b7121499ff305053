/*
 * Builds the booklet pane's controls and keeps them in step with a FoldanaData object. BuildUI
 * picks one of two nib windows, depending on whether the data has a margin option. It moves that
 * window's container into the dialog's user pane and disposes the window. InitializeUI then binds
 * one UI_RangeControl per data slot and sets up the units popup, whose values 1 and 2 are the
 * data's unit codes. A hit on the print button commits the fields and the popup into the data, and
 * ResetUI rebinds by position after the data changes.
 */
#include "UI_Panel.h"

#include <cstring>

#include "ControlUtils.h"
#include "CoreFoundation/CFString.h"
#include "FoldanaData.h"
#include "Graphics/QuickDraw.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "PDEBundle.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "ZKIPPD.h"

namespace {

// Units proposed by the default of the PPD's units option: "MM" gives
// millimetres, "Inches" inches, anything else (or no option) millimetres.
int DefaultUnits(ZKIPPD* model) {
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  PPDXPopupControl* unit = controls ? controls->FindPopup(gFoldanaKeywords[kFoldanaUnitKeyword], true) : nullptr;
  char const* keyword = unit ? unit->GetDefaultKeyword() : nullptr;
  if (keyword && strcmp(keyword, "Inches") == 0) return kFoldanaUnitsInches;
  return kFoldanaUnitsMillimetres;
}

ConversionUnitType ShownUnit(int units) {
  // Any code but millimetres maps to inches; the data never holds points, since setUnitsIndex
  // refuses 3.
  return units == kFoldanaUnitsMillimetres ? kConversionMillimetres : kConversionInches;
}

}  // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef parentUserPane, FoldanaData* data, CFBundleRef bundle)
    : fData(data),
      fWindow(parentUserPane ? GetControlOwner(parentUserPane) : nullptr),
      fHandlerUPP(nullptr),
      fWindowHandler(nullptr),
      fParentUserPane(parentUserPane),
      fUnitsPopup(nullptr),
      fMarginBinder(nullptr),
      fBinders(),
      fBuilt(false),
      fBundle(bundle),
      fLastStatus(noErr),
      fContainerSignature(kFoldanaContainerSignature),
      fContainer(nullptr),
      fPopupHandler(nullptr) {
  fHandlerUPP = NewEventHandlerUPP(EventHandler);
  BuildUI(nib);
}

UI_Panel::~UI_Panel() {
  // Binders go first, while the window they remove handlers from may still be alive.
  DeleteBinders();
  // A window that is already gone took its handlers with it, so removal is tried only on a valid
  // window.
  bool windowAlive = fWindow && ZKIIsValidWindow(fWindow);
  if (windowAlive && fWindowHandler) RemoveEventHandler(fWindowHandler);
  if (windowAlive && fPopupHandler && ZKIIsValidControl(fUnitsPopup)) RemoveEventHandler(fPopupHandler);
  fWindowHandler = fPopupHandler = nullptr;
  if (fHandlerUPP) DisposeEventHandlerUPP(fHandlerUPP);
  fHandlerUPP = nullptr;
}

void UI_Panel::DeleteBinders() {
  // The margin binder is also binder 0; clearing that slot first keeps the loop from deleting the
  // same object twice.
  if (fMarginBinder && fMarginBinder == fBinders[0]) fBinders[0] = nullptr;
  delete fMarginBinder;
  fMarginBinder = nullptr;
  for (UI_RangeControl*& binder : fBinders) {
    delete binder;
    binder = nullptr;
  }
}

UI_RangeControl* UI_Panel::Binder(int index) const {
  return (index >= 0 && index < kBinderCount) ? fBinders[index] : nullptr;
}

ControlRef UI_Panel::FindControl(OSType signature, SInt32 id) const {
  return FindControlInside(fContainer, signature, id);
}

void UI_Panel::BuildUI(IBNibRef nib) {
  CFStringRef name = (fData && fData->MarginControl()) ? kFoldanaMarginWindow : kFoldanaConvUnitsWindow;
  WindowRef nibWindow = nullptr;
  fLastStatus = CreateWindowFromNib(nib, name, &nibWindow);
  if (fLastStatus != noErr || !nibWindow) {
    // A success with no window is turned into memFullErr, so Built stays false and LastStatus
    // reports a failure.
    if (fLastStatus == noErr) fLastStatus = memFullErr;
    return;
  }
  Rect bounds = {0, 0, 0, 0};
  MergeEmbedUI(nibWindow, fParentUserPane, bounds);
  // The nib window goes whether or not merging worked; on success its container already lives in
  // the parent pane.
  DisposeWindow(nibWindow);
  if (fLastStatus == noErr) fBuilt = InitializeUI();
}

void UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& bounds) {
  ControlRef root = nullptr;
  OSStatus status = GetRootControl(nibWindow, &root);
  if (status != noErr || !root) {
    fLastStatus = status != noErr ? status : errNoRootControl;
    return;
  }
  ControlRef container = FindControlInWindow(nibWindow, fContainerSignature, 0);
  if (!container) return;

  Rect source = {0, 0, 0, 0};
  GetWindowPortBounds(nibWindow, &source);
  Rect destination = {0, 0, 0, 0};
  GetControlBounds(parentUserPane, &destination);
  bounds = destination;
  // Maps the container from the nib window's bounds to the pane's bounds before embedding it.
  fLastStatus = AdjustSubControl(source, destination, container);
  if (fLastStatus == noErr) fLastStatus = EmbedControl(container, parentUserPane);
  Rect placed = {0, 0, 0, 0};
  GetControlBounds(container, &placed);
  // The pane grows to the union of its bounds and the container's placed bounds. That size is
  // applied below only if every step returned noErr.
  UnionRect(&bounds, &placed, &bounds);
  SetControlVisibility(container, true, true);
  fContainer = container;
  if (fLastStatus == noErr) SetControlBounds(parentUserPane, &bounds);
}

bool UI_Panel::InitializeUI() {
  if (ControlRef message = FindControl(kFoldanaMessageSignature, 0)) {
    CFStringRef text = PDEBundle::GetLocalizedCFString(CFSTR("ENABLE BOOKLET"), fBundle);
    if (text) {
      ControlUtils::SetControlTitle(message, text);
      CFRelease(text);
    }
  }

  // The binders follow the data object's choice of options (the margin
  // option alone, or the flagged ones), so that rebinding by position after
  // a sync always gives each binder the option of its own slot.
  DeleteBinders();
  if (!fData) return false;
  if (fData->MarginControl()) {
    // IDs start at 1010, so the margin binder uses 1010 and the flagged options use 1010 to 1015.
    // Every binder starts in millimetres and is switched below.
    fMarginBinder = new UI_RangeControl(fWindow, kFoldanaFirstRangeID, fData->MarginControl(), nullptr,
                                        kConversionMillimetres, fContainer);
    fBinders[0] = fMarginBinder;
  } else {
    for (int i = 0; i < kBinderCount && fData->Slot(i); ++i)
      fBinders[i] = new UI_RangeControl(fWindow, kFoldanaFirstRangeID + i, fData->Slot(i), nullptr,
                                        kConversionMillimetres, fContainer);
  }
  if (!fBinders[0]) return false;
  // One binder whose controls were not found fails the whole panel.
  for (UI_RangeControl* binder : fBinders)
    if (binder && !binder->Valid()) return false;

  // The first call finds the popup and fills its menu. Once the units are decided (restored units
  // win, else the PPD's proposal), the second call refills the menu and selects them.
  InitializeUnitsMenu(fData->Units());
  int units = fData->UnitsRestored() ? fData->Units() : DefaultUnits(fData->Model());
  fData->setUnitsIndex(units);
  InitializeUnitsMenu(fData->Units());
  // Switches the binders from the millimetres they were made with to the decided units.
  UpdateRangeControlUnits(fData->Units());
  return true;
}

void UI_Panel::InitializeUnitsMenu(int units) {
  // Looked up again on each call, so a panel without the popup keeps fUnitsPopup null and skips
  // every popup step.
  fUnitsPopup = FindControl(kFoldanaUnitsSignature, kFoldanaUnitsPopupID);
  if (!fUnitsPopup) return;
  MenuRef menu = GetControlPopupMenuHandle(fUnitsPopup);
  if (menu) {
    // Emptied last to first, then filled anew.
    for (UInt16 n = CountMenuItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
    for (CFStringRef key : {CFSTR("MM"), CFSTR("Inches")}) {
      CFStringRef text = PDEBundle::GetLocalizedCFString(key, fBundle);
      AppendMenuItemTextWithCFString(menu, text ? text : key, 0, 0, nullptr);
      if (text) CFRelease(text);
    }
  }
  SetControl32BitMinimum(fUnitsPopup, 1);
  SetControl32BitMaximum(fUnitsPopup, 2);
  SetControl32BitValue(fUnitsPopup, units == kFoldanaUnitsMillimetres ? 1 : 2);
}

void UI_Panel::UpdateRangeControlUnits(int units) {
  ConversionUnitType shown = ShownUnit(units);
  // The margin binder is binder 0 as well; the second call on it does nothing, since
  // SetConversionUnit returns when the unit is unchanged.
  if (fMarginBinder) fMarginBinder->SetConversionUnit(shown);
  for (UI_RangeControl* binder : fBinders)
    if (binder) binder->SetConversionUnit(shown);
}

void UI_Panel::ResetUIFromCurrentData() {
  if (!fData) {
    for (UI_RangeControl* binder : fBinders)
      if (binder) binder->ResetControl(nullptr, kConversionMillimetres);
    return;
  }
  if (fUnitsPopup) SetControl32BitValue(fUnitsPopup, fData->Units() == kFoldanaUnitsMillimetres ? 1 : 2);
  // Slot i of the data goes to binder i; past the data's last option the slot is null and the
  // binder hides.
  for (int i = 0; i < kBinderCount; ++i)
    if (fBinders[i]) fBinders[i]->ResetControl(fData->Slot(i), kConversionMillimetres);
  // Rebound binders show values in their old shown unit, so the data's units are applied
  // afterwards.
  UpdateRangeControlUnits(fData->Units());
}

OSStatus UI_Panel::ResetUI(FoldanaData* data) {
  fData = data;
  ResetUIFromCurrentData();
  return noErr;
}

void UI_Panel::CommitUserChanges() {
  if (!fData) return;
  bool anyBinder = false;
  for (UI_RangeControl* binder : fBinders) {
    if (!binder) continue;
    anyBinder = true;
    binder->CommitForSync();
  }
  // The popup's item number is the units code, so it goes to the data as it is; without any binder
  // the units are left alone.
  if (anyBinder && fUnitsPopup) fData->setUnitsIndex(GetControl32BitValue(fUnitsPopup));
}

void UI_Panel::Show() {
  // Returns when already shown, so repeated calls install only one window handler.
  if (fWindowHandler || !fWindow || !fHandlerUPP) return;
  static const EventTypeSpec events[] = {{kEventClassControl, kEventControlHit},
                                         {kEventClassCommand, kEventCommandProcess}};
  InstallEventHandler(GetWindowEventTarget(fWindow), fHandlerUPP, GetEventTypeCount(events), events, this,
                      &fWindowHandler);
  // The popup's own handler is installed once and stays.
  if (fUnitsPopup && !fPopupHandler)
    InstallEventHandler(GetControlEventTarget(fUnitsPopup), fHandlerUPP, GetEventTypeCount(events), events, this,
                        &fPopupHandler);
}

void UI_Panel::Hide() {
  if (fWindowHandler && fWindow && ZKIIsValidWindow(fWindow)) RemoveEventHandler(fWindowHandler);
  fWindowHandler = nullptr;
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  UI_Panel* panel = static_cast<UI_Panel*>(userData);
  // A hidden panel has no window handler, so the popup handler, which stays installed, does
  // nothing then.
  if (!panel || !panel->fWindowHandler) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return panel->ProcessControlHit(control);
  }
  if (GetEventClass(event) == kEventClassCommand) return panel->ProcessCommandEvent(event);
  return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control) {
  ControlID id = {0, 0};
  if (!control || GetControlID(control, &id) != noErr) return eventNotHandledErr;
  // A hit on the dialog's print button commits the pane's entries and units into the data.
  if (id.signature == kPrintDialogSignature && id.id == kPrintDialogPrintID) {
    CommitUserChanges();
  } else if (control == fUnitsPopup && fData) {
    int units = GetControl32BitValue(fUnitsPopup);
    int previous = fData->Units();
    fData->setUnitsIndex(units);
    // A popup hit may reach both the popup handler and the window handler; the second finds the
    // units unchanged and does nothing.
    if (fData->Units() != previous) UpdateRangeControlUnits(fData->Units());
  }
  // Hits are never claimed, so the dialog and other handlers still see them.
  return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessCommandEvent(EventRef) { return eventNotHandledErr; }
