// Identity values of the Notavo bundle. The identity functions themselves
// are declared with the plug-in glue.
#pragma once

#include "CarbonCore/MacTypes.h"
#include "CoreFoundation/CFString.h"
#include "PDEGlue.h"

#define kNotavoBundleID CFSTR("com.zki.print.pde.54D0BBDA-C323-4FE8-8D5D-83544259EE74.Ntvo")
#define kNotavoPSDataFileKey \
  CFSTR("ZKI.PSData.com.zki.print.pde.54D0BBDA-C323-4FE8-8D5D-83544259EE74.Ntvo")
#define kNotavoNibName CFSTR("Notavo")
// Key of the pane's localized title in the bundle's default strings table.
#define kNotavoTitleKey CFSTR("Notavo")
enum : unsigned long { kNotavoCreator = ZKI_FOURCC('Z', 'K', 'I', '0') };
