// Graphics importers: open an image file of a bundle, ask its natural size,
// and draw it into a port (recorded as an image with its rectangle, name and
// graphics mode). PNG and TIFF files are understood (by their headers).
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/QuickDraw.h"

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;
typedef SInt32 ComponentResult;

enum { kQTNewDataReferenceFromCFURLNone = 0 };
enum { URLDataHandlerSubType = ZKI_FOURCC('u', 'r', 'l', ' '), AliasDataHandlerSubType = ZKI_FOURCC('a', 'l', 'i', 's') };
// No importer understands the file.
enum { noMovieFound = -2048, invalidComponentID = -3000, cantFindHandler = -2003 };

ZKI_EXTERN_C_BEGIN
// A data reference naming the URL's file (a handle the caller disposes with
// DisposeHandle).
ZKI_EXPORT OSErr QTNewDataReferenceFromCFURL(CFURLRef url, UInt32 flags, Handle* outDataRef,
                                             OSType* outDataRefType);
ZKI_EXPORT OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType,
                                               GraphicsImportComponent* importer);
// The image's size at (0, 0).
ZKI_EXPORT ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent importer,
                                                          Rect* naturalBounds);
ZKI_EXPORT ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent importer,
                                                       const Rect* bounds);
ZKI_EXPORT ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent importer,
                                                       Rect* bounds);
ZKI_EXPORT ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent importer,
                                                   CGrafPtr port, GDHandle gdh);
ZKI_EXPORT ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent importer,
                                                         SInt32 graphicsMode,
                                                         const RGBColor* opColor);
// Records the image in the importer's port (or the current port) at its
// bounds rectangle (the natural bounds until one is set).
ZKI_EXPORT ComponentResult GraphicsImportDraw(GraphicsImportComponent importer);
ZKI_EXPORT OSErr CloseComponent(ComponentInstance instance);
ZKI_EXTERN_C_END
