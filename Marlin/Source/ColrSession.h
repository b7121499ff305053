// The server's color session for one device: profile identifiers of ICC
// profile descriptions and the device-link profiles between two of them.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"
#include "PrismarSession.h"

class ColrSession : public PrismarSession {
 public:
  ColrSession(Marlin* connection, char const* device);
  // Closes a session that is still open.
  ~ColrSession() override;

  SInt16 OpenSession() override { return OpenSession(nullptr); }
  AsyncTicket* OpenSessionAsync() override { return OpenSessionAsync(nullptr); }
  SInt16 OpenSession(char const* device) override;
  AsyncTicket* OpenSessionAsync(char const* device) override;
  SInt16 CloseSession() override;

  // id holds 256 bytes. True with the identifier copied; true with an empty
  // id when the call succeeded without one; false otherwise (id empty).
  bool DescriptionToProfileID(char const* description, char* id);
  // name holds 256 bytes; localized (when given) receives the name's
  // translation or null (the caller releases it).
  bool GetDeviceLinkNameByProfileID(char const* source, char const* destination, char* name,
                                    CFStringRef* localized);
  bool GetDeviceLinkNameByKeywords(char const* description1, char const* description2,
                                   char* name, CFStringRef* localized);
  char const* GetColrDevice() const { return mColrDevice; }

 private:
  // Replaces the device (when given) and opens the color session, through
  // ticket when given.
  TesselColorStatus OpenColorSession(char const* device, TesselTicket* ticket);

  char* mColrDevice;  // malloc'd, null at creation
};

// Pairs two keyword settings of a color setup for the device-link question.
class DeviceLinkHelper {
 public:
  DeviceLinkHelper(ColrSession* colr, PrismarSession* setup) : mColr(colr), mSetup(setup) {}
  virtual ~DeviceLinkHelper() { mColr = nullptr; mSetup = nullptr; }

  bool FindDeviceLink(char const* keyword1, char const* value1, char const* keyword2,
                      char const* value2, char* name, CFStringRef* localized);

  DeviceLinkHelper(DeviceLinkHelper const&) = delete;
  DeviceLinkHelper& operator=(DeviceLinkHelper const&) = delete;

 private:
  ColrSession* mColr;      // not owned
  PrismarSession* mSetup;  // not owned
};
