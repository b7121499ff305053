// Identity of the Notavo bundle, the job-notes pane.
#pragma once

#include "PaneIdentity.h"

ZKI_PANE_IDENTITY(kNotavoIdentity, "com.zki.print.pde.54D0BBDA-C323-4FE8-8D5D-83544259EE74.Ntvo", "Notavo",
                  ZKI_FOURCC('Z', 'K', 'I', '0'), "Notavo");
