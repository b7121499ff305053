#include "PPDStream.h"

#include <cstring>

#include "CarbonCore/MacMemory.h"
#include "PPDFile.h"

// --- PPDStream ---------------------------------------------------------------

PPDStream::PPDStream()
    : mStart(nullptr), mEnd(nullptr), mPos(nullptr), mState(kBad), mLineCut(false) {}

PPDStream::PPDStream(char const* buffer, long length) : PPDStream() {
  SetBuffer(buffer, length);
}

PPDStream::PPDStream(PPDStream const& other)
    : mStart(other.mStart),
      mEnd(other.mEnd),
      mPos(other.mPos),
      mState(other.mState),
      mLineCut(other.mLineCut) {}

PPDStream& PPDStream::operator=(PPDStream const& other) {
  mStart = other.mStart;
  mEnd = other.mEnd;
  mPos = other.mPos;
  mState = other.mState;
  mLineCut = other.mLineCut;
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
  for (;;) {
    while (mPos < mEnd && (*mPos == ' ' || *mPos == '\t')) ++mPos;
    if (mPos < mEnd || !Refill()) return;
  }
}

long PPDStream::ReadToken(char* out, long max, const unsigned char* stops, bool& endedOnLineFeed) {
  endedOnLineFeed = false;
  if (mPos >= mEnd && !Refill()) {
    if (max > 0) Ended();
    return 0;
  }
  long n = 0;
  for (;;) {
    // The bytes of the token up to the next stop, the limit or the end of
    // the buffer.
    char const* p = mPos;
    long room = max - n;
    long left = static_cast<long>(mEnd - p);
    char const* limit = p + (left < room ? left : room);
    char const* q = p;
    while (q < limit && !stops[static_cast<unsigned char>(*q)]) ++q;
    std::memcpy(out + n, p, static_cast<size_t>(q - p));
    n += static_cast<long>(q - p);
    if (q > p) mState = kGood;
    mPos = q;
    if (n >= max) break;
    if (q >= mEnd) {
      if (Refill()) continue;  // the token goes on in the next chunk
      Ended();
      break;
    }
    unsigned char kind = stops[static_cast<unsigned char>(*q)];
    mPos = q + 1;
    mState = kGood;
    if (kind == 3 && (mPos < mEnd || Refill()) && *mPos == '\n') {
      // A carriage return before a line feed stays in the token for now.
      out[n++] = '\r';
      continue;
    }
    if (kind == 2) endedOnLineFeed = true;
    break;
  }
  return n;
}

bool PPDStream::ReadLine(char* buffer, long max) {
  mLineCut = false;
  if (!buffer) return false;
  long count = 0;
  for (;;) {
    if (mPos >= mEnd && !Refill()) {
      // The data ended before the line did.
      buffer[count] = '\0';
      if (max > 0) Ended();
      return false;
    }
    char const* p = mPos;
    long room = max - count;
    long left = static_cast<long>(mEnd - p);
    // The line's end may be the byte after the last one that fits.
    char const* limit = p + (left <= room ? left : room + 1);
    // The line ends at the first line feed or carriage return. Every other
    // byte is text: 0xFF is a letter (y with diaeresis in ISO Latin 1), not
    // the end of the data.
    char const* q = static_cast<char const*>(std::memchr(p, '\n', static_cast<size_t>(limit - p)));
    if (!q) q = limit;
    if (char const* cr = static_cast<char const*>(std::memchr(p, '\r', static_cast<size_t>(q - p)))) q = cr;
    if (q == limit) {
      long n = static_cast<long>(q - p);
      if (n > room) {
        // More than fits and no end: the line is cut, its rest comes next.
        std::memcpy(buffer + count, p, static_cast<size_t>(room));
        buffer[max] = '\0';
        mPos = p + room;
        mState = kGood;
        mLineCut = true;
        return false;
      }
      // The buffer ends inside the line: it goes on in the next chunk.
      std::memcpy(buffer + count, p, static_cast<size_t>(n));
      count += n;
      mPos = q;
      continue;
    }
    // A line feed, or a carriage return (with the line feed after it,
    // wherever that lies).
    long n = static_cast<long>(q - p);
    std::memcpy(buffer + count, p, static_cast<size_t>(n));
    buffer[count + n] = '\0';
    unsigned char c = static_cast<unsigned char>(*q);
    mPos = q + 1;
    mState = kGood;
    if (c == '\r' && (mPos < mEnd || Refill()) && *mPos == '\n') ++mPos;
    return true;
  }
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

// The size of the chunks of chunked mode (0: kChunkSize).
Size gChunkSize = 0;

}  // namespace

void PPDFileStream::SetChunkSize(Size size) { gChunkSize = size > 0 ? size : 0; }

Size PPDFileStream::ChunkSize() { return gChunkSize > 0 ? gChunkSize : static_cast<Size>(kChunkSize); }

PPDFileStream::PPDFileStream(PPDFile* file, bool chunked)
    : PPDStream(),
      mBuffer(nullptr),
      mTempMemory(false),
      mChunked(chunked),
      mFile(file),
      mStarted(false),
      mDrained(false) {
  if (!file) return;  // bad
  // Until a buffer is filled the stream is empty.
  mState = kEndOfFile;
  if (chunked) {
    mBuffer = NewBuffer(ChunkSize(), mTempMemory);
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
  if (!mBuffer || !mFile || mDrained) return;
  Size size = GetHandleSize(mBuffer);
  if (!mFile->dataForkOpen()) {
    if (mFile->openDataFork(1) != noErr) {
      mDrained = true;
      SetBuffer(nullptr, 0);
      mState = kBad;
      return;
    }
  } else if (!mStarted) {
    // A fork left open by an earlier reader: start from the top.
    if (mFile->setDataForkPosition(0) != noErr) {
      mDrained = true;
      SetBuffer(nullptr, 0);
      mState = kBad;
      return;
    }
  }
  const bool first = !mStarted;
  mStarted = true;
  unsigned long count = static_cast<unsigned long>(size);
  OSErr err = mFile->dataForkRead(*mBuffer, &count);
  if (err != noErr && err != eofErr) {
    mDrained = true;
    SetBuffer(nullptr, 0);
    mState = kBad;
    return;
  }
  if (count == 0) {
    // Nothing more in the file: the read that asked for more ends there.
    mDrained = true;
    mStart = mEnd = mPos = nullptr;
    return;
  }
  mStart = mPos = *mBuffer;
  mEnd = mStart + count;
  // A refill in the middle of a read leaves the state to that read.
  if (first) mState = kGood;
}

bool PPDFileStream::Refill() {
  Setup();
  return mPos < mEnd;
}
