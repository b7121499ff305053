// Identity values of the Quilbo bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kQuilboBundleID CFSTR("com.zki.print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp")
#define kQuilboPSDataFileKey CFSTR("ZKI.PSData.com.zki.print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp")
#define kQuilboNibName CFSTR("PDEProject")
enum : unsigned long { kQuilboCreator = ZKI_FOURCC('Q', 'B', 'e', 'd') };
