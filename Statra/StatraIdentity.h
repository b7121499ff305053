// Identity values of the Statra bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kStatraBundleID CFSTR("com.zki.print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra")
#define kStatraPSDataFileKey \
  CFSTR("ZKI.PSData.com.zki.print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra")
#define kStatraNibName CFSTR("PDEProject")
enum : unsigned long { kStatraCreator = ZKI_FOURCC('Z', 'K', 'I', '2') };
