// BoyerMoore: byte-exact substring search over a block of data.
#pragma once

#include "CarbonCore/MacTypes.h"

class BoyerMoore {
public:
  BoyerMoore();
  BoyerMoore(char const* string, short length, void const* data, long dataLength);
  virtual ~BoyerMoore();

  // Copies length bytes (at most 256) and rebuilds the skip table.
  virtual void SetSearchString(char const* string, short length);
  // The same from a length-prefixed string.
  virtual void SetSearchString(unsigned char const* pascalString);
  // Copies the search string to out and terminates it (out holds 257 bytes).
  virtual void GetSearchString(char* out);
  // Data, length, start offset 0.
  virtual void SetSearchData(void const* data, long length);
  // Position of the first match relative to the start offset, or -1. An
  // empty search string finds nothing; nothing past the data is read.
  virtual long Search();
  // Sets the string when one is given and the start offset, then Search().
  virtual long Search(long start, char const* string, short length);
  virtual long Search(long start, unsigned char const* pascalString);
  // The flag is stored and reported only; the search always compares bytes
  // exactly.
  virtual void SetCaseSensitve(bool caseSensitive);
  virtual bool GetCaseSensitive();
  virtual short GetSearchStringLength();
  virtual void PrepareSearchData();
  virtual void CleanupSearchData();
  virtual void BuildSkipTable();

protected:
  UInt16 mSkipTable[256];
  UInt8 mSearchString[256];
  SInt16 mLength;
  UInt8 const* mData;
  SInt32 mDataLength;
  SInt32 mStart;
  UInt8 const* mCursor;
  bool mCaseInsensitive;
};
