// Identity of the Glidex bundle, the image-shift pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kGlidexIdentity, "com.zki.print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx", "Glidex",
                  ZKI_FOURCC('Z', 'K', 'I', '1'), "PDE Panel Title");
