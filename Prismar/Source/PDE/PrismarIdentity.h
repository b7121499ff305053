// Identity values of the Prismar bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kPrismarBundleID CFSTR("com.zki.print.pde.C9B8F98D-8993-4EC0-BC0A-9F8B33BB8C12.PZse")
#define kPrismarPSDataFileKey \
  CFSTR("ZKI.PSData.com.zki.print.pde.C9B8F98D-8993-4EC0-BC0A-9F8B33BB8C12.PZse")
#define kPrismarNibName CFSTR("Prismar")
#define kPrismarColorModeSuffix CFSTR(".ColorMode")
enum : unsigned long { kPrismarCreator = ZKI_FOURCC('Z', 'K', 'I', '1') };
