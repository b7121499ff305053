// Reading the simulated servers' property-list file (docs/server-sdk.md).

#include "TesselSDK/TesselServerList.h"

#include <plist/plist.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessel {

namespace {

// Returns null when the node is missing or is not a dictionary, so lookups can be chained through
// absent parts of the file without checking each level.
plist_t item(plist_t dict, const char* key) {
  if (!dict || plist_get_node_type(dict) != PLIST_DICT) return nullptr;
  return plist_dict_get_item(dict, key);
}

bool isType(plist_t node, plist_type type) { return node && plist_get_node_type(node) == type; }

// A value as text: strings as they are, numbers in decimal, booleans 1 or 0.
bool text(plist_t node, std::string& out) {
  // Any other node type, such as a dictionary, array or date, gives false and leaves out
  // unchanged.
  if (!node) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      out = s ? s : "";
      free(s);
      return true;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // Negative integers come back as their two's complement.
      out = std::to_string(static_cast<long long>(v));
      return true;
    }
    // %g keeps six significant digits, so 0.1234567 becomes "0.123457" and 2.0 becomes "2".
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      char buffer[64];
      snprintf(buffer, sizeof buffer, "%g", v);
      out = buffer;
      return true;
    }
    case PLIST_BOOLEAN: {
      uint8_t v = 0;
      plist_get_bool_val(node, &v);
      out = v ? "1" : "0";
      return true;
    }
    default:
      return false;
  }
}

bool textItem(plist_t dict, const char* key, std::string& out) { return text(item(dict, key), out); }

// Booleans, dictionaries and arrays are not numbers.
bool number(plist_t node, double& out) {
  if (!node) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out = static_cast<double>(static_cast<long long>(v));
      return true;
    }
    case PLIST_REAL:
      plist_get_real_val(node, &out);
      return true;
    // A string counts only if strtod consumes all of it: "2.5" gives 2.5, while "2.5s" and ""
    // fail.
    case PLIST_STRING: {
      std::string s;
      text(node, s);
      char* end = nullptr;
      out = strtod(s.c_str(), &end);
      return end && *end == '\0' && !s.empty();
    }
    default:
      return false;
  }
}

// Truncates toward zero, so 2.9 or "2.9" gives 2. On failure out is left untouched, which keeps
// the caller's default (tray levels and capacities, the server's Jobs).
bool integerItem(plist_t dict, const char* key, SInt32& out) {
  double v = 0;
  if (!number(item(dict, key), v)) return false;
  out = static_cast<SInt32>(v);
  return true;
}

// Only the exact texts "1", "true" and "YES" count, so a plist boolean true or the integer 1 is
// true, but "yes" or a missing key is false.
bool boolItem(plist_t dict, const char* key) {
  plist_t node = item(dict, key);
  std::string s;
  return text(node, s) && (s == "1" || s == "true" || s == "YES");
}

// An array keeps only the items that convert to text and drops nested dictionaries or arrays. Any
// other value becomes a one-item list, and a missing node gives an empty one.
std::vector<std::string> textArray(plist_t node) {
  std::vector<std::string> out;
  if (isType(node, PLIST_ARRAY)) {
    for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
      std::string s;
      if (text(plist_array_get_item(node, i), s)) out.push_back(s);
    }
  } else {
    std::string s;
    if (text(node, s)) out.push_back(s);
  }
  return out;
}

// A null key from the iterator marks the end. Each key is freed after f returns, so f receives its
// own std::string copy.
template <class F>
void eachInDict(plist_t dict, F f) {
  if (!isType(dict, PLIST_DICT)) return;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(dict, &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, it, &key, &value);
    if (!key) break;
    f(std::string(key), value);
    free(key);
  }
  free(it);
}

template <class F>
void eachInArray(plist_t array, F f) {
  if (!isType(array, PLIST_ARRAY)) return;
  for (uint32_t i = 0; i < plist_array_get_size(array); ++i) f(plist_array_get_item(array, i));
}

// The dictionary form carries no values. Its Status goes through SInt32 to UInt16, so a Status of
// -1 is stored as 65535.
Attribute attributeOf(plist_t node) {
  Attribute a;
  if (isType(node, PLIST_DICT)) {  // {Status: n}: reading it fails
    SInt32 status = 0;
    integerItem(node, "Status", status);
    a.status = static_cast<UInt16>(status);
    a.syntax = "text";
    return a;
  }
  a.values = textArray(node);
  // The syntax follows the first element: "integer" only for a plist integer. Reals, booleans,
  // strings and an empty array all give "text".
  plist_t first = isType(node, PLIST_ARRAY) ? (plist_array_get_size(node) ? plist_array_get_item(node, 0) : nullptr) : node;
  a.syntax = isType(first, PLIST_UINT) ? "integer" : "text";
  return a;
}

// Leaves the attribute out entirely when the key is absent, instead of storing an empty one.
void setText(AttributeMap& map, const std::string& name, plist_t value) {
  if (value) map[name] = attributeOf(value);
}

// For example, ("vidInput%dName", 2) gives "vidInput2Name".
std::string numbered(const char* format, int k) {
  char buffer[128];
  snprintf(buffer, sizeof buffer, format, k);
  return buffer;
}

bool readDevice(plist_t dict, Device& d, std::string& error) {
  if (!isType(dict, PLIST_DICT)) {
    error = "a device is not a dictionary";
    return false;
  }
  if (!textItem(dict, "Name", d.name)) {
    error = "a device has no Name";
    return false;
  }
  // Only Name is required. PrettyName falls back to it, and Messages supplies at most the first
  // two entries.
  if (!textItem(dict, "PrettyName", d.prettyName)) d.prettyName = d.name;
  std::vector<std::string> messages = textArray(item(dict, "Messages"));
  if (messages.size() > 0) { d.hasMessage1 = true; d.message1 = messages[0]; }
  if (messages.size() > 1) { d.hasMessage2 = true; d.message2 = messages[1]; }

  plist_t trays = item(dict, "Trays");
  if (isType(trays, PLIST_ARRAY)) {
    uint32_t n = plist_array_get_size(trays);
    d.attributes["vidInputNumOfTrays"] = Attribute{{std::to_string(n)}, "integer", 0};
    for (uint32_t i = 0; i < n; ++i) {
      plist_t t = plist_array_get_item(trays, i);
      // Attribute numbers are 1-based, so the tray at index 0 fills vidInput1Name,
      // vidInput1MaxCapacity, and so on.
      int k = static_cast<int>(i) + 1;
      setText(d.attributes, numbered("vidInput%dName", k), item(t, "Name"));
      setText(d.attributes, numbered("vidInput%dMaxCapacity", k), item(t, "Capacity"));
      setText(d.attributes, numbered("vidInput%dCurrentLevel", k), item(t, "Level"));
      setText(d.attributes, numbered("vidInput%dMediaName", k), item(t, "Media"));
      setText(d.attributes, numbered("vidMedia%dName", k), item(t, "MediaName"));
      setText(d.attributes, numbered("vidInput%dMediaType", k), item(t, "MediaType"));
      TrayRecord r;
      std::string media, type;
      // RecordMedia takes precedence over Media. The media type is recorded only when some media
      // text was found.
      bool hasMedia = textItem(t, "RecordMedia", media) || textItem(t, "Media", media);
      if (hasMedia) {
        r.mediaStrings.push_back(media);
        if (textItem(t, "MediaType", type)) r.mediaStrings.push_back(type);
      }
      integerItem(t, "Level", r.level);
      integerItem(t, "Capacity", r.capacity);
      d.trayRecords.push_back(r);
    }
    // TrayRecords can only shorten the list. With 3 trays, TrayRecords 1 keeps one record, while
    // 5, 3 or a negative value keeps all three.
    SInt32 records = 0;
    if (integerItem(dict, "TrayRecords", records) && records >= 0 &&
        static_cast<size_t>(records) < d.trayRecords.size())
      d.trayRecords.resize(static_cast<size_t>(records));
  }
  plist_t colorants = item(dict, "Colorants");
  if (isType(colorants, PLIST_ARRAY)) {
    uint32_t n = plist_array_get_size(colorants);
    d.attributes["vidMarkerColorantNumOfColorants"] = Attribute{{std::to_string(n)}, "integer", 0};
    for (uint32_t i = 0; i < n; ++i) {
      plist_t c = plist_array_get_item(colorants, i);
      int k = static_cast<int>(i) + 1;
      setText(d.attributes, numbered("vidMarkerColorant%dValue", k), item(c, "Name"));
      setText(d.attributes, numbered("vidMarkerSupply%dMaxCapacity", k), item(c, "Capacity"));
      setText(d.attributes, numbered("vidMarkerSupply%dLevel", k), item(c, "Level"));
    }
  }
  // The Attributes dictionary is read after trays and colorants, so an entry with the same name
  // replaces the generated one.
  eachInDict(item(dict, "Attributes"), [&](const std::string& name, plist_t value) {
    d.attributes[name] = attributeOf(value);
  });
  // Entries without a Key are skipped. Each value may be plain text or a dictionary holding Value;
  // other items are dropped.
  eachInArray(item(dict, "ColorSetup"), [&](plist_t k) {
    ColorKey key;
    if (!textItem(k, "Key", key.key)) return;
    key.hasDefault = textItem(k, "Default", key.defaultValue);
    eachInArray(item(k, "Values"), [&](plist_t v) {
      std::string value;
      if (text(v, value) || textItem(v, "Value", value)) key.values.push_back(value);
    });
    d.colorSetup.push_back(key);
  });
  eachInDict(item(dict, "Profiles"), [&](const std::string& description, plist_t value) {
    std::string id;
    if (text(value, id)) d.profiles[description] = id;
  });
  // A link is kept only when Source, Destination and Name are all present as text.
  eachInArray(item(dict, "DeviceLinks"), [&](plist_t l) {
    DeviceLink link;
    if (textItem(l, "Source", link.source) && textItem(l, "Destination", link.destination) &&
        textItem(l, "Name", link.name))
      d.links.push_back(link);
  });
  return true;
}

void readStrings(plist_t dict, LocaleStrings& s) {
  eachInDict(item(dict, "Keys"), [&](const std::string& key, plist_t value) {
    std::string t;
    if (text(value, t)) s.keys[key] = t;
  });
  // Contexts is a two-level table, context to key to text. Non-text entries at either level are
  // skipped.
  eachInDict(item(dict, "Contexts"), [&](const std::string& context, plist_t table) {
    eachInDict(table, [&](const std::string& key, plist_t value) {
      std::string t;
      if (text(value, t)) s.contexts[context][key] = t;
    });
  });
}

bool readServer(plist_t dict, Server& s, std::string& error) {
  if (!isType(dict, PLIST_DICT)) {
    error = "a server is not a dictionary";
    return false;
  }
  s.names = textArray(item(dict, "Names"));
  // A server with no usable name is rejected, since answersTo matches only against these names.
  if (s.names.empty()) {
    error = "a server has no Names";
    return false;
  }
  s.unreachable = boolItem(dict, "Unreachable");
  eachInDict(item(dict, "Information"), [&](const std::string& name, plist_t value) {
    s.information[name] = attributeOf(value);
  });
  eachInArray(item(dict, "Features"), [&](plist_t f) {
    std::string name, value;
    if (!textItem(f, "Name", name)) return;
    textItem(f, "Value", value);
    s.features.emplace_back(name, value);
    // Localized feature names go into the same per-locale keys table that the Localization Strings
    // fill afterwards, so a key of the same name there overwrites them.
    eachInDict(item(f, "LocalizedNames"), [&](const std::string& locale, plist_t t) {
      std::string localized;
      if (text(t, localized)) s.strings[locale].keys[name] = localized;
    });
  });
  plist_t loc = item(dict, "Localization");
  textItem(loc, "DefaultLocale", s.defaultLocale);
  s.locales = textArray(item(loc, "Locales"));
  textItem(loc, "DefaultEncoding", s.defaultEncoding);
  s.encodings = textArray(item(loc, "Encodings"));
  eachInDict(item(loc, "Strings"), [&](const std::string& locale, plist_t table) {
    readStrings(table, s.strings[locale]);
  });
  // After the first device that fails, the rest are not read, and error keeps that first device's
  // message.
  bool ok = true;
  eachInArray(item(dict, "Devices"), [&](plist_t d) {
    Device device;
    if (ok && readDevice(d, device, error)) s.devices.push_back(device);
    else ok = false;
  });
  if (!ok) return false;
  // A call with no Status keeps CallSpec's default status, and a zero, negative or unreadable
  // Delay keeps its default delay.
  eachInDict(item(dict, "Calls"), [&](const std::string& function, plist_t spec) {
    CallSpec c;
    SInt32 status = 0;
    double delay = 0;
    if (integerItem(spec, "Status", status)) c.status = static_cast<UInt16>(status);
    if (number(item(spec, "Delay"), delay) && delay > 0) c.delay = delay;
    s.calls[function] = c;
  });
  integerItem(dict, "Jobs", s.jobs);
  return true;
}

}  // namespace

bool Server::answersTo(const char* name) const {
  // The match ignores case, so "PRINT.example" answers for "print.example". A null name never
  // matches.
  if (!name) return false;
  for (const std::string& n : names)
    if (strcasecmp(n.c_str(), name) == 0) return true;
  return false;
}

// A function not listed under Calls gets a default-constructed CallSpec.
CallSpec Server::call(const char* function) const {
  auto it = calls.find(function);
  return it == calls.end() ? CallSpec() : it->second;
}

// The device's own attribute wins. An out-of-range device, such as -1, goes straight to the
// server's Information. The pointer refers into these maps and is valid only while the server is
// unchanged.
const Attribute* Server::attribute(SInt32 device, const std::string& name) const {
  if (device >= 0 && static_cast<size_t>(device) < devices.size()) {
    auto it = devices[static_cast<size_t>(device)].attributes.find(name);
    if (it != devices[static_cast<size_t>(device)].attributes.end()) return &it->second;
  }
  auto it = information.find(name);
  return it == information.end() ? nullptr : &it->second;
}

// A null name picks the first device. Otherwise the match against the pretty name or the name is
// exact and case-sensitive, unlike answersTo. The result is -1 when nothing matches or there are
// no devices.
SInt32 Server::findDevice(const char* name) const {
  if (devices.empty()) return -1;
  if (!name) return 0;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].prettyName == name || devices[i].name == name) return static_cast<SInt32>(i);
  return -1;
}

bool LoadServerList(const std::string& path, ServerList& servers, std::string& error) {
  // Both outputs are cleared first, so a failed load never leaves a previous list or message
  // behind.
  servers.clear();
  error.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string data = buffer.str();
  plist_t root = nullptr;
  // An empty file is not parsed and leaves root null, which reports it as not a property list.
  if (!data.empty()) plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  if (!root) {
    error = path + " is not a property list";
    return false;
  }
  // The root may be the server array itself or a dictionary holding it under Servers.
  plist_t list = isType(root, PLIST_ARRAY) ? root : item(root, "Servers");
  bool ok = isType(list, PLIST_ARRAY);
  if (!ok) error = path + " has no Servers array";
  // The loop stops at the first server that fails to read.
  for (uint32_t i = 0; ok && i < plist_array_get_size(list); ++i) {
    auto server = std::make_shared<Server>();
    ok = readServer(plist_array_get_item(list, i), *server, error);
    if (ok) servers.push_back(server);
  }
  // Every value has already been copied into the Server objects, so the parsed tree can be
  // released before returning.
  plist_free(root);
  // Loading is all or nothing: one bad server discards those read before it.
  if (!ok) servers.clear();
  return ok;
}

}  // namespace tessel
