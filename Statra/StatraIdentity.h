// Identity of the Statra bundle, the printer-information pane.
#pragma once

#include "PaneIdentity.h"

inline const PaneIdentity kStatraIdentity = {
    CFSTR("com.zki.print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra"),
    CFSTR("ZKI.PSData.com.zki.print.pde.7F6ADE1E-EBC8-45D2-91CB-4FCC61792601.Stra"),
    CFSTR("PDEProject"),
    ZKI_FOURCC('Z', 'K', 'I', '2'),
    CFSTR("PDE Panel Title"),
};
