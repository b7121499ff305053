// The mixed-media pane object: created by the glue's Prologue, it owns the
// pane's PPD model, its data object and its panel, keeps the bundle's
// resource map open while it lives, and runs the pane's initialize, sync,
// summary, open and close.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PrintCore/PrintCore.h"

class QuilboData;
class UI_Panel;
class ZKIJobTicket;
class ZKIPPD;

class ProjectPDE {
 public:
  ProjectPDE();
  virtual ~ProjectPDE();

  ProjectPDE(ProjectPDE const&) = delete;
  ProjectPDE& operator=(ProjectPDE const&) = delete;

  // Whether the bundle, its resource map and the nib were all obtained.
  bool Valid() const { return mInitialized; }
  CFStringRef GetTitle() const { return mTitle; }
  static void PaneSize(unsigned long& width, unsigned long& height);

  // 0 when the pane is ready, 1 on any failure (the refusal of the printer
  // included, which also removes the stored job-ticket path); a failure
  // leaves no model, data object or panel.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentControl, PMPrintSession session);
  // 1 for invalid tickets (no session included) and for a job-ticket file
  // that could not be written, -108 when the pane could not be rebuilt, the
  // output's result when it failed, else 0. After a failure the pane has no
  // model until the next initialize or sync towards the pane.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  // Moves the dialog up (unless it is a sheet) and shows the panel.
  OSStatus Open();
  OSStatus Close();

  // Restores the model saved in the print settings, or parses the PPD anew.
  bool SetupPPD(ZKIJobTicket& jobTicket, bool& restored);

  // State, for the tests.
  ZKIPPD* Model() const { return mPPD; }
  QuilboData* Data() const { return mData; }
  UI_Panel* Panel() const { return mPanel; }
  bool Ready() const { return mReady; }
  SInt16 ResourceMap() const { return mResourceMap; }
  OSStatus LastError() const { return mLastError; }

 private:
  void SetModel(ZKIPPD* model);
  void DeletePane();
  OSStatus FailInitialize();

  PMPrintSession mSession;
  SInt32 mFlags;
  SInt16 mResourceMap;  // -1 when not open
  ControlRef mParent;
  CFBundleRef mBundle;
  IBNibRef mNib;
  bool mInitialized;
  bool mReady;
  OSStatus mLastError;
  UI_Panel* mPanel;
  CFStringRef mTitle;
  QuilboData* mData;
  ZKIPPD* mPPD;  // one reference
};
