// Small wrappers that bind a pane's own controls to PPD options.
//
// A PPDItem wraps one option of the model (a popup, a boolean or a range)
// and answers its value, default, names, option keywords, PostScript and
// summary line. A PPDItemList keeps such items (it owns them) and finds them
// by display name or keyword. Two lists fill themselves from the model's
// paper-source roll-down "TPPaperSource": QuilboPPDItemList keeps the three
// paper-source options of the mixed-media pane, FoldanaPPDItemList wraps
// every option of the group.
//
// Every copy into a caller's buffer takes the buffer's size and is cut to
// fit (always NUL-terminated when the size is not 0). Walking the choices of
// a wrapped popup never moves the popup's own option cursor, and a wrapper's
// own walk is not disturbed by the n-th lookups.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"
#include "PPDXControl.h"
#include "PtrLinkList.h"

class PPDXPopupControl;
class PPDXBooleanControl;
class PPDXRangeControl;
class ProgressHandler;
class ZKIPPD;

class PPDItem : public LinkElement_Dual {
 public:
  PPDItem();
  ~PPDItem() override;

  // The wrapped option; every answer is 0 or null without one.
  virtual long getValue() = 0;
  virtual long getDefaultValue() = 0;
  virtual char const* getFeatureDisplayName() = 0;
  // The option's keyword with its '*'.
  virtual char const* getFeatureKeyword() = 0;
  virtual void setValue(long value) = 0;
  // The PostScript of the option's current value: with a null buffer the
  // negative of the size it needs; the size without writing when it does not
  // fit in `size` bytes; else the size after writing it.
  virtual long getFeaturePostScript(unsigned char* buffer, long size) = 0;
  // Display names of the choices in order; null at the end.
  virtual char const* getFirstItem() = 0;
  virtual char const* getNextItem() = 0;
  virtual PPDXControl* getPPDXControl() = 0;
  // The same walk answering the option keywords; the keyword and the
  // display name are also copied into the buffers that are given.
  virtual char const* getFirstKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) = 0;
  virtual char const* getNextKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) = 0;

  // New CFStrings (the caller releases them) in the application text
  // encoding; false, and null, when the C string is missing.
  virtual bool getFeatureDisplayName(CFStringRef& name);
  virtual bool getFeatureKeyword(CFStringRef& keyword);
  // The display name and the name of the current value, and whether the
  // feature is enabled; false when a name is missing.
  virtual bool getFeatureSummaryInfo(char* title, unsigned long titleSize, char* value, unsigned long valueSize,
                                     bool& show);
  virtual bool getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& show);
  // The n-th (from 1) choice's display name, or null.
  virtual char const* getNthItemName(long n);
  // The current value's option keyword, or null.
  virtual char const* getValueKeyword();
  // The 1-based position of the choice with that option keyword, 0 when
  // there is none.
  virtual long getValueByKeyword(char const* keyword);
  // The current value's option keyword as a new CFString, or null.
  virtual CFStringRef getValueKeywordCFString();
  // The n-th (from 1) choice's option keyword, or null.
  virtual char const* getNthKeyword(long n);
  // The current value's display name, also copied into the buffer when one
  // is given.
  virtual char const* getValueItemName(char* buffer, unsigned long size);
  virtual void setFeatureEnabled();
  virtual void setFeatureDisabled();
  // The number of choices.
  virtual long itemCount();

  // The display name as a new CFString, or null.
  CFStringRef getFeatureDisplayNameCFString();

  bool featureEnabled() const { return mFeatureEnabled; }
  bool isNamedItem() const { return mNamedItem; }
  void setNamedItem(bool named) { mNamedItem = named; }
  ControlRef getControl() const { return mControl; }
  void setControl(ControlRef control) { mControl = control; }

 protected:
  // Copies the text into the buffer, cut to fit; nothing for a null buffer
  // or size 0, the empty text for a null text.
  static void CopyBounded(char* buffer, unsigned long size, char const* text);
  // The PostScript protocol shared by the kinds (see getFeaturePostScript).
  static long ControlPostScript(PPDXControl* control, unsigned char* buffer, long size);

  ControlRef mControl;
  void* mReserved[4];
  bool mFeatureEnabled;
  bool mNamedItem;

 private:
  PPDItem(PPDItem const&) = delete;
  PPDItem& operator=(PPDItem const&) = delete;
};

// What every kind of wrapper answers alike over its own class of option T
// (PPDXPopupControl, PPDXBooleanControl or PPDXRangeControl): the option,
// its names, value, default and PostScript; and no choices, which the kinds
// that have them replace. A control of another class gives an empty wrapper.
// A new kind of option is wrapped by a class over ControlItemOf<its class>,
// instantiated with the others in the source.
template <typename T>
class ControlItemOf : public PPDItem {
 public:
  // The CFString forms stay visible beside the overrides.
  using PPDItem::getFeatureDisplayName;
  using PPDItem::getFeatureKeyword;

  long getValue() override;
  long getDefaultValue() override;
  char const* getFeatureDisplayName() override;
  char const* getFeatureKeyword() override;
  void setValue(long value) override;
  long getFeaturePostScript(unsigned char* buffer, long size) override;
  PPDXControl* getPPDXControl() override;
  char const* getFirstItem() override;
  char const* getNextItem() override;
  char const* getFirstKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;
  char const* getNextKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;

 protected:
  explicit ControlItemOf(PPDXControl* control);

  T* const mOption;  // null when the control is of another class
};

// A popup option.
class PopupControlItem : public ControlItemOf<PPDXPopupControl> {
 public:
  explicit PopupControlItem(PPDXControl* control);

  char const* getFirstItem() override;
  char const* getNextItem() override;
  char const* getFirstKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;
  char const* getNextKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;
  // Direct lookups that leave the wrapper's walk where it is.
  char const* getNthItemName(long n) override;
  char const* getNthKeyword(long n) override;
  long getValueByKeyword(char const* keyword) override;
  long itemCount() override;

 private:
  char const* KeywordAt(UInt32 position, char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize);

  UInt32 mCursor;  // position of the wrapper's walk
};

// A boolean option: value 1 for true, 0 for false; its choices are the
// False text and then the True text.
class BooleanControlItem : public ControlItemOf<PPDXBooleanControl> {
 public:
  explicit BooleanControlItem(PPDXControl* control);

  char const* getFirstItem() override;
  char const* getNextItem() override;
  // Answers the control's own keyword; there is no next one.
  char const* getFirstKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;
  char const* getNextKeyword(char* keyword, unsigned long keywordSize, char* name, unsigned long nameSize) override;
  // The False text for 0, the True text for 1, null otherwise.
  char const* getNthItemName(long n) override;
  long itemCount() override;

 private:
  bool mIterating;
};

// A range option: value (clamped and stepped by the range control), default
// and PostScript; it has no choices.
class RangeControlItem : public ControlItemOf<PPDXRangeControl> {
 public:
  explicit RangeControlItem(PPDXControl* control);
};

// A list of wrappers; it owns them and deletes them when it is emptied or
// goes.
class PPDItemList {
 public:
  PPDItemList();
  virtual ~PPDItemList();

  virtual void dumpEntireList(char* title);
  // The first item whose display name, or keyword, equals the text exactly.
  virtual PPDItem* findByItemName(char const* name);
  virtual PPDItem* findByKeyword(char const* keyword);
  virtual bool featureIsAvailable(char const* keyword);
  virtual bool setToDefaults() = 0;
  virtual bool isValid();
  virtual char const* Keyword(char const* keyword);
  bool saveSettings();
  bool restoreSettings();

  // Appends and takes ownership; false for null.
  bool add(PPDItem* item);
  PPDItem* first() const;
  SInt32 count() const;
  // The item at a 0-based position, or null.
  PPDItem* index(unsigned short n) const;
  // Deletes every item, head to tail; the list is empty afterwards.
  void removeAll();

 protected:
  bool mValid;

 private:
  PPDItemList(PPDItemList const&) = delete;
  PPDItemList& operator=(PPDItemList const&) = delete;

  PtrLinkList* mItems;
};

// A list filled from the options of the model's paper-source roll-down
// "TPPaperSource" (hidden ones included). Each kind of list says what it
// wraps of them and when it has all it needs.
class PaperSourceItemList : public PPDItemList {
 public:
  ~PaperSourceItemList() override;

  // Empties the list and walks the roll-down, handing each option to wrap();
  // an option it refuses ends the walk and empties the list. True, and
  // valid, when at least one option was walked, none was refused and the
  // list is complete; false without model or roll-down.
  virtual bool initialize();
  // Empties the list, then initializes it again.
  virtual bool rebuildFeatureList();
  // Takes the new model and empties the list.
  virtual void setPPD(ZKIPPD* ppd);
  // Deletes every item.
  virtual void resetFeatureList();

  bool setToDefaults() override;
  PPDItem* getFirstFeature();
  PPDItem* getNextFeature();
  bool initialized() const { return mInitialized; }
  ZKIPPD* getPPD() const { return mPPD; }

 protected:
  // The model is not owned: it must outlive the list (or be replaced through
  // setPPD first).
  explicit PaperSourceItemList(ZKIPPD* ppd);

  // Once the roll-down is found, before its options are walked.
  virtual void startWalk();
  // Takes one option of the roll-down (of the kind given): wraps it and adds
  // it, or walks past it; false for a kind the list cannot wrap.
  virtual bool wrap(PPDXControl* control, CNTL_TYPE kind) = 0;
  // Whether the list has all it needs after the walk.
  virtual bool complete() const;

  ZKIPPD* mPPD;
  bool mInitialized;
  PPDItem* mCursor;
};

// Wraps every option of the roll-down "TPPaperSource": booleans, popups and
// ranges; any other kind of option makes the list fail.
class FoldanaPPDItemList : public PaperSourceItemList {
 public:
  // With a model and `initializeNow`, initialize() runs and its result
  // becomes the valid flag.
  FoldanaPPDItemList(ZKIPPD* ppd, bool initializeNow);
  ~FoldanaPPDItemList() override;

  virtual void reportError(long id, long code, char const* text);

 protected:
  bool wrap(PPDXControl* control, CNTL_TYPE kind) override;
};

// Keeps the three paper-source options *PageSize, *InputSlot and
// *ZKMediaType of the roll-down "TPPaperSource"; valid when all three are
// there. Other options of the group are walked but not kept.
class QuilboPPDItemList : public PaperSourceItemList {
 public:
  // As FoldanaPPDItemList; the progress handler (not owned) may be null.
  QuilboPPDItemList(ZKIPPD* ppd, bool initializeNow, ProgressHandler* progress);
  ~QuilboPPDItemList() override;

  // Also forgets the named items.
  void resetFeatureList() override;
  virtual int initializeProgress();
  virtual int updateProgress(unsigned long id, char const* text);
  virtual int startProgress(unsigned long id, char const* text);
  virtual int endProgress(unsigned long id, char const* text);
  virtual int reportError(unsigned long id, unsigned long code, char const* text);

  static bool isPageSize(char const* keyword);
  static bool isPaperSource(char const* keyword);
  static bool isZKMediaType(char const* keyword);

  PPDItem* mediaTypeItem() const { return mMediaType; }
  PPDItem* pageSizeItem() const { return mPageSize; }
  PPDItem* inputSlotItem() const { return mInputSlot; }

 protected:
  void startWalk() override;
  bool wrap(PPDXControl* control, CNTL_TYPE kind) override;
  bool complete() const override;

  ProgressHandler* mProgress;
  PPDItem* mMediaType;
  PPDItem* mPageSize;
  PPDItem* mInputSlot;
};

// The mixed-media pane's names of the family.
typedef PPDItem QuilboItem;
typedef PPDItemList QuilboItemList;
typedef PopupControlItem QuilboPPDItem;
typedef BooleanControlItem QuilboBooleanItem;

// The group whose options the lists wrap.
#define kPaperSourceGroupName "TPPaperSource"
