// The bundle's exported factory: the plug-in entry glue for the Foldana pane.
#include "FoldanaIdentity.h"
#include "FoldanaPDE.h"
#include "PDEGlue.h"

ZKI_PDE_GLUE(FoldanaPluginFactory, FoldanaPDE, kFoldanaIdentity)
