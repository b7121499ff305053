// Odds and ends of the core services: the beep, the user's name, ticks,
// and Pascal-string helpers.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFBase.h"

ZKI_EXTERN_C_BEGIN

// Makes no sound; counts the beeps so that tests can see them.
ZKI_EXPORT void SysBeep(short duration);
ZKI_EXPORT UInt32 ZKIGetSysBeepCount(void);
ZKI_EXPORT void ZKIResetSysBeepCount(void);
// Called with every beep (from the beeping thread), after it is counted;
// null: none. The toolbox records beeps this way.
ZKI_EXPORT void ZKISetSysBeepObserver(void (*observer)(short duration));

// The login user's name: with useShortName the login name; without it the
// full name from the user database (the first field of its comment), or the
// login name when there is none. Null when the user cannot be found. The
// caller releases the result.
ZKI_EXPORT CFStringRef CSCopyUserName(Boolean useShortName);

// Sixtieths of a second since the library was loaded.
ZKI_EXPORT UInt32 TickCount(void);
// Sleeps numTicks sixtieths of a second; *finalTicks (when given) receives
// TickCount() afterwards.
ZKI_EXPORT void Delay(unsigned long numTicks, unsigned long* finalTicks);

// Pascal strings (length byte, then up to 255 bytes).
// C string to Pascal, cut at 255 bytes; dst may equal src.
ZKI_EXPORT void c2pstrcpy(Str255 dst, const char* src);
// Pascal string to C string (dst must hold 256 bytes); dst may equal src.
ZKI_EXPORT void p2cstrcpy(char* dst, ConstStr255Param src);
ZKI_EXPORT void CopyCStringToPascal(const char* src, Str255 dst);
ZKI_EXPORT void CopyPascalStringToC(ConstStr255Param src, char* dst);
// In-place conversions; return their argument.
ZKI_EXPORT StringPtr c2pstr(char* aStr);
ZKI_EXPORT char* p2cstr(StringPtr aStr);
// Pascal copy and byte-wise comparison (caseSensitive false folds ASCII).
ZKI_EXPORT void PLstrcpy(StringPtr dst, ConstStr255Param src);
ZKI_EXPORT Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                               Boolean diacSensitive);

ZKI_EXTERN_C_END
