// PPDStream: line and character reader over a byte buffer it does not own.
// PPDFileStream: a PPDStream that fills its buffer from a PPDFile, either
// the whole file at once or in chunks. Every read of a stream (bytes, tokens,
// lines) goes on across the end of a chunk as if the file were one buffer.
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
    if (mPos >= mEnd && !Refill()) {
      c = -1;
      Ended();
      return false;
    }
    c = *mPos++;
    mState = kGood;
    return true;
  }
  // The next byte (0..255) without consuming it, or -1 at the end.
  int PeekChar() {
    if (mPos >= mEnd && !Refill()) return -1;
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
  // after 255 bytes and a last line without end give false. Every other
  // byte, 0xFF included, is text. The rest of a cut line comes with the next call. A line of
  // exactly 255 bytes is not cut: its end is read with it.
  virtual bool GetLine(char* buffer);
  // Whether the last GetLine stopped at the length limit with more of the
  // line to come.
  bool LineCut() const { return mLineCut; }

  SInt32 Status() const { return mState; }
  bool EndOfFile() const { return mState == kEndOfFile; }
  bool Good() const { return mState == kGood; }
  bool Bad() const { return mState == kBad; }

protected:
  PPDStream();  // bad, no buffer
  void SetBuffer(char const* buffer, long length);
  // GetLine with at most max bytes stored (buffer holds max + 1).
  bool ReadLine(char* buffer, long max);
  // Called when the buffer is used up: a stream over a file puts the file's
  // next bytes in the buffer and returns true when there are some. False at
  // the end of the data; a failed read also makes the stream bad.
  virtual bool Refill() { return false; }
  // The data ran out: end of file, unless a failed read made the stream bad.
  void Ended() {
    if (mState != kBad) mState = kEndOfFile;
  }

  char const* mStart;
  char const* mEnd;
  char const* mPos;
  SInt32 mState;
  bool mLineCut;
};

class PPDFileStream : public PPDStream {
public:
  enum { kChunkSize = 10000, kMinBufferSize = 257 };

  // A null file gives a bad stream. Whole-file mode (chunked false) falls
  // back to chunks of half the size while no buffer of the file's size can
  // be had. In chunked mode the buffer holds one chunk at a time; lines, line
  // ends and tokens read the same wherever a chunk ends.
  PPDFileStream(PPDFile* file, bool chunked);
  ~PPDFileStream() override;

  bool Chunked() const { return mChunked; }

  // The size of the chunks of chunked mode: kChunkSize, unless set to
  // another size above 0 (0 sets kChunkSize again). The tests read with
  // chunks of a few bytes to show that nothing depends on where one ends.
  static void SetChunkSize(Size size);
  static Size ChunkSize();

protected:
  // Reads the next chunk (the whole file in whole-file mode) into the buffer.
  void Setup();
  // The next chunk of the file (in whole-file mode the file has no more).
  bool Refill() override;

  char** mBuffer;     // Memory Manager handle
  bool mTempMemory;   // the handle came from temporary memory
  bool mChunked;
  PPDFile* mFile;     // not owned
  bool mStarted;      // the first chunk has been read
  bool mDrained;      // the file has no more bytes, or a read failed
};
