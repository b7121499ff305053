// The color pane object: created by the glue's Prologue, it owns the pane's
// resource map and nib, its PPD model, its data model and its panel, and
// runs the pane cycle: accepted-printer check, restore or parse of the PPD
// model and building of data and panel on Initialize; rebuilding them, or
// committing them into the print settings and the job ticket, on Sync.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CoreFoundation.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PrintCore/PrintCore.h"

class PrismarData;
class UI_Panel;
class ZKIJobTicket;
class ZKIPPD;

class PrismarPDE {
 public:
  PrismarPDE();
  virtual ~PrismarPDE();

  bool Valid() const { return mValid; }
  static void PaneSize(unsigned long& horizontal, unsigned long& vertical);
  // The localized title, held by the pane object (not a copy).
  CFStringRef GetTitle() const { return mTitle; }
  void GetTitle(CFStringRef* title) const {
    if (title) *title = mTitle;
  }

  // 0 when the pane is ready, 1 on any failure.
  OSStatus Initialize(unsigned long* flags, long reference, ControlRef parent, PMPrintSession session);
  OSStatus Sync(PMPrintSession session, unsigned char reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  OSStatus Open();
  OSStatus Close();
  // True when the bundle identifier was available (whether or not a model
  // resulted).
  bool SetupPPD(ZKIJobTicket& ticket, bool& restored);

  // State, for the tests and the host.
  ZKIPPD* Model() const { return mPPD; }
  PrismarData* Data() const { return mData; }
  UI_Panel* Panel() const { return mPanel; }
  SInt16 ResourceMap() const { return mResFile; }
  OSStatus LastError() const { return mLastError; }
  IBNibRef Nib() const { return mNib; }

  PrismarPDE(PrismarPDE const&) = delete;
  PrismarPDE& operator=(PrismarPDE const&) = delete;

 private:
  void SetModel(ZKIPPD* model);
  // Deletes the data model (after the panel let go of it), then the model.
  void DeleteDataAndModel();

  PMPrintSession mSession;
  SInt32 mReference;
  SInt16 mResFile;
  ControlRef mParent;
  CFBundleRef mBundle;
  IBNibRef mNib;
  UI_Panel* mPanel;
  CFStringRef mTitle;
  PrismarData* mData;
  ZKIPPD* mPPD;
  bool mValid;
  OSStatus mLastError;
};
