// Identity of the Statra bundle, the printer-information pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kStatraIdentity, "com.zki.print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra", "PDEProject",
                  ZKI_FOURCC('Z', 'K', 'I', '2'), "PDE Panel Title");
