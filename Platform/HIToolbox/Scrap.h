// The scrap (clipboard): one process-wide scrap holding flavors by type.
// Tests set the 'TEXT' flavor (ClearCurrentScrap, then PutScrapFlavor) or use
// ZKISetScrapText of the driver.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "HIToolbox/HIToolboxTypes.h"

typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;
enum { kScrapFlavorTypeText = ZKI_FOURCC('T', 'E', 'X', 'T'), kScrapFlavorTypeUnicode = ZKI_FOURCC('u', 't', 'x', 't') };
enum { kScrapFlavorMaskNone = 0, kScrapFlagsNone = 0 };
enum { noScrapErr = -100, noTypeErr = -102, internalScrapErr = -4988, scrapFlavorNotFoundErr = -102 };

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT OSStatus GetCurrentScrap(ScrapRef* scrap);
ZKI_EXPORT OSStatus ClearCurrentScrap(void);
ZKI_EXPORT OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// Copies at most *byteCount bytes and sets *byteCount to the bytes copied.
ZKI_EXPORT OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount,
                                       void* destination);
ZKI_EXPORT OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType,
                                   ScrapFlavorFlags flavorFlags, Size flavorSize,
                                   const void* flavorData);
ZKI_EXTERN_C_END
