// Property lists on libplist: CF objects are turned into a libplist tree and
// written by it, and documents are parsed by it and turned back into CF
// objects. Everything that could make the library misbehave is checked
// first (size, nesting depth, cycles, characters XML cannot carry), so a bad
// document or object gives an error, never a crash or a silently cut value.
#include "CoreFoundation/CFPropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

// An error object holding a numeric code and a text reason. Equality compares both fields, the
// hash uses only the code, and describe() prints them under the same domain name that
// CFErrorGetDomain returns.
struct __CFError : __CFObject {
  CFIndex code = 0;
  std::string description;
  static CFTypeID TypeID() {
    // The function-local static registers the type on the first call only, so every later call
    // returns the same type ID.
    static const CFTypeID id = ZKICFRegisterType("CFError");
    return id;
  }
  CFTypeID typeID() const override { return TypeID(); }
  bool equal(const __CFObject* other) const override {
    // The unchecked cast assumes other is also a __CFError.
    const __CFError* o = static_cast<const __CFError*>(other);
    return code == o->code && description == o->description;
  }
  // Hashing the code alone keeps the hash consistent with equal: equal errors always share a code.
  CFHashCode hash() const override { return (CFHashCode)code; }
  std::string describe() const override {
    return "Error Domain=NSCocoaErrorDomain Code=" + std::to_string(code) + " \"" + description +
           "\"";
  }
};

namespace {

// Deeper documents are refused; real property lists are a few levels deep.
const int kMaxDepth = 512;

// Callers below treat a null result as "not an error object" and return 0 or null.
const __CFError* AsError(CFErrorRef e) {
  return static_cast<const __CFError*>(ZKICFObjectOfType(e, __CFError::TypeID()));
}

CFErrorRef NewError(CFIndex code, const std::string& text) {
  __CFError* e = new __CFError;
  e->code = code;
  e->description = text;
  return e;
}

// Owns a libplist tree and frees it when the holder goes out of scope, so each early return in
// CreateWithData and CreateData releases the tree.
struct PlistHolder {
  plist_t node = nullptr;
  ~PlistHolder() {
    if (node) plist_free(node);
  }
};

// --- CF objects to a libplist tree ---------------------------------------------------

// Strict UTF-16 to UTF-8: false for an unpaired surrogate or U+0000 (which
// libplist's C strings would cut off).
bool ToUTF8(CFStringRef s, std::string& out) {
  std::u16string text = ZKICFStringToUTF16(s);
  out.clear();
  out.reserve(text.size());
  // Walks UTF-16 code units and emits UTF-8. For example, the pair D83D DE00 gives c = 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600, which is written as F0 9F 98 80.
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A U+0000 would end the C string that plist_new_string and plist_dict_set_item receive, so it
    // is refused.
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate must be followed by a low one (DC00..DFFF); a high surrogate at the end
      // of the text also fails.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // A low surrogate with no high surrogate before it.
      return false;
    }
    // The byte count depends on the range: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else
    // 4. For example, U+00E9 becomes C3 A9.
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3F));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return true;
}

// Turns a CF object graph into a libplist tree. Node dispatches on type, Array and Dict call back
// into Node with depth + 1, and a failure anywhere returns null up through every level.
struct Writer {
  std::vector<CFTypeRef> open;  // containers being written, to refuse cycles
  std::string error;
  bool stringsAndContainersOnly = false;  // OpenStep format

  // Keeps only the first reason. The innermost failure is recorded before the outer levels unwind,
  // and their own null returns add no text.
  plist_t Fail(const std::string& why) {
    if (error.empty()) error = why;
    return nullptr;
  }

  plist_t Node(CFTypeRef obj, int depth) {
    if (obj == nullptr) return Fail("null value in property list");
    // The root has depth 0, so at most kMaxDepth + 1 levels are accepted.
    if (depth > kMaxDepth) return Fail("property list nested too deeply");
    CFTypeID type = CFGetTypeID(obj);
    if (type == CFStringGetTypeID()) {
      std::string utf8;
      if (!ToUTF8(static_cast<CFStringRef>(obj), utf8))
        return Fail("string with a character XML cannot hold");
      return plist_new_string(utf8.c_str());
    }
    if (type == CFArrayGetTypeID() || type == CFDictionaryGetTypeID()) {
      // Only containers on the current path count. The same array can appear twice as siblings and
      // is written twice; only a container that holds itself fails.
      if (std::find(open.begin(), open.end(), obj) != open.end())
        return Fail("property list contains itself");
      open.push_back(obj);
      plist_t node = type == CFArrayGetTypeID() ? Array(static_cast<CFArrayRef>(obj), depth)
                                                : Dict(static_cast<CFDictionaryRef>(obj), depth);
      // Popped after its contents are written, so a shared container met again later is not taken
      // for a cycle.
      open.pop_back();
      return node;
    }
    // Placed after the string and container cases, so the OpenStep check lets only strings, arrays
    // and dictionaries through.
    if (stringsAndContainersOnly) return Fail("type not allowed in this format");
    if (type == CFBooleanGetTypeID())
      return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(obj)) ? 1 : 0);
    if (type == CFNumberGetTypeID()) {
      CFNumberRef n = static_cast<CFNumberRef>(obj);
      // Floating numbers are read as 64-bit reals; all others are read as SInt64.
      if (CFNumberIsFloatType(n)) {
        double d = 0;
        CFNumberGetValue(n, kCFNumberFloat64Type, &d);
        return plist_new_real(d);
      }
      SInt64 v = 0;
      CFNumberGetValue(n, kCFNumberSInt64Type, &v);
      // The signed value is passed as its unsigned bit pattern. The Reader casts it back to
      // SInt64, so -1 written here reads back as -1.
      return plist_new_uint((uint64_t)v);
    }
    if (type == CFDataGetTypeID()) {
      CFDataRef d = static_cast<CFDataRef>(obj);
      // The same 0x7FFFFFFF limit as ParseDocument applies to input documents.
      if ((unsigned long)CFDataGetLength(d) > 0x7FFFFFFFUL) return Fail("data too large");
      return plist_new_data(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                            (uint64_t)CFDataGetLength(d));
    }
    if (type == CFDateGetTypeID()) {
      // XML dates hold whole seconds.
      double t = std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(obj)));
      // The negated form also refuses NaN, since every comparison with NaN is false.
      if (!(t >= -2147483648.0 && t <= 2147483647.0)) return Fail("date out of range");
      // The fractional part is already dropped, so the microseconds are 0.
      return plist_new_date((int32_t)t, 0);
    }
    return Fail("object of a type that is not a property-list type");
  }

  // Appends items in order. On the first failing item, the partial array is freed together with
  // what it already holds, and null is returned.
  plist_t Array(CFArrayRef a, int depth) {
    plist_t node = plist_new_array();
    CFIndex n = CFArrayGetCount(a);
    for (CFIndex i = 0; i < n; ++i) {
      plist_t item = Node(CFArrayGetValueAtIndex(a, i), depth + 1);
      if (item == nullptr) {
        plist_free(node);
        return nullptr;
      }
      plist_array_append_item(node, item);
    }
    return node;
  }

  // Validates every key first, then sorts by key and converts the values in that order. The output
  // key order then depends only on the keys, not on the dictionary's internal order.
  plist_t Dict(CFDictionaryRef d, int depth) {
    CFIndex n = CFDictionaryGetCount(d);
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    struct Item {
      std::u16string sortKey;
      std::string utf8;
      const void* value;
    };
    std::vector<Item> items;
    for (CFIndex i = 0; i < n; ++i) {
      CFTypeRef key = keys[(size_t)i];
      // This fails before any libplist node exists, so nothing needs freeing here.
      if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID())
        return Fail("dictionary key that is not a string");
      Item item;
      // The sort key is the UTF-16 form, so keys order by UTF-16 code unit. For example, "B"
      // (0x42) comes before "a" (0x61).
      item.sortKey = ZKICFStringToUTF16(static_cast<CFStringRef>(key));
      if (!ToUTF8(static_cast<CFStringRef>(key), item.utf8))
        return Fail("string with a character XML cannot hold");
      item.value = values[(size_t)i];
      items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.sortKey < b.sortKey; });
    plist_t node = plist_new_dict();
    for (const Item& item : items) {
      plist_t value = Node(item.value, depth + 1);
      // The partial dictionary is freed with the values already set in it.
      if (value == nullptr) {
        plist_free(node);
        return nullptr;
      }
      plist_dict_set_item(node, item.utf8.c_str(), value);
    }
    return node;
  }
};

// --- a libplist tree to CF objects ---------------------------------------------------

struct Reader {
  // Compared for equality with the option constants in Node and String. A value matching none of
  // them gives immutable results.
  CFOptionFlags mutability = kCFPropertyListImmutable;
  std::string error;

  // The same first-reason rule as Writer::Fail.
  CFTypeRef Fail(const std::string& why) {
    if (error.empty()) error = why;
    return nullptr;
  }

  // A null text from libplist is read as the empty string.
  CFTypeRef String(const char* utf8) {
    CFStringRef s = ZKICFStringCreateWithUTF8(utf8 ? utf8 : "");
    // A null result from the UTF-8 conversion is reported as invalid UTF-8.
    if (s == nullptr) return Fail("string that is not valid UTF-8");
    if (mutability == kCFPropertyListMutableContainersAndLeaves) {
      // With mutable leaves, the immutable string is copied and then released, so only the mutable
      // copy is returned.
      CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
      CFRelease(s);
      return m;
    }
    return s;
  }

  CFTypeRef Node(plist_t node, int depth) {
    if (depth > kMaxDepth) return Fail("property list nested too deeply");
    // Both mutable options give mutable arrays and dictionaries; only ContainersAndLeaves also
    // makes strings and data mutable.
    bool mutableContainers = mutability == kCFPropertyListMutableContainers ||
                             mutability == kCFPropertyListMutableContainersAndLeaves;
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b ? kCFBooleanTrue : kCFBooleanFalse;
      }
      case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Reinterprets the unsigned value as signed, undoing the Writer's cast.
        SInt64 v = (SInt64)u;
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
      }
      case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
      }
      case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        CFTypeRef s = String(text);
        // plist_get_string_val hands back a malloc'd copy, which is freed once the CF string is
        // made.
        free(text);
        return s;
      }
      case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        CFDataRef d = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes),
                                   bytes ? (CFIndex)length : 0);
        free(bytes);
        if (mutability == kCFPropertyListMutableContainersAndLeaves) {
          CFMutableDataRef m = CFDataCreateMutableCopy(nullptr, 0, d);
          CFRelease(d);
          return m;
        }
        return d;
      }
      case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Seconds and microseconds are added: sec 10 and usec 500000 give 10.5. This is used as CF
        // absolute time unchanged, the mirror of the Writer.
        return CFDateCreate(nullptr, (double)sec + (double)usec / 1e6);
      }
      case PLIST_ARRAY: {
        // Built mutable, then copied to an immutable array unless mutable containers were asked
        // for.
        CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
          CFTypeRef item = Node(plist_array_get_item(node, i), depth + 1);
          if (item == nullptr) {
            // Releasing the array also drops the items appended so far, through the retain
            // callbacks.
            CFRelease(a);
            return nullptr;
          }
          CFArrayAppendValue(a, item);
          // The array holds its own reference through kCFTypeArrayCallBacks, so the local one is
          // dropped.
          CFRelease(item);
        }
        if (mutableContainers) return a;
        CFArrayRef copy = CFArrayCreateCopy(nullptr, a);
        CFRelease(a);
        return copy;
      }
      case PLIST_DICT: {
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        while (ok) {
          char* key = nullptr;
          plist_t value = nullptr;
          // The end of iteration shows as a null value; any key handed back is freed before
          // leaving.
          plist_dict_next_item(node, it, &key, &value);
          if (value == nullptr) {
            free(key);
            break;
          }
          // A missing key counts as an invalid key.
          CFStringRef k = key ? ZKICFStringCreateWithUTF8(key) : nullptr;
          free(key);
          if (k == nullptr) {
            Fail("dictionary key that is not valid UTF-8");
            ok = false;
            break;
          }
          CFTypeRef v = Node(value, depth + 1);
          // The child Node already recorded the reason; only the key is released here.
          if (v == nullptr) {
            CFRelease(k);
            ok = false;
            break;
          }
          CFDictionarySetValue(d, k, v);
          CFRelease(k);
          CFRelease(v);
        }
        free(it);
        // On any failure the partial dictionary is released, which drops every key and value set
        // so far.
        if (!ok) {
          CFRelease(d);
          return nullptr;
        }
        if (mutableContainers) return d;
        CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, d);
        CFRelease(d);
        return copy;
      }
      default:
        // Any other node type is refused.
        return Fail("element of a type that is not a property-list type");
    }
  }
};

// The deepest nesting of <array> and <dict> elements in an XML document,
// counted without parsing (elements inside comments count too, which can only
// make the estimate larger). Stops counting past the limit.
int XMLNestingDepth(const std::string& xml) {
  // Example: "<dict><array/><array></array></dict>". The dict gives depth 1, the self-closing
  // <array/> is skipped, the next <array> gives 2, and the closing tags return to 0, so the result
  // is 2.
  int depth = 0, deepest = 0;
  for (size_t i = xml.find('<'); i != std::string::npos; i = xml.find('<', i + 1)) {
    bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
    size_t nameStart = i + (closing ? 2 : 1);
    // Only the name's prefix is compared, right after "<" or "</".
    bool container =
        xml.compare(nameStart, 5, "array") == 0 || xml.compare(nameStart, 4, "dict") == 0;
    if (!container) continue;
    size_t close = xml.find('>', nameStart);
    // An unterminated tag ends the scan with the depth counted so far.
    if (close == std::string::npos) break;
    if (closing) {
      // Stray closing tags never make the depth negative.
      if (depth > 0) --depth;
    } else if (xml[close - 1] != '/') {
      if (++depth > deepest) deepest = depth;
      // The caller only tests for "above kMaxDepth", so counting can stop at the first level past
      // it.
      if (deepest > kMaxDepth) break;
    }
  }
  return deepest;
}

// Reads size bytes as a big-endian number: {0x01, 0x02} with size 2 gives 258.
uint64_t ReadBE(const UInt8* p, unsigned size) {
  uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) v = v << 8 | p[i];
  return v;
}

// Checks the object graph of a binary property list before libplist sees
// it: the trailer and every reference must be in range, and the tree the
// graph unfolds to must be neither cyclic, nor deeper than kMaxDepth, nor
// (through shared objects) much larger than the document; and no string or
// dictionary key may hold a NUL character. libplist walks the graph
// recursively and copies shared objects, so any of these could crash it or
// exhaust memory; it asserts on a NUL in a UTF-16 string and cuts an ASCII
// one there.
bool BinaryGraphIsSafe(const UInt8* b, size_t n, std::string& why) {
  // The default reason; the specific checks below overwrite it.
  why = "malformed binary property list";
  // The smallest accepted document is an 8-byte header plus the 32-byte trailer.
  if (n < 8 + 32) return false;
  const UInt8* t = b + n - 32;
  // Trailer layout: byte 6 is the offset width and byte 7 the reference width. Then come three
  // 8-byte big-endian fields: the object count, the top object's index, and where the offset table
  // starts.
  unsigned offSize = t[6], refSize = t[7];
  uint64_t count = ReadBE(t + 8, 8), top = ReadBE(t + 16, 8), table = ReadBE(t + 24, 8);
  const uint64_t end = n - 32;
  if (offSize < 1 || offSize > 8 || refSize < 1 || refSize > 8) return false;
  if (count == 0 || top >= count || table < 8 || table > end) return false;
  // The whole offset table must fit before the trailer. It is written as a division so that count
  // * offSize cannot overflow.
  if (count > (end - table) / offSize) return false;
  // The references an object holds (arrays, sets and dictionaries only).
  auto children = [&](uint64_t index, std::vector<uint64_t>& out) {
    out.clear();
    // index is always below count, so this read stays inside the offset table checked above.
    uint64_t off = ReadBE(b + table + index * offSize, offSize);
    if (off < 8 || off >= end) return false;
    // Marker byte: the high nibble is the type and the low nibble a small count. 0xA is an array,
    // 0xC a set, 0xD a dictionary, 0x5 an ASCII string and 0x6 a UTF-16 string; any other type has
    // no children.
    unsigned type = b[off] >> 4;
    uint64_t items = b[off] & 0x0F;
    bool text = type == 0x5 || type == 0x6;
    if (type != 0xA && type != 0xC && type != 0xD && !text) return true;
    uint64_t p = off + 1;
    // A low nibble of 0x0F means the count follows as an integer object, marker 0x1n, with 2^n
    // bytes for n up to 3. For example, 0x11 followed by 01 00 gives 256 items.
    if (items == 0x0F) {
      if (p >= end || (b[p] >> 4) != 0x1 || (b[p] & 0x0F) > 3) return false;
      unsigned size = 1u << (b[p] & 0x0F);
      if (p + 1 + size > end) return false;
      items = ReadBE(b + p + 1, size);
      p += 1 + size;
    }
    if (text) {
      // Strings and dictionary keys (ASCII, or UTF-16 in big-endian order)
      // with a NUL character: the library asserts on them or cuts them.
      uint64_t unit = type == 0x5 ? 1 : 2;
      // The check is a division, so items * unit cannot overflow.
      if (items > (end - p) / unit) return false;
      for (uint64_t k = 0; k < items; ++k) {
        const UInt8* c = b + p + k * unit;
        // A NUL is one zero byte in ASCII, or a zero UTF-16 unit (both bytes zero).
        if (c[0] == 0 && (unit == 1 || c[1] == 0)) {
          why = "string with a NUL character";
          return false;
        }
      }
      return true;
    }
    // A dictionary lists all its key references, then all its value references, so it has twice as
    // many references as entries.
    uint64_t refs = type == 0xD ? items * 2 : items;
    // items > end is tested first so that items * 2 cannot overflow.
    if (items > end || refs > (end - p) / refSize) return false;
    out.reserve((size_t)refs);
    for (uint64_t k = 0; k < refs; ++k) {
      uint64_t r = ReadBE(b + p + k * refSize, refSize);
      // Every reference must name an existing object.
      if (r >= count) return false;
      out.push_back(r);
    }
    return true;
  };
  // Budget for the unfolded tree: a 1000-byte document may expand to at most 104000 nodes.
  const uint64_t maxNodes = (uint64_t)n * 4 + 100000;
  std::vector<uint8_t> state((size_t)count, 0);  // 0 new, 1 on the path, 2 done
  std::vector<uint32_t> height((size_t)count, 0);
  std::vector<uint64_t> size((size_t)count, 0);
  // An explicit stack stands in for recursion, so a deep graph cannot overflow the native stack
  // during this check.
  struct Frame {
    uint64_t index;
    std::vector<uint64_t> kids;
    size_t next;
  };
  std::vector<Frame> path;
  path.push_back(Frame{top, {}, 0});
  if (!children(top, path.back().kids)) return false;
  state[(size_t)top] = 1;
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.next < f.kids.size()) {
      uint64_t kid = f.kids[f.next++];
      // A child still on the current path means the graph leads back into itself.
      if (state[(size_t)kid] == 1) {
        why = "binary property list contains itself";
        return false;
      }
      // A finished object is not walked again; its stored height and size are reused by each
      // parent that refers to it.
      if (state[(size_t)kid] == 2) continue;
      // path.size() is the depth of the child about to be pushed, so this caps the depth of the
      // descent.
      if (path.size() >= (size_t)kMaxDepth) {
        why = "property list nested too deeply";
        return false;
      }
      Frame next{kid, {}, 0};
      if (!children(kid, next.kids)) return false;
      state[(size_t)kid] = 1;
      path.push_back(std::move(next));
      continue;
    }
    // Post-order step: every child of this frame is done. total counts the object itself plus each
    // child's expanded size, once per reference. For example, three references to one leaf give 1
    // + 1 + 1 + 1 = 4, which matches the library copying shared objects.
    uint32_t h = 0;
    uint64_t total = 1;
    for (uint64_t kid : f.kids) {
      h = std::max(h, height[(size_t)kid] + 1);
      total += size[(size_t)kid];
      if (total > maxNodes) {
        why = "binary property list too large when expanded";
        return false;
      }
    }
    // path.size() includes this frame. At the root path.size() is 1, so its height may reach
    // kMaxDepth.
    if (h + path.size() > (size_t)kMaxDepth + 1) {
      why = "property list nested too deeply";
      return false;
    }
    height[(size_t)f.index] = h;
    size[(size_t)f.index] = total;
    state[(size_t)f.index] = 2;
    path.pop_back();
  }
  return true;
}

// Parses a document into a libplist tree; null with the reason on failure.
plist_t ParseDocument(CFDataRef data, CFPropertyListFormat* format, CFIndex& code,
                      std::string& why) {
  // Every parse failure reports the corrupt-data code; only the reason text differs.
  code = kCFPropertyListReadCorruptError;
  if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID()) {
    why = "no property list data";
    return nullptr;
  }
  const UInt8* bytes = CFDataGetBytePtr(data);
  size_t length = (size_t)CFDataGetLength(data);
  if (length == 0) {
    why = "empty property list data";
    return nullptr;
  }
  // The limit keeps the length within the uint32_t passed to the parsers.
  if (length > 0x7FFFFFFFUL) {
    why = "property list data too large";
    return nullptr;
  }
  plist_t root = nullptr;
  // Only the seven bytes "bplist0" are compared; the eighth byte is not checked.
  if (length >= 8 && memcmp(bytes, "bplist0", 7) == 0) {
    // The format is reported as binary as soon as the magic matches, even when the checks or the
    // parse then fail.
    if (format) *format = kCFPropertyListBinaryFormat_v1_0;
    if (!BinaryGraphIsSafe(bytes, length, why)) return nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes), (uint32_t)length, &root);
    if (root == nullptr) why = "malformed binary property list";
    return root;
  }
  std::string xml;
  // The bytes FF FE or FE FF start the document, and the string is created from its external
  // representation, so the byte-order mark selects the byte order.
  if (length >= 2 &&
      ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    // UTF-16 with a byte-order mark: re-encode as UTF-8 for the parser.
    CFStringRef text =
        CFStringCreateWithBytes(nullptr, bytes, (CFIndex)length, kCFStringEncodingUnicode, true);
    if (text == nullptr) {
      why = "malformed UTF-16 text";
      return nullptr;
    }
    xml = ZKICFStringToUTF8(text);
    CFRelease(text);
  } else {
    // A UTF-8 byte-order mark is dropped before parsing.
    size_t skip = (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
    xml.assign(reinterpret_cast<const char*>(bytes) + skip, length - skip);
  }
  // After leading whitespace, the document must start with "<"; text made only of whitespace also
  // fails here.
  size_t first = xml.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || xml[first] != '<') {
    why = "not a property list document";
    return nullptr;
  }
  // A NUL byte in the XML is refused, as the Writer refuses U+0000.
  if (xml.find('\0') != std::string::npos) {
    why = "NUL byte in XML property list";
    return nullptr;
  }
  // The depth is estimated from the raw text before the parser runs, and documents deeper than
  // kMaxDepth are refused.
  if (XMLNestingDepth(xml) > kMaxDepth) {
    why = "property list nested too deeply";
    return nullptr;
  }
  plist_from_xml(xml.data(), (uint32_t)xml.size(), &root);
  if (root == nullptr) why = "malformed XML property list";
  // Unlike the binary path, XML is reported only after the parse, and it is reported even when the
  // parse failed.
  if (format) *format = kCFPropertyListXMLFormat_v1_0;
  return root;
}

// Parses the data, then converts the tree to CF objects. The holder frees the tree on every path,
// and code keeps the value ParseDocument set, even when the conversion fails.
CFPropertyListRef CreateWithData(CFDataRef data, CFOptionFlags options,
                                 CFPropertyListFormat* format, CFIndex& code, std::string& why) {
  PlistHolder root;
  root.node = ParseDocument(data, format, code, why);
  if (root.node == nullptr) return nullptr;
  Reader reader;
  reader.mutability = options;
  CFPropertyListRef result = reader.Node(root.node, 0);
  if (result == nullptr) why = reader.error;
  return result;
}

CFDataRef CreateData(CFPropertyListRef propertyList, CFPropertyListFormat format,
                     std::string& why) {
  if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
    why = "property list format not supported for writing";
    return nullptr;
  }
  Writer writer;
  PlistHolder root;
  // The Writer checks the whole object before anything is serialised; on failure nothing reaches
  // the output functions.
  root.node = writer.Node(propertyList, 0);
  if (root.node == nullptr) {
    why = writer.error;
    return nullptr;
  }
  char* out = nullptr;
  uint32_t length = 0;
  // Each output buffer is freed below with the free function that matches the writer that made it.
  if (format == kCFPropertyListXMLFormat_v1_0)
    plist_to_xml(root.node, &out, &length);
  else
    plist_to_bin(root.node, &out, &length);
  if (out == nullptr) {
    why = "property list could not be written";
    return nullptr;
  }
  // The bytes are copied into the CFData before the library's buffer is freed.
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out), (CFIndex)length);
  if (format == kCFPropertyListXMLFormat_v1_0)
    plist_to_xml_free(out);
  else
    plist_to_bin_free(out);
  return data;
}

// Copies recursively, down to kMaxDepth. A container that holds itself recurses until the depth
// limit and then yields null, as do null objects and types outside the property-list set.
CFPropertyListRef DeepCopy(CFPropertyListRef obj, CFOptionFlags mutability, int depth) {
  if (obj == nullptr || depth > kMaxDepth) return nullptr;
  CFTypeID type = CFGetTypeID(obj);
  bool mutableContainers = mutability == kCFPropertyListMutableContainers ||
                           mutability == kCFPropertyListMutableContainersAndLeaves;
  bool mutableLeaves = mutability == kCFPropertyListMutableContainersAndLeaves;
  if (type == CFStringGetTypeID()) {
    CFStringRef s = static_cast<CFStringRef>(obj);
    return mutableLeaves ? static_cast<CFTypeRef>(CFStringCreateMutableCopy(nullptr, 0, s))
                         : CFStringCreateCopy(nullptr, s);
  }
  if (type == CFDataGetTypeID()) {
    CFDataRef d = static_cast<CFDataRef>(obj);
    return mutableLeaves ? static_cast<CFTypeRef>(CFDataCreateMutableCopy(nullptr, 0, d))
                         : CFDataCreateCopy(nullptr, d);
  }
  // Numbers, booleans and dates are shared by retaining them rather than copied, in every
  // mutability mode.
  if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
    return CFRetain(obj);
  if (type == CFArrayGetTypeID()) {
    CFArrayRef a = static_cast<CFArrayRef>(obj);
    CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0, n = CFArrayGetCount(a); i < n; ++i) {
      CFTypeRef item = DeepCopy(CFArrayGetValueAtIndex(a, i), mutability, depth + 1);
      if (item == nullptr) {
        CFRelease(out);
        return nullptr;
      }
      CFArrayAppendValue(out, item);
      CFRelease(item);
    }
    if (mutableContainers) return out;
    CFArrayRef copy = CFArrayCreateCopy(nullptr, out);
    CFRelease(out);
    return copy;
  }
  if (type == CFDictionaryGetTypeID()) {
    CFDictionaryRef d = static_cast<CFDictionaryRef>(obj);
    CFIndex n = CFDictionaryGetCount(d);
    std::vector<const void*> keys((size_t)n), values((size_t)n);
    CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
    CFMutableDictionaryRef out = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (CFIndex i = 0; i < n; ++i) {
      CFTypeRef key = keys[(size_t)i];
      CFTypeRef value = DeepCopy(values[(size_t)i], mutability, depth + 1);
      // The key is checked only after its value was copied, so a bad key also releases that copied
      // value.
      if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID() || value == nullptr) {
        if (value) CFRelease(value);
        CFRelease(out);
        return nullptr;
      }
      // Keys are always copied as immutable strings, even with mutable leaves.
      CFStringRef keyCopy = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(key));
      CFDictionarySetValue(out, keyCopy, value);
      CFRelease(keyCopy);
      CFRelease(value);
    }
    if (mutableContainers) return out;
    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, out);
    CFRelease(out);
    return copy;
  }
  return nullptr;
}

}  // namespace

// The allocator is ignored, and a failure returns null with no reason.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList) {
  std::string why;
  return CreateData(propertyList, kCFPropertyListXMLFormat_v1_0, why);
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString) {
  // Cleared first, so on success the out string is null.
  if (errorString) *errorString = nullptr;
  CFIndex code = 0;
  std::string why;
  CFPropertyListRef result = CreateWithData(xmlData, mutabilityOption, nullptr, code, why);
  // Falls back to a generic reason when none was recorded.
  if (result == nullptr && errorString)
    *errorString = ZKICFStringCreateWithUTF8(why.empty() ? "property list could not be read" : why);
  return result;
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
  if (error) *error = nullptr;
  std::string why;
  CFDataRef data = CreateData(propertyList, format, why);
  // Every write failure carries the write-stream code; the reason tells the cases apart.
  if (data == nullptr && error) *error = NewError(kCFPropertyListWriteStreamError, why);
  return data;
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error) {
  if (error) *error = nullptr;
  CFIndex code = 0;
  std::string why;
  // format may already be set when reading fails, since ParseDocument reports it as soon as it is
  // known.
  CFPropertyListRef result = CreateWithData(data, options, format, code, why);
  if (result == nullptr && error)
    *error = NewError(code, why.empty() ? "property list could not be read" : why);
  return result;
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
  return DeepCopy(propertyList, mutabilityOption, 0);
}

// Runs the full Writer conversion and discards the tree, so "valid" means the same as "could be
// written". The OpenStep check is stricter about leaf types.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
  if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0 &&
      format != kCFPropertyListOpenStepFormat)
    return false;
  Writer writer;
  writer.stringsAndContainersOnly = format == kCFPropertyListOpenStepFormat;
  plist_t node = writer.Node(plist, 0);
  if (node == nullptr) return false;
  plist_free(node);
  return true;
}

CFTypeID CFErrorGetTypeID(void) { return __CFError::TypeID(); }

// Returns 0 for anything that is not an error object.
CFIndex CFErrorGetCode(CFErrorRef err) {
  const __CFError* e = AsError(err);
  return e ? e->code : 0;
}

CFStringRef CFErrorGetDomain(CFErrorRef err) {
  return AsError(err) ? CFSTR("NSCocoaErrorDomain") : nullptr;
}

// A new string each call, made from the stored reason; the caller releases it.
CFStringRef CFErrorCopyDescription(CFErrorRef err) {
  const __CFError* e = AsError(err);
  return e ? ZKICFStringCreateWithUTF8(e->description) : nullptr;
}
