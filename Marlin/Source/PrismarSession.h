// The server's color setup for one device: every color keyword with its
// default and its possible settings, and the scope objects that copy them
// into a PPD model as popup options whose keywords end in "Bidi".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "SessionBasedClass.h"
#include "TesselSDK/TesselTypes.h"

class Localization;
class ZKIPPD;

enum { kKeywordFieldSize = 256 };

// One setting of a color keyword.
class MenuItemsTriplet {
 public:
  // Copies value and description; takes display (owned).
  MenuItemsTriplet(char const* value, CFStringRef display, char const* description);
  virtual ~MenuItemsTriplet();
  char* value;          // malloc'd
  CFStringRef display;  // owned
  char* description;    // malloc'd

  MenuItemsTriplet(MenuItemsTriplet const&) = delete;
  MenuItemsTriplet& operator=(MenuItemsTriplet const&) = delete;
};

// A color keyword with its localized name, default and settings.
class KeywordContainer {
 public:
  typedef std::vector<MenuItemsTriplet*>::iterator SettingIterator;

  // A keyword of 256 bytes or more is cut to its whole characters within 255.
  explicit KeywordContainer(char const* keyword);
  virtual ~KeywordContainer();

  // Takes the name; null: the keyword.
  void SetLocalizedName(CFStringRef name);
  // Cut to its whole characters within 255 bytes; null: empty.
  void SetDefaultItem(char const* value);
  // Copies value and description; takes display, null: the value.
  void AddSettingString(char const* value, CFStringRef display, char const* description);

  char const* GetKeyword() const { return mKeyword; }
  CFStringRef GetLocalizedName() const { return mLocalizedName; }
  char const* GetDefaultItem() const { return mDefault; }
  SettingIterator FirstSetting() { return mSettings.begin(); }
  SettingIterator EndSetting() { return mSettings.end(); }
  SettingIterator NextSetting(SettingIterator it) { return ++it; }
  size_t GetSettingsCount() const { return mSettings.size(); }

  KeywordContainer(KeywordContainer const&) = delete;
  KeywordContainer& operator=(KeywordContainer const&) = delete;

 private:
  char mKeyword[kKeywordFieldSize];
  CFStringRef mLocalizedName;  // owned
  char mDefault[kKeywordFieldSize];
  std::vector<MenuItemsTriplet*> mSettings;  // owned
};

class PrismarSession : public SessionBasedClass {
 public:
  typedef std::map<std::string, KeywordContainer*>::iterator KeywordIterator;

  PrismarSession(Marlin* connection, char const* device);
  // Closes an open session, deletes the containers, frees the device.
  ~PrismarSession() override;

  SInt16 OpenSession() override { return OpenSession(nullptr); }
  AsyncTicket* OpenSessionAsync() override { return OpenSessionAsync(nullptr); }
  virtual SInt16 OpenSession(char const* device);
  virtual AsyncTicket* OpenSessionAsync(char const* device);
  SInt16 CloseSession() override;
  void AsyncCompletion(AsyncTicket* ticket) override;

  // Reads every key of the open session into the map; the status that
  // ended the walk (0 at the last key).
  SInt16 GetColorSettings();
  KeywordIterator KeywordObjectBegin() { return mKeywords.begin(); }
  KeywordIterator KeywordObjectEnd() { return mKeywords.end(); }
  KeywordContainer* GetKeywordObject(char const* keyword);
  size_t GetKeywordCount() const { return mKeywords.size(); }
  char const* GetDevice() const { return mDevice; }

 protected:
  // A non-null text replaces field's malloc'd copy (kept when no copy can
  // be made).
  static void ReplaceCopy(char*& field, char const* text);


  char* mDevice;  // malloc'd, may be null
  std::map<std::string, KeywordContainer*> mKeywords;  // owned containers

 private:
  // Replaces the device (when given) and opens the color-setup session,
  // through ticket when given.
  TesselColorStatus OpenColorSetup(char const* device, TesselTicket* ticket);
  // The session's current key: its localized name, default and settings.
  KeywordContainer* ReadCurrentKey(char* keyword, Localization* localization);
  // Stores the container under its keyword, in place of one kept before.
  void Keep(KeywordContainer* container);
};

// Creates a popup in the model's group (the color group, "TPPrismar" unless
// the caller names another) for every keyword of the session (keyword +
// "Bidi") that the model does not have yet, then reconciles them all.
class StPrismarToPPDManager {
 public:
  StPrismarToPPDManager(PrismarSession* session, ZKIPPD* model, char const* group = "TPPrismar");
  ~StPrismarToPPDManager() {}
  // Options created (for the tests and the diagnostics).
  int Created() const { return mCreated; }

 private:
  int mCreated;
};

// Brings the model's existing "Bidi" popups up to date with the session.
class StResyncPrismarToPPDManager {
 public:
  StResyncPrismarToPPDManager(PrismarSession* session, ZKIPPD* model);
  ~StResyncPrismarToPPDManager() {}
  int Reconciled() const { return mReconciled; }

 private:
  int mReconciled;
};
