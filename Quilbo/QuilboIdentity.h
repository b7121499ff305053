// Identity of the Quilbo bundle, the mixed-media pane.
#pragma once

#include "PaneIdentity.h"

inline const PaneIdentity kQuilboIdentity = {
    CFSTR("com.zki.print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp"),
    CFSTR("ZKI.PSData.com.zki.print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp"),
    CFSTR("PDEProject"),
    ZKI_FOURCC('Q', 'B', 'e', 'd'),
    CFSTR("PDE Panel Title"),
};
