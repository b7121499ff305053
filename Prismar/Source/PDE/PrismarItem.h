// Color items: small wrappers around one popup or boolean control of the PPD
// model, with a uniform interface for values, option names and keywords,
// PostScript, summary lines and enabling. Items live in PrismarItemLists.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PtrLinkList.h"

class PPDXControl;
class PPDXPopupControl;
class PPDXBooleanControl;

enum { kPrismarRefConCount = 12 };

class PrismarItem : public LinkElement_Dual {
 public:
  PrismarItem();
  ~PrismarItem() override;

  // Popup: the chosen option's 1-based position (0 without a control);
  // boolean: 1 when true, else 0.
  virtual unsigned long getValue() = 0;
  virtual unsigned long getDefaultValue() = 0;
  // Sets the control to its default and returns it.
  virtual unsigned long setDefaultValue() = 0;
  // The control's user-visible name (null without a control).
  virtual char const* getFeatureDisplayName() = 0;
  // The control's keyword, e.g. "*ZKSimulation".
  virtual char const* getFeatureKeyword() = 0;
  virtual void setValue(unsigned long value) = 0;
  // The control's feature block. With a buffer: +S (written only when
  // length >= S); without one: -S. 0 without a control or code.
  virtual long getFeaturePostScript(unsigned char* buffer, int length) = 0;
  // Walk of the option display names (null at the end).
  virtual char const* getFirstItem() = 0;
  virtual char const* getNextItem() = 0;
  virtual PPDXControl* getPPDXControl() = 0;
  // Walk of the option keywords; either buffer may be null (256 bytes each
  // when given). Null at the end.
  virtual char const* getFirstKeyword(char* keyword, char* name) = 0;
  virtual char const* getNextKeyword(char* keyword, char* name) = 0;

  // New CFStrings (application text encoding); false when there is no text.
  virtual bool getFeatureDisplayName(CFStringRef& name);
  virtual bool getFeatureKeyword(CFStringRef& keyword);
  // name and value buffers of 256 bytes.
  virtual bool getFeatureSummaryInfo(char* name, char* value, bool& enabled);
  // New CFStrings on success (the caller releases them).
  virtual bool getFeatureSummaryInfo(CFStringRef& name, CFStringRef& value, bool& enabled);
  // 1-based; null when there are fewer names.
  virtual char const* getNthItemName(int n);
  virtual char const* getValueKeyword();
  // 1-based position of the option with exactly that keyword, 0 when none.
  virtual unsigned long getValueByKeyword(char const* keyword);
  // New CFString or null.
  virtual CFStringRef getValueKeywordCFString();
  virtual char const* getNthKeyword(int n);
  // The chosen option's name, copied into buffer (256 bytes) when both are
  // non-null.
  virtual char const* getValueItemName(char* buffer);
  virtual void setFeatureEnabled() { mEnabled = true; }
  virtual void setFeatureDisabled() { mEnabled = false; }
  virtual int itemCount();

  void setIndex(int index) { mIndex = static_cast<SInt16>(index); }
  int getIndex() const { return mIndex; }
  bool featureIsEnabled() const { return mEnabled; }
  void SetRefCon(int i, unsigned long value);
  unsigned long GetRefCon(int i) const;

 protected:
  UInt32 mRefCon[kPrismarRefConCount];
  bool mEnabled;
  SInt16 mIndex;
};

// What every item does alike through its control: name, keyword, default
// and feature code. The control is of the item's kind; a control of another
// kind leaves the item without control.
template <class Control>
class PrismarControlItem : public PrismarItem {
 public:
  ~PrismarControlItem() override;

  unsigned long setDefaultValue() override;
  char const* getFeatureDisplayName() override;
  char const* getFeatureKeyword() override;
  long getFeaturePostScript(unsigned char* buffer, int length) override;
  PPDXControl* getPPDXControl() override;
  using PrismarItem::getFeatureDisplayName;
  using PrismarItem::getFeatureKeyword;

 protected:
  explicit PrismarControlItem(PPDXControl* control);

  Control* mControl;  // not owned
};

extern template class PrismarControlItem<PPDXPopupControl>;
extern template class PrismarControlItem<PPDXBooleanControl>;

class PrismarPPDItem : public PrismarControlItem<PPDXPopupControl> {
 public:
  explicit PrismarPPDItem(PPDXControl* control);
  ~PrismarPPDItem() override;

  unsigned long getValue() override;
  unsigned long getDefaultValue() override;
  void setValue(unsigned long value) override;
  char const* getFirstItem() override;
  char const* getNextItem() override;
  char const* getFirstKeyword(char* keyword, char* name) override;
  char const* getNextKeyword(char* keyword, char* name) override;
  int itemCount() override;

  PPDXPopupControl* getPopupControl() const { return mControl; }

 protected:
  UInt32 mNameCursor;
  UInt32 mKeywordCursor;
};

class PrismarBooleanItem : public PrismarControlItem<PPDXBooleanControl> {
 public:
  explicit PrismarBooleanItem(PPDXControl* control);
  ~PrismarBooleanItem() override;

  unsigned long getValue() override;
  unsigned long getDefaultValue() override;
  void setValue(unsigned long value) override;
  char const* getFirstItem() override;
  char const* getNextItem() override;
  char const* getFirstKeyword(char* keyword, char* name) override;
  char const* getNextKeyword(char* keyword, char* name) override;
  char const* getNthItemName(int n) override;
  int itemCount() override;

  PPDXBooleanControl* getBooleanControl() const { return mControl; }

 protected:
  int mNameCursor;
};
