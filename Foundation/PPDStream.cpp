#include "PPDStream.h"

#include <cstring>

#include "CarbonCore/MacMemory.h"
#include "PPDFile.h"

// --- PPDStream ---------------------------------------------------------------

PPDStream::PPDStream() : mStart(nullptr), mEnd(nullptr), mPos(nullptr), mState(kBad) {}

PPDStream::PPDStream(char const* buffer, long length) : PPDStream() {
  SetBuffer(buffer, length);
}

PPDStream::PPDStream(PPDStream const& other)
    : mStart(other.mStart), mEnd(other.mEnd), mPos(other.mPos), mState(other.mState) {}

PPDStream& PPDStream::operator=(PPDStream const& other) {
  mStart = other.mStart;
  mEnd = other.mEnd;
  mPos = other.mPos;
  mState = other.mState;
  return *this;
}

PPDStream::~PPDStream() {}

void PPDStream::SetBuffer(char const* buffer, long length) {
  if (!buffer || length < 1) {
    mStart = mEnd = mPos = nullptr;
    mState = kBad;
    return;
  }
  mStart = mPos = buffer;
  mEnd = buffer + length;
  mState = kGood;
}


void PPDStream::SkipWhiteSpace() {
  while (mPos && mPos < mEnd && (*mPos == ' ' || *mPos == '\t')) ++mPos;
}

long PPDStream::ReadToken(char* out, long max, const unsigned char* stops, bool& endedOnLineFeed) {
  endedOnLineFeed = false;
  if (!mPos || mPos >= mEnd) {
    if (max > 0) mState = kEndOfFile;
    return 0;
  }
  char const* p = mPos;
  long n = 0;
  for (;;) {
    // The bytes of the token up to the next stop, the limit or the end.
    long room = max - n;
    long left = static_cast<long>(mEnd - p);
    char const* limit = p + (left < room ? left : room);
    char const* q = p;
    while (q < limit && !stops[static_cast<unsigned char>(*q)]) ++q;
    std::memcpy(out + n, p, static_cast<size_t>(q - p));
    n += static_cast<long>(q - p);
    if (q > p) mState = kGood;
    p = q;
    if (n >= max) break;
    if (p >= mEnd) {
      mState = kEndOfFile;
      break;
    }
    unsigned char kind = stops[static_cast<unsigned char>(*p)];
    ++p;
    mState = kGood;
    if (kind == 3 && p < mEnd && *p == '\n') {
      // A carriage return before a line feed stays in the token for now.
      out[n++] = '\r';
      continue;
    }
    if (kind == 2) endedOnLineFeed = true;
    break;
  }
  mPos = p;
  return n;
}

bool PPDStream::ReadLine(char* buffer, long max) {
  if (!buffer) return false;
  if (!mPos || mPos >= mEnd) {
    buffer[0] = '\0';
    if (max > 0) mState = kEndOfFile;
    return false;
  }
  char const* p = mPos;
  long left = static_cast<long>(mEnd - p);
  char const* limit = p + (left < max ? left : max);
  // The line ends at the first line feed, carriage return or 0xFF.
  char const* q = static_cast<char const*>(std::memchr(p, '\n', static_cast<size_t>(limit - p)));
  if (!q) q = limit;
  if (char const* cr = static_cast<char const*>(std::memchr(p, '\r', static_cast<size_t>(q - p)))) q = cr;
  if (char const* ff = static_cast<char const*>(std::memchr(p, 0xFF, static_cast<size_t>(q - p)))) q = ff;
  long count = static_cast<long>(q - p);
  std::memcpy(buffer, p, static_cast<size_t>(count));
  buffer[count] = '\0';
  if (q < limit) {
    // A line feed, a carriage return (with the line feed after it) or 0xFF.
    unsigned char c = static_cast<unsigned char>(*q++);
    if (c == '\r' && q < mEnd && *q == '\n') ++q;
    mPos = q;
    mState = kGood;
    return c != 0xFF;
  }
  mPos = q;
  if (count < max) {
    mState = kEndOfFile;  // the buffer ended before the line did
  } else if (count > 0) {
    mState = kGood;  // cut at the limit
  }
  return false;
}

bool PPDStream::GetLine(char* buffer) { return ReadLine(buffer, kMaxLine); }

// --- PPDFileStream -----------------------------------------------------------

namespace {

// A handle from temporary memory, else from the application heap.
Handle NewBuffer(Size size, bool& temporary) {
  OSErr err = noErr;
  Handle h = TempNewHandle(size, &err);
  temporary = h != nullptr;
  if (!h) h = NewHandle(size);
  return h;
}

}  // namespace

PPDFileStream::PPDFileStream(PPDFile* file, bool chunked)
    : PPDStream(),
      mBuffer(nullptr),
      mTempMemory(false),
      mChunked(chunked),
      mFile(file),
      mStarted(false) {
  if (!file) return;  // bad
  // Until a buffer is filled the stream is empty.
  mState = kEndOfFile;
  if (chunked) {
    mBuffer = NewBuffer(kChunkSize, mTempMemory);
  } else {
    Size size = file->dataForkSize();
    if (size < 1) return;
    for (;;) {
      mBuffer = NewBuffer(size, mTempMemory);
      if (mBuffer) break;
      // Read in chunks of half the size; too small a chunk is not worth it.
      mChunked = true;
      size /= 2;
      if (size < kMinBufferSize) break;
    }
  }
  if (mBuffer) Setup();
}

PPDFileStream::~PPDFileStream() { DisposeHandle(mBuffer); }

void PPDFileStream::Setup() {
  if (!mBuffer || !mFile) return;
  Size size = GetHandleSize(mBuffer);
  if (!mFile->dataForkOpen()) {
    if (mFile->openDataFork(1) != noErr) {
      SetBuffer(nullptr, 0);
      mState = kBad;
      return;
    }
  } else if (!mStarted) {
    // A fork left open by an earlier reader: start from the top.
    if (mFile->setDataForkPosition(0) != noErr) {
      SetBuffer(nullptr, 0);
      mState = kBad;
      return;
    }
  }
  mStarted = true;
  unsigned long count = static_cast<unsigned long>(size);
  OSErr err = mFile->dataForkRead(*mBuffer, &count);
  if (err != noErr && err != eofErr) {
    SetBuffer(nullptr, 0);
    mState = kBad;
    return;
  }
  if (count == 0) {
    // Nothing more in the file.
    SetBuffer(nullptr, 0);
    mState = kEndOfFile;
    return;
  }
  SetBuffer(*mBuffer, static_cast<long>(count));
}

bool PPDFileStream::GetLine(char* buffer) {
  if (!buffer) return false;
  bool ended = PPDStream::GetLine(buffer);
  if (!mChunked || ended || !EndOfFile()) return ended;
  // The chunk ran out in the middle of a line: join it with the start of the
  // next chunk, within the same 255 bytes.
  long have = static_cast<long>(std::strlen(buffer));
  Setup();
  if (!Good()) return false;
  return ReadLine(buffer + have, kMaxLine - have);
}
