// Identity of the Foldana bundle, the booklet pane.
#pragma once

#include "PaneIdentity.h"

inline const PaneIdentity kFoldanaIdentity = {
    CFSTR("com.zki.print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn"),
    CFSTR("ZKI.PSData.com.zki.print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn"),
    CFSTR("Foldana"),
    ZKI_FOURCC('Z', 'K', 'I', '1'),
    CFSTR("PDE Panel Title"),
};
