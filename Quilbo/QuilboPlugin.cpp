// The bundle's exported factory: the plug-in entry glue for the Quilbo pane.
#include "PDEGlue.h"
#include "ProjectPDE.h"
#include "QuilboIdentity.h"

ZKI_PDE_GLUE(PDEProjectPluginFactory, ProjectPDE, kQuilboIdentity)
