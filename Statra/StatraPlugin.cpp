// The bundle's exported factory: the plug-in entry glue for the Statra pane.
#include "PDEGlue.h"
#include "ProjectPDE.h"
#include "StatraIdentity.h"

ZKI_PDE_GLUE(StatraPluginFactory, ProjectPDE, kStatraIdentity)
