// Lists of color items: the pane list (options shown in the pane), the
// expert list built from the PPD, and (PrismarBIDIItem.h) the expert list
// built from the server. An expert list can keep a snapshot of its values
// that the dialogs restore on Cancel and Revert.
#pragma once

#include <functional>

#include "CarbonCore/MacTypes.h"
#include "PtrLinkList.h"
#include "PrismarErrorCodes.h"
#include "ExpertColorKeywords.h"

class PrismarItem;
class PrismarItemList;
class ZKIPPD;
class PPDXControls;
class PPDXRollDown;
class ProgressHandler;

enum { kPrismarSettingsCount = 19 };

// Snapshot of an expert list's values, by keyword index.
class PrismarSettings {
 public:
  struct Record {
    PrismarItem* item;  // the list's item, not owned
    UInt32 value;
    char* keyword;      // heap copy (new[]) or null
  };

  explicit PrismarSettings(PrismarItemList* list);
  ~PrismarSettings();
  bool save(PrismarItemList* list);
  bool restore(PrismarItemList* list);
  bool isValid() const { return mValid; }
  Record const& record(int index) const { return mRecords[index]; }

  PrismarSettings(PrismarSettings const&) = delete;
  PrismarSettings& operator=(PrismarSettings const&) = delete;

 private:
  void clear();
  Record mRecords[kPrismarSettingsCount];
  bool mValid;
};

class PrismarItemList : public PtrLinkList {
 public:
  PrismarItemList();
  // Deletes the saved settings, then the items.
  ~PrismarItemList() override;

  void dumpEntireList(char* title) override;
  virtual PrismarItem* findByItemName(char const* name);
  virtual PrismarItem* findByKeyword(char const* keyword);
  virtual bool featureIsAvailable(char const* keyword);
  virtual unsigned long getPrismarErr() = 0;
  virtual bool setToDefaults() = 0;
  virtual bool isValid() { return mValid; }
  // The keyword to look up for a PPD keyword: here the keyword itself.
  virtual char const* Keyword(char const* keyword);

  bool saveSettings();
  bool restoreSettings();
  PrismarSettings* getSavedSettings() const { return mSettings; }

  PrismarItem* firstItem() const;
  static PrismarItem* nextItem(PrismarItem* item);
  PrismarItem* prevItem(PrismarItem* item) const;

 protected:
  bool mValid;
  PrismarSettings* mSettings;  // owned
};

// The expert list built from the PPD's color group.
class PrismarPPDItemList : public PrismarItemList {
 public:
  // Builds the keyword index and, with build true, initialize(); its result
  // is the valid flag. A null model leaves the list empty and not valid.
  PrismarPPDItemList(ZKIPPD* model, bool build, ProgressHandler* handler);
  ~PrismarPPDItemList() override;

  unsigned long getPrismarErr() override { return mError; }
  bool setToDefaults() override;
  bool isValid() override { return mValid; }

  virtual bool initialize();
  // A list is built once: on a list that holds items these answer false and
  // change nothing (make a new list instead).
  virtual bool setPPD(ZKIPPD* model);
  virtual bool rebuildFeatureList();
  // Resets the cursor; the items stay until the list goes.
  virtual void resetFeatureList();
  // Each forwards to the progress handler; 0 without one. A non-zero
  // result of updateProgress tells the caller to stop.
  virtual int initializeProgress();
  virtual int updateProgress(unsigned long step, char const* text);
  virtual int startProgress(unsigned long step, char const* text);
  virtual int endProgress(unsigned long step, char const* text);
  virtual int reportError(unsigned long code, unsigned long step, char const* text);
  virtual void setPrismarErr(unsigned long code);

  PrismarItem* getFirstFeature();
  PrismarItem* getNextFeature();
  ZKIPPD* getPPD() const { return mModel; }
  // The color group's ("TPPrismar", else "TPColor") controls; null with the
  // error set (2 no model, 16 no groups, 6 no such roll-down).
  PPDXControls* getPPDControlList();
  // The color group itself, with the same errors.
  PPDXRollDown* getColorGroup();
  bool hasItems() const { return mHasItems; }
  ProgressHandler* getProgressHandler() const { return mHandler; }

 protected:
  // Runs work on the model through the progress handler
  // (ProgressHandler::forOwner): false, and work not run, once the fetch
  // worker building the list has been let go by its owner, who uses the
  // model again.
  bool onModel(std::function<void()> const& work);

  ZKIPPD* mModel;  // not owned
  bool mHasItems;
  UInt32 mError;
  ProgressHandler* mHandler;  // not owned, may be null
  PrismarItem* mCursor;
};

// The options shown in the pane itself: the color group's popups, then its
// booleans, that are neither expert options, two-way options nor the color
// mode.
class PrismarPaneItemList : public PrismarPPDItemList {
 public:
  explicit PrismarPaneItemList(ZKIPPD* model);
  bool initialize() override;
};

// Whether the keyword is longer than 4 characters and ends in exactly "Bidi".
bool isBidiKeyword(char const* keyword);
extern char const* const kBidiKeyword;
