// Identity of the Glidex bundle, the image-shift pane.
#pragma once

#include "PaneIdentity.h"

inline const PaneIdentity kGlidexIdentity = {
    CFSTR("com.zki.print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx"),
    CFSTR("ZKI.PSData.com.zki.print.pde.53A1B089-AE8A-422B-84AF-B149EDB30B03.Gldx"),
    CFSTR("Glidex"),
    ZKI_FOURCC('Z', 'K', 'I', '1'),
    CFSTR("PDE Panel Title"),
};
