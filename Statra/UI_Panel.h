// The printer-information pane's panel: the controls of the nib window
// "PDEMain" placed into the print dialog's user pane, the server-address
// panel, the drawing object UI_Statra, and the event flow that starts the
// status query on a worker and redraws the pane when it is done.
#pragma once

#include "CString.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "SubControlPlacement.h"

class UI_IPAddressPanel;
class PDEData;
class UI_Statra;
class StatraProgressHandler;
class StatraThread;

enum : UInt32 {
  kStatraConfigureCommand = ZKI_FOURCC('c', 'o', 'n', 'f'),
  kStatraRefreshCommand = ZKI_FOURCC('c', 'U', 'p', 'd')
};

class UI_Panel : public SubControlPlacement {
 public:
  UI_Panel(IBNibRef nib, ControlRef parent, PDEData* data);
  virtual ~UI_Panel();
  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  bool BuildUI(IBNibRef nib);
  bool MergeEmbedUI(WindowRef nibWindow, ControlRef parent, Rect& bounds);
  void Show();
  void Hide();
  void CommitUserChanges() {}
  OSStatus SyncUI() { return noErr; }
  OSStatus ValidateUISettings(char*) { return noErr; }
  OSStatus ResetUI(PDEData* data) {
    fData = data;
    return noErr;
  }

  static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* panel);
  static OSStatus ProcessCommandEvent(HICommand const& command, UI_Panel* panel);
  static OSStatus ProcessControlHit(EventRef event, ControlRef control, UI_Panel* panel);
  OSStatus ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event);
  // Starts a new status query (the running one is stopped first).
  void UpdateStatraUI();
  // Ends the running query, if any, without waiting for it (LetQueryGo),
  // and gives the drawing object a fresh records block for the next one:
  // the worker let go writes only into its own.
  void StopQuery();
  // Ends the running query, if any, without waiting for it: it is cancelled
  // and let go (ZKIThread::letGo), and finishes on its own; its end, if it
  // waits in the queue, is taken back, and none comes later.
  void LetQueryGo();
  // Runs the address dialog with the end of the query at hand held back:
  // an address confirmed stops that query (its end never comes), a dialog
  // cancelled lets its end come after.
  UInt32 AskForAddress();

  // State, for the tests.
  bool Built() const { return fBuilt; }
  UI_Statra* Statra() const { return fStatra; }
  UI_IPAddressPanel* AddressPanel() const { return fAddressPanel; }
  StatraProgressHandler* ProgressHandlerOf() const { return fProgressHandler; }
  StatraThread* Thread() const { return fThread; }
  WindowRef Window() const { return fWindow; }
  OSStatus LastStatus() const { return fLastStatus; }
  PDEData* Data() const { return fData; }

 private:
  static void UserPaneDrawProc(ControlRef control, SInt16 part);
  void RemoveHandlers();
  // A click on the address strip's configure button.
  bool IsStripControlEvent(EventRef event) const;
  void PostCommand(UInt32 command);

  UI_IPAddressPanel* fAddressPanel;
  PDEData* fData;
  ControlRef fUserPane;
  ControlUserPaneDrawUPP fDrawProc;
  WindowRef fWindow;
  EventHandlerUPP fHandlerProc;
  EventHandlerRef fHandlerRef;        // on the window
  EventHandlerRef fButtonHandlerRef;  // on the refresh button
  ControlRef fParent;
  ControlRef fPlaceholder;
  CString fStartAddress;
  CFStringRef fPrinterName;
  bool fBuilt;
  OSStatus fLastStatus;
  StatraProgressHandler* fProgressHandler;
  StatraThread* fThread;
  UI_Statra* fStatra;
  // The running query's end has not been handled yet: set when it starts,
  // cleared when its 'ZKFe' is handled or it is let go.
  bool fEndPending;
  // The address dialog was asked for ('conf') while the query's end was
  // pending: it comes once that end has been handled.
  bool fConfigureOwed;
};
