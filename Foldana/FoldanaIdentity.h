// Identity values of the Foldana bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kFoldanaBundleID CFSTR("com.zki.print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn")
#define kFoldanaPSDataFileKey \
  CFSTR("ZKI.PSData.com.zki.print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn")
#define kFoldanaNibName CFSTR("Foldana")
enum : unsigned long { kFoldanaCreator = ZKI_FOURCC('Z', 'K', 'I', '1') };
