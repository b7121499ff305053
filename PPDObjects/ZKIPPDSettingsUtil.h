// Small helpers of the model's persistence: fixed-width numbers and item
// lookups in a settings store.
#pragma once

#include "CarbonCore/MacTypes.h"

class Settings;

// Writes a 32-bit number in native byte order.
OSStatus WriteSettingsSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32 value);
// Reads a 32-bit number that is stored with exactly 4 bytes (byte order
// fixed); false when missing, of another size or unreadable.
bool ReadSettingsSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32& value);
// Writes text without its NUL.
OSStatus WriteSettingsText(Settings& settings, UInt32 tag, SInt32 id, const char* text);
// Result of asking for an item's size (0 when it exists).
OSStatus SettingsItemStatus(Settings& settings, UInt32 tag, SInt32 id, long* size = nullptr);
// Whether a result means "no such item".
bool IsSettingsItemNotFound(OSStatus status);
// A saved member count, bounded by the number of items in the store: every
// member writes at least one item, so a larger count comes from damaged
// bytes and would only make the rebuild walk ids that cannot exist.
SInt32 LimitSavedCount(Settings& settings, SInt32 count);
