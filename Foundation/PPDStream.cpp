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

bool PPDStream::ReadLine(char* buffer, long max) {
  if (!buffer) return false;
  long count = 0;
  bool ended = false;
  while (count < max) {
    char c;
    if (!GetChar(c)) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (c == '\r') {
      if (PeekChar() == '\n') GetChar(c);
      ended = true;
      break;
    }
    if (static_cast<unsigned char>(c) == 0xFF) break;
    buffer[count++] = c;
  }
  buffer[count] = '\0';
  return ended;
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
