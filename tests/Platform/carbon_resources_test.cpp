// Resource Manager: string lists from our plist resource files, the chain
// of open files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>

#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Resources.h"
#include "CarbonCore/TextEncodingConverter.h"

namespace {

// Wraps a dictionary body in the XML plist header and root dict; every resource file written below
// is built this way.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict>" +
         body + "</dict></plist>\n";
}

// Reads a Pascal string: the first byte gives the length and exactly that many following bytes are
// copied, so the result is only as long as the stored count says.
std::string str(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

struct CarbonResources : testing::Test {
  std::string dir;
  std::string errorsFile, otherFile;

  // mkdtemp rewrites the XXXXXX in tmpl in place, giving each test its own directory; the two
  // files written here are the only resource files that open successfully.
  void SetUp() override {
    char tmpl[] = "/tmp/zki_res_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // errors.rsrc holds STR# list -8900 with three strings, the third 300 bytes long, which is
    // more than a Str255 can hold; it also holds a single STR 128 and a DATA 5 that
    // ResourceHandles expects to read as the three bytes 0, 1, 2.
    errorsFile = write("errors.rsrc", plist("<key>STR#</key><dict><key>-8900</key><array>"
                                            "<string>File cannot be read</string>"
                                            "<string>Caf\xC3\xA9 \xE3\x82\xA2</string>"
                                            "<string>" + std::string(300, 'w') + "</string>"
                                            "</array></dict>"
                                            "<key>STR </key><dict><key>128</key><string>single</string></dict>"
                                            "<key>DATA</key><dict><key>5</key><data>AAEC</data></dict>"));
    // other.rsrc carries list 200, which errors.rsrc lacks, so the chain test can tell which file
    // a lookup reached.
    otherFile = write("other.rsrc", plist("<key>STR#</key><dict><key>200</key><array>"
                                          "<string>only here</string></array></dict>"));
    // The chain of open files is process-wide, so a test that left a file open would show up here
    // in the next test.
    ASSERT_EQ(CurResFile(), 0) << "no resource file open before a test";
  }
  void TearDown() override {
    while (CurResFile() != 0) CloseResFile(CurResFile());
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  // Binary mode writes the bytes unchanged; the stream is a temporary, so the file is closed
  // before the path is returned.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(CarbonResources, IndexedStrings) {
  // A successful open returns a positive reference number and makes that file the current one.
  SInt16 ref = ZKIOpenResFileAtPath(errorsFile.c_str());
  ASSERT_GT(ref, 0);
  EXPECT_EQ(CurResFile(), ref);
  struct Case {
    SInt16 list, index;
    std::string text;
    OSErr err;
  } cases[] = {
      {-8900, 1, "File cannot be read", noErr},
      {-8900, 2, "Caf\xC3\xA9 \xE3\x82\xA2", noErr},  // in the application encoding, UTF-8
      {-8900, 3, std::string(255, 'w'), noErr},
      {-8900, 0, "", resNotFound},
      {-8900, 4, "", resNotFound},
      {-8901, 1, "", resNotFound},
  };
  // Index 3 shows the 300-byte string cut to the 255 a Str255 holds, while index 0, index 4 (past
  // the count of 3) and the absent list -8901 each give an empty string with resNotFound.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << "/" << c.index);
    Str255 s;
    // The 0x55 fill means a failing call must still write a zero length byte for the expected
    // empty string to match.
    std::memset(s, 0x55, sizeof s);
    GetIndString(s, c.list, c.index);
    EXPECT_EQ(str(s), c.text);
    EXPECT_EQ(ResError(), c.err);
  }
  // With the application encoding set to Mac Roman, GetIndString converts the stored text;
  // resetting to kTextEncodingUnknown afterwards restores the UTF-8 default for later tests.
  ZKISetApplicationTextEncoding(kTextEncodingMacRoman);
  Str255 s;
  GetIndString(s, -8900, 2);
  EXPECT_EQ(str(s), "Caf\x8E ?");  // no mapping gives '?'
  ZKISetApplicationTextEncoding(kTextEncodingUnknown);
}

TEST_F(CarbonResources, ResourceHandles) {
  ASSERT_GT(ZKIOpenResFileAtPath(errorsFile.c_str()), 0);
  // The handle holds the raw STR# layout: a two-byte count (0, 3) and then Pascal strings, the
  // first with length byte 19.
  Handle list = GetResource(ZKI_FOURCC('S', 'T', 'R', '#'), -8900);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)[0], 0);
  EXPECT_EQ((*list)[1], 3);  // big-endian count
  EXPECT_EQ((UInt8)(*list)[2], 19u);
  ReleaseResource(list);
  StringHandle one = GetString(128);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(str(*one), "single");
  DisposeHandle(reinterpret_cast<Handle>(one));
  Handle data = Get1Resource(ZKI_FOURCC('D', 'A', 'T', 'A'), 5);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(GetHandleSize(data), 3);
  EXPECT_EQ(std::memcmp(*data, "\0\1\2", 3), 0);
  DisposeHandle(data);
  // An id absent from the file gives a null handle and records resNotFound.
  EXPECT_EQ(GetResource(ZKI_FOURCC('D', 'A', 'T', 'A'), 6), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  // Count1Resources looks only at the current file, which holds one STR# list.
  EXPECT_EQ(Count1Resources(ZKI_FOURCC('S', 'T', 'R', '#')), 1);
}

TEST_F(CarbonResources, ChainOfOpenFiles) {
  // Each open makes its file current, so other, opened second, is current and errors is next in
  // the chain.
  SInt16 errors = ZKIOpenResFileAtPath(errorsFile.c_str());
  SInt16 other = ZKIOpenResFileAtPath(otherFile.c_str());
  ASSERT_GT(errors, 0);
  ASSERT_GT(other, 0);
  ASSERT_NE(errors, other);
  EXPECT_EQ(CurResFile(), other);
  Str255 s;
  GetIndString(s, -8900, 1);  // found in the older file through the chain
  EXPECT_EQ(str(s), "File cannot be read");
  // Get1Resource searches the current file alone, so the list found through the chain above is not
  // found here.
  EXPECT_EQ(Get1Resource(ZKI_FOURCC('S', 'T', 'R', '#'), -8900), nullptr);

  // From errors, other is newer and lies above it; lookups never move up the chain, so list 200
  // gives an empty string.
  UseResFile(errors);
  GetIndString(s, 200, 1);  // newer files are not searched
  EXPECT_EQ(str(s), "");
  // An unknown reference number is refused with resFNotFound and leaves the current file
  // unchanged.
  UseResFile(12345);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), errors);

  // Opening again gives the same number and counts; it also makes it current.
  EXPECT_EQ(ZKIOpenResFileAtPath(otherFile.c_str()), other);
  EXPECT_EQ(CurResFile(), other);
  // The second open was counted, so this close only lowers the count and other stays current; the
  // next close removes it.
  CloseResFile(other);
  EXPECT_EQ(CurResFile(), other);
  CloseResFile(other);
  EXPECT_EQ(CurResFile(), errors);  // the next file of the chain
  // A third close of the same number finds no open file.
  CloseResFile(other);
  EXPECT_EQ(ResError(), resFNotFound);
  CloseResFile(errors);
  EXPECT_EQ(CurResFile(), 0);
}

TEST_F(CarbonResources, FilesThatCannotBeOpened) {
  struct Case {
    std::string path;
    OSErr err;
  } cases[] = {
      {dir + "/absent.rsrc", fnfErr},
      {write("garbage.rsrc", "not a plist at all"), mapReadErr},
      {write("array.rsrc", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"), mapReadErr},
      {write("empty.rsrc", ""), mapReadErr},
      {dir, mapReadErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each failed open returns -1 and leaves no file current; fnfErr is set only for the absent
    // path, while mapReadErr covers text that is not a plist, a plist whose root is an array, an
    // empty file and a directory.
    EXPECT_EQ(ZKIOpenResFileAtPath(c.path.c_str()), -1);
    EXPECT_EQ(ResError(), c.err);
    EXPECT_EQ(CurResFile(), 0);
  }
  FSSpec spec;
  // FSpOpenResFile reaches the same open through an FSSpec; ref is closed here so that TearDown
  // finds nothing left.
  ASSERT_EQ(ZKIFSSpecFromPath(otherFile.c_str(), &spec), noErr);
  SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_GT(ref, 0);
  CloseResFile(ref);
}

}  // namespace
