// PPDStream: line and character reader over a byte buffer it does not own.
// PPDFileStream: a PPDStream that fills its buffer from a PPDFile, either
// the whole file at once or in chunks.
#pragma once

#include "CarbonCore/MacTypes.h"

class PPDFile;

class PPDStream {
public:
  enum { kGood = 0, kBad = 1, kEndOfFile = 2 };
  enum { kMaxLine = 255 };  // bytes stored per GetLine; buffers hold 256

  // A null buffer or a length below 1 gives a bad stream.
  PPDStream(char const* buffer, long length);
  // Shares buffer, end, position and state.
  PPDStream(PPDStream const& other);
  PPDStream& operator=(PPDStream const& other);
  virtual ~PPDStream();

  // The next byte; at the end: c = -1, state end of file, false.
  bool GetChar(char& c) {
    if (!mPos || mPos >= mEnd) {
      c = -1;
      mState = kEndOfFile;
      return false;
    }
    c = *mPos++;
    mState = kGood;
    return true;
  }
  // The next byte (0..255) without consuming it, or -1 at the end.
  int PeekChar() const {
    if (!mPos || mPos >= mEnd) return -1;
    return static_cast<unsigned char>(*mPos);
  }
  // Skips blanks and tabs.
  void SkipWhiteSpace();

  // Reads a token of at most `max` bytes into `out` (not terminated) and
  // returns its length. `stops` has one entry per byte value: 0 for a byte
  // of the token, 1 for a separator (consumed, not stored), 2 for a line
  // feed (consumed, not stored; sets `endedOnLineFeed`), 3 for a carriage
  // return that is not a separator (stored when a line feed follows it,
  // else consumed and not stored). The state is that of reading the same
  // bytes with GetChar one at a time.
  long ReadToken(char* out, long max, const unsigned char* stops, bool& endedOnLineFeed);

  // Reads one line of at most 255 bytes into buffer (256 bytes) and
  // terminates it. LF, CR and CR LF end a line and give true; a line cut
  // after 255 bytes, a line ended by 0xFF and a last line without end give
  // false. The rest of a cut line comes with the next call.
  virtual bool GetLine(char* buffer);

  SInt32 Status() const { return mState; }
  bool EndOfFile() const { return mState == kEndOfFile; }
  bool Good() const { return mState == kGood; }
  bool Bad() const { return mState == kBad; }

protected:
  PPDStream();  // bad, no buffer
  void SetBuffer(char const* buffer, long length);
  // GetLine with at most max bytes stored (buffer holds max + 1).
  bool ReadLine(char* buffer, long max);

  char const* mStart;
  char const* mEnd;
  char const* mPos;
  SInt32 mState;
};

class PPDFileStream : public PPDStream {
public:
  enum { kChunkSize = 10000, kMinBufferSize = 257 };

  // A null file gives a bad stream. Whole-file mode (chunked false) falls
  // back to chunks of half the size while no buffer of the file's size can
  // be had.
  PPDFileStream(PPDFile* file, bool chunked);
  ~PPDFileStream() override;

  // As PPDStream::GetLine; in chunked mode a line split between two chunks
  // is joined, and still never exceeds 255 bytes.
  bool GetLine(char* buffer) override;

  bool Chunked() const { return mChunked; }

protected:
  // Reads the next chunk (the whole file in whole-file mode) into the buffer.
  void Setup();

  char** mBuffer;     // Memory Manager handle
  bool mTempMemory;   // the handle came from temporary memory
  bool mChunked;
  PPDFile* mFile;     // not owned
  bool mStarted;      // the first chunk has been read
};
