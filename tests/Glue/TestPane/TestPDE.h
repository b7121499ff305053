// A pane that exists only in the tests: it runs the support library's pane
// cycle (tickets, accepted-printer check, saved or parsed model, job ticket)
// and reports through its summary what the tests want to see of the bundle
// it lives in. Two bundles are built from it with different identity values.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PaneIdentity.h"
#include "PrintCore/PrintCore.h"

class ZKIPPD;

// The bundle's identity, with the values the build gives it.
extern const PaneIdentity kTestPaneIdentity;

class TestPDE {
 public:
  TestPDE();
  virtual ~TestPDE();

  bool Valid() const { return mValid; }
  static void PaneSize(unsigned long& width, unsigned long& height);
  CFStringRef GetTitle() const { return mTitle; }

  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parentUserPane,
                      PMPrintSession session);
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  OSStatus Open();
  OSStatus Close();

 private:
  TestPDE(TestPDE const&) = delete;
  TestPDE& operator=(TestPDE const&) = delete;

  // The saved model, else a new parse of the printer's PPD.
  bool SetupModel(class ZKIJobTicket& jobTicket);
  // Feature code of every control with PostScript, each keyword at -9
  // before its code at 81.
  bool OutPostscriptData(class ZKIJobTicket& jobTicket);
  // Places the captions the host's listings are tested with.
  void PlaceCaptions();

  PMPrintSession mSession;
  long mReference;
  ControlRef mParent;
  CFBundleRef mBundle;
  SInt16 mResFile;
  bool mValid;
  bool mInitialized;
  bool mOpen;
  bool mRestored;
  CFStringRef mTitle;
  CFStringRef mResourceText;
  ZKIPPD* mModel;
  long mSavedSyncs;
};
