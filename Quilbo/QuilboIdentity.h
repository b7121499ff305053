// Identity of the Quilbo bundle, the mixed-media pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kQuilboIdentity, "com.zki.print.pde.4938E185-8AB5-49AD-A019-8395822241DB.PTmp", "PDEProject",
                  ZKI_FOURCC('Q', 'B', 'e', 'd'), "PDE Panel Title");
