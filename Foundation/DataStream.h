// DataStream: abstract byte stream that a settings store is flattened to and
// read back from.
#pragma once

#include "CarbonCore/MacTypes.h"

class DataStream {
public:
  DataStream();
  virtual ~DataStream();

  // Appends length bytes; true on success.
  virtual bool out(void const* data, unsigned long length) = 0;
  // Reads length bytes from the read position; *count receives the bytes
  // read and *error the stream's error. True on success.
  virtual bool in(void* buffer, unsigned long length, unsigned long* count, short* error) = 0;
  virtual bool dataExists();  // dataSize() != 0
  virtual bool valid();
  virtual UInt32 dataSize();  // bytes written, or bytes available to read

  SInt16 lastError() const { return mError; }

protected:
  UInt32 mSize;
  UInt32 mPosition;
  bool mValid;
  SInt16 mError;
};
