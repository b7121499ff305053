// Identity values of the Glidex bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kGlidexBundleID CFSTR("com.zki.print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx")
#define kGlidexPSDataFileKey \
  CFSTR("ZKI.PSData.com.zki.print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx")
#define kGlidexNibName CFSTR("Glidex")
enum : unsigned long { kGlidexCreator = ZKI_FOURCC('Z', 'K', 'I', '1') };
