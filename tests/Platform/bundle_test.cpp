// CFBundle and CFPlugIn over a bundle folder built in a temporary directory.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "CarbonCore/Resources.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPlugIn.h"
#include "CoreFoundation/CFPlugInCOM.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

namespace {

// Owns one Core Foundation reference and releases it, if not null, when it goes out of scope.
// Copying is deleted so one reference is never released twice, and the conversion to T lets an
// Owned be passed straight to CF calls.
template <typename T>
struct Owned {
  T ref;
  explicit Owned(T r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator T() const { return ref; }
};

// Converts through a 1024-byte UTF-8 buffer; null and a failed conversion give marker texts, so
// EXPECT_EQ can compare them as ordinary strings.
std::string Text(CFStringRef s) {
  if (s == nullptr) return "<null>";
  char buf[1024];
  return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "<unconvertible>";
}

// For results of Copy and Create calls: reads the text, then releases the string the caller was
// handed.
std::string Take(CFStringRef s) {
  std::string t = Text(s);
  if (s) CFRelease(s);
  return t;
}

// Returns a new string that the caller must release, usually by handing it to Owned.
CFStringRef Str(const std::string& s) {
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// Yields "<null>" for a missing URL, which is what the resource cases expect when a lookup finds
// nothing.
std::string PathOf(CFURLRef url) {
  if (url == nullptr) return "<null>";
  return Take(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
}

// Creates the parent folders first through the shell; the single quotes keep a path with spaces,
// such as "Test Pane.plugin", in one argument.
void WriteFile(const std::string& path, const std::string& text) {
  std::string dir = path.substr(0, path.rfind('/'));
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
         "\n</plist>\n";
}

// Writes each pair as a key and a string of a plist dictionary without escaping, so a value that
// needs escaping, such as "a &amp; b" below, is passed in already escaped.
std::string StringsTable(std::initializer_list<std::pair<const char*, const char*>> entries) {
  std::string body = "<dict>";
  for (const auto& e : entries)
    body += std::string("<key>") + e.first + "</key><string>" + e.second + "</string>";
  return Plist(body + "</dict>");
}

// A shared library of the system to stand in for a bundle's executable.
std::string SystemLibrary() {
  // libm is loaded only to find, from the address of cos, the path of the file it came from; the
  // handle is closed again, and an empty path reports failure.
  void* h = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return std::string();
  Dl_info info;
  std::string path;
  if (dladdr(dlsym(h, "cos"), &info) && info.dli_fname) path = info.dli_fname;
  dlclose(h);
  return path;
}

// Both texts go into the Info.plist factory and type tables; the plug-in test parses the same
// texts back into UUIDs to compare against what the bundle reports.
const char* const kFactoryID = "3C1A63E2-7F10-4C52-9E6B-1F4D1C8B9A01";
const char* const kTypeID = "BCB07250-E57F-11D3-8CA6-0050E4603277";

class BundleTest : public ::testing::Test {
 protected:
  // Builds a fresh bundle folder in a unique temporary directory: an Info.plist with identifier,
  // executable name, version, package type and one factory for one plug-in type, then localized
  // and unlocalized string tables, a broken table, a nib folder, plain resources, a subfolder and
  // a resource file. No executable is written here; only the executable test copies one in.
  void SetUp() override {
    char tmpl[] = "/tmp/bundle_testXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    folder_ = root_ + "/Test Pane.plugin";
    // Identifiers are unique per test: the registry lives as long as the
    // process.
    identifier_ = std::string("com.zki.print.pde.test.") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
                  std::to_string(getpid());
    WriteFile(folder_ + "/Contents/Info.plist",
              Plist("<dict><key>CFBundleIdentifier</key><string>" + identifier_ +
                    "</string><key>CFBundleExecutable</key><string>TestPane</string>"
                    "<key>CFBundleVersion</key><string>1.2.3</string>"
                    "<key>CFBundlePackageType</key><string>BNDL</string>"
                    "<key>CFPlugInFactories</key><dict><key>" +
                    std::string(kFactoryID) +
                    "</key><string>TestPaneFactory</string></dict>"
                    "<key>CFPlugInTypes</key><dict><key>" +
                    std::string(kTypeID) + "</key><array><string>" + kFactoryID +
                    "</string></array></dict></dict>"));
    const std::string res = folder_ + "/Contents/Resources";
    WriteFile(
        res + "/English.lproj/Localizable.strings",
        StringsTable({{"PDE Panel Title", "Color"}, {"Only English", "E"}, {"Amp", "a &amp; b"}}));
    WriteFile(res + "/Base.lproj/Localizable.strings",
              StringsTable({{"PDE Panel Title", "Base title"}, {"Only Base", "B"}}));
    WriteFile(res + "/Dialogs.strings", StringsTable({{"OK", "Okay"}}));
    // A plist cut off in the middle, so reading this table fails.
    WriteFile(res + "/Broken.strings", "<plist><dict><key>x</key>");
    // A nib is a folder, so this file inside it makes Prismar.nib a directory resource.
    WriteFile(res + "/English.lproj/Prismar.nib/objects.xib", "nib");
    WriteFile(res + "/image.png", "png");
    WriteFile(res + "/icons/arrow.png", "png");
    // A resource file in plist form holding the string list -8900 with two entries, read by the
    // resource map test.
    WriteFile(res + "/TestPane.rsrc",
              Plist("<dict><key>STR#</key><dict><key>-8900</key><array><string>first</string>"
                    "<string>second</string></array></dict></dict>"));
  }
  // Removes the whole temporary root, including whatever the test added to the folder.
  void TearDown() override { EXPECT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0); }

  // Returns a bundle the caller must release, or null when the folder cannot be opened; the path
  // string and URL are released here.
  CFBundleRef Create(const std::string& path) {
    Owned<CFStringRef> p(Str(path));
    Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, true));
    return CFBundleCreate(nullptr, url);
  }

  std::string root_, folder_, identifier_;
};

TEST_F(BundleTest, CreateRegistersTheFolderOnceUnderItsIdentifier) {
  Owned<CFStringRef> id(Str(identifier_));
  // The identifier is unknown until the folder has been opened.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), nullptr);
  CFBundleRef bundle = Create(folder_);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFGetTypeID(bundle), CFBundleGetTypeID());
  EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), identifier_);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), bundle);

  // The same folder, however it is spelled, is the same bundle.
  CFBundleRef again = Create(root_ + "/./Test Pane.plugin/");
  // A different spelling, with "/./" and a trailing slash, still gives the very same object.
  EXPECT_EQ(again, bundle);
  CFRelease(again);
  CFRelease(bundle);
  // Releasing both references does not drop the bundle from the identifier lookup.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), bundle);  // still registered

  EXPECT_EQ(Create(root_ + "/no such folder"), nullptr);
  Owned<CFStringRef> unknown(Str("com.zki.nobody"));
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(unknown), nullptr);

  // A folder without Info.plist is a bundle without identifier.
  ASSERT_EQ(mkdir((root_ + "/plain").c_str(), 0755), 0);
  // The plain folder has no Info.plist, no executable and no resource file, so each query below
  // answers empty or fails.
  CFBundleRef plain = Create(root_ + "/plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(plain), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(plain)), 0);
  EXPECT_EQ(CFBundleCopyExecutableURL(plain), nullptr);
  EXPECT_FALSE(CFBundleLoadExecutable(plain));
  EXPECT_EQ(CFBundleOpenBundleResourceMap(plain), -1);
}

TEST_F(BundleTest, LocalizedStringsFallBackToTheDefaultOrTheKey) {
  CFBundleRef bundle = Create(folder_);
  ASSERT_NE(bundle, nullptr);
  // Each case is a key, an optional default, an optional table name and the text expected back.
  struct Case {
    const char* key;
    const char* value;  // nullptr: no default
    const char* table;  // nullptr: default table
    const char* expected;
  };
  // The lookup order these cases show: the English.lproj table, then Base.lproj, then the default
  // when it is not empty, then the key itself. A null table means Localizable, and an unknown or
  // unreadable table behaves as a missing key.
  const Case cases[] = {
      {"PDE Panel Title", nullptr, nullptr, "Color"},  // English.lproj before Base.lproj
      {"Only Base", nullptr, nullptr, "B"},
      {"Only English", "default", "Localizable", "E"},
      {"Amp", nullptr, nullptr, "a & b"},
      {"Missing", "default", nullptr, "default"},
      {"Missing", "", nullptr, "Missing"},
      {"Missing", nullptr, nullptr, "Missing"},
      {"OK", nullptr, "Dialogs", "Okay"},
      {"OK", nullptr, nullptr, "OK"},
      {"OK", nullptr, "NoSuchTable", "OK"},
      {"x", nullptr, "Broken", "x"},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> key(Str(c.key));
    Owned<CFStringRef> value(c.value ? Str(c.value) : nullptr);
    Owned<CFStringRef> table(c.table ? Str(c.table) : nullptr);
    // The key and table name streamed after the check tell which case failed.
    EXPECT_EQ(Take(CFBundleCopyLocalizedString(bundle, key, value, table)), c.expected)
        << c.key << " / " << (c.table ? c.table : "default");
  }
  Owned<CFStringRef> title(Str("PDE Panel Title"));
  // The macro form with a null table reads Localizable, and its comment argument does not change
  // the result.
  EXPECT_EQ(Take(CFCopyLocalizedStringFromTableInBundle(title, nullptr, bundle, "comment")),
            "Color");
  Owned<CFStringRef> missing(Str("nothing"));
  EXPECT_EQ(Take(CFCopyLocalizedStringWithDefaultValue(missing, CFSTR("Dialogs"), bundle,
                                                       CFSTR("dflt"), "")),
            "dflt");
  // With no bundle at all the key itself is returned.
  EXPECT_EQ(Take(CFBundleCopyLocalizedString(nullptr, missing, nullptr, nullptr)), "nothing");
  CFRelease(bundle);
}

TEST_F(BundleTest, ResourceAndFolderURLs) {
  CFBundleRef bundle = Create(folder_);
  ASSERT_NE(bundle, nullptr);
  const std::string res = folder_ + "/Contents/Resources";
  struct Case {
    const char* name;
    const char* type;
    const char* subDir;
    std::string expected;
  };
  // A type is found with or without its leading dot, or as part of the name. Localized folders are
  // searched, so Prismar.nib and Localizable.strings come from English.lproj, while a subfolder is
  // searched only when named, so arrow.png is not found without "icons".
  const Case cases[] = {
      {"image", "png", nullptr, res + "/image.png"},
      {"image", ".png", nullptr, res + "/image.png"},
      {"image.png", nullptr, nullptr, res + "/image.png"},
      {"Prismar", "nib", nullptr, res + "/English.lproj/Prismar.nib"},
      {"arrow", "png", "icons", res + "/icons/arrow.png"},
      {"Localizable", "strings", nullptr, res + "/English.lproj/Localizable.strings"},
      {"arrow", "png", nullptr, "<null>"},
      {"image", "jpg", nullptr, "<null>"},
  };
  for (const Case& c : cases) {
    Owned<CFStringRef> name(Str(c.name));
    Owned<CFStringRef> type(c.type ? Str(c.type) : nullptr);
    Owned<CFStringRef> sub(c.subDir ? Str(c.subDir) : nullptr);
    Owned<CFURLRef> url(CFBundleCopyResourceURL(bundle, name, type, sub));
    EXPECT_EQ(PathOf(url), c.expected) << c.name << "." << (c.type ? c.type : "");
  }
  Owned<CFURLRef> nib(CFBundleCopyResourceURL(bundle, CFSTR("Prismar"), CFSTR("nib"), nullptr));
  // The nib resource is a folder, so its URL is a directory URL.
  EXPECT_TRUE(CFURLHasDirectoryPath(nib));

  Owned<CFURLRef> bundleURL(CFBundleCopyBundleURL(bundle));
  EXPECT_EQ(PathOf(bundleURL), folder_);
  EXPECT_TRUE(CFURLHasDirectoryPath(bundleURL));
  Owned<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
  EXPECT_EQ(PathOf(resources), res);
  // The support files directory is the Contents folder.
  Owned<CFURLRef> contents(CFBundleCopySupportFilesDirectoryURL(bundle));
  EXPECT_EQ(PathOf(contents), folder_ + "/Contents");

  Owned<CFArrayRef> tables(CFBundleCopyResourceURLsOfType(bundle, CFSTR("strings"), nullptr));
  EXPECT_EQ(CFArrayGetCount(tables), 3);  // English Localizable, then Broken and Dialogs

  EXPECT_EQ(Text((CFStringRef)CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey)),
            "1.2.3");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("NoSuchKey")), nullptr);
  // "1.2.3" packs as major 0x01, minor and bug digits 0x23, then 0x80 for a final release and 0
  // for the pre-release count.
  EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x01238000u);
  UInt32 type = 0, creator = 0;
  CFBundleGetPackageInfo(bundle, &type, &creator);
  EXPECT_EQ(type, ZKI_FOURCC('B', 'N', 'D', 'L'));
  // The Info.plist gives no signature, so the creator is four question marks.
  EXPECT_EQ(creator, ZKI_FOURCC('?', '?', '?', '?'));
  CFRelease(bundle);
}

TEST_F(BundleTest, ExecutableLoadsAndGivesItsFunctions) {
  const std::string lib = SystemLibrary();
  ASSERT_FALSE(lib.empty());
  // Puts the system library where CFBundleExecutable "TestPane" points, so the bundle has a real
  // executable with cos and sin in it.
  ASSERT_EQ(system(("mkdir -p '" + folder_ + "/Contents/MacOS' && cp '" + lib + "' '" + folder_ +
                    "/Contents/MacOS/TestPane'")
                       .c_str()),
            0);
  CFBundleRef bundle = Create(folder_);
  ASSERT_NE(bundle, nullptr);
  Owned<CFURLRef> exe(CFBundleCopyExecutableURL(bundle));
  EXPECT_EQ(PathOf(exe), folder_ + "/Contents/MacOS/TestPane");

  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
  ASSERT_TRUE(CFBundleLoadExecutable(bundle));
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  auto cosine =
      reinterpret_cast<double (*)(double)>(CFBundleGetFunctionPointerForName(bundle, CFSTR("cos")));
  ASSERT_NE(cosine, nullptr);
  // cos(0) is exactly 1.0, which shows the pointer really reaches the library's cos.
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);
  CFBundleUnloadExecutable(bundle);
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
  // Asking for a function loads the executable again.
  EXPECT_NE(CFBundleGetFunctionPointerForName(bundle, CFSTR("sin")), nullptr);
  CFBundleUnloadExecutable(bundle);
  CFRelease(bundle);
}

TEST_F(BundleTest, ResourceMapOpensTheBundlesResourceFileAsCurrent) {
  CFBundleRef bundle = Create(folder_);
  ASSERT_NE(bundle, nullptr);
  // The resource file that is current before opening, which closing must restore.
  SInt16 before = CurResFile();
  CFBundleRefNum ref = CFBundleOpenBundleResourceMap(bundle);
  ASSERT_GT(ref, 0);
  EXPECT_EQ(CurResFile(), ref);
  Str255 text;
  // Takes the second entry of string list -8900; the result is a Pascal string, with the length in
  // byte 0 and the characters after it.
  GetIndString(text, -8900, 2);
  EXPECT_EQ(std::string((const char*)text + 1, text[0]), "second");
  CFBundleCloseBundleResourceMap(bundle, ref);
  EXPECT_EQ(CurResFile(), before);

  // Once the resource file is deleted the map can no longer be opened, so each open reads the file
  // again.
  ASSERT_EQ(unlink((folder_ + "/Contents/Resources/TestPane.rsrc").c_str()), 0);
  EXPECT_EQ(CFBundleOpenBundleResourceMap(bundle), -1);
  CFRelease(bundle);
}

// Stands for an object made by the fake factory; it keeps the UUID it was counted under, so the
// test can remove that count later.
struct FakeInstance {
  CFUUIDRef factory;
};

// Makes an instance only for the type whose text equals kTypeID, and records each instance against
// its own factory UUID, so every successful call raises that factory's instance count by one.
void* FakeFactory(CFAllocatorRef, CFUUIDRef type) {
  Owned<CFUUIDRef> wanted(
      CFUUIDCreateFromString(nullptr, CFSTR("BCB07250-E57F-11D3-8CA6-0050E4603277")));
  if (!CFEqual(type, wanted)) return nullptr;
  FakeInstance* instance = new FakeInstance;
  instance->factory =
      CFUUIDCreateFromString(nullptr, CFSTR("11111111-2222-3333-4444-555555555555"));
  CFPlugInAddInstanceForFactory(instance->factory);
  return instance;
}

TEST_F(BundleTest, PlugInsRegisterFactoriesAndCountInstances) {
  Owned<CFStringRef> path(Str(folder_));
  Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true));
  CFPlugInRef plugIn = CFPlugInCreate(nullptr, url);
  ASSERT_NE(plugIn, nullptr);
  // A plug-in is its bundle, so both are the same object.
  EXPECT_EQ(CFPlugInGetBundle(plugIn), plugIn);
  Owned<CFStringRef> typeText(Str(kTypeID)), factoryText(Str(kFactoryID));
  Owned<CFUUIDRef> type(CFUUIDCreateFromString(nullptr, typeText));
  Owned<CFUUIDRef> factory(CFUUIDCreateFromString(nullptr, factoryText));
  // Only the factory listed under this type in the folder's Info.plist is found.
  Owned<CFArrayRef> found(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn));
  ASSERT_EQ(CFArrayGetCount(found), 1);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(found, 0), factory));
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(plugIn, kCFPlugInTypesKey) != nullptr, true);
  // The bundle has no executable: its factory cannot be called.
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory, type), nullptr);

  // A factory registered by function, and the instance count it keeps.
  Owned<CFUUIDRef> fake(
      CFUUIDCreateFromString(nullptr, CFSTR("11111111-2222-3333-4444-555555555555")));
  // The fake factory is made known by its function and then as a maker of the type, so the type's
  // factory list grows.
  ASSERT_TRUE(CFPlugInRegisterFactoryFunction(fake, FakeFactory));
  ASSERT_TRUE(CFPlugInRegisterPlugInType(fake, type));
  Owned<CFArrayRef> all(CFPlugInFindFactoriesForPlugInType(type));
  // At least two, because the factory registry outlives each test and may hold factories from
  // others.
  EXPECT_GE(CFArrayGetCount(all), 2);
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, fake, fake), nullptr);  // not a type it makes
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(fake), 0);
  auto* a = static_cast<FakeInstance*>(CFPlugInInstanceCreate(nullptr, fake, type));
  auto* b = static_cast<FakeInstance*>(CFPlugInInstanceCreate(nullptr, fake, type));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each successful creation added one instance to the count.
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(fake), 2);
  // Each instance is uncounted first, then its UUID is released and the object deleted.
  for (FakeInstance* i : {a, b}) {
    CFPlugInRemoveInstanceForFactory(i->factory);
    CFRelease(i->factory);
    delete i;
  }
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(fake), 0);
  CFPlugInRemoveInstanceForFactory(fake);  // one too many: ignored
  EXPECT_EQ(ZKICFPlugInGetInstanceCountForFactory(fake), 0);
  // Once unregistered, the fake factory can no longer make instances.
  EXPECT_TRUE(CFPlugInUnregisterPlugInType(fake, type));
  EXPECT_TRUE(CFPlugInUnregisterFactory(fake));
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, fake, type), nullptr);
}

TEST(BundleMain, MainBundleIsTheProgramsFolder) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), main);
  Owned<CFURLRef> url(CFBundleCopyBundleURL(main));
  // ZKI_MAIN_BUNDLE, when set and not empty, names the main bundle folder, with symlinks resolved
  // or the text as given if realpath fails; otherwise the main bundle is the folder holding the
  // running program.
  const char* env = getenv("ZKI_MAIN_BUNDLE");
  std::string expected;
  if (env && *env) {
    char* real = realpath(env, nullptr);
    expected = real ? real : env;
    free(real);
  } else {
    char* exe = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(exe, nullptr);
    expected = exe;
    free(exe);
    // Cuts the program name off, so "/opt/tests/run" would become "/opt/tests".
    expected.resize(expected.rfind('/'));
  }
  EXPECT_EQ(PathOf(url), expected);
  // IUnknown's identifier as the interface layout names it.
  Owned<CFStringRef> iunknown(CFUUIDCreateString(nullptr, IUnknownUUID));
  EXPECT_EQ(Text(iunknown), "00000000-0000-0000-C000-000000000046");
  EXPECT_EQ(E_NOINTERFACE, (HRESULT)0x80000004);
  // The table holds a reserved pointer followed by the three IUnknown methods.
  EXPECT_EQ(sizeof(IUnknownVTbl), 4 * sizeof(void*));
}

}  // namespace
