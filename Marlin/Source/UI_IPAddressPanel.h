// The strip through which the user switches the two-way link to the server
// on or off and enters the server's address: a check box "USE_BIDI", the
// address with its caption, and a button that opens UI_TwoWayCommDialog. It
// is embedded in a pane's panel; the pane forwards its control events to
// HandleIPAddressPanelEvent and reads what changed through the change bits.
// Texts come from the bundle's strings table "BidiStrings".
//
// Commands the panel posts to its window (class 'cmds', kind 1): 'IPcm' when
// the user confirmed a new address in the dialog, 'IPcb' when the link was
// switched otherwise.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HIToolboxTypes.h"

class UI_TwoWayCommDialog;

enum {
  kIPAddressChanged = 1,  // change bit: a new address was entered
  kBidiSwitchedOn = 2,    // change bit: the link was switched on
  kIPAddressCommand = ZKI_FOURCC('I', 'P', 'c', 'm'),
  kBidiCommand = ZKI_FOURCC('I', 'P', 'c', 'b'),
  kBidiCheckBoxSignature = ZKI_FOURCC('b', 'i', 'd', 'i'),
  kConfigureButtonSignature = ZKI_FOURCC('c', 'o', 'n', 'f'),
  kIPAddressPanelControlID = 10,
  // The smallest panel bounds that get the panel built.
  kIPAddressPanelMinWidth = 250,
  kIPAddressPanelMinHeight = 50
};

class UI_IPAddressPanel {
 public:
  // The panel in a user pane of the window (embedded in parent when given),
  // inset by 2 pixels from bounds. The link is on only when asked and an
  // address is given.
  UI_IPAddressPanel(WindowRef window, ControlRef parent, Rect bounds, char const* address,
                    CFStringRef printer, bool linkOn, bool visible, bool withCheckBox);
  ~UI_IPAddressPanel();

  bool isValid() const { return mValid; }
  bool isVisible() const;
  bool isBidiMode() const { return mLinkOn; }
  // Null when no address is set.
  char const* getIPAddress() const { return mAddress; }
  ControlRef getControlRef() const { return mUserPane; }
  void show();
  void hide();

  // A non-empty text becomes the address (shown, and given to an open
  // dialog); empty or null leaves none.
  void setIPAddress(char const* text);
  void setPrinterName(CFStringRef printer);
  // Sets the check box as a click would; false without a check box.
  bool setCheckBoxState(bool on);
  void enableBidiUI(bool enable);

  UInt32 ChangedState() const { return mChanged; }
  void ResetState() { mChanged = 0; }
  // True when a new address was entered since the last call, the address
  // then copied into out (256 bytes; longer ones cut). Clears every bit.
  bool IPAddressHasChanged(char* out);

  // For the pane's control-event handler: clicks and hits on the check box
  // and the configure button while the panel is visible; noErr when
  // handled, else eventNotHandledErr.
  OSStatus HandleIPAddressPanelEvent(EventHandlerCallRef callRef, EventRef event);
  static OSStatus IPAddressPanelEventHandler(EventHandlerCallRef callRef, EventRef event, void* panel);

  // Runs the address dialog: its result, 'not!' when it cannot be shown.
  UInt32 ShowTwoWayCommuncationsDialog();

  // Tells the user, in an alert over the window, that the address and the
  // two-way choice could not be saved in the user's printer list (the panes
  // store them there). Its answer.
  static UInt32 TellPrinterListNotSaved(WindowRef window);

  UI_IPAddressPanel(UI_IPAddressPanel const&) = delete;
  UI_IPAddressPanel& operator=(UI_IPAddressPanel const&) = delete;

 private:
  bool initialize();
  bool handleBiDi();
  bool switchBidiMode(bool on);
  void MSWordWorkaround(ControlRef control, UInt32& kind, OSStatus& result);
  void postCommand(UInt32 command);
  void showAddress();

  char* mAddress;
  CFStringRef mPrinterName;
  bool mLinkOn;
  bool mValid;
  ControlRef mAddressText;
  ControlRef mCheckBox;
  ControlRef mCaption;
  ControlRef mSeparator;
  ControlRef mConfigButton;
  ControlRef mUserPane;
  Rect mBounds;
  WindowRef mWindow;
  UI_TwoWayCommDialog* mDialog;
  UInt32 mChanged;
  bool mWithCheckBox;
};
