// CFURL: file-system paths, URL text, path components and file access.
#include "CoreFoundation/CFURL.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"

namespace {

// Releases one owned reference at scope end. The conversion operator lets a holder be passed
// wherever the plain reference type is expected.
template <typename T>
struct Owned {
  T ref;
  // Takes over a reference the caller owns. It defaults to null, which the destructor skips.
  explicit Owned(T r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator T() const { return ref; }
};

// Returns an owned string, or null when the text is not valid UTF-8.
CFStringRef Str(const std::string& s) {
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// Does not release its argument, so it suits Get results. Null shows as "<null>", and text that
// fails to convert or does not fit 1024 bytes shows as "<unconvertible>".
std::string Text(CFStringRef s) {
  if (s == nullptr) return "<null>";
  char buf[1024];
  return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "<unconvertible>";
}

// Takes ownership of a copied string.
std::string Take(CFStringRef s) {
  // The text is read before the release, while the string is still alive.
  std::string t = Text(s);
  if (s) CFRelease(s);
  return t;
}

// The returned URL is owned by the caller. The path string is released when this function returns.
CFURLRef PathURL(const std::string& path, bool isDirectory) {
  Owned<CFStringRef> s(Str(path));
  return CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, isDirectory);
}

// Creates a URL with no base, or null when the text is not a valid URL.
CFURLRef TextURL(const std::string& text) {
  Owned<CFStringRef> s(Str(text));
  return CFURLCreateWithString(nullptr, s, nullptr);
}

TEST(CFURLPaths, FileSystemPathsBecomeEscapedFileURLsAndComeBack) {
  struct Case {
    const char* path;
    bool isDirectory;
    const char* url;
    const char* back;  // CFURLCopyFileSystemPath
  };
  // A space is escaped as %20. The directory flag adds a trailing slash, and a trailing slash is
  // dropped when the flag is false. '%', '#' and '?' are escaped. Non-ASCII text is escaped byte
  // by byte in UTF-8. '+', ';', '=', '@' and ':' stay as they are.
  const Case cases[] = {
      {"/tmp/a b", false, "file:///tmp/a%20b", "/tmp/a b"},
      {"/tmp/dir", true, "file:///tmp/dir/", "/tmp/dir"},
      {"/tmp/dir/", false, "file:///tmp/dir", "/tmp/dir"},
      {"/", true, "file:///", "/"},
      {"/x/100%#?.ppd", false, "file:///x/100%25%23%3F.ppd", "/x/100%#?.ppd"},
      {"/Fran\xC3\xA7"
       "ais/\xE6\x97\xA5",
       false, "file:///Fran%C3%A7ais/%E6%97%A5",
       "/Fran\xC3\xA7"
       "ais/\xE6\x97\xA5"},
      {"/a+b;c=d@e:f", false, "file:///a+b;c=d@e:f", "/a+b;c=d@e:f"},
  };
  for (const Case& c : cases) {
    Owned<CFURLRef> url(PathURL(c.path, c.isDirectory));
    ASSERT_NE(url.ref, nullptr) << c.path;
    EXPECT_EQ(Text(CFURLGetString(url)), c.url) << c.path;
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)), c.back) << c.path;
    // The directory flag matches the request, and the root path always counts as a directory.
    EXPECT_EQ(CFURLHasDirectoryPath(url) != 0, c.isDirectory || std::string(c.path) == "/")
        << c.path;
    UInt8 buf[256];
    // Writes the unescaped, NUL-terminated path that was given in.
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buf, sizeof buf)) << c.path;
    EXPECT_EQ(std::string((char*)buf), c.back);
    // Building a URL again from those bytes gives an equal URL, so escaping round-trips.
    Owned<CFURLRef> again(CFURLCreateFromFileSystemRepresentation(
        nullptr, buf, (CFIndex)strlen((char*)buf), c.isDirectory));
    EXPECT_TRUE(CFEqual(again, url)) << c.path;
  }

  // A relative path is made absolute against the working directory.
  char cwd[1024];
  // The relative path is resolved against the working directory. The expected text avoids a double
  // slash when that directory is "/".
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  Owned<CFURLRef> rel(PathURL("some file", false));
  EXPECT_EQ(Take(CFURLCopyFileSystemPath(rel, kCFURLPOSIXPathStyle)),
            std::string(cwd) + (std::string(cwd) == "/" ? "" : "/") + "some file");

  // An empty path gives null.
  EXPECT_EQ(PathURL("", false), nullptr);
  Owned<CFStringRef> p(Str("/tmp"));
  // The HFS path style is rejected, giving null.
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, p, kCFURLHFSPathStyle, false), nullptr);
}

TEST(CFURLPaths, FileSystemRepresentationNeedsRoomForTheWholePath) {
  Owned<CFURLRef> url(PathURL("/tmp/abc", false));
  UInt8 buf[16];
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buf, 8));  // 8 bytes + NUL needed
  // 8 path bytes plus the NUL need 9.
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, buf, 9));
  EXPECT_STREQ((char*)buf, "/tmp/abc");

  Owned<CFURLRef> web(TextURL("http://host/tmp/abc"));
  // A non-file scheme has no file-system path, in either form.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(web, true, buf, sizeof buf));
  EXPECT_EQ(CFURLCopyFileSystemPath(web, kCFURLPOSIXPathStyle), nullptr);

  // An escaped NUL or a broken escape never becomes a (cut) path.
  Owned<CFURLRef> nul(TextURL("file:///tmp/a%00b"));
  ASSERT_NE(nul.ref, nullptr);
  EXPECT_EQ(CFURLCopyFileSystemPath(nul, kCFURLPOSIXPathStyle), nullptr);
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(nul, true, buf, sizeof buf));
  // A "localhost" host is accepted and its escapes decoded. Any other host gives null.
  Owned<CFURLRef> local(TextURL("file://localhost/tmp/x%20y"));
  EXPECT_EQ(Take(CFURLCopyFileSystemPath(local, kCFURLPOSIXPathStyle)), "/tmp/x y");
  Owned<CFURLRef> remote(TextURL("file://server/tmp/x"));
  EXPECT_EQ(CFURLCopyFileSystemPath(remote, kCFURLPOSIXPathStyle), nullptr);
}

TEST(CFURLPaths, ComponentsExtensionsAndTheirEdits) {
  Owned<CFURLRef> file(PathURL("/Library/Printers/PPDs/Tovak X.ppd", false));
  // The last component is unescaped, and the extension is the text after its last dot.
  EXPECT_EQ(Take(CFURLCopyLastPathComponent(file)), "Tovak X.ppd");
  EXPECT_EQ(Take(CFURLCopyPathExtension(file)), "ppd");

  // Deleting the last component keeps a trailing slash. Doing it again climbs one more level.
  Owned<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, file));
  EXPECT_EQ(Text(CFURLGetString(parent)), "file:///Library/Printers/PPDs/");
  Owned<CFURLRef> grand(CFURLCreateCopyDeletingLastPathComponent(nullptr, parent));
  EXPECT_EQ(Text(CFURLGetString(grand)), "file:///Library/Printers/");

  Owned<CFStringRef> name(Str("Prismar.plugin"));
  // Appending with the directory flag adds a trailing slash, which the file-system path then
  // drops.
  Owned<CFURLRef> bundle(CFURLCreateCopyAppendingPathComponent(nullptr, grand, name, true));
  EXPECT_EQ(Text(CFURLGetString(bundle)), "file:///Library/Printers/Prismar.plugin/");
  Owned<CFStringRef> contents(Str("Contents"));
  Owned<CFURLRef> inside(CFURLCreateCopyAppendingPathComponent(nullptr, bundle, contents, true));
  EXPECT_EQ(Take(CFURLCopyFileSystemPath(inside, kCFURLPOSIXPathStyle)),
            "/Library/Printers/Prismar.plugin/Contents");
  Owned<CFStringRef> spaced(Str("Printer List.plist"));
  // A space in an appended component is escaped in the URL text.
  Owned<CFURLRef> list(CFURLCreateCopyAppendingPathComponent(nullptr, inside, spaced, false));
  EXPECT_EQ(Text(CFURLGetString(list)),
            "file:///Library/Printers/Prismar.plugin/Contents/Printer%20List.plist");
  EXPECT_FALSE(CFURLHasDirectoryPath(list));

  // Deleting the extension removes ".plist", after which there is no extension and the copy gives
  // null.
  Owned<CFURLRef> noExt(CFURLCreateCopyDeletingPathExtension(nullptr, list));
  EXPECT_EQ(Take(CFURLCopyLastPathComponent(noExt)), "Printer List");
  EXPECT_EQ(CFURLCopyPathExtension(noExt), nullptr);
  Owned<CFStringRef> ext(Str("xml"));
  // Appending an extension inserts the dot.
  Owned<CFURLRef> withExt(CFURLCreateCopyAppendingPathExtension(nullptr, noExt, ext));
  EXPECT_EQ(Take(CFURLCopyLastPathComponent(withExt)), "Printer List.xml");

  Owned<CFURLRef> root(PathURL("/", true));
  // The root's last component is "/" itself.
  EXPECT_EQ(Take(CFURLCopyLastPathComponent(root)), "/");
  Owned<CFURLRef> hidden(PathURL("/tmp/.profile", false));
  // A name whose only dot is the leading one has no extension.
  EXPECT_EQ(CFURLCopyPathExtension(hidden), nullptr);
}

TEST(CFURLText, SchemesHostsPortsAndInvalidText) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    SInt32 port;
  };
  // An absent port reads as -1. IPv6 brackets and the user part are not part of the host. A file
  // URL with an empty host, and relative text, give null for the missing parts.
  const Case cases[] = {
      {"ipp://printer.local:631/printers/tovak", "ipp", "printer.local", 631},
      {"usb://ZKI/Tovak?serial=12", "usb", "ZKI", -1},
      {"socket://10.0.0.5", "socket", "10.0.0.5", -1},
      {"lpd://user@[fe80::1]:515/q", "lpd", "fe80::1", 515},
      {"file:///tmp/x", "file", "<null>", -1},
      {"relative/path", "<null>", "<null>", -1},
  };
  for (const Case& c : cases) {
    Owned<CFURLRef> url(TextURL(c.text));
    ASSERT_NE(url.ref, nullptr) << c.text;
    // The URL keeps its text exactly as given.
    EXPECT_EQ(Text(CFURLGetString(url)), c.text);
    EXPECT_EQ(Take(CFURLCopyScheme(url)), c.scheme) << c.text;
    EXPECT_EQ(Take(CFURLCopyHostName(url)), c.host) << c.text;
    EXPECT_EQ(CFURLGetPortNumber(url), c.port) << c.text;
  }
  // Rejected: a space in the host, a non-hex escape, a cut-off escape, angle brackets and raw
  // non-ASCII bytes.
  const char* invalid[] = {"http://a b/", "file:///tmp/%zz", "file:///tmp/%4", "http://x/<y>",
                           "http://x/\xC3\xA9"};
  for (const char* text : invalid) EXPECT_EQ(TextURL(text), nullptr) << text;
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
}

TEST(CFURLText, RelativeURLsResolveAgainstTheirBase) {
  Owned<CFURLRef> base(TextURL("file:///Library/Printers/Tovak/"));
  struct Case {
    const char* ref;
    const char* path;
  };
  // A plain relative path is added under the base folder, ".." climbs one level, "./" stays put,
  // and a leading slash replaces the base path.
  const Case cases[] = {
      {"PPDs/a.ppd", "/Library/Printers/Tovak/PPDs/a.ppd"},
      {"../Other/b.ppd", "/Library/Printers/Other/b.ppd"},
      {"./c", "/Library/Printers/Tovak/c"},
      {"/etc/d", "/etc/d"},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> s(Str(c.ref));
    Owned<CFURLRef> url(CFURLCreateWithString(nullptr, s, base));
    ASSERT_NE(url.ref, nullptr);
    // The URL keeps its relative text and its base, but its file-system path is resolved.
    EXPECT_EQ(Text(CFURLGetString(url)), c.ref);
    EXPECT_EQ(CFURLGetBaseURL(url), base.ref);
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)), c.path) << c.ref;
    // The absolute copy drops the base and keeps the same resolved path.
    Owned<CFURLRef> abs(CFURLCopyAbsoluteURL(url));
    EXPECT_EQ(CFURLGetBaseURL(abs), nullptr);
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(abs, kCFURLPOSIXPathStyle)), c.path);
  }
  Owned<CFStringRef> rel(Str("x.plist"));
  // A relative file-system path is resolved against the base in the same way.
  Owned<CFURLRef> viaPath(
      CFURLCreateWithFileSystemPathRelativeToBase(nullptr, rel, kCFURLPOSIXPathStyle, false, base));
  EXPECT_EQ(Take(CFURLCopyFileSystemPath(viaPath, kCFURLPOSIXPathStyle)),
            "/Library/Printers/Tovak/x.plist");
}

// Gives each test a fresh folder made by mkdtemp, which is removed with everything in it
// afterward.
class CFURLFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cfurl_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // The path is quoted for the shell. mkdtemp fills the template only with letters and digits.
  void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(CFURLFiles, WriteThenReadWholeFiles) {
  Owned<CFURLRef> url(PathURL(dir_ + "/data file.plist", false));
  // 12 bytes including an embedded NUL, so the write and read must go by length, not stop at the
  // NUL.
  Owned<CFDataRef> data(CFDataCreate(nullptr, (const UInt8*)"first\0second", 12));
  // Starting at 99 shows that success sets the error to 0.
  SInt32 error = 99;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url, data, nullptr, &error));
  EXPECT_EQ(error, 0);

  CFDataRef read = nullptr;
  // Starting with a non-null value shows that the read sets properties to null when there are
  // none.
  CFDictionaryRef props = (CFDictionaryRef)1;
  ASSERT_TRUE(
      CFURLCreateDataAndPropertiesFromResource(nullptr, url, &read, &props, nullptr, &error));
  Owned<CFDataRef> readOwned(read);
  EXPECT_TRUE(CFEqual(read, data));
  EXPECT_EQ(props, nullptr);

  // Rewriting replaces the whole file and keeps its mode.
  ASSERT_EQ(chmod((dir_ + "/data file.plist").c_str(), 0640), 0);
  Owned<CFDataRef> shorter(CFDataCreate(nullptr, (const UInt8*)"x", 1));
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url, shorter, nullptr, &error));
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/data file.plist").c_str(), &st), 0);
  // A size of 1 shows the old 12 bytes were truncated, not overwritten in place.
  EXPECT_EQ(st.st_size, 1);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A new file gets the usual mode (0666 less the umask), so that a later
  // chmod 0666 makes it writable by everybody.
  mode_t mask = umask(022);
  Owned<CFURLRef> fresh(PathURL(dir_ + "/fresh", false));
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(fresh, shorter, nullptr, &error));
  umask(mask);
  ASSERT_EQ(stat((dir_ + "/fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(ZKICFURLResourceExists(fresh));
  // Destroying the resource removes the file, so it no longer exists.
  EXPECT_TRUE(CFURLDestroyResource(fresh, &error));
  EXPECT_FALSE(ZKICFURLResourceExists(fresh));
}

TEST_F(CFURLFiles, FailuresReportTheirCodes) {
  struct Case {
    const char* name;
    std::string url;
    bool isText;
    SInt32 readError;
    SInt32 writeError;
  };
  // A missing folder is not created on write, so both read and write fail with not-found. A
  // non-file URL fails with unknown-scheme. A writeError of 0 skips the write check.
  const Case cases[] = {
      {"missing file", dir_ + "/missing", false, kCFURLResourceNotFoundError, 0},
      {"missing folder", dir_ + "/no/such/file", false, kCFURLResourceNotFoundError,
       kCFURLResourceNotFoundError},
      {"not a file URL", "http://localhost/x", true, kCFURLUnknownSchemeError,
       kCFURLUnknownSchemeError},
  };
  Owned<CFDataRef> data(CFDataCreate(nullptr, (const UInt8*)"d", 1));
  for (const Case& c : cases) {
    Owned<CFURLRef> url(c.isText ? TextURL(c.url) : PathURL(c.url, false));
    ASSERT_NE(url.ref, nullptr) << c.name;
    // Starting with a non-null value shows that a failed read resets the data pointer to null.
    CFDataRef read = (CFDataRef)1;
    SInt32 error = 0;
    EXPECT_FALSE(
        CFURLCreateDataAndPropertiesFromResource(nullptr, url, &read, nullptr, nullptr, &error))
        << c.name;
    EXPECT_EQ(read, nullptr) << c.name;
    EXPECT_EQ(error, c.readError) << c.name;
    if (c.writeError != 0) {
      error = 0;
      EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(url, data, nullptr, &error)) << c.name;
      EXPECT_EQ(error, c.writeError) << c.name;
    }
  }
  // A folder is not a file to read.
  Owned<CFURLRef> folder(PathURL(dir_, true));
  CFDataRef read = nullptr;
  SInt32 error = 0;
  EXPECT_FALSE(
      CFURLCreateDataAndPropertiesFromResource(nullptr, folder, &read, nullptr, nullptr, &error));
  // Reading a folder fails, and only a nonzero code is required, not a particular one.
  EXPECT_NE(error, 0);
  // Writing a directory URL without data makes the folder.
  Owned<CFURLRef> sub(PathURL(dir_ + "/sub", true));
  // A directory URL with null data creates the folder instead of a file.
  EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(sub, nullptr, nullptr, &error));
  struct stat st;
  EXPECT_EQ(stat((dir_ + "/sub").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
