// The user-interface toolbox of the headless platform: windows, controls,
// menus, Carbon events and the main event queue, dialogs and alerts, nibs,
// appearance, the scrap, and the run loop behind the event loop. The test
// driver (ZKITestDriver.h) is not part of this umbrella.
#pragma once

#include "HIToolbox/HIToolboxTypes.h"
#include "HIToolbox/CFRunLoop.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/DataBrowser.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Dialogs.h"
#include "HIToolbox/IBCarbonRuntime.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/Scrap.h"
