// Identity and factory of a test bundle. The build gives each test bundle
// its own values through the TEST_PANE_* definitions.
#include "PDEGlue.h"
#include "TestPDE.h"

#ifndef TEST_PANE_BUNDLE_ID
#error "TEST_PANE_BUNDLE_ID must be defined by the build"
#endif

static_assert(sizeof(TEST_PANE_CREATOR) == 5, "a creator code has four characters");

const PaneIdentity kTestPaneIdentity = {
    CFSTR(TEST_PANE_BUNDLE_ID),
    CFSTR("ZKI.PSData." TEST_PANE_BUNDLE_ID),
    CFSTR(TEST_PANE_NIB),
    ZKI_FOURCC(TEST_PANE_CREATOR[0], TEST_PANE_CREATOR[1], TEST_PANE_CREATOR[2], TEST_PANE_CREATOR[3]),
    CFSTR("PDE Panel Title"),
};

ZKI_PDE_GLUE(TEST_PANE_FACTORY, TestPDE, kTestPaneIdentity)
