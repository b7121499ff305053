// Opaque references of the user-interface toolbox. The print-dialog
// interfaces name some of them (the parent control and window a pane embeds
// into, a nib reference) without the rest of the toolbox, so each of those is
// guarded and may be declared once more elsewhere with the same guard.
#pragma once

#include "CarbonCore/MacTypes.h"

#ifndef ZKI_HITOOLBOX_CONTROLREF_DEFINED
#define ZKI_HITOOLBOX_CONTROLREF_DEFINED
typedef struct OpaqueControlRef* ControlRef;
#endif

#ifndef ZKI_HITOOLBOX_WINDOWREF_DEFINED
#define ZKI_HITOOLBOX_WINDOWREF_DEFINED
typedef struct OpaqueWindowPtr* WindowRef;
#endif

#ifndef ZKI_HITOOLBOX_IBNIBREF_DEFINED
#define ZKI_HITOOLBOX_IBNIBREF_DEFINED
typedef struct OpaqueIBNibRef* IBNibRef;
#endif

typedef ControlRef HIViewRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef struct OpaqueScrapRef* ScrapRef;

// Ports of the drawing layer (Graphics/QuickDraw.h).
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;

// A control's or window's reference constant: pointer-wide.
typedef void* SRefCon;
typedef void* URefCon;

typedef SInt16 ControlPartCode;
typedef UInt16 EventModifiers;
typedef UInt16 MenuItemIndex;
typedef SInt16 MenuID;
typedef UInt32 MenuCommand;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
