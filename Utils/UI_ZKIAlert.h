// The common alert: one or two lines of text with OK and (optionally)
// Cancel, from the nib "AlertUI" of the plug-in's bundle, shown as a sheet
// on a parent window or as a dialog.
//
// The alert owns the texts of its lines: a caller hands them over and does
// not release them. Custom button titles stay the caller's.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "UI_DialogWait.h"

enum {
  kAlertHideCancel = 0x1,
  kAlertLine1Small = 0x100,
  kAlertLine2Small = 0x200,
  // What TellUser answers when the alert could not be built.
  kAlertNotShown = ZKI_FOURCC('c', 'a', 'n', 'c'),
  kAlertTextSignature = ZKI_FOURCC('a', 'l', 'r', 't')
};

class UI_ZKIAlert : public UI_DialogWait {
 public:
  // line2 null gives a one-line alert; without line1 nothing is built.
  UI_ZKIAlert(CFStringRef line1, CFStringRef line2, unsigned long flags, WindowRef parent,
              CFStringRef okTitle, CFStringRef cancelTitle);
  // The texts are converted from the application text encoding.
  UI_ZKIAlert(char const* line1, char const* line2, unsigned long flags, WindowRef parent);
  ~UI_ZKIAlert() override;

  bool isInitialized() const { return mInitialized; }

  // Build, show and run the alert; the result ('ok  ' or 'not!'), or 'canc'
  // when it could not be built.
  static UInt32 TellUser(CFStringRef text, unsigned long flags, WindowRef parent,
                         CFStringRef okTitle);
  static UInt32 TellUser(CFStringRef text1, CFStringRef text2, unsigned long flags,
                         WindowRef parent, CFStringRef okTitle, CFStringRef cancelTitle);
  static UInt32 TellUser(char const* text, unsigned long flags, WindowRef parent);
  static UInt32 TellUser(char const* text1, char const* text2, unsigned long flags,
                         WindowRef parent);

 private:
  void initRefs(unsigned long flags, CFStringRef okTitle, CFStringRef cancelTitle);
  static UInt32 Run(UI_ZKIAlert& alert);

  IBNibRef mNib;
  bool mInitialized;
  CFStringRef mLine2;
  CFStringRef mLine1;
};
