/*
 * Tests PPDStream and PPDFileStream. PPDStream hands out a buffer's bytes as characters, tokens
 * and lines of at most 255 bytes. PPDFileStream feeds it from a PPDFile, either as one whole
 * buffer or in chunks that are refilled as reading goes on. Most tests compare a file stream's
 * output with LinesOf on the same bytes in memory, so any effect of chunking shows up as a
 * difference. TempDir writes the files and builds PPDFile objects from volume, directory and name.
 * ChunkSize and FailAllocations change process-wide settings and must each live only within one
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CarbonCore/Files.h"
#include "CarbonCore/MacMemory.h"
#include "CoreFoundation/CFURL.h"
#include "PPDFile.h"
#include "PPDStream.h"

namespace {

// One GetLine result. ended is GetLine's return value, and cut is what LineCut reported right
// after the call.
struct Line {
  std::string text;
  bool ended;
  bool cut = false;  // stopped at the length limit, the rest to come
  bool operator==(Line const& other) const {
    return text == other.text && ended == other.ended && cut == other.cut;
  }
};

// The length is printed as well, so failures on long runs of one letter show where the two sides
// differ.
std::ostream& operator<<(std::ostream& out, Line const& line) {
  return out << "{\"" << line.text << "\" (" << line.text.size() << "), "
             << (line.ended ? "true" : "false") << (line.cut ? ", cut" : "") << "}";
}

// Every line of the stream, up to the first call that returns false at end
// of file. The caller's buffer is a heap block of exactly 256 bytes.
std::vector<Line> AllLines(PPDStream& stream, size_t limit = 100000) {
  std::vector<Line> lines;
  // The buffer is on the heap rather than the stack, so a write past its 256 bytes falls outside
  // the allocation.
  std::unique_ptr<char[]> buffer(new char[256]);
  // The limit stops a stream that never reaches end of file or Bad.
  while (lines.size() < limit) {
    bool ended = stream.GetLine(buffer.get());
    // The buffer is recorded even on a false return, because the last line without an end and each
    // cut piece both arrive that way.
    lines.push_back({buffer.get(), ended, stream.LineCut()});
    // A false return alone does not mean the end, since cut lines return false too; only false
    // together with end of file stops the loop.
    if (!ended && stream.EndOfFile()) break;
    if (stream.Bad()) break;
  }
  return lines;
}

std::vector<Line> LinesOf(std::string const& data) {
  PPDStream stream(data.data(), static_cast<long>(data.size()));
  return AllLines(stream);
}

class TempDir {
public:
  TempDir() {
    char templ[] = "/tmp/foundation_tests.XXXXXX";
    // mkdtemp fills in the Xs in place and returns null on failure, which leaves mPath empty so
    // the destructor skips rmdir.
    char* made = mkdtemp(templ);
    if (made) mPath = made;
  }
  ~TempDir() {
    // Files are removed before the directory, because rmdir removes only an empty directory.
    for (auto const& file : mFiles) std::remove(file.c_str());
    if (!mPath.empty()) rmdir(mPath.c_str());
  }
  // Writes the file and returns a PPDFile on it.
  std::unique_ptr<PPDFile> Make(std::string const& name, std::string const& data) {
    std::string path = mPath + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
    // The path is recorded even if fopen failed; std::remove on a missing file just fails.
    mFiles.push_back(path);
    return Open(name);
  }
  std::string Path(std::string const& name) const { return mPath + "/" + name; }
  std::unique_ptr<PPDFile> Open(std::string const& name) {
    FSSpec spec;
    // spec.name is a Pascal string with its length byte first, so the bytes after that byte are
    // copied and NUL-terminated for PPDFile.
    ZKIFSSpecFromPath((mPath + "/" + name).c_str(), &spec);
    char cname[64];
    std::memcpy(cname, spec.name + 1, spec.name[0]);
    cname[spec.name[0]] = '\0';
    return std::unique_ptr<PPDFile>(new PPDFile(spec.vRefNum, spec.parID, cname));
  }

private:
  std::string mPath;
  std::vector<std::string> mFiles;
};

// Sets the chunk size of chunked file streams while alive.
class ChunkSize {
public:
  // The destructor sets the size back to 0; the boundary tests below assume 10000-byte chunks
  // while no ChunkSize is alive.
  explicit ChunkSize(Size size) { PPDFileStream::SetChunkSize(size); }
  ~ChunkSize() { PPDFileStream::SetChunkSize(0); }
};

// Fails every Memory Manager allocation of at least `size` bytes while alive.
class FailAllocations {
public:
  // Setting 0 in the destructor ends the failures. These failed allocations are what drives the
  // stream onto its smaller-buffer path.
  explicit FailAllocations(Size size) { ZKISetFailAllocationsOfSize(size); }
  ~FailAllocations() { ZKISetFailAllocationsOfSize(0); }
};

}  // namespace

TEST(PPDStream, LineEnds) {
  // 300 bytes is over the 255-byte limit, so the line comes back as a cut piece of 255 bytes and
  // then a piece of 45.
  std::string const longLine(300, 'x');
  // A line of exactly the limit must still take its line end with it, rather than leave an extra
  // empty line behind.
  std::string const exact(255, 'y');
  // 254 letters plus one high byte make exactly 255 bytes.
  std::string const highExact = std::string(254, 'y') + "\xA0";
  struct Case {
    std::string data;
    std::vector<Line> lines;
  } const cases[] = {
      {"A\r\nB\rC\nD", {{"A", true}, {"B", true}, {"C", true}, {"D", false}}},
      {"A\n", {{"A", true}, {"", false}}},
      {"\n\r\n\r", {{"", true}, {"", true}, {"", true}, {"", false}}},
      {"\r\r\n", {{"", true}, {"", true}, {"", false}}},
      {"ab\xFF" "cd\n", {{"ab\xFF" "cd", true}, {"", false}}},  // 0xFF is a letter (y diaeresis)
      {"\xFF\xFF\n\xFF", {{"\xFF\xFF", true}, {"\xFF", false}}},
      {longLine + "\n", {{std::string(255, 'x'), false, true}, {std::string(45, 'x'), true}, {"", false}}},
      // A line of exactly 255 bytes is whole, whatever ends it.
      {exact + "\nB\n", {{exact, true}, {"B", true}, {"", false}}},
      {exact + "\r\nB\n", {{exact, true}, {"B", true}, {"", false}}},
      {exact + "\rB\n", {{exact, true}, {"B", true}, {"", false}}},
      {exact, {{exact, false}}},  // the last line, without end
      // One byte more is cut.
      {exact + "z\n", {{exact, false, true}, {"z", true}, {"", false}}},
      {exact + "z\r\n", {{exact, false, true}, {"z", true}, {"", false}}},
      // High bytes at the limit, 0xFF too, are text like any byte.
      {highExact + "\nB\n", {{highExact, true}, {"B", true}, {"", false}}},
      {exact + "\xFE\x80\n", {{exact, false, true}, {"\xFE\x80", true}, {"", false}}},
      {exact + "\xFF" "B\n", {{exact, false, true}, {"\xFF" "B", true}, {"", false}}},
  };
  // Every case ends with the call at end of file: data ending in a line end yields a final empty
  // line with ended false, while other data yields the unterminated text.
  for (auto const& c : cases) EXPECT_EQ(LinesOf(c.data), c.lines) << c.data;
}

TEST(PPDStream, CharactersAndStates) {
  // A null buffer or a length of 0 makes the stream Bad at once.
  PPDStream bad(nullptr, 10);
  EXPECT_TRUE(bad.Bad());
  char const text[] = "  \tab";
  PPDStream empty(text, 0);
  EXPECT_TRUE(empty.Bad());

  PPDStream stream(text, 5);
  EXPECT_TRUE(stream.Good());
  stream.SkipWhiteSpace();
  EXPECT_EQ(stream.PeekChar(), 'a');
  char c = 0;
  EXPECT_TRUE(stream.GetChar(c));
  EXPECT_EQ(c, 'a');
  // The copy starts where stream stands, after 'a', but keeps a position of its own, so stream's
  // later reads leave it still at 'b'.
  PPDStream shared(stream);  // shares the position
  EXPECT_TRUE(stream.GetChar(c));
  EXPECT_EQ(c, 'b');
  // At the end PeekChar returns -1, and GetChar returns false and also stores -1 in c.
  EXPECT_EQ(stream.PeekChar(), -1);
  EXPECT_FALSE(stream.GetChar(c));
  EXPECT_EQ(c, -1);
  EXPECT_TRUE(stream.EndOfFile());
  EXPECT_EQ(stream.Status(), PPDStream::kEndOfFile);
  EXPECT_TRUE(shared.GetChar(c));
  EXPECT_EQ(c, 'b');

  char const high[] = "\xFF";
  PPDStream highStream(high, 1);
  // PeekChar returns bytes as unsigned values, so 0xFF reads as 255 and cannot be taken for the -1
  // end mark.
  EXPECT_EQ(highStream.PeekChar(), 0xFF);  // a byte, not the end
}

TEST(PPDFileStream, WholeFileAndChunkedReadTheSameLines) {
  TempDir dir;
  std::string data;
  // 800 lines of growing length give over 20000 bytes, so 10000-byte chunks need at least two
  // refills.
  for (int i = 0; i < 800; ++i) data += "*Line" + std::to_string(i) + ": \"" + std::string(i % 40, 'v') + "\"\r\n";
  ASSERT_GT(data.size(), 20000u);
  auto file = dir.Make("lines.ppd", data);
  std::vector<Line> expected = LinesOf(data);

  PPDFileStream whole(file.get(), false);
  EXPECT_FALSE(whole.Chunked());
  EXPECT_EQ(AllLines(whole), expected);
  // The fork is closed before the next stream, so each stream begins with the file in the same
  // state.
  file->closeDataFork();

  PPDFileStream chunked(file.get(), true);
  EXPECT_TRUE(chunked.Chunked());
  EXPECT_EQ(AllLines(chunked), expected);
  EXPECT_FALSE(chunked.Bad());
}

TEST(PPDFileStream, LineAcrossTheChunkBoundary) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string head;  // before the straddling part; head + first piece = 10000 bytes
    std::string straddling;
    size_t firstPiece;  // bytes of `straddling` in the first chunk
    std::vector<Line> tail;  // lines from the straddling one on
  } const cases[] = {
      {"short", "", "*Straddle: \"value\"", 10, {{"*Straddle: \"value\"", true}, {"", false}}},
      // 200 + 200 bytes join to more than a line holds: 255, then the rest.
      {"long", "", std::string(200, 'a') + std::string(200, 'b'), 200,
       {{std::string(200, 'a') + std::string(55, 'b'), false, true}, {std::string(145, 'b'), true}, {"", false}}},
      // CR ends one chunk, LF starts the next: one line end.
      {"crlf", "", "last\r\n", 5, {{"last", true}, {"", false}}},
  };
  for (auto const& c : cases) {
    std::string filler;
    // The filler covers the first chunk up to where the straddling line starts: 10000 minus the
    // part of that line that falls in the chunk.
    size_t fillLength = 10000 - c.firstPiece;
    while (filler.size() + 11 <= fillLength) filler += "*Fill: 12\n";
    filler += std::string(fillLength - filler.size() - 1, 'f') + "\n";
    ASSERT_EQ(filler.size(), fillLength);
    std::string tailData = c.straddling;
    // The crlf case already ends in CR LF, with the CR as the last byte of the first chunk, so
    // only the other cases get a line feed.
    if (c.name != "crlf") tailData += "\n";
    auto file = dir.Make(c.name + ".ppd", filler + tailData);
    PPDFileStream stream(file.get(), true);
    std::vector<Line> lines = AllLines(stream);
    std::vector<Line> fillLines = LinesOf(filler);
    // LinesOf ends with the empty end-of-file call, which in the file comes only after the tail,
    // so it is dropped before counting.
    fillLines.pop_back();  // the end-of-buffer call
    ASSERT_GE(lines.size(), fillLines.size()) << c.name;
    std::vector<Line> tail(lines.begin() + static_cast<long>(fillLines.size()), lines.end());
    EXPECT_EQ(tail, c.tail) << c.name;
  }
}

// Lines, tokens and bytes read from a file in chunks of any size are those of
// the file read as one buffer: whatever falls on the end of a chunk (a CR LF
// pair, the byte after 255 of a line, a separator, a blank).
TEST(PPDFileStream, ChunkSizeChangesNothing) {
  TempDir dir;
  std::string data = "*PPD-Adobe: \"4.3\"\r\n\r\n*A: x\ry\n\n\r";
  for (size_t length : {254, 255, 256, 510, 511, 512})
    for (const char* end : {"\n", "\r\n", "\r", "\xFF\n"}) data += std::string(length, 'a' + length % 7) + end;
  data += "\t *Last:\tword\r\nno end";
  auto file = dir.Make("chunks.ppd", data);
  const std::vector<Line> lines = LinesOf(data);

  // Tokens as the tokenizer reads them: blank and colon separate, LF ends,
  // CR ends unless LF follows; white space skipped before each.
  unsigned char stops[256] = {};
  stops[static_cast<unsigned char>(' ')] = stops[static_cast<unsigned char>(':')] = 1;
  stops[static_cast<unsigned char>('\n')] = 2;
  stops[static_cast<unsigned char>('\r')] = 3;
  auto tokens = [&stops](PPDStream& stream) {
    std::vector<std::string> out;
    char token[100];
    // Each token is tagged with <LF> when ReadToken reports a line feed ended it, so lost or
    // doubled line ends show up in the comparison.
    while (stream.PeekChar() != -1) {
      stream.SkipWhiteSpace();
      bool lineFeed = false;
      long n = stream.ReadToken(token, sizeof token, stops, lineFeed);
      // ReadToken returns the byte count, and the string is built from that count rather than from
      // a NUL.
      out.push_back(std::string(token, static_cast<size_t>(n)) + (lineFeed ? "<LF>" : ""));
    }
    return out;
  };
  PPDStream whole(data.data(), static_cast<long>(data.size()));
  const std::vector<std::string> wholeTokens = tokens(whole);

  // Every size from 1 to 16, then every seventh size up to 520, which covers tiny chunks and sizes
  // near 255 and 512.
  for (Size size = 1; size <= 520; size += size < 16 ? 1 : 7) {
    ChunkSize chunks(size);
    // Closed before every stream, so each one reads from byte 0 under the current chunk size.
    file->closeDataFork();
    PPDFileStream byLines(file.get(), true);
    EXPECT_EQ(AllLines(byLines), lines) << "chunks of " << size;
    file->closeDataFork();
    PPDFileStream byTokens(file.get(), true);
    EXPECT_EQ(tokens(byTokens), wholeTokens) << "chunks of " << size;
    file->closeDataFork();
    PPDFileStream byBytes(file.get(), true);
    std::string bytes;
    char c;
    while (byBytes.GetChar(c)) bytes.push_back(c);
    EXPECT_EQ(bytes, data) << "chunks of " << size;
    EXPECT_TRUE(byBytes.EndOfFile());
  }
}

TEST(PPDFileStream, EndOfFileAndFailures) {
  TempDir dir;
  // Exactly one chunk: the read after it gets 0 bytes, which is the end.
  std::string data;
  while (data.size() < 10000) data += "*K: \"v\"\n";
  // The 8-byte records run past 10000, then are cut to 9999 bytes plus LF, so the file is exactly
  // one default chunk.
  data.resize(9999);
  data += "\n";
  auto exact = dir.Make("exact.ppd", data);
  PPDFileStream chunked(exact.get(), true);
  std::vector<Line> lines = AllLines(chunked);
  EXPECT_TRUE(chunked.EndOfFile());
  EXPECT_FALSE(chunked.Bad());
  // Even when the only chunk is full, the final call gives an empty line at end of file and the
  // stream is not Bad.
  EXPECT_EQ(lines.back(), (Line{"", false}));

  auto empty = dir.Make("empty.ppd", "");
  PPDFileStream emptyWhole(empty.get(), false);
  // An empty file is not Bad for either stream; each gives one empty unterminated line.
  EXPECT_FALSE(emptyWhole.Bad());
  EXPECT_EQ(AllLines(emptyWhole), (std::vector<Line>{{"", false}}));
  EXPECT_TRUE(emptyWhole.EndOfFile());
  PPDFileStream emptyChunked(empty.get(), true);
  EXPECT_EQ(AllLines(emptyChunked), (std::vector<Line>{{"", false}}));
  EXPECT_FALSE(emptyChunked.Bad());

  auto missing = dir.Open("missing.ppd");
  PPDFileStream missingChunked(missing.get(), true);
  EXPECT_TRUE(missingChunked.Bad());
  // The chunked stream reports Bad for a missing file, while the whole-file stream treats the 0
  // size as an empty buffer.
  PPDFileStream missingWhole(missing.get(), false);  // size 0: an empty stream
  EXPECT_TRUE(missingWhole.EndOfFile());

  PPDFileStream noFile(nullptr, false);
  EXPECT_TRUE(noFile.Bad());
}

TEST(PPDFileStream, ReadsFromTheStartWhenTheForkIsAlreadyOpen) {
  TempDir dir;
  auto file = dir.Make("open.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"X\"\n");
  ASSERT_EQ(file->openDataFork(1), noErr);
  char skip[8];
  unsigned long count = sizeof(skip);
  // Reading 8 bytes first moves the fork position, so a stream that kept that position would start
  // in the middle of the first line.
  ASSERT_EQ(file->dataForkRead(skip, &count), noErr);
  for (bool chunked : {false, true}) {
    PPDFileStream stream(file.get(), chunked);
    char buffer[256];
    ASSERT_TRUE(stream.GetLine(buffer));
    EXPECT_STREQ(buffer, "*PPD-Adobe: \"4.3\"") << chunked;
  }
}

TEST(PPDFileStream, SmallerBuffersWhenMemoryIsShort) {
  TempDir dir;
  std::string data;
  for (int i = 0; i < 100; ++i) data += "*L" + std::to_string(i % 10) + ": 1\n";
  // Exactly 1000 bytes, so the whole-file read asks for a 1000-byte buffer.
  data.resize(999);
  data += "\n";
  auto file = dir.Make("small.ppd", data);
  {
    FailAllocations fail(1000);  // 500 bytes can be had
    PPDFileStream stream(file.get(), false);
    // The whole-file stream was requested, yet with the 1000-byte buffer refused it reads in
    // chunks through the 500-byte one and still yields every line.
    EXPECT_TRUE(stream.Chunked());
    EXPECT_EQ(AllLines(stream), LinesOf(data));
  }
  file->closeDataFork();
  {
    FailAllocations fail(1);  // 1000, 500 fail; 250 is below the minimum
    PPDFileStream stream(file.get(), false);
    // With no buffer obtainable the stream reads as empty, one empty line at end of file, instead
    // of every line.
    EXPECT_EQ(AllLines(stream), (std::vector<Line>{{"", false}}));
    EXPECT_TRUE(stream.EndOfFile());
  }
}

TEST(FileMac, ForkOperations) {
  TempDir dir;
  auto file = dir.Make("fork.ppd", "0123456789");
  EXPECT_TRUE(file->exists());
  EXPECT_FALSE(file->isValid());  // a PPDFile never reports valid
  EXPECT_EQ(file->dataForkSize(), 10);
  // Before openDataFork the reference number is -1, and both read and close fail with fnOpnErr.
  EXPECT_EQ(file->getDataForkRefNum(), -1);
  char buffer[16];
  unsigned long count = 4;
  EXPECT_EQ(file->dataForkRead(buffer, &count), fnOpnErr);
  EXPECT_EQ(file->closeDataFork(), fnOpnErr);
  ASSERT_EQ(file->openDataFork(1), noErr);
  EXPECT_TRUE(file->dataForkOpen());
  EXPECT_NE(file->getDataForkRefNum(), -1);
  count = 16;
  // Asking for 16 bytes of a 10-byte file returns eofErr but still sets count to the 10 bytes
  // read.
  EXPECT_EQ(file->dataForkRead(buffer, &count), eofErr);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(file->closeDataFork(), noErr);
  EXPECT_FALSE(file->dataForkOpen());

  char name[64];
  file->getFileName(name);
  EXPECT_STREQ(name, "fork.ppd");
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  file->getFileInfo(&vRefNum, &dirID, name);
  FSSpec spec;
  file->getFileInfo(&spec);
  SInt32 const specDir = spec.parID;  // packed field: copy before comparing
  EXPECT_EQ(specDir, dirID);
  SInt16 const specVolume = file->getFileInfo()->vRefNum;
  EXPECT_EQ(specVolume, vRefNum);

  FileMac fromSpec(spec);
  EXPECT_TRUE(fromSpec.isValid());
  EXPECT_TRUE(fromSpec.exists());
  FileMac unnamed(0, 0, "");
  EXPECT_FALSE(unnamed.isValid());
  std::string const longName(64, 'n');
  // 64 characters do not fit the name field, so the name length stays 0 and the object is invalid;
  // 63 characters is the longest name accepted.
  FileMac tooLong(spec.vRefNum, specDir, longName.c_str());
  EXPECT_FALSE(tooLong.isValid());
  EXPECT_EQ(tooLong.getFileInfo()->name[0], 0);
  FileMac longest(spec.vRefNum, specDir, longName.substr(1).c_str());
  EXPECT_TRUE(longest.isValid());
  EXPECT_EQ(longest.getFileInfo()->name[0], 63);

  auto missing = dir.Open("none.ppd");
  EXPECT_FALSE(missing->exists());
  EXPECT_EQ(missing->dataForkSize(), 0);
  // A missing file does not exist, reports size 0 and cannot be opened.
  EXPECT_NE(missing->openDataFork(1), noErr);
}

TEST(PPDFile, FromAFileURL) {
  TempDir dir;
  dir.Make("url.ppd", "*PPD-Adobe: \"4.3\"\n");
  std::string path = dir.Path("url.ppd");
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
  ASSERT_NE(url, nullptr);
  // The PPDFile takes its name from the file URL, so getFileName gives the last path component.
  PPDFile file(url);
  CFRelease(url);
  EXPECT_TRUE(file.exists());
  char name[64];
  file.getFileName(name);
  EXPECT_STREQ(name, "url.ppd");
  PPDFileStream stream(&file, false);
  char line[256];
  EXPECT_TRUE(stream.GetLine(line));
  EXPECT_STREQ(line, "*PPD-Adobe: \"4.3\"");

  std::string missingPath = dir.Path("missing.ppd");
  CFURLRef missing = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<UInt8 const*>(missingPath.c_str()),
      static_cast<CFIndex>(missingPath.size()), false);
  PPDFile none(missing);
  CFRelease(missing);
  EXPECT_FALSE(none.exists());
  // A PPDFile on a missing path still constructs; the failure shows up only as a Bad chunked
  // stream.
  PPDFileStream noStream(&none, true);
  EXPECT_TRUE(noStream.Bad());

  PPDFile empty(static_cast<unsigned char>(0));
  EXPECT_FALSE(empty.isValid());
}
