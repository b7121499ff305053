// URLs kept as their escaped text. A URL made relative to a base keeps the
// text it was given (CFURLGetString) and answers every other question on its
// resolved, absolute form. File URLs are "file://" followed by the escaped
// absolute POSIX path.
#include "CoreFoundation/CFURL.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFRuntime.h"
#include "CoreFoundation/CFString.h"

namespace {

struct URLParts {
  std::string scheme;  // empty: none
  bool hasAuthority = false;
  std::string authority;
  std::string path;
  bool hasQuery = false;
  std::string query;
  bool hasFragment = false;
  std::string fragment;

  // Reassembles the components in RFC 3986 order. Text() on the result of Parse(s) gives back s,
  // because Parse only moves characters into components and never drops or decodes them.
  std::string Text() const {
    std::string out;
    if (!scheme.empty()) out += scheme + ":";
    if (hasAuthority) out += "//" + authority;
    out += path;
    if (hasQuery) out += "?" + query;
    if (hasFragment) out += "#" + fragment;
    return out;
  }
};

// A scheme is a letter followed by letters, digits, '+', '-' or '.'; first selects the stricter
// rule for the opening character.
bool IsSchemeChar(char c, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Splits text into scheme, authority, path, query and fragment without validating or decoding.
// Every component may be missing, and the path may be empty.
URLParts Parse(const std::string& text) {
  URLParts p;
  size_t pos = 0;
  size_t colon = text.find(':');
  // A colon at 0, or a prefix holding a non-scheme character, gives no scheme and leaves the colon
  // in the path, so "a/b:c" parses as the path "a/b:c".
  if (colon != std::string::npos && colon > 0) {
    bool ok = true;
    for (size_t i = 0; i < colon && ok; ++i) ok = IsSchemeChar(text[i], i == 0);
    if (ok) {
      p.scheme = text.substr(0, colon);
      pos = colon + 1;
    }
  }
  // The authority runs up to the next '/', '?' or '#', so "//host?q" gives authority "host", an
  // empty path and query "q".
  if (text.compare(pos, 2, "//") == 0) {
    p.hasAuthority = true;
    size_t end = text.find_first_of("/?#", pos + 2);
    if (end == std::string::npos) end = text.size();
    p.authority = text.substr(pos + 2, end - pos - 2);
    pos = end;
  }
  size_t end = text.find_first_of("?#", pos);
  if (end == std::string::npos) end = text.size();
  p.path = text.substr(pos, end - pos);
  pos = end;
  // The query is taken before the fragment, so a '?' after '#' belongs to the fragment.
  if (pos < text.size() && text[pos] == '?') {
    p.hasQuery = true;
    end = text.find('#', pos + 1);
    if (end == std::string::npos) end = text.size();
    p.query = text.substr(pos + 1, end - pos - 1);
    pos = end;
  }
  if (pos < text.size() && text[pos] == '#') {
    p.hasFragment = true;
    p.fragment = text.substr(pos + 1);
  }
  return p;
}

// Removes "." and ".." segments (RFC 3986, 5.2.4).
std::string RemoveDotSegments(const std::string& path) {
  // Segments move from in to out one at a time. Example "/a/b/../c": out becomes "/a/b", then
  // "/../c" rewrites in to "/c" and trims out to "/a", and the result is "/a/c".
  std::string in = path;
  std::string out;
  while (!in.empty()) {
    // Leading "../" and "./" occur only in relative input and are dropped without touching out.
    if (in.compare(0, 3, "../") == 0) {
      in.erase(0, 3);
    } else if (in.compare(0, 2, "./") == 0) {
      in.erase(0, 2);
    } else if (in.compare(0, 3, "/./") == 0) {
      // "/./x" becomes "/x": only "/." is erased, and the slash stays.
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
      in = in.size() == 3 ? std::string("/") : in.substr(3);
      // Drops the last segment already written, with its slash. If out has no slash at all, out is
      // cleared.
      size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      // Moves the first segment, with its leading slash if it has one, to out.
      size_t start = in[0] == '/' ? 1 : 0;
      size_t next = in.find('/', start);
      if (next == std::string::npos) next = in.size();
      out += in.substr(0, next);
      in.erase(0, next);
    }
  }
  return out;
}

// Resolves a reference against an absolute base (RFC 3986, 5.2.2).
std::string Resolve(const std::string& baseText, const std::string& refText) {
  // Both texts go through Parse, so a base without a scheme still resolves, with an empty scheme.
  URLParts base = Parse(baseText);
  URLParts ref = Parse(refText);
  URLParts t;
  // A reference with its own scheme is already absolute; only its dot segments are removed.
  if (!ref.scheme.empty()) {
    t = ref;
    t.path = RemoveDotSegments(ref.path);
    return t.Text();
  }
  t.scheme = base.scheme;
  if (ref.hasAuthority) {
    t.hasAuthority = true;
    t.authority = ref.authority;
    t.path = RemoveDotSegments(ref.path);
    t.hasQuery = ref.hasQuery;
    t.query = ref.query;
  } else {
    t.hasAuthority = base.hasAuthority;
    t.authority = base.authority;
    if (ref.path.empty()) {
      t.path = base.path;
      t.hasQuery = ref.hasQuery || base.hasQuery;
      t.query = ref.hasQuery ? ref.query : base.query;
    } else {
      if (ref.path[0] == '/') {
        t.path = RemoveDotSegments(ref.path);
      } else {
        std::string merged;
        if (base.hasAuthority && base.path.empty()) {
          merged = "/" + ref.path;
        } else {
          // Otherwise the base's last segment is dropped: base "/a/b" with "c/../d" merges to
          // "/a/c/../d", which becomes "/a/d". A base path with no slash leaves the reference path
          // alone.
          size_t slash = base.path.rfind('/');
          merged = (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) +
                   ref.path;
        }
        t.path = RemoveDotSegments(merged);
      }
      t.hasQuery = ref.hasQuery;
      t.query = ref.query;
    }
  }
  // The fragment always comes from the reference and never from the base.
  t.hasFragment = ref.hasFragment;
  t.fragment = ref.fragment;
  return t.Text();
}

bool IsPathChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The c != 0 test matters because strchr finds the string's terminator when asked for 0. Without
  // it, NUL would pass as a path character.
  return strchr("-._~!$&'()*+,;=:@/", c) != nullptr && c != 0;
}

// Escapes byte by byte with uppercase hex, so each UTF-8 byte of a non-ASCII character becomes its
// own escape, and a space becomes "%20". '%', '?' and '#' are escaped too, so Unescape gives back
// raw and the output cannot start a query or fragment.
std::string EscapePath(const std::string& raw) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : raw) {
    if (IsPathChar(c)) {
      out += (char)c;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes percent escapes; false for a malformed escape or an escaped NUL.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Fewer than two characters after '%' is malformed. "%4" fails, while "%41" decodes to 'A'.
    if (i + 2 >= text.size()) return false;
    int hi = Hex(text[i + 1]);
    int lo = Hex(text[i + 2]);
    // Refusing "%00" keeps decoded paths free of NUL, which would cut them short in C path calls.
    // Other decoded bytes are not checked as UTF-8.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out += (char)(hi << 4 | lo);
    i += 2;
  }
  return true;
}

// Text that CFURLCreateWithString accepts: printable ASCII without space and
// without the characters RFC 3986 never allows, with well-formed escapes.
bool IsValidURLText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    // Rejects control bytes, space, DEL and every non-ASCII byte, so non-ASCII text must arrive
    // already escaped.
    if (c <= 0x20 || c >= 0x7F || strchr("\"<>\\^`{|}", c) != nullptr) return false;
    if (c == '%') {
      // Only the escape's shape is checked here, so "%00" passes even though Unescape later
      // refuses it.
      if (i + 2 >= text.size() || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0) return false;
    }
  }
  return true;
}

std::string CurrentDirectory() {
  std::vector<char> buf(PATH_MAX);
  // Starts at PATH_MAX and doubles on ERANGE. Any other getcwd failure yields "/", so relative
  // paths then resolve against the root.
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

// A URL is not changed after NewURL fills it. absText and parts are computed there once, and the
// getters read parts, so a relative URL answers on its resolved form.
struct __CFURL : __CFObject {
  std::string text;  // as given (escaped)
  // Retained in NewURL and released in the destructor.
  CFURLRef base = nullptr;
  std::string absText;
  URLParts parts;  // of absText
  // CFString form of text, owned here and handed out by CFURLGetString without a retain.
  CFStringRef cfText = nullptr;

  ~__CFURL() override {
    if (base) CFRelease(base);
    if (cfText) CFRelease(cfText);
  }
  CFTypeID typeID() const override { return kZKICFTypeURL; }
  bool equal(const __CFObject* other) const override {
    const __CFURL* o = static_cast<const __CFURL*>(other);
    if (text != o->text) return false;
    if (base == nullptr || o->base == nullptr) return base == o->base;
    return CFEqual(base, o->base);
  }
  // Hashes only text. This agrees with equal, because equal URLs have the same text.
  CFHashCode hash() const override { return std::hash<std::string>()(text); }
  std::string describe() const override {
    if (base == nullptr) return text;
    return text + " -- " + static_cast<const __CFURL*>(base)->absText;
  }

  bool IsFileURL() const {
    if (strcasecmp(parts.scheme.c_str(), "file") != 0) return false;
    return !parts.hasAuthority || parts.authority.empty() ||
           strcasecmp(parts.authority.c_str(), "localhost") == 0;
  }
  // The unescaped POSIX path of a file URL, without a trailing slash except
  // for the root; false when it is not a file URL or the path cannot be
  // decoded.
  bool FilePath(std::string& out) const {
    if (!IsFileURL() || parts.path.empty()) return false;
    if (!Unescape(parts.path, out)) return false;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return true;
  }
};

namespace {

const __CFURL* AsURL(CFURLRef u) {
  return static_cast<const __CFURL*>(ZKICFObjectOfType(u, kZKICFTypeURL));
}

__CFURL* NewURL(const std::string& text, CFURLRef base) {
  // When b is null the text is stored as its own absolute form.
  const __CFURL* b = AsURL(base);
  __CFURL* u = new __CFURL;
  u->text = text;
  u->cfText = ZKICFStringCreateWithUTF8(text);
  if (b) {
    u->base = static_cast<CFURLRef>(CFRetain(base));
    // Resolution uses the base's absText, so a chain of relative URLs resolves against each base's
    // fully resolved text.
    u->absText = Resolve(b->absText, text);
  } else {
    u->absText = text;
  }
  u->parts = Parse(u->absText);
  return u;
}

// A file URL for an absolute POSIX path given as bytes.
CFURLRef NewFileURL(std::string path, bool isDirectory) {
  // An embedded NUL is refused because C path calls would cut the path there.
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  // A relative path is joined to the current directory at creation. Dot segments are not removed,
  // so "a/../b" stays in the URL.
  if (path[0] != '/') path = CurrentDirectory() + "/" + path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are normalized: "/tmp//" becomes "/tmp", or "/tmp/" when isDirectory is set.
  if (isDirectory && path != "/") path += '/';
  return NewURL("file://" + EscapePath(path), nullptr);
}

std::string StringText(CFStringRef s, bool& ok) {
  // ok is false for null or for any object that is not a string.
  ok = s != nullptr && CFGetTypeID(s) == CFStringGetTypeID();
  if (!ok) return std::string();
  std::u16string u16 = ZKICFStringToUTF16(s);
  // Any U+0000 code unit clears ok, so callers refuse strings with embedded NULs.
  for (char16_t c : u16)
    if (c == 0) ok = false;
  return ZKICFStringToUTF8(s);
}

CFStringRef MakeString(const std::string& utf8) { return ZKICFStringCreateWithUTF8(utf8); }

// The last path component of an escaped path, escaped, and the part of the
// path before it (ending in '/').
void SplitLast(const std::string& path, std::string& head, std::string& last) {
  // Trailing slashes are dropped first. "/a/b/" gives head "/a/" and last "b", "/" gives head "/"
  // and an empty last, and "b" gives an empty head and last "b".
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    head.clear();
    last = p;
  } else {
    head = p.substr(0, slash + 1);
    last = p.substr(slash + 1);
  }
}

CFURLRef WithPath(const __CFURL* u, const std::string& path) {
  // Keeps scheme and authority, replaces the path and drops query and fragment. The new URL has no
  // base and is built from resolved parts, so every derived URL is absolute.
  URLParts p = u->parts;
  p.path = path;
  p.hasQuery = false;
  p.query.clear();
  p.hasFragment = false;
  p.fragment.clear();
  return NewURL(p.Text(), nullptr);
}

}  // namespace

CFTypeID CFURLGetTypeID(void) { return kZKICFTypeURL; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
  return CFURLCreateWithFileSystemPathRelativeToBase(nullptr, filePath, pathStyle, isDirectory,
                                                     nullptr);
}

CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory,
                                                     CFURLRef baseURL) {
  // Only POSIX-style paths are handled; any other style gives null.
  if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  bool ok = false;
  std::string path = StringText(filePath, ok);
  if (!ok || path.empty()) return nullptr;
  const __CFURL* b = AsURL(baseURL);
  std::string basePath;
  if (path[0] != '/' && b != nullptr && b->FilePath(basePath)) {
    if (basePath.back() != '/') basePath += '/';
    path = basePath + path;
  }
  return NewFileURL(path, isDirectory);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
  bool ok = false;
  std::string text = StringText(URLString, ok);
  // The text is not escaped here, so it must arrive already escaped.
  if (!ok || !IsValidURLText(text)) return nullptr;
  return NewURL(text, baseURL);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
  if (buffer == nullptr || bufLen <= 0) return nullptr;
  std::string path(reinterpret_cast<const char*>(buffer), (size_t)bufLen);
  size_t nul = path.find('\0');
  // The bytes are cut at the first NUL, so a C string passed with its terminator counted works:
  // "/tmp\0" with length 5 gives "/tmp".
  if (nul != std::string::npos) path.resize(nul);
  return NewFileURL(path, isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  const __CFURL* u = AsURL(url);
  std::string path;
  if (u == nullptr || buffer == nullptr || maxBufLen <= 0 || !u->FilePath(path)) return false;
  // Room for the terminator is needed, so "/tmp" needs 5 bytes. The buffer is left untouched on
  // failure.
  if ((CFIndex)path.size() + 1 > maxBufLen) return false;
  memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  const __CFURL* u = AsURL(anURL);
  std::string path;
  if (u == nullptr || pathStyle != kCFURLPOSIXPathStyle || !u->FilePath(path)) return nullptr;
  return MakeString(path);
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  // Returned without a retain; it lives as long as the URL does.
  return u ? u->cfText : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  return u ? u->base : nullptr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  const __CFURL* u = AsURL(relativeURL);
  if (u == nullptr) return nullptr;
  // A URL without a base is already absolute, so the same object is retained and returned.
  if (u->base == nullptr) return static_cast<CFURLRef>(CFRetain(relativeURL));
  return NewURL(u->absText, nullptr);
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  if (u == nullptr || u->parts.scheme.empty()) return nullptr;
  return MakeString(u->parts.scheme);
}

CFStringRef CFURLCopyHostName(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  if (u == nullptr || !u->parts.hasAuthority) return nullptr;
  std::string host = u->parts.authority;
  // Userinfo up to the last '@' is dropped.
  size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  // Brackets are stripped from an IPv6 literal, so "[::1]:80" gives "::1". Otherwise the port
  // after the last colon is cut off, so "u@h:8080" gives "h".
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    host = close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
  } else {
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) host.resize(colon);
  }
  if (host.empty()) return nullptr;
  std::string decoded;
  // Escapes are decoded when well formed; otherwise the raw text is returned.
  return MakeString(Unescape(host, decoded) ? decoded : host);
}

SInt32 CFURLGetPortNumber(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  if (u == nullptr || !u->parts.hasAuthority) return -1;
  const std::string& a = u->parts.authority;
  size_t start = a.rfind('@');
  start = start == std::string::npos ? 0 : start + 1;
  size_t close = a.find(']', start);
  size_t colon = a.rfind(':');
  // A colon inside the brackets is not a port separator, so "[::1]" gives -1 and "[::1]:8" gives
  // 8.
  if (colon == std::string::npos || colon < start || (close != std::string::npos && colon < close))
    return -1;
  std::string digits = a.substr(colon + 1);
  // An empty port, as in "h:", gives -1. At most five digits are taken, so the value stays at or
  // below 99999.
  if (digits.empty() || digits.size() > 5) return -1;
  SInt32 port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  return port;
}

CFStringRef CFURLCopyPath(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  // Returns the resolved path still escaped.
  return u ? MakeString(u->parts.path) : nullptr;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  const __CFURL* u = AsURL(url);
  if (u == nullptr) return nullptr;
  const std::string& path = u->parts.path;
  // A path made only of slashes gives "/", while an empty path gives an empty string.
  if (path.find_first_not_of('/') == std::string::npos && !path.empty()) return MakeString("/");
  std::string head, last, decoded;
  SplitLast(path, head, last);
  if (!Unescape(last, decoded)) decoded = last;
  CFStringRef s = MakeString(decoded);
  // When the decoded bytes give no string, the escaped text is returned instead.
  return s ? s : MakeString(last);
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
  CFStringRef last = CFURLCopyLastPathComponent(url);
  if (last == nullptr) return nullptr;
  std::string name = ZKICFStringToUTF8(last);
  CFRelease(last);
  size_t dot = name.rfind('.');
  // There is no extension without a dot, with only a leading dot (".profile") or with a trailing
  // dot ("a."). "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return nullptr;
  return MakeString(name.substr(dot + 1));
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  const __CFURL* u = AsURL(anURL);
  return u != nullptr && !u->parts.path.empty() && u->parts.path.back() == '/';
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory) {
  const __CFURL* u = AsURL(url);
  bool ok = false;
  std::string component = StringText(pathComponent, ok);
  if (u == nullptr || !ok) return nullptr;
  std::string path = u->parts.path;
  // Exactly one separator joins the old path and the component: leading slashes on the component
  // are stripped, so "/x" appended to "/a" gives "/a/x".
  if (path.empty() || path.back() != '/') path += '/';
  while (!component.empty() && component[0] == '/') component.erase(0, 1);
  // Escaping keeps '/', so "b/c" appends two segments.
  path += EscapePath(component);
  if (isDirectory && path.back() != '/') path += '/';
  return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  const __CFURL* u = AsURL(url);
  if (u == nullptr) return nullptr;
  std::string head, last;
  SplitLast(u->parts.path, head, last);
  // "/a/b" gives "/a/". A relative single segment or an empty path gives "./", and "/" stays "/".
  if (head.empty()) head = u->parts.path.empty() || u->parts.path[0] != '/' ? "./" : "/";
  return WithPath(u, head);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url,
                                               CFStringRef extension) {
  const __CFURL* u = AsURL(url);
  bool ok = false;
  std::string ext = StringText(extension, ok);
  // An extension holding '/' would add a segment, so it is refused.
  if (u == nullptr || !ok || ext.find('/') != std::string::npos) return nullptr;
  std::string head, last;
  SplitLast(u->parts.path, head, last);
  // There is no last component, for example when the path is "/".
  if (last.empty()) return nullptr;
  std::string path = head + last + "." + EscapePath(ext);
  // A trailing slash is kept: "/a/dir/" plus "app" gives "/a/dir.app/".
  if (CFURLHasDirectoryPath(url)) path += '/';
  return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) {
  const __CFURL* u = AsURL(url);
  if (u == nullptr) return nullptr;
  std::string head, last;
  SplitLast(u->parts.path, head, last);
  size_t dot = last.rfind('.');
  // Only the text after the last dot is removed. A leading dot is kept, so ".profile" is
  // unchanged.
  if (dot != std::string::npos && dot > 0) last.resize(dot);
  std::string path = head + last;
  // The trailing slash is restored, so "/a/b.app/" gives "/a/b/".
  if (CFURLHasDirectoryPath(url) && path.back() != '/') path += '/';
  return WithPath(u, path);
}

// --- Reading and writing files -------------------------------------------------

namespace {

SInt32 ErrnoToURLError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kCFURLResourceNotFoundError;
    case EACCES:
    case EPERM:
    case EROFS:
      return kCFURLResourceAccessViolationError;
    default:
      return kCFURLUnknownError;
  }
}

// Keeps three failures apart: not a URL, not a file URL, and a path that cannot be decoded.
bool FilePathOf(CFURLRef url, std::string& path, SInt32& error) {
  const __CFURL* u = AsURL(url);
  if (u == nullptr) {
    error = kCFURLImproperArgumentsError;
    return false;
  }
  if (!u->IsFileURL()) {
    error = kCFURLUnknownSchemeError;
    return false;
  }
  if (!u->FilePath(path)) {
    error = kCFURLImproperArgumentsError;
    return false;
  }
  return true;
}

bool WriteAll(int fd, const UInt8* p, size_t n) {
  // Loops over short writes and retries on EINTR. On failure, errno is left as write set it.
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= (size_t)w;
  }
  return true;
}

}  // namespace

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties, CFArrayRef,
                                                 SInt32* errorCode) {
  // Outputs are cleared first, so every failure leaves them null.
  if (resourceData) *resourceData = nullptr;
  if (properties) *properties = nullptr;
  SInt32 error = 0;
  std::string path;
  if (!FilePathOf(url, path, error)) {
    if (errorCode) *errorCode = error;
    return false;
  }
  // Without resourceData, only stat is done.
  if (resourceData == nullptr) {
    // Nothing asked for but whether the file exists.
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (errorCode) *errorCode = exists ? 0 : ErrnoToURLError(errno);
    return exists;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errorCode) *errorCode = ErrnoToURLError(errno);
    return false;
  }
  struct stat st;
  // Only regular files are read; a directory fails with kCFURLUnknownError.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    if (errorCode) *errorCode = kCFURLUnknownError;
    return false;
  }
  std::vector<UInt8> bytes;
  UInt8 chunk[65536];
  // Reads 64 KiB chunks until read returns 0, so the size from fstat is not relied on.
  for (;;) {
    ssize_t r = read(fd, chunk, sizeof chunk);
    if (r < 0) {
      if (errno == EINTR) continue;
      close(fd);
      if (errorCode) *errorCode = kCFURLUnknownError;
      return false;
    }
    if (r == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + r);
  }
  close(fd);
  *resourceData = CFDataCreate(nullptr, bytes.data(), (CFIndex)bytes.size());
  if (errorCode) *errorCode = 0;
  return true;
}

Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef,
                                              SInt32* errorCode) {
  SInt32 error = 0;
  std::string path;
  if (!FilePathOf(url, path, error)) {
    if (errorCode) *errorCode = error;
    return false;
  }
  if (dataToWrite == nullptr) {
    // A null data pointer asks for a directory, and the URL must end with '/'. EEXIST counts as
    // success.
    if (!CFURLHasDirectoryPath(url)) {
      if (errorCode) *errorCode = kCFURLImproperArgumentsError;
      return false;
    }
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
      if (errorCode) *errorCode = ErrnoToURLError(errno);
      return false;
    }
    if (errorCode) *errorCode = 0;
    return true;
  }
  // Write through a symbolic link to the file it names.
  struct stat st;
  bool exists = lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // If realpath fails, as for a dangling link, the link's own path is kept.
    char* real = realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      path = real;
      free(real);
    }
    // stat follows the link, so st now holds the target's mode.
    exists = stat(path.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    if (errorCode) *errorCode = kCFURLImproperArgumentsError;
    return false;
  }
  // The whole file is written beside the old one and renamed over it, so a
  // reader never sees a partial file and a failed write keeps the old one.
  size_t slash = path.rfind('/');
  // dir keeps its trailing slash, so the temporary file lands in the same directory and rename
  // stays within it.
  std::string dir = path.substr(0, slash + 1);
  std::string name = path.substr(slash + 1);
  std::string temp;
  int fd = -1;
  // Up to 100 names are tried. Each name holds the process id and a counter bumped atomically, so
  // threads in one process do not collide. O_EXCL fails on an existing name instead of reusing it,
  // and any error other than EEXIST ends the loop. "/d/f.txt" first tries names like
  // "/d/.f.txt.zki1234.1".
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    static unsigned long counter = 0;
    temp = dir + "." + name + ".zki" + std::to_string(getpid()) + "." +
           std::to_string(__atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED));
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  // This fallback applies only when the file exists and the directory refused a new file. O_TRUNC
  // empties the old content before writing, so a failed write here leaves a partial file.
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // The folder cannot take a new file: rewrite the existing one in place.
    int inPlace = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (inPlace < 0) {
      if (errorCode) *errorCode = ErrnoToURLError(errno);
      return false;
    }
    bool ok =
        WriteAll(inPlace, CFDataGetBytePtr(dataToWrite), (size_t)CFDataGetLength(dataToWrite));
    // errno is saved before close can overwrite it.
    int err = errno;
    if (close(inPlace) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (errorCode) *errorCode = ok ? 0 : ErrnoToURLError(err);
    return ok;
  }
  if (fd < 0) {
    if (errorCode) *errorCode = ErrnoToURLError(errno);
    return false;
  }
  // The old file's permission bits are copied to the temporary file, so the renamed file keeps
  // them.
  if (exists) fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, CFDataGetBytePtr(dataToWrite), (size_t)CFDataGetLength(dataToWrite));
  int err = errno;
  // A close failure counts as a write failure, since delayed write errors can surface there.
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    // The temporary file is removed after any failed write, close or rename.
    unlink(temp.c_str());
    if (errorCode) *errorCode = ErrnoToURLError(err);
    return false;
  }
  if (errorCode) *errorCode = 0;
  return true;
}

Boolean CFURLDestroyResource(CFURLRef url, SInt32* errorCode) {
  SInt32 error = 0;
  std::string path;
  if (!FilePathOf(url, path, error)) {
    if (errorCode) *errorCode = error;
    return false;
  }
  // remove deletes a file or an empty directory.
  if (remove(path.c_str()) != 0) {
    if (errorCode) *errorCode = ErrnoToURLError(errno);
    return false;
  }
  if (errorCode) *errorCode = 0;
  return true;
}

Boolean ZKICFURLResourceExists(CFURLRef url) {
  SInt32 error = 0;
  std::string path;
  struct stat st;
  // stat follows symbolic links, so a dangling link reports false.
  return FilePathOf(url, path, error) && stat(path.c_str(), &st) == 0;
}
