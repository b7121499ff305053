// Umbrella of the platform layer: CoreFoundation, the Carbon core services
// and the print manager.
#pragma once

#include "CoreFoundation/CoreFoundation.h"
#include "CarbonCore/CarbonCore.h"
#include "PrintCore/PrintCore.h"
#include "HIToolbox/HIToolbox.h"
#include "Graphics/Graphics.h"
