// The modal dialog in which the user types the server's address (a dotted
// IPv4 address or a DNS name) for the two-way link, from the nib "BidiUI"
// of the plug-in's bundle (window "Two Way Communcations").
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "UI_DialogWait.h"

// Size of the dialog's address buffer (at most 255 characters and a NUL); an
// out buffer given to the dialog must hold as much.
enum { kServerNameSize = 256 };

// The longest address and the longest label (the text between two dots) of
// a DNS name.
enum { kMaxAddressLength = 253, kMaxLabelLength = 63 };

// Controls of the dialog.
enum {
  kTwoWayAddressField = ZKI_FOURCC('p', 'a', 'e', 'd'),
  kTwoWayPrinterField = ZKI_FOURCC('p', 'n', 'a', 'm')
};

class UI_TwoWayCommDialog : public UI_DialogWait {
 public:
  // Keeps the printer name and the address (empty when null, and when it
  // does not fit the buffer), then builds the dialog.
  UI_TwoWayCommDialog(WindowRef parent, char const* address, CFStringRef printer, bool allowEmpty);
  ~UI_TwoWayCommDialog() override;

  // 1 valid; 0 invalid after an alert (the dialog stays open); -1 when the
  // user gave up in the alert.
  int validateInput() override;
  void onCancel() override;
  void onOK() override;
  void show() override;

  // Shows the dialog and waits for the user; on 'ok  ' the address typed is
  // copied into out (kServerNameSize bytes). The result.
  UInt32 waitforResults(char* out);
  bool isValid() const { return mValid; }
  char const* getServerName() const { return mServerName; }
  void setServerName(char const* address);
  // Retains the name (an empty text for null).
  void setPrinterName(CFStringRef printer);

  // A DNS name or a dotted IPv4 address: letters, decimal digits, '-' and
  // '.' only, at most 253 characters, in labels (between the dots) of 1 to
  // 63 characters that neither begin nor end with '-'; a text of digits and
  // dots only is an IPv4 address, four numbers from 0 to 255 without
  // leading zeros. False for
  // null and for an empty text.
  static bool validateAddress(char const* text);
  // Builds a dialog and runs it: true for 'ok  ' (the address in out).
  static bool ShowTwoWayCommDialog(char const* address, CFStringRef printer, char* out,
                                   WindowRef parent, bool allowEmpty);

 private:
  bool InitializeUI();
  // The address field's text in the application text encoding; false when
  // it does not fit kServerNameSize bytes or does not convert.
  bool readAddressField(char* out) const;

  IBNibRef mNib;
  ControlRef mAddressField;
  ControlRef mPrinterField;
  char mServerName[kServerNameSize];
  CFStringRef mPrinterName;
  bool mValid;
  bool mAllowEmpty;
};
