/*
 * Wraps a Collection Manager collection as a store of byte items keyed by tag and id. Each call
 * records its result in mLastError, which most methods also return. The store flattens to a handle
 * or a DataStream and is read back through ReadPiece, which feeds the collection the stream's
 * bytes piece by piece. mOrder caches whether the store came from a machine of the other byte
 * order; calls that can change items reset it to -1 so that OtherByteOrder looks again. First and
 * Next walk the items by a 1-based index kept in mIndex, and the free functions turn CFStrings
 * into bytes and read string items back.
 */
#include "Settings.h"

#include <cstring>
#include <new>

#include "CString.h"
#include "CarbonCore/Collections.h"
#include "CarbonCore/MacMemory.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "DataStream.h"

namespace {

// An empty handle of `size` bytes from the application heap, else from
// temporary memory.
Handle NewFlatHandle(Size size) {
  // The application heap is tried first, with temporary memory as the fallback. The fallback's
  // error code is not passed on: callers see only a null handle.
  Handle h = NewHandle(size);
  if (!h) {
    OSErr err = noErr;
    h = TempNewHandle(size, &err);
  }
  return h;
}

// Reads the next piece of a flattened block from the stream (a DataStream).
OSErr ReadPiece(void* buffer, Size length, void* refCon) {
  // refCon is the DataStream that Read passed to the unflattening call.
  DataStream* stream = static_cast<DataStream*>(refCon);
  unsigned long count = 0;
  short streamError = noErr;
  // A stream failure that carries no error code of its own is reported as end of file.
  if (!stream->in(buffer, static_cast<unsigned long>(length), &count, &streamError))
    return streamError != noErr ? streamError : static_cast<OSErr>(eofErr);
  if (count != static_cast<unsigned long>(length)) return eofErr;  // a short block
  return noErr;
}

// Reverses in place: {1,2,3,4} becomes {4,3,2,1}. An odd count leaves the middle byte where it is,
// and a count of 0 or 1 changes nothing.
void Reverse(UInt8* bytes, size_t count) {
  for (size_t i = 0; i < count / 2; ++i) {
    UInt8 t = bytes[i];
    bytes[i] = bytes[count - 1 - i];
    bytes[count - 1 - i] = t;
  }
}

}  // namespace

// mValid records only whether a collection exists; the results of later calls go to mLastError.
Settings::Settings()
    : mLastError(noErr), mValid(false), mCollection(NewCollection()), mIndex(0), mOrder(-1) {
  mValid = mCollection != nullptr;
}

// The caller's pointer is left as it is; this store disposes the collection in its destructor.
Settings::Settings(OpaqueCollection*& collection)
    : mLastError(noErr), mValid(collection != nullptr), mCollection(collection), mIndex(0), mOrder(-1) {}

Settings::Settings(char** handle)
    : mLastError(noErr), mValid(false), mCollection(NewCollection()), mIndex(0), mOrder(-1) {
  mValid = mCollection != nullptr;
  if (!mValid) return;
  if (!handle) {
    mLastError = paramErr;
    return;
  }
  // A failed unflatten shows only in mLastError; mValid stays true because the collection exists.
  mLastError = UnflattenCollectionFromHdl(mCollection, handle);
}

Settings::Settings(Settings const& other)
    : mLastError(noErr), mValid(false), mCollection(nullptr), mIndex(0), mOrder(-1) {
  // A source without a collection, or a failed clone, gives an invalid store with a null
  // collection.
  if (other.mCollection) mCollection = CloneCollection(other.mCollection);
  mValid = mCollection != nullptr;
}

Settings& Settings::operator=(Settings const& other) {
  if (this == &other) return *this;
  // The clone is made before disposing, so the old collection stays until a copy exists; a failed
  // clone still disposes the old collection and leaves the store invalid.
  Collection copy = other.mCollection ? CloneCollection(other.mCollection) : nullptr;
  DisposeCollection(mCollection);
  mCollection = copy;
  mValid = mCollection != nullptr;
  // The walk and the byte-order cache described the old collection, so both restart.
  mIndex = 0;
  mOrder = -1;
  mLastError = noErr;
  return *this;
}

Settings::~Settings() { DisposeCollection(mCollection); }

SInt32 Settings::Add(UInt32 const& tag, SInt32 const& id, void const* data, SInt32 size) {
  // Assigning and returning in one expression records the result for LastError().
  if (!mCollection) return mLastError = kNoCollection;
  // The item written might be the byte-order count, so the cached order is dropped.
  mOrder = -1;
  return mLastError = AddCollectionItem(mCollection, tag, id, size, data);
}

SInt32 Settings::Get(UInt32 const& tag, SInt32 const& id, void* buffer, SInt32& size, bool swap) {
  if (!mCollection) return mLastError = kNoCollection;
  SInt32 itemSize = 0;
  void const* bytes = nullptr;
  OSErr err = GetCollectionItemBytes(mCollection, tag, id, &itemSize, &bytes);
  if (err != noErr) return mLastError = err;
  // A null buffer is a size query: nothing is copied and the call succeeds.
  if (!buffer) {
    size = itemSize;
    return mLastError = noErr;
  }
  if (size < itemSize) {
    // The caller's buffer is too small: copy nothing.
    size = itemSize;
    return mLastError = paramErr;
  }
  // Example: a 4-byte item read into a 16-byte buffer copies 4 bytes and sets size to 4.
  if (itemSize > 0) std::memcpy(buffer, bytes, static_cast<size_t>(itemSize));
  size = itemSize;
  // The fix works on the caller's copy, not on the stored bytes, so a later Peek still sees the
  // writer's order.
  if (swap) return mLastError = FixEndianness(buffer, itemSize);
  return mLastError = noErr;
}

bool Settings::FindByteOrder() {
  if (!mCollection) return false;
  SInt32 size = 0;
  void const* bytes = nullptr;
  SInt32 count = 0;
  // A missing count item, or one that is not 4 bytes, leaves count at 0, which reads as the same
  // byte order.
  if (GetCollectionItemBytes(mCollection, kOrderTag, kOrderId, &size, &bytes) == noErr && size == 4)
    std::memcpy(&count, bytes, 4);
  // A count above 10000 is taken as written in the other order: a count of 3 stored with its bytes
  // reversed reads as 50331648.
  mOrder = count > 10000 ? 1 : 0;
  return mOrder != 0;
}

SInt32 Settings::FixEndianness(void* data, SInt32 size) {
  // Sizes other than 2, 4 and 70 are refused before the order is checked; the known sizes pass
  // unchanged when the order matches or data is null.
  if (size != 2 && size != 4 && size != 70) return kNoCollection;
  if (!data || !OtherByteOrder()) return noErr;
  UInt8* bytes = static_cast<UInt8*>(data);
  if (size == 70) {
    // FSSpec: volume (16 bits), directory id (32 bits), name.
    Reverse(bytes, 2);
    // Only the volume and directory fields are reversed; the name bytes after them stay as read.
    Reverse(bytes + 2, 4);
  } else {
    // A 2- or 4-byte number is reversed whole: bytes 12 34 become 34 12.
    Reverse(bytes, static_cast<size_t>(size));
  }
  return noErr;
}

SInt32 Settings::Save(DataStream* stream) {
  if (!stream || !stream->valid()) return mLastError = kStreamNotValid;
  if (!mCollection) return mLastError = kNoCollection;
  // The handle starts empty because FlattenCollectionToHdl sizes it.
  Handle h = NewFlatHandle(0);
  if (!h) return mLastError = memFullErr;
  SInt32 result = FlattenCollectionToHdl(mCollection, h);
  if (result == noErr) {
    Size length = GetHandleSize(h);
    // The handle stays locked while its bytes go to the stream, so the Memory Manager cannot move
    // them during the write.
    HLock(h);
    if (!stream->out(*h, static_cast<unsigned long>(length))) {
      // A failed write without a stream error code reports ioErr.
      result = stream->lastError() != noErr ? stream->lastError() : static_cast<SInt32>(ioErr);
    }
    HUnlock(h);
  }
  // The handle is disposed on success and on failure.
  DisposeHandle(h);
  return mLastError = result;
}

SInt32 Settings::Read(DataStream* stream, UInt32 length) {
  if (!stream || !stream->valid()) return mLastError = kStreamNotValid;
  if (!mCollection) return mLastError = kNoCollection;
  // The items read may include the byte-order count, so the cached order is dropped before
  // reading.
  mOrder = -1;
  // A length of 0 means the whole stream; a stream with no data is a successful read that adds
  // nothing.
  if (length == 0) length = stream->dataSize();
  if (length == 0) return mLastError = noErr;
  // The block goes to the collection, which keeps it as it is when the
  // store was empty, and checks each piece of it as it is read. Unflattening
  // adds nothing from a block that fails any check, so the store stays as it
  // was then.
  return mLastError = ZKIUnflattenCollectionFromProc(mCollection, static_cast<Size>(length), ReadPiece, stream);
}

SInt32 Settings::Set(SInt32 index, void const* data, SInt32 size) {
  if (!mCollection) return mLastError = kNoCollection;
  // Looking the index up first means an out-of-range index returns its lookup error before any
  // replacement is tried.
  OSErr err = GetIndexedCollectionItemInfo(mCollection, index, nullptr, nullptr, nullptr, nullptr);
  if (err != noErr) return mLastError = err;
  mOrder = -1;
  return mLastError = ReplaceIndexedCollectionItem(mCollection, index, size, data);
}

SInt32 Settings::Remove(UInt32 const& tag, SInt32 const& id) {
  if (!mCollection) return mLastError = kNoCollection;
  mOrder = -1;
  return mLastError = RemoveCollectionItem(mCollection, tag, id);
}

SInt32 Settings::Lock(UInt32 const& tag, SInt32 const& id) {
  if (!mCollection) return mLastError = kNoCollection;
  // Only the lock bit is touched: the mask selects it and the value sets it, while Unlock passes 0
  // to clear it. The data does not change, so the order cache stays.
  return mLastError =
             SetCollectionItemInfo(mCollection, tag, id, kCollectionLockMask, kCollectionLockMask);
}

SInt32 Settings::Unlock(UInt32 const& tag, SInt32 const& id) {
  if (!mCollection) return mLastError = kNoCollection;
  return mLastError = SetCollectionItemInfo(mCollection, tag, id, kCollectionLockMask, 0);
}

// Reads one item's info by its 1-based index without touching mLastError; First and Next check
// mCollection first and map a failure to their own codes.
SInt32 Settings::ItemAt(SInt32 index, UInt32* tag, SInt32* id, SInt32* size) {
  CollectionTag itemTag = 0;
  SInt32 itemId = 0;
  SInt32 itemSize = 0;
  OSErr err = GetIndexedCollectionItemInfo(mCollection, index, &itemTag, &itemId, &itemSize, nullptr);
  if (err != noErr) return err;
  if (tag) *tag = itemTag;
  if (id) *id = itemId;
  if (size) *size = itemSize;
  return noErr;
}

SInt32 Settings::First(UInt32* tag, SInt32* id, SInt32* size) {
  if (!mCollection) return mLastError = kNoCollection;
  // The walk starts at index 1, the collection's first item.
  mIndex = 1;
  if (ItemAt(mIndex, tag, id, size) != noErr) return mLastError = kNoItem;
  return mLastError = noErr;
}

SInt32 Settings::Next(UInt32* tag, SInt32* id, SInt32* size) {
  if (!mCollection) return mLastError = kNoCollection;
  // mIndex advances before the lookup, so a failed Next leaves it past the last item.
  ++mIndex;
  if (ItemAt(mIndex, tag, id, size) != noErr) return mLastError = kNoMoreItems;
  return mLastError = noErr;
}

// A store without a collection counts as empty.
SInt32 Settings::Count() { return mCollection ? CountCollectionItems(mCollection) : 0; }

bool Settings::Empty() { return Count() == 0; }

char** Settings::GetSettingsHandle() {
  if (!mCollection) {
    mLastError = kNoCollection;
    return nullptr;
  }
  Handle h = NewFlatHandle(0);
  if (!h) {
    mLastError = memFullErr;
    return nullptr;
  }
  // A flatten error disposes the handle, so the caller gets either a complete handle or null.
  mLastError = FlattenCollectionToHdl(mCollection, h);
  if (mLastError != noErr) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

// --- CFString items ------------------------------------------------------------

unsigned char* CFStringToExternal(__CFString const* string, SInt32* length) {
  // length is cleared first, so every failure path reports 0.
  if (length) *length = 0;
  if (!string) return nullptr;
  CFDataRef data = CFStringCreateExternalRepresentation(kCFAllocatorDefault, string,
                                                        kCFStringEncodingUnicode, '?');
  if (!data) return nullptr;
  CFIndex size = CFDataGetLength(data);
  unsigned char* bytes = nullptr;
  // The size must fit an SInt32 for *length; an empty representation gives null.
  if (size > 0 && size <= 0x7FFFFFFF) {
    bytes = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
    if (bytes) {
      std::memcpy(bytes, CFDataGetBytePtr(data), static_cast<size_t>(size));
      if (length) *length = static_cast<SInt32>(size);
    }
  }
  // The bytes were copied, so the CFData is released whether or not the copy succeeded.
  CFRelease(data);
  return bytes;
}

__CFString const* ExtenalToCFString(unsigned char const* bytes, SInt32 length) {
  // Null or empty input gives null, not an empty string.
  if (!bytes || length <= 0) return nullptr;
  // isExternalRepresentation is true, so a byte-order mark in the bytes, as CFStringToExternal
  // writes them, decides how the 16-bit units are read.
  return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingUnicode, true);
}

namespace {

// A CString whose text follows it in the same allocation, so that a text
// read from a store costs one block; deleted as any other CString (a text
// assigned to it later is its own).
class InlineCString : public CString {
 public:
  static CString* New(char const* bytes, size_t length) {
    // One block holds the object followed by length + 1 text bytes; an allocation failure gives
    // null.
    void* memory = ::operator new(sizeof(InlineCString) + length + 1, std::nothrow);
    return memory ? new (memory) InlineCString(bytes, length) : nullptr;
  }
  // Frees the whole block, text included, with the ::operator delete that matches the allocation
  // in New.
  static void operator delete(void* memory) { ::operator delete(memory); }

 private:
  InlineCString(char const* bytes, size_t length) {
    // this + 1 is the first byte after the object, where New reserved room for the text.
    char* text = reinterpret_cast<char*>(this + 1);
    std::memcpy(text, bytes, length);
    text[length] = 0;
    Borrow(text, static_cast<UInt32>(length));
  }
};

}  // namespace

CString* GetSettingsString(Settings& settings, UInt32 const& tag, SInt32 const& id) {
  SInt32 size = 0;
  void const* bytes = nullptr;
  // A missing or zero-size item gives null.
  if (settings.Peek(tag, id, bytes, size) != noErr || size <= 0) return nullptr;
  char const* text = static_cast<char const*>(bytes);
  void const* nul = std::memchr(text, 0, static_cast<size_t>(size));
  // The text ends at its first NUL or at the item's end: a 5-byte item 'abc', NUL, 'x' gives
  // length 3, and a 3-byte 'abc' without a NUL also gives 3.
  size_t length = nul ? static_cast<size_t>(static_cast<char const*>(nul) - text) : static_cast<size_t>(size);
  // The bytes are copied, so the result does not depend on later changes to the store.
  return InlineCString::New(text, length);
}

__CFString const* GetSettingsCFString(Settings& settings, UInt32 const& tag, SInt32 const& id) {
  SInt32 size = 0;
  void const* bytes = nullptr;
  // Peek's bytes are used at once, before anything can change the store.
  if (settings.Peek(tag, id, bytes, size) != noErr || size <= 0) return nullptr;
  return ExtenalToCFString(static_cast<unsigned char const*>(bytes), size);
}
