// The PPD's integer range options shown as numeric rows of the job-notes
// table (those of the other panes left out): one ZKIRange per option,
// collected in a ZKIRangeList that adds each option's feature code to the
// job ticket at site 20 on every sync towards the job.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "PtrLinkList.h"
#include "PrintCore/PrintCore.h"

class PPDXRangeControl;
class ZKIPPD;
class ZKIJobTicket;

// Feature code up to this size is written without an allocation.
enum { kRangeCodeBufferSize = 256 };

class ZKIRange : public LinkElement_Dual {
 public:
  explicit ZKIRange(PPDXRangeControl* control);
  ~ZKIRange() override;

  PPDXRangeControl* control() const { return mControl; }
  bool isValid() const { return mValid != 0; }

  // Within the option's minimum and maximum and, unless the step is 1, a
  // whole multiple of the step. A step of 0 or below accepts every value
  // within the bounds.
  bool acceptableValue(long value) const;
  // The display name: its length plus one, 0 without one. With a buffer (of
  // at least that size) the name is copied (an empty text without one).
  UInt32 getTitle(char* dst) const;
  // The current value in decimal: the text's length; copied into dst (at
  // least 21 bytes) when given.
  SInt16 getUserData(char* dst) const;
  // Sets the option's value from the text's leading integer.
  void setUserData(char const* text);
  // Characters of the maximum written in decimal.
  SInt16 dataEntryGlyphLimit() const;

 private:
  ZKIRange(ZKIRange const&) = delete;
  ZKIRange& operator=(ZKIRange const&) = delete;

  PPDXRangeControl* mControl;  // owned by the model
  UInt8 mValid;
};

class ZKIRangeList : public PtrLinkList {
 public:
  // Every range option of the model but the scale, the booklet margin, the
  // image offsets, those flagged "WithConvUnits" and the image-shift
  // controls, in model order. Not valid for a model without controls, or
  // when a range could not be allocated.
  explicit ZKIRangeList(ZKIPPD& model);
  ~ZKIRangeList() override;

  bool isValid() const { return mValid != 0; }
  OSErr error() const { return mError; }

  // Adds each range's feature code at site 20: 0, or -108 when a buffer
  // could not be allocated.
  OSStatus outInjectionData(ZKIJobTicket* ticket, PMPrintSession session);

  // Whether the keyword belongs to a range of another pane.
  static bool IsExcludedKeyword(char const* keyword);

 private:
  OSErr mError;
  UInt8 mValid;
};
