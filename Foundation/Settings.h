// Settings: keyed store of byte items, each keyed by a four-character tag and
// a signed 32-bit id, kept in a Collection Manager collection. The store
// flattens to a DataStream and is read back from one, possibly written by a
// machine of the other byte order: numbers are stored in the writer's order
// and fixed on reading (Get with swap true).
#pragma once

#include "CarbonCore/Collections.h"
#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

struct OpaqueCollection;
class DataStream;
class CString;

class Settings {
public:
  enum {
    kStreamNotValid = 201,  // null or not valid stream
    kNoCollection = 1000,   // no collection; or an item size the byte-order fix does not know
    kNoItem = 1001,         // a walk found no item
    kNoMoreItems = 1002     // a walk found no further item
  };
  // Tag and id of the property-page count that tells the writer's byte order.
  enum { kOrderTag = 3000, kOrderId = 3002 };

  Settings();
  // Adopts the collection (disposed with the store).
  explicit Settings(OpaqueCollection*& collection);
  // Unflattens a handle into a new collection (-50 for a null handle).
  explicit Settings(char** handle);
  Settings(Settings const& other);
  Settings& operator=(Settings const& other);
  virtual ~Settings();

  // Adds or replaces the item.
  SInt32 Add(UInt32 const& tag, SInt32 const& id, void const* data, SInt32 size);
  // With a null buffer: size := the item's size. Otherwise size holds the
  // buffer's capacity on entry and the bytes copied on return; an item
  // larger than the buffer copies nothing, sets size to the item's size and
  // returns -50. With swap true the byte-order fix runs on the copied bytes
  // and gives the result (1000 for sizes other than 2, 4 and 70).
  SInt32 Get(UInt32 const& tag, SInt32 const& id, void* buffer, SInt32& size, bool swap);
  // The item's bytes in the store, without a copy: valid until the store
  // next changes, read-only. Errors as Get's (data null, size 0). Cheapest
  // for the item after the one read last.
  SInt32 Peek(UInt32 const& tag, SInt32 const& id, void const*& data, SInt32& size) {
    OSErr err = mCollection ? GetCollectionItemBytes(mCollection, tag, id, &size, &data) : (OSErr)kNoCollection;
    if (err != noErr) {
      data = nullptr;
      size = 0;
    }
    return mLastError = err;
  }

  // Flattens the store and writes it to the stream.
  SInt32 Save(DataStream* stream);
  // Reads a flattened block of `length` bytes (0: the stream's dataSize())
  // and adds its items to the store; a block that does not unflatten leaves
  // the store unchanged and gives an error.
  SInt32 Read(DataStream* stream, UInt32 length);

  // Plain Collection Manager calls.
  SInt32 Set(SInt32 index, void const* data, SInt32 size);  // by index (1-based)
  SInt32 Remove(UInt32 const& tag, SInt32 const& id);
  SInt32 Lock(UInt32 const& tag, SInt32 const& id);
  SInt32 Unlock(UInt32 const& tag, SInt32 const& id);
  // Walk by index: the item's tag, id and size (any may be null).
  SInt32 First(UInt32* tag, SInt32* id, SInt32* size);
  SInt32 Next(UInt32* tag, SInt32* id, SInt32* size);
  SInt32 Count();
  bool Empty();
  bool Valid() const { return mValid; }
  SInt32 LastError() const { return mLastError; }
  // A new handle holding the flattened store (the caller disposes it), or
  // null.
  char** GetSettingsHandle();

  // Byte-order fix of an item of `size` bytes read from this store.
  SInt32 FixEndianness(void* data, SInt32 size);
  // True when the store was written in the other byte order.
  bool OtherByteOrder() { return mOrder >= 0 ? mOrder != 0 : FindByteOrder(); }

private:
  bool FindByteOrder();
  SInt32 ItemAt(SInt32 index, UInt32* tag, SInt32* id, SInt32* size);

  SInt32 mLastError;
  bool mValid;
  OpaqueCollection* mCollection;
  SInt32 mIndex;
  SInt8 mOrder;  // OtherByteOrder() as last found (1 or 0); -1 once the store may have changed
};

// The CFString's external representation in 16-bit Unicode (characters that
// cannot be represented become '?'): a new byte array (delete[]) and its
// length; null (length 0) on failure.
unsigned char* CFStringToExternal(__CFString const* string, SInt32* length);
// The CFString made from such bytes, or null; the caller releases it.
__CFString const* ExtenalToCFString(unsigned char const* bytes, SInt32 length);
// The item as a new CString (delete), or null when missing or empty.
CString* GetSettingsString(Settings& settings, UInt32 const& tag, SInt32 const& id);
// An item written with CFStringToExternal as a new CFString (release), or
// null when missing, empty, unreadable or not convertible.
__CFString const* GetSettingsCFString(Settings& settings, UInt32 const& tag, SInt32 const& id);
