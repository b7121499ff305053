// Identity of the Prismar bundle, the color pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kPrismarIdentity, "com.zki.print.pde.C9B8F98D-8993-4EC0-BC0A-9F8B33BB8C12.PZse", "Prismar",
                  ZKI_FOURCC('Z', 'K', 'I', '1'), "PDE Panel Title");
