// The simulated servers behind the Tessel SDK, read from the property-list
// file that ZKI_TESSEL_SERVERS names (format: docs/server-sdk.md). Internal
// to the SDK.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TesselSDK/TesselTypes.h"

namespace tessel {

// A configured outcome of one SDK call: its status and how long it takes.
struct CallSpec {
  UInt16 status = 0;
  double delay = 0.0;  // seconds
};

struct Attribute {
  std::vector<std::string> values;
  std::string syntax;   // "integer" or "text"
  UInt16 status = 0;    // non-zero: reading it fails with this status
};
typedef std::map<std::string, Attribute> AttributeMap;

struct TrayRecord {
  std::vector<std::string> mediaStrings;  // media name, media type
  SInt32 level = 0;
  SInt32 capacity = 0;
};

struct ColorKey {
  std::string key;
  bool hasDefault = false;
  std::string defaultValue;
  std::vector<std::string> values;
};

struct DeviceLink {
  std::string source, destination, name;
};

struct Device {
  std::string name;
  std::string prettyName;
  bool hasMessage1 = false, hasMessage2 = false;
  std::string message1, message2;
  AttributeMap attributes;  // the device scope (trays, colorants, overrides)
  std::vector<TrayRecord> trayRecords;
  std::vector<ColorKey> colorSetup;
  std::map<std::string, std::string> profiles;  // description -> identifier
  std::vector<DeviceLink> links;
};

struct LocaleStrings {
  std::map<std::string, std::string> keys;                                  // no context
  std::map<std::string, std::map<std::string, std::string>> contexts;       // context -> key -> text
};

struct Server {
  std::vector<std::string> names;
  bool unreachable = false;
  AttributeMap information;  // the server scope, seen by every device
  std::vector<std::pair<std::string, std::string>> features;
  std::string defaultLocale = "en_US";
  std::vector<std::string> locales;
  std::string defaultEncoding = "UTF-8";
  std::vector<std::string> encodings;
  std::map<std::string, LocaleStrings> strings;  // locale -> strings
  std::vector<Device> devices;
  std::map<std::string, CallSpec> calls;
  SInt32 jobs = 0;

  bool answersTo(const char* name) const;
  // The configured outcome of the call, or a plain success.
  CallSpec call(const char* function) const;
  // The attribute of the device (device scope first, then server scope), or
  // null.
  const Attribute* attribute(SInt32 device, const std::string& name) const;
  // The device whose pretty name or name is given; null gives device 0.
  SInt32 findDevice(const char* name) const;
};

typedef std::vector<std::shared_ptr<const Server>> ServerList;

// Reads the server list file; false with a message when it cannot be read
// or is malformed (the list is then empty).
bool LoadServerList(const std::string& path, ServerList& servers, std::string& error);

}  // namespace tessel
