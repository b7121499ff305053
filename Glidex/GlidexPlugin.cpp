// The bundle's exported factory: the plug-in entry glue for the Glidex pane.
#include "GlidexIdentity.h"
#include "GlidexPDE.h"
#include "PDEGlue.h"

ZKI_PDE_GLUE(GlidexPluginFactory, GlidexPDE, kGlidexIdentity)
