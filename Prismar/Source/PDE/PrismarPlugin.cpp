// The bundle's exported factory: the plug-in entry glue for the color pane.
#include "PDEGlue.h"
#include "PrismarIdentity.h"
#include "PrismarPDE.h"

ZKI_PDE_GLUE(PrismarPluginFactory, PrismarPDE, kPrismarIdentity)
