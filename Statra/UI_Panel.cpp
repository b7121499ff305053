#include "UI_Panel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CoreFoundation/CoreFoundation.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "ControlUtils.h"
#include "CustomCarbonEvent.h"
#include "HIToolbox/MacWindows.h"
#include "PDEBundle.h"
#include "ProjectPDE.h"
#include "StatraThread.h"
#include "UI_DialogWait.h"
#include "UI_IPAddressPanel.h"
#include "UI_Statra.h"

namespace {

const EventTypeSpec kWindowEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlHit},
};

// The address text of a CFString in the application text encoding.
bool AddressText(CFStringRef address, char* buffer, size_t size) {
  buffer[0] = '\0';
  if (!address) return false;
  return CFStringGetCString(address, buffer, static_cast<CFIndex>(size),
                            static_cast<CFStringEncoding>(GetApplicationTextEncoding()));
}

}  // namespace

UI_Panel::UI_Panel(IBNibRef nib, ControlRef parent, PDEData* data)
    : fAddressPanel(nullptr),
      fData(data),
      fUserPane(nullptr),
      fDrawProc(nullptr),
      fWindow(parent ? GetControlOwner(parent) : nullptr),
      fHandlerProc(nullptr),
      fHandlerRef(nullptr),
      fButtonHandlerRef(nullptr),
      fParent(parent),
      fPlaceholder(nullptr),
      fStartAddress(),
      fPrinterName(nullptr),
      fBuilt(false),
      fLastStatus(noErr),
      fProgressHandler(nullptr),
      fThread(nullptr),
      fStatra(nullptr),
      fEndPending(false),
      fConfigureOwed(false) {
  CFStringRef printer = data ? data->PrinterName() : nullptr;
  if (!printer) return;
  fPrinterName = static_cast<CFStringRef>(CFRetain(printer));
  if (!fWindow || !BuildUI(nib)) return;
  fUserPane = FindControlInWindow(fWindow, kStatraUserPaneSignature, kStatraUserPaneID);
  if (fUserPane) {
    fDrawProc = NewControlUserPaneDrawUPP(&UI_Panel::UserPaneDrawProc);
    SetControlData(fUserPane, 0, kControlUserPaneDrawProcTag, sizeof(fDrawProc), &fDrawProc);
    SetControlReference(fUserPane, reinterpret_cast<SRefCon>(this));
  }
  fStatra = new (std::nothrow) UI_Statra(fWindow, data->HideToner(), data->BinPaperLevel(), data);
  data->SetStatra(fStatra);
}

UI_Panel::~UI_Panel() {
  // A query still running is let go, not waited for: it ends on its own,
  // writing into the records block it shares, and reaches nothing of the
  // panel's (progress handler, window) any more.
  LetQueryGo();
  RemoveHandlers();
  if (fUserPane) {
    ControlUserPaneDrawUPP none = nullptr;
    SetControlData(fUserPane, 0, kControlUserPaneDrawProcTag, sizeof(none), &none);
    SetControlReference(fUserPane, 0);
  }
  if (fDrawProc) DisposeControlUserPaneDrawUPP(fDrawProc);
  fDrawProc = nullptr;
  if (fStatra) {
    if (fData && fData->Statra() == fStatra) fData->SetStatra(nullptr);
    delete fStatra;
    fStatra = nullptr;
  }
  delete fAddressPanel;
  fAddressPanel = nullptr;
  if (fUserPane && ZKIIsValidControl(fUserPane)) DisposeControl(fUserPane);
  fUserPane = nullptr;
  ControlRef arrows = FindControlInWindow(fWindow, kStatraArrowsSignature, kStatraArrowsID);
  // The progress handler's arrows live in {'arro', 1}: they go first.
  delete fProgressHandler;
  fProgressHandler = nullptr;
  if (arrows && ZKIIsValidControl(arrows)) DisposeControl(arrows);
  if (fPrinterName) CFRelease(fPrinterName);
  fPrinterName = nullptr;
}

bool UI_Panel::BuildUI(IBNibRef nib) {
  Rect parentBounds;
  GetControlBounds(fParent, &parentBounds);
  WindowRef nibWindow = nullptr;
  fLastStatus = nib ? CreateWindowFromNib(nib, CFSTR("PDEMain"), &nibWindow) : paramErr;
  if (!nibWindow) return false;
  Rect bounds = parentBounds;
  if (MergeEmbedUI(nibWindow, fParent, bounds) && fPlaceholder) {
    Rect placeholder;
    GetControlBounds(fPlaceholder, &placeholder);
    fAddressPanel = new (std::nothrow) UI_IPAddressPanel(fWindow, fParent, placeholder, fStartAddress, fPrinterName,
                                                         false, true, false);
    if (fAddressPanel && fAddressPanel->getControlRef()) {
      Rect panelBounds;
      GetControlBounds(fAddressPanel->getControlRef(), &panelBounds);
      UnionRect(&bounds, &panelBounds, &bounds);
    }
    SetControlBounds(fParent, &bounds);
  }
  // The placeholder stays in the nib window and goes with it.
  fPlaceholder = nullptr;
  DisposeWindow(nibWindow);
  fBuilt = true;
  return true;
}

bool UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parent, Rect& bounds) {
  if (!nibWindow) return false;
  Rect source, destination;
  GetWindowPortBounds(nibWindow, &source);
  GetControlBounds(parent, &destination);
  Rect controlBounds;
  fPlaceholder = FindControlInWindow(nibWindow, kStatraPlaceholderSignature, kStatraPlaceholderID);
  if (fPlaceholder) {
    AdjustSubControl(source, destination, fPlaceholder);
    GetControlBounds(fPlaceholder, &controlBounds);
    UnionRect(&bounds, &controlBounds, &bounds);
  }
  ControlRef embedded[2] = {FindControlInWindow(nibWindow, kStatraUserPaneSignature, kStatraUserPaneID),
                            FindControlInWindow(nibWindow, kStatraArrowsSignature, kStatraArrowsID)};
  for (ControlRef control : embedded) {
    if (!control) continue;
    AdjustSubControl(source, destination, control);
    EmbedControl(control, parent);
    GetControlBounds(control, &controlBounds);
    UnionRect(&bounds, &controlBounds, &bounds);
  }
  return true;
}

void UI_Panel::UserPaneDrawProc(ControlRef control, SInt16) {
  // Each pane draws its own records (several panes may be open at once).
  UI_Panel* panel = control ? reinterpret_cast<UI_Panel*>(GetControlReference(control)) : nullptr;
  if (panel && panel->fStatra) panel->fStatra->UpdateUI();
}

void UI_Panel::RemoveHandlers() {
  if (fHandlerRef) RemoveEventHandler(fHandlerRef);
  fHandlerRef = nullptr;
  if (fButtonHandlerRef) RemoveEventHandler(fButtonHandlerRef);
  fButtonHandlerRef = nullptr;
  if (fHandlerProc) DisposeEventHandlerUPP(fHandlerProc);
  fHandlerProc = nullptr;
}

void UI_Panel::Show() {
  if (!fWindow) return;
  // A second Show keeps one set of handlers.
  RemoveHandlers();
  fHandlerProc = NewEventHandlerUPP(&UI_Panel::EventHandler);
  InstallEventHandler(GetWindowEventTarget(fWindow), fHandlerProc, 3, kWindowEvents, this, &fHandlerRef);
  ControlRef refresh = FindControlInWindow(fWindow, kStatraRefreshSignature, kStatraRefreshID);
  if (refresh)
    InstallEventHandler(GetControlEventTarget(refresh), fHandlerProc, 3, kWindowEvents, this, &fButtonHandlerRef);
  if (fUserPane) ShowControl(fUserPane);
  if (fData) fData->ResetTesselPrinterList();
  if (!fStatra) return;
  if (!fStatra->IsInitialized()) fStatra->Initialize();
  char address[kStatraAddressSize];
  if (fData && AddressText(fData->GetTesselPrinterAddress(fPrinterName), address, sizeof(address)))
    fStatra->SetServerAddress(address);
  if (fStatra->ServerAddress()[0] != '\0') {
    if (fAddressPanel) fAddressPanel->setIPAddress(fStatra->ServerAddress());
    UpdateStatraUI();
  } else {
    // Asks for the address: the command acts as the configure button.
    PostCommand(kStatraConfigureCommand);
  }
}

void UI_Panel::PostCommand(UInt32 commandID) {
  HICommand command = {};
  command.commandID = commandID;
  CustomCarbonEvent event(command, fWindow, kEventClassCommand, kEventCommandProcess);
  event.send(nullptr, kEventPriorityStandard);
}

void UI_Panel::Hide() {
  if (fUserPane) HideControl(fUserPane);
  RemoveHandlers();
}

OSStatus UI_Panel::ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event) {
  if (!fAddressPanel) return eventNotHandledErr;
  return fAddressPanel->HandleIPAddressPanelEvent(callRef, event);
}

bool UI_Panel::IsStripControlEvent(EventRef event) const {
  if (!fAddressPanel || GetEventClass(event) != kEventClassControl) return false;
  ControlRef control = nullptr;
  ControlID id = {0, 0};
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof(control), nullptr,
                        &control) != noErr ||
      !control || GetControlID(control, &id) != noErr)
    return false;
  return id.signature == kConfigureButtonSignature && id.id == kIPAddressPanelControlID;
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  UI_Panel* panel = static_cast<UI_Panel*>(userData);
  if (!panel) return eventNotHandledErr;
  // The strip's dialog runs the events that wait while it is up: the end of
  // the query at hand is held back until the click is handled. An address
  // confirmed stops that query, and its end never comes; else it comes
  // after the click.
  bool stripControl = panel->IsStripControlEvent(event);
  if (stripControl && panel->fProgressHandler) panel->fProgressHandler->holdBackDone();
  OSStatus status = panel->ProcessIPAddressEvent(callRef, event);
  if (stripControl) {
    // The user has the dialog the alert's OK asked for.
    panel->fConfigureOwed = false;
    if (panel->fAddressPanel && (panel->fAddressPanel->ChangedState() & kIPAddressChanged)) panel->StopQuery();
    if (panel->fProgressHandler) panel->fProgressHandler->letDoneCome();
  }
  if (status != eventNotHandledErr) return status;
  UInt32 eventClass = GetEventClass(event);
  UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command = {};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(command), nullptr,
                          &command) == noErr)
      status = ProcessCommandEvent(command, panel);
  } else if (eventClass == kEventClassControl && kind == kEventControlHit) {
    ControlRef control = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof(control), nullptr,
                          &control) == noErr)
      status = ProcessControlHit(event, control, panel);
  }
  panel->fLastStatus = status;
  return status;
}

OSStatus UI_Panel::ProcessCommandEvent(HICommand const& command, UI_Panel* panel) {
  if (!panel) return eventNotHandledErr;
  switch (command.commandID) {
    case kStatraFetchDoneCommand:
      // Only the end of the running query: the end of a query let go is
      // taken back, and one sent otherwise changes nothing (while the next
      // query runs, whose own end enables the button, or when none runs).
      if (panel->fEndPending && panel->fThread && panel->fStatra && !panel->fStatra->QueryRunning()) {
        panel->fEndPending = false;
        panel->fStatra->UpdateUI();
        panel->fStatra->EnableRefreshButton(true);
        // The address dialog asked for meanwhile comes after this end.
        if (panel->fConfigureOwed) {
          panel->fConfigureOwed = false;
          panel->PostCommand(kStatraConfigureCommand);
        }
      }
      break;
    case kBidiCommand:
      if (panel->fAddressPanel && !panel->fAddressPanel->isBidiMode()) {
        // The worker is let go with its own records: the display is
        // cleared on a fresh block.
        panel->StopQuery();
        if (panel->fStatra) panel->fStatra->Initialize();
      } else {
        panel->UpdateStatraUI();
      }
      break;
    case kIPAddressCommand:
      if (panel->fAddressPanel && panel->fStatra) {
        panel->fAddressPanel->IPAddressHasChanged(nullptr);
        panel->fStatra->SetServerAddress(panel->fAddressPanel->getIPAddress());
        panel->UpdateStatraUI();
        CString address(panel->fStatra->ServerAddress());
        // An address that cannot be stored would be asked for again by the
        // next dialog: the user is told.
        if (panel->fData && !panel->fData->SetTesselPrinterAddress(panel->fPrinterName, &address))
          UI_IPAddressPanel::TellPrinterListNotSaved(panel->fWindow);
      }
      break;
    case kStatraRefreshCommand:
      panel->UpdateStatraUI();
      break;
    case kStatraConfigureCommand:
      // As a press of the address strip's configure button: the address
      // confirmed in the dialog comes back as 'IPcm'. Asked for while the
      // query's end has not been handled (OK in the alert of a query that
      // reached no server, whose end the worker may not even have posted
      // yet), the dialog waits for that end: the query ends with its own
      // 'ZKFe' before the address confirmed starts the next one.
      if (panel->fEndPending)
        panel->fConfigureOwed = true;
      else
        panel->AskForAddress();
      break;
    default:
      break;
  }
  // Others may want to see the command too.
  return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(EventRef, ControlRef control, UI_Panel* panel) {
  ControlID id = {0, 0};
  if (!panel || !control || GetControlID(control, &id) != noErr) return eventNotHandledErr;
  // Only the refresh button: the pane's areas and headers share its id.
  if (id.signature != kStatraRefreshSignature || id.id != kStatraRefreshID) return eventNotHandledErr;
  panel->UpdateStatraUI();
  return noErr;
}

void UI_Panel::StopQuery() {
  // Runs on the event loop (link switched off, new address, refresh): a
  // worker waiting on the server is never waited for.
  if (!fThread) return;
  LetQueryGo();
  if (fStatra) fStatra->RenewRecords();
}

void UI_Panel::LetQueryGo() {
  ZKIThread::letGo(fThread);
  fThread = nullptr;
  // The worker posts nothing more: an end of it still in the queue is taken
  // back, and the dialog waiting for that end comes no more.
  if (fProgressHandler) fProgressHandler->retractDone();
  fEndPending = false;
  fConfigureOwed = false;
}

UInt32 UI_Panel::AskForAddress() {
  if (!fAddressPanel || !fAddressPanel->isValid()) return kDialogResultCancel;
  if (fProgressHandler) fProgressHandler->holdBackDone();
  UInt32 result = fAddressPanel->ShowTwoWayCommuncationsDialog();
  if (result == kDialogResultOK) StopQuery();
  if (fProgressHandler) fProgressHandler->letDoneCome();
  return result;
}

void UI_Panel::UpdateStatraUI() {
  if (!fStatra) return;
  // The running worker is let go with its records; the next one starts on a
  // block of its own.
  StopQuery();
  fStatra->Initialize();
  if (!fProgressHandler) fProgressHandler = new (std::nothrow) StatraProgressHandler(fWindow, nullptr);
  fStatra->SetProgressHandler(fProgressHandler);
  if (fProgressHandler) fProgressHandler->reset();
  fStatra->EnableRefreshButton(false);
  fThread = new (std::nothrow) StatraThread(fStatra->Records(), fStatra->ServerAddress(), fProgressHandler);
  if (!fThread) return;
  fStatra->SetQueryRunning(true);
  fEndPending = true;
  // A worker that could not start writes nothing.
  if (!fThread->isStarted() || fThread->run() != 0) StopQuery();
}
