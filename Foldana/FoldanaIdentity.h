// Identity of the Foldana bundle, the booklet pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kFoldanaIdentity, "com.zki.print.pde.D352A55E-A740-4AB9-AB77-B5875D1EB03A.Fldn", "Foldana",
                  ZKI_FOURCC('Z', 'K', 'I', '1'), "PDE Panel Title");
