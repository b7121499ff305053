// MemoryStream: a DataStream in memory, for the programs around the panes
// (the host, the tests, the fuzz targets and the benchmarks). The panes keep
// their saved model in the print settings through the job ticket's
// CFDataStream instead.
//
// Writes append to the stream's own bytes. Reads take bytes from the start:
// of the bytes the stream was made over (read where they are, not copied;
// they must outlive the stream), or else of its own bytes (those it was made
// with, then those written to it).
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "CarbonCore/MacTypes.h"
#include "DataStream.h"

class MemoryStream : public DataStream {
 public:
  MemoryStream() { mValid = true; }
  MemoryStream(const void* data, size_t size) : fOver(static_cast<const UInt8*>(data)), fOverSize(size) {
    mValid = true;
    mSize = static_cast<UInt32>(size);
  }
  // A copy of the bytes to read.
  explicit MemoryStream(std::vector<UInt8> bytes) : fBytes(std::move(bytes)) {
    mValid = true;
    mSize = static_cast<UInt32>(fBytes.size());
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  // Appends the bytes; fails (ioErr) while writes are made to fail.
  bool out(void const* data, unsigned long length) override {
    if (fFailWrites) {
      mError = ioErr;
      return false;
    }
    const UInt8* p = static_cast<const UInt8*>(data);
    fBytes.insert(fBytes.end(), p, p + length);
    if (!fOver) mSize = static_cast<UInt32>(fBytes.size());
    return true;
  }
  // Copies up to length bytes from the read position: true when all of
  // them came; count tells how many did, and error is eofErr when fewer.
  bool in(void* buffer, unsigned long length, unsigned long* count, short* error) override {
    size_t left = Size() - fRead;
    size_t n = length < left ? static_cast<size_t>(length) : left;
    if (n) std::memcpy(buffer, Data() + fRead, n);
    fRead += n;
    mPosition = static_cast<UInt32>(fRead);
    if (count) *count = n;
    if (n != length) mError = eofErr;
    if (error) *error = n == length ? static_cast<short>(noErr) : static_cast<short>(eofErr);
    return n == length;
  }
  // Bytes left to read.
  UInt32 dataSize() override { return static_cast<UInt32>(Size() - fRead); }

  // The bytes written.
  const std::vector<UInt8>& bytes() const { return fBytes; }
  // The stream as not valid, as a stream that could not be made.
  void SetValid(bool valid) { mValid = valid; }
  void FailWrites(bool fail) { fFailWrites = fail; }

 private:
  const UInt8* Data() const { return fOver ? fOver : fBytes.data(); }
  size_t Size() const { return fOver ? fOverSize : fBytes.size(); }

  std::vector<UInt8> fBytes;
  const UInt8* fOver = nullptr;
  size_t fOverSize = 0;
  size_t fRead = 0;
  bool fFailWrites = false;
};
