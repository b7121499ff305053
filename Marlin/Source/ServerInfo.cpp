/*
 * Reads device details from the server. Attributes wraps an attribute session and turns a value
 * into an int or a CFString, localized on request. ServerDevice owns an Attributes session for one
 * device index and builds its tray and colorant lists from numbered attribute names the first time
 * they are needed; later updates only refresh the levels. ServerInfo counts the devices when
 * constructed and makes one ServerDevice per index. It fetches pretty names and the job count on
 * demand. TrayInfo and DeviceColorInfo own the CFStrings given to them.
 */
#include "ServerInfo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CoreFoundation/CFString.h"
#include "JobManagement.h"
#include "Localization.h"
#include "Marlin.h"
#include "MarlinText.h"
#include "ZKIDebug.h"

namespace {

std::string Numbered(char const* format, int k) {
  char name[64];
  // format carries one %d, filled with k; e.g. "vidInput%dName" with 2 gives "vidInput2Name".
  snprintf(name, sizeof name, format, k);
  return name;
}

// A localized text attribute, or null when it is missing or empty.
CFStringRef NonEmptyText(Attributes& attributes, char const* format, int k, int device) {
  CFStringRef s = attributes.GetAttributeSingleAsCFString(Numbered(format, k).c_str(), device, true);
  if (s && CFStringGetLength(s) == 0) {
    CFRelease(s);
    s = nullptr;
  }
  return s;
}

}  // namespace

// ------------------------------------------------------------- Attributes

Attributes::Attributes(Marlin* connection) : SessionBasedClass(connection) {}

Attributes::~Attributes() {}

SInt16 Attributes::OpenSession() { return OpenSynchronously(); }

AsyncTicket* Attributes::OpenSessionAsync() {
  AsyncTicket* ticket = new AsyncTicket(this);
  TesselStatus status = ATTR_openSession(Handle(), &mSession, ticket->GetTicket());
  // A request that did not start leaves the session idle; the ticket then
  // reports the failure.
  if (status == kTesselNoErr) mState = kSessionOpening;
  else mLastError = static_cast<SInt16>(status);
  return ticket;
}

SInt16 Attributes::CloseSession() {
  SInt16 status = static_cast<SInt16>(ATTR_closeSession(&mSession, 0));
  // The session counts as closed even when the SDK reports a failure.
  mOpen = false;
  return status;
}

int Attributes::GetAttributeSingleAsInt(char const* name, int device) {
  char** values = nullptr;
  char** syntaxes = nullptr;
  SInt32 count = 0;
  ATTR_getAttributeValues(&mSession, device, name, &values, &syntaxes, &count, 0);
  // A missing value gives 0. A long beyond int is clamped; e.g. "3000000000" gives INT_MAX where
  // long is 64-bit.
  long result = 0;
  if (values && values[0]) {
    errno = 0;
    result = strtol(values[0], nullptr, 10);
    if (result > INT_MAX) result = INT_MAX;
    if (result < INT_MIN) result = INT_MIN;
  }
  tessel_free(values);
  tessel_free(syntaxes);
  return static_cast<int>(result);
}

CFStringRef Attributes::GetAttributeSingleAsCFString(char const* name, int device, bool localize) {
  char** values = nullptr;
  char** syntaxes = nullptr;
  SInt32 count = 0;
  TesselStatus status = ATTR_getAttributeValues(&mSession, device, name, &values, &syntaxes, &count, 0);
  CFStringRef result = nullptr;
  if (status == kTesselNoErr && values && values[0]) {
    // The localized text is looked up by the value and the attribute name. When there is none, the
    // raw value is read as a server text.
    if (localize && mConnection) {
      Localization* localization = mConnection->GetLocalizationObject();
      if (localization) result = localization->GetKeywordString(values[0], name);
    }
    if (!result) result = CreateServerString(values[0]);
  }
  tessel_free(values);
  tessel_free(syntaxes);
  return result;
}

void Attributes::CheckScopes(int device) {
  char** scopes = nullptr;
  SInt32 scopeCount = 0;
  if (ATTR_getScopes(&mSession, device, &scopes, &scopeCount, 0) != kTesselNoErr || !scopes) {
    tessel_free(scopes);
    return;
  }
  // Writes each scope's keys and values to stderr, tab-separated. The scope loop stops at the
  // first null scope entry.
  for (SInt32 s = 0; s < scopeCount && scopes[s]; ++s) {
    char** keys = nullptr;
    char** values = nullptr;
    SInt32 count = 0;
    if (ATTR_getAttributeKeys(&mSession, device, scopes[s], &keys, &values, &count, 0) == kTesselNoErr &&
        keys && values) {
      for (SInt32 i = 0; i < count; ++i)
        fprintf(stderr, "%s\t\t%s\n", keys[i] ? keys[i] : "", values[i] ? values[i] : "");
    }
    tessel_free(keys);
    tessel_free(values);
  }
  tessel_free(scopes);
}

// ------------------------------------------------------------- TrayInfo

TrayInfo::TrayInfo(CFStringRef name, CFStringRef mediaName, CFStringRef mediaType, int maxCapacity)
    : mName(name), mMediaName(mediaName), mMediaType(mediaType), mMaxCapacity(maxCapacity),
      mCurrentLevel(0) {}

TrayInfo::~TrayInfo() {
  if (mName) CFRelease(mName);
  if (mMediaName) CFRelease(mMediaName);
  if (mMediaType) CFRelease(mMediaType);
}

void TrayInfo::SetTrayLevel(int level) {
  // Example: capacity 500 and a reported level of 520 keep 500. A negative level leaves the
  // current level as it was.
  if (level > mMaxCapacity) {
    ZKIDebugPrintf("server link: tray %s reports level %d above its capacity %d; taken as %d\n",
                   ZKIDebugText(mName).c_str(), level, static_cast<int>(mMaxCapacity),
                   static_cast<int>(mMaxCapacity));
    level = mMaxCapacity;
  }
  if (level >= 0) mCurrentLevel = level;
}

void TrayInfo::SetMediaName(CFStringRef mediaName) {
  // Handing in the name already held must not release it. Otherwise the new name is taken over,
  // owned.
  if (mMediaName == mediaName) return;
  if (mMediaName) CFRelease(mMediaName);
  mMediaName = mediaName;
}

// ------------------------------------------------------------- DeviceColorInfo

DeviceColorInfo::DeviceColorInfo(CFStringRef name, int maxCapacity, int currentLevel)
    : mName(name), mMaxCapacity(maxCapacity), mCurrentLevel(currentLevel) {}

DeviceColorInfo::~DeviceColorInfo() {
  if (mName) CFRelease(mName);
}

// ------------------------------------------------------------- ServerDevice

ServerDevice::ServerDevice(Marlin* connection, int index)
    : mIndex(index), mAttributes(new Attributes(connection)), mConnection(connection),
      mTraysFetched(false), mColorsFetched(false) {
  // The session is opened here, and its status is not checked.
  mAttributes->OpenSession();
}

ServerDevice::~ServerDevice() {
  mAttributes->CloseSession();
  delete mAttributes;
  for (TrayInfo* t : mTrays) delete t;
  for (DeviceColorInfo* c : mColors) delete c;
}

SInt16 ServerDevice::GetMessages(char* message1, char* message2) {
  char* m1 = nullptr;
  char* m2 = nullptr;
  TesselHandle handle = mConnection ? mConnection->GetServerHandle() : nullptr;
  TesselStatus status = DEV_getMessages(handle, mIndex, &m1, &m2, 0);
  if (status == kTesselNoErr) {
    // Each buffer must hold kDeviceMessageSize bytes. On failure both buffers are left untouched.
    if (message1) CopyServerText(message1, kDeviceMessageSize, m1);
    if (message2) CopyServerText(message2, kDeviceMessageSize, m2);
  }
  tessel_free(m1);
  tessel_free(m2);
  return static_cast<SInt16>(status);
}

void ServerDevice::FetchColorInfo() {
  if (mColorsFetched) return;
  int n = mAttributes->GetAttributeSingleAsInt("vidMarkerColorantNumOfColorants", mIndex);
  // Colorants are numbered from 1. A missing count reads as 0 and gives no entries.
  for (int k = 1; k <= n; ++k) {
    CFStringRef name = mAttributes->GetAttributeSingleAsCFString(
        Numbered("vidMarkerColorant%dValue", k).c_str(), mIndex, false);
    int maximum = mAttributes->GetAttributeSingleAsInt(Numbered("vidMarkerSupply%dMaxCapacity", k).c_str(), mIndex);
    int level = mAttributes->GetAttributeSingleAsInt(Numbered("vidMarkerSupply%dLevel", k).c_str(), mIndex);
    mColors.push_back(new DeviceColorInfo(name, maximum, level));
  }
  mColorsFetched = true;
}

void ServerDevice::FetchTrayInfo() {
  if (mTraysFetched) return;
  int n = mAttributes->GetTrayCount(mIndex);
  // The tray count is capped at kMaxTrays.
  if (n > kMaxTrays) n = kMaxTrays;
  TesselTrayRecord** records = nullptr;
  SInt32 recordCount = 0;
  TesselHandle handle = mConnection ? mConnection->GetServerHandle() : nullptr;
  if (DEV_getTrayInfo(handle, mIndex, &records, &recordCount, 0) != kTesselNoErr || !records)
    recordCount = 0;
  for (int k = 1; k <= n; ++k) {
    CFStringRef name = NonEmptyText(*mAttributes, "vidInput%dName", k, mIndex);
    if (!name) name = CreateApplicationString("unknown");
    int maximum = mAttributes->GetAttributeSingleAsInt(Numbered("vidInput%dMaxCapacity", k).c_str(), mIndex);
    int level = mAttributes->GetAttributeSingleAsInt(Numbered("vidInput%dCurrentLevel", k).c_str(), mIndex);
    CFStringRef media = NonEmptyText(*mAttributes, "vidInput%dMediaName", k, mIndex);
    // The media name is taken from the first source that has one: the input's media name, the
    // numbered media name, the tray record's first media string, then "unknown".
    if (!media) media = NonEmptyText(*mAttributes, "vidMedia%dName", k, mIndex);
    if (!media) {
      TesselTrayRecord* record = k - 1 < recordCount ? records[k - 1] : nullptr;
      char const* recordMedia =
          record && record->mediaStrings && record->mediaStrings[0] ? record->mediaStrings[0] : nullptr;
      media = CreateServerString(recordMedia ? recordMedia : "unknown");
    }
    CFStringRef type = NonEmptyText(*mAttributes, "vidInput%dMediaType", k, mIndex);
    if (!type) type = CreateApplicationString("unknown");
    TrayInfo* tray = new TrayInfo(name, media, type, maximum);
    tray->SetTrayLevel(level);
    mTrays.push_back(tray);
  }
  // The records are freed only after the loop, because CreateServerString has already copied the
  // text it needs.
  tessel_free(records);
  mTraysFetched = true;
}

void ServerDevice::UpdateDeviceInfo() {
  if (!mTraysFetched) FetchTrayInfo();
  if (!mColorsFetched) FetchColorInfo();
  int k = 1;
  // k restarts at 1 in push order, so the first tray reads vidInput1CurrentLevel and the first
  // colorant vidMarkerSupply1Level.
  for (TrayInfo* tray : mTrays)
    tray->SetTrayLevel(mAttributes->GetAttributeSingleAsInt(Numbered("vidInput%dCurrentLevel", k++).c_str(), mIndex));
  k = 1;
  for (DeviceColorInfo* color : mColors)
    color->SetCurrentLevel(mAttributes->GetAttributeSingleAsInt(Numbered("vidMarkerSupply%dLevel", k++).c_str(), mIndex));
}

// The first call builds both lists; every call refreshes their levels from the server.
void ServerDevice::GetAllDeviceInfo() {
  FetchColorInfo();
  UpdateDeviceInfo();
}

void ServerDevice::CheckAllScopes() { mAttributes->CheckScopes(mIndex); }

TrayInfo* ServerDevice::GetTrayInfo(int index) {
  // An out-of-range index returns null.
  if (index < 0 || index >= GetTrayCount()) return nullptr;
  return mTrays[static_cast<size_t>(index)];
}

DeviceColorInfo* ServerDevice::GetColorInfo(int index) {
  if (index < 0 || index >= GetColorCount()) return nullptr;
  return mColors[static_cast<size_t>(index)];
}

// ------------------------------------------------------------- ServerInfo

ServerInfo::ServerInfo(Marlin* connection)
    : SessionBasedClass(connection), mDeviceCount(-1), mJobs(nullptr), mPrettyNames(nullptr),
      mPrettyCount(-1) {
  // ServerInfo has no session of its own, so it counts as open from the start.
  mOpen = true;
  GetNumberOfDevices();
}

ServerInfo::~ServerInfo() {
  for (ServerDevice* d : mDevices) delete d;
  mDevices.clear();
  delete mJobs;
}

SInt16 ServerInfo::OpenSession() {
  mOpen = true;
  return 0;
}

AsyncTicket* ServerInfo::OpenSessionAsync() { return new AsyncTicket(this); }

int ServerInfo::GetNumberOfDevices() {
  // -1 means not counted or a failed count, so a failure is asked again on the next call. Devices
  // are appended only after a successful count, which is then cached, so they are never added
  // twice.
  if (mDeviceCount != -1) return mDeviceCount;
  SInt32 count = 0;
  if (DEV_getNumDevices(Handle(), &count, 0) != kTesselNoErr || count < 0) {
    mDeviceCount = -1;
    return -1;
  }
  mDeviceCount = count;
  for (SInt32 i = 0; i < count; ++i) mDevices.push_back(new ServerDevice(mConnection, i));
  return mDeviceCount;
}

AsyncTicket* ServerInfo::GetPrettyNamesAsync() {
  AsyncTicket* ticket = new AsyncTicket(this);
  // When the object is not open, the ticket is returned without a request being made.
  if (mOpen)
    mLastError = static_cast<SInt16>(
        DEV_getPrettyDeviceNameList(Handle(), &mPrettyNames, &mPrettyCount, ticket->GetTicket()));
  return ticket;
}

// Waits on the ticket and deletes it. The result is true when that yields 0.
bool ServerInfo::GetPrettyNames() { return AwaitAndDelete(GetPrettyNamesAsync(), -1) == 0; }

char const* ServerInfo::GetPrettyNameIndex(int i) const {
  if (mPrettyCount < 1 || !mPrettyNames || i < 0 || i >= mPrettyCount) return nullptr;
  return mPrettyNames[i];
}

ServerDevice* ServerInfo::FetchDeviceInfo(int i) {
  if (i < 0 || static_cast<size_t>(i) >= mDevices.size()) return nullptr;
  ServerDevice* device = mDevices[static_cast<size_t>(i)];
  // Every fetch refreshes the device's tray and colorant levels.
  device->GetAllDeviceInfo();
  return device;
}

int ServerInfo::GetNumberOfJobs() {
  // The job session is created and opened on the first request and kept for later counts.
  if (!mJobs) {
    mJobs = new JobManagement(mConnection);
    mJobs->OpenSession();
  }
  return mJobs->GetJobCount();
}

void ServerInfo::CheckDeviceScopes() {
  // A temporary device for index 0, with its own attribute session, is built and dumped to stderr.
  // It is closed and destroyed when the function returns.
  ServerDevice device(mConnection, 0);
  device.GetAllDeviceInfo();
  device.CheckAllScopes();
}
