// What the server link knows about the printers (devices) behind a server:
// their number and names, and per device its status messages, input trays
// and colorants, read as named attributes.
#pragma once

#include <vector>

#include "CoreFoundation/CFBase.h"
#include "SessionBasedClass.h"

class JobManagement;

// The most trays a device reports.
enum { kMaxTrays = 10 };
// The size of each message buffer of ServerDevice::GetMessages.
enum { kDeviceMessageSize = 256 };

// The attribute session of one device.
class Attributes : public SessionBasedClass {
 public:
  explicit Attributes(Marlin* connection);
  ~Attributes() override;

  // Synchronous open (-1 without a ticket).
  SInt16 OpenSession() override;
  AsyncTicket* OpenSessionAsync() override;
  SInt16 CloseSession() override;
  void AsyncCompletion(AsyncTicket* ticket) override { SessionBasedClass::AsyncCompletion(ticket); }

  // The attribute's first value as a decimal integer; 0 without a value.
  int GetAttributeSingleAsInt(char const* name, int device);
  // The attribute's first value as text, localized (the attribute name as
  // context) when asked and the server has a translation; null without a
  // value. The caller releases it.
  CFStringRef GetAttributeSingleAsCFString(char const* name, int device, bool localize);
  int GetTrayCount(int device) { return GetAttributeSingleAsInt("vidInputNumOfTrays", device); }
  // Writes the device's scopes and attributes to standard error.
  void CheckScopes(int device);
};

// One input tray: names, capacity and level.
class TrayInfo {
 public:
  // Takes over the three strings.
  TrayInfo(CFStringRef name, CFStringRef mediaName, CFStringRef mediaType, int maxCapacity);
  ~TrayInfo();

  // A level above the capacity is limited to it (with a line on standard
  // error); only a result of 0 or more is stored.
  void SetTrayLevel(int level);
  // Releases the old media name and takes the new one.
  void SetMediaName(CFStringRef mediaName);

  CFStringRef GetTrayName() const { return mName; }
  CFStringRef GetMediaName() const { return mMediaName; }
  CFStringRef GetMediaType() const { return mMediaType; }
  int GetMaxLevel() const { return mMaxCapacity; }
  // 0 until a level was stored.
  int GetCurrentLevel() const { return mCurrentLevel; }

  TrayInfo(TrayInfo const&) = delete;
  TrayInfo& operator=(TrayInfo const&) = delete;

 private:
  CFStringRef mName;
  CFStringRef mMediaName;
  CFStringRef mMediaType;
  SInt32 mMaxCapacity;
  SInt32 mCurrentLevel;
};

// One colorant and its supply.
class DeviceColorInfo {
 public:
  // Takes over the name.
  DeviceColorInfo(CFStringRef name, int maxCapacity, int currentLevel);
  virtual ~DeviceColorInfo();
  CFStringRef GetColorName() const { return mName; }
  int GetMaxCapacity() const { return mMaxCapacity; }
  int GetCurrentLevel() const { return mCurrentLevel; }
  void SetCurrentLevel(int level) { mCurrentLevel = level; }

  DeviceColorInfo(DeviceColorInfo const&) = delete;
  DeviceColorInfo& operator=(DeviceColorInfo const&) = delete;

 private:
  CFStringRef mName;
  SInt32 mMaxCapacity;
  SInt32 mCurrentLevel;
};

// One device of the server, with its own attribute session.
class ServerDevice {
 public:
  typedef std::vector<TrayInfo*>::iterator TrayIterator;
  typedef std::vector<DeviceColorInfo*>::iterator ColorIterator;

  // Opens the device's attribute session.
  ServerDevice(Marlin* connection, int index);
  // Closes and deletes the attribute session; deletes the trays and
  // colorants.
  virtual ~ServerDevice();

  // The two status messages (UTF-8) into buffers of kDeviceMessageSize
  // bytes (an empty text for a missing one, longer ones cut after a whole
  // character); on failure the SDK status and the buffers as they were.
  SInt16 GetMessages(char* message1, char* message2);
  // Lists the colorants, once.
  void FetchColorInfo();
  // Lists the trays (at most kMaxTrays), once.
  void FetchTrayInfo();
  // Lists what is not listed yet, then re-reads every level.
  void UpdateDeviceInfo();
  void GetAllDeviceInfo();
  // Writes every scope and attribute of the device to standard error.
  void CheckAllScopes();

  int GetDeviceIndex() const { return mIndex; }
  TrayIterator TrayInfoBegin() { return mTrays.begin(); }
  TrayIterator TrayInfoEnd() { return mTrays.end(); }
  ColorIterator ColorInfoBegin() { return mColors.begin(); }
  ColorIterator ColorInfoEnd() { return mColors.end(); }
  int GetTrayCount() const { return static_cast<int>(mTrays.size()); }
  int GetColorCount() const { return static_cast<int>(mColors.size()); }
  // The record at the index, or null for an index outside the list.
  TrayInfo* GetTrayInfo(int index);
  DeviceColorInfo* GetColorInfo(int index);

  ServerDevice(ServerDevice const&) = delete;
  ServerDevice& operator=(ServerDevice const&) = delete;

 private:
  SInt32 mIndex;
  std::vector<TrayInfo*> mTrays;
  std::vector<DeviceColorInfo*> mColors;
  Attributes* mAttributes;
  Marlin* mConnection;
  bool mTraysFetched;
  bool mColorsFetched;
};

// The devices of the server. Open from the start: its calls need no
// session.
class ServerInfo : public SessionBasedClass {
 public:
  // Counts the devices (and creates them).
  explicit ServerInfo(Marlin* connection);
  // Deletes the devices, then the job session.
  ~ServerInfo() override;

  SInt16 OpenSession() override;
  AsyncTicket* OpenSessionAsync() override;
  SInt16 CloseSession() override { return 0; }

  // The number of devices, asked once it is known; -1 when it could not be
  // had (the next call asks again).
  int GetNumberOfDevices();
  // Starts fetching the devices' pretty names.
  AsyncTicket* GetPrettyNamesAsync();
  // The same, waiting for it: true when the names came.
  bool GetPrettyNames();
  int CountPrettyNames() const { return mPrettyCount; }
  // The i-th pretty name (the SDK's), or null.
  char const* GetPrettyNameIndex(int i) const;
  // Device i brought up to date, or null for an index outside the devices.
  ServerDevice* FetchDeviceInfo(int i);
  // Opens the job session on first use; its job count.
  int GetNumberOfJobs();
  // Writes every attribute of device 0 to standard error.
  void CheckDeviceScopes();

 private:
  SInt32 mDeviceCount;
  std::vector<ServerDevice*> mDevices;
  JobManagement* mJobs;
  char** mPrettyNames;
  SInt32 mPrettyCount;
};
