// The bundle's exported factory: the plug-in entry glue for the Notavo pane.
#include "NotavoIdentity.h"
#include "NotavoPDE.h"
#include "PDEGlue.h"

ZKI_PDE_GLUE(NotavoPluginFactory, NotavoPDE, kNotavoIdentity)
