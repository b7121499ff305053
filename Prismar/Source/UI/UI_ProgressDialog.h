// A small dialog that tells what a long task is doing: the window
// "Progress Dialog" of the nib "BidiUI" with one caption ('capt', 1). It is
// shown and hidden by its owner (show() and hide() of the base) or run as a
// modal dialog until its Cancel button ends it (waitForUser()).
#pragma once

#include "CoreFoundation/CFBase.h"
#include "UI_DialogWait.h"

enum : OSType { kProgressCaptionSignature = ZKI_FOURCC('c', 'a', 'p', 't') };
enum : SInt32 { kProgressCaptionID = 1 };
#define kProgressDialogWindow CFSTR("Progress Dialog")

class UI_ProgressDialog : public UI_DialogWait {
 public:
  // The window from the bundle's nib "BidiUI" (a sheet of parent when the
  // nib makes it one), showing caption (may be null: an empty caption).
  UI_ProgressDialog(WindowRef parent, CFStringRef caption);
  // Disposes of the window and the nib reference.
  ~UI_ProgressDialog() override;

  bool isValid() const { return mWindow != nullptr && mCaption != nullptr; }
  // The caption's new text (null: empty), drawn at once when shown.
  void setCaption(CFStringRef caption);

  UI_ProgressDialog(UI_ProgressDialog const&) = delete;
  UI_ProgressDialog& operator=(UI_ProgressDialog const&) = delete;

 private:
  IBNibRef mNib;
  ControlRef mCaption;
};
