// The Carbon core services of the platform layer.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CarbonCore/MacMemory.h"
#include "CarbonCore/Files.h"
#include "CarbonCore/Collections.h"
#include "CarbonCore/Resources.h"
#include "CarbonCore/Gestalt.h"
#include "CarbonCore/TextEncodingConverter.h"
#include "CarbonCore/Misc.h"
