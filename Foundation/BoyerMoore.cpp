/*
 * Searches a block of bytes for a pattern of up to 256 bytes, using the Boyer–Moore bad-character
 * rule. The setters either copy the pattern and rebuild the skip table, or record the data and
 * reset the start offset. Search() then places its cursor at the start offset and scans from
 * there. The offset overloads replace the pattern only when one is passed, so one pattern can be
 * reused at several offsets.
 */
#include "BoyerMoore.h"

#include <cstring>

BoyerMoore::BoyerMoore()
    : mLength(0),
      mData(nullptr),
      mDataLength(0),
      mStart(0),
      mCursor(nullptr),
      mCaseInsensitive(false) {
  std::memset(mSearchString, 0, sizeof(mSearchString));
  // With the pattern empty, every skip-table entry becomes 0.
  BuildSkipTable();
}

BoyerMoore::BoyerMoore(char const* string, short length, void const* data, long dataLength)
    : BoyerMoore() {
  SetSearchString(string, length);
  SetSearchData(data, data ? dataLength : 0);
}

BoyerMoore::~BoyerMoore() {}

void BoyerMoore::SetSearchString(char const* string, short length) {
  // A null string or a negative length gives an empty pattern, which Search() never matches.
  if (!string || length < 0) length = 0;
  if (length > static_cast<short>(sizeof(mSearchString))) length = sizeof(mSearchString);
  if (length) std::memcpy(mSearchString, string, static_cast<size_t>(length));
  mLength = length;
  BuildSkipTable();
}

void BoyerMoore::SetSearchString(unsigned char const* pascalString) {
  if (!pascalString) {
    SetSearchString(nullptr, 0);
    return;
  }
  SetSearchString(reinterpret_cast<char const*>(pascalString + 1), pascalString[0]);
}

void BoyerMoore::GetSearchString(char* out) {
  if (!out) return;
  std::memcpy(out, mSearchString, static_cast<size_t>(mLength));
  out[mLength] = '\0';
}

void BoyerMoore::SetSearchData(void const* data, long length) {
  mData = static_cast<UInt8 const*>(data);
  if (!data || length < 0) length = 0;
  mDataLength = length > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<SInt32>(length);
  mStart = 0;
}

long BoyerMoore::Search() {
  PrepareSearchData();
  long const n = mLength;
  if (n < 1) return -1;
  if (!mData || mStart < 0 || mStart > mDataLength) return -1;
  long const remaining = static_cast<long>(mDataLength) - mStart;
  if (n > remaining) return -1;

  // j indexes the pattern and k the data, both counted back from the pattern's last byte. Example,
  // pattern "ab" in "xab": 'b' against 'a' fails, skip['a'] and n-j are both 1, so k moves to 2;
  // then 'b' and 'a' match and 1 is returned.
  long j = n - 1;
  long k = n - 1;
  for (;;) {
    if (mSearchString[j] == mCursor[k]) {
      if (j == 0) {
        CleanupSearchData();
        return k;
      }
      --j;
      --k;
      continue;
    }
    long skip = mSkipTable[mCursor[k]];
    // Taking at least n-j keeps every shift positive, even though the pattern's last byte has a
    // skip of 0.
    k += skip > n - j ? skip : n - j;
    if (k >= remaining) return -1;
    j = n - 1;
  }
}

long BoyerMoore::Search(long start, char const* string, short length) {
  if (string) SetSearchString(string, length);
  // An offset outside 0..0x7FFFFFFF becomes -1, so Search() returns -1.
  mStart = start < 0 || start > 0x7FFFFFFFL ? -1 : static_cast<SInt32>(start);
  return Search();
}

long BoyerMoore::Search(long start, unsigned char const* pascalString) {
  if (pascalString) SetSearchString(pascalString);
  mStart = start < 0 || start > 0x7FFFFFFFL ? -1 : static_cast<SInt32>(start);
  return Search();
}

void BoyerMoore::SetCaseSensitve(bool caseSensitive) { mCaseInsensitive = !caseSensitive; }

bool BoyerMoore::GetCaseSensitive() { return !mCaseInsensitive; }

short BoyerMoore::GetSearchStringLength() { return mLength; }

void BoyerMoore::PrepareSearchData() {
  mCursor = mData && mStart >= 0 && mStart <= mDataLength ? mData + mStart : nullptr;
}

void BoyerMoore::CleanupSearchData() {}

void BoyerMoore::BuildSkipTable() {
  UInt16 const n = static_cast<UInt16>(mLength);
  for (int i = 0; i < 256; ++i) mSkipTable[i] = n;
  // Later occurrences overwrite earlier ones, so each byte maps to its distance from its last
  // occurrence to the pattern's end; for "abcab" that is a=1, b=0, c=2 and 5 for every other byte.
  for (int i = 0; i < mLength; ++i) mSkipTable[mSearchString[i]] = static_cast<UInt16>(n - i - 1);
}
