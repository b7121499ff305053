// Resource Manager over property-list resource files (format in
// Resources.h). A file is read whole when it is opened; its resources are
// kept decoded (texts as UTF-16) until it is closed.
#include "CarbonCore/Resources.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CoreFoundation/ZKIEncodings.h"

namespace {

// 'STR#' holds string lists and 'STR ' single strings; the second code ends in a space because
// four characters are required.
constexpr ResType kStrListType = ZKI_FOURCC('S', 'T', 'R', '#');
constexpr ResType kStrType = ZKI_FOURCC('S', 'T', 'R', ' ');
// The UTF-8 encoding value that ZKIDecodeBytes expects; TextEncodingConverter.cpp uses the same
// constant.
constexpr UInt32 kCFUTF8 = 0x08000100;

// One decoded resource; only the member that matches kind is filled: text for a string, list for
// an array, data for raw bytes.
struct Resource {
  enum Kind { kText, kList, kData } kind = kData;
  std::u16string text;
  std::vector<std::u16string> list;
  std::string data;
};

// Type to id to resource; assigning an existing type and id replaces the earlier entry.
typedef std::map<ResType, std::map<SInt16, Resource>> ResourceMap;

// opens counts how often the file was opened, and the file leaves the chain when CloseResFile
// brings the count to 0. path is the resolved path used to spot a second open.
struct ResFile {
  SInt16 refNum;
  std::string path;
  int opens;
  ResourceMap resources;
};

// current 0 means no file is current; nextRef is the first number tried for the next new file.
struct ResTables {
  std::mutex lock;
  std::vector<ResFile> chain;  // in order of opening: the newest last
  SInt16 current = 0;
  SInt16 nextRef = 1;
};

ResTables& tables() {
  // Allocated once and never deleted, so the tables outlive static destructors.
  static ResTables* t = new ResTables();
  return *t;
}

// Per thread, so ResError on one thread never reports another thread's call.
thread_local OSErr tResError = noErr;

inline void setErr(OSErr e) { tResError = e; }

bool utf8ToUTF16(const char* s, size_t n, std::u16string& out) {
  return ZKIDecodeBytes(kCFUTF8, reinterpret_cast<const UInt8*>(s), n, out);
}

bool stringValue(plist_t node, std::u16string& out) {
  if (!PLIST_IS_STRING(node)) return false;
  char* s = nullptr;
  plist_get_string_val(node, &s);
  if (s == nullptr) return false;
  bool ok = utf8ToUTF16(s, std::strlen(s), out);
  std::free(s);
  return ok;
}

bool parseID(const char* text, SInt16& id) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Rejects trailing text such as "12a" and values outside SInt16 such as "40000"; the overflow
  // value LONG_MAX from strtol falls outside too.
  if (*end != 0 || v < SHRT_MIN || v > SHRT_MAX) return false;
  id = (SInt16)v;
  return true;
}

// Reads the resources of a plist document; false when the root is not a
// dictionary. Entries of unknown shape are skipped.
bool parseMap(const std::string& bytes, ResourceMap& out) {
  // plist_from_memory takes a 32-bit length, so larger files are refused, as are empty ones.
  if (bytes.empty() || bytes.size() > UINT32_MAX) return false;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), (uint32_t)bytes.size(), &root);
  if (root == nullptr) return false;
  if (!PLIST_IS_DICT(root)) {
    plist_free(root);
    return false;
  }
  plist_dict_iter typeIter = nullptr;
  plist_dict_new_iter(root, &typeIter);
  for (;;) {
    char* typeKey = nullptr;
    plist_t typeDict = nullptr;
    plist_dict_next_item(root, typeIter, &typeKey, &typeDict);
    // A null value marks the end of the dictionary.
    if (typeDict == nullptr) {
      std::free(typeKey);
      break;
    }
    // Only keys of exactly four bytes become types, e.g. "STR#"; other keys and non-dictionary
    // values are skipped.
    if (typeKey != nullptr && std::strlen(typeKey) == 4 && PLIST_IS_DICT(typeDict)) {
      const unsigned char* k = reinterpret_cast<const unsigned char*>(typeKey);
      // The first character goes into the highest byte, so the key "STR#" equals
      // ZKI_FOURCC('S','T','R','#').
      ResType type = ZKI_FOURCC(k[0], k[1], k[2], k[3]);
      plist_dict_iter idIter = nullptr;
      plist_dict_new_iter(typeDict, &idIter);
      for (;;) {
        char* idKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(typeDict, idIter, &idKey, &value);
        if (value == nullptr) {
          std::free(idKey);
          break;
        }
        SInt16 id = 0;
        Resource res;
        bool ok = parseID(idKey, id);
        if (ok && PLIST_IS_STRING(value)) {
          res.kind = Resource::kText;
          ok = stringValue(value, res.text);
        } else if (ok && PLIST_IS_ARRAY(value)) {
          res.kind = Resource::kList;
          uint32_t n = plist_array_get_size(value);
          // One element that is not a valid string stops the loop and drops the whole list.
          for (uint32_t i = 0; ok && i < n; ++i) {
            std::u16string s;
            ok = stringValue(plist_array_get_item(value, i), s);
            res.list.push_back(s);
          }
        } else if (ok && PLIST_IS_DATA(value)) {
          res.kind = Resource::kData;
          char* d = nullptr;
          uint64_t len = 0;
          plist_get_data_val(value, &d, &len);
          if (d != nullptr) res.data.assign(d, (size_t)len);
          std::free(d);
        } else {
          ok = false;
        }
        // A bad id or value skips only this entry; the file still opens.
        if (ok) out[type][id] = res;
        std::free(idKey);
      }
      std::free(idIter);
    }
    std::free(typeKey);
  }
  std::free(typeIter);
  plist_free(root);
  return true;
}

// The text in the application encoding: unmappable characters become '?';
// at most maxBytes bytes, never ending inside a character.
std::string encodeText(const std::u16string& text, size_t maxBytes) {
  UInt32 encoding = GetApplicationTextEncoding();
  std::string out;
  std::string piece;
  for (size_t i = 0; i < text.size();) {
    // A high surrogate with a following unit is encoded as a pair, so no pair is split; a high
    // surrogate that ends the text goes alone.
    size_t n = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
    if (!ZKIEncodeChars(encoding, reinterpret_cast<const UniChar*>(text.data() + i), n, piece, '?')) piece = "?";
    // Stops at the first character that does not fit, e.g. with maxBytes 255 and 254 bytes
    // written, a two-byte character ends the text at 254.
    if (out.size() + piece.size() > maxBytes) break;
    out += piece;
    i += n;
  }
  return out;
}

void toPascal(const std::string& s, unsigned char* out) {
  // Longer strings are cut at 255; callers already pass text limited to 255 bytes.
  size_t n = s.size() > 255 ? 255 : s.size();
  out[0] = (unsigned char)n;
  std::memcpy(out + 1, s.data(), n);
}

// Caller holds the lock. Index of a reference number in the chain, or -1.
int indexOf(ResTables& t, SInt16 refNum) {
  for (size_t i = 0; i < t.chain.size(); ++i) {
    if (t.chain[i].refNum == refNum) return (int)i;
  }
  return -1;
}

// Caller holds the lock. The resource, searching from the current file
// (through older files unless oneFile).
const Resource* find(ResTables& t, ResType type, SInt16 id, bool oneFile) {
  // With no current file (0) or an unknown one, indexOf gives -1 and nothing is found. The search
  // walks from the current file toward older ones, which sit at lower indices.
  int start = indexOf(t, t.current);
  for (int i = start; i >= 0; --i) {
    const ResourceMap& m = t.chain[(size_t)i].resources;
    auto byType = m.find(type);
    if (byType != m.end()) {
      auto res = byType->second.find(id);
      if (res != byType->second.end()) return &res->second;
    }
    if (oneFile) break;
  }
  return nullptr;
}

// The bytes of a resource as GetResource hands them out.
std::string resourceBytes(const Resource& res, ResType type) {
  switch (res.kind) {
    case Resource::kText: {
      // Only 'STR ' texts get a length byte; a string under any other type comes back as bare
      // encoded bytes.
      if (type == kStrType) {
        std::string s = encodeText(res.text, 255);
        return std::string(1, (char)s.size()) + s;
      }
      return encodeText(res.text, SIZE_MAX);
    }
    case Resource::kList: {
      // The count is a big-endian 16-bit value capped at 0xFFFF: 300 strings give the bytes 0x01
      // 0x2C.
      size_t count = res.list.size() > 0xFFFF ? 0xFFFF : res.list.size();
      std::string out;
      out.push_back((char)(count >> 8));
      out.push_back((char)count);
      for (size_t i = 0; i < count; ++i) {
        std::string s = encodeText(res.list[i], 255);
        out.push_back((char)s.size());
        out += s;
      }
      return out;
    }
    case Resource::kData:
      return res.data;
  }
  return std::string();
}

Handle getResource(ResType type, SInt16 id, bool oneFile) {
  std::string bytes;
  {
    ResTables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    const Resource* res = find(t, type, id, oneFile);
    if (res == nullptr) {
      setErr(resNotFound);
      return nullptr;
    }
    // The bytes are built under the lock; the handle is allocated after the lock is released.
    bytes = resourceBytes(*res, type);
  }
  Handle h = NewHandle((Size)bytes.size());
  if (h == nullptr) {
    setErr(memFullErr);
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  setErr(noErr);
  return h;
}

SInt16 openAtPath(const std::string& rawPath) {
  std::string path = rawPath;
  char resolved[PATH_MAX];
  // realpath lets two spellings of one file share an entry; when it fails, for a missing file for
  // instance, the raw path is kept and stat below reports fnfErr.
  if (realpath(rawPath.c_str(), resolved) != nullptr) path = resolved;
  ResTables& t = tables();
  {
    // The lock is dropped while the file is read and parsed, so other Resource Manager calls are
    // not held up by disk reads.
    std::lock_guard<std::mutex> guard(t.lock);
    for (ResFile& f : t.chain) {
      if (f.path == path) {
        ++f.opens;
        t.current = f.refNum;
        setErr(noErr);
        return f.refNum;
      }
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    setErr(fnfErr);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    // A directory is not a resource file, so it gives mapReadErr rather than fnfErr.
    setErr(mapReadErr);
    return -1;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    setErr(permErr);
    return -1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ResourceMap resources;
  if (!parseMap(bytes, resources)) {
    setErr(mapReadErr);
    return -1;
  }
  // Reacquired and held to the end; the chain is checked again because the lock was free during
  // parsing, and in that case the freshly parsed map is dropped.
  std::lock_guard<std::mutex> guard(t.lock);
  // Another thread may have opened it meanwhile.
  for (ResFile& f : t.chain) {
    if (f.path == path) {
      ++f.opens;
      t.current = f.refNum;
      setErr(noErr);
      return f.refNum;
    }
  }
  SInt16 ref = t.nextRef;
  while (ref <= 0 || indexOf(t, ref) >= 0) ref = ref >= SHRT_MAX ? 1 : (SInt16)(ref + 1);
  t.nextRef = ref >= SHRT_MAX ? 1 : (SInt16)(ref + 1);
  // The new file goes last, as the newest, and becomes current.
  t.chain.push_back(ResFile{ref, path, 1, std::move(resources)});
  t.current = ref;
  setErr(noErr);
  return ref;
}

SInt16 countResources(ResType type, bool oneFile) {
  ResTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  long n = 0;
  for (int i = indexOf(t, t.current); i >= 0; --i) {
    const ResourceMap& m = t.chain[(size_t)i].resources;
    auto byType = m.find(type);
    if (byType != m.end()) n += (long)byType->second.size();
    if (oneFile) break;
  }
  setErr(noErr);
  // The counts of every file searched are summed, then capped at SHRT_MAX to fit the result.
  return (SInt16)(n > SHRT_MAX ? SHRT_MAX : n);
}

}  // namespace

extern "C" {

OSErr ResError(void) { return tResError; }

SInt16 CurResFile(void) {
  ResTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  setErr(noErr);
  return t.current;
}

void UseResFile(SInt16 refNum) {
  ResTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  // 0 is always accepted and makes no file current.
  if (refNum != 0 && indexOf(t, refNum) < 0) {
    setErr(resFNotFound);
    return;
  }
  t.current = refNum;
  setErr(noErr);
}

void CloseResFile(SInt16 refNum) {
  ResTables& t = tables();
  std::lock_guard<std::mutex> guard(t.lock);
  int i = indexOf(t, refNum);
  if (i < 0) {
    setErr(resFNotFound);
    return;
  }
  setErr(noErr);
  // An earlier open remains, so the file stays in the chain and current is unchanged.
  if (--t.chain[(size_t)i].opens > 0) return;
  // Closing the current file makes the file opened just before it current, or 0 when it was the
  // oldest; closing another file leaves current alone.
  if (t.current == refNum) t.current = i > 0 ? t.chain[(size_t)i - 1].refNum : 0;
  t.chain.erase(t.chain.begin() + i);
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8) {
  char path[PATH_MAX + 1];
  if (spec == nullptr) {
    setErr(paramErr);
    return -1;
  }
  if (!ZKIFSSpecGetPath(spec, path, sizeof path)) {
    setErr(dirNFErr);
    return -1;
  }
  return openAtPath(path);
}

SInt16 ZKIOpenResFileAtPath(const char* posixPath) {
  if (posixPath == nullptr || *posixPath == 0) {
    setErr(paramErr);
    return -1;
  }
  return openAtPath(posixPath);
}

SInt16 FSOpenResFile(const FSRef* ref, SInt8) {
  UInt8 path[PATH_MAX + 1];
  // Any failure to turn the FSRef into a path is reported as paramErr.
  if (FSRefMakePath(ref, path, sizeof path) != noErr) {
    setErr(paramErr);
    return -1;
  }
  return openAtPath(reinterpret_cast<const char*>(path));
}

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
  if (theString == nullptr) return;
  // Emptied first, so every failure below leaves an empty string.
  theString[0] = 0;
  std::u16string text;
  {
    ResTables& t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    const Resource* res = find(t, kStrListType, strListID, false);
    // index is 1-based: 0, negatives and values past the list size fail, as does a 'STR#' that
    // holds a single string or data.
    if (res == nullptr || res->kind != Resource::kList || index < 1 || (size_t)index > res->list.size()) {
      setErr(resNotFound);
      return;
    }
    text = res->list[(size_t)index - 1];
  }
  // Encoding runs after the lock is released; the text was copied out while it was held.
  toPascal(encodeText(text, 255), theString);
  setErr(noErr);
}

StringHandle GetString(SInt16 stringID) {
  Handle h = getResource(kStrType, stringID, false);
  // The 'STR ' bytes already begin with their length byte, so the handle is read as a Pascal
  // string.
  return reinterpret_cast<StringHandle>(h);
}

Handle GetResource(ResType theType, SInt16 theID) { return getResource(theType, theID, false); }

Handle Get1Resource(ResType theType, SInt16 theID) { return getResource(theType, theID, true); }

void ReleaseResource(Handle theResource) {
  if (theResource != nullptr) DisposeHandle(theResource);
  setErr(noErr);
}

// Handles are copies the caller already owns, so there is nothing to detach.
void DetachResource(Handle) { setErr(noErr); }

SInt16 CountResources(ResType theType) { return countResources(theType, false); }

SInt16 Count1Resources(ResType theType) { return countResources(theType, true); }

}  // extern "C"
