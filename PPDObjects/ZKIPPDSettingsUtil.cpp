/*
 * Thin wrappers over a Settings store that write and read 32-bit numbers and text without its NUL,
 * report an item's lookup status, and cap a saved count by the store's item count.
 */
#include "ZKIPPDSettingsUtil.h"

#include <cstring>

#include "CarbonCore/Collections.h"
#include "Settings.h"

OSStatus WriteSettingsSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32 value) {
  return settings.Add(tag, id, &value, (SInt32)sizeof(value));
}

bool ReadSettingsSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32& value) {
  SInt32 size = 0;
  // The first Get passes no buffer, so only the size comes back; any item not exactly 4 bytes is
  // refused before reading.
  if (settings.Get(tag, id, nullptr, size, false) != noErr || size != 4) return false;
  SInt32 read = 0;
  if (settings.Get(tag, id, &read, size, true) != noErr) return false;
  // The caller's value changes only on full success.
  value = read;
  return true;
}

OSStatus WriteSettingsText(Settings& settings, UInt32 tag, SInt32 id, const char* text) {
  if (!text) text = "";
  return settings.Add(tag, id, text, (SInt32)std::strlen(text));
}

OSStatus SettingsItemStatus(Settings& settings, UInt32 tag, SInt32 id, long* size) {
  SInt32 itemSize = 0;
  OSStatus status = settings.Get(tag, id, nullptr, itemSize, false);
  // A failed lookup reports size 0.
  if (size) *size = status == noErr ? itemSize : 0;
  return status;
}

bool IsSettingsItemNotFound(OSStatus status) { return status == collectionItemNotFoundErr; }

SInt32 LimitSavedCount(Settings& settings, SInt32 count) {
  SInt32 items = settings.Count();
  // A negative count from the store is treated as an empty store, so a saved count of 12 becomes
  // 0.
  if (items < 0) items = 0;
  return count > items ? items : count;
}
