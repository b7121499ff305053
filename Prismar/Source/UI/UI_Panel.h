// The color pane's user interface in the print dialog: the color-mode box
// (standard, expert and grayscale buttons and the Settings button that opens
// the expert dialog), the pane's own option controls, the server-address
// strip and the chasing arrows of the background fetch. Its controls come
// from the window "PDEMain" of the pane's nib and are moved into the
// dialog's pane control.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CString.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/HIToolboxTypes.h"

class PPDXPopupControl;
class PrismarData;
class PrismarPaneItemList;
class PrismarProgressHandler;
class UI_ExpertColor;
class UI_IPAddressPanel;
class UI_PrismarControls;

enum : OSType {
  kPrismarBoxSignature = ZKI_FOURCC('B', 'o', 'x', 'C'),
  kPrismarRadioSignature = ZKI_FOURCC('s', 'R', 'd', '1'),
  kPrismarAddressSignature = ZKI_FOURCC('U', 's', 'e', 'r'),
  kPrismarStandardCommand = ZKI_FOURCC('S', 't', 'd', 'R'),
  kPrismarExpertCommand = ZKI_FOURCC('E', 'x', 'p', 'R'),
  kPrismarGrayCommand = ZKI_FOURCC('G', 'r', 'y', 'R'),
  kPrismarSettingsCommand = ZKI_FOURCC('E', 'C', 'l', 'r')
};
enum : SInt32 {
  kPrismarBoxID = 101,
  kPrismarStandardRadioID = 301,
  kPrismarExpertRadioID = 302,
  kPrismarGrayRadioID = 303,
  kPrismarAddressID = 101
};
#define kPrismarMainWindow CFSTR("PDEMain")

class UI_Panel {
 public:
  UI_Panel(IBNibRef nib, ControlRef parent, PrismarData* data);
  virtual ~UI_Panel();

  bool Built() const { return mBuilt; }
  void Show();
  void Hide();
  // Binds the panel to a rebuilt data model; noErr, or -108 when a part
  // could not be made.
  OSStatus ResetUI(PrismarData* data);
  // Lets go of the data model and everything that points into it (its
  // items and its running fetch), before the data model goes.
  void DetachData();
  // Nothing to do: every control writes into the PPD model when it changes.
  void CommitUserChanges() {}
  OSStatus SyncUI() { return noErr; }

  void EnableExpertSettings(bool enable);
  bool CanHandle() const { return mExpertEnabled; }
  // Starts a fetch of the expert features (settings disabled meanwhile).
  void SettingsChanged();
  // After a fetch: shows the error, or hands the features to the expert
  // dialog. True when there was no error.
  bool UpdateExpertColorUI();
  // Ends a fetch under way without waiting on a server
  // (PrismarData::SettleBackgroundFetch) and stops showing it, before the
  // job or the summary is made.
  void SettleFetch();
  void InitializeExpertColorList();
  bool BIDIEnabled() const;
  char const* GetHostName() const;

  // 0/1 standard, 2 expert, 3 grayscale.
  void SetColorModeButton(int button);
  // Sets the color mode of the button (1 standard, 2 expert, 3 grayscale)
  // as a click on it does.
  void DoSetColorModeEvent(int button);
  // A popup for the data model's separation, brightness, image-smoothing
  // or substitute-colors option: titled, filled from the option and showing
  // its value; disabled and untitled (false) without the option.
  bool SetupColorSeparation(ControlRef popup);
  bool SetupBrightness(ControlRef popup);
  bool SetupImageSmoothing(ControlRef popup);
  bool SetupSubstColor(ControlRef popup);
  // The color-mode table; -9874 for the commands it handles (the dialog
  // goes on processing them), else 0.
  OSStatus HandleColorModeRadioButtonCommand(UInt32 command);

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* self);
  OSStatus HandleEvent(EventHandlerCallRef call, EventRef event);

  // State, for the tests.
  OSStatus LastStatus() const { return mLastStatus; }
  PrismarData* Data() const { return mData; }
  UI_ExpertColor* ExpertDialog() const { return mExpert; }
  UI_PrismarControls* PaneControls() const { return mPaneControls; }
  UI_IPAddressPanel* AddressStrip() const { return mAddress; }
  PrismarProgressHandler* ProgressHandler() const { return mProgress; }
  ControlRef RadioButton(int button) const;

  UI_Panel(UI_Panel const&) = delete;
  UI_Panel& operator=(UI_Panel const&) = delete;

 private:
  bool BuildUI(IBNibRef nib);
  bool MergeEmbedUI(WindowRef nibWindow, ControlRef parent, Rect& rect);
  bool SetupColorMode();
  void SetupColorModeValue();
  // The color-mode table for a button (1 standard, 2 expert, 3 grayscale);
  // setModel false leaves the model's color mode and the option controls
  // alone.
  void ApplyColorMode(int button, bool setModel);
  typedef PPDXPopupControl* (PrismarData::*DataPopup)() const;
  typedef long (PrismarData::*DataValue)() const;
  bool SetupDataPopup(ControlRef control, DataPopup option, DataValue value);
  OSStatus HandleCommand(UInt32 command, bool fromControlHit);
  // A click on a pane option is remembered for its command, or refused
  // while a fetch runs (noErr); else -9874.
  OSStatus HandleControlClick(ControlRef control);
  // Hits are passed on to the dialog in every case.
  void HandleControlHit(ControlRef control);
  void OnSettingsButton();
  // store: the link's state is stored for the printer (a user's switch is
  // stored by HandleEvent).
  void OnBidiSwitched(bool store);
  void OnAddressConfirmed(bool settingsChanged);
  void OnFetchDone();
  // The fetch under way (whose end the pane hears of), or the list at hand,
  // is the one of the link's state.
  bool FetchServesLink();
  // The PPD's own options made at once (they ask no server), and shown
  // (after a failed fetch from the server, with the link now off).
  void MakePPDOptions();
  void ShowPPDOptions();
  // A click or hit on the strip's check box or Configure button.
  static bool IsStripControlEvent(EventRef event);
  // The end of the fetch at hand (the worker's, or the one the pane posted
  // as it showed) kept out of the queue, and let come again.
  void HoldBackFetchEnds();
  void LetFetchEndsCome();
  // The fetch is over or let go: expert settings enabled, progress gone,
  // the features to the expert dialog.
  void FinishFetch();
  // The expert dialog's Update button: the server's options fetched again
  // in the background.
  void OnExpertUpdate();
  // A new expert dialog whose Update button asks this panel.
  bool MakeExpertDialog();
  void StopFetch();
  void InstallHandlers();
  void RemoveHandlers();
  // Deletes the pane controls, the address strip and the expert dialog,
  // which a rebuild of the data model makes anew.
  void DeleteDataParts();
  ControlRef FindControl(OSType signature, SInt32 id) const;
  CFStringRef LocalizedTitle(CFStringRef key);

  PrismarData* mData;  // not owned
  PrismarProgressHandler* mProgress;  // owned
  UI_IPAddressPanel* mAddress;  // owned
  UI_ExpertColor* mExpert;  // owned
  WindowRef mWindow;
  EventHandlerUPP mHandlerProc;
  EventHandlerRef mWindowHandler;
  PrismarPaneItemList* mPaneList;  // not owned
  UI_PrismarControls* mPaneControls;  // owned
  ControlRef mParent;
  ControlRef mBox;
  ControlRef mRadioGroup;
  ControlRef mStandardRadio;
  ControlRef mGrayRadio;
  ControlRef mExpertRadio;
  ControlRef mSettingsButton;
  ControlRef mAddressArea;
  Rect mAddressBounds;
  CFStringRef mPrinterName;  // retained
  CString mServerAddress;
  bool mBuilt;
  OSStatus mLastStatus;
  bool mExpertEnabled;
  CFStringRef mStandardTitle;
  CFStringRef mExpertTitle;
  CFStringRef mGrayTitle;
  CFStringRef mPrintModeTitle;
  // The expert dialog asked for the server's options again (Update) and is
  // shown them when they come.
  bool mReopenExpert;
  // The 'ZKFe' the pane posted for a list ready when it showed, retained
  // until a newer fetch takes it back (or the pane goes).
  EventRef mShownDone;
  bool mShownDoneHeld;  // taken out of the queue by HoldBackFetchEnds
  enum { kControlHandlerCount = 14 };
  EventHandlerRef mControlHandlers[kControlHandlerCount];
};
